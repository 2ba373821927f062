/*
 * Gives map objects their shared behaviour: archive record, handles, hit testing, moving, pen and
 * brush. For a selected object HitTest yields the handle number that MoveHandleTo takes; that
 * works out the new rectangle and passes it to MoveTo, which stores it. The setters and MoveTo end
 * in a redraw and SetDocumentModified, and both look at m_pDocument, which is null for an object
 * without a document. m_centre is derived from m_position and has to be refreshed with it.
 */
#include "mapdoc/drawobj.h"

#include <algorithm>

#include "mapdoc/hints.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "platform/draw/dc.h"

IMPLEMENT_SERIAL(CDrawObj, CObject, 0)

namespace {

// a + (b - a) / 2 without overflow for any two coordinates read from a file.
int Middle(int a, int b)
{
    // The difference is widened first: for -2000000000 and 2000000000 it is 4000000000, too big
    // for int, and the result is 0. An odd span rounds toward a, so 0 and 5 give 2 but 5 and 0
    // give 3.
    return static_cast<int>(a + (static_cast<int64_t>(b) - a) / 2);
}

CPoint Midpoint(const CRect& r)
{
    return {Middle(r.left, r.right), Middle(r.top, r.bottom)};
}

}  // namespace

CDrawObj::CDrawObj(const CRect& position)
    : m_position(position), m_flags(0x80), m_centre(Midpoint(position))
{
    const CMapDocHost& host = TheMapDocHost();
    m_lineColor = host.m_crLineColor;
    m_lineStyle = host.m_nLineStyle;
    m_lineWidth = host.m_nLineWidth;
    m_fillColor = host.m_crFillColor;
    m_fillPattern = host.m_nFillPattern;
}

void CDrawObj::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Style, width and pattern are cut to 16 bits: a style of -1 loads as 65535.
        ar << m_position << m_flags << m_id << m_infoText << static_cast<uint32_t>(m_lineColor)
           << static_cast<uint16_t>(m_lineStyle) << static_cast<uint16_t>(m_lineWidth)
           << static_cast<uint32_t>(m_fillColor) << static_cast<uint16_t>(m_fillPattern);
        return;
    }
    uint16_t lineStyle = 0, lineWidth = 0, fillPattern = 0;
    uint32_t lineColor = 0, fillColor = 0;
    ar >> m_position >> m_flags >> m_id >> m_infoText >> lineColor >> lineStyle >> lineWidth >> fillColor >>
        fillPattern;
    m_lineColor = lineColor;
    m_lineStyle = lineStyle;
    m_lineWidth = lineWidth;
    m_fillColor = fillColor;
    m_fillPattern = fillPattern;
    m_pDocument = dynamic_cast<CPlennaProDoc*>(ar.m_pDocument);
    // Kind, group and name are not in this record and are reset, so a caller that reads or sets
    // them must do so after this call.
    m_kind = kDrawFigure;
    m_group = 0;
    m_name.clear();
    m_centre = Midpoint(m_position);
}

// Numbered clockwise from the top left, corners odd and edge middles even: for left 0, top 100,
// right 50, bottom 0, handle 4 is (50, 50).
CPoint CDrawObj::GetHandle(int handle) const
{
    const CRect& r = m_position;
    const int cx = Middle(r.left, r.right);
    const int cy = Middle(r.top, r.bottom);
    switch (handle) {
    case 2: return {cx, r.top};
    case 3: return {r.right, r.top};
    case 4: return {r.right, cy};
    case 5: return {r.right, r.bottom};
    case 6: return {cx, r.bottom};
    case 7: return {r.left, r.bottom};
    case 8: return {r.left, cy};
    default: return {r.left, r.top};
    }
}

Qt::CursorShape CDrawObj::GetHandleCursor(int handle) const
{
    switch (handle) {
    case 2:
    case 6: return Qt::SizeVerCursor;
    case 3:
    case 7: return Qt::SizeBDiagCursor;
    case 4:
    case 8: return Qt::SizeHorCursor;
    default: return Qt::SizeFDiagCursor;
    }
}

void CDrawObj::SetLineColor(COLORREF color)
{
    m_lineColor = color;
    Invalidate();
    SetDocumentModified();
}

void CDrawObj::SetFillColor(COLORREF color)
{
    m_fillColor = color;
    Invalidate();
    SetDocumentModified();
}

void CDrawObj::SetLineStyle(int style, int width)
{
    m_lineStyle = style;
    m_lineWidth = width;
    Invalidate();
    SetDocumentModified();
}

void CDrawObj::SetFillPattern(int pattern)
{
    m_fillPattern = pattern;
    Invalidate();
    SetDocumentModified();
}

CRect CDrawObj::GetDeviceRect(CPlennaProView* view) const
{
    if (!view)
        return m_position;
    return view->MapToClientRect(m_position);
}

