/*
 * Builds a cell lookup over a regular mesh and checks its answers against a plain scan of all the
 * cells. One test throws random and extreme areas at three sets of cells and demands that no
 * overlapping cell is missing. The other limits how many extra cells a small area may return.
 * Coordinates have north above south, so a rectangle's top is its larger y.
 */
#include "mapengine/cellgrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "mapengine/mapindex.h"

namespace {

MapMeshCell CellAt(int32_t west, int32_t north, int32_t east, int32_t south)
{
    MapMeshCell cell;
    cell.bounds = {west, north, east, south};
    return cell;
}

// Every cell that overlaps the area is found, once, in the index's order.
void ExpectFindsEveryOverlap(const CCellGrid& grid, const std::vector<MapMeshCell>& cells, const CRect& area)
{
    // Extra indices are accepted here: Find may return cells near the area that do not overlap it.
    // The sort check comes first because adjacent_find sees a repeat only between neighbours, and
    // binary_search needs sorted input.
    std::vector<int> found;
    grid.Find(area, &found);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end());
    for (size_t i = 0; i < cells.size(); ++i) {
        if (RectsOverlap(cells[i].bounds, area)) {
            EXPECT_TRUE(std::binary_search(found.begin(), found.end(), static_cast<int>(i)))
                << "cell " << i << " area " << area.left << "," << area.top << "," << area.right << "," << area.bottom;
        }
    }
}

TEST(CCellGrid, FindsEveryCellOverlappingTheArea)
{
    constexpr int32_t kW = 1000, kN = 9000, kCW = 100, kCH = 60;
    struct Case {
        const char* name;
        std::vector<MapMeshCell> cells;
    };
    std::vector<MapMeshCell> grid;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 30; ++c)
            grid.push_back(CellAt(kW + c * kCW, kN - r * kCH, kW + (c + 1) * kCW, kN - (r + 1) * kCH));
    // Off the grid: outside the bounds, spanning many buckets, shifted, inverted, empty.
    std::vector<MapMeshCell> odd = grid;
    odd.push_back(CellAt(kW - 5000, kN + 4000, kW - 4000, kN + 3000));
    // Spans -9000 to 11000 by 19000 to -1000, so it contains the whole grid and every random area
    // below.
    odd.push_back(CellAt(kW - 10000, kN + 10000, kW + 10000, kN - 10000));
    odd.push_back(CellAt(kW + 33, kN - 17, kW + 133, kN - 77));
    odd.push_back(CellAt(kW + 500, kN - 500, kW + 400, kN - 400));
    odd.push_back(CellAt(kW + 200, kN - 200, kW + 200, kN - 200));
    std::vector<MapMeshCell> few(grid.begin(), grid.begin() + 3);
    const Case cases[] = {{"regular grid", grid}, {"cells off the grid", odd}, {"three cells", few}};
    // The fixed seed repeats the same areas on each run.
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> x(kW - 2000, kW + 5000), y(kN - 3000, kN + 1000), size(0, 800);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCellGrid lookup;
        // Bounds of the regular grid only: the odd cells lie partly outside them.
        lookup.Build(c.cells, CRect{kW, kN, kW + 30 * kCW, kN - 20 * kCH}, kCW, kCH);
        for (int i = 0; i < 300; ++i) {
            const int32_t left = x(random), top = y(random);
            ExpectFindsEveryOverlap(lookup, c.cells, CRect{left, top, left + size(random), top - size(random)});
        }
        // The widest area there is: the difference between its edges does not fit in int32_t.
        ExpectFindsEveryOverlap(lookup, c.cells, CRect{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN});
    }
}

TEST(CCellGrid, FindsOnlyCellsNearASmallArea)
{
    std::vector<MapMeshCell> cells;
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c)
            cells.push_back(CellAt(c * 10, 1000 - r * 10, (c + 1) * 10, 1000 - (r + 1) * 10));
    CCellGrid lookup;
    lookup.Build(cells, CRect{0, 1000, 1000, 0}, 10, 10);
    std::vector<int> found;
    lookup.Find(CRect{502, 498, 508, 492}, &found);
    // The area lies inside row 50, column 50 (x 500 to 510, y 500 to 490), index 5050. Nine allows
    // that cell and its eight neighbours.
    EXPECT_LE(found.size(), 9u);
    EXPECT_TRUE(std::binary_search(found.begin(), found.end(), 50 * 100 + 50));
    lookup.Clear();
    // The vector still holds the earlier result, so this also shows that Find drops old contents.
    lookup.Find(CRect{502, 498, 508, 492}, &found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
