/*
 * Implements an icon with a title that is pinned to a map point, m_centre, but sized in pixels.
 * Its map rectangle therefore depends on the view: CalcLayout measures the title, places
 * m_labelRect around the anchor and converts it back into m_position. Draw lays out before
 * painting, and moves shift anchor and rectangle together. The measured size is cached in
 * m_extentCache, which must be emptied when name or font change. Group flags, the view's level and
 * the search results decide what is drawn, hit or moved.
 */
#include "mapdoc/iconobj.h"

#include <algorithm>

#include "mapdoc/hints.h"
#include "mapdoc/iconedit.h"
#include "mapdoc/iconopen.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "mapengine/dialogs/fontlist.h"
#include "platform/base/clock.h"
#include "platform/draw/dc.h"
#include "platform/framework/winapp.h"
#include "platform/framework/wnd.h"
#include "platform/text/cp932.h"

IMPLEMENT_SERIAL(CIconObj, CDrawObj, 0)

namespace {

constexpr int kIconSquare = 100;       // map units of a new icon's position
constexpr uint32_t kJustPlacedMs = 500;
constexpr int kMaxFontSize = 7200;     // tenths of a point; larger ones draw at the default

// a + b, wrapping as the 32-bit coordinates of the files do, without overflow.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// 13 becomes 16, and 16 stays 16. The sum is made in 64 bits so that adding 7 cannot overflow.
int RoundUp8(int v) { return static_cast<int>((static_cast<int64_t>(v) + 7) / 8 * 8); }

bool EndsWithStar(const std::string& name) { return !name.empty() && name.back() == '*'; }

}  // namespace

CIconObj::CIconObj()
{
    m_kind = kDrawIcon;
    m_creationTick = TheClock().TickCount();
}

CIconObj::CIconObj(const CRect& r) : CDrawObj(r)
{
    const CMapDocHost::NewInfoDefaults defaults = TheMapDocHost().GetNewInfoDefaults();
    m_kind = kDrawIcon;
    m_centre = {r.left, r.bottom};
    m_iconIndex = defaults.icon;
    // Needs m_iconIndex, so it has to follow the assignment above.
    ResolveIcon();
    m_fontFace = defaults.face;
    m_fontSize = defaults.size10;
    m_textColor = defaults.color;
    m_group = theGroupTable.GetCurrent();
    // A provisional square until the first layout: left 1000 and top 2000 give 1000 to 1100 across
    // and 2100 down to 2000, as map y grows upward. The additions stop at INT32_MAX.
    const int right = static_cast<int>(std::min<int64_t>(int64_t{r.left} + kIconSquare, INT32_MAX));
    const int top = static_cast<int>(std::min<int64_t>(int64_t{r.top} + kIconSquare, INT32_MAX));
    m_position = CRect{r.left, top, right, r.top};
    m_creationTick = TheClock().TickCount();
}

void CIconObj::ResolveIcon()
{
    // An index the library does not know leaves a null icon, which Draw skips.
    const CIcon* icon = theIconLib.GetIcon(m_iconIndex);
    m_hIcon = icon ? *icon : CIcon();
}

