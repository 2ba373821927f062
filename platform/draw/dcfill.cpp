/*
 * Fills, inverts and frames rectangles and reads or writes single pixels, taking logical
 * coordinates that Dev maps to device ones. A drawing call logs itself with Record, drops
 * rectangles that are empty on the device and asks Surface for a painter over the pixels it will
 * touch. FillSolidRect can instead hand its area to OpaqueFill while fills are deferred, so
 * GetPixel applies what is pending before it reads. Frames and edges are built from thin fills
 * with the log switched off, which leaves one record for the outer call.
 */
#include "platform/draw/dc.h"

#include <algorithm>

using dcraster::RectOf;

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    // The top byte is logged but not returned: 0x12345678 comes back as 0x345678.
    Record("SetPixel", {x, y, static_cast<int32_t>(color)});
    const QRect pixel(Dev(x, y), QSize(1, 1));
    QPainter* p = Surface(pixel);
    if (!p)
        return CLR_INVALID;
    p->fillRect(pixel, QColor::fromRgb(dcraster::ToRgb(color)));
    return color & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    const QPoint d = Dev(x, y);
    // A fill still waiting must reach the image first, or the read would give the pixel from
    // before it. The cast is there because this changes the context behind a const method.
    const_cast<CDC*>(this)->ApplyPendingFill(QRect(d, QSize(1, 1)));
    if (!m_image || !m_image->rect().contains(d))
        return CLR_INVALID;
    const QRgb c = static_cast<const QImage*>(m_image)->pixel(d);
    // QRgb keeps red in the high colour byte and COLORREF in the low one, so the channels are
    // repacked and alpha is dropped: 0xFFFF0000 becomes 0x0000FF.
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

void CDC::FillRect(const CRect& rect, const CBrush* brush)
{
    // Logged before the checks, so a call that paints nothing still shows up; a null brush is
    // recorded as BS_NULL with colour 0.
    Record("FillRect", {rect.left, rect.top, rect.right, rect.bottom, brush ? brush->Style() : BS_NULL,
                        brush ? static_cast<int32_t>(brush->Color()) : 0});
    if (!SurfaceAsIs() || !brush || !brush->IsCreated() || brush->Style() == BS_NULL)
        return;
    const QPoint a = Dev(rect.left, rect.top), b = Dev(rect.right, rect.bottom);
    // b is exclusive, so equal corners mean no pixels. Reversed corners are dropped, not swapped.
    if (b.x() <= a.x() || b.y() <= a.y())
        return;
    QPainter* p = Surface(RectOf(a.x(), a.y(), b.x(), b.y()));
    // Pattern tiles are laid out from the brush origin and not from the rectangle's corner, so
    // adjoining fills continue one pattern.
    p->setBrushOrigin(QPoint(m_state.brushOrg.x, m_state.brushOrg.y));
    p->fillRect(RectOf(a.x(), a.y(), b.x(), b.y()),
                BrushFor(brush->Style(), brush->Color(), brush->Pattern()));
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color)
{
    Record("FillSolidRect", {rect.left, rect.top, rect.right, rect.bottom, static_cast<int32_t>(color)});
    const QPoint a = Dev(rect.left, rect.top), b = Dev(rect.right, rect.bottom);
    if (DefersFill()) {
        if (b.x() <= a.x() || b.y() <= a.y())
            return;
        // Cut to the bounds so that the area handed on never reaches past the surface; a rectangle
        // wholly outside leaves nothing to do.
        const QRect area = RectOf(a.x(), a.y(), b.x(), b.y()) & Bounds();
        if (!area.isEmpty())
            OpaqueFill(area, QColor::fromRgb(dcraster::ToRgb(color)), true);
        return;
    }
    if (b.x() <= a.x() || b.y() <= a.y())
        return;
    QPainter* p = Surface(RectOf(a.x(), a.y(), b.x(), b.y()));
    if (!p)
        return;
    p->fillRect(RectOf(a.x(), a.y(), b.x(), b.y()), QColor::fromRgb(dcraster::ToRgb(color)));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // The right and bottom edges are exclusive, so a width or height of zero or less paints
    // nothing. The log gets edges here, not sizes.
    FillSolidRect(CRect{x, y, x + cx, y + cy}, color);
}

