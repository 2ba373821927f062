#pragma once
// Pixel helpers of the device context: the raster operation passes and the
// one-pixel line rasterizer. Internal to the drawing layer.
#include "platform/draw/colorref.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

namespace dcraster {

// Device pixels [left, right) x [top, bottom).
inline QRect RectOf(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// What a pass paints where the figure is.
enum class Source { Pen, NotPen, Black, White };

struct Pass {
    QPainter::CompositionMode mode;
    Source source;
};

// The passes that give a line raster operation (R2_*) on a raster engine;
// empty for R2_NOP. Each pass touches exactly the figure's pixels.
std::vector<Pass> PassesFor(int rop2);

QRgb ToRgb(COLORREF color);
// A line raster operation on one pixel (0x00RRGGBB values).
uint32_t Rop2Pixel(int rop2, uint32_t pen, uint32_t dst);
QRgb Apply(Source source, QRgb pen);
// The pixel a pass leaves alone: what "no figure here" must be for its mode.
QRgb Neutral(QPainter::CompositionMode mode);

// The dash pattern of a one-pixel pen: lengths alternating on and off,
// starting with on; empty for a solid pen.
const std::vector<int>& DashPattern(int penStyle);

struct DashState {
    int index = 0;  // element of the pattern
    int left = 0;   // pixels left in it (0: start of the element)
};

// Pixels of a one-pixel line from a to b, b left out, limited to bounds
// (device pixels). With a pattern, pixels in the on-parts go to on, the
// others to off, and state carries the pattern on to the next segment.
void RasterLine(QPoint a, QPoint b, const QRect& bounds, const std::vector<int>& pattern, DashState& state,
                std::vector<QPoint>& on, std::vector<QPoint>* off);

}  // namespace dcraster