void CIconObj::Serialize(CArchive& ar)
{
    CDrawObj::Serialize(ar);
    if (ar.IsStoring()) {
        // The order and widths are the file format and must match the reading below. The constants
        // between the strings are tags, which reading consumes without checking.
        ar << m_centre.x << m_centre.y << static_cast<uint32_t>(m_textColor) << m_reservedA << m_iconIndex << m_group
           << static_cast<uint16_t>(m_showIcon) << static_cast<uint16_t>(m_showTitle)
           << static_cast<uint16_t>(m_reservedB) << static_cast<uint16_t>(m_titleSide) << m_reservedC << m_reservedD
           << m_fontFace << m_fontSize << m_name << uint16_t{5} << uint16_t{1} << m_text << uint16_t{1} << m_note
           << uint16_t{2} << m_relatedFile << uint16_t{3};
        m_creationTick = TheClock().TickCount();
        ar << m_imagePath;
        return;
    }
    uint32_t textColor = 0;
    uint16_t showIcon = 0, showTitle = 0, reservedB = 0, titleSide = 0, tag = 0;
    ar >> m_centre.x >> m_centre.y >> textColor >> m_reservedA >> m_iconIndex >> m_group >> showIcon >> showTitle >>
        reservedB >> titleSide >> m_reservedC >> m_reservedD >> m_fontFace >> m_fontSize >> m_name >> tag;
    ar >> tag >> m_text >> tag >> m_note >> tag >> m_relatedFile >> tag >> m_imagePath;
    m_textColor = textColor;
    m_showIcon = showIcon;
    m_showTitle = showTitle;
    m_reservedB = reservedB;
    m_titleSide = titleSide;
    // What the file does not hold is rebuilt: the picture is looked up from the stored index, and
    // the empty extent makes the next layout measure the loaded name and font.
    m_pDocument = nullptr;
    ResolveIcon();
    m_kind = kDrawIcon;
    m_extentCache = CRect{};
    m_bJustPlaced = false;
}

CPoint CIconObj::GetHandle(int handle) const
{
    const CRect& r = m_position;
    switch (handle) {
    case 2: return {r.right, r.top};
    case 3: return {r.right, r.bottom};
    case 4: return {r.left, r.bottom};
    default: return {r.left, r.top};
    }
}

// The icon's own cursor for every handle: a handle moves the whole icon.
Qt::CursorShape CIconObj::GetHandleCursor(int) const { return Qt::SizeAllCursor; }

CRect CIconObj::GetDeviceRect(CPlennaProView* view) const
{
    if (!view)
        return m_position;
    // The method is const, yet the layout refreshes m_position and the cached extent, so the
    // rectangle returned fits the view's present scale.
    CDC dc;  // measures like the window's context
    const_cast<CIconObj*>(this)->CalcLayout(&dc, view);
    return view->MapToClientRect(m_position);
}

namespace {

// Selects the title font: the stored face and size, or the defaults for new
// information where the size is 0 (or out of range) or the face is missing.
// The stored values stay as they are. False when no font could be selected.
bool SelectTitleFont(CDC* dc, const std::string& face, int size10, bool vertical)
{
    const CMapDocHost::NewInfoDefaults defaults = TheMapDocHost().GetNewInfoDefaults();
    int size = size10;
    // A stored size of 0 takes the default size, and 120 (12 points) if that is out of range as
    // well.
    if (size <= 0 || size > kMaxFontSize)
        size = defaults.size10 > 0 && defaults.size10 <= kMaxFontSize ? defaults.size10 : 120;
    if (!face.empty() && theFontList.SelectFont(dc, face, size, vertical))
        return true;
    return !defaults.face.empty() && theFontList.SelectFont(dc, defaults.face, size, vertical);
}

bool IsVertical(int side) { return side == kTitleTop || side == kTitleBottom; }

}  // namespace

