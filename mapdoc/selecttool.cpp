/*
 * Turns mouse input into selecting, moving, resizing and band selection of map objects. A press
 * settles theSelectMode, the moves that follow act on it while the view holds the mouse capture,
 * and the release finishes the band or tells the views to repaint. The mode, the dragged handle
 * and the last points are shared state outside the class, which lets other tools run their drags
 * through the same move handler. Property editing works on the current selection, directly for one
 * object and through common values for several.
 */
#include "mapdoc/selecttool.h"

#include "mapdoc/drawobj.h"
#include "mapdoc/drawpoly.h"
#include "mapdoc/drawrect.h"
#include "mapdoc/iconedit.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/hints.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/objpropsheet.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "mapdoc/tables/group.h"
#include "mapengine/geodesy.h"
#include "platform/base/numbers.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

CDrawObj* OnlySelected(CPlennaProView* view)
{
    if (view->m_selection.GetCount() != 1)
        return nullptr;
    return static_cast<CDrawObj*>(view->m_selection.GetHead());
}

// Normalised, so a band dragged up or to the left is still a proper rectangle.
CRect BandRect(CPoint a, CPoint b) { return NormalizedRect(CRect{a.x, a.y, b.x, b.y}); }

}  // namespace

// Decides what the drag will do, in a fixed order: a handle of the single selected object, then an
// object under the pointer, then a band on empty ground. Handles come first so that one lying over
// another object can still be grasped.
void CSelectTool::OnLButtonDown(CPlennaProView* view, unsigned flags, CPoint point)
{
    const CPoint m = view->ClientToMap(point);
    theSelectMode = kSelectNone;
    if (CDrawObj* obj = OnlySelected(view)) {
        const int handle = obj->HitTest(m, view, true);
        if (handle != 0) {
            theDragHandle = handle;
            auto* poly = dynamic_cast<CDrawPoly*>(obj);
            // On a polygon handle, Shift inserts a point and Control deletes one. Both are
            // finished with the press and return before the base class sees it, with theSelectMode
            // still kSelectNone.
            if (poly && (flags & MK_SHIFT)) {
                poly->InsertPoint(handle, view);
                return;
            }
            if (poly && (flags & MK_CONTROL)) {
                poly->DeletePoint(handle, view);
                return;
            }
            theSelectMode = kSelectSize;
        }
    }
    if (theSelectMode == kSelectNone) {
        if (CDrawObj* obj = view->GetDocument()->ObjectAt(m, (flags & MK_CONTROL) != 0)) {
            theSelectMode = kSelectMove;
            // An object that is already selected leaves the selection as it is, so pressing on one
            // of several selected objects drags them all.
            if (!view->IsSelected(obj))
                view->Select(obj, (flags & MK_SHIFT) != 0);
            if (flags & MK_CONTROL)
                view->CloneSelection();
        }
    }
    if (theSelectMode == kSelectNone) {
        // Without Shift a press on empty ground drops the selection; with Shift it is kept while
        // the band is drawn.
        if (!(flags & MK_SHIFT))
            view->Select(nullptr);
        theSelectMode = kSelectNetSelect;
        view->ShowBand(BandRect(point, point));
    }
    // The first move computes its offset from this point, so it must hold the press position
    // before dragging starts.
    theLastMapPoint = m;
    CDrawTool::OnLButtonDown(view, flags, point);
}

// With Shift the object under the pointer leaves the selection. Otherwise a single selected object
// is opened, and several go to the common property editing, which does nothing for an empty
// selection.
void CSelectTool::OnLButtonDblClk(CPlennaProView* view, unsigned flags, CPoint point)
{
    if (flags & MK_SHIFT) {
        const CPoint m = view->ClientToMap(point);
        if (CDrawObj* obj = view->GetDocument()->ObjectAt(m, (flags & MK_CONTROL) != 0))
            view->Deselect(obj);
        return;
    }
    if (CDrawObj* obj = OnlySelected(view))
        obj->OnOpen(view);
    else
        OnEditProperties(view);
}

