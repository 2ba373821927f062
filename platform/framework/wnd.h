#pragma once
#include "platform/base/geometry.h"
#include "platform/framework/cmdtarget.h"
#include "platform/framework/lifeline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDC;
class QWidget;
class QObject;
class QPainter;

// Window messages the programs post or send to their own windows.
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_SYSCOMMAND = 0x0112;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_USER = 0x0400;
constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_MAXIMIZE = 0xF030;
constexpr unsigned SC_CLOSE = 0xF060;
constexpr unsigned SC_RESTORE = 0xF120;

// Control notification codes (the high word of WM_COMMAND).
constexpr unsigned BN_CLICKED = 0;
constexpr unsigned EN_SETFOCUS = 0x0100;
constexpr unsigned EN_KILLFOCUS = 0x0200;
constexpr unsigned EN_CHANGE = 0x0300;
constexpr unsigned CBN_SELCHANGE = 1;
constexpr unsigned CBN_DBLCLK = 2;
constexpr unsigned CBN_EDITCHANGE = 5;
constexpr unsigned LBN_SELCHANGE = 1;
constexpr unsigned LBN_DBLCLK = 2;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// OnSize types.
constexpr unsigned SIZE_RESTORED = 0;
constexpr unsigned SIZE_MINIMIZED = 1;
constexpr unsigned SIZE_MAXIMIZED = 2;

// Mouse key flags of the mouse handlers.
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;
constexpr unsigned MK_MBUTTON = 0x0010;

class CFrameWnd;

// A window: a CCmdTarget bound to a QWidget. The widget's events reach the
// On... handlers; timers, sent and posted messages and commands work by
// number as they did on Windows. Coordinates are client pixels.
class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    QWidget* Widget() const { return widget_; }
    bool IsWindow() const { return widget_ != nullptr; }
    // Binds a widget (owned: deleted with the window). Calls OnCreate; a
    // result of -1 unbinds it again and returns false.
    bool Attach(QWidget* widget, bool owned = true);
    // Ends the window: OnDestroy, timers killed, the widget deleted later
    // (it may be inside one of its own events).
    void DestroyWindow();

    static CWnd* FromWidget(const QWidget* widget);

    // Texts are CP932.
    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
    void ShowWindow(int cmdShow);
    bool IsWindowVisible() const;
    bool IsIconic() const;
    bool IsZoomed() const;
    void EnableWindow(bool enable = true);
    bool IsWindowEnabled() const;
    void SetFocus();

    void GetClientRect(CRect* rect) const;
    void GetWindowRect(CRect* rect) const;  // screen coordinates
    void MoveWindow(int x, int y, int width, int height);
    void MoveWindow(const CRect& rect) { MoveWindow(rect.left, rect.top, rect.Width(), rect.Height()); }
    void ClientToScreen(CPoint* point) const;
    void ScreenToClient(CPoint* point) const;
    void ClientToScreen(CRect* rect) const;
    void ScreenToClient(CRect* rect) const;

    void Invalidate(bool erase = true);
    void InvalidateRect(const CRect* rect, bool erase = true);
    // Paints what is invalid now.
    void UpdateWindow();

    void SetCapture();
    static void ReleaseCapture();
    static CWnd* GetCapture();

    CWnd* GetParent() const;
    CFrameWnd* GetParentFrame() const;

    // Timers; OnTimer(id) runs on each tick.
    unsigned SetTimer(unsigned id, unsigned elapseMs);
    bool KillTimer(unsigned id);

    // Window messages by number: SendMessage calls the handler now,
    // PostMessage queues it (dropped when the window is gone by then).
    using MessageHandler = std::function<intptr_t(uintptr_t wParam, intptr_t lParam)>;
    intptr_t SendMessage(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0);
    void PostMessage(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0);

    // A command as a menu item or accelerator sends it: ignored while its
    // update handler disables it, otherwise routed. True when handled.
    virtual bool OnCommand(unsigned id);
    void PostCommand(unsigned id);
    // A control's notification: its mapped handler; a click without one is
    // the command of the control's id.
    void Notify(unsigned id, unsigned code);

    // Accepts files dropped from the desktop; they reach OnDropFiles.
    void DragAcceptFiles(bool accept = true);

    Lifeline::Watch Track() const { return life_.Track(); }

    // Handlers. Mouse points are client coordinates, wheel points screen ones.
    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnClose();
    virtual void OnSize(unsigned type, int cx, int cy);
    virtual void OnTimer(unsigned id);
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnLButtonDown(unsigned flags, CPoint point);
    virtual void OnLButtonUp(unsigned flags, CPoint point);
    virtual void OnLButtonDblClk(unsigned flags, CPoint point);
    virtual void OnRButtonDown(unsigned flags, CPoint point);
    virtual void OnRButtonUp(unsigned flags, CPoint point);
    virtual void OnMButtonDown(unsigned flags, CPoint point);
    virtual void OnMButtonUp(unsigned flags, CPoint point);
    virtual void OnMouseMove(unsigned flags, CPoint point);
    virtual bool OnMouseWheel(unsigned flags, short delta, CPoint point);
    // A key by its Qt key code (Qt::Key) with the mouse-key style flags.
    virtual bool OnKeyDown(int qtKey, unsigned flags);
    virtual void OnDropFiles(const std::vector<std::string>& paths, CPoint point);
    // Runs the system menu's commands (SC_CLOSE, SC_MINIMIZE, ...).
    virtual void OnSysCommand(unsigned id);

    // Scrolls the client area's pixels (what is uncovered is repainted).
    void ScrollWindow(int dx, int dy);
    // A message box owned by the window; caption CP932, empty for the program's.
    int MessageBox(std::string_view text, std::string_view caption = {}, unsigned type = 0);

protected:
    // Registers the handler of a window message, as a message-map entry.
    void MapMessage(unsigned message, MessageHandler handler);
    // Handler of a control notification (EN_CHANGE, CBN_SELCHANGE, ...).
    void MapNotify(unsigned id, unsigned code, std::function<void()> handler);
    template <class T>
    void MapNotify(unsigned id, unsigned code, void (T::*fn)())
    {
        T* self = static_cast<T*>(this);
        MapNotify(id, code, std::function<void()>([self, fn] { (self->*fn)(); }));
    }
    // Paints through a context over the widget's painter; views and windows
    // that draw themselves call it from their widget's paint.
    void DoPaint(QPainter& painter, const CRect& clip);
    virtual void OnPaint(CDC& dc);

    virtual void PostNcDestroy() {}

private:
    friend class CWndBridge;
    void Unbind();

    QWidget* widget_ = nullptr;
    bool owned_ = false;
    QObject* bridge_ = nullptr;
    struct MessageEntry {
        unsigned message;
        MessageHandler handler;
    };
    std::vector<MessageEntry> messages_;
    struct Notification {
        unsigned id;
        unsigned code;
        std::function<void()> handler;
    };
    std::vector<Notification> notifications_;
    Lifeline life_;
};

// The pointer's state, as the asynchronous key state and cursor position
// calls gave it: MK_ flags of the buttons and keys held, the screen position,
// and the window under a screen point.
unsigned GetMouseKeyState();
CPoint GetCursorPos();
CWnd* WindowFromPoint(CPoint screen);
