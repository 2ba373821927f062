/*
 * Holds figures made of map points and keeps three things consistent: the point array, its
 * bounding box in m_position and the modified state of the document. The editing methods share one
 * path: change the array, let RecalcBounds refit the box, repaint, mark the document. Handles are
 * numbered from 1 and stand for array index handle - 1. In map coordinates y grows northwards, so
 * top holds the largest y. Drawing and hit testing read the array and the box but change neither.
 */
#include "mapdoc/drawpoly.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "mapdoc/figuremeasure.h"
#include "mapdoc/figurestyle.h"
#include "mapdoc/objpropsheet.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "mapdoc/tables/group.h"
#include "mapengine/dialogs/fontlist.h"
#include "mapengine/geodesy.h"
#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/pen.h"
#include "platform/draw/region.h"
#include "platform/text/cp932.h"

IMPLEMENT_SERIAL(CDrawPoly, CDrawObj, 0)

namespace {

constexpr int kScaleLimit = 16384;
constexpr int kLineSlack = 5;
constexpr int kLabelSize10 = 90;

// Points read from files may lie anywhere: arithmetic on them stays in 64
// bits and comes back clamped to 32.
int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The sum is taken in 64 bits because two coordinates of 2000000000 would overflow 32. The
// division truncates towards zero: the middle of -3 and 0 is -1.
int32_t Middle(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b) / 2); }

CPoint Midpoint(const CRect& r) { return {Middle(r.left, r.right), Middle(r.top, r.bottom)}; }

// The flag bits a loaded record of each kind gets.
uint16_t KindFlags(int kind)
{
    switch (kind) {
    case kPolyPolygon: return 0x03;
    case kPolyRoute: return 0x05;
    default: return 0x01;
    }
}

}  // namespace

CDrawPoly::CDrawPoly()
{
    m_name = CP932("*多角形");
}

CDrawPoly::CDrawPoly(const CRect& position) : CDrawObj(position)
{
    m_group = theGroupTable.GetCurrent();
    m_name = CP932("*多角形ｵﾌﾞｼﾞｪｸﾄ");
}

void CDrawPoly::Serialize(CArchive& ar)
{
    SerializeFigureHead(ar);
    if (ar.IsStoring()) {
        // The capacity written is never below the count: 12 points in an array of 20 are stored as
        // 12 and 20.
        const int count = std::clamp(m_count, 0, kMaxPoints);
        const int capacity = std::clamp(m_allocated, count, kMaxPoints);
        ar << static_cast<uint16_t>(m_polyKind) << static_cast<uint16_t>(count) << static_cast<uint16_t>(capacity);
        for (int i = 0; i < count; ++i)
            ar << m_points[i];
        if (m_polyKind == kPolyRoute)
            ar << m_routeReserved << m_speedX10;
        return;
    }
    uint16_t kind = 0, count = 0, capacity = 0;
    ar >> kind >> count >> capacity;
    // A count the rest of the record cannot hold is a damaged archive.
    ar.CheckAvailable(count, 8);
    // A capacity smaller than the count is raised to it, otherwise the loop below would write past
    // the array.
    const int allocated = std::max<int>(capacity, count);
    auto points = std::make_unique<CPoint[]>(allocated);
    for (int i = 0; i < count; ++i)
        ar >> points[i];
    if (kind == kPolyRoute)
        ar >> m_routeReserved >> m_speedX10;
    // The array and its counts are replaced together after all reads, so an archive exception
    // leaves the old points with their matching count.
    m_polyKind = kind;
    m_count = count;
    m_allocated = allocated;
    m_points = std::move(points);
    m_flags |= KindFlags(m_polyKind);
}

CPoint CDrawPoly::GetHandle(int handle) const
{
    // Without points the array may be null, so the corner of the box stands in.
    if (m_count <= 0)
        return CDrawObj::GetHandle(1);
    return m_points[handle >= 1 && handle <= m_count ? handle - 1 : 0];
}

void CDrawPoly::Redraw(CPlennaProView* view)
{
    if (view)
        view->InvalObj(this);
    else
        Invalidate();
}

void CDrawPoly::Grow()
{
    if (m_count < m_allocated)
        return;
    // A full array of 20 becomes 30, and one of 65530 becomes 65535. Callers test for kMaxPoints
    // first; at the limit this would make no room.
    const int allocated = std::min(m_allocated + kGrowBy, kMaxPoints);
    auto points = std::make_unique<CPoint[]>(allocated);
    std::copy(m_points.get(), m_points.get() + m_count, points.get());
    m_points = std::move(points);
    m_allocated = allocated;
}

