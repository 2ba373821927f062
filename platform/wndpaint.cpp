#include "platform/dc.h"
#include "platform/uiservices.h"
#include "platform/wnd.h"

// Kept apart so that windows that never paint need no drawing context.
void CWnd::DoPaint(QPainter& painter, const CRect& clip)
{
    PaintScope paint;
    CDC dc(painter, clip);
    OnPaint(dc);
}