// Computes the label in pixels and the position in map units. False means that the label lies
// outside the drawing area and need not be painted. A font selected here is restored before the
// return.
bool CIconObj::CalcLayout(CDC* dc, CPlennaProView* view)
{
    bool fontSelected = false;
    bool measured = false;
    // Printing measures afresh, because a printer's text extents differ from the screen's.
    if (m_extentCache.IsRectEmpty() || dc->IsPrinting()) {
        fontSelected = SelectTitleFont(dc, m_fontFace, m_fontSize, IsVertical(m_titleSide));
        // An empty name is measured as one kanji, so that the icon still gets a height.
        const CSize extent = dc->GetTextExtent(m_name.empty() ? CP932("漢") : m_name);
        m_extentCache = CRect{0, 0, extent.cx, extent.cy};
        measured = true;
    }
    const int cx = m_extentCache.right;
    const int cy = m_extentCache.bottom;
    const int s = m_showIcon ? RoundUp8(cy) : 0;
    const int w = (m_showTitle && !m_name.empty()) ? cx : 0;
    const CPoint p = view->MapToClient(m_centre);
    const int h = cy / 2;
    // The anchor sits half a line height inside the label. A title 60 wide and 16 high with an
    // icon gives s = 16, h = 8 and the box -8, -8, 68, 8.
    const CRect b{-h, -h, w + s - h, cy - h};
    CRect label;
    // The other sides mirror or turn that box. The example becomes -68, -8, 8, 8 for a title on
    // the left, -8, -68, 8, 8 on top and -8, -8, 8, 68 at the bottom.
    switch (m_titleSide) {
    case kTitleRight: label = b; break;
    case kTitleTop: label = CRect{b.top, -b.right, b.bottom, -b.left}; break;
    case kTitleBottom: label = CRect{b.top, b.left, b.bottom, b.right}; break;
    default: label = CRect{-b.right, b.top, -b.left, b.bottom}; break;
    }
    m_labelRect = OffsetRect(label, p.x, p.y);
    // The printer's extent must not reach the next screen layout. cx and cy were already taken
    // from it.
    if (dc->IsPrinting())
        m_extentCache = CRect{};
    m_position = view->ClientToMapRect(m_labelRect);
    // This return cannot leave a font selected, since one is selected only on the path that sets
    // measured.
    if (!measured && !dc->RectVisible(m_labelRect))
        return false;
    if (fontSelected)
        theFontList.RestoreFont(dc);
    return true;
}

bool CIconObj::IsDrawnAt(const CPlennaProView* view, bool selected) const
{
    const int entry = theGroupTable.EntryOf(m_group);
    // In a view of level 1, groups up to level 2 are shown and level 3 is not. A selected icon
    // passes at any level.
    if (!selected && view && theGroupTable.GetLevel(entry) > view->m_nLevel + 1)
        return false;
    // While there are search results, they alone decide, and the group's visible flag is not
    // asked.
    if (!theSearchResultList.IsEmpty())
        return theSearchResultList.Contains(this);
    return (theGroupTable.GetFlags(entry) & CGroup::kVisible) != 0;
}

// Unlike IsDrawnAt, this asks for the group's visible flag even while search results are shown.
bool CIconObj::IsHittable(const CPlennaProView* view, bool selected) const
{
    const int entry = theGroupTable.EntryOf(m_group);
    if (!selected && view && theGroupTable.GetLevel(entry) > view->m_nLevel + 1)
        return false;
    if (!(theGroupTable.GetFlags(entry) & CGroup::kVisible))
        return false;
    return theSearchResultList.IsEmpty() || theSearchResultList.Contains(this);
}

