/*
 * Builds one multi-point figure over several clicks. The first press creates the object, adds it
 * to the document, selects it and captures the mouse; later presses extend it while m_pDrawObj is
 * set. The last point is a provisional follower, and the select tool moves it through the shared
 * drag globals. Finishing trims that follower where it adds nothing and switches back to the
 * select tool.
 */
#include "mapdoc/polytool.h"

#include "mapdoc/drawpoly.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "platform/text/cp932.h"

void CPolyTool::OnLButtonDown(CPlennaProView* view, unsigned flags, CPoint point)
{
    if (!CheckAddPermission(view)) {
        // The refusal released the capture: what was drawn so far stays.
        if (m_pDrawObj)
            Finish(view);
        return;
    }
    CDrawTool::OnLButtonDown(view, flags, point);
    const CPoint p = view->ClientToMap(point);
    // A press exactly on the first point closes the figure: the follower is dropped and at least
    // two points must remain. Clicking the same spot twice gives 2 - 1 = 1 point, so the object is
    // discarded.
    if (m_pDrawObj && m_pDrawObj->m_count > 0 && m_pDrawObj->Points()[0] == p) {
        CWnd::ReleaseCapture();
        CDrawPoly* obj = m_pDrawObj;
        // Cleared before RemoveObject, so a removal reported through OnObjectRemoved no longer
        // matches this tool's object.
        m_pDrawObj = nullptr;
        --obj->m_count;
        if (obj->m_count >= 2) {
            obj->RecalcBounds(view);
            obj->Invalidate();
        } else {
            view->GetDocument()->RemoveObject(obj);
            obj->Remove();
        }
        theCurrentShape = kToolSelect;
        return;
    }
    if (!m_pDrawObj) {
        view->SetCapture();
        auto* obj = new CDrawPoly(CRect{p.x, p.y, p.x, p.y});
        switch (m_shape) {
        case kToolPolyline:
            obj->m_polyKind = kPolyPolyline;
            obj->m_flags = 0x81;
            obj->m_name = CP932("*折れ線ｵﾌﾞｼﾞｪｸﾄ");
            break;
        case kToolRoute:
            obj->m_polyKind = kPolyRoute;
            obj->m_flags = 0x85;
            obj->m_name = CP932("*ﾙｰﾄ情報ｵﾌﾞｼﾞｪｸﾄ");
            break;
        default:
            obj->m_polyKind = kPolyPolygon;
            obj->m_flags = 0x83;
            obj->m_name = CP932("*多角形ｵﾌﾞｼﾞｪｸﾄ");
            break;
        }
        view->GetDocument()->AddObject(obj);
        view->Select(obj);
        obj->AddPoint(p, view);
        m_pDrawObj = obj;
    }
    const CPoint follower{p.x + 1, p.y};
    m_pDrawObj->AddPoint(follower, view);
    theSelectMode = kSelectSize;
    // The handle number is the point count, so it names the follower just added: 2 after the first
    // click, 3 after the second.
    theDragHandle = m_pDrawObj->m_count;
    theLastMapPoint = follower;
}

void CPolyTool::OnMouseMove(CPlennaProView* view, unsigned flags, CPoint point)
{
    CRect client;
    view->GetClientRect(&client);
    if (client.PtInRect(point))
        SetViewCursor(view, ToolCursorShape(kCursorPolygon));
    // While the button is held the follower stays put; only moves with the button up reach the
    // select tool.
    if (m_pDrawObj && (flags & MK_LBUTTON)) {
        theLastPoint = point;
        return;
    }
    FindTool(kToolSelect)->OnMouseMove(view, flags, point);
}

void CPolyTool::OnLButtonDblClk(CPlennaProView* view, unsigned, CPoint) { Finish(view); }

void CPolyTool::OnContextMenu(CPlennaProView* view, unsigned, CPoint) { Finish(view); }

void CPolyTool::Finish(CPlennaProView* view)
{
    CWnd::ReleaseCapture();
    if (CDrawPoly* obj = m_pDrawObj) {
        m_pDrawObj = nullptr;
        const int n = obj->m_count;
        // A double click's first press has already added a follower one unit to the right: after
        // (300,50) comes (301,50), which is dropped here. A two-point figure is left as it is.
        if (n > 2) {
            const CPoint last = obj->Points()[n - 1];
            const CPoint before = obj->Points()[n - 2];
            if (last == before || (last.x == before.x + 1 && last.y == before.y)) {
                --obj->m_count;
                obj->RecalcBounds(view);
            }
        }
        obj->Invalidate();
    }
    theCurrentShape = kToolSelect;
}

void CPolyTool::OnCancel()
{
    theCurrentShape = kToolSelect;
    m_pDrawObj = nullptr;
}

void CPolyTool::OnObjectRemoved(const CDrawObj* object)
{
    if (object != m_pDrawObj)
        return;
    m_pDrawObj = nullptr;
    CWnd::ReleaseCapture();
}
