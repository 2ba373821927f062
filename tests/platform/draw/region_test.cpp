// Regions: whether a rectangle meets a polygon (alternate fill), an ellipse
// or a round rectangle, edges included.
#include "platform/draw/region.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QPolygonF>
#include <QRandomGenerator>
#include <vector>

namespace {

// Both ends belong to the box, so a single point has x0 == x1 and y0 == y1.
struct Box {
    int64_t x0, y0, x1, y1;  // closed
};

constexpr Box At(int64_t x, int64_t y) { return {x, y, x, y}; }

// Uses EXPECT because a fatal ASSERT returns without a value and cannot stand in a function that
// returns a region. After a failure the caller gets the region as creation left it.
CRegion Polygon(const std::vector<RgnPoint>& points)
{
    CRegion region;
    EXPECT_TRUE(region.CreatePolygonRgn(points.data(), points.size()));
    return region;
}

TEST(Region, PolygonsWithAlternateFill)
{
    const std::vector<RgnPoint> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // A five-pointed star drawn in one stroke: its centre lies inside twice.
    const std::vector<RgnPoint> star{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    // A square with a square hole, joined by a cut walked there and back.
    const std::vector<RgnPoint> frame{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0},
                                      {40, 40}, {40, 60}, {60, 60}, {60, 40}, {40, 40}};
    // A triangle with a spike out of it and back.
    const std::vector<RgnPoint> spike{{0, 0}, {100, 0}, {100, 50}, {200, 50}, {100, 50}, {50, 100}};
    // Three points on one line: no area.
    const std::vector<RgnPoint> straight{{0, 0}, {50, 50}, {100, 100}};
    // Two squares sharing the side x = 100: the shared side is walked twice.
    const std::vector<RgnPoint> twin{{0, 0}, {100, 0}, {100, 100}, {200, 100}, {200, 0},
                                     {100, 0}, {100, 100}, {0, 100}};
    // Alternate fill counts a point as inside when a ray from it crosses the outline an odd number
    // of times, so the star's centre is outside. An edge belongs to the region where it borders
    // area: the rim of the hole does, the spike walked there and back does not. The huge and far
    // boxes reach the ends of int64_t, where a plain difference of two coordinates would overflow.
    // The polygons are held by reference and must outlive this table.
    const struct {
        const char* name;
        const std::vector<RgnPoint>& polygon;
        Box box;
        bool meets;
    } cases[] = {
        {"inside", square, At(50, 50), true},
        {"on an edge", square, At(100, 50), true},
        {"on a corner", square, At(0, 0), true},
        {"just outside", square, At(101, 50), false},
        {"box touching from outside", square, {100, 100, 150, 150}, true},
        {"box beside", square, {101, 0, 150, 100}, false},
        {"box around it", square, {-10, -10, 200, 200}, true},
        {"box across an edge", square, {90, 40, 110, 60}, true},
        {"star point", star, At(50, 10), true},
        {"star centre, inside twice", star, At(50, 50), false},
        {"star centre box within the pentagon", star, {45, 45, 55, 55}, false},
        {"star centre box reaching the points", star, {30, 30, 70, 70}, true},
        {"frame body", frame, At(20, 50), true},
        {"frame hole", frame, At(50, 50), false},
        {"frame hole rim", frame, At(40, 50), true},
        {"on the cut, inside the body", frame, At(20, 20), true},
        {"spike, only an edge there and back", spike, At(150, 50), false},
        {"spike root box", spike, {150, 40, 160, 60}, false},
        {"triangle under the spike", spike, At(90, 40), true},
        {"straight line has no area", straight, At(50, 50), false},
        {"straight line's box", straight, {0, 0, 100, 100}, false},
        {"twin's shared side", twin, At(100, 50), true},
        {"twin's right square", twin, At(150, 50), true},
        {"huge box", square, {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX}, true},
        {"far box", square, {INT64_MAX - 5, 0, INT64_MAX, 5}, false},
    };
    for (const auto& c : cases) {
        const CRegion region = Polygon(c.polygon);
        EXPECT_EQ(region.BoxInRegion(c.box.x0, c.box.y0, c.box.x1, c.box.y1), c.meets) << c.name;
    }
}

// RectInRegion takes half-open rectangles, so x0 to x1 means the cells x0 to x1 - 1. -50 to 1 ends
// with cell 0, on the edge, while -50 to 0 ends with cell -1 and misses it.
TEST(Region, RectanglesAreTheirCells)
{
    const CRegion square = Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    EXPECT_TRUE(square.RectInRegion(100, 100, 101, 101)) << "one cell on the corner";
    EXPECT_FALSE(square.RectInRegion(101, 50, 102, 51));
    EXPECT_TRUE(square.RectInRegion(-50, 50, 1, 51)) << "its last cell on the edge";
    EXPECT_FALSE(square.RectInRegion(-50, 50, 0, 51)) << "the edge is not a cell of it";
    EXPECT_FALSE(square.RectInRegion(50, 50, 50, 60)) << "an empty rectangle";
}

TEST(Region, EllipsesAndRoundRectangles)
{
    CRegion ellipse, round, flat, flatEllipse;
    // Centre (500, 300), radii 500 and 300. The corner (99, 99) gives (401/500)^2 + (201/300)^2 =
    // 1.09, above 1 and so outside; (199, 199) gives 0.48 and is inside.
    ASSERT_TRUE(ellipse.CreateEllipticRgn(0, 0, 1000, 600));
    // A corner ellipse of 40 x 40 has radius 20 and its centre at (20, 20). (1, 1) is outside
    // because 19^2 + 19^2 = 722 exceeds 400, and (8, 8) is inside with 12^2 + 12^2 = 288.
    ASSERT_TRUE(round.CreateRoundRectRgn(1000, 600, 0, 0, 40, -40));  // any corner order and sign
    // With no height, the round rectangle still keeps the straight band between its corners, while
    // the ellipse below shrinks to nothing.
    ASSERT_TRUE(flat.CreateRoundRectRgn(0, 0, 100, 0, 16, 16));
    ASSERT_TRUE(flatEllipse.CreateEllipticRgn(0, 0, 100, 0));
    const struct {
        const char* name;
        const CRegion& region;
        Box box;
        bool meets;
    } cases[] = {
        {"ellipse centre", ellipse, At(500, 300), true},
        {"ellipse end of an axis", ellipse, At(1000, 300), true},
        {"ellipse box corner", ellipse, At(20, 20), false},
        {"ellipse band over the corner", ellipse, {0, 0, 99, 99}, false},
        {"ellipse band into it", ellipse, {0, 0, 199, 199}, true},
        {"round corner", round, At(1, 1), false},
        {"round edge", round, At(0, 300), true},
        {"round inside the corner", round, At(8, 8), true},
        {"round far corner", round, At(999, 599), false},
        {"flat round rectangle keeps its band", flat, At(50, 0), true},
        {"flat ellipse is empty", flatEllipse, At(50, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.region.BoxInRegion(c.box.x0, c.box.y0, c.box.x1, c.box.y1), c.meets) << c.name;
}

TEST(Region, CreationFailsBeyondTheLimitAndLeavesItEmpty)
{
    CRegion region;
    ASSERT_TRUE(region.CreateEllipticRgn(0, 0, 10, 10));
    // kLimit itself is already refused, in either sign. The failed call also drops the ellipse
    // held before, which is why (5, 5) no longer meets the region.
    EXPECT_FALSE(region.CreateEllipticRgn(0, 0, CRegion::kLimit, 10));
    EXPECT_FALSE(region.BoxInRegion(5, 5, 5, 5));
    const RgnPoint far[] = {{0, 0}, {-CRegion::kLimit, 0}, {0, 10}};
    EXPECT_FALSE(region.CreatePolygonRgn(far, 3));
    // Two points enclose no area, so a polygon needs at least three.
    const RgnPoint two[] = {{0, 0}, {10, 10}};
    EXPECT_FALSE(region.CreatePolygonRgn(two, 2));
    EXPECT_FALSE(region.BoxInRegion(INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX));
    // The largest coordinates still allowed.
    const int64_t big = CRegion::kLimit - 1;
    // This triangle holds the points with y <= x. (big - 1, 0) is therefore inside, and (-big + 1,
    // big - 1) is in the opposite corner.
    const RgnPoint wide[] = {{-big, -big}, {big, -big}, {big, big}};
    ASSERT_TRUE(region.CreatePolygonRgn(wide, 3));
    EXPECT_TRUE(region.BoxInRegion(big - 1, 0, big - 1, 0));
    EXPECT_FALSE(region.BoxInRegion(-big + 1, big - 1, -big + 1, big - 1));
    // A circle of radius big: (0, big) is the end of an axis and counts as inside, while the box
    // at the corner stays outside. Squares of such coordinates are where lost precision or
    // overflow would show.
    ASSERT_TRUE(region.CreateEllipticRgn(-big, -big, big, big));
    EXPECT_TRUE(region.BoxInRegion(0, big, 0, big));
    EXPECT_FALSE(region.BoxInRegion(big - 1, big - 1, big, big));
}

// Random polygons (self-crossing ones too) against Qt's odd-even fill,
// leaving out boxes within half a unit of the outline.
TEST(Region, PolygonsAgreeWithQtAwayFromTheOutline)
{
    // The fixed seed makes each run test the same polygons, so a reported case number can be
    // reproduced.
    QRandomGenerator random(109);
    int compared = 0, inside = 0;
    for (int i = 0; i < 4000; ++i) {
        // The upper bound is exclusive, so a polygon has 3 to 8 points.
        const int n = random.bounded(3, 9);
        std::vector<RgnPoint> points;
        QPolygonF polygon;
        for (int k = 0; k < n; ++k) {
            const int x = random.bounded(-1000, 1000), y = random.bounded(-1000, 1000);
            points.push_back({x, y});
            polygon << QPointF(x, y);
        }
        // Closes the outline for Qt. The region gets the points without the repeated first one and
        // has to close it itself.
        polygon << polygon.first();
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addPolygon(polygon);
        const int x0 = random.bounded(-1100, 1100), y0 = random.bounded(-1100, 1100);
        const int x1 = x0 + random.bounded(2, 200), y1 = y0 + random.bounded(2, 200);
        // The box shrunk and grown by half a unit on each side: 10 to 12 becomes 10.5 to 11.5 and
        // 9.5 to 12.5. The sides are at least 2 long, so the shrunk box keeps a positive size.
        const bool inner = path.intersects(QRectF(x0 + 0.5, y0 + 0.5, x1 - x0 - 1.0, y1 - y0 - 1.0));
        const bool outer = path.intersects(QRectF(x0 - 0.5, y0 - 0.5, x1 - x0 + 1.0, y1 - y0 + 1.0));
        // The tested box lies between the two, so when both give the same answer it must give that
        // answer too. When they differ, the outline runs through the margin and the case is
        // skipped.
        if (inner != outer)
            continue;
        ++compared;
        inside += inner;
        CRegion region;
        ASSERT_TRUE(region.CreatePolygonRgn(points.data(), points.size()));
        ASSERT_EQ(region.BoxInRegion(x0, y0, x1, y1), inner)
            << "case " << i << " box " << x0 << "," << y0 << " " << x1 << "," << y1;
    }
    // Guards against a run that proves little: most cases must survive the skip, and both answers
    // must occur more than 500 times.
    EXPECT_GT(compared, 3000);
    EXPECT_GT(inside, 500);
    EXPECT_LT(inside, compared - 500);
}

}  // namespace