void CDrawPoly::AddPoint(CPoint point, CPlennaProView* view)
{
    if (m_count >= kMaxPoints)
        return;
    Grow();
    // Set even when the point is a repeat. RecalcBounds replaces it with the middle of the box
    // whenever the box changes.
    m_centre = point;
    if (m_count > 0 && m_points[m_count - 1] == point)
        return;
    m_points[m_count++] = point;
    RecalcBounds(view);
    Redraw(view);
    SetDocumentModified();
}

// The new point gets index handle, which is one past the point the handle names. Its place is
// worked out before Grow, which replaces the array, and depends on what follows the handle: a next
// point, nothing at all, the closing edge of a polygon, or the open end of a line.
void CDrawPoly::InsertPoint(int handle, CPlennaProView* view)
{
    if (m_count >= kMaxPoints || handle < 1 || handle > m_count)
        return;
    CPoint point;
    if (handle < m_count) {
        const CPoint& a = m_points[handle - 1];
        const CPoint& b = m_points[handle];
        point = {Middle(a.x, b.x), Middle(a.y, b.y)};
    } else if (m_count == 1) {
        // A single point gives no direction, so the second goes 50 units east and 50 south of it.
        point = {Clamp32(int64_t{m_points[0].x} + 50), Clamp32(int64_t{m_points[0].y} - 50)};
    } else if (m_polyKind == kPolyPolygon) {
        const CPoint& last = m_points[m_count - 1];
        // After the last point of a polygon comes the edge back to the first, so the new point
        // halves that edge.
        point = {Middle(last.x, m_points[0].x), Middle(last.y, m_points[0].y)};
    } else {
        const CPoint& last = m_points[m_count - 1];
        const CPoint& before = m_points[m_count - 2];
        // An open line is continued by repeating its last segment: (0, 0) and (10, 4) give (20,
        // 8).
        point = {Clamp32(2 * int64_t{last.x} - before.x), Clamp32(2 * int64_t{last.y} - before.y)};
    }
    Grow();
    // The ranges overlap and move up by one, so the copy runs from the end; a forward copy would
    // overwrite points not yet moved.
    std::copy_backward(m_points.get() + handle, m_points.get() + m_count, m_points.get() + m_count + 1);
    m_points[handle] = point;
    ++m_count;
    RecalcBounds(view);
    Redraw(view);
    SetDocumentModified();
}

void CDrawPoly::DeletePoint(int handle, CPlennaProView* view)
{
    // At least two points have to remain, for a polygon too.
    if (m_count <= 2 || handle < 1 || handle > m_count)
        return;
    Redraw(view);
    // Moving down by one, a forward copy is the right direction for the overlap.
    std::copy(m_points.get() + handle, m_points.get() + m_count, m_points.get() + handle - 1);
    --m_count;
    RecalcBounds(view);
    Redraw(view);
    SetDocumentModified();
}