void CDrawObj::Draw(CDC*, CPlennaProView*, bool) {}

void CDrawObj::DrawTracker(CDC* dc, TrackerState state, CPlennaProView* view)
{
    if ((state != kTrackerSelected && state != kTrackerActive) || !view)
        return;
    for (int handle = 1; handle <= GetHandleCount(); ++handle) {
        const CPoint p = view->MapToClient(GetHandle(handle));
        // Inverting the same 7 by 7 square twice restores it, so a second call at the same place
        // erases the handles.
        dc->PatBlt(p.x - 3, p.y - 3, 7, 7, DSTINVERT);
    }
}

void CDrawObj::MoveTo(const CRect& position, CPlennaProView* view)
{
    if (position == m_position)
        return;
    auto redraw = [this, view] {
        if (view)
            view->InvalObj(this);
        else
            Invalidate();
    };
    // The first redraw has to come while m_position still holds the old area, the second once it
    // holds the new one.
    redraw();
    m_position = position;
    m_centre = Midpoint(position);
    redraw();
    SetDocumentModified();
}

CRect CDrawObj::GetHandleRect(int handle, CPlennaProView* view) const
{
    if (!view)
        return {};
    const CPoint p = view->MapToClient(GetHandle(handle));
    return view->ClientToMapRect(CRect{p.x - 3, p.y - 3, p.x + 3, p.y + 3});
}

int CDrawObj::HitTest(CPoint point, CPlennaProView* view, bool selected)
{
    auto inside = [&point](const CRect& r) {
        // Map y grows upward; left and top belong to the rectangle, right and bottom do not, so
        // neighbours sharing an edge never both claim a point.
        return r.left <= point.x && point.x < r.right && r.bottom < point.y && point.y <= r.top;
    };
    if (!selected)
        return inside(m_position) ? 1 : 0;
    if (!view)
        return 0;
    for (int handle = 1; handle <= GetHandleCount(); ++handle) {
        if (inside(GetHandleRect(handle, view)))
            return handle;
    }
    return 0;
}

bool CDrawObj::Intersects(const CRect& rect) const
{
    const CRect a = NormalizedRect(m_position);
    const CRect b = NormalizedRect(rect);
    // Strict comparison: spans 0 to 10 and 10 to 20 only touch and do not count.
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

void CDrawObj::Invalidate()
{
    if (m_pDocument)
        m_pDocument->UpdateAllViews(nullptr, kHintObject, this);
    else
        UpdateAllDocumentViews();
}

void CDrawObj::MoveHandleTo(int handle, CPoint point, CPlennaProView* view)
{
    CRect r = m_position;
    switch (handle) {
    case 2: r.top = point.y; break;
    case 3: r.right = point.x; r.top = point.y; break;
    case 4: r.right = point.x; break;
    case 5: r.right = point.x; r.bottom = point.y; break;
    case 6: r.bottom = point.y; break;
    case 7: r.left = point.x; r.bottom = point.y; break;
    case 8: r.left = point.x; break;
    default: r.left = point.x; r.top = point.y; break;
    }
    MoveTo(r, view);
}

void CDrawObj::OnOpen(CPlennaProView*)
{
    OnEditProperties();
}

// The property sheet of figures is not built yet: nothing to edit.
int CDrawObj::OnEditProperties()
{
    return 1;
}

CDrawObj* CDrawObj::Clone(CPlennaProDoc* document) const
{
    auto* copy = new CDrawObj(m_position);
    // Replaces the host's pen and brush that the constructor has just set; text, id, group and
    // name are not copied here.
    CopyPenAndBrushTo(*copy);
    if (document)
        document->AddObject(copy);
    return copy;
}

void CDrawObj::SetDocumentModified()
{
    if (m_pDocument)
        m_pDocument->SetModified(true);
}

void CDrawObj::SerializeFigureHead(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The flag word goes out inside the base record, so bit 0x80 has to be settled before that
        // record is written.
        if (m_group != 0 || !m_name.empty())
            m_flags |= 0x80;
        else
            m_flags &= ~0x80;
        // Qualified, since a virtual call would reach a derived Serialize, which may itself call
        // this method, without end.
        CDrawObj::Serialize(ar);
        if (m_flags & 0x80)
            ar << m_group << m_name;
        return;
    }
    CDrawObj::Serialize(ar);
    if (m_flags & 0x80)
        ar >> m_group >> m_name;
}

void CDrawObj::CopyPenAndBrushTo(CDrawObj& copy) const
{
    // Fields are set directly, so the copy is not redrawn and no document is marked modified.
    copy.m_lineColor = m_lineColor;
    copy.m_lineStyle = m_lineStyle;
    copy.m_lineWidth = m_lineWidth;
    copy.m_fillColor = m_fillColor;
    copy.m_fillPattern = m_fillPattern;
}
