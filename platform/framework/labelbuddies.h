#pragma once

#include <QStringList>

class QLabel;
class QWidget;

// A label's mnemonic ("名称(&N)") goes to the control after it, as a dialog
// template's static text hands its key to the next control in tab order:
// each label under root that has one and no buddy yet gets the next control
// of the focus chain that takes focus. Without a buddy Qt shows the "&".
void AssignLabelBuddies(QWidget* root);

// Whether the label's text carries a mnemonic ("&&" is a literal "&").
bool HasMnemonic(const QLabel* label);

// The texts of the labels under root whose mnemonic has no buddy: Qt shows
// their "&" as it is.
QStringList UnboundMnemonicLabels(const QWidget* root);
