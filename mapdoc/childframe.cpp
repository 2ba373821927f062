/*
 * Carries the maximised state from one map window to the next: OnSize records it in the host's
 * m_bOpenMaximized, and ActivateFrame reads it when no other titled child is active.
 */
#include "mapdoc/childframe.h"

#include "mapdoc/mapdochost.h"
#include "platform/framework/mdiframewnd.h"

#include <QMdiSubWindow>

void CChildFrame::ActivateFrame(int cmdShow)
{
    if (cmdShow == -1) {
        bool maximized = false;
        CMDIChildWnd* active = GetMDIFrame() ? GetMDIFrame()->MDIGetActive(&maximized) : nullptr;
        // This frame may already be the active one, and its own state must not decide how it
        // opens.
        if (active == this)
            active = nullptr;
        if ((active && maximized) || ((!active || active->GetWindowText().empty()) && TheMapDocHost().m_bOpenMaximized))
            cmdShow = SW_SHOWMAXIMIZED;
    }
    CMDIChildWnd::ActivateFrame(cmdShow);
}

void CChildFrame::OnSize(unsigned type, int cx, int cy)
{
    CMDIChildWnd::OnSize(type, cx, cy);
    // The sub-window, not the frame inside it, is what is maximised or minimised.
    if (const QMdiSubWindow* sub = SubWindow())
        type = sub->isMinimized() ? SIZE_MINIMIZED : sub->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    // Other size types leave the flag alone.
    if (type == SIZE_MAXIMIZED)
        TheMapDocHost().m_bOpenMaximized = true;
    else if (type == SIZE_RESTORED || type == SIZE_MINIMIZED)
        TheMapDocHost().m_bOpenMaximized = false;
}
