/*
 * Mouse tools register themselves in one shared list and are looked up there by shape. A press
 * captures the mouse and records the point, moves update the last point and the cursor, and the
 * release compares its point with the press to tell a click from a drag. The drag state is global,
 * so a tool must take its press before it relies on these values. The helpers at the end serve the
 * add check, the cursors and the position readout.
 */
#include "mapdoc/drawtool.h"

#include <cstdlib>
#include <memory>

#include "mapdoc/icontool.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/polytool.h"
#include "mapdoc/recttool.h"
#include "mapdoc/selecttool.h"
#include "mapdoc/tables/group.h"
#include "platform/base/numbers.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QWidget>

std::vector<CDrawTool*> theToolList;
CPoint theDownPoint;
CPoint theLastPoint;
unsigned theDownFlags = 0;
int theSelectMode = kSelectNone;
int theDragHandle = 0;
CPoint theLastMapPoint;
int theLastFigureShape = kToolSelect;
int theLastInfoShape = kToolIconSelect;

namespace {

// The tools of the run, made on first use.
struct ToolSet {
    CSelectTool select{kToolSelect};
    CRectTool line{kToolLine};
    CRectTool rect{kToolRect};
    CRectTool roundRect{kToolRoundRect};
    CRectTool ellipse{kToolEllipse};
    CPolyTool polygon{kToolPolygon};
    CPolyTool polyline{kToolPolyline};
    CIconTool icon;
    CSelectTool iconSelect{kToolIconSelect};
    CRectTool measure{kToolMeasure};
    CPolyTool route{kToolRoute};
};

void MakeTools()
{
    // A local static is built on the first call, so theToolList is ready when the constructors
    // push into it. Later calls do nothing.
    static ToolSet tools;
}

}  // namespace

// The list keeps a bare pointer and the destructor does not take it out, so a tool has to live as
// long as the list is used.
CDrawTool::CDrawTool(int shape) : m_shape(shape) { theToolList.push_back(this); }

CDrawTool* CDrawTool::FindTool(int shape)
{
    MakeTools();
    for (CDrawTool* tool : theToolList)
        if (tool->m_shape == shape)
            return tool;
    return nullptr;
}

const std::vector<CDrawTool*>& CDrawTool::Tools()
{
    MakeTools();
    return theToolList;
}

void CDrawTool::OnLButtonDown(CPlennaProView* view, unsigned flags, CPoint point)
{
    view->SetCapture();
    theDownFlags = flags;
    theDownPoint = point;
    theLastPoint = point;
}

void CDrawTool::OnLButtonUp(CPlennaProView*, unsigned, CPoint point)
{
    CWnd::ReleaseCapture();
    // The points must be equal: one pixel of movement makes it a drag and keeps the tool. The
    // measuring tool also stays after a click.
    if (point == theDownPoint) {
        if (m_shape == kToolIcon || m_shape == kToolIconSelect)
            theCurrentShape = kToolIconSelect;
        else if (m_shape != kToolMeasure && theCurrentShape != kToolMeasure)
            theCurrentShape = kToolSelect;
    }
}

void CDrawTool::OnMouseMove(CPlennaProView* view, unsigned, CPoint point)
{
    theLastPoint = point;
    CRect client;
    view->GetClientRect(&client);
    // While the mouse is captured the pointer can leave the window. The last point is still
    // updated then, but the cursor is left alone.
    if (!client.PtInRect(point))
        return;
    if (m_shape == kToolSelect)
        SetViewCursor(view, ToolCursorShape(kCursorSelect));
    else if (m_shape == kToolIconSelect)
        SetViewCursor(view, ToolCursorShape(kCursorIconSelect));
    else
        SetViewCursor(view, Qt::ArrowCursor);
}

void CDrawTool::OnCancel() { theCurrentShape = kToolSelect; }

bool CheckAddPermission(CPlennaProView* view)
{
    const int entry = theGroupTable.EntryOf(theGroupTable.GetCurrent());
    if (theGroupTable.GetFlags(entry) & CGroup::kAdd)
        return true;
    // A box must not open while the mouse is held by the view.
    if (CWnd::GetCapture() == view)
        CWnd::ReleaseCapture();
    AfxMessageBox(CP932("追加の許可されていないｸﾞﾙｰﾌﾟが選択されています。"), MB_ICONSTOP);
    return false;
}

Qt::CursorShape ToolCursorShape(int resource)
{
    // The program's own cursor pictures are stood in for by the system's.
    switch (resource) {
    case kCursorPolygon: return Qt::CrossCursor;
    case kCursorIcon: return Qt::PointingHandCursor;
    case kCursorIconSelect: return Qt::PointingHandCursor;
    case kCursorSelect: return Qt::ArrowCursor;
    default: return Qt::ArrowCursor;
    }
}

void SetViewCursor(CPlennaProView* view, Qt::CursorShape shape)
{
    if (QWidget* w = view->Widget())
        if (w->cursor().shape() != shape)
            w->setCursor(shape);
}

std::string PositionText(const CPoint& mapPoint)
{
    auto dms = [](int v, int* d, int* m, int* s) {
        // Coordinates are hundredths of a second. 50223456 gives 139 degrees, the rest 183456
        // gives 30 minutes, and 3456 gives 34 seconds, cut and not rounded. Widening first keeps
        // the absolute value of INT32_MIN in range.
        const int64_t a = std::llabs(int64_t{v});
        *d = static_cast<int>(a / 360000);
        *m = static_cast<int>((a % 360000) / 6000);
        *s = static_cast<int>((a % 6000) / 100);
    };
    int xd, xm, xs, yd, ym, ys;
    dms(mapPoint.x, &xd, &xm, &xs);
    dms(mapPoint.y, &yd, &ym, &ys);
    return CFormat(CP932("%s %d度%02d分%02d秒 %s %d度%02d分%02d秒").c_str(),
                   (mapPoint.x >= 0 ? CP932("東経") : CP932("西経")).c_str(), xd, xm, xs,
                   (mapPoint.y >= 0 ? CP932("北緯") : CP932("南緯")).c_str(), yd, ym, ys);
}
