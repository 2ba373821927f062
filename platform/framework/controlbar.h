#pragma once
#include "platform/framework/wnd.h"

class CFrameWnd;

// Bar alignments and the sides a bar docks to.
constexpr unsigned CBRS_ALIGN_LEFT = 0x1000;
constexpr unsigned CBRS_ALIGN_TOP = 0x2000;
constexpr unsigned CBRS_ALIGN_RIGHT = 0x4000;
constexpr unsigned CBRS_ALIGN_BOTTOM = 0x8000;
constexpr unsigned CBRS_ALIGN_ANY = 0xF000;

// A bar of a frame: tool bars, the status bar, dialog bars. The frame keeps
// their items' states up to date through OnUpdateCmdUI when idle.
class CControlBar : public CWnd {
public:
    unsigned GetBarId() const { return barId_; }
    CFrameWnd* GetOwnerFrame() const { return frame_; }
    virtual void OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) = 0;

protected:
    // Binds the bar's widget and registers the bar with its frame.
    bool CreateBar(CFrameWnd* frame, QWidget* widget, unsigned barId);

    CFrameWnd* frame_ = nullptr;
    unsigned barId_ = 0;
};
