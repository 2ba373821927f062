// Mouse input of the map view: edit modes, the dispatch to the mouse
// tools, the selection and the edit commands that act on it.
#include <memory>

#include "mapdoc/drawobj.h"
#include "mapdoc/drawtool.h"
#include "mapdoc/hints.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "mapdoc/tables/group.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/commandids.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QApplication>

namespace {

// Deleting 50 objects shows no progress window, 51 do.
constexpr int kDeleteProgressAbove = 50;

CDrawObj* AsObj(CObject* o) { return static_cast<CDrawObj*>(o); }

}  // namespace

void CPlennaProView::MapInputCommands()
{
    MapCommand(ID_MODE_NORMAL, &CPlennaProView::OnModeNormal);
    MapCommand(ID_MODE_FIGURE, &CPlennaProView::OnModeFigure);
    MapCommand(ID_MODE_INFO, &CPlennaProView::OnModeInfo);
    MapUpdate(ID_MODE_NORMAL, [this](CCmdUI* ui) { ui->SetRadio(m_nEditMode == kEditNormal); });
    MapUpdate(ID_MODE_FIGURE, [this](CCmdUI* ui) { ui->SetRadio(m_nEditMode == kEditFigure); });
    MapUpdate(ID_MODE_INFO, [this](CCmdUI* ui) { ui->SetRadio(m_nEditMode == kEditInfo); });
    // The shape is stored twice: as the current tool and as the last one used in info mode.
    // OnToolCommand does the same for the figure tools.
    MapCommand(ID_INFO_PLACE, [] { theLastInfoShape = theCurrentShape = kToolIcon; });
    MapCommand(ID_INFO_SELECT, [] { theLastInfoShape = theCurrentShape = kToolIconSelect; });
    MapUpdate(ID_INFO_PLACE, [this](CCmdUI* ui) {
        ui->Enable(m_nEditMode == kEditInfo);
        ui->SetRadio(theCurrentShape == kToolIcon);
    });
    MapUpdate(ID_INFO_SELECT, [this](CCmdUI* ui) {
        ui->Enable(m_nEditMode == kEditInfo);
        ui->SetRadio(theCurrentShape == kToolIconSelect);
    });
    MapCommandRange(ID_TOOL_SELECT, ID_TOOL_ROUTE, &CPlennaProView::OnToolCommand);
    MapUpdateRange(ID_TOOL_SELECT, ID_TOOL_ROUTE, [this](CCmdUI* ui) {
        ui->Enable(m_nEditMode == kEditFigure);
        ui->SetRadio(theCurrentShape == ToolShapeOf(ui->m_nID));
    });
    MapCommand(ID_CANCEL_EDIT, &CPlennaProView::OnCancelEdit);
    MapCommand(ID_EDIT_CLEAR, &CPlennaProView::OnEditClear);
    MapUpdate(ID_EDIT_CLEAR, &CPlennaProView::OnUpdateEditClear);
    // Cut shares the clear command's state, as it deletes what it copies.
    MapUpdate(ID_EDIT_CUT, &CPlennaProView::OnUpdateEditClear);
    MapCommand(ID_EDIT_SELECT_ALL, &CPlennaProView::OnSelectAll);
    MapUpdate(ID_EDIT_SELECT_ALL, &CPlennaProView::OnUpdateSelectAll);
    MapCommand(ID_GROUP_CHANGE, &CPlennaProView::OnGroupChange);
    MapUpdate(ID_GROUP_CHANGE, &CPlennaProView::OnUpdateGroupChange);
    // Each handler captures its own copy of id, so one method serves the four commands.
    for (unsigned id : {ID_LINE_STYLE, ID_FILL_COLOR, ID_LINE_COLOR, ID_FILL_PATTERN})
        MapCommand(id, [this, id] { OnFigureSetting(id); });
    MapCommandRange(ID_LINK_FIRST, ID_LINK_LAST, &CPlennaProView::OnLink);
}

int CPlennaProView::ToolShapeOf(unsigned id)
{
    // In the order of the command numbers from ID_TOOL_SELECT to ID_TOOL_ROUTE: the second command
    // gives kToolRect. A command added inside the range needs its entry at the same place, or the
    // index no longer fits.
    static const int shapes[] = {kToolSelect, kToolRect, kToolEllipse, kToolPolygon,
                                 kToolPolyline, kToolLine, kToolRoute};
    return id >= ID_TOOL_SELECT && id <= ID_TOOL_ROUTE ? shapes[id - ID_TOOL_SELECT] : -1;
}

