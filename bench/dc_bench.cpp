// Map-like polylines and polygons through the drawing context against the same
// primitives through plain QPainter on the same image, in the same run.
#include "platform/draw/dc.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Compares the drawing context with bare QPainter on identical outlines, at two pen widths for
// lines and one for filled areas. Shapes generates the outlines once at program start from fixed
// seeds, so the runs draw the same figures. The context benchmarks pass those points directly,
// while the painter ones first convert them with ToQt, outside the timed loop. Each benchmark sets
// up its image, pen and brush before the loop, so only the drawing calls are measured.
constexpr int kWidth = 1024, kHeight = 768;

// Random walks of short steps, as road and area outlines are.
std::vector<std::vector<CPoint>> Shapes(int count, int points, uint32_t seed)
{
    std::vector<std::vector<CPoint>> shapes(count);
    for (auto& shape : shapes) {
        // Unsigned arithmetic wraps on overflow by definition, so a given seed produces the same
        // sequence on every run and platform.
        seed = seed * 1664525u + 1013904223u;
        int x = static_cast<int>(seed % kWidth), y = static_cast<int>((seed >> 12) % kHeight);
        for (int i = 0; i < points; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The remainder 0 to 30 less 15 gives a step from -15 to 15, and clamping keeps the
            // walk inside the image. From x = 5 a remainder of 3 means 5 - 12 = -7, which becomes
            // 0.
            x = std::clamp(x + static_cast<int>(seed % 31) - 15, 0, kWidth - 1);
            y = std::clamp(y + static_cast<int>((seed >> 8) % 31) - 15, 0, kHeight - 1);
            shape.push_back({x, y});
        }
    }
    return shapes;
}

std::vector<QPolygon> ToQt(const std::vector<std::vector<CPoint>>& shapes)
{
    std::vector<QPolygon> out;
    for (const auto& s : shapes) {
        QPolygon p;
        for (CPoint c : s)
            p << QPoint(c.x, c.y);
        out.push_back(p);
    }
    return out;
}

// 200 lines of 50 points and 100 areas of 30. The different seeds keep the areas from following
// the same walks as the lines.
const auto kLines = Shapes(200, 50, 1);
const auto kAreas = Shapes(100, 30, 2);

void PolylineContext(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    CDC dc(image);
    CPen pen(PS_SOLID, static_cast<int>(state.range(0)), RGB(255, 0, 0));
    dc.SelectObject(&pen);
    for (auto _ : state)
        for (const auto& line : kLines)
            dc.Polyline(line.data(), static_cast<int>(line.size()));
}

void PolylinePainter(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    QPainter p(&image);
    // Width 1 is passed to Qt as 0, its cosmetic pen, which is one pixel wide under any
    // transformation. Width 3 goes through unchanged.
    p.setPen(QPen(Qt::red, static_cast<int>(state.range(0)) > 1 ? state.range(0) : 0, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    // Converted ahead of the loop so that building QPolygon objects is not charged to the painter.
    const auto lines = ToQt(kLines);
    for (auto _ : state)
        for (const auto& line : lines)
            p.drawPolyline(line);
}

void PolygonContext(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    CDC dc(image);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush brush(RGB(32, 180, 32));
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    for (auto _ : state)
        for (const auto& area : kAreas)
            dc.Polygon(area.data(), static_cast<int>(area.size()));
}

void PolygonPainter(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(QColor(32, 180, 32));
    const auto areas = ToQt(kAreas);
    for (auto _ : state)
        for (const auto& area : areas)
            p.drawPolygon(area, Qt::OddEvenFill);
}

}  // namespace

// The argument is the pen width read through state.range(0), giving one thin and one wide case on
// each side.
BENCHMARK(PolylinePainter)->Arg(1)->Arg(3);
BENCHMARK(PolylineContext)->Arg(1)->Arg(3);
BENCHMARK(PolygonPainter);
BENCHMARK(PolygonContext);
