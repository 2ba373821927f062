#include "platform/draw/region.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <tuple>

namespace {

using Int128 = __int128;
using UInt128 = unsigned __int128;

bool InLimit(int64_t v) { return v > -CRegion::kLimit && v < CRegion::kLimit; }

int64_t Abs(int64_t v) { return v >= 0 ? v : v == INT64_MIN ? INT64_MAX : -v; }

// Whether the closed box [x0, x1] x [y0, y1] meets the closed ellipse of
// doubled centre (cx2, cy2) and doubled semi-axes (w, h). Doubling keeps the
// centre integral; the box point nearest the centre in the ellipse's own
// metric is the centre clamped to the box on each axis.
bool BoxMeetsEllipse(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t cx2, int64_t cy2, int64_t w, int64_t h)
{
    if (w <= 0 || h <= 0)
        return false;
    const int64_t x = Abs(std::clamp(cx2, 2 * x0, 2 * x1) - cx2);
    const int64_t y = Abs(std::clamp(cy2, 2 * y0, 2 * y1) - cy2);
    if (x > w || y > h)
        return false;
    // x^2 h^2 + y^2 w^2 <= w^2 h^2, each side below 2^128.
    const UInt128 lhs = UInt128(uint64_t(x) * uint64_t(x)) * (uint64_t(h) * uint64_t(h));
    const UInt128 rhs = UInt128(uint64_t(w) * uint64_t(w)) * (uint64_t(h - y) * uint64_t(h + y));
    return lhs <= rhs;
}

bool BoxesMeet(int64_t ax0, int64_t ay0, int64_t ax1, int64_t ay1, int64_t bx0, int64_t by0, int64_t bx1, int64_t by1)
{
    return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

Int128 Cross(const RgnPoint& o, const RgnPoint& a, int64_t x, int64_t y)
{
    return Int128(a.x - o.x) * (y - o.y) - Int128(a.y - o.y) * (x - o.x);
}

}  // namespace

void CRegion::SetEmpty()
{
    m_kind = Kind::Empty;
    m_bounds = {0, 0, 0, 0};
    m_rx = m_ry = 0;
    m_edges.clear();
}

bool CRegion::CreatePolygonRgn(const RgnPoint* points, size_t count)
{
    SetEmpty();
    if (!points || count < 3)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!InLimit(points[i].x) || !InLimit(points[i].y))
            return false;

    // Each edge on its line: the reduced direction (u, v) with u > 0, or
    // u = 0 and v > 0, the line's offset c, and its span along the line.
    struct Piece {
        int64_t u, v, c, s0, s1;
        RgnPoint p0, p1;  // the points at s0 and s1
    };
    std::vector<Piece> pieces;
    pieces.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        RgnPoint a = points[i], b = points[(i + 1) % count];
        if (a == b)
            continue;
        int64_t u = b.x - a.x, v = b.y - a.y;
        const int64_t g = std::gcd(u, v);
        u /= g;
        v /= g;
        if (u < 0 || (u == 0 && v < 0)) {
            u = -u;
            v = -v;
        }
        auto along = [u](const RgnPoint& p) { return u != 0 ? p.x : p.y; };
        if (along(a) > along(b))
            std::swap(a, b);
        pieces.push_back({u, v, u * a.y - v * a.x, along(a), along(b), a, b});
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& l, const Piece& r) {
        return std::tie(l.u, l.v, l.c) < std::tie(r.u, r.v, r.c);
    });

    // On each line the parity of cover changes at every end of a piece;
    // what is covered an odd number of times is an edge of the region.
    std::vector<std::pair<int64_t, RgnPoint>> ends;
    for (size_t first = 0; first < pieces.size();) {
        size_t last = first;
        while (last < pieces.size() && pieces[last].u == pieces[first].u && pieces[last].v == pieces[first].v &&
               pieces[last].c == pieces[first].c)
            ++last;
        ends.clear();
        for (size_t k = first; k < last; ++k) {
            ends.emplace_back(pieces[k].s0, pieces[k].p0);
            ends.emplace_back(pieces[k].s1, pieces[k].p1);
        }
        std::sort(ends.begin(), ends.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
        bool odd = false;
        RgnPoint start;
        for (size_t k = 0; k < ends.size();) {
            size_t next = k;
            while (next < ends.size() && ends[next].first == ends[k].first)
                ++next;
            if ((next - k) % 2 == 1) {
                if (odd)
                    m_edges.push_back({start, ends[k].second});
                else
                    start = ends[k].second;
                odd = !odd;
            }
            k = next;
        }
        first = last;
    }

    m_kind = Kind::Polygon;
    m_bounds = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (size_t i = 1; i < count; ++i) {
        m_bounds.x0 = std::min(m_bounds.x0, points[i].x);
        m_bounds.y0 = std::min(m_bounds.y0, points[i].y);
        m_bounds.x1 = std::max(m_bounds.x1, points[i].x);
        m_bounds.y1 = std::max(m_bounds.y1, points[i].y);
    }
    return true;
}

