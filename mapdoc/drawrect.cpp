#include "mapdoc/drawrect.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "mapdoc/figuremeasure.h"
#include "mapdoc/objpropsheet.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "mapdoc/tables/group.h"
#include "mapengine/dialogs/fillpatterns.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/pen.h"
#include "platform/text/cp932.h"

IMPLEMENT_SERIAL(CDrawRect, CDrawObj, 0)

namespace {

constexpr int kScaleLimit = 16384;
constexpr int kLineSlack = 5;

// Closed integer box: the cells a rectangle covers.
struct Box {
    int64_t x0, y0, x1, y1;
};

// Whether the box meets the ellipse inscribed in [0, w] x [0, h].
bool BoxMeetsEllipse(const Box& b, int64_t cx2, int64_t cy2, int64_t w, int64_t h)
{
    // Doubled coordinates keep the centre integral; the nearest point of the
    // box to the centre is the clamped centre on each axis.
    const int64_t x = std::clamp(cx2, 2 * b.x0, 2 * b.x1) - cx2;
    const int64_t y = std::clamp(cy2, 2 * b.y0, 2 * b.y1) - cy2;
    if (w <= 0 || h <= 0)
        return false;
    const __int128 lhs = static_cast<__int128>(x) * x * h * h + static_cast<__int128>(y) * y * w * w;
    return lhs <= static_cast<__int128>(w) * w * h * h;
}

bool BoxesMeet(const Box& a, const Box& b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

struct Point64 {
    int64_t x, y;
};
using Quad = std::array<Point64, 4>;

// Separating axes of a box and a convex quadrilateral.
bool BoxMeetsQuad(const Box& b, const Quad& q)
{
    int64_t minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (const Point64& p : q) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (!BoxesMeet(b, Box{minX, minY, maxX, maxY}))
        return false;
    const std::array<std::array<int64_t, 2>, 4> corners{{{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}}};
    for (int i = 0; i < 4; ++i) {
        const Point64& a = q[i];
        const Point64& c = q[(i + 1) % 4];
        const int64_t nx = -(c.y - a.y);
        const int64_t ny = c.x - a.x;
        auto project = [nx, ny](int64_t x, int64_t y) { return static_cast<__int128>(nx) * x + static_cast<__int128>(ny) * y; };
        __int128 qMin = project(q[0].x, q[0].y), qMax = qMin;
        for (const Point64& p : q) {
            qMin = std::min(qMin, project(p.x, p.y));
            qMax = std::max(qMax, project(p.x, p.y));
        }
        __int128 bMin = project(corners[0][0], corners[0][1]), bMax = bMin;
        for (const auto& k : corners) {
            bMin = std::min(bMin, project(k[0], k[1]));
            bMax = std::max(bMax, project(k[0], k[1]));
        }
        if (bMax < qMin || qMax < bMin)
            return false;
    }
    return true;
}

// The application's twelve pattern bitmaps, loaded once.
const CBitmap* PatternBitmap(int pattern)
{
    static std::array<CBitmap, kPatternCount> bitmaps;
    static const bool loaded = [] {
        for (int i = 0; i < kPatternCount; ++i)
            LoadPatternBitmap(kFirstPatternResource + i, &bitmaps[i]);
        return true;
    }();
    (void)loaded;
    return &bitmaps[pattern >= 0 && pattern < kPatternCount ? pattern : kPatternCount - 1];
}

int PenStyle(int style)
{
    switch (style) {
    case PS_SOLID:
    case PS_DASH:
    case PS_DOT:
    case PS_DASHDOT:
    case PS_DASHDOTDOT:
    case PS_INSIDEFRAME: return style;
    default: return PS_SOLID;
    }
}

}  // namespace

CDrawRect::CDrawRect(const CRect& position, int shape) : CDrawObj(position), m_shape(shape)
{
    m_group = theGroupTable.GetCurrent();
    m_name = CP932("*線･矩形・楕円");
}

void CDrawRect::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (m_group != 0 || !m_name.empty())
            m_flags |= 0x80;
        else
            m_flags &= ~0x80;
        CDrawObj::Serialize(ar);
        if (m_flags & 0x80)
            ar << m_group << m_name;
        ar << static_cast<uint16_t>(m_shape) << m_roundness.x << m_roundness.y;
        return;
    }
    CDrawObj::Serialize(ar);
    if (m_flags & 0x80)
        ar >> m_group >> m_name;
    uint16_t shape = 0;
    ar >> shape >> m_roundness.x >> m_roundness.y;
    m_shape = shape;
    m_flags |= (m_shape <= kShapeEllipse) ? 0x03 : 0x01;
}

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
    if (m_shape == kShapeLine && handle == 2)
        return CDrawObj::GetHandle(5);
    if (handle == 9 && (m_shape == kShapeRoundRect || m_shape == kShapeEllipse)) {
        const CRect n = NormalizedRect(m_position);  // west, south, east, north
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
        const int x = std::max(std::min(point.x, n.right - 1), n.left + (n.right - n.left) / 2);
        const int y = std::max(std::min(point.y, n.bottom - 1), n.top + (n.bottom - n.top) / 2);
        m_roundness = {2 * (n.right - x), 2 * (n.bottom - y)};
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
    case 9: r = OffsetRect(n, point.x - cx, point.y - cy); break;
    default: r.left = point.x; r.top = point.y; r.right = m.x; r.bottom = m.y; break;
    }
    CDrawObj::MoveTo(r, view);
}