// Looked up at each event from the shape that the views share, so a change of tool counts from the
// next event. Callers test for null, as a shape may have no tool.
CDrawTool* CPlennaProView::CurrentTool() const { return CDrawTool::FindTool(theCurrentShape); }

// ---- edit modes

void CPlennaProView::SetEditMode(int mode)
{
    // Goes through the mode commands, so their clean-up of selection, tool and bars is not
    // bypassed. An unknown mode changes nothing.
    switch (mode) {
    case kEditNormal: OnModeNormal(); break;
    case kEditFigure: OnModeFigure(); break;
    case kEditInfo: OnModeInfo(); break;
    default: break;
    }
}

void CPlennaProView::OnModeNormal()
{
    // Figures and icons are not kept selected in normal mode, where the measured object takes the
    // place of the selection.
    if (m_nEditMode == kEditFigure || m_nEditMode == kEditInfo)
        Select(nullptr);
    m_nEditMode = kEditNormal;
    theCurrentShape = kToolMeasure;
    TheMapDocHost().ShowFigureToolBar(false);
    TheMapDocHost().ShowCustomInfoBar(false);
}

void CPlennaProView::OnModeFigure()
{
    // What the old mode held goes first: the selection of info mode or the measured object of
    // normal mode. This must precede the change of m_nEditMode, because IsSelected reads the mode
    // and InvalObj then knows the wider area to repaint. Entering figure mode again keeps the
    // selection.
    if (m_nEditMode == kEditInfo)
        Select(nullptr);
    else if (m_nEditMode == kEditNormal)
        SetMeasureObject(nullptr);
    m_nEditMode = kEditFigure;
    // Figure mode starts with the select tool; a caller that wants another one sets it afterwards,
    // as Select does.
    OnToolCommand(ID_TOOL_SELECT);
    TheMapDocHost().ShowCustomInfoBar(false);
    TheMapDocHost().ShowFigureToolBar(true);
}

void CPlennaProView::OnModeInfo()
{
    if (m_nEditMode == kEditFigure)
        Select(nullptr);
    else if (m_nEditMode == kEditNormal)
        SetMeasureObject(nullptr);
    m_nEditMode = kEditInfo;
    // Info mode starts with selecting, not placing, so the first click adds no icon.
    theLastInfoShape = theCurrentShape = kToolIconSelect;
    TheMapDocHost().ShowFigureToolBar(false);
    TheMapDocHost().ShowCustomInfoBar(true);
}

void CPlennaProView::OnToolCommand(unsigned id)
{
    // Commands outside the tool range give -1 and leave the current tool as it is.
    const int shape = ToolShapeOf(id);
    if (shape < 0)
        return;
    theLastFigureShape = theCurrentShape = shape;
}

void CPlennaProView::OnCancelEdit()
{
    if (GetCapture() == this)
        ReleaseCapture();
    // The tool is told before the shape changes below; afterwards CurrentTool would find another
    // one, and the drag that is being cancelled would not end.
    if (CDrawTool* tool = CurrentTool())
        tool->OnCancel();
    HideBand();
    // Falls back to the resting tool of the mode. The last shapes are left alone, so the tool in
    // use before the cancel is still known.
    if (m_nEditMode == kEditInfo)
        theCurrentShape = kToolIconSelect;
    else if (m_nEditMode == kEditNormal)
        theCurrentShape = kToolMeasure;
    else
        theCurrentShape = kToolSelect;
    OnUpdate(nullptr, kHintObjectList, &m_selection);
}

// ---- mouse dispatch

void CPlennaProView::DispatchLButtonDown(unsigned flags, CPoint point)
{
    if (CDrawTool* tool = CurrentTool())
        tool->OnLButtonDown(this, flags, point);
    OnUpdate(nullptr, kHintObjectList, nullptr);
}

void CPlennaProView::OnLButtonUp(unsigned flags, CPoint point)
{
    // The release that ends a pan, or one in an inactive view, does not belong to a tool.
    if (!m_bActive || m_bPanning)
        return;
    if (CDrawTool* tool = CurrentTool())
        tool->OnLButtonUp(this, flags, point);
    OnUpdate(nullptr, kHintObjectList, nullptr);
}

void CPlennaProView::OnLButtonDblClk(unsigned flags, CPoint point)
{
    if (!m_bActive || m_bPanning || !IsMapLoaded())
        return;
    const CPoint m = ClientToMap(point);
    // The host is asked first; if it takes the double click, neither links nor tools see it.
    if (TheMapDocHost().SendAccessCommand(m))
        return;
    // In normal mode with nothing selected a double click opens the link at the point. While the
    // wizard is open it does nothing, and in neither case does it reach the tool.
    if (m_selection.IsEmpty() && m_nEditMode == kEditNormal) {
        if (!GetDocument()->IsWizardOpen())
            OpenLinkAt(m);
        return;
    }
    if (CDrawTool* tool = CurrentTool())
        tool->OnLButtonDblClk(this, flags, point);
    OnUpdate(nullptr, kHintObjectList, nullptr);
}

