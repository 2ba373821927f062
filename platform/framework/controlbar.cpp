/*
 * Attaches a bar's widget, then registers the bar with its frame only if that succeeded.
 */
#include "platform/framework/controlbar.h"

#include "platform/framework/framewnd.h"

bool CControlBar::CreateBar(CFrameWnd* frame, QWidget* widget, unsigned barId)
{
    frame_ = frame;
    barId_ = barId;
    if (!Attach(widget, true))
        return false;
    frame->AddControlBar(this);
    return true;
}
