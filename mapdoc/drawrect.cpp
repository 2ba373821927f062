/*
 * Draws, hit-tests and edits the figures that a single rectangle can describe, with m_shape
 * choosing the behaviour in nearly every method. A line uses the rectangle as a diagonal, so the
 * order of its corners carries its direction and must survive; the other shapes may work on a
 * normalized copy. Handles 1 to 8 follow the base class, and this class adds a ninth and renumbers
 * the end of a line. GetHandle, GetHandleCursor and MoveHandleTo must agree on that numbering.
 */
#include "mapdoc/drawrect.h"

#include <algorithm>
#include <cstdlib>

#include "mapdoc/figuremeasure.h"
#include "mapdoc/objpropsheet.h"
#include "mapdoc/figurestyle.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "mapdoc/tables/group.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/pen.h"
#include "platform/draw/region.h"
#include "platform/text/cp932.h"

IMPLEMENT_SERIAL(CDrawRect, CDrawObj, 0)

namespace {

constexpr int kScaleLimit = 16384;
constexpr int kLineSlack = 5;

}  // namespace

CDrawRect::CDrawRect(const CRect& position, int shape) : CDrawObj(position), m_shape(shape)
{
    m_group = theGroupTable.GetCurrent();
    m_name = CP932("*線･矩形・楕円");
}

void CDrawRect::Serialize(CArchive& ar)
{
    SerializeFigureHead(ar);
    if (ar.IsStoring()) {
        // The roundness is written for every shape, so the record has the same layout whatever the
        // shape.
        ar << static_cast<uint16_t>(m_shape) << m_roundness.x << m_roundness.y;
        return;
    }
    uint16_t shape = 0;
    ar >> shape >> m_roundness.x >> m_roundness.y;
    m_shape = shape;
    m_flags |= (m_shape <= kShapeEllipse) ? 0x03 : 0x01;
}

// A line has its two ends. The round rectangle and the ellipse add a ninth handle to the eight of
// the box, for the corner size and the centre respectively.
int CDrawRect::GetHandleCount() const
{
    switch (m_shape) {
    case kShapeLine: return 2;
    case kShapeRoundRect:
    case kShapeEllipse: return 9;
    default: return 8;
    }
}

CPoint CDrawRect::GetHandle(int handle) const
{
    // The far end of a line is the corner the base class calls handle 5.
    if (m_shape == kShapeLine && handle == 2)
        return CDrawObj::GetHandle(5);
    if (handle == 9 && (m_shape == kShapeRoundRect || m_shape == kShapeEllipse)) {
        const CRect n = NormalizedRect(m_position);  // west, south, east, north
        // The handle sits half the corner size inside the north-east corner: with the east edge at
        // 1000 and m_roundness.x = 200 it is at x = 900. MoveHandleTo reverses this calculation.
        if (m_shape == kShapeRoundRect)
            return {static_cast<int>(int64_t{n.right} - m_roundness.x / 2),
                    static_cast<int>(int64_t{n.bottom} - m_roundness.y / 2)};
        return {static_cast<int>((static_cast<int64_t>(n.left) + n.right) / 2),
                static_cast<int>((static_cast<int64_t>(n.top) + n.bottom) / 2)};
    }
    return CDrawObj::GetHandle(handle);
}

Qt::CursorShape CDrawRect::GetHandleCursor(int handle) const
{
    if (m_shape == kShapeLine && handle == 2)
        return CDrawObj::GetHandleCursor(5);
    if (handle == 9 && (m_shape == kShapeRoundRect || m_shape == kShapeEllipse))
        return Qt::SizeAllCursor;
    return CDrawObj::GetHandleCursor(handle);
}

void CDrawRect::MoveHandleTo(int handle, CPoint point, CPlennaProView* view)
{
    if (m_shape == kShapeLine && handle == 2) {
        CDrawObj::MoveHandleTo(5, point, view);
        return;
    }
    const CRect n = NormalizedRect(m_position);
    if (m_shape == kShapeRoundRect && handle == 9) {
        // The handle stays between the middle of the box and one unit inside its edge. For a box
        // from 0 to 1000, x = 1200 is held at 999 and gives roundness 2, while x = 100 is held at
        // 500 and gives 1000, the full width.
        const int x = std::max(std::min(point.x, n.right - 1), n.left + (n.right - n.left) / 2);
        const int y = std::max(std::min(point.y, n.bottom - 1), n.top + (n.bottom - n.top) / 2);
        m_roundness = {2 * (n.right - x), 2 * (n.bottom - y)};
        // The box stays the same here, so there is no move through the base class and the repaint
        // has to be requested directly.
        SetDocumentModified();
        if (view)
            view->InvalObj(this);
        else
            Invalidate();
        return;
    }
    if (m_shape != kShapeEllipse) {
        CDrawObj::MoveHandleTo(handle, point, view);
        return;
    }
    const int cx = static_cast<int>((static_cast<int64_t>(n.left) + n.right) / 2);
    const int cy = static_cast<int>((static_cast<int64_t>(n.top) + n.bottom) / 2);
    // The dragged point mirrored through the centre. Setting the opposite edge to it keeps the
    // ellipse centred: with the centre at 500, dragging the east edge to 1100 puts the west edge
    // at -100.
    const CPoint m{static_cast<int>(2 * int64_t{cx} - point.x), static_cast<int>(2 * int64_t{cy} - point.y)};
    CRect r = n;
    switch (handle) {
    case 2: r.top = point.y; r.bottom = m.y; break;
    case 3: r.right = point.x; r.top = point.y; r.left = m.x; r.bottom = m.y; break;
    case 4: r.right = point.x; r.left = m.x; break;
    case 5: r.right = point.x; r.bottom = point.y; r.left = m.x; r.top = m.y; break;
    case 6: r.bottom = point.y; r.top = m.y; break;
    case 7: r.left = point.x; r.bottom = point.y; r.right = m.x; r.top = m.y; break;
    case 8: r.left = point.x; r.right = m.x; break;
    // The centre handle moves the whole ellipse and leaves its size alone.
    case 9: r = OffsetRect(n, point.x - cx, point.y - cy); break;
    default: r.left = point.x; r.top = point.y; r.right = m.x; r.bottom = m.y; break;
    }
    CDrawObj::MoveTo(r, view);
}

