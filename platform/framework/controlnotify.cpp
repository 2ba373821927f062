/*
 * Translates Qt signals into Windows-style notification codes passed to one callback. The
 * control's class selects the signals to connect; a control of another class gets no connection.
 * List boxes need an extra event filter, because Qt's selection signal doesn't tell a user's
 * choice from one made by code.
 */
#include "platform/framework/controlnotify.h"

#include "platform/base/postcall.h"
#include "platform/framework/wnd.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTextEdit>

namespace {

// Marks the span of one mouse or key event of the user on a control.
class UserInput : public QObject {
public:
    // The view is the parent, so the filter lives as long as the list it watches.
    explicit UserInput(QAbstractItemView* view) : QObject(view)
    {
        view->installEventFilter(this);
        // Qt delivers mouse events to the viewport and key events to the view itself, so both are
        // watched.
        view->viewport()->installEventFilter(this);
    }
    bool active = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        // Dragging can change the selection as well.
        case QEvent::MouseMove:
        case QEvent::KeyPress:
            // One pending reset is enough; further events before it runs don't post another.
            if (!active) {
                active = true;
                // The list may be destroyed before the posted call runs; the guarded pointer is
                // then null and the call does nothing.
                QPointer<UserInput> self(this);
                PostCall([self] {
                    if (self)
                        self->active = false;
                });
            }
            break;
        default: break;
        }
        // The event is only observed; returning true would keep it from the list.
        return false;
    }
};

}  // namespace

void ConnectNotifications(QWidget* control, std::function<void(unsigned code)> notify)
{
    if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        // The control is also the connection's context, so the connection ends with it. Setting a
        // check state by code doesn't emit clicked.
        QObject::connect(b, &QAbstractButton::clicked, control, [notify] { notify(BN_CLICKED); });
    } else if (auto* sp = qobject_cast<QSpinBox*>(control)) {
        // An up-down control with its buddy edit: the edit's EN_CHANGE.
        QObject::connect(sp, &QSpinBox::valueChanged, control, [notify] { notify(EN_CHANGE); });
    } else if (auto* e = qobject_cast<QLineEdit*>(control)) {
        // Unlike textEdited, this signal also fires when code sets the text.
        QObject::connect(e, &QLineEdit::textChanged, control, [notify] { notify(EN_CHANGE); });
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(control)) {
        QObject::connect(pe, &QPlainTextEdit::textChanged, control, [notify] { notify(EN_CHANGE); });
    } else if (auto* te = qobject_cast<QTextEdit*>(control)) {
        QObject::connect(te, &QTextEdit::textChanged, control, [notify] { notify(EN_CHANGE); });
    } else if (auto* c = qobject_cast<QComboBox*>(control)) {
        // Qt emits activated for the user's choice, even when the same item is picked again, and
        // not for an index set by code.
        QObject::connect(c, &QComboBox::activated, control, [notify] { notify(CBN_SELCHANGE); });
        QObject::connect(c, &QComboBox::editTextChanged, control, [notify] { notify(CBN_EDITCHANGE); });
    } else if (auto* l = qobject_cast<QListWidget*>(control)) {
        // LBN_SELCHANGE is the user's doing only, not a selection set by code.
        auto* user = new UserInput(l);
        // The flag is still set while the view handles the event, since the filter saw it first.
        QObject::connect(l, &QListWidget::itemSelectionChanged, control, [notify, user] {
            if (user->active)
                notify(LBN_SELCHANGE);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, control, [notify] { notify(LBN_DBLCLK); });
    }
}