void CPlennaProView::OnRButtonUp(unsigned flags, CPoint point)
{
    // ClientToScreen changes its argument, and the base class still needs the client point.
    CPoint screen = point;
    ClientToScreen(&screen);
    OnContextMenu(screen);
    CView::OnRButtonUp(flags, point);
}

void CPlennaProView::RunToolContextMenu(CPoint client)
{
    if (CDrawTool* tool = CurrentTool())
        tool->OnContextMenu(this, GetMouseKeyState(), client);
}

void CPlennaProView::OnCaptureLost()
{
    // The tool ends its drag as on a right click.
    RunToolContextMenu(theLastPoint);
    // The capture may have gone to another window already, so it is released only if this view
    // still has it.
    if (GetCapture() == this)
        ReleaseCapture();
    HideBand();
}

// ---- selection

bool CPlennaProView::IsSelected(const CObject* object) const
{
    // In normal mode the measured object alone counts as selected, and m_selection is not
    // consulted. A null object is never selected there, even when nothing is measured.
    if (m_nEditMode == kEditNormal)
        return object && object == m_pMeasureObj;
    return m_selection.Find(object) != nullptr;
}

void CPlennaProView::InvalObj(CDrawObj* object, bool)
{
    CRect r = object->GetDeviceRect(this);
    const bool selected = m_bActive && IsSelected(object);
    // Room for the selection marks. With the margins below, a selected object at 100, 100 to 200,
    // 150 repaints 95, 94 to 256, 175; unselected it is 99, 99 to 251, 171. Call this while the
    // selection state still matches the area wanted.
    if (selected)
        r = CRect{r.left - 4, r.top - 5, r.right + 5, r.bottom + 4};
    // Room for the labels right of and below the object.
    r = CRect{r.left - 1, r.top - 1, r.right + 1 + 50, r.bottom + 1 + 20};
    // The paint draws what the state is then: the immediate form needs no
    // drawing of its own, only the area while it is still selected.
    InvalidateRect(&r, false);
}

void CPlennaProView::Select(CDrawObj* object, bool add, bool notify)
{
    CMapDocHost& host = TheMapDocHost();
    // Without add the old selection goes first, so Select(nullptr) is the way to clear it.
    if (!add) {
        // The figure bar stays with figure mode: the tools must stay at hand.
        OnUpdate(nullptr, kHintObjectList, &m_selection);
        m_selection.RemoveAll();
    }
    if (object && !IsSelected(object)) {
        if (object->GetKind() == kDrawFigure && m_nEditMode != kEditFigure) {
            // OnModeFigure sets the select tool, so the tool in use is noted first. Polygon,
            // polyline and route are put back, so that their drawing can go on; other tools end as
            // select. Coming from info mode, the switch also clears the selection, even with add.
            const int before = theCurrentShape;
            OnModeFigure();
            OnToolCommand(before == kToolPolygon    ? ID_TOOL_POLYGON
                          : before == kToolPolyline ? ID_TOOL_POLYLINE
                          : before == kToolRoute    ? ID_TOOL_ROUTE
                                                    : ID_TOOL_SELECT);
        } else if (object->GetKind() == kDrawIcon && m_nEditMode != kEditInfo) {
            OnModeInfo();
        }
        // Called before and after the object joins the list, since the area depends on whether it
        // is selected.
        InvalObj(object);
        m_selection.AddTail(object);
        InvalObj(object);
        if (notify && object->GetKind() != kDrawOle)
            host.SyncListSelection();
        return;
    }
    // Reached for a null object or one already selected: nothing is added, but the list in the
    // host is still brought into line.
    if (notify)
        host.SyncListSelection();
}