bool CRegion::CreateEllipticRgn(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    SetEmpty();
    if (!InLimit(x0) || !InLimit(y0) || !InLimit(x1) || !InLimit(y1))
        return false;
    m_kind = Kind::Ellipse;
    m_bounds = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    return true;
}

bool CRegion::CreateRoundRectRgn(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t ellipseWidth,
                                 int64_t ellipseHeight)
{
    SetEmpty();
    if (!InLimit(x0) || !InLimit(y0) || !InLimit(x1) || !InLimit(y1))
        return false;
    m_kind = Kind::RoundRect;
    m_bounds = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    m_rx = std::min(Abs(ellipseWidth), m_bounds.x1 - m_bounds.x0) / 2;
    m_ry = std::min(Abs(ellipseHeight), m_bounds.y1 - m_bounds.y0) / 2;
    return true;
}

bool CRegion::RectInRegion(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const
{
    if (x1 <= x0 || y1 <= y0)
        return false;
    return BoxInRegion(x0, y0, x1 - 1, y1 - 1);
}

bool CRegion::BoxInRegion(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const
{
    if (m_kind == Kind::Empty || x1 < x0 || y1 < y0)
        return false;
    // The region lies within its bounds: only that part of the box counts,
    // which keeps every value within the limit.
    const Box box{std::max(x0, m_bounds.x0), std::max(y0, m_bounds.y0), std::min(x1, m_bounds.x1),
                  std::min(y1, m_bounds.y1)};
    if (box.x1 < box.x0 || box.y1 < box.y0)
        return false;
    switch (m_kind) {
    case Kind::Polygon: return PolygonMeets(box);
    case Kind::Ellipse: {
        const Box& b = m_bounds;
        return BoxMeetsEllipse(box.x0, box.y0, box.x1, box.y1, b.x0 + b.x1, b.y0 + b.y1, b.x1 - b.x0, b.y1 - b.y0);
    }
    case Kind::RoundRect: return RoundRectMeets(box);
    default: return false;
    }
}

bool CRegion::RoundRectMeets(const Box& t) const
{
    const Box& b = m_bounds;
    const int64_t rx = m_rx, ry = m_ry;
    if (BoxesMeet(t.x0, t.y0, t.x1, t.y1, b.x0, b.y0 + ry, b.x1, b.y1 - ry) ||
        BoxesMeet(t.x0, t.y0, t.x1, t.y1, b.x0 + rx, b.y0, b.x1 - rx, b.y1))
        return true;
    // The four corner ellipses, each 2 rx by 2 ry, in doubled coordinates.
    for (const int64_t cx : {b.x0 + rx, b.x1 - rx})
        for (const int64_t cy : {b.y0 + ry, b.y1 - ry})
            if (BoxMeetsEllipse(t.x0, t.y0, t.x1, t.y1, 2 * cx, 2 * cy, 2 * rx, 2 * ry))
                return true;
    return false;
}

bool CRegion::PolygonMeets(const Box& t) const
{
    // An edge that meets the box: a point of the box is on the region's
    // boundary, which belongs to it.
    const int64_t cx[4] = {t.x0, t.x1, t.x1, t.x0};
    const int64_t cy[4] = {t.y0, t.y0, t.y1, t.y1};
    for (const Edge& e : m_edges) {
        if (!BoxesMeet(t.x0, t.y0, t.x1, t.y1, std::min(e.a.x, e.b.x), std::min(e.a.y, e.b.y), std::max(e.a.x, e.b.x),
                       std::max(e.a.y, e.b.y)))
            continue;
        // The bounding boxes meet: the segment misses the box only when its
        // line has all four corners strictly on one side.
        int positive = 0, negative = 0;
        for (int k = 0; k < 4; ++k) {
            const Int128 c = Cross(e.a, e.b, cx[k], cy[k]);
            positive += c > 0;
            negative += c < 0;
        }
        if (positive != 4 && negative != 4)
            return true;
    }
    // No edge meets the box: it lies wholly inside or outside. Count the
    // crossings of a ray from one corner (not on any edge) toward +x.
    const int64_t qx = t.x0, qy = t.y0;
    bool inside = false;
    for (const Edge& e : m_edges) {
        if ((e.a.y > qy) == (e.b.y > qy))
            continue;
        const Int128 c = Cross(e.a, e.b, qx, qy);
        if ((c > 0) == (e.b.y > e.a.y))
            inside = !inside;
    }
    return inside;
}