// Refits m_position to the points, with top as the maximum and bottom as the minimum of y. The
// figure is invalidated before and after the change, so both the old and the new area get
// repainted. A false return means that nothing was invalidated here, which is why the editing
// methods call Redraw themselves: an inner point can change without moving the box.
bool CDrawPoly::RecalcBounds(CPlennaProView* view)
{
    if (m_count <= 0)
        return false;
    CRect r{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (int i = 1; i < m_count; ++i) {
        const CPoint& p = m_points[i];
        r.left = std::min(r.left, p.x);
        r.right = std::max(r.right, p.x);
        r.top = std::max(r.top, p.y);
        r.bottom = std::min(r.bottom, p.y);
    }
    if (r == m_position)
        return false;
    Redraw(view);
    m_position = r;
    m_centre = Midpoint(r);
    Redraw(view);
    return true;
}

void CDrawPoly::MoveTo(const CRect& position, CPlennaProView* view)
{
    if (position == m_position)
        return;
    Redraw(view);
    // The points are shifted by the movement of the top-left corner and not scaled. The given
    // rectangle becomes the box unchecked, so it has to keep the old size if the two are to agree.
    const int64_t dx = int64_t{position.left} - m_position.left;
    const int64_t dy = int64_t{position.top} - m_position.top;
    for (int i = 0; i < m_count; ++i)
        m_points[i] = {Clamp32(m_points[i].x + dx), Clamp32(m_points[i].y + dy)};
    m_position = position;
    m_centre = Midpoint(position);
    Redraw(view);
    SetDocumentModified();
}

void CDrawPoly::MoveHandleTo(int handle, CPoint point, CPlennaProView* view)
{
    if (handle < 1 || handle > m_count || m_points[handle - 1] == point)
        return;
    m_points[handle - 1] = point;
    RecalcBounds(view);
    Redraw(view);
    SetDocumentModified();
}

// Goes from cheap to costly: a point inside the rectangle settles it, two points are tested by
// their box, and three or more become a polygon region. The region joins the last point to the
// first, so the inside of an open polyline or route counts as well.
bool CDrawPoly::Intersects(const CRect& rect) const
{
    const CRect t = NormalizedRect(rect);
    for (int i = 0; i < m_count; ++i)
        if (t.PtInRect(m_points[i]))
            return true;
    if (m_count < 2)
        return false;
    if (m_count == 2) {
        // A vertical or horizontal segment has a box without area, which the strict comparisons
        // would never match. It is widened by kLineSlack on both sides: x = 100 becomes 95 to 105.
        CRect s = NormalizedRect(CRect{m_points[0].x, m_points[0].y, m_points[1].x, m_points[1].y});
        if (s.left == s.right)
            s = {Clamp32(int64_t{s.left} - kLineSlack), s.top, Clamp32(int64_t{s.right} + kLineSlack), s.bottom};
        else if (s.top == s.bottom)
            s = {s.left, Clamp32(int64_t{s.top} - kLineSlack), s.right, Clamp32(int64_t{s.bottom} + kLineSlack)};
        return std::max(t.left, s.left) < std::min(t.right, s.right) &&
               std::max(t.top, s.top) < std::min(t.bottom, s.bottom);
    }

    // Relative to the lower-left corner of the points, divided by the
    // power of ten that brings both spans below the limit.
    int64_t x0 = m_points[0].x, y0 = m_points[0].y, x1 = x0, y1 = y0;
    for (int i = 1; i < m_count; ++i) {
        x0 = std::min<int64_t>(x0, m_points[i].x);
        y0 = std::min<int64_t>(y0, m_points[i].y);
        x1 = std::max<int64_t>(x1, m_points[i].x);
        y1 = std::max<int64_t>(y1, m_points[i].y);
    }
    int64_t w = x1 - x0, h = y1 - y0, d = 1;
    // Both axes share one divisor to keep the shape. Spans of 200000 by 3000 shrink to 2000 by 30
    // with d = 100.
    while (w >= kScaleLimit || h >= kScaleLimit) {
        w /= 10;
        h /= 10;
        d *= 10;
    }
    std::vector<RgnPoint> points(m_count);
    for (int i = 0; i < m_count; ++i)
        points[i] = {(m_points[i].x - x0) / d, (m_points[i].y - y0) / d};
    int64_t tx0 = (t.left - x0) / d, tx1 = (t.right - x0) / d;
    int64_t ty0 = (t.top - y0) / d, ty1 = (t.bottom - y0) / d;
    // A small rectangle can collapse in the division: with d = 100, offsets 510 and 560 both
    // become 5. It is widened to one unit, since an empty rectangle hits nothing.
    if (tx1 == tx0)
        ++tx1;
    if (ty1 == ty0)
        ++ty1;
    CRegion region;
    if (!region.CreatePolygonRgn(points.data(), points.size()))
        return CDrawObj::Intersects(rect);
    return region.RectInRegion(tx0, ty0, tx1, ty1);
}

void CDrawPoly::Draw(CDC* dc, CPlennaProView* view, bool selected)
{
    if (!view || m_count <= 0)
        return;
    // A hidden group hides its objects even when selected. The level limit below is lifted for a
    // selected one; otherwise a view at level 2 shows groups up to level 3.
    const int entry = theGroupTable.EntryOf(m_group);
    if (!(theGroupTable.GetFlags(entry) & CGroup::kVisible))
        return;
    if (!selected && theGroupTable.GetLevel(entry) > view->m_nLevel + 1)
        return;

    // A straight shape has an empty box: grow it by the stroke.
    const bool inverting = selected && CWnd::GetCapture() == view;
    // Half the stroke lies outside the points, and one more pixel covers the rounding: width 3
    // gives 2, width 0 gives 1.
    const int grow = (inverting ? 3 : m_lineWidth) / 2 + 1;
    const CRect box = InflatedRect(view->MapToClientRect(m_position), grow, grow);
    CRect clip;
    dc->GetClipBox(&clip);
    if (!(std::max(box.left, clip.left) < std::min(box.right, clip.right) &&
          std::max(box.top, clip.top) < std::min(box.bottom, clip.bottom)))
        return;

    const bool route = m_polyKind == kPolyRoute;
    // The DC belongs to the caller, so everything changed from here on is saved first and put back
    // at the end. Returning between the two would leak the state into the next object drawn.
    const int oldRop = dc->GetROP2();
    const int oldBkMode = dc->GetBkMode();
    const COLORREF oldBkColor = dc->GetBkColor();
    const COLORREF oldTextColor = dc->GetTextColor();
    CPen pen;
    CBrush brush;
    CPen* oldPen = nullptr;
    CBrush* oldBrush = nullptr;
    CGdiObject* oldStockBrush = nullptr;
    bool font = false;
    // Drag feedback: a second XOR drawing of the same outline erases the first, so neither fill
    // nor labels are drawn.
    if (inverting) {
        dc->SetROP2(R2_XORPEN);
        pen.CreatePen(PS_INSIDEFRAME, 3, 0xFFFFFF);
        oldPen = dc->SelectObject(&pen);
        oldStockBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    } else {
        if (route) {
            dc->SetROP2(R2_COPYPEN);
            font = theFontList.SelectFont(dc, CP932("ＭＳ ゴシック"), kLabelSize10, false) != nullptr;
            dc->SetBkMode(TRANSPARENT);
            brush.CreateSolidBrush(m_fillColor);
        } else {
            // R2_MASKPEN combines the figure with the map by AND: white parts of the pattern leave
            // the map as it is, and coloured parts tint it. A route copies its colours instead,
            // and its brush fills just the circles at the points.
            dc->SetROP2(R2_MASKPEN);
            dc->SetBkMode(OPAQUE);
            brush.CreatePatternBrush(FigurePatternBitmap(m_fillPattern));
        }
        dc->SetBkColor(0xFFFFFF);
        dc->SetTextColor(m_fillColor);
        pen.CreatePen(FigurePenStyle(m_lineStyle), m_lineWidth, m_lineColor);
        oldPen = dc->SelectObject(&pen);
        oldBrush = dc->SelectObject(&brush);
    }

    std::vector<CPoint> client(m_count);
    for (int i = 0; i < m_count; ++i)
        client[i] = view->MapToClient(m_points[i]);
    if (m_polyKind == kPolyPolygon)
        dc->Polygon(client.data(), m_count);
    else
        dc->Polyline(client.data(), m_count);
    if (route && !inverting) {
        // The start gets a circle of radius 6, each later point one of radius 4 with the length of
        // the segment that ends there.
        dc->Ellipse(client[0].x - 6, client[0].y - 6, client[0].x + 6, client[0].y + 6);
        for (int i = 1; i < m_count; ++i) {
            const double km =
                GeoDistance(m_points[i - 1].x, m_points[i - 1].y, m_points[i].x, m_points[i].y);
            char label[64];
            // Up to and including 1 km the label is in metres: 0.35 gives " 350m", 12.34 gives "
            // 12.3km".
            if (km <= 1)
                std::snprintf(label, sizeof label, "%4.0lfm", km * 1000);
            else
                std::snprintf(label, sizeof label, "%5.1lfkm", km);
            const CPoint& p = client[i];
            dc->Ellipse(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
            dc->TextOut(p.x + 4, p.y + 4, label);
        }
    }

    if (font)
        theFontList.RestoreFont(dc);
    // The pen and brush are locals, so they must leave the DC before their destructors run at the
    // end of the function.
    if (oldPen)
        dc->SelectObject(oldPen);
    if (oldBrush)
        dc->SelectObject(oldBrush);
    if (oldStockBrush)
        dc->SelectObject(oldStockBrush);
    dc->SetTextColor(oldTextColor);
    dc->SetBkColor(oldBkColor);
    dc->SetBkMode(oldBkMode);
    dc->SetROP2(oldRop);
}

int CDrawPoly::OnEditProperties()
{
    FigureEdit edit;
    edit.infoText = PolyMeasureText(m_count, m_points.get(), m_polyKind == kPolyPolygon);
    // Only the closed polygon may carry the entry warning.
    edit.entryWarning = m_polyKind == kPolyPolygon;
    if (m_polyKind == kPolyRoute) {
        edit.routeCount = m_count;
        // This points into the figure's own array and is not a copy.
        edit.routePoints = m_points.get();
        edit.speedX10 = m_speedX10;
        EditFigureProperties(*this, edit, &m_speedX10);
    } else {
        EditFigureProperties(*this, edit);
    }
    return 1;
}

CDrawObj* CDrawPoly::Clone(CPlennaProDoc* document) const
{
    auto* copy = new CDrawPoly(m_position);
    CopyPenAndBrushTo(*copy);
    copy->m_polyKind = m_polyKind;
    copy->m_routeReserved = m_routeReserved;
    copy->m_speedX10 = m_speedX10;
    // The copy gets an array of its own with the same spare room, so editing one figure leaves the
    // points of the other alone.
    copy->m_allocated = std::max(m_allocated, m_count);
    copy->m_points = std::make_unique<CPoint[]>(copy->m_allocated);
    std::copy(m_points.get(), m_points.get() + m_count, copy->m_points.get());
    copy->m_count = m_count;
    // These three bits are the ones KindFlags hands out on loading.
    copy->m_flags |= m_flags & 0x07;
    if (document)
        document->AddObject(copy);
    return copy;
}
