/*
 * Binds a window object to a QWidget and translates between Qt's events and the numbered messages,
 * timers and commands of Windows. Attach stores the window's pointer in a widget property and
 * installs a bridge object as event filter; from then on an event runs from Qt through the bridge
 * to the matching handler. FromWidget goes the other way, from widget to window, and Unbind undoes
 * both links. Calls that run later, such as posted messages and timer ticks, carry a lifeline
 * watch and do nothing once the window is gone. The mouse capture is the one piece of state shared
 * by the windows here.
 */
#include "platform/framework/wnd.h"

#include "platform/base/postcall.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/timer.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QResizeEvent>
#include <QUrl>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

namespace {

const char* const kWndProperty = "plennaCWnd";
// The window that holds the mouse capture, or null. It can be set before Qt's grab takes place,
// and it does not own the window; the destructor clears it.
CWnd* g_capture = nullptr;

// Shift and Control travel in the same word as the buttons: the left button held with Shift gives
// 0x0001 | 0x0004 = 0x0005.
unsigned KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The casts cut toward zero, so 10.7 becomes 10 and -0.5 becomes 0.
CPoint ToPoint(const QPointF& p) { return {static_cast<int32_t>(p.x()), static_cast<int32_t>(p.y())}; }

}  // namespace

// Forwards the widget's events to the window's handlers.
class CWndBridge : public QObject {
public:
    explicit CWndBridge(CWnd* wnd) : wnd_(wnd) {}
    bool acceptFiles = false;

private:
    // Whether a press comes within the double-click time and distance of
    // the last one, as Qt decides that a double click follows.
    bool IsSecondPress(const QMouseEvent* e)
    {
        const QPoint at = e->globalPosition().toPoint();
        // A time of 0 means that no earlier press is waiting for its partner.
        const bool second = e->button() == lastButton_ && lastPressTime_ != 0 &&
                            e->timestamp() - lastPressTime_ < static_cast<quint64>(
                                QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
                            (at - lastPressAt_).manhattanLength() <=
                                QGuiApplication::styleHints()->mouseDoubleClickDistance();
        if (second) {
            // A matched pair is used up, so a third quick press starts a new pair. With an
            // interval of 400 ms, presses at 1000, 1200 and 1300 give first, second, first.
            lastButton_ = Qt::NoButton;
            lastPressTime_ = 0;
        } else {
            lastButton_ = e->button();
            lastPressTime_ = e->timestamp();
            lastPressAt_ = at;
        }
        return second;
    }
    static unsigned ButtonFlag(Qt::MouseButton b)
    {
        return b == Qt::LeftButton ? MK_LBUTTON : b == Qt::RightButton ? MK_RBUTTON : b == Qt::MiddleButton ? MK_MBUTTON : 0;
    }
    // Hands over a press that was held back. It is kept apart from the switch in eventFilter
    // because there the same event goes on to be reported as a release.
    void DeliverPress(Qt::MouseButton button, unsigned flags, CPoint p)
    {
        if (button == Qt::LeftButton)
            wnd_->OnLButtonDown(flags, p);
        else if (button == Qt::RightButton)
            wnd_->OnRButtonDown(flags, p);
        else if (button == Qt::MiddleButton)
            wnd_->OnMButtonDown(flags, p);
    }
    Qt::MouseButton lastButton_ = Qt::NoButton;
    // The button whose press was swallowed while its double click is awaited; NoButton when none
    // is pending.
    Qt::MouseButton heldPress_ = Qt::NoButton;
    quint64 lastPressTime_ = 0;
    QPoint lastPressAt_;

protected:
    // Returning false lets the widget handle the event as well; true ends it here. Most mouse,
    // focus and resize events therefore reach both the window and the widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != wnd_->widget_)
            return false;
        switch (event->type()) {
        case QEvent::Resize: {
            auto* e = static_cast<QResizeEvent*>(event);
            const QWidget* w = wnd_->widget_;
            // Minimized is tested first because Qt can keep the maximized state set on a minimized
            // window.
            const unsigned type = w->isMinimized() ? SIZE_MINIMIZED : w->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
            wnd_->OnSize(type, e->size().width(), e->size().height());
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            const CPoint p = ToPoint(e->position());
            const unsigned flags = KeyFlags(e->buttons(), e->modifiers());
            bool press = event->type() == QEvent::MouseButtonPress;
            const bool dbl = event->type() == QEvent::MouseButtonDblClick;
            // The press that Qt sends before a double click is the double
            // click's own: the window sees down, up, double click, up.
            if (press && IsSecondPress(e)) {
                heldPress_ = e->button();
                return false;
            }
            if (dbl)
                heldPress_ = Qt::NoButton;
            if (!press && !dbl && heldPress_ == e->button()) {
                // No double click came after all: the press first.
                heldPress_ = Qt::NoButton;
                // On a release, buttons() no longer contains the button let go, so its flag is
                // added back for the late press. A plain left click held back this way gives
                // OnLButtonDown with MK_LBUTTON, then OnLButtonUp without it.
                DeliverPress(e->button(), flags | ButtonFlag(e->button()), p);
            }
            switch (e->button()) {
            case Qt::LeftButton:
                if (dbl)
                    wnd_->OnLButtonDblClk(flags, p);
                else if (press)
                    wnd_->OnLButtonDown(flags, p);
                else
                    wnd_->OnLButtonUp(flags, p);
                break;
            // The right and middle buttons have no double-click handler. Their double click
            // arrives as a second press, and since the real second press was held back, the window
            // sees it once.
            case Qt::RightButton:
                if (press || dbl)
                    wnd_->OnRButtonDown(flags, p);
                else
                    wnd_->OnRButtonUp(flags, p);
                break;
            case Qt::MiddleButton:
                if (press || dbl)
                    wnd_->OnMButtonDown(flags, p);
                else
                    wnd_->OnMButtonUp(flags, p);
                break;
            default: break;
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            wnd_->OnMouseMove(KeyFlags(e->buttons(), e->modifiers()), ToPoint(e->position()));
            return false;
        }
        case QEvent::Wheel: {
            auto* e = static_cast<QWheelEvent*>(event);
            // Qt counts the angle in eighths of a degree, 120 for a usual wheel notch, which is
            // also the Windows unit, so no scaling is needed. Sideways scrolling is not passed on.
            const short delta = static_cast<short>(e->angleDelta().y());
            return wnd_->OnMouseWheel(KeyFlags(e->buttons(), e->modifiers()), delta, ToPoint(e->globalPosition()));
        }
        case QEvent::KeyPress: {
            auto* e = static_cast<QKeyEvent*>(event);
            // A handler that returns true keeps the key from the widget. No mouse buttons are
            // passed, so the flags hold at most Shift and Control.
            return wnd_->OnKeyDown(e->key(), KeyFlags(Qt::NoButton, e->modifiers()));
        }
        case QEvent::FocusIn: wnd_->OnSetFocus(); return false;
        case QEvent::FocusOut: wnd_->OnKillFocus(); return false;
        case QEvent::Close:
            // The window decides; the default handler destroys it.
            event->ignore();
            wnd_->OnClose();
            return true;
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            if (acceptFiles && e->mimeData()->hasUrls()) {
                e->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (!acceptFiles || !e->mimeData()->hasUrls())
                return false;
            // Links that are not local files are left out. A drop made up of such links is still
            // accepted, but OnDropFiles is not called with an empty list.
            std::vector<std::string> paths;
            for (const QUrl& url : e->mimeData()->urls())
                if (url.isLocalFile())
                    paths.push_back(url.toLocalFile().toStdString());
            e->acceptProposedAction();
            if (!paths.empty())
                wnd_->OnDropFiles(paths, ToPoint(e->position()));
            return true;
        }
        default: break;
        }
        return false;
    }

private:
    // Not owned. Unbind takes the filter off the widget before the window lets go of it.
    CWnd* wnd_;
};

CWnd::CWnd() = default;

// Neither OnDestroy nor PostNcDestroy runs from here; a window that needs them has to go through
// DestroyWindow first.
CWnd::~CWnd()
{
    TimerService::KillAll(this);
    if (g_capture == this)
        g_capture = nullptr;
    // Both values are copied because Unbind clears them. Unbinding before the delete also cuts the
    // destroyed signal, so the lambda set up in Attach does not run on a window being destructed.
    QWidget* w = widget_;
    const bool owned = owned_;
    Unbind();
    if (w && owned)
        delete w;
}

// OnCreate runs last, when the property, the filter and the destroyed connection are in place, so
// it can already use the widget and receive its events.
bool CWnd::Attach(QWidget* widget, bool owned)
{
    // Drops an earlier binding so that the window has one bridge at a time.
    Unbind();
    widget_ = widget;
    owned_ = owned;
    widget->setProperty(kWndProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    auto* bridge = new CWndBridge(this);
    bridge_ = bridge;
    widget->installEventFilter(bridge);
    QObject::connect(widget, &QObject::destroyed, bridge, [this] {
        // Deleted under us (its parent went): forget it, no handlers run.
        widget_ = nullptr;
        // With widget_ already null, Unbind leaves the dying widget alone and just retires the
        // bridge.
        Unbind();
    });
    if (OnCreate() == -1) {
        // Read again after OnCreate, which may have ended the window itself; then there is no
        // widget left to delete. The parameter is used below because Unbind resets owned_.
        QWidget* w = widget_;
        Unbind();
        if (owned && w)
            w->deleteLater();
        return false;
    }
    return true;
}

// Cuts the tie between window and widget without deleting the widget; callers that own it must
// save the pointer and the flag first. A second call finds no bridge and changes nothing.
void CWnd::Unbind()
{
    if (bridge_) {
        if (widget_) {
            widget_->removeEventFilter(bridge_);
            // An invalid variant removes the property, so FromWidget no longer finds this window.
            widget_->setProperty(kWndProperty, QVariant());
        }
        QObject* b = bridge_;
        bridge_ = nullptr;
        QObject::disconnect(b, nullptr, nullptr, nullptr);
        if (widget_)
            QObject::disconnect(widget_, nullptr, b, nullptr);
        // The bridge may be inside its own eventFilter at this moment, because a handler closed
        // the window, so it has to outlive the call.
        b->deleteLater();
    }
    widget_ = nullptr;
    owned_ = false;
}

void CWnd::DestroyWindow()
{
    if (!widget_)
        return;
    // OnDestroy may delete this object. The watch is a local copy and can still be asked
    // afterwards, before a member is touched.
    const Lifeline::Watch alive = Track();
    OnDestroy();
    if (!alive.Alive())
        return;
    TimerService::KillAll(this);
    // This must come before Unbind: ReleaseCapture reaches the widget through widget_ to end Qt's
    // grab.
    if (g_capture == this)
        ReleaseCapture();
    // Taken after OnDestroy, so that a widget lost during that handler is not used.
    QWidget* w = widget_;
    const bool owned = owned_;
    Unbind();
    if (w) {
        // Deletion waits for the event loop, so the widget is hidden now. A widget that is not
        // owned is hidden and left to its owner.
        w->hide();
        if (owned)
            w->deleteLater();
    }
    // Nothing touches the object after this call, so an override may delete the window here.
    PostNcDestroy();
}

// Looks at this one widget and not at its parents; GetParent and WindowFromPoint do the climbing.
// A widget that is not bound gives null.
CWnd* CWnd::FromWidget(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    const QVariant v = widget->property(kWndProperty);
    return v.isValid() ? reinterpret_cast<CWnd*>(v.value<quintptr>()) : nullptr;
}

void CWnd::SetWindowText(std::string_view text)
{
    if (widget_)
        widget_->setWindowTitle(Cp932ToQString(text));
}

std::string CWnd::GetWindowText() const { return widget_ ? QStringToCp932(widget_->windowTitle()) : std::string(); }

void CWnd::ShowWindow(int cmdShow)
{
    if (!widget_)
        return;
    switch (cmdShow) {
    case SW_HIDE: widget_->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: widget_->showMinimized(); break;
    case SW_SHOWMAXIMIZED: widget_->showMaximized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: widget_->showNormal(); break;
    // SW_SHOW, SW_SHOWNA and SW_SHOWNOACTIVATE all end up here.
    default: widget_->show(); break;
    }
}

bool CWnd::IsWindowVisible() const { return widget_ && widget_->isVisible(); }
bool CWnd::IsIconic() const { return widget_ && widget_->isMinimized(); }
bool CWnd::IsZoomed() const { return widget_ && widget_->isMaximized(); }

void CWnd::EnableWindow(bool enable)
{
    if (widget_)
        widget_->setEnabled(enable);
}

bool CWnd::IsWindowEnabled() const { return widget_ && widget_->isEnabled(); }

void CWnd::SetFocus()
{
    if (widget_)
        widget_->setFocus(Qt::OtherFocusReason);
}

// The right and bottom edges lie one past the last pixel: a widget of 800 by 600 gives {0, 0, 800,
// 600}. Without a widget the rectangle is empty.
void CWnd::GetClientRect(CRect* rect) const
{
    *rect = {};
    if (widget_)
        *rect = {0, 0, widget_->width(), widget_->height()};
}

void CWnd::GetWindowRect(CRect* rect) const
{
    *rect = {};
    if (!widget_)
        return;
    // The width is added to the left edge because QRect::right() is one less than that sum: a
    // frame at x 210 that is 100 wide ends at 310, not 309.
    const QRect g = widget_->frameGeometry();
    QPoint origin = g.topLeft();
    if (widget_->parentWidget())
        origin = widget_->parentWidget()->mapToGlobal(origin);
    *rect = {origin.x(), origin.y(), origin.x() + g.width(), origin.y() + g.height()};
}

void CWnd::MoveWindow(int x, int y, int width, int height)
{
    if (!widget_)
        return;
    if (widget_->isWindow()) {
        // For a top-level widget move() places the frame, whereas setGeometry() would place the
        // client area and push the title bar above y. The size given is that of the client area.
        widget_->move(x, y);
        widget_->resize(width, height);
    } else {
        widget_->setGeometry(x, y, width, height);
    }
}

void CWnd::ClientToScreen(CPoint* point) const
{
    if (!widget_)
        return;
    const QPoint g = widget_->mapToGlobal(QPoint(point->x, point->y));
    *point = {g.x(), g.y()};
}

void CWnd::ScreenToClient(CPoint* point) const
{
    if (!widget_)
        return;
    const QPoint c = widget_->mapFromGlobal(QPoint(point->x, point->y));
    *point = {c.x(), c.y()};
}

// Both corners go through the point overload, which leaves them as they are when there is no
// widget.
void CWnd::ClientToScreen(CRect* rect) const
{
    CPoint a = rect->TopLeft(), b = rect->BottomRight();
    ClientToScreen(&a);
    ClientToScreen(&b);
    *rect = {a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(CRect* rect) const
{
    CPoint a = rect->TopLeft(), b = rect->BottomRight();
    ScreenToClient(&a);
    ScreenToClient(&b);
    *rect = {a.x, a.y, b.x, b.y};
}

void CWnd::Invalidate(bool) { if (widget_) widget_->update(); }

// A null rectangle means the whole client area, an empty one means nothing. Like Invalidate, this
// queues a paint and ignores the erase flag.
void CWnd::InvalidateRect(const CRect* rect, bool)
{
    if (!widget_)
        return;
    if (!rect)
        widget_->update();
    else if (!rect->IsRectEmpty())
        widget_->update(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
}

void CWnd::UpdateWindow()
{
    // repaint() paints before it returns, where update() waits for the event loop.
    if (widget_ && widget_->isVisible())
        widget_->repaint();
}

void CWnd::SetCapture()
{
    if (!widget_)
        return;
    if (g_capture && g_capture != this)
        ReleaseCapture();
    g_capture = this;
    if (widget_->isVisible()) {
        widget_->grabMouse();
        return;
    }
    // A window system cannot grab for a window not shown yet (a popup takes
    // the capture in its OnInitDialog): grab once it is.
    QPointer<QWidget> widget = widget_;
    // By the time this runs the window may be gone, so this is compared but not followed, and the
    // widget is reached through a guarded pointer. If the capture was released or moved meanwhile,
    // no grab takes place.
    PostCall([this, widget] {
        if (widget && g_capture == this && widget->isVisible())
            widget->grabMouse();
    });
}

void CWnd::ReleaseCapture()
{
    if (!g_capture)
        return;
    CWnd* c = g_capture;
    // Cleared before the grab ends, so that code run by the release already sees no capture.
    g_capture = nullptr;
    if (c->widget_)
        c->widget_->releaseMouse();
}

CWnd* CWnd::GetCapture() { return g_capture; }

// Plain widgets between the two windows are skipped, so the result can be several widget levels
// up.
CWnd* CWnd::GetParent() const
{
    if (!widget_)
        return nullptr;
    for (QWidget* p = widget_->parentWidget(); p; p = p->parentWidget())
        if (CWnd* w = FromWidget(p))
            return w;
    return nullptr;
}

unsigned CWnd::SetTimer(unsigned id, unsigned elapseMs)
{
    const Lifeline::Watch alive = Track();
    // The service files the timer under this window and id, which is how KillTimer and KillAll
    // find it again.
    TimerService::Set(this, id, elapseMs, [this, alive](unsigned tid) {
        if (alive.Alive())
            OnTimer(tid);
    });
    return id;
}

bool CWnd::KillTimer(unsigned id) { return TimerService::Kill(this, id); }

// SendMessage searches from the back, so a later entry for the same number replaces an earlier
// one, as when a derived class maps a message its base has mapped.
void CWnd::MapMessage(unsigned message, MessageHandler handler) { messages_.push_back({message, std::move(handler)}); }

intptr_t CWnd::SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
        const MessageEntry& e = *it;
        if (e.message == message) {
            // The handler is copied because it may map further messages or delete the window,
            // either of which would destroy the stored function while it runs.
            MessageHandler h = e.handler;
            return h(wParam, lParam);
        }
    }
    // Reached when no handler is mapped, so a mapped WM_COMMAND or WM_CLOSE takes the place of
    // these defaults.
    switch (message) {
    // The low word is the command's id: 0x03008001 runs command 0x8001.
    case WM_COMMAND: return OnCommand(static_cast<unsigned>(wParam & 0xFFFF)) ? 1 : 0;
    case WM_CLOSE: OnClose(); return 0;
    // Windows uses the low four bits for itself, so they are masked off: 0xF063 becomes 0xF060,
    // SC_CLOSE.
    case WM_SYSCOMMAND: OnSysCommand(static_cast<unsigned>(wParam & 0xFFF0)); return 0;
    case WM_TIMER: OnTimer(static_cast<unsigned>(wParam)); return 0;
    default: return 0;
    }
}

// The parameters are kept as plain numbers. If one carries a pointer, what it points to must live
// until the message is delivered.
void CWnd::PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    const Lifeline::Watch alive = Track();
    PostCall([this, alive, message, wParam, lParam] {
        if (alive.Alive())
            SendMessage(message, wParam, lParam);
    });
}

bool CWnd::OnCommand(unsigned id)
{
    const Lifeline::Watch alive = Track();
    CTestCmdUI state(id);
    // The update handler runs first, on a state object that merely records the answer, so a
    // shortcut cannot start a command its menu item would show as disabled. That handler may also
    // end the window, hence the second test.
    OnCmdMsg(id, CmdCall::UpdateUI, &state);
    if (!state.m_bEnabled || !alive.Alive())
        return false;
    return OnCmdMsg(id, CmdCall::Execute, nullptr);
}

// The id passes through the low word in SendMessage, so it must fit in 16 bits.
void CWnd::PostCommand(unsigned id) { PostMessage(WM_COMMAND, id, 0); }

void CWnd::MapNotify(unsigned id, unsigned code, std::function<void()> handler)
{
    notifications_.push_back({id, code, std::move(handler)});
}

void CWnd::Notify(unsigned id, unsigned code)
{
    for (auto it = notifications_.rbegin(); it != notifications_.rend(); ++it) {
        if (it->id == id && it->code == code) {
            // Copied for the same reason as in SendMessage; the return follows at once because the
            // iterator may no longer be valid.
            auto h = it->handler;
            h();
            return;
        }
    }
    if (code == BN_CLICKED)
        OnCommand(id);
}

void CWnd::ScrollWindow(int dx, int dy)
{
    // Without a rectangle, QWidget::scroll moves the child widgets along with the pixels.
    if (widget_ && (dx || dy))
        widget_->scroll(dx, dy);
}

int CWnd::MessageBox(std::string_view text, std::string_view caption, unsigned type)
{
    return TheUiServices().MessageBox(text, caption, type);
}

// Qt updates these states as it processes events, so they can lag behind the hardware while events
// are still queued.
unsigned GetMouseKeyState()
{
    return KeyFlags(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
}

CPoint GetCursorPos()
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

// Starts at the innermost widget and climbs, so a point over a plain control gives the window
// around it. Null where none of the program's widgets lies.
CWnd* WindowFromPoint(CPoint screen)
{
    for (QWidget* w = QApplication::widgetAt(QPoint(screen.x, screen.y)); w; w = w->parentWidget())
        if (CWnd* wnd = CWnd::FromWidget(w))
            return wnd;
    return nullptr;
}

// Both switches are needed: setAcceptDrops makes Qt deliver drags to the widget, and acceptFiles
// makes the bridge take them. The setting lives in the bridge, so it must follow Attach and be
// repeated after a new one.
void CWnd::DragAcceptFiles(bool accept)
{
    if (!widget_ || !bridge_)
        return;
    static_cast<CWndBridge*>(bridge_)->acceptFiles = accept;
    widget_->setAcceptDrops(accept);
}

// The close button, WM_CLOSE and SC_CLOSE all lead here, so an override can ask first and keep the
// window open by not calling this.
void CWnd::OnClose() { DestroyWindow(); }
void CWnd::OnSize(unsigned, int, int) {}
void CWnd::OnTimer(unsigned) {}
void CWnd::OnLButtonDown(unsigned, CPoint) {}
void CWnd::OnLButtonUp(unsigned, CPoint) {}
void CWnd::OnLButtonDblClk(unsigned, CPoint) {}
void CWnd::OnRButtonDown(unsigned, CPoint) {}
void CWnd::OnRButtonUp(unsigned, CPoint) {}
void CWnd::OnMButtonDown(unsigned, CPoint) {}
void CWnd::OnMButtonUp(unsigned, CPoint) {}
void CWnd::OnMouseMove(unsigned, CPoint) {}
bool CWnd::OnMouseWheel(unsigned, short, CPoint) { return false; }
bool CWnd::OnKeyDown(int, unsigned) { return false; }
void CWnd::OnDropFiles(const std::vector<std::string>&, CPoint) {}
void CWnd::OnPaint(CDC&) {}

void CWnd::OnSysCommand(unsigned id)
{
    switch (id) {
    case SC_CLOSE: OnClose(); break;
    case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(SW_RESTORE); break;
    default: break;
    }
}
