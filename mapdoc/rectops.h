#pragma once
#include <algorithm>

#include "platform/base/geometry.h"

// Rectangle arithmetic of the class library's CRect members that the plain
// struct lacks.
inline CRect NormalizedRect(const CRect& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

inline CRect InflatedRect(const CRect& r, int dx, int dy) { return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }

inline CRect OffsetRect(const CRect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The intersection; empty (all zero) when the rectangles do not overlap.
inline CRect IntersectRects(const CRect& a, const CRect& b)
{
    const CRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    return r.IsRectEmpty() ? CRect{} : r;
}
