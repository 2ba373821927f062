/*
 * Expresses line raster operations as painter passes and computes the pixels of one-pixel lines.
 * PassesFor gives a composition mode and a source per pass, Apply turns the source into a colour,
 * and Neutral gives the colour that changes nothing in that mode; Rop2Pixel computes the same
 * operations directly on one pixel. RasterLine steps along a segment in integers, skips what lies
 * outside the bounds, and takes its dashes from a pattern such as DashPattern returns. The
 * caller's DashState carries the dash position between segments.
 */
#include "platform/draw/dcraster.h"

#include <algorithm>
#include <cstdlib>

namespace dcraster {

// The passes must run in list order, each working on the result of the one before. An operation
// code without a case of its own, 13 included, copies the pen; Rop2Pixel has to agree with this
// table case by case.
std::vector<Pass> PassesFor(int rop2)
{
    using M = QPainter::CompositionMode;
    const M copy = M::CompositionMode_SourceOver;
    const M x = M::RasterOp_SourceXorDestination;
    const M a = M::RasterOp_SourceAndDestination;
    const M o = M::RasterOp_SourceOrDestination;
    switch (rop2) {
    case 1: return {{copy, Source::Black}};                              // R2_BLACK
    case 2: return {{o, Source::Pen}, {x, Source::White}};               // R2_NOTMERGEPEN
    case 3: return {{a, Source::NotPen}};                                // R2_MASKNOTPEN
    case 4: return {{copy, Source::NotPen}};                             // R2_NOTCOPYPEN
    // Inverting first gives p & ~d: for a byte with pen F0 and destination CC, CC becomes 33 and
    // then 30. The other order would give 3F, which is case 8.
    case 5: return {{x, Source::White}, {a, Source::Pen}};               // R2_MASKPENNOT
    case 6: return {{x, Source::White}};                                 // R2_NOT
    case 7: return {{x, Source::Pen}};                                   // R2_XORPEN
    case 8: return {{a, Source::Pen}, {x, Source::White}};               // R2_NOTMASKPEN
    case 9: return {{a, Source::Pen}};                                   // R2_MASKPEN
    case 10: return {{x, Source::NotPen}};                               // R2_NOTXORPEN
    case 11: return {};                                                  // R2_NOP
    case 12: return {{o, Source::NotPen}};                               // R2_MERGENOTPEN
    case 14: return {{x, Source::White}, {o, Source::Pen}};              // R2_MERGEPENNOT
    case 15: return {{o, Source::Pen}};                                  // R2_MERGEPEN
    case 16: return {{copy, Source::White}};                             // R2_WHITE
    default: return {{copy, Source::Pen}};                               // R2_COPYPEN
    }
}

uint32_t Rop2Pixel(int rop2, uint32_t p, uint32_t d)
{
    uint32_t r;
    switch (rop2) {
    case 1: r = 0; break;
    case 2: r = ~(p | d); break;
    case 3: r = ~p & d; break;
    case 4: r = ~p; break;
    case 5: r = p & ~d; break;
    case 6: r = ~d; break;
    case 7: r = p ^ d; break;
    case 8: r = ~(p & d); break;
    case 9: r = p & d; break;
    case 10: r = ~(p ^ d); break;
    case 11: r = d; break;
    case 12: r = ~p | d; break;
    case 14: r = p | ~d; break;
    case 15: r = p | d; break;
    case 16: r = 0xFFFFFFu; break;
    default: r = p; break;
    }
    // The complements also set the unused top byte; the mask keeps the result within 0x00RRGGBB.
    return r & 0xFFFFFFu;
}

QRgb ToRgb(COLORREF color)
{
    // COLORREF has red in its low byte and QRgb in its third, so 0x0000FF becomes 0xFFFF0000, with
    // alpha fully opaque.
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

QRgb Apply(Source source, QRgb pen)
{
    switch (source) {
    case Source::Pen: return pen | 0xFF000000u;
    // The complement would clear an opaque alpha as well, so only the colour bits are kept and
    // alpha is set again: 0xFF123456 gives 0xFFEDCBA9.
    case Source::NotPen: return (~pen & 0x00FFFFFFu) | 0xFF000000u;
    case Source::Black: return 0xFF000000u;
    case Source::White: return 0xFFFFFFFFu;
    }
    return pen;
}

// AND with all ones and XOR or OR with zeros leave the destination colour as it was.
QRgb Neutral(QPainter::CompositionMode mode)
{
    switch (mode) {
    case QPainter::RasterOp_SourceAndDestination: return 0xFFFFFFFFu;
    case QPainter::RasterOp_SourceXorDestination:
    case QPainter::RasterOp_SourceOrDestination: return 0xFF000000u;
    default: return 0x00000000u;  // transparent under source-over
    }
}

// The patterns are static, so the reference stays valid after the call. Each one has an even
// number of lengths; RasterLine takes even elements as on, so wrapping to element 0 always starts
// a dash after a gap.
const std::vector<int>& DashPattern(int penStyle)
{
    static const std::vector<int> solid;
    static const std::vector<int> dash = {18, 6};
    static const std::vector<int> dot = {3, 3};
    static const std::vector<int> dashDot = {9, 6, 3, 6};
    static const std::vector<int> dashDotDot = {9, 3, 3, 3, 3, 3};
    switch (penStyle) {
    case 1: return dash;
    case 2: return dot;
    case 3: return dashDot;
    case 4: return dashDotDot;
    default: return solid;
    }
}

void RasterLine(QPoint a, QPoint b, const QRect& bounds, const std::vector<int>& pattern, DashState& state,
                std::vector<QPoint>& on, std::vector<QPoint>* off)
{
    // Widened before subtracting, because the distance between two int coordinates can overflow an
    // int.
    const int64_t dx = static_cast<int64_t>(b.x()) - a.x();
    const int64_t dy = static_cast<int64_t>(b.y()) - a.y();
    const int64_t adx = std::llabs(dx);
    const int64_t ady = std::llabs(dy);
    const int64_t steps = std::max(adx, ady);  // pixels drawn: the end one is left out
    if (steps == 0)
        return;
    // The longer axis moves one pixel per step and the other at most one. An exact diagonal counts
    // as x-major.
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady;
    const int64_t minor = xMajor ? ady : adx;
    const int sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t majorStart = xMajor ? a.x() : a.y();
    const int64_t minorStart = xMajor ? a.y() : a.x();
    const int64_t lo = xMajor ? bounds.left() : bounds.top();
    const int64_t hi = xMajor ? bounds.right() : bounds.bottom();
    const int64_t minorLo = xMajor ? bounds.top() : bounds.left();
    const int64_t minorHi = xMajor ? bounds.bottom() : bounds.right();

    // Steps whose major coordinate lies inside the bounds.
    int64_t first, last;
    // Solves for the steps instead of walking to the bounds. With bounds 0 to 9, a start at -3
    // going up gives steps 3 to 12, and so does a start at 12 going down.
    if (sMajor > 0) {
        first = lo - majorStart;
        last = hi - majorStart;
    } else {
        first = majorStart - hi;
        last = majorStart - lo;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, steps - 1);

    int64_t patternLength = 0;
    for (int n : pattern)
        patternLength += n;
    auto advance = [&](int64_t count) {  // moves the dash state on by count pixels
        if (patternLength == 0 || count <= 0)
            return;
        // A whole cycle ends where it began, so only the remainder is walked and a long hidden
        // stretch stays cheap. From a fresh {18, 6}, a count of 20 ends in element 1 with 4 pixels
        // left.
        count %= patternLength;
        while (count > 0) {
            if (state.left == 0)
                state.left = pattern[state.index];
            const int64_t take = std::min<int64_t>(count, state.left);
            state.left -= static_cast<int>(take);
            count -= take;
            if (state.left == 0)
                state.index = (state.index + 1) % static_cast<int>(pattern.size());
        }
    };
    // The line misses the bounds along its major axis, but the dashes still move on by its full
    // length, so clipping never shifts the pattern of the next segment.
    if (first > last) {
        advance(steps);
        return;
    }
    advance(first);

    // Minor offset of step i: i * minor / major rounded, halves up.
    const int64_t twoMajor = 2 * major;
    // Starting from the formula gives the same pixels as stepping from a. For major 5 and minor 2,
    // num starts at 5 over 10 and the offsets run 0, 0, 1, 1, 2.
    int64_t num = 2 * first * minor + major;
    int64_t minorOffset = num / twoMajor;
    int64_t rem = num % twoMajor;
    for (int64_t i = first; i <= last; ++i) {
        const int64_t mj = majorStart + sMajor * i;
        const int64_t mn = minorStart + sMinor * minorOffset;
        bool drawOn = true;
        // The dash state moves on before the minor coordinate is tested, so a step outside the
        // bounds still uses up its pixel of the pattern.
        if (patternLength) {
            if (state.left == 0)
                state.left = pattern[state.index];
            drawOn = state.index % 2 == 0;
            if (--state.left == 0)
                state.index = (state.index + 1) % static_cast<int>(pattern.size());
        }
        // The major coordinate is inside the bounds for every step here.
        if (mn >= minorLo && mn <= minorHi) {
            const QPoint p = xMajor ? QPoint(static_cast<int>(mj), static_cast<int>(mn))
                                    : QPoint(static_cast<int>(mn), static_cast<int>(mj));
            if (drawOn)
                on.push_back(p);
            else if (off)
                off->push_back(p);
        }
        rem += 2 * minor;
        // minor is never larger than major, so this runs at most once per step.
        while (rem >= twoMajor) {
            rem -= twoMajor;
            ++minorOffset;
        }
    }
    // Together with the skipped start and the loop, this moves the pattern on by exactly steps
    // pixels.
    advance(steps - 1 - last);
}

}  // namespace dcraster
