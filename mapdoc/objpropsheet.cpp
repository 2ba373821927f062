/*
 * Edits one object's properties through a sheet that works on a copy. EditFigureProperties fills
 * the copy, runs the dialog and moves the fields back only after OK, with a change made and the
 * object still alive. SetRoute belongs before DoModal, since it decides whether the route page
 * stays in the sheet.
 */
#include "mapdoc/objpropsheet.h"

#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/sheetedit.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

CObjPropSheet::CObjPropSheet(std::string_view caption, CWnd* parent, unsigned selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    AddPage(&m_routePage);
    AddPage(&m_generalPage);
    m_generalPage.m_pObject = &m_workCopy;
}

void CObjPropSheet::SetRoute(int speedX10, int count, const CPoint* points)
{
    if (count < 2 || !points) {
        m_routePage.m_speed = 1;
        m_routePage.m_pointCount = 0;
        m_routePage.m_pPoints = nullptr;
        m_routePoints.clear();
        m_bRoute = false;
        RemovePage(&m_routePage);
        return;
    }
    // The page gets a pointer into this vector, so the vector must not be resized while the page
    // uses it.
    m_routePoints.assign(points, points + count);
    // A stored speed below 10 reads as 0 km/h: shown, and refused on OK.
    m_routePage.m_speed = speedX10 / 10;
    m_routePage.m_pointCount = count;
    m_routePage.m_pPoints = m_routePoints.data();
    // The speed in whole km/h is the baseline for IsModified: 455 is shown as 45, and leaving it
    // at 45 counts as no change.
    m_routeSpeed = m_routePage.m_speed;
    m_bRoute = true;
}

void CObjPropSheet::SetMultipleMode(bool multiple)
{
    m_bMultiple = multiple;
    m_generalPage.m_bMultiple = multiple;
}

bool CObjPropSheet::IsModified() const
{
    return m_generalPage.m_bModified || (m_bRoute && m_routePage.m_speed != m_routeSpeed);
}

int CObjPropSheet::OnCreate()
{
    // The general page reads this switch in its OnInitDialog, so it is settled before the base
    // class creates the sheet.
    m_generalPage.m_bShowEntryWarning = TheMapDocHost().m_nEdition == 2 && m_bEntryWarning;
    return CPropertySheet::OnCreate();
}

bool EditFigureProperties(CDrawObj& object, const FigureEdit& edit, int* speedX10)
{
    CObjPropSheet sheet(edit.multiple ? CP932("図形情報ﾌﾟﾛﾊﾟﾃｨ(複数)") : CP932("図形情報ﾌﾟﾛﾊﾟﾃｨ"), edit.parent);
    sheet.SetRoute(edit.speedX10, edit.routeCount, edit.routePoints);
    sheet.SetMultipleMode(edit.multiple);
    CDrawObj& copy = sheet.m_workCopy;
    copy.m_name = edit.multiple ? CP932("複数図形です") : object.m_name;
    // The flags also decide which style buttons the general page enables, so they are copied even
    // when writeFlags is off.
    copy.m_flags = object.m_flags;
    copy.m_group = object.m_group;
    copy.m_fillColor = object.m_fillColor;
    copy.m_fillPattern = object.m_fillPattern;
    copy.m_lineColor = object.m_lineColor;
    copy.m_lineStyle = object.m_lineStyle;
    copy.m_lineWidth = object.m_lineWidth;
    copy.m_infoText = edit.infoText;
    sheet.m_bEntryWarning = edit.entryWarning;

    // The modal loop runs everything else: the object may be deleted meanwhile.
    const Lifeline::Watch alive = object.Track();
    // The lambda limits the edit scope to the modal loop, so the scope has ended before the object
    // is tested and written.
    const int result = [&] {
        const CSheetEditScope editing({&object});
        return sheet.DoModal();
    }();
    if (result != IDOK || !sheet.IsModified() || !alive.Alive())
        return false;
    // Invalidated before and after the change, so that both the old and the new extent are
    // redrawn, for example when the line gets thinner.
    object.Invalidate();
    if (!edit.multiple)
        object.m_name = copy.m_name;
    if (edit.writeFlags)
        object.m_flags = copy.m_flags;
    object.m_group = copy.m_group;
    object.m_fillPattern = copy.m_fillPattern;
    object.m_fillColor = copy.m_fillColor;
    object.m_lineWidth = copy.m_lineWidth;
    object.m_lineColor = copy.m_lineColor;
    object.m_lineStyle = copy.m_lineStyle;
    // The speed is returned only under the condition on which SetRoute kept the route page.
    if (speedX10 && edit.routeCount >= 2 && edit.routePoints)
        *speedX10 = sheet.GetSpeedX10();
    object.Invalidate();
    object.SetDocumentModified();
    theCustomInfoModified = true;
    TheMapDocHost().RefreshCustomInfoList();
    return true;
}
