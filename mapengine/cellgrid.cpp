/*
 * Finds the map cells near an area without testing the whole index. Build lays a grid of buckets
 * over the bounds and packs the cell numbers of the buckets, row after row, into one array, with
 * starts_ marking where a bucket begins. Find turns the area into bucket columns and rows with the
 * same functions that Build used, so a cell and an area that overlap meet in a shared bucket. The
 * numbers are positions in the vector given to Build, so a changed vector needs a new Build.
 */
#include "mapengine/cellgrid.h"

#include <algorithm>

#include "mapengine/mapindex.h"

namespace {

// Grid buckets at most: a few per cell.
int64_t MaxBuckets(size_t cells) { return 4 * static_cast<int64_t>(cells) + 1024; }
// A cell over more buckets than this is listed apart.
constexpr int64_t kMaxBucketsPerCell = 64;

// Rounds down for negative values too, where plain division goes towards zero: -1 over 10 gives
// -1, not 0. b must be positive.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void CCellGrid::Clear()
{
    columns_ = rows_ = 0;
    starts_.clear();
    cells_.clear();
    wide_.clear();
}

CCellGrid::Span CCellGrid::Columns(int32_t west, int32_t east) const
{
    // Monotonic in x, clamped to the grid: anything overlapping shares a column.
    auto column = [this](int64_t x) { return std::clamp<int64_t>(FloorDiv(x - west_, bucketWidth_), 0, columns_ - 1); };
    return {column(std::min(west, east)), column(std::max(west, east))};
}

CCellGrid::Span CCellGrid::Rows(int32_t north, int32_t south) const
{
    // Rows count downwards from the north edge, so the larger y gives the first row.
    auto row = [this](int64_t y) { return std::clamp<int64_t>(FloorDiv(north_ - y, bucketHeight_), 0, rows_ - 1); };
    return {row(std::max(north, south)), row(std::min(north, south))};
}

void CCellGrid::Build(const std::vector<MapMeshCell>& cells, const CRect& bounds, int cellWidth, int cellHeight)
{
    Clear();
    west_ = bounds.left;
    north_ = bounds.top;
    bucketWidth_ = std::max(1, cellWidth);
    bucketHeight_ = std::max(1, cellHeight);
    const int64_t spanX = std::max<int64_t>(1, int64_t{bounds.right} - bounds.left);
    const int64_t spanY = std::max<int64_t>(1, int64_t{bounds.top} - bounds.bottom);
    const int64_t limit = MaxBuckets(cells.size());
    for (;;) {
        columns_ = (spanX + bucketWidth_ - 1) / bucketWidth_;
        rows_ = (spanY + bucketHeight_ - 1) / bucketHeight_;
        // Doubling ends at one bucket at the latest, as the limit is at least 1024. For 10 cells
        // the limit is 1064: a grid of 1000 x 1000 over a span of 100000 shrinks in five steps to
        // 32 x 32.
        if (columns_ * rows_ <= limit)
            break;
        bucketWidth_ *= 2;
        bucketHeight_ *= 2;
    }
    std::vector<uint32_t> counts(static_cast<size_t>(columns_ * rows_) + 1, 0);
    std::vector<char> isWide(cells.size(), 0);
    auto spans = [this](const MapMeshCell& cell) {
        return std::make_pair(Columns(cell.bounds.left, cell.bounds.right), Rows(cell.bounds.top, cell.bounds.bottom));
    };
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto [c, r] = spans(cells[i]);
        if ((c.last - c.first + 1) * (r.last - r.first + 1) > kMaxBucketsPerCell) {
            isWide[i] = 1;
            wide_.push_back(static_cast<int>(i));
            continue;
        }
        // Counts are kept one place to the right, so that the running sum below turns them into
        // the start of each bucket.
        for (int64_t y = r.first; y <= r.last; ++y)
            for (int64_t x = c.first; x <= c.last; ++x)
                ++counts[static_cast<size_t>(y * columns_ + x) + 1];
    }
    for (size_t b = 1; b < counts.size(); ++b)
        counts[b] += counts[b - 1];
    // starts_ keeps the starts, while counts goes on as the write position of each bucket and is
    // used up by the second pass.
    starts_ = counts;
    cells_.resize(starts_.back());
    for (size_t i = 0; i < cells.size(); ++i) {
        if (isWide[i])
            continue;
        const auto [c, r] = spans(cells[i]);
        for (int64_t y = r.first; y <= r.last; ++y)
            for (int64_t x = c.first; x <= c.last; ++x)
                cells_[counts[static_cast<size_t>(y * columns_ + x)]++] = static_cast<int>(i);
    }
}

void CCellGrid::Find(const CRect& area, std::vector<int>* found) const
{
    found->clear();
    if (columns_ <= 0 || rows_ <= 0)
        return;
    const Span c = Columns(area.left, area.right);
    const Span r = Rows(area.top, area.bottom);
    for (int64_t y = r.first; y <= r.last; ++y) {
        const size_t row = static_cast<size_t>(y * columns_);
        // Buckets of one row lie next to each other in cells_, so a single range covers the
        // columns from first to last.
        found->insert(found->end(), cells_.begin() + starts_[row + c.first], cells_.begin() + starts_[row + c.last + 1]);
    }
    found->insert(found->end(), wide_.begin(), wide_.end());
    // A cell that reaches into several buckets was added several times; sorting brings the copies
    // together for unique and restores the index's order.
    std::sort(found->begin(), found->end());
    found->erase(std::unique(found->begin(), found->end()), found->end());
}
