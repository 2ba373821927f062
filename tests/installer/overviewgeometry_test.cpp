/*
 * Checks the arithmetic between overview pixels and map coordinates: snapping a selection to mesh
 * cells, converting points, limiting a drag to the picture and rescaling its band. Map y grows to
 * the north while view y grows downwards, so in a map rectangle top is greater than bottom. The
 * later tests chain the steps: DragBand gives a band inside the picture, and SnapBand turns it
 * into whole cells and the band that covers them.
 */
#include "installer/overviewgeometry.h"

#include <gtest/gtest.h>

namespace {

// The north-west corner of the frame in hundredths of a second of arc. Cells are counted from
// here, each 45000 wide and 30000 high, which is 7'30" by 5'.
constexpr int32_t kWest = 44145000;
constexpr int32_t kNorth = 16470000;

struct SnapCase {
    const char* name;
    CRect selection;
    CRect snapped;
};

TEST(OverviewGeometry, SnapsEdgesToMeshBoundaries)
{
    // Left and top go back to the boundary at or before them, right and bottom on to the next one
    // beyond. 450100 / 45000 = 10.002 gives column 10 with the edges 450000 and 495000, while a
    // right edge at exactly 495000 goes on to 540000. So even an empty selection covers one cell.
    const SnapCase cases[] = {
        {"inside one cell",
         {kWest + 450100, kNorth - 90100, kWest + 450200, kNorth - 90200},
         {kWest + 450000, kNorth - 90000, kWest + 495000, kNorth - 120000}},
        {"left and top on a boundary stay",
         {kWest + 450000, kNorth - 90000, kWest + 450001, kNorth - 90001},
         {kWest + 450000, kNorth - 90000, kWest + 495000, kNorth - 120000}},
        {"right and bottom on a boundary add a cell",
         {kWest + 450100, kNorth - 90100, kWest + 495000, kNorth - 120000},
         {kWest + 450000, kNorth - 90000, kWest + 540000, kNorth - 150000}},
        {"several cells",
         {kWest + 1, kNorth - 1, kWest + 100000, kNorth - 70000},
         {kWest, kNorth, kWest + 135000, kNorth - 90000}},
        {"the frame's corner",
         {kWest, kNorth, kWest, kNorth},
         {kWest, kNorth, kWest + 45000, kNorth - 30000}},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnapToMesh(c.selection), c.snapped);
    }
}

TEST(OverviewGeometry, ConvertsWithRoundingToNearest)
{
    const OverviewScale scale{kOverviewFrame, 1888, 1698};
    // 100 * 11295000 / 1888 = 598252.1; 100 * 7830000 / 1698 = 461130.7
    EXPECT_EQ(scale.ViewToMap({100, 100}), (CPoint{kWest + 598252, kNorth - 461131}));
    // 585000 * 1888 / 11295000 = 97.78; 90000 * 1698 / 7830000 = 19.52
    EXPECT_EQ(scale.MapToView({kWest + 585000, kNorth - 90000}), (CPoint{98, 20}));
    // The far corner maps to the full size, one past the last pixel.
    EXPECT_EQ(scale.MapToView({kOverviewFrame.right, kOverviewFrame.bottom}), (CPoint{1888, 1698}));
}

// A click selects exactly the cell under the pointer, at every zoom.
TEST(OverviewGeometry, ClickSelectsTheCellUnderThePointer)
{
    struct ClickCase {
        const char* name;
        int divisor;
        CPoint point;
    };
    const ClickCase cases[] = {
        {"100 %, Kanto", 1, {1000, 700}},
        {"50 %, Kyushu", 2, {150, 600}},
        {"25 %, Hokkaido", 4, {380, 60}},
        {"100 %, top-left pixel", 1, {0, 0}},
        {"25 %, pixel that reaches over a boundary", 4, {18, 200}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // At 25 % the picture is 472 x 424 and a pixel is 11295000 / 472 = 23930 units wide, about
        // half a cell. Pixel 18 runs from 430741 to 454671, across the boundary at 450000; its
        // left edge decides, so the cell from 405000 to 450000 is chosen.
        const OverviewScale scale{kOverviewFrame, 1888 / c.divisor, 1698 / c.divisor};
        const SnappedBand s = SnapBand({c.point.x, c.point.y, c.point.x, c.point.y}, scale);
        const CPoint clicked = scale.ViewToMap(c.point);
        EXPECT_EQ(s.selection.right - s.selection.left, kMeshCellWidth);
        EXPECT_EQ(s.selection.top - s.selection.bottom, kMeshCellHeight);
        EXPECT_EQ((s.selection.left - kWest) % kMeshCellWidth, 0);
        EXPECT_EQ((kNorth - s.selection.top) % kMeshCellHeight, 0);
        // The west and north edges belong to the cell, the east and south edges to its neighbours.
        EXPECT_TRUE(clicked.x >= s.selection.left && clicked.x < s.selection.right);
        EXPECT_TRUE(clicked.y <= s.selection.top && clicked.y > s.selection.bottom);
        EXPECT_EQ(s.band, scale.MapToBand(s.selection));
    }
}

TEST(OverviewGeometry, DragBandStaysInsideTheOverview)
{
    struct DragCase {
        const char* name;
        CPoint anchor;
        CPoint point;
        CRect band;
    };
    // A band is held between 0 and the last pixel, 1888 - 1 = 1887 across and 1698 - 1 = 1697
    // down.
    const DragCase cases[] = {
        {"down-right", {10, 20}, {30, 40}, {10, 20, 30, 40}},
        {"up-left is normalised", {30, 40}, {10, 20}, {10, 20, 30, 40}},
        {"above and left of the picture", {30, 40}, {-15, -60}, {0, 0, 30, 40}},
        {"beyond the right and bottom", {30, 40}, {2000, 2000}, {30, 40, 1887, 1697}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DragBand(c.anchor, c.point, 1888, 1698), c.band);
    }
}

TEST(OverviewGeometry, DraggingAboveTheTopKeepsTheNorthEdgeInTheFrame)
{
    const OverviewScale scale{kOverviewFrame, 472, 424};
    const SnappedBand s = SnapBand(DragBand({100, 50}, {140, -300}, 472, 424), scale);
    EXPECT_EQ(s.selection.top, kNorth);
    EXPECT_EQ(s.band.top, 0);
}

TEST(OverviewGeometry, ZoomScalesTheBandOnTheSameCells)
{
    const OverviewScale quarter{kOverviewFrame, 1888 / 4, 1698 / 4};
    const OverviewScale full{kOverviewFrame, 1888, 1698};
    const SnappedBand s = SnapBand(DragBand({100, 100}, {130, 120}, quarter.width, quarter.height), quarter);
    const CRect scaled = ScaleBand(s.band, 4, 1);
    EXPECT_EQ(scaled, (CRect{s.band.left * 4, s.band.top * 4, s.band.right * 4, s.band.bottom * 4}));
    // Converted back at 100 % the scaled band lies on the selection's cells.
    EXPECT_EQ(SnapToMesh(full.BandToMap({scaled.left + 1, scaled.top + 1, scaled.right - 2, scaled.bottom - 2})),
              s.selection);
    EXPECT_EQ(ScaleBand(scaled, 1, 2), (CRect{s.band.left * 2, s.band.top * 2, s.band.right * 2, s.band.bottom * 2}));
}

}  // namespace
