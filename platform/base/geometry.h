#pragma once

// The class library's small geometric types as plain structs. Members keep
// the class library's names; coordinates are signed 32-bit as on Windows.
// No normalisation happens anywhere: a map rectangle has top > bottom.

#include <cstdint>

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
    int32_t cx = 0;
    int32_t cy = 0;

    friend bool operator==(const CSize&, const CSize&) = default;
};

struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // Differences wrap as 32-bit arithmetic does on Windows.
    int32_t Width() const { return static_cast<int32_t>(static_cast<uint32_t>(right) - static_cast<uint32_t>(left)); }
    int32_t Height() const { return static_cast<int32_t>(static_cast<uint32_t>(bottom) - static_cast<uint32_t>(top)); }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    CPoint CenterPoint() const
    {
        return {static_cast<int32_t>((int64_t{left} + right) / 2), static_cast<int32_t>((int64_t{top} + bottom) / 2)};
    }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Right and bottom edges are outside, as the GDI's PtInRect.
    bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    friend bool operator==(const CRect&, const CRect&) = default;
};
