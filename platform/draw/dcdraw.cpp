/*
 * Draws points, lines, polygons, rectangles and round shapes with the selected pen and brush under
 * the current rop2 mode. Thin lines become point lists that PointsRop combines with the target,
 * and solid upright areas become rectangles for RectsRop. The other shapes are passed as a
 * callback to Figure, which paints directly for a plain copy and otherwise goes through an
 * off-screen image. Drawing relies on the painter being left in source-over mode, so helpers that
 * change the mode set it back. A pending fill must be written before points or combined shapes go
 * over it.
 */
#include "platform/draw/dc.h"

#include <QPainterPath>
#include <algorithm>

using dcraster::DashState;
using dcraster::Pass;
using dcraster::RectOf;

namespace {

// The brush's 8 x 8 (or larger) pattern in the colours it paints with.
QImage Tile(const QImage& pattern, QRgb zero, QRgb one)
{
    // Bits of 1 take the colour one and bits of 0 the colour zero; a zero of 0 leaves those pixels
    // transparent. The pattern must be an indexed image, as pixelIndex needs a colour table.
    QImage tile(pattern.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pattern.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < pattern.width(); ++x)
            line[x] = pattern.pixelIndex(x, y) ? one : zero;
    }
    return tile;
}

}  // namespace

// ---- raster operations ----

void CDC::PaintPoints(QPainter& p, const std::vector<QPoint>& points, COLORREF color)
{
    if (points.empty())
        return;
    // Width 0 makes a cosmetic pen, one pixel wide under whatever transform the painter has. The
    // rop2 mode is not applied here, because Figure does that for its callbacks.
    p.setPen(QPen(QColor::fromRgb(dcraster::ToRgb(color)), 0));
    p.drawPoints(points.data(), static_cast<int>(points.size()));
}

// True when PointsRop may write the image itself: the context has its own painter and the format
// stores one 32-bit word per pixel.
bool CDC::DirectPixels() const
{
    if (!m_ownPainter || !m_image)
        return false;
    const QImage::Format f = m_image->format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32;
}