// Rejects by bounding box first, which already settles the rectangle and the measuring shape. The
// others are rebuilt as a region near the origin, and the tested rectangle is brought into the
// same scaled coordinates.
bool CDrawRect::Intersects(const CRect& rect) const
{
    // In 64 bits throughout: positions read from files may be anywhere.
    const CRect tn = NormalizedRect(rect);
    const CRect pn = NormalizedRect(m_position);
    struct Box {
        int64_t x0, y0, x1, y1;
    };
    const Box t{tn.left, tn.top, tn.right, tn.bottom};  // half-open here
    Box p{pn.left, pn.top, pn.right, pn.bottom};
    // A vertical or horizontal line has an empty box, which the strict overlap test would always
    // reject, so it gets kLineSlack on both sides.
    if (p.x0 == p.x1) {
        p.x0 -= kLineSlack;
        p.x1 += kLineSlack;
    } else if (p.y0 == p.y1) {
        p.y0 -= kLineSlack;
        p.y1 += kLineSlack;
    }
    if (!(std::max(t.x0, p.x0) < std::min(t.x1, p.x1) && std::max(t.y0, p.y0) < std::min(t.y1, p.y1)))
        return false;
    if (m_shape == kShapeRectangle || m_shape == kShapeMeasure)
        return true;

    // Relative to p's lower-left corner, scaled by powers of ten.
    int64_t w = p.x1 - p.x0;
    int64_t h = p.y1 - p.y0;
    int64_t d = 1;
    // One divisor serves both axes, so proportions hold: a width of 500000 becomes 5000 with d =
    // 100.
    while (w >= kScaleLimit || h >= kScaleLimit) {
        w /= 10;
        h /= 10;
        d *= 10;
    }
    auto sx = [&p, d](int64_t v) { return (v - p.x0) / d; };
    auto sy = [&p, d](int64_t v) { return (v - p.y0) / d; };
    int64_t tx0 = sx(t.x0), tx1 = sx(t.x1), ty0 = sy(t.y0), ty1 = sy(t.y1);
    // Division can make both edges equal, and an empty rectangle would hit nothing.
    if (tx1 == tx0)
        ++tx1;
    if (ty1 == ty0)
        ++ty1;

    CRegion region;
    if (m_shape == kShapeEllipse) {
        if (!region.CreateEllipticRgn(0, 0, w, h))
            return true;
    } else if (m_shape == kShapeRoundRect) {
        if (!region.CreateRoundRectRgn(0, 0, w, h, m_roundness.x, m_roundness.y))
            return false;
    } else {
        // A line: the band of half-width (width + 200) / 2 around its segment.
        const int64_t half = (static_cast<int64_t>(m_lineWidth) + 200) / 2;
        // Taken from m_position and not from p, because normalizing loses which of the two
        // diagonals the line follows.
        const int64_t x1 = sx(m_position.left), y1 = sy(m_position.top);
        const int64_t x2 = sx(m_position.right), y2 = sy(m_position.bottom);
        // The signs turn the offset across the line. Running east and north it is (-half, +half),
        // running east and south (-half, -half). With the opposite sign for y, a 45 degree line
        // would have its corners shifted along itself and the band would have no width.
        const int64_t ox = x1 < x2 ? -half : half;
        const int64_t oy = y1 > y2 ? -half : half;
        const RgnPoint band[] = {{x1 + ox, y1 + oy}, {x1 - ox, y1 - oy}, {x2 - ox, y2 - oy}, {x2 + ox, y2 + oy}};
        if (!region.CreatePolygonRgn(band, 4))
            return true;
    }
    return region.RectInRegion(tx0, ty0, tx1, ty1);
}

