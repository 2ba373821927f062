/*
 * Translates Qt's drag events on a registered window into the drop target's virtual handlers.
 * Register installs an event filter on the window's widget; the filter wraps the event's data,
 * calls the handler, and converts the returned effect to a Qt action the source allows. The effect
 * granted on the last enter or move is remembered, because it decides whether a drop reaches
 * OnDrop and with which effect. Revoke, also run by the destructor, takes the filter away again.
 */
#include "platform/framework/oledroptarget.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

#include "platform/framework/oledataobject.h"
#include "platform/framework/wnd.h"

namespace {

unsigned KeyState(const QDropEvent* e)
{
    // Bits combine: a left drag with Ctrl held gives MK_LBUTTON | MK_CONTROL.
    unsigned state = 0;
    if (e->buttons() & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        state |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        state |= MK_CONTROL;
    return state;
}

CPoint ClientPoint(const QDropEvent* e)
{
    const QPointF p = e->position();
    // Fractions are cut off, so 10.7 becomes 10.
    return {static_cast<int>(p.x()), static_cast<int>(p.y())};
}

// The action the source is told, or IgnoreAction.
Qt::DropAction ActionOf(unsigned effect, Qt::DropActions possible)
{
    // When an effect has several bits, move wins over copy and copy over link.
    Qt::DropAction action = Qt::IgnoreAction;
    if (effect & DROPEFFECT_MOVE)
        action = Qt::MoveAction;
    else if (effect & DROPEFFECT_COPY)
        action = Qt::CopyAction;
    else if (effect & DROPEFFECT_LINK)
        action = Qt::LinkAction;
    // The fallback must come before the general check, which then tests the copy too. A move with
    // copy and link possible becomes a copy; with only link possible it ends as IgnoreAction.
    if (action == Qt::MoveAction && !(possible & Qt::MoveAction))
        action = Qt::CopyAction;
    if (action != Qt::IgnoreAction && !(possible & action))
        action = Qt::IgnoreAction;
    return action;
}

unsigned EffectOf(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
    }
}

}  // namespace

// Belongs to the drop target through filter_ and keeps plain pointers to it and to the window, so
// both must outlive the registration.
class COleDropTarget::Filter : public QObject {
public:
    Filter(COleDropTarget* target, CWnd* wnd) : target_(target), wnd_(wnd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != wnd_->Widget())
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* e = static_cast<QDragMoveEvent*>(event);
            // Lives only for this call and merely refers to the event's data; a handler must copy
            // what it wants to keep.
            COleDataObject data;
            data.Attach(e->mimeData());
            const unsigned effect = event->type() == QEvent::DragEnter
                                        ? target_->OnDragEnter(wnd_, &data, KeyState(e), ClientPoint(e))
                                        : target_->OnDragOver(wnd_, &data, KeyState(e), ClientPoint(e));
            const Qt::DropAction action = ActionOf(effect, e->possibleActions());
            // Stores what the source was told, not the handler's raw answer: if the handler says
            // move and the source allows only copy, OnDrop later receives DROPEFFECT_COPY.
            lastEffect_ = EffectOf(action);
            if (action == Qt::IgnoreAction && event->type() == QEvent::DragEnter) {
                // Data the window does not take goes on to the windows around it.
                e->ignore();
                return false;
            }
            // Taken once, the drag stays here: a move that can drop nothing
            // (keys may change that) is refused, the next one is asked again.
            e->setDropAction(action);
            if (action == Qt::IgnoreAction)
                e->ignore();
            else
                e->accept();
            return true;
        }
        case QEvent::DragLeave:
            target_->OnDragLeave(wnd_);
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            COleDataObject data;
            data.Attach(e->mimeData());
            // The last enter or move was refused, so the handler sees the drag leave instead of a
            // drop and can drop its drag state.
            if (lastEffect_ == DROPEFFECT_NONE) {
                target_->OnDragLeave(wnd_);
                e->ignore();
                return true;
            }
            const unsigned done = target_->OnDrop(wnd_, &data, lastEffect_, ClientPoint(e));
            // The handler's result is matched against the source's actions again, since it may
            // differ from the effect granted during the drag.
            const Qt::DropAction action = ActionOf(done, e->possibleActions());
            if (action == Qt::IgnoreAction) {
                e->ignore();
            } else {
                e->setDropAction(action);
                e->accept();
            }
            return true;
        }
        default: return false;
        }
    }

private:
    COleDropTarget* target_;
    CWnd* wnd_;
    unsigned lastEffect_ = DROPEFFECT_NONE;
};

COleDropTarget::COleDropTarget() = default;

COleDropTarget::~COleDropTarget() { Revoke(); }

bool COleDropTarget::Register(CWnd* wnd)
{
    // A target serves one window at a time; a second Register fails until Revoke has run.
    if (wnd_ || !wnd || !wnd->Widget())
        return false;
    wnd_ = wnd;
    filter_ = std::make_unique<Filter>(this, wnd);
    wnd->Widget()->installEventFilter(filter_.get());
    wnd->Widget()->setAcceptDrops(true);
    return true;
}

void COleDropTarget::Revoke()
{
    // The widget may already be gone, in which case there is no filter to remove. Calling this
    // again changes nothing.
    if (wnd_ && wnd_->Widget() && filter_)
        wnd_->Widget()->removeEventFilter(filter_.get());
    filter_.reset();
    wnd_ = nullptr;
}
