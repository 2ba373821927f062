/*
 * Draws two-corner figures and the measuring range in one press, drag and release. The press
 * creates an object of no size and sets the shared drag state; the select tool then does the
 * resizing and ends the drag. A release at the press position counts as a click, so the new object
 * is discarded again.
 */
#include "mapdoc/recttool.h"

#include "mapdoc/drawrect.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "platform/text/cp932.h"

void CRectTool::OnLButtonDown(CPlennaProView* view, unsigned flags, CPoint point)
{
    if (!CheckAddPermission(view))
        return;
    CDrawTool::OnLButtonDown(view, flags, point);
    const CPoint m = view->ClientToMap(point);
    const CRect at{m.x, m.y, m.x, m.y};
    CDrawRect* obj = nullptr;
    switch (m_shape) {
    case kToolLine:
        obj = new CDrawRect(at, kShapeLine);
        obj->m_flags = 0x81;
        obj->m_name = CP932("*直線ｵﾌﾞｼﾞｪｸﾄ");
        break;
    case kToolRoundRect:
        obj = new CDrawRect(at, kShapeRoundRect);
        obj->m_flags = 0x83;
        obj->m_name = CP932("*角丸四角ｵﾌﾞｼﾞｪｸﾄ");
        break;
    case kToolEllipse:
        obj = new CDrawRect(at, kShapeEllipse);
        obj->m_flags = 0x83;
        obj->m_name = CP932("*楕円ｵﾌﾞｼﾞｪｸﾄ");
        break;
    case kToolMeasure:
        obj = new CDrawRect(at, kShapeMeasure);
        obj->m_kind = kDrawMeasure;
        obj->m_flags = 0x81;
        break;
    default:
        obj = new CDrawRect(at, kShapeRectangle);
        obj->m_flags = 0x83;
        obj->m_name = CP932("*矩形ｵﾌﾞｼﾞｪｸﾄ");
        break;
    }
    // The measuring range is handed to the view and is neither added to the document nor selected
    // here; it also gets no name above.
    if (m_shape == kToolMeasure) {
        view->SetMeasureObject(obj);
    } else {
        view->GetDocument()->AddObject(obj);
        view->Select(obj);
    }
    theLastMapPoint = m;
    // Sizing mode and handle 1 make the select tool's mouse moves stretch the new object from the
    // pressed point.
    theSelectMode = kSelectSize;
    theDragHandle = 1;
}

void CRectTool::OnMouseMove(CPlennaProView* view, unsigned flags, CPoint point)
{
    CRect client;
    view->GetClientRect(&client);
    if (client.PtInRect(point))
        SetViewCursor(view, m_shape == kToolMeasure ? Qt::ArrowCursor : Qt::CrossCursor);
    FindTool(kToolSelect)->OnMouseMove(view, flags, point);
}

void CRectTool::OnLButtonUp(CPlennaProView* view, unsigned flags, CPoint point)
{
    CDrawTool* select = FindTool(kToolSelect);
    if (point == theDownPoint) {
        if (m_shape == kToolMeasure) {
            view->SetMeasureObject(nullptr);
        } else if (!view->m_selection.IsEmpty()) {
            // The press selected the new object without add, which dropped the old selection, so
            // the tail is that object.
            auto* obj = static_cast<CDrawObj*>(view->m_selection.GetTail());
            view->GetDocument()->RemoveObject(obj);
            obj->Remove();
            // The press is replayed only after the removal, so the select tool acts on what lies
            // beneath instead of the discarded object.
            select->OnLButtonDown(view, flags, point);
        }
    }
    // Passed on in both cases, so the select tool also sees the release that belongs to a replayed
    // press.
    select->OnLButtonUp(view, flags, point);
}