void CDrawRect::Draw(CDC* dc, CPlennaProView* view, bool selected)
{
    if (!view)
        return;
    const int entry = theGroupTable.EntryOf(m_group);
    if (!(theGroupTable.GetFlags(entry) & CGroup::kVisible))
        return;
    if (!selected && theGroupTable.GetLevel(entry) > view->m_nLevel + 1)
        return;

    CRect clip;
    dc->GetClipBox(&clip);
    auto meetsClip = [&clip](const CRect& r) {
        return std::max(r.left, clip.left) < std::min(r.right, clip.right) &&
               std::max(r.top, clip.top) < std::min(r.bottom, clip.bottom);
    };
    const CRect client = view->MapToClientRect(m_position);
    // The ends are mapped one by one, since the client rectangle does not tell which diagonal a
    // line takes.
    CPoint a = view->MapToClient({m_position.left, m_position.top});
    CPoint b = view->MapToClient({m_position.right, m_position.bottom});
    // Nothing is selected into the DC for a figure outside the clip box. A
    // straight line has an empty box: grow it by the stroke.
    const int grow = m_lineWidth / 2 + 1;
    // The measuring shape skips the clip test and is drawn every time.
    const bool visible = m_shape == kShapeMeasure ||
                         (m_shape == kShapeLine ? meetsClip(InflatedRect(NormalizedRect(CRect{a.x, a.y, b.x, b.y}), grow, grow))
                                                : meetsClip(client));
    if (!visible)
        return;

    const int oldRop = dc->GetROP2();
    CPen pen;
    CBrush brush;
    CPen* oldPen = nullptr;
    CBrush* oldBrush = nullptr;
    CGdiObject* oldStockBrush = nullptr;
    // The outline-only case. The measuring shape needs no XOR mode, because DrawFocusRect inverts
    // by itself and a second call removes the frame.
    if (m_shape == kShapeMeasure || (selected && CWnd::GetCapture() == view)) {
        if (m_shape != kShapeMeasure) {
            dc->SetROP2(R2_XORPEN);
            dc->SetBkMode(TRANSPARENT);
        }
        pen.CreatePen(PS_INSIDEFRAME, 3, 0xFFFFFF);
        oldPen = dc->SelectObject(&pen);
        oldStockBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    } else {
        // With R2_MASKPEN the white background of the pattern leaves the map visible, and the fill
        // colour darkens what lies under it.
        dc->SetROP2(R2_MASKPEN);
        dc->SetBkMode(OPAQUE);
        dc->SetBkColor(0xFFFFFF);
        dc->SetTextColor(m_fillColor);
        pen.CreatePen(FigurePenStyle(m_lineStyle), m_lineWidth, m_lineColor);
        brush.CreatePatternBrush(FigurePatternBitmap(m_fillPattern));
        oldPen = dc->SelectObject(&pen);
        oldBrush = dc->SelectObject(&brush);
    }

    switch (m_shape) {
    case kShapeRectangle: dc->Rectangle(client); break;
    case kShapeRoundRect: dc->RoundRect(client, m_roundness); break;
    case kShapeEllipse: dc->Ellipse(client); break;
    case kShapeMeasure:
        dc->DrawFocusRect(client);
        break;
    case kShapeLine: {
        const int w = m_lineWidth;
        // Draws the ends in by about half the pen width each, so that the stroke stays within the
        // box. With w = 3, 10 to 50 becomes 12 to 49, and 50 to 10 becomes 49 to 12, the same span
        // in either direction.
        auto pull = [w](int& lo, int& hi) {
            if (hi == lo)
                return;  // a straight line stays straight
            if (hi > lo) {
                hi -= w / 2;
                lo += (w + 1) / 2;
            } else {
                lo -= w / 2;
                hi += (w + 1) / 2;
            }
        };
        pull(a.x, b.x);
        pull(a.y, b.y);
        dc->MoveTo(a);
        dc->LineTo(b);
        break;
    }
    default: break;
    }

    // Deselected before the local pen and brush are destroyed at the end of the function.
    if (oldPen)
        dc->SelectObject(oldPen);
    if (oldBrush)
        dc->SelectObject(oldBrush);
    if (oldStockBrush)
        dc->SelectObject(oldStockBrush);
    dc->SetROP2(oldRop);
}

int CDrawRect::OnEditProperties()
{
    FigureEdit edit;
    switch (m_shape) {
    case kShapeLine: edit.infoText = LineMeasureText(m_position); break;
    case kShapeEllipse: edit.infoText = EllipseMeasureText(m_position); break;
    // A round rectangle is measured by its box alone, without regard to its corners.
    default: edit.infoText = RectMeasureText(m_position); break;
    }
    // Closed shapes may carry the entry warning; the line not.
    edit.entryWarning = m_shape != kShapeLine;
    EditFigureProperties(*this, edit);
    return 1;
}

CDrawObj* CDrawRect::Clone(CPlennaProDoc* document) const
{
    auto* copy = new CDrawRect(m_position);
    CopyPenAndBrushTo(*copy);
    copy->m_shape = m_shape;
    copy->m_roundness = m_roundness;
    // Carries over just the two bits that Serialize sets by shape.
    copy->m_flags |= m_flags & 0x03;
    if (document)
        document->AddObject(copy);
    return copy;
}
