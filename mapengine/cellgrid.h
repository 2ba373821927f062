#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/geometry.h"

struct MapMeshCell;

// A lookup of the cells of an index by area: buckets of a grid over the
// index's bounds, each listing the cells that reach into it. Built once
// when the index loads; a paint asks only for the cells near its view.
class CCellGrid {
public:
    // bounds: the index's bounds (top > bottom); cellWidth, cellHeight the
    // bucket size to aim for, made larger when the grid would be too big.
    void Build(const std::vector<MapMeshCell>& cells, const CRect& bounds, int cellWidth, int cellHeight);
    void Clear();
    // The positions in the index, in the index's order, of every cell that
    // may overlap area (a superset of those that do).
    void Find(const CRect& area, std::vector<int>* found) const;

private:
    struct Span {
        int64_t first = 0, last = 0;
    };
    Span Columns(int32_t west, int32_t east) const;
    Span Rows(int32_t north, int32_t south) const;

    int64_t west_ = 0, north_ = 0, bucketWidth_ = 1, bucketHeight_ = 1;
    int64_t columns_ = 0, rows_ = 0;
    std::vector<uint32_t> starts_;  // bucket b lists cells_[starts_[b] .. starts_[b + 1])
    std::vector<int> cells_;
    std::vector<int> wide_;         // cells over too many buckets, always listed
};