// Combines each point with the target under rop2. Points must already lie inside the image,
// because the direct route writes without a range check; ThinPoints hands over Bounds for
// clipping.
void CDC::PointsRop(const std::vector<QPoint>& points, COLORREF color)
{
    if (points.empty())
        return;
    QPainter* p = SurfaceAsIs();
    if (!p)
        return;
    // A fill still waiting would later cover the points, so it is written first, over the smallest
    // rectangle holding them. Both corners are inclusive, so a single point gives a 1 x 1 area.
    if (PendingPixels()) {
        int l = points[0].x(), r = l, t = points[0].y(), b = t;
        for (const QPoint& pt : points) {
            l = std::min(l, pt.x());
            r = std::max(r, pt.x());
            t = std::min(t, pt.y());
            b = std::max(b, pt.y());
        }
        ApplyPendingFill(QRect(QPoint(l, t), QPoint(r, b)));
    }
    const QRgb rgb = dcraster::ToRgb(color);
    if (DirectPixels()) {
        // The painter has its own copy of the pixels (begin detached them) and
        // paints synchronously, so writing them here keeps the order of calls.
        auto* bits = const_cast<uchar*>(m_image->constBits());
        const qsizetype stride = m_image->bytesPerLine();
        const int rop = m_state.rop2;
        const uint32_t pen = rgb & 0xFFFFFFu;
        // Each point reads the pixel afresh, so a point listed twice is combined twice; under an
        // XOR pen it would vanish again.
        for (const QPoint& pt : points) {
            auto* px = reinterpret_cast<uint32_t*>(bits + pt.y() * stride) + pt.x();
            *px = 0xFF000000u | dcraster::Rop2Pixel(rop, pen, *px & 0xFFFFFFu);
        }
        return;
    }
    // One rop2 mode may need several composition passes. They run in order, each on the result of
    // the one before, with a source colour derived from the pen colour.
    for (const Pass& pass : Passes(m_state.rop2)) {
        p->setCompositionMode(pass.mode);
        p->setPen(QPen(QColor::fromRgb(dcraster::Apply(pass.source, rgb)), 0));
        p->drawPoints(points.data(), static_cast<int>(points.size()));
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::RectsRop(const std::vector<QRect>& rects, COLORREF color)
{
    if (!SurfaceAsIs())
        return;
    const std::vector<Pass> passes = Passes(m_state.rop2);
    // A plain overwrite can join the fill that is already waiting without forcing it into the
    // pixels. This needs a single source-over pass; modes that read the target take the route
    // below.
    if (PendingPixels() && passes.size() == 1 && passes[0].mode == QPainter::CompositionMode_SourceOver &&
        DefersFill()) {
        const QRect bounds = Bounds();
        const QColor c = QColor::fromRgb(dcraster::Apply(passes[0].source, dcraster::ToRgb(color)));
        for (const QRect& r : rects)
            if (const QRect area = r & bounds; !area.isEmpty())
                OpaqueFill(area, c, false);
        return;
    }
    QPainter* p = SurfaceAsIs();
    if (PendingPixels()) {
        // The united area may be larger than the rectangles themselves. Writing more of the
        // pending fill than needed does not change the picture.
        QRect touched;
        for (const QRect& r : rects)
            touched |= r;
        ApplyPendingFill(touched);
    }
    const QRgb rgb = dcraster::ToRgb(color);
    for (const Pass& pass : passes) {
        p->setCompositionMode(pass.mode);
        const QColor c = QColor::fromRgb(dcraster::Apply(pass.source, rgb));
        for (const QRect& r : rects) {
            if (!r.isEmpty())
                p->fillRect(r, c);
        }
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Paints what render draws, combined under rop2 as one figure. The box must enclose everything
// render touches, since the off-screen route cuts off the rest. The callback works in device
// coordinates on both routes.
void CDC::Figure(QRect box, const Render& render)
{
    QPainter* p = Surface(box);
    if (!p)
        return;
    const std::vector<Pass> passes = Passes(m_state.rop2);
    if (passes.empty())
        return;
    // A plain copy of the pen colour needs no combining, so render paints straight on the target.
    // The save and restore keep its pens, brushes and origin from leaking out.
    if (passes.size() == 1 && passes[0].mode == QPainter::CompositionMode_SourceOver &&
        passes[0].source == dcraster::Source::Pen) {
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        render(*p);
        p->restore();
        return;
    }
    box &= Bounds();
    if (box.isEmpty())
        return;
    // Starts fully transparent, so that alpha later tells drawn pixels from untouched ones.
    // Antialiasing stays off to avoid half-covered edges.
    QImage figure(box.size(), QImage::Format_ARGB32_Premultiplied);
    figure.fill(0);
    {
        QPainter f(&figure);
        f.setRenderHint(QPainter::Antialiasing, false);
        // Shifts device coordinates into the small image: with the box at 100,50 the device pixel
        // 100,50 lands on 0,0.
        f.translate(-box.topLeft());
        render(f);
    }
    QImage pass(box.size(), QImage::Format_ARGB32_Premultiplied);
    for (const Pass& step : passes) {
        // Pixels outside the figure get the value that leaves the target unchanged in this mode,
        // as black does under XOR. The whole box can then be drawn with one call.
        const QRgb neutral = dcraster::Neutral(step.mode);
        for (int y = 0; y < box.height(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(figure.constScanLine(y));
            auto* dst = reinterpret_cast<QRgb*>(pass.scanLine(y));
            for (int x = 0; x < box.width(); ++x)
                dst[x] = qAlpha(src[x]) ? dcraster::Apply(step.source, src[x]) : neutral;
        }
        p->setCompositionMode(step.mode);
        p->drawImage(box.topLeft(), pass);
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---- pens and brushes ----

bool CDC::ThinPen() const { return m_state.penWidth <= 1; }

// A pen of width 0 still draws one pixel; just the null pen gives 0, which callers take to mean no
// outline.
int CDC::PenPixels() const { return m_state.penStyle == PS_NULL ? 0 : std::max(1, m_state.penWidth); }

// Wide pens are solid whatever their style. The round caps and joins reach past the end points,
// which is why callers enlarge their boxes by the pen width.
QPen CDC::WidePen() const
{
    QPen pen(QColor::fromRgb(dcraster::ToRgb(m_state.penColor)), m_state.penWidth, Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    return pen;
}

// Builds the painter's brush from the current colours, so the result is out of date once the text
// or background colour changes. Styles not listed give no brush.
QBrush CDC::BrushFor(int style, COLORREF color, const QImage& pattern) const
{
    switch (style) {
    case BS_SOLID: return QBrush(QColor::fromRgb(dcraster::ToRgb(color)));
    case BS_HATCHED: {
        // The gaps between hatch lines show the background colour in OPAQUE mode, and otherwise
        // stay transparent.
        const QRgb back = m_state.bkMode == OPAQUE ? dcraster::ToRgb(m_state.bkColor) : 0;
        return QBrush(Tile(pattern, back, dcraster::ToRgb(color)));
    }
    case BS_PATTERN:
        // In a monochrome pattern index 0 takes the text colour and index 1 the background colour,
        // whatever the brush colour is.
        if (pattern.format() == QImage::Format_Mono)
            return QBrush(Tile(pattern, dcraster::ToRgb(m_state.textColor), dcraster::ToRgb(m_state.bkColor)));
        return QBrush(pattern.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    default: return QBrush(Qt::NoBrush);
    }
}

QBrush CDC::SelectedBrush() const
{
    return BrushFor(m_state.brushStyle, m_state.brushColor, m_state.brushPattern);
}

// Turns the path into single pixels without painting them: dashes go to on, gaps to off. The same
// dash state runs through all segments, so the pattern carries on round a corner instead of
// restarting.
void CDC::ThinPoints(const std::vector<QPoint>& device, bool closed, DashState& dash, std::vector<QPoint>& on,
                     std::vector<QPoint>& off) const
{
    const std::vector<int>& pattern = dcraster::DashPattern(m_state.penStyle);
    const QRect bounds = Bounds();
    // In transparent mode a null pointer is passed for the gaps, so off gets nothing from this
    // path.
    std::vector<QPoint>* gaps = m_state.bkMode == OPAQUE ? &off : nullptr;
    const size_t n = device.size();
    // Written as i + 1 < n because n - 1 would wrap round for an empty path.
    for (size_t i = 0; i + 1 < n; ++i)
        dcraster::RasterLine(device[i], device[i + 1], bounds, pattern, dash, on, gaps);
    if (closed && n > 1)
        dcraster::RasterLine(device[n - 1], device[0], bounds, pattern, dash, on, gaps);
}

// Both lists go through rop2, so the gaps are combined with the target just like the dashes.
void CDC::DrawThin(const std::vector<QPoint>& device, bool closed, DashState& dash)
{
    std::vector<QPoint> on, off;
    ThinPoints(device, closed, dash, on, off);
    PointsRop(on, m_state.penColor);
    PointsRop(off, m_state.bkColor);
}

// ---- lines ----

CPoint CDC::MoveTo(int x, int y)
{
    Record("MoveTo", {x, y});
    const CPoint old = m_state.position;
    m_state.position = {x, y};
    // A new start restarts the dash pattern; later LineTo calls carry it on through m_dash, as if
    // they were one path.
    m_dash = DashState();
    return old;
}

bool CDC::LineTo(int x, int y)
{
    Record("LineTo", {x, y});
    // The old position must be read before it is replaced below. The position moves even when a
    // null pen or a missing surface means that nothing is drawn.
    const QPoint a = Dev(m_state.position);
    const QPoint b = Dev(x, y);
    m_state.position = {x, y};
    if (m_state.penStyle == PS_NULL || !SurfaceAsIs())
        return true;
    if (ThinPen()) {
        DrawThin({a, b}, false, m_dash);
    } else {
        const int w = m_state.penWidth;
        const QPen pen = WidePen();
        Figure(QRect(a, b).normalized().adjusted(-w, -w, w, w), [&](QPainter& p) {
            p.setPen(pen);
            p.drawLine(a, b);
        });
    }
    return true;
}

bool CDC::Polyline(const CPoint* points, int count)
{
    if (!points || count < 2)
        return false;
    // The points are appended to the entry just recorded, so its arguments read count, x0, y0, x1,
    // y1 and so on.
    if (m_log) {
        Record("Polyline", {count});
        for (int i = 0; i < count; ++i)
            m_log->back().args.insert(m_log->back().args.end(), {points[i].x, points[i].y});
    }
    if (m_state.penStyle == PS_NULL || !SurfaceAsIs())
        return true;
    std::vector<QPoint> device(count);
    for (int i = 0; i < count; ++i)
        device[i] = Dev(points[i]);
    if (ThinPen()) {
        // A dash state of its own starts the pattern at the first point and leaves the one used by
        // MoveTo and LineTo alone. The current position is not moved either.
        DashState dash;
        DrawThin(device, false, dash);
        return true;
    }
    const int w = m_state.penWidth;
    const QPen pen = WidePen();
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon[i] = device[i];
    Figure(polygon.boundingRect().adjusted(-w, -w, w, w), [&](QPainter& p) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(polygon);
    });
    return true;
}

bool CDC::Polygon(const CPoint* points, int count)
{
    if (!points || count < 2)
        return false;
    if (m_log) {
        Record("Polygon", {count});
        for (int i = 0; i < count; ++i)
            m_log->back().args.insert(m_log->back().args.end(), {points[i].x, points[i].y});
    }
    if (!SurfaceAsIs())
        return true;
    QPolygon polygon(count);
    std::vector<QPoint> device(count);
    for (int i = 0; i < count; ++i) {
        device[i] = Dev(points[i]);
        polygon[i] = device[i];
    }
    const bool fill = m_state.brushStyle != BS_NULL;
    const int penPixels = PenPixels();
    std::vector<QPoint> on, off;
    // The thin outline is worked out beforehand because both routes below paint the same points.
    if (penPixels == 1) {
        DashState dash;
        ThinPoints(device, true, dash, on, off);
    }
    const QBrush brush = SelectedBrush();
    const QPen wide = WidePen();
    const QPoint brushOrg(m_state.brushOrg.x, m_state.brushOrg.y);
    // A plain copy with a thin pen or none needs no combining of fill and outline, so the fill is
    // painted directly and the outline points go on top. The order matters, as the outline
    // overlaps the fill's edge.
    if (PlainCopy() && penPixels <= 1) {
        if (fill) {
            QPainter* p = Surface(polygon.boundingRect().adjusted(-1, -1, 1, 1));
            p->setPen(Qt::NoPen);
            p->setBrush(brush);
            p->setBrushOrigin(brushOrg);
            // Odd-even filling leaves areas enclosed twice empty, such as the middle of a
            // five-pointed star drawn in one stroke.
            p->drawPolygon(polygon, Qt::OddEvenFill);
        }
        PointsRop(on, m_state.penColor);
        PointsRop(off, m_state.bkColor);
        return true;
    }
    // Fill and outline are drawn as one figure so that rop2 meets each pixel once. Combined
    // separately, an XOR would hit the pixels under the outline twice. For the same reason the
    // points use PaintPoints here and not PointsRop.
    Figure(polygon.boundingRect().adjusted(-penPixels, -penPixels, penPixels, penPixels), [&](QPainter& p) {
        if (fill) {
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.setBrushOrigin(brushOrg);
            p.drawPolygon(polygon, Qt::OddEvenFill);
        }
        if (penPixels == 1) {
            PaintPoints(p, on, m_state.penColor);
            PaintPoints(p, off, m_state.bkColor);
        } else if (penPixels > 1) {
            p.setPen(wide);
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(polygon);
        }
    });
    return true;
}

// ---- rectangles and ellipses ----

bool CDC::Rectangle(int left, int top, int right, int bottom)
{
    Record("Rectangle", {left, top, right, bottom});
    // The painter is started (it decides which raster operations combine)
    // but a pending fill is left for the fills below to cover.
    if (!SurfaceAsIs())
        return true;
    QPoint a = Dev(left, top), b = Dev(right, bottom);
    // The corners may come in either order. The right and bottom edges are exclusive, so the last
    // frame column is r - 1.
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y());
    const int w = PenPixels();
    const bool fill = m_state.brushStyle != BS_NULL;
    const bool styled = w == 1 && !dcraster::DashPattern(m_state.penStyle).empty();

    QRect outer, inner;
    if (w == 0) {
        // Without a pen the filled area ends one pixel earlier on the right and at the bottom.
        inner = RectOf(l, t, r - 1, bt - 1);
    } else {
        // Wider pens are centred on the frame, except PS_INSIDEFRAME.
        const int grow = (m_state.penStyle == PS_INSIDEFRAME || w == 1) ? 0 : w / 2;
        // A pen of width 4 has grow 2 and shrink 4 - 1 - 2 = 1: the left band covers l - 2 to l +
        // 1 and the right band r - 3 to r, set around the frame columns l and r - 1.
        const int shrink = (m_state.penStyle == PS_INSIDEFRAME || w == 1) ? 0 : w - 1 - w / 2;
        outer = RectOf(l - grow, t - grow, r + shrink, bt + shrink);
        inner = outer.adjusted(w, w, -w, -w);
    }
    std::vector<QRect> bands;
    if (w > 0 && !outer.isEmpty()) {
        // The pen is so wide that no inside remains, and a single band replaces four that would
        // overlap.
        if (inner.isEmpty()) {
            bands.push_back(outer);
        } else {
            // The corners belong to the top and bottom bands and the side bands fit between them.
            // No pixel is in two bands, so an inverting mode does not undo itself there.
            bands.push_back(QRect(outer.left(), outer.top(), outer.width(), w));
            bands.push_back(QRect(outer.left(), inner.bottom() + 1, outer.width(), w));
            bands.push_back(QRect(outer.left(), inner.top(), w, inner.height()));
            bands.push_back(QRect(inner.right() + 1, inner.top(), w, inner.height()));
        }
    }
    // A null inner rectangle is the sign for nothing to fill and is tested as such below.
    if (!fill || inner.isEmpty())
        inner = QRect();

    // Solid fill and frame do not overlap, so each can be combined separately without an
    // off-screen figure. RectsRop can then also keep the fill pending.
    if (!styled && (m_state.brushStyle == BS_SOLID || inner.isNull())) {
        if (!inner.isNull())
            RectsRop({inner}, m_state.brushColor);
        RectsRop(bands, m_state.penColor);
        return true;
    }
    std::vector<QPoint> on, off;
    if (styled) {
        DashState dash;
        // The corner points use r - 1 and bt - 1, the last pixels inside the exclusive edges.
        // These points replace the bands, which are cleared so that the gaps are not painted over.
        ThinPoints({QPoint(l, t), QPoint(r - 1, t), QPoint(r - 1, bt - 1), QPoint(l, bt - 1)}, true, dash, on, off);
        bands.clear();
    }
    const QBrush brush = SelectedBrush();
    const QPoint brushOrg(m_state.brushOrg.x, m_state.brushOrg.y);
    const QColor penColor = QColor::fromRgb(dcraster::ToRgb(m_state.penColor));
    // With no pen outer was not set, so the box falls back on the whole rectangle.
    Figure(outer.isNull() ? RectOf(l, t, r, bt) : outer, [&](QPainter& p) {
        if (!inner.isNull()) {
            p.setBrushOrigin(brushOrg);
            p.fillRect(inner, brush);
        }
        for (const QRect& band : bands)
            p.fillRect(band, penColor);
        PaintPoints(p, on, m_state.penColor);
        PaintPoints(p, off, m_state.bkColor);
    });
    return true;
}

namespace {

enum class Shape { Ellipse, RoundRect };

void DrawRound(QPainter& p, Shape shape, const QRectF& rect, qreal rx, qreal ry)
{
    if (shape == Shape::Ellipse)
        p.drawEllipse(rect);
    else
        p.drawRoundedRect(rect, rx, ry, Qt::AbsoluteSize);
}

}  // namespace

bool CDC::Ellipse(int left, int top, int right, int bottom)
{
    Record("Ellipse", {left, top, right, bottom});
    // A size of -1 tells RoundFigure to draw an ellipse. RoundRect raises negative sizes to 0, so
    // it cannot trigger this by accident.
    return RoundFigure(left, top, right, bottom, -1, -1);
}

bool CDC::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    Record("RoundRect", {left, top, right, bottom, ellipseWidth, ellipseHeight});
    return RoundFigure(left, top, right, bottom, std::max(0, ellipseWidth), std::max(0, ellipseHeight));
}

bool CDC::RoundFigure(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (!SurfaceAsIs())
        return true;
    const Shape shape = ellipseWidth < 0 ? Shape::Ellipse : Shape::RoundRect;
    QPoint a = Dev(left, top), b = Dev(right, bottom);
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y());
    if (r - l < 1 || bt - t < 1)
        return true;
    const int w = PenPixels();
    const bool fill = m_state.brushStyle != BS_NULL;
    // The sizes are full corner diameters: an ellipseWidth of 10 gives a radius of 5.
    const qreal rx = ellipseWidth / 2.0, ry = ellipseHeight / 2.0;
    const QBrush brush = SelectedBrush();
    const QPoint brushOrg(m_state.brushOrg.x, m_state.brushOrg.y);
    const std::vector<int>& pattern = dcraster::DashPattern(m_state.penStyle);
    QPen pen;
    QRectF stroke;
    if (w == 1) {
        pen = QPen(QColor::fromRgb(dcraster::ToRgb(m_state.penColor)), 0, Qt::SolidLine, Qt::FlatCap);
        if (!pattern.empty()) {
            QList<qreal> dashes;
            for (int n : pattern)
                dashes.push_back(n);
            pen.setDashPattern(dashes);
        }
        // The stroke runs through the first and last pixels inside: l = 0 and r = 10 give a width
        // of 9, from 0 to 9.
        stroke = QRectF(l, t, r - l - 1, bt - t - 1);
    } else if (w > 1) {
        pen = WidePen();
        // Moves the stroke inwards by half its width so that it stays within the frame: with w =
        // 4, l = 0 and r = 20 the centre line runs from 2 to 18 and the ink from 0 to 20.
        if (m_state.penStyle == PS_INSIDEFRAME)
            stroke = QRectF(l + w / 2.0, t + w / 2.0, (r - l) - w, (bt - t) - w);
        else
            stroke = QRectF(l + 0.5, t + 0.5, r - l - 1, bt - t - 1);
    }
    // The fill comes first and the outline over it, inside one figure, so rop2 sees their combined
    // result. The margin of w leaves room for a wide pen centred on the edge.
    Figure(RectOf(l - w, t - w, r + w, bt + w), [&](QPainter& p) {
        if (fill) {
            p.setPen(Qt::NoPen);
            p.setBrush(brush);
            p.setBrushOrigin(brushOrg);
            DrawRound(p, shape, QRectF(l, t, r - l - 1, bt - t - 1), rx, ry);
        }
        if (w > 0) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // In OPAQUE mode the painter fills the gaps of a dashed outline with the background
            // colour. Thin straight lines get the same effect from the off list of ThinPoints.
            if (w == 1 && !pattern.empty() && m_state.bkMode == OPAQUE) {
                p.setBackgroundMode(Qt::OpaqueMode);
                p.setBackground(QColor::fromRgb(dcraster::ToRgb(m_state.bkColor)));
            }
            if (w == 1 && shape == Shape::Ellipse)
                p.drawEllipse(QRect(l, t, r - l - 1, bt - t - 1));
            else
                DrawRound(p, shape, stroke, rx, ry);
            p.setBackgroundMode(Qt::TransparentMode);
        }
    });
    return true;
}
