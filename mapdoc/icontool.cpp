/*
 * Turns a click on the map into a new icon, whose sheet opens at once, and lends mouse moves to
 * the selection tool. The click is first checked for permission and offered to the database
 * program when the current group is a linked one.
 */
#include "mapdoc/icontool.h"

#include "mapdoc/iconobj.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/tables/group.h"

void CIconTool::OnLButtonDown(CPlennaProView* view, unsigned flags, CPoint point)
{
    if (!CheckAddPermission(view))
        return;
    const CPoint m = view->ClientToMap(point);
    // If the notice for a linked group is not sent, the icon is added here as for other groups.
    const std::string group = theGroupTable.GetName(theGroupTable.EntryOf(theGroupTable.GetCurrent()));
    // A group linked to the database: the database program adds the icon.
    if (!group.empty() && group.back() == '*' && TheMapDocHost().NotifyAccessAction("ADD", &m))
        return;
    CDrawTool::OnLButtonDown(view, flags, point);
    auto* obj = new CIconObj(CRect{m.x, m.y, m.x, m.y});
    view->GetDocument()->AddObject(obj);
    view->Select(obj);
    FindTool(kToolSelect)->OnLButtonUp(view, flags, point);
    // Set after the selection tool's button-up, so that this tool is the current one whatever that
    // call leaves behind.
    theCurrentShape = kToolIcon;
    // The new icon's sheet opens at once; cancelling it drops the icon.
    obj->m_bJustPlaced = true;
    // Keep this the last use of obj, since a cancelled sheet drops it.
    obj->OnOpen(view);
}

void CIconTool::OnLButtonDblClk(CPlennaProView* view, unsigned, CPoint)
{
    if (view->m_selection.GetCount() == 1)
        static_cast<CDrawObj*>(view->m_selection.GetHead())->OnOpen(view);
}

void CIconTool::OnMouseMove(CPlennaProView* view, unsigned flags, CPoint point)
{
    CRect client;
    view->GetClientRect(&client);
    if (client.PtInRect(point))
        SetViewCursor(view, ToolCursorShape(kCursorIcon));
    FindTool(kToolSelect)->OnMouseMove(view, flags, point);
}
