#include "platform/draw/dc.h"
#include "platform/framework/wnd.h"
#include "platform/ui/uiservices.h"

// Kept apart so that windows that never paint need no drawing context.
void CWnd::DoPaint(QPainter& painter, const CRect& clip)
{
    PaintScope paint;
    CDC dc(painter, clip);
    OnPaint(dc);
}