void CSelectTool::OnLButtonUp(CPlennaProView* view, unsigned flags, CPoint point)
{
    if (CWnd::GetCapture() == view) {
        if (theSelectMode == kSelectNetSelect) {
            view->HideBand();
            view->SelectWithinRect(BandRect(theDownPoint, theLastPoint), true, m_shape == kToolIconSelect);
        } else if (theSelectMode != kSelectNone) {
            // After a move or resize the document's views are told to repaint; the view is passed
            // as the sender, which MFC's UpdateAllViews leaves out.
            view->GetDocument()->UpdateAllViews(view, kHintRepaint, nullptr);
        }
    }
    CDrawTool::OnLButtonUp(view, flags, point);
    TheMapDocHost().NotifyAccessAction("MOVE", nullptr);
}

void CSelectTool::OnMouseMove(CPlennaProView* view, unsigned flags, CPoint point)
{
    CRect client;
    view->GetClientRect(&client);
    // Without the capture no drag is running and the move only affects the cursor. Over a handle
    // of the single selected object the handle's own cursor is shown, and the base class is
    // skipped so that it cannot replace it.
    if (CWnd::GetCapture() != view) {
        if (theCurrentShape == kToolSelect && client.PtInRect(point)) {
            if (CDrawObj* obj = OnlySelected(view)) {
                const int handle = obj->HitTest(view->ClientToMap(point), view, true);
                if (handle != 0) {
                    SetViewCursor(view, obj->GetHandleCursor(handle));
                    return;
                }
            }
        }
        if (theCurrentShape != kToolSelect && theCurrentShape != kToolIconSelect)
            return;
        CDrawTool::OnMouseMove(view, flags, point);
        return;
    }

    const CPoint m = view->ClientToMap(point);
    if (theSelectMode == kSelectNetSelect) {
        view->ShowBand(BandRect(theDownPoint, point));
        CDrawTool::OnMouseMove(view, flags, point);
        const CPoint down = view->ClientToMap(theDownPoint);
        // Width is measured at the height of the press point and height along its vertical, so the
        // readout gives two sides of the band and not its diagonal.
        const double w = GeoDistance(down.x, down.y, m.x, down.y);
        const double h = GeoDistance(down.x, down.y, down.x, m.y);
        TheMapDocHost().SetStatusPaneText(
            0, PositionText(m) + CFormat(CP932(" (横=%5.1lfkm,縦=%5.1lfkm)").c_str(), w, h));
        return;
    }

    // The offset covers only the step since the last move: from (1000, 500) to (1030, 480) the
    // objects shift by (30, -20). theLastMapPoint is therefore advanced after each step, or the
    // shifts would add up.
    const CPoint delta{m.x - theLastMapPoint.x, m.y - theLastMapPoint.y};
    CRect r;
    // The measuring rectangle hangs on the view itself, so it is resized directly and the
    // selection is left alone.
    if (theCurrentShape == kToolMeasure && view->m_pMeasureObj) {
        if (theSelectMode == kSelectSize) {
            view->m_pMeasureObj->MoveHandleTo(theDragHandle, m, view);
            r = view->m_pMeasureObj->m_position;
        }
    } else {
        // A copy: moving may take an object out of the selection.
        CObjectList selected;
        selected.AddTail(&view->m_selection);
        for (POSITION pos = selected.GetHeadPosition(); pos;) {
            auto* obj = static_cast<CDrawObj*>(selected.GetNext(pos));
            if (theSelectMode == kSelectMove) {
                obj->MoveTo(OffsetRect(obj->GetDeviceRect(nullptr), delta.x, delta.y), view);
            } else if (theSelectMode == kSelectSize && theDragHandle != 0) {
                obj->MoveHandleTo(theDragHandle, m, view);
                // Kept for the readout below, which shows the size of the object just resized.
                r = obj->m_position;
            }
        }
    }
    std::string text = PositionText(m);
    // A move shows just the pointer position. A line shows its length from corner to corner, other
    // shapes their width along the top and their height along the left side.
    if (theSelectMode != kSelectMove) {
        if (theCurrentShape == kToolLine) {
            text += CFormat(" (%5.1lfkm)", GeoDistance(r.left, r.top, r.right, r.bottom));
        } else {
            text += CFormat(CP932(" (横=%5.1lfkm/縦=%5.1lfkm)").c_str(), GeoDistance(r.left, r.top, r.right, r.top),
                            GeoDistance(r.left, r.top, r.left, r.bottom));
        }
    }
    TheMapDocHost().SetStatusPaneText(0, text);
    theLastMapPoint = m;
    // During a resize the cursor of the dragged handle is kept, so this returns before the base
    // class handles the move.
    if (theSelectMode == kSelectSize && theCurrentShape == kToolSelect) {
        theLastPoint = point;
        if (client.PtInRect(point) && !view->m_selection.IsEmpty())
            SetViewCursor(view, static_cast<CDrawObj*>(view->m_selection.GetHead())->GetHandleCursor(theDragHandle));
        return;
    }
    theLastPoint = point;
    // When another tool drags through here, the base class is not called; the shared points are
    // already up to date at this stage.
    if (theCurrentShape == kToolSelect)
        CDrawTool::OnMouseMove(view, flags, point);
}