void CPlennaProView::SelectWithinRect(const CRect& client, bool add, bool ctrl)
{
    if (!add)
        Select(nullptr);
    // A band may be dragged in any direction, so its corners are put in order before the
    // conversion.
    const CRect r = ClientToMapRect(NormalizedRect(client));
    CMapDocHost& host = TheMapDocHost();
    // With ctrl the band picks icons from the program-wide custom info list, otherwise objects
    // from this document's own list.
    CObjectList* list = ctrl ? &theCustomInfoList : GetDocument()->GetToolList();
    // Paired with SetListHold(1) after the loop; a return added between them would leave the hold
    // in place.
    if (ctrl)
        host.SetListHold(0);
    // A copy: selecting may switch the mode and with it the selection.
    CObjectList objects;
    objects.AddTail(list);
    for (POSITION pos = objects.GetHeadPosition(); pos;) {
        CDrawObj* obj = AsObj(objects.GetNext(pos));
        if (ctrl && obj->GetKind() != kDrawIcon)
            continue;
        // Skipped, as selecting an icon would switch to info mode and drop the figures picked so
        // far. The mode is read anew for each object: from normal mode the first figure hit turns
        // on figure mode, and icons after it are passed over.
        if (!ctrl && m_nEditMode == kEditFigure && obj->GetKind() == kDrawIcon)
            continue;
        if (!ctrl && m_nEditMode == kEditInfo && obj->GetKind() != kDrawIcon)
            continue;
        if (obj->Intersects(r))
            Select(obj, true, true);
    }
    if (ctrl)
        host.SetListHold(1);
}

void CPlennaProView::Deselect(CDrawObj* object)
{
    if (!IsSelected(object))
        return;
    // Before removal this covers the selection marks too; the call after it repaints the object in
    // its plain state.
    InvalObj(object);
    m_selection.RemoveObject(object);
    InvalObj(object);
}

// For an object that is going away: nothing is repainted, but the tools are told, so that none
// keeps a pointer to it.
void CPlennaProView::RemoveFromSelection(CDrawObj* object)
{
    m_selection.RemoveObject(object);
    for (CDrawTool* tool : CDrawTool::Tools())
        tool->OnObjectRemoved(object);
}

void CPlennaProView::CloneSelection()
{
    CObjectList objects;
    // A copy, so that what Clone does to the selection cannot disturb the walk.
    objects.AddTail(&m_selection);
    bool figure = false;
    for (POSITION pos = objects.GetHeadPosition(); pos;) {
        CDrawObj* obj = AsObj(objects.GetNext(pos));
        obj->Clone(GetDocument());
        figure = figure || obj->GetKind() == kDrawFigure;
    }
    if (figure)
        TheMapDocHost().ShowFigureToolBar(true);
}

void CPlennaProView::SetMeasureObject(CDrawObj* object)
{
    // The view disposes of the object it held, so the new one must not be the same. The area is
    // repainted while the old object still counts as selected, then the pointer is cleared and the
    // tools are told, and Remove comes last, when none of them refers to it.
    if (CDrawObj* old = m_pMeasureObj) {
        InvalObj(old);
        m_pMeasureObj = nullptr;
        for (CDrawTool* tool : CDrawTool::Tools())
            tool->OnObjectRemoved(old);
        old->Remove();
    }
    m_pMeasureObj = object;
    if (object)
        InvalObj(object);
}

bool CPlennaProView::CheckEntryWarning(const CPoint& mapPoint)
{
    // True means that the beep has sounded and the caller should treat the point as taken by a
    // flagged object.
    CDrawObj* obj = GetDocument()->ObjectAt(mapPoint, false);
    if (obj && (obj->m_flags & 0x10)) {
        QApplication::beep();
        return true;
    }
    return false;
}

void CPlennaProView::ShowBand(const CRect& rect)
{
    // The overlay keeps the function and runs it at a later paint, so it holds the rectangle by
    // value. The area is one pixel wider on each side, so the frame's edge is repainted too.
    const CRect band = rect;
    const CRect area = m_overlay.Show("band", InflatedRect(band, 1, 1), [band](CDC& dc) { dc.DrawFocusRect(band); });
    InvalidateRect(&area, false);
}

void CPlennaProView::HideBand()
{
    const CRect area = m_overlay.Hide("band");
    InvalidateRect(&area, false);
}

// ---- edit commands

void CPlennaProView::OnUpdateEditClear(CCmdUI* cmdUI)
{
    cmdUI->Enable(!m_selection.IsEmpty() && m_nEditMode != kEditNormal);
}

