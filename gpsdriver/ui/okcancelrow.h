#pragma once
#include <QString>

class CDialog;
class QHBoxLayout;

// The driver dialogs' right-aligned OK / Cancel row, built in the dialog's
// widget and registered as IDOK and IDCANCEL; OK is the default button.
QHBoxLayout* OkCancelRow(CDialog* dialog, const QString& okText = QStringLiteral("OK"));