// One object opens its own editor. For several, the first one decides: if it is a figure, a
// working copy carries common group, fill and line values; otherwise the icons among them are
// edited together.
void CSelectTool::OnEditProperties(CPlennaProView* view)
{
    if (view->m_selection.IsEmpty())
        return;
    if (CDrawObj* obj = OnlySelected(view)) {
        obj->OnEditProperties();
        return;
    }
    CObjectList selected;
    selected.AddTail(&view->m_selection);
    auto* first = static_cast<CDrawObj*>(selected.GetHead());
    if (first->GetKind() == kDrawFigure) {
        CDrawRect copy;
        // This name is only shown in the sheet; the loop below does not write it back to the
        // objects.
        copy.m_name = CP932("複数図形です");
        copy.m_flags = 0x03;
        copy.m_group = first->m_group;
        copy.m_fillColor = first->m_fillColor;
        copy.m_fillPattern = first->m_fillPattern;
        copy.m_lineColor = first->m_lineColor;
        copy.m_lineStyle = first->m_lineStyle;
        copy.m_lineWidth = first->m_lineWidth;
        FigureEdit edit;
        edit.multiple = true;
        // The view may be destroyed while the sheet runs, so alive is asked before view is touched
        // again.
        const Lifeline::Watch alive = view->Track();
        if (!EditFigureProperties(copy, edit) || !alive.Alive())
            return;
        // The modal sheet let everything else run: take only what is still selected.
        for (POSITION pos = selected.GetHeadPosition(); pos;) {
            // The pointer may be stale by now. It is only compared with the selection and not
            // dereferenced until Find has confirmed it.
            auto* obj = static_cast<CDrawObj*>(selected.GetNext(pos));
            if (!view->m_selection.Find(obj))
                continue;
            // Invalidated before and after the change, because another line width can alter the
            // area the object covers.
            obj->Invalidate();
            obj->m_group = copy.m_group;
            obj->m_fillColor = copy.m_fillColor;
            obj->m_fillPattern = copy.m_fillPattern;
            obj->m_lineColor = copy.m_lineColor;
            obj->m_lineStyle = copy.m_lineStyle;
            obj->m_lineWidth = copy.m_lineWidth;
            obj->Invalidate();
            obj->SetDocumentModified();
        }
        return;
    }
    std::vector<CIconObj*> icons;
    // Objects that are not icons are passed over.
    for (POSITION pos = selected.GetHeadPosition(); pos;)
        if (auto* icon = dynamic_cast<CIconObj*>(selected.GetNext(pos)))
            icons.push_back(icon);
    EditSeveralIconsProperties(icons);
}
