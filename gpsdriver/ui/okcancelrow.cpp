/*
 * Builds the button row and returns it without a parent layout, so the caller must add it to one;
 * the buttons themselves belong to the dialog's widget, and the stretch before them pushes them
 * right.
 */
#include "gpsdriver/ui/okcancelrow.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "platform/framework/dialog.h"
#include "platform/ui/uiservices.h"

QHBoxLayout* OkCancelRow(CDialog* dialog, const QString& okText)
{
    QWidget* w = dialog->Widget();
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(okText, w);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), w);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    dialog->AddControl(IDOK, ok);
    dialog->AddControl(IDCANCEL, cancel);
    return buttons;
}
