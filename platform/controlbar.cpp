/*
 * Ties a bar to its widget and registers it with the frame, but only once Attach has succeeded.
 */
#include "platform/controlbar.h"

#include "platform/framewnd.h"

bool CControlBar::CreateBar(CFrameWnd* frame, QWidget* widget, unsigned barId)
{
    frame_ = frame;
    barId_ = barId;
    if (!Attach(widget, true))
        return false;
    frame->AddControlBar(this);
    return true;
}