void CDC::InvertRect(const CRect& rect)
{
    Record("InvertRect", {rect.left, rect.top, rect.right, rect.bottom});
    if (!SurfaceAsIs())
        return;
    const QPoint a = Dev(rect.left, rect.top), b = Dev(rect.right, rect.bottom);
    if (b.x() <= a.x() || b.y() <= a.y())
        return;
    QPainter* p = Surface(RectOf(a.x(), a.y(), b.x(), b.y()));
    // XOR with white flips each colour bit, 0x3366CC to 0xCC9933, so a second call on the same
    // rectangle brings the old pixels back. Source-over is restored below, or later drawing with
    // this painter would go on inverting.
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->fillRect(RectOf(a.x(), a.y(), b.x(), b.y()), QColor(255, 255, 255));
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::FrameRect(const CRect& rect, const CBrush* brush)
{
    Record("FrameRect", {rect.left, rect.top, rect.right, rect.bottom});
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // The log is set aside so the four strips leave no records of their own. No return may come
    // between here and the line that puts it back.
    std::vector<DrawRecord>* log = m_log;
    m_log = nullptr;
    FillRect({rect.left, rect.top, rect.right, rect.top + 1}, brush);
    FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, brush);
    // The sides skip the rows already covered by top and bottom: for {0, 0, 4, 3} they fill row 1
    // only. At height 1 they come out reversed and FillRect drops them.
    FillRect({rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, brush);
    FillRect({rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, brush);
    m_log = log;
}

void CDC::DrawFocusRect(const CRect& rect)
{
    Record("DrawFocusRect", {rect.left, rect.top, rect.right, rect.bottom});
    if (!SurfaceAsIs())
        return;
    const QPoint a = Dev(rect.left, rect.top), b = Dev(rect.right, rect.bottom);
    const int l = a.x(), t = a.y(), r = b.x(), bt = b.y();
    if (r <= l || bt <= t)
        return;
    QPainter* p = Surface(RectOf(l, t, r, bt));
    const QRect bounds = Bounds();
    std::vector<QPoint> points;
    auto add = [&](int x, int y) {
        // The dots follow the parity of device x + y and not the rectangle's corner, so the same
        // rectangle always gives the same dots and a second XOR removes them. {0, 0, 4, 3} on the
        // device gives (0,0), (2,0), (0,2), (2,2) and (3,1). The bounds test is still needed for
        // the coordinate the loops hold fixed.
        if (((x + y) & 1) == 0 && bounds.contains(x, y))
            points.emplace_back(x, y);
    };
    // Clamping the running coordinate keeps a huge rectangle from costing more than the surface's
    // own size. QRect::right() is inclusive, hence the + 1.
    for (int x = std::max(l, bounds.left()); x < std::min(r, bounds.right() + 1); ++x) {
        add(x, t);
        // At height 1 both rows are the same; listing a dot twice could make the XOR cancel it.
        if (bt - 1 > t)
            add(x, bt - 1);
    }
    // The corners belong to the rows above, so the columns start one below the top and stop one
    // short of the bottom.
    for (int y = std::max(t + 1, bounds.top()); y < std::min(bt - 1, bounds.bottom() + 1); ++y) {
        add(l, y);
        if (r - 1 > l)
            add(r - 1, y);
    }
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    PaintPoints(*p, points, RGB(255, 255, 255));
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::Draw3dRect(const CRect& rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    Record("Draw3dRect", {x, y, cx, cy, static_cast<int32_t>(topLeft), static_cast<int32_t>(bottomRight)});
    if (cx <= 0 || cy <= 0)
        return;
    std::vector<DrawRecord>* log = m_log;
    m_log = nullptr;
    // The two bottomRight strips own the top-right and bottom-left corners. For a 5 by 4 box, the
    // top covers x 0 to 3, the left y 1 to 2, the right all four rows and the bottom x 0 to 3.
    // Strips that shrink to nothing in a small box are dropped by FillSolidRect.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y + 1, 1, cy - 2, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx - 1, 1, bottomRight);
    m_log = log;
}

bool CDC::DrawEdge(CRect* rect, unsigned edge, unsigned flags)
{
    if (!rect)
        return false;
    Record("DrawEdge", {rect->left, rect->top, rect->right, rect->bottom, static_cast<int32_t>(edge),
                        static_cast<int32_t>(flags)});
    std::vector<DrawRecord>* log = m_log;
    m_log = nullptr;
    // Draws one ring and then shrinks the caller's rectangle by it, so the next ring lands inside.
    // With all sides and two rings, {0, 0, 10, 10} comes back as {2, 2, 8, 8}. Bottom and right
    // are drawn last and win the shared corners.
    auto border = [&](COLORREF tl, COLORREF br) {
        CRect& r = *rect;
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        if (flags & BF_TOP)
            FillSolidRect(r.left, r.top, r.right - r.left, 1, tl);
        if (flags & BF_LEFT)
            FillSolidRect(r.left, r.top, 1, r.bottom - r.top, tl);
        if (flags & BF_BOTTOM)
            FillSolidRect(r.left, r.bottom - 1, r.right - r.left, 1, br);
        if (flags & BF_RIGHT)
            FillSolidRect(r.right - 1, r.top, 1, r.bottom - r.top, br);
        // The edges move only after all sides are drawn, since each side measures from the full
        // rectangle, and only where a side was asked for.
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_BOTTOM)
            --r.bottom;
        if (flags & BF_RIGHT)
            --r.right;
    };
    if (edge & BDR_RAISEDOUTER)
        border(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    else if (edge & BDR_SUNKENOUTER)
        border(GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
    // Must follow the outer ring, because it draws in what that ring left over. Raised wins if
    // both bits of a pair are set.
    if (edge & BDR_RAISEDINNER)
        border(GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
    else if (edge & BDR_SUNKENINNER)
        border(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    m_log = log;
    return true;
}