void CPlennaProView::OnEditClear()
{
    if (m_selection.IsEmpty() || m_nEditMode == kEditNormal)
        return;
    CMapDocHost& host = TheMapDocHost();
    std::unique_ptr<ProgressWindow> progress;
    const int count = m_selection.GetCount();
    if (count > kDeleteProgressAbove) {
        // There may be no progress window even for a large selection, so each use tests for null.
        progress = TheUiServices().OpenProgress(std::string_view{});
        if (progress) {
            progress->SetText(CP932("ｵﾌﾞｼﾞｪｸﾄを削除中..."));
            progress->SetRange(0, count);
            progress->SetPos(0);
        }
    }
    CPlennaProDoc* doc = GetDocument();
    // The list of what goes: the document's removal changes the selection.
    CObjectList objects;
    objects.AddTail(&m_selection);
    // Views of other documents may refer to these objects too, so they are told before anything is
    // removed. Without an application object just this document's views can be reached.
    if (CWinApp* app = AfxGetApp()) {
        for (CDocument* other : app->Documents())
            other->UpdateAllViews(nullptr, kHintDeleted, &objects);
    } else {
        doc->UpdateAllViews(nullptr, kHintDeleted, &objects);
    }
    OnUpdate(nullptr, kHintObjectList, nullptr);
    host.SetListHold(0);
    bool refused = false;
    int done = 0;
    for (POSITION pos = objects.GetHeadPosition(); pos;) {
        CDrawObj* obj = AsObj(objects.GetNext(pos));
        // The rule of MayAdd for pasting, with the delete flag: embedded objects may go, others
        // ask their group.
        const bool allowed = obj->GetKind() == kDrawOle ||
                             (theGroupTable.GetFlags(theGroupTable.EntryOf(obj->m_group)) & CGroup::kDelete) != 0;
        if (allowed) {
            // Taken out of the document before Remove, so the document does not list an object
            // that is gone.
            doc->RemoveObject(obj);
            obj->Remove();
        } else {
            refused = true;
        }
        // Refused objects count as well, so the bar reaches its end.
        if (progress)
            progress->SetPos(++done);
    }
    host.SetListHold(1);
    // Refused objects stay on the map but lose their selection as well.
    m_selection.RemoveAll();
    Invalidate(false);
    // Closed before the message, which would otherwise wait with the progress window still open.
    progress.reset();
    if (refused)
        AfxMessageBox(CP932("削除が許可されていないｸﾞﾙｰﾌﾟに属している\r\nｶｽﾀﾑ情報ｵﾌﾞｼﾞｪｸﾄが選択に含まれていましたが\r\n"
                            "これらは削除されませんでした。"),
                      MB_ICONSTOP);
}

void CPlennaProView::OnUpdateSelectAll(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_nEditMode != kEditNormal &&
                  (!GetDocument()->GetToolList()->IsEmpty() || !theCustomInfoList.IsEmpty()));
}

void CPlennaProView::OnSelectAll()
{
    CMapDocHost& host = TheMapDocHost();
    const bool editing = m_nEditMode == kEditFigure || m_nEditMode == kEditInfo;
    if (editing)
        host.SetListHold(0);
    // While editing, the host's list is not told of each step; one SyncListSelection after the
    // loop does it, which spares a long selection many updates.
    Select(nullptr, false, !editing);
    const int filter = host.GetGroupFilter();
    CObjectList objects;
    objects.AddTail(GetDocument()->GetToolList());
    // Kept from the start, so each object is judged by the same mode even if Select changes it.
    const int mode = m_nEditMode;
    for (POSITION pos = objects.GetHeadPosition(); pos;) {
        CDrawObj* obj = AsObj(objects.GetNext(pos));
        if (editing) {
            if (mode == kEditInfo && obj->GetKind() != kDrawIcon)
                continue;
            // Stricter than SelectWithinRect: in figure mode this leaves out embedded objects too,
            // while a band picks them.
            if (mode == kEditFigure && obj->GetKind() != kDrawFigure)
                continue;
            if (filter == 1 && !theSearchResultList.Contains(obj))
                continue;
            // 1 stands for the search results, and groups start at 2: filter 5 takes the objects
            // of group 3. Other values let all groups through.
            if (filter >= 2 && obj->m_group != filter - 2)
                continue;
        }
        Select(obj, true, !editing);
    }
    if (editing) {
        host.SyncListSelection();
        host.SetListHold(1);
    }
}

void CPlennaProView::OnUpdateGroupChange(CCmdUI* cmdUI)
{
    // The count is tested first, so GetHead is not asked of an empty list. The first object alone
    // decides the kind.
    cmdUI->Enable(m_selection.GetCount() >= 2 && AsObj(m_selection.GetHead())->GetKind() == kDrawIcon);
}

bool CPlennaProView::OnEditProperties()
{
    // False tells the caller that nothing was selected. The select tool handles the properties
    // whichever tool is current.
    if (m_selection.IsEmpty())
        return false;
    if (CDrawTool* select = CDrawTool::FindTool(kToolSelect))
        select->OnEditProperties(this);
    return true;
}