void CIconObj::Draw(CDC* dc, CPlennaProView* view, bool selected)
{
    if (!view)
        return;
    // While the view holds the mouse, the label is only inverted where it was last laid out.
    // Inverting the same rectangle a second time restores the picture.
    if (selected && CWnd::GetCapture() == view) {
        if (dc->RectVisible(m_labelRect))
            dc->InvertRect(m_labelRect);
        return;
    }
    if (!IsDrawnAt(view, selected))
        return;
    const bool searchHit = !theSearchResultList.IsEmpty();
    if (!CalcLayout(dc, view))
        return;
    CRect clip;
    dc->GetClipBox(&clip);
    if (IntersectRects(m_labelRect, clip).IsRectEmpty())
        return;

    const CRect& r = m_labelRect;
    if (selected) {
        // White text would vanish on the white ground of a selected icon, so it gets grey.
        dc->FillSolidRect(r, m_textColor == RGB(255, 255, 255) ? RGB(128, 128, 128) : RGB(255, 255, 255));
        CRect edge = r;
        dc->DrawEdge(&edge, EDGE_RAISED, BF_RECT);
    } else if (searchHit) {
        dc->FillSolidRect(r, RGB(192, 192, 192));
        dc->Draw3dRect(r, RGB(255, 255, 255), RGB(128, 128, 128));
    }

    // CalcLayout has restored its font, so it is selected again. Face, size and direction must be
    // the same as there, or the text will not fit the measured label.
    const bool fontSelected = SelectTitleFont(dc, m_fontFace, m_fontSize, IsVertical(m_titleSide));
    const COLORREF oldColor = dc->SetTextColor(m_textColor);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const CIcon* icon = m_hIcon.IsNull() ? nullptr : &m_hIcon;
    auto drawIcon = [&](int x, int y, int d) {
        if (m_showIcon && icon)
            dc->DrawIconEx(x, y, icon, d, d);
    };
    auto drawTitle = [&](int x, int y) {
        if (m_showTitle && !m_name.empty())
            dc->TextOut(x, y, m_name);
    };
    switch (m_titleSide) {
    case kTitleRight: {
        const int d = r.bottom - r.top;
        drawIcon(r.left, r.top, d);
        drawTitle(r.left + (m_showIcon ? d : 0), r.top);
        break;
    }
    case kTitleTop: {
        const int d = RoundUp8(r.right - r.left);
        drawIcon(r.left, r.bottom - d, d);
        // A vertical title is placed by its right edge, and the line's height extends to the left
        // from there.
        drawTitle(r.right, r.top);
        break;
    }
    case kTitleBottom: {
        const int d = r.right - r.left;
        drawIcon(r.left, r.top, d);
        drawTitle(r.right, r.top + (m_showIcon ? d : 0));
        break;
    }
    default: {
        const int d = r.bottom - r.top;
        drawIcon(r.right - d, r.top, d);
        drawTitle(r.left, r.top);
        break;
    }
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    if (fontSelected)
        theFontList.RestoreFont(dc);
}

int CIconObj::HitTest(CPoint point, CPlennaProView* view, bool selected)
{
    if (!IsHittable(view, selected))
        return 0;
    return CDrawObj::HitTest(point, view, selected);
}

bool CIconObj::Intersects(const CRect& rect) const
{
    // There is no view to take a level from. Null and true skip the level test, while the visible
    // flag and the search results still count.
    if (!IsHittable(nullptr, true))
        return false;
    return CDrawObj::Intersects(rect);
}

void CIconObj::MoveTo(const CRect& position, CPlennaProView* view)
{
    const int entry = theGroupTable.EntryOf(m_group);
    if (position == m_position || !(theGroupTable.GetFlags(entry) & CGroup::kMove))
        return;
    auto redraw = [this, view] {
        if (view)
            view->InvalObj(this);
        else
            InvalidateInAllViews();
    };
    // The redraw lays the icon out again: the move is taken from the
    // position the caller saw.
    const CRect old = m_position;
    const CPoint oldAnchor = m_centre;
    redraw();
    // The anchor takes the shift of the left bottom corner. If left goes from 1000 to 1300 and
    // bottom from 2000 to 1900, m_centre moves by 300 and -100.
    const int64_t dx = int64_t{position.left} - old.left;
    const int64_t dy = int64_t{position.bottom} - old.bottom;
    m_position = position;
    m_centre = {Wrap(m_centre.x + dx), Wrap(m_centre.y + dy)};
    redraw();
    theCustomInfoModified = true;
    // For a group whose name ends in a star, the database is told the new anchor together with the
    // old one.
    if (EndsWithStar(theGroupTable.GetName(entry)))
        TheMapDocHost().NotifyDatabase("KEEP", m_centre, m_name, &oldAnchor);
}

void CIconObj::MoveHandleTo(int, CPoint point, CPlennaProView* view)
{
    // The left bottom corner goes to the point, whichever handle is dragged, and the size is kept.
    // MoveTo then applies the group's move flag.
    const int64_t dx = int64_t{point.x} - m_position.left;
    const int64_t dy = int64_t{point.y} - m_position.bottom;
    MoveTo(CRect{Wrap(m_position.left + dx), Wrap(m_position.top + dy), Wrap(m_position.right + dx),
                 Wrap(m_position.bottom + dy)},
           view);
}

void CIconObj::OnOpen(CPlennaProView* view)
{
    // Taken before the sheet opens, so the time the user spends in it does not count towards the
    // limit below.
    const uint32_t now = TheClock().TickCount();
    const bool justPlaced = m_bJustPlaced;
    // Cleared before the sheet runs, so EditIconProperties sees false and the dropping of a
    // cancelled new icon is left to this method.
    m_bJustPlaced = false;
    CMapDocHost& host = TheMapDocHost();
    const std::string group = theGroupTable.GetName(theGroupTable.EntryOf(m_group));
    if (EndsWithStar(group) && host.NotifyDatabase("OPEN", m_centre, m_name, nullptr))
        return;
    if (group == CP932("!送信所"))
        host.OpenAntennaAssessment(this, true);
    else if (group == CP932("!設置評価点"))
        host.OpenAntennaAssessment(this, false);
    // With the flag bit set and a file named, the file opens in place of the property sheet.
    if ((m_flags & 0x01) && !m_relatedFile.empty()) {
        OpenRelatedFile(m_relatedFile);
        return;
    }
    // The result is tested first because the icon may have been deleted while the sheet was open.
    // That case returns 1, and no member is read after it. The unsigned difference stays right
    // when the tick count wraps.
    if (OnEditProperties() != 2 || !view || !justPlaced || now - m_creationTick > kJustPlacedMs)
        return;
    // The icon tool's new icon whose sheet was cancelled is dropped again.
    view->m_selection.RemoveObject(this);
    if (CPlennaProDoc* doc = view->GetDocument())
        doc->RemoveObject(this);
    Remove();
}

int CIconObj::OnEditProperties() { return EditIconProperties(*this, nullptr); }

CDrawObj* CIconObj::Clone(CPlennaProDoc* document) const
{
    // The constructor fills in the defaults for new information, which the assignments below
    // replace. m_position stays the provisional square until the copy is laid out from its
    // m_centre.
    auto* copy = new CIconObj(m_position);
    copy->m_centre = m_centre;
    copy->m_textColor = m_textColor;
    copy->m_reservedA = m_reservedA;
    copy->m_reservedB = m_reservedB;
    copy->m_reservedC = m_reservedC;
    copy->m_reservedD = m_reservedD;
    copy->m_hIcon = m_hIcon;
    copy->m_iconIndex = m_iconIndex;
    copy->m_group = m_group;
    copy->m_fontFace = m_fontFace;
    copy->m_fontSize = m_fontSize;
    copy->m_showIcon = m_showIcon;
    copy->m_showTitle = m_showTitle;
    copy->m_titleSide = m_titleSide;
    copy->m_name = m_name;
    copy->m_text = m_text;
    copy->m_note = m_note;
    copy->m_relatedFile = m_relatedFile;
    copy->m_imagePath = m_imagePath;
    // Without a document the copy is in no document's list, and the caller has to take care of it.
    if (document)
        document->AddObject(copy);
    return copy;
}

void CIconObj::SetGroup(int group)
{
    m_group = group;
    theCustomInfoModified = true;
    // The group decides level and visibility, so the icon may have to appear or vanish.
    InvalidateInAllViews();
}

void CIconObj::InvalidateInAllViews()
{
    // The null sender leaves no view out, and the hint carries the icon so that views can limit
    // the redraw to it.
    if (CWinApp* app = AfxGetApp())
        for (CDocument* doc : app->Documents())
            doc->UpdateAllViews(nullptr, kHintObject, this);
}
