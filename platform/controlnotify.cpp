/*
 * Translates the Qt signals of a control into Windows notification codes, handed to one callback.
 * The control's type is tested case by case and the first match decides; a widget of no listed
 * type is left unconnected, without an error. Each connection holds its own copy of the callback
 * and ends when the control is destroyed.
 */
#include "platform/controlnotify.h"

#include "platform/wnd.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

void ConnectNotifications(QWidget* control, std::function<void(unsigned code)> notify)
{
    if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        QObject::connect(b, &QAbstractButton::clicked, control, [notify] { notify(BN_CLICKED); });
    } else if (auto* sp = qobject_cast<QSpinBox*>(control)) {
        // An up-down control with its buddy edit: the edit's EN_CHANGE.
        QObject::connect(sp, &QSpinBox::valueChanged, control, [notify] { notify(EN_CHANGE); });
    } else if (auto* e = qobject_cast<QLineEdit*>(control)) {
        // textChanged also fires when the program sets the text, so a handler that writes to its
        // own control can be called again from within.
        QObject::connect(e, &QLineEdit::textChanged, control, [notify] { notify(EN_CHANGE); });
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(control)) {
        QObject::connect(pe, &QPlainTextEdit::textChanged, control, [notify] { notify(EN_CHANGE); });
    } else if (auto* te = qobject_cast<QTextEdit*>(control)) {
        QObject::connect(te, &QTextEdit::textChanged, control, [notify] { notify(EN_CHANGE); });
    } else if (auto* c = qobject_cast<QComboBox*>(control)) {
        // activated fires only on a choice by the user, so setting the index from the program
        // gives no CBN_SELCHANGE.
        QObject::connect(c, &QComboBox::activated, control, [notify] { notify(CBN_SELCHANGE); });
        QObject::connect(c, &QComboBox::editTextChanged, control, [notify] { notify(CBN_EDITCHANGE); });
    } else if (auto* l = qobject_cast<QListWidget*>(control)) {
        QObject::connect(l, &QListWidget::itemSelectionChanged, control, [notify] { notify(LBN_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, control, [notify] { notify(LBN_DBLCLK); });
    }
}