bool CDrawRect::Intersects(const CRect& rect) const
{
    // In 64 bits throughout: positions read from files may be anywhere.
    const CRect tn = NormalizedRect(rect);
    const CRect pn = NormalizedRect(m_position);
    const Box t{tn.left, tn.top, tn.right, tn.bottom};  // half-open here
    Box p{pn.left, pn.top, pn.right, pn.bottom};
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
    while (w >= kScaleLimit || h >= kScaleLimit) {
        w /= 10;
        h /= 10;
        d *= 10;
    }
    auto sx = [&p, d](int64_t v) { return (v - p.x0) / d; };
    auto sy = [&p, d](int64_t v) { return (v - p.y0) / d; };
    int64_t tx0 = sx(t.x0), tx1 = sx(t.x1), ty0 = sy(t.y0), ty1 = sy(t.y1);
    if (tx1 == tx0)
        ++tx1;
    if (ty1 == ty0)
        ++ty1;
    const Box box{tx0, ty0, tx1 - 1, ty1 - 1};

    if (m_shape == kShapeEllipse)
        return BoxMeetsEllipse(box, w, h, w, h);
    if (m_shape == kShapeRoundRect) {
        const int64_t rx = std::min<int64_t>(std::abs(static_cast<int64_t>(m_roundness.x)), w) / 2;
        const int64_t ry = std::min<int64_t>(std::abs(static_cast<int64_t>(m_roundness.y)), h) / 2;
        if (BoxesMeet(box, Box{0, ry, w, h - ry}) || BoxesMeet(box, Box{rx, 0, w - rx, h}))
            return true;
        // The four corner ellipses, each 2rx by 2ry.
        for (const auto& c : {std::array<int64_t, 2>{rx, ry}, {w - rx, ry}, {rx, h - ry}, {w - rx, h - ry}})
            if (BoxMeetsEllipse(box, 2 * c[0], 2 * c[1], 2 * rx, 2 * ry))
                return true;
        return false;
    }
    // A line: the band of half-width (width + 200) / 2 around its segment.
    const int64_t half = (static_cast<int64_t>(m_lineWidth) + 200) / 2;
    const int64_t x1 = sx(m_position.left), y1 = sy(m_position.top);
    const int64_t x2 = sx(m_position.right), y2 = sy(m_position.bottom);
    const int64_t ox = x1 < x2 ? -half : half;
    const int64_t oy = y1 > y2 ? -half : half;
    if ((x2 - x1) * oy - (y2 - y1) * ox == 0)
        return false;  // no area: an empty band
    const Quad band{{{x1 + ox, y1 + oy}, {x1 - ox, y1 - oy}, {x2 - ox, y2 - oy}, {x2 + ox, y2 + oy}}};
    return BoxMeetsQuad(box, band);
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

    const int oldRop = dc->GetROP2();
    CPen pen;
    CBrush brush;
    CPen* oldPen = nullptr;
    CBrush* oldBrush = nullptr;
    CGdiObject* oldStockBrush = nullptr;
    if (m_shape == kShapeMeasure || (selected && CWnd::GetCapture() == view)) {
        if (m_shape != kShapeMeasure) {
            dc->SetROP2(R2_XORPEN);
            dc->SetBkMode(TRANSPARENT);
        }
        pen.CreatePen(PS_INSIDEFRAME, 3, 0xFFFFFF);
        oldPen = dc->SelectObject(&pen);
        oldStockBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    } else {
        dc->SetROP2(R2_MASKPEN);
        dc->SetBkMode(OPAQUE);
        dc->SetBkColor(0xFFFFFF);
        dc->SetTextColor(m_fillColor);
        pen.CreatePen(PenStyle(m_lineStyle), m_lineWidth, m_lineColor);
        brush.CreatePatternBrush(PatternBitmap(m_fillPattern));
        oldPen = dc->SelectObject(&pen);
        oldBrush = dc->SelectObject(&brush);
    }

    CRect clip;
    dc->GetClipBox(&clip);
    auto meetsClip = [&clip](const CRect& r) {
        return std::max(r.left, clip.left) < std::min(r.right, clip.right) &&
               std::max(r.top, clip.top) < std::min(r.bottom, clip.bottom);
    };
    const CRect client = view->MapToClientRect(m_position);
    switch (m_shape) {
    case kShapeRectangle:
        if (meetsClip(client))
            dc->Rectangle(client);
        break;
    case kShapeRoundRect:
        if (meetsClip(client))
            dc->RoundRect(client, m_roundness);
        break;
    case kShapeEllipse:
        if (meetsClip(client))
            dc->Ellipse(client);
        break;
    case kShapeMeasure:
        dc->DrawFocusRect(client);
        break;
    case kShapeLine: {
        CPoint a = view->MapToClient({m_position.left, m_position.top});
        CPoint b = view->MapToClient({m_position.right, m_position.bottom});
        // A straight line has an empty box: grow it by the stroke.
        const int grow = m_lineWidth / 2 + 1;
        if (!meetsClip(InflatedRect(NormalizedRect(CRect{a.x, a.y, b.x, b.y}), grow, grow)))
            break;
        const int w = m_lineWidth;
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
    copy->m_lineColor = m_lineColor;
    copy->m_lineStyle = m_lineStyle;
    copy->m_lineWidth = m_lineWidth;
    copy->m_fillColor = m_fillColor;
    copy->m_fillPattern = m_fillPattern;
    copy->m_shape = m_shape;
    copy->m_roundness = m_roundness;
    copy->m_flags |= m_flags & 0x03;
    if (document)
        document->AddObject(copy);
    return copy;
}
