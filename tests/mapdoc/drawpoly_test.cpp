// Polygons, polylines and routes: archive form, point editing, handles,
// hit tests and their looks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mapdoc/drawpoly.h"
#include "mapdoc/tables/group.h"
#include "mapengine/dialogs/fontlist.h"
#include "mapengine/geodesy.h"
#include "platform/draw/dcrecording.h"
#include "platform/persist/archiveexception.h"
#include "platform/text/cp932.h"
#include "tests/mapdoc/objectview.h"
#include "tests/support/testbytes.h"

namespace {

using namespace maphost;
using Points = std::vector<CPoint>;

// The base record of a figure at (10, 20, 30, -40) with an empty text,
// pen 0x0000FF style 1 width 2, brush 0x00FF00 pattern 3.
std::string BaseRecord(uint16_t flags)
{
    // The fields are position, flags, a 4 byte zero, the text's length byte, pen and brush, 37
    // bytes together. The flags are those expected in the archive, which can differ from what the
    // object held before it was stored.
    return Le(10, 4) + Le(20, 4) + Le(30, 4) + Le(static_cast<uint32_t>(-40), 4) + Le(flags, 2) + Le(0, 4) +
           std::string(1, '\0') + Le(0x0000FF, 4) + Le(1, 2) + Le(2, 2) + Le(0x00FF00, 4) + Le(3, 2);
}

// (10, -40), (30, 20), (20, 0): the points of that position.
const std::string kPointBytes = Le(10, 4) + Le(static_cast<uint32_t>(-40), 4) + Le(30, 4) + Le(20, 4) + Le(20, 4) +
                                Le(0, 4);
// The start of a first object in an MFC archive: the new-class tag FFFF, schema 0 and the name's
// length 9, followed by the 9 letters. The explicit length 6 keeps the zero bytes in the string.
const std::string kClassHeader = std::string("\xFF\xFF\x00\x00\x09\x00", 6) + "CDrawPoly";

// Points set directly: no redraw, no document.
void SetPoints(CDrawPoly& obj, const Points& points, int capacity = 0)
{
    // A capacity smaller than the number of points is raised to it, so the copy below always fits.
    obj.m_allocated = std::max<int>(capacity, static_cast<int>(points.size()));
    obj.m_points = std::make_unique<CPoint[]>(obj.m_allocated);
    std::copy(points.begin(), points.end(), obj.m_points.get());
    obj.m_count = static_cast<int>(points.size());
    // Position and centre are derived from the points and would keep their old values without this
    // call. The null argument means there is no view to redraw.
    obj.RecalcBounds(nullptr);
}

// Copies the points in use and leaves out the spare slots behind m_count.
Points PointsOf(const CDrawPoly& obj) { return Points(obj.Points(), obj.Points() + obj.m_count); }

// Builds the object that BaseRecord and kPointBytes describe. Its capacity 10 differs from its 3
// points, so mixing up the two in the archive would show. The larger y is the top: the default
// points give the position (10, 20, 30, -40).
std::unique_ptr<CDrawPoly> Figure(int kind, const Points& points = {{10, -40}, {30, 20}, {20, 0}})
{
    auto obj = std::make_unique<CDrawPoly>(CRect{});
    SetPoints(*obj, points, 10);
    obj->m_polyKind = kind;
    obj->m_lineColor = 0x0000FF;
    obj->m_lineStyle = 1;
    obj->m_lineWidth = 2;
    obj->m_fillColor = 0x00FF00;
    obj->m_fillPattern = 3;
    return obj;
}

std::unique_ptr<CDrawPoly> Load(const std::string& bytes)
{
    // Reads one object and expects it to use up every byte, so a record with too much at its end
    // fails even when the fields are right.
    CArchive ar(CArchive::load, bytes);
    std::unique_ptr<CObject> loaded(ar.ReadObject(RUNTIME_CLASS(CDrawObj)));
    EXPECT_EQ(ar.BytesLeft(), 0u);
    auto* obj = dynamic_cast<CDrawPoly*>(loaded.get());
    // Ownership passes to the returned pointer when the type fits. Otherwise loaded keeps the
    // object and deletes it, and the caller gets null.
    if (obj)
        loaded.release();
    return std::unique_ptr<CDrawPoly>(obj);
}

TEST(DrawPolyArchive, EachKindWithAndWithoutGroupAndName)
{
    const std::string points = Le(3, 2) + Le(10, 2) + kPointBytes;  // count, capacity, points
    // Storing sets flag 0x80 when there is a group or a name and clears it when there is neither:
    // 0x83 becomes 0x03, and 0x01 with group 2 becomes 0x81. With the flag set both fields are
    // written, the missing one as zero or as an empty string.
    const struct {
        const char* name;
        int kind;
        uint16_t flagsBefore;
        int group;
        std::string objName;
        std::string record;  // after the class header
    } cases[] = {
        {"polygon, neither, flag set", kPolyPolygon, 0x83, 0, "", BaseRecord(0x03) + Le(0, 2) + points},
        {"polyline, group only, flag clear", kPolyPolyline, 0x01, 2, "",
         BaseRecord(0x81) + Le(2, 4) + std::string(1, '\0') + Le(1, 2) + points},
        {"route, name only", kPolyRoute, 0x05, 0, "ab",
         BaseRecord(0x85) + Le(0, 4) + "\x02" "ab" + Le(2, 2) + points + Le(7, 4) + Le(450, 4)},
        {"route, neither", kPolyRoute, 0x85, 0, "", BaseRecord(0x05) + Le(2, 2) + points + Le(7, 4) + Le(450, 4)},
    };
    for (const auto& c : cases) {
        auto obj = Figure(c.kind);
        obj->m_flags = c.flagsBefore;
        obj->m_group = c.group;
        obj->m_name = c.objName;
        // These two are set for every kind, but the expected records show them after a route's
        // points alone.
        obj->m_routeReserved = 7;
        obj->m_speedX10 = 450;
        CArchive ar(CArchive::store);
        ar.WriteObject(obj.get());
        EXPECT_EQ(ar.Data(), kClassHeader + c.record) << c.name;
    }
}

TEST(DrawPolyArchive, LoadedKindsGetTheirFlagsAndRoutesTheirSpeed)
{
    // Loading adds the bits that belong to the kind to the stored ones: 0x03 for a polygon, 0x01
    // for a polyline and 0x05 for a route. A route stored with 0x02 thus comes back with 0x07.
    const struct {
        int kind;
        uint16_t stored;
        uint16_t loaded;
        std::string tail;
        // A polygon or polyline has no speed in its record and keeps the default of 300.
        int speed;
    } cases[] = {
        {kPolyPolygon, 0x00, 0x03, "", 300},
        {kPolyPolyline, 0x10, 0x11, "", 300},
        {kPolyRoute, 0x02, 0x07, Le(9, 4) + Le(120, 4), 120},
    };
    for (const auto& c : cases) {
        auto obj = Load(kClassHeader + BaseRecord(c.stored) + Le(c.kind, 2) + Le(3, 2) + Le(12, 2) + kPointBytes +
                        c.tail);
        ASSERT_NE(obj, nullptr) << c.kind;
        EXPECT_EQ(obj->m_flags, c.loaded) << c.kind;
        EXPECT_EQ(obj->m_polyKind, c.kind);
        EXPECT_EQ(obj->m_count, 3);
        // The stored capacity of 12 is kept, not cut down to the 3 points.
        EXPECT_EQ(obj->m_allocated, 12);
        EXPECT_EQ(PointsOf(*obj), (Points{{10, -40}, {30, 20}, {20, 0}}));
        EXPECT_EQ(obj->m_speedX10, c.speed);
        EXPECT_EQ(obj->m_routeReserved, c.kind == kPolyRoute ? 9 : 0);
        EXPECT_EQ(obj->m_kind, kDrawFigure);
        EXPECT_EQ(obj->m_group, 0);
        EXPECT_EQ(obj->m_name, "");
        // The middle of the box: (10 + 30) / 2 = 20 and (20 - 40) / 2 = -10.
        EXPECT_EQ(obj->m_centre, (CPoint{20, -10}));
    }
    // With 0x80 set, group and name follow the base record, ahead of the kind. A figure without
    // points loads too; the polyline's own bit turns 0x80 into 0x81.
    auto named = Load(kClassHeader + BaseRecord(0x80) + Le(5, 4) + "\x01" "x" + Le(1, 2) + Le(0, 2) + Le(0, 2));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->m_group, 5);
    EXPECT_EQ(named->m_name, "x");
    EXPECT_EQ(named->m_flags, 0x81);
    EXPECT_EQ(named->m_count, 0);
}

TEST(DrawPolyArchive, DamagedCountsAreSafe)
{
    // A capacity below the count: room for every point.
    auto small = Load(kClassHeader + BaseRecord(0) + Le(0, 2) + Le(3, 2) + Le(1, 2) + kPointBytes);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->m_allocated, 3);
    // The array is full with 3 points, so this addition has to grow it by ten, to 13.
    small->AddPoint({99, 99}, nullptr);
    EXPECT_EQ(small->m_count, 4);
    EXPECT_EQ(small->m_allocated, 13);

    // More points than the record holds: a damaged archive, nothing allocated for them.
    const std::string beyond = kClassHeader + BaseRecord(0) + Le(0, 2) + Le(0xFFFF, 2) + Le(0xFFFF, 2) + kPointBytes;
    CArchive ar(CArchive::load, beyond);
    // The delete frees the object if no exception comes, so a failing test does not leak it.
    EXPECT_THROW(delete ar.ReadObject(RUNTIME_CLASS(CDrawObj)), CArchiveException);
    // A route cut off before its speed.
    CArchive cut(CArchive::load, kClassHeader + BaseRecord(0) + Le(2, 2) + Le(3, 2) + Le(3, 2) + kPointBytes + Le(1, 4));
    // The 4 bytes after the points fill the reserved field, and the archive ends where the speed
    // should follow.
    EXPECT_THROW(delete cut.ReadObject(RUNTIME_CLASS(CDrawObj)), CArchiveException);
}

TEST(DrawPoly, NewAndClonedFigures)
{
    theGroupTable.SetDefaults();
    theGroupTable.AddGroup("g", 1, CGroup::kAll);
    // A new figure takes the current group when it is constructed. The table is shared by all
    // tests, so its defaults are restored right afterwards, and the object must still keep group
    // 1.
    theGroupTable.SetCurrent(1);
    CDrawPoly obj(CRect{0, 10, 10, 0});
    theGroupTable.SetDefaults();
    EXPECT_EQ(obj.m_group, 1);
    EXPECT_EQ(obj.m_name, CP932("*多角形ｵﾌﾞｼﾞｪｸﾄ"));
    EXPECT_EQ(obj.m_flags, 0x80);
    EXPECT_EQ(obj.m_polyKind, kPolyPolygon);
    EXPECT_EQ(obj.m_count, 0);
    EXPECT_EQ(obj.m_speedX10, 300);
    // The two constructors give different names: the longer one belongs to a figure made with a
    // rectangle, the shorter one to the default constructor.
    EXPECT_EQ(CDrawPoly().m_name, CP932("*多角形"));

    auto route = Figure(kPolyRoute);
    route->m_flags = 0x85;
    route->m_routeReserved = 4;
    route->m_speedX10 = 600;
    // There is no document for the copy to join, so the test owns it.
    std::unique_ptr<CDrawObj> copy(route->Clone(nullptr));
    auto* poly = dynamic_cast<CDrawPoly*>(copy.get());
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->m_flags, 0x85) << "a clone keeps its pen and route bits";
    EXPECT_EQ(poly->m_polyKind, kPolyRoute);
    EXPECT_EQ(PointsOf(*poly), PointsOf(*route));
    // Equal points at another address: each figure has an array of its own, so editing or deleting
    // one cannot touch the other.
    EXPECT_NE(poly->Points(), route->Points());
    EXPECT_EQ(poly->m_allocated, 10);
    EXPECT_EQ(poly->m_position, route->m_position);
    EXPECT_EQ(poly->m_routeReserved, 4);
    EXPECT_EQ(poly->m_speedX10, 600);
    EXPECT_EQ(poly->m_fillPattern, 3);
    EXPECT_EQ(poly->m_lineStyle, 1);
    EXPECT_EQ(poly->m_group, 0);
}

TEST(DrawPoly, HandlesAreThePoints)
{
    auto obj = Figure(kPolyPolyline);
    EXPECT_EQ(obj->GetHandleCount(), 3);
    const struct {
        int handle;
        CPoint point;
    } cases[] = {{1, {10, -40}}, {2, {30, 20}}, {3, {20, 0}}, {0, {10, -40}}, {4, {10, -40}}, {-7, {10, -40}}};
    // Handles count from 1, so handle 2 is m_points[1]. A number outside 1 to 3, whether 0, 4 or
    // -7, falls back to the first point instead of reading past the array.
    for (const auto& c : cases) {
        EXPECT_EQ(obj->GetHandle(c.handle), c.point) << c.handle;
        EXPECT_EQ(obj->GetHandleCursor(c.handle), Qt::ArrowCursor) << c.handle;
    }
    CDrawPoly empty(CRect{5, 6, 7, 8});
    EXPECT_EQ(empty.GetHandleCount(), 0);
    // Without a first point to fall back on, the left top corner of the position is returned.
    EXPECT_EQ(empty.GetHandle(1), (CPoint{5, 6}));
}

TEST(DrawPoly, AddingInsertingAndDeletingPoints)
{
    enum Op { kAdd, kInsert, kDelete };
    // Each case runs one operation on the starting points. The expected position shows that the
    // box follows at once, except where nothing changed.
    const struct {
        const char* name;
        int kind;
        Points start;
        Op op;
        int arg;  // handle
        CPoint point;  // for kAdd
        // A point inserted between two others lies halfway, cut to whole units: (0, 0) and (11,
        // 21) give (5, 10). After the end of an open line it continues the last segment, so (0,
        // 0), (10, 20) gives (20, 40), held at INT32_MAX if it would pass that. A polygon halves
        // its closing side instead, and after a single point the new one lies 50 right and 50
        // down.
        Points result;
        CRect position;
    } cases[] = {
        {"add", kPolyPolygon, {{0, 0}, {10, 20}}, kAdd, 0, {30, -5}, {{0, 0}, {10, 20}, {30, -5}}, {0, 20, 30, -5}},
        {"add the last point again", kPolyPolygon, {{0, 0}, {10, 20}}, kAdd, 0, {10, 20}, {{0, 0}, {10, 20}},
         {0, 20, 10, 0}},
        {"insert between", kPolyPolygon, {{0, 0}, {11, 21}, {30, 0}}, kInsert, 1, {}, {{0, 0}, {5, 10}, {11, 21}, {30, 0}},
         {0, 21, 30, 0}},
        {"insert after a polyline's end", kPolyPolyline, {{0, 0}, {10, 20}}, kInsert, 2, {},
         {{0, 0}, {10, 20}, {20, 40}}, {0, 40, 20, 0}},
        {"insert after a route's end", kPolyRoute, {{0, 0}, {10, 20}}, kInsert, 2, {}, {{0, 0}, {10, 20}, {20, 40}},
         {0, 40, 20, 0}},
        {"insert after a polygon's end: its closing side", kPolyPolygon, {{0, 0}, {10, 21}}, kInsert, 2, {},
         {{0, 0}, {10, 21}, {5, 10}}, {0, 21, 10, 0}},
        {"insert after a single point", kPolyPolyline, {{100, 100}}, kInsert, 1, {}, {{100, 100}, {150, 50}},
         {100, 100, 150, 50}},
        {"insert at no handle", kPolyPolygon, {{0, 0}, {10, 20}}, kInsert, 3, {}, {{0, 0}, {10, 20}}, {0, 20, 10, 0}},
        {"delete from three", kPolyPolygon, {{0, 0}, {10, 20}, {30, 0}}, kDelete, 2, {}, {{0, 0}, {30, 0}},
         {0, 0, 30, 0}},
        {"delete from two does nothing", kPolyPolygon, {{0, 0}, {30, 0}}, kDelete, 1, {}, {{0, 0}, {30, 0}},
         {0, 0, 30, 0}},
        {"delete at no handle", kPolyPolygon, {{0, 0}, {10, 20}, {30, 0}}, kDelete, 4, {}, {{0, 0}, {10, 20}, {30, 0}},
         {0, 20, 30, 0}},
        {"continuing at the 32-bit edge", kPolyPolyline, {{0, 0}, {INT32_MAX - 5, 0}}, kInsert, 2, {},
         {{0, 0}, {INT32_MAX - 5, 0}, {INT32_MAX, 0}}, {0, 0, INT32_MAX, 0}},
    };
    for (const auto& c : cases) {
        CDrawPoly obj(CRect{});
        // The kind has to be set before the operation, because it decides what inserting after the
        // last point does.
        obj.m_polyKind = c.kind;
        SetPoints(obj, c.start);
        switch (c.op) {
        case kAdd: obj.AddPoint(c.point, nullptr); break;
        case kInsert: obj.InsertPoint(c.arg, nullptr); break;
        case kDelete: obj.DeletePoint(c.arg, nullptr); break;
        }
        EXPECT_EQ(PointsOf(obj), c.result) << c.name;
        EXPECT_EQ(obj.m_position, c.position) << c.name;
        // The count must never pass the capacity, whichever way the operation ended.
        EXPECT_GE(obj.m_allocated, obj.m_count) << c.name;
    }
}

TEST(DrawPoly, ArraysGrowByTenUpToTheLimit)
{
    CDrawPoly obj(CRect{});
    // The first addition takes the empty array to 10 slots, which these ten points fill exactly.
    for (int i = 0; i < 10; ++i)
        obj.AddPoint({i, i}, nullptr);
    EXPECT_EQ(obj.m_allocated, 10);
    // Room is made before the point is compared with the last one, so a rejected repeat still
    // leaves the array at 20.
    obj.AddPoint({9, 9}, nullptr);
    EXPECT_EQ(obj.m_count, 10) << "the repeated point is not added";
    EXPECT_EQ(obj.m_allocated, 20) << "but the array grew";
    // Adding leaves the centre on the last point, not in the middle of the box, which would be
    // near (4, 4). RecalcBounds uses the middle.
    EXPECT_EQ(obj.m_centre, (CPoint{9, 9}));

    // Two places are left below the limit. The addition takes one and would grow the array by ten
    // past the limit, so the growth is cut; the insertion takes the other.
    Points many(CDrawPoly::kMaxPoints - 2);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {static_cast<int>(i), 0};
    SetPoints(obj, many);
    obj.AddPoint({-1, 1}, nullptr);
    EXPECT_EQ(obj.m_allocated, CDrawPoly::kMaxPoints) << "grown only up to what the archive holds";
    obj.InsertPoint(1, nullptr);
    EXPECT_EQ(obj.m_count, CDrawPoly::kMaxPoints);
    // Both calls must leave the full figure as it is. The points offered differ from their
    // neighbours, so it is the limit that stops them and not the check for repeats.
    obj.AddPoint({-2, 2}, nullptr);
    obj.InsertPoint(1, nullptr);
    EXPECT_EQ(obj.m_count, CDrawPoly::kMaxPoints) << "no point beyond the limit";
    EXPECT_EQ(obj.m_allocated, CDrawPoly::kMaxPoints);
    // The added point is still the last one; the insertion near the start moved it up by one
    // place.
    EXPECT_EQ(obj.m_points[CDrawPoly::kMaxPoints - 1], (CPoint{-1, 1}));

    // Stored, it reads back whole.
    CArchive ar(CArchive::store);
    ar.WriteObject(&obj);
    auto loaded = Load(ar.Data());
    ASSERT_NE(loaded, nullptr);
    // The archive has 2 bytes for the count, so a figure at the limit must come back without its
    // number being cut.
    EXPECT_EQ(loaded->m_count, CDrawPoly::kMaxPoints);
    EXPECT_EQ(loaded->m_points[CDrawPoly::kMaxPoints - 1], (CPoint{-1, 1}));
}

TEST(DrawPoly, MovingPointsAndTheWhole)
{
    const struct {
        const char* name;
        int handle;
        CPoint to;
        Points result;
        CRect position;
    } cases[] = {
        {"inner point", 2, {15, 50}, {{0, 0}, {15, 50}, {30, 10}}, {0, 50, 30, 0}},
        {"out of the box", 1, {-10, -10}, {{-10, -10}, {10, 20}, {30, 10}}, {-10, 20, 30, -10}},
        {"no such handle", 4, {99, 99}, {{0, 0}, {10, 20}, {30, 10}}, {0, 20, 30, 0}},
    };
    // Moving a handle changes one point and then derives the box again. In the second case the
    // left bottom corner follows to (-10, -10), while an unknown handle changes neither points nor
    // box.
    for (const auto& c : cases) {
        CDrawPoly obj(CRect{});
        SetPoints(obj, {{0, 0}, {10, 20}, {30, 10}});
        obj.MoveHandleTo(c.handle, c.to, nullptr);
        EXPECT_EQ(PointsOf(obj), c.result) << c.name;
        EXPECT_EQ(obj.m_position, c.position) << c.name;
    }
    CDrawPoly obj(CRect{});
    SetPoints(obj, {{0, 0}, {10, 20}, {30, 10}});
    // The new rectangle has the old one's size, 30 by 20, so this is a pure shift and every point
    // moves by the same amount.
    obj.MoveTo(CRect{100, 220, 130, 200}, nullptr);  // by (100, 200)
    EXPECT_EQ(PointsOf(obj), (Points{{100, 200}, {110, 220}, {130, 210}}));
    EXPECT_EQ(obj.m_position, (CRect{100, 220, 130, 200}));
    // After a move the centre is the middle of the new box: (100 + 130) / 2 = 115 and (220 + 200)
    // / 2 = 210.
    EXPECT_EQ(obj.m_centre, (CPoint{115, 210}));
}

TEST(DrawPoly, IntersectsByShape)
{
    // A probe one unit wide and high stands for a click. Its top is the smaller y, while the bands
    // below have the larger y as top; both forms must work.
    auto at = [](int x, int y) { return CRect{x, y, x + 1, y + 1}; };
    const Points triangle{{0, 0}, {1000, 0}, {500, 1000}};
    const Points bend{{0, 0}, {1000, 0}, {1000, 1000}};  // an L: the region closes it
    const Points straight{{0, 0}, {500, 500}, {1000, 1000}};
    const Points large{{0, 0}, {400000, 0}, {200000, 300000}};
    // This box is wider and higher than a 32-bit int can express, so differences taken in int
    // would overflow.
    const Points huge{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    // From three points on, the shape decides. The edge of the triangle passes (100, 200), so
    // (100, 900) misses although it lies in the box. With one or two points the box decides, and
    // for a line the probe may be slightly off: 4 units still hit, 6 do not.
    const struct {
        const char* name;
        int kind;
        const Points points;
        CRect probe;
        bool hit;
    } cases[] = {
        {"inside a polygon", kPolyPolygon, triangle, at(500, 300), true},
        {"outside a polygon, inside its box", kPolyPolygon, triangle, at(100, 900), false},
        {"far away", kPolyPolygon, triangle, at(50000, 50000), false},
        {"inside the bend of a polyline", kPolyPolyline, bend, at(800, 300), true},
        {"beyond the bend's closing side", kPolyPolyline, bend, at(200, 800), false},
        {"on a vertex of a shape without area", kPolyRoute, straight, at(500, 500), true},
        {"between the vertices of a shape without area", kPolyRoute, straight, at(250, 250), false},
        {"rubber band over the figure", kPolyPolygon, triangle, CRect{-10, 1100, 2000, 500}, true},
        {"band beside it", kPolyPolygon, triangle, CRect{1001, 1100, 2000, -10}, false},
        {"two points, horizontal, near", kPolyPolyline, {{0, 100}, {1000, 100}}, at(500, 104), true},
        {"two points, horizontal, far", kPolyPolyline, {{0, 100}, {1000, 100}}, at(500, 106), false},
        {"two points, vertical, near", kPolyPolyline, {{100, 0}, {100, 1000}}, at(96, 500), true},
        {"two points, diagonal: its box", kPolyPolyline, {{0, 0}, {1000, 1000}}, at(900, 100), true},
        {"one point, on it", kPolyPolyline, {{5, 5}}, at(5, 5), true},
        {"one point, beside it", kPolyPolyline, {{5, 5}}, at(6, 5), false},
        {"large, inside after scaling", kPolyPolygon, large, at(200000, 100000), true},
        {"large, outside after scaling", kPolyPolygon, large, at(20000, 200000), false},
        {"huge, inside", kPolyPolygon, huge, at(1000000, 0), true},
        {"huge, outside", kPolyPolygon, huge, at(-1000000, 1000000), false},
        {"huge, everything", kPolyPolygon, huge, CRect{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}, true},
    };
    for (const auto& c : cases) {
        CDrawPoly obj(CRect{});
        obj.m_polyKind = c.kind;
        // SetPoints also derives the position, which the hit test needs beside the points.
        SetPoints(obj, c.points);
        EXPECT_EQ(obj.Intersects(c.probe), c.hit) << c.name;
    }
}

using DrawPolyInView = ObjectViewTest;

// The three channels differ, so the results of mixing can be told apart: inverted it is 7F 3F 0F,
// and ANDed with pure red it is 80 00 00.
QImage Grey(int w = 200, int h = 150)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(0x80, 0xC0, 0xF0));
    return image;
}

// Takes the image by value, so a caller can draw on an earlier result and still have that result
// to compare with.
QImage DrawnOnGrey(CDrawPoly& obj, CPlennaProView* view, bool selected, QImage image = Grey())
{
    CDC dc(image);
    // Drawing skips a figure outside the clip box, so the whole image is set as the box.
    dc.SetClipBox({0, 0, 200, 150});
    obj.Draw(&dc, view, selected);
    // Draw changes the raster operation and background mode for itself and must restore both, or
    // whatever is drawn next would be affected.
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    dc.Flush();
    return image;
}

class DrawPolyLook : public DrawPolyInView {
protected:
    void SetUp() override
    {
        DrawPolyInView::SetUp();
        // Group table and font list are shared by all tests. The groups start from their defaults,
        // and the list gets one face, which the route labels are expected to use.
        theGroupTable.SetDefaults();
        view->SetLevel(5);
        LOGFONT gothic;
        SetFaceName(gothic, CP932("ＭＳ ゴシック"));
        theFontList.SetFaces({gothic});
    }
    void TearDown() override
    {
        // Emptied again so that no later test finds this face.
        theFontList.SetFaces({});
        DrawPolyInView::TearDown();
    }
    // A triangle over most of the view's area.
    Points Triangle() const
    {
        // The base lies on the lower edge of the area and the tip in the middle of the upper one,
        // which gives the pixel tests a level side to look at.
        return {{kArea.left, kArea.bottom}, {kArea.right, kArea.bottom}, {(kArea.left + kArea.right) / 2, kArea.top}};
    }
    CPoint Centroid() const
    {
        const Points t = Triangle();
        // The corners are mapped first and averaged in pixels. The average of three corners always
        // lies inside the triangle.
        const CPoint a = view->MapToClient(t[0]), b = view->MapToClient(t[1]), c = view->MapToClient(t[2]);
        return {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
    }
};

TEST_F(DrawPolyLook, PolygonMasksTheMapAndPolylineLeavesItsInside)
{
    const QRgb grey = qRgb(0x80, 0xC0, 0xF0);
    const struct {
        const char* name;
        int kind;
        int pattern;
        QRgb inside;
    } cases[] = {
        {"solid polygon", kPolyPolygon, 11, qRgb(0x80, 0, 0)},  // the map ANDed with red
        {"empty pattern", kPolyPolygon, 4, grey},
        {"pattern from a file beyond the twelve: solid", kPolyPolygon, 300, qRgb(0x80, 0, 0)},
        {"polyline", kPolyPolyline, 11, grey},
    };
    for (const auto& c : cases) {
        CDrawPoly obj(CRect{});
        obj.m_polyKind = c.kind;
        SetPoints(obj, Triangle());
        obj.m_fillPattern = c.pattern;
        // Colours have red in the lowest byte, so 0x0000FF is red, while the pixels read back have
        // it in the highest.
        obj.m_fillColor = 0x0000FF;
        obj.m_lineColor = 0;
        obj.m_lineWidth = 1;
        obj.m_lineStyle = 77;  // beyond the pens: solid
        const QImage image = DrawnOnGrey(obj, view, false);
        const CPoint mid = Centroid();
        EXPECT_EQ(image.pixel(mid.x, mid.y), c.inside) << c.name;
        // The middle of the base is far from both corners, so the row tested there holds the
        // outline alone. With a pen one pixel wide, the second row below must still be the map.
        const CPoint a = view->MapToClient(Triangle()[0]), b = view->MapToClient(Triangle()[1]);
        EXPECT_EQ(image.pixel((a.x + b.x) / 2, a.y), qRgb(0, 0, 0)) << c.name << ": the black base line";
        EXPECT_EQ(image.pixel((a.x + b.x) / 2, a.y + 2), grey) << c.name << ": outside untouched";
        // An unknown pattern or style is replaced for drawing only. The figure keeps its number,
        // so saving does not lose what the file held.
        EXPECT_EQ(obj.m_fillPattern, c.pattern);
        EXPECT_EQ(obj.m_lineStyle, 77);
    }
}

TEST_F(DrawPolyLook, DragOutlineIsUndoneByTheNextDraw)
{
    for (int kind : {kPolyPolygon, kPolyPolyline, kPolyRoute}) {
        CDrawPoly obj(CRect{});
        obj.m_polyKind = kind;
        SetPoints(obj, Triangle());
        obj.m_lineWidth = 2;
        // With the mouse captured, a selected figure is drawn as an inverting outline. Drawing it
        // a second time on the first image must bring back the original.
        view->SetCapture();
        const QImage once = DrawnOnGrey(obj, view, true);
        const QImage twice = DrawnOnGrey(obj, view, true, once);
        // Released before the checks, so that the capture does not last into the next kind or the
        // next test.
        CWnd::ReleaseCapture();
        // Without this check the next one would also pass if nothing had been drawn at all.
        EXPECT_NE(once, Grey()) << kind;
        EXPECT_EQ(twice, Grey()) << "every pixel restored, kind " << kind;
        const CPoint a = view->MapToClient(Triangle()[0]), b = view->MapToClient(Triangle()[1]);
        // The pen is 2 pixels wide and also covers the row above the mapped line, so the row at
        // a.y - 1 is inverted as well.
        EXPECT_EQ(once.pixel((a.x + b.x) / 2, a.y - 1), qRgb(0x7F, 0x3F, 0x0F)) << "inverted, kind " << kind;
    }
}

TEST_F(DrawPolyLook, RouteMarksItsPointsAndLabelsItsSegments)
{
    // From a, a segment of the longest whole step east within 1 km, then
    // one of about 2.5 km toward the south-east and a short one.
    const CPoint a{kArea.left + 60000, (kArea.top + kArea.bottom) / 2 + 60000};
    CPoint b = a;
    // Moves b east while the next step stays within 1 km. The segment therefore ends at most 1 km
    // long and, as checked below, above 0.9995 km, which rounds to "1000m" and is still labelled
    // in metres.
    while (GeoDistance(a.x, a.y, b.x + 1, b.y) <= 1)
        ++b.x;
    const CPoint c{b.x + 6300, b.y - 6300};
    const CPoint d{c.x + 700, c.y};
    ASSERT_GT(GeoDistance(a.x, a.y, b.x, b.y), 0.9995);
    const double bc = GeoDistance(b.x, b.y, c.x, c.y);
    // Between 2.45 and 2.55 km the label rounds to 2.5, so the expected text does not depend on
    // the exact distance.
    ASSERT_GT(bc, 2.45);
    ASSERT_LT(bc, 2.55);
    // Above 100 metres the number has three digits, which the width of 4 pads with one space.
    ASSERT_GT(GeoDistance(c.x, c.y, d.x, d.y), 0.1);

    CDrawPoly obj(CRect{});
    obj.m_polyKind = kPolyRoute;
    SetPoints(obj, {a, b, c});
    obj.AddPoint(d, nullptr);
    obj.m_fillColor = 0x0000FF;
    obj.m_lineColor = 0;
    obj.m_lineWidth = 1;
    QImage image = Grey();
    {
        CRecordingDC dc(image);
        dc.SetClipBox({0, 0, 200, 150});
        obj.Draw(&dc, view, false);
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
        dc.Flush();
        std::vector<std::string> labels;
        std::vector<CPoint> at, dots;
        // Labels and circles are gathered in the order they were drawn, so the lists below check
        // the order of segments and points too.
        for (const DrawRecord& r : dc.Records()) {
            if (r.call == "TextOut") {
                labels.push_back(r.text);
                at.push_back({r.args[0], r.args[1]});
                EXPECT_EQ(r.fontFace, CP932("ＭＳ ゴシック"));
                EXPECT_EQ(r.textColor, 0x0000FFu);
                EXPECT_EQ(r.bkMode, TRANSPARENT);
            }
            if (r.call == "Ellipse")
                dots.push_back({r.args[2] - r.args[0], r.args[3] - r.args[1]});
        }
        const double cd = GeoDistance(c.x, c.y, d.x, d.y) * 1000;
        char shortLabel[16];
        std::snprintf(shortLabel, sizeof shortLabel, "%4.0fm", cd);
        EXPECT_EQ(labels, (std::vector<std::string>{"1000m", "  2.5km", shortLabel}));
        EXPECT_EQ(std::string(shortLabel).size(), 5u);
        const CPoint cc = view->MapToClient(c);
        ASSERT_EQ(at.size(), 3u);
        // The second label belongs to the segment from b to c and stands at its end point c, 4
        // pixels right and down.
        EXPECT_EQ(at[1], (CPoint{cc.x + 4, cc.y + 4}));
        EXPECT_EQ(dots, (std::vector<CPoint>{{12, 12}, {8, 8}, {8, 8}, {8, 8}}));
    }
    // The start's circle and the dots in the fill colour, the label's text below right.
    const CPoint ca = view->MapToClient(a), cc = view->MapToClient(c);
    // Four pixels left of the start lies within its radius of 6, but at the rim of an ordinary dot
    // with radius 4.
    EXPECT_EQ(image.pixel(ca.x - 4, ca.y - 1), qRgb(0xFF, 0, 0)) << "the start circle";
    EXPECT_EQ(image.pixel(cc.x - 1, cc.y - 1), qRgb(0xFF, 0, 0)) << "a dot";
    // The letters' exact shape depends on the font, so the test counts pixels in the text colour.
    // The area begins right of the dot at c, which has the same colour.
    int text = 0;
    for (int y = cc.y + 4; y < cc.y + 20; ++y)
        for (int x = cc.x + 6; x < cc.x + 60 && x < 200; ++x)
            text += image.pixel(x, y) == qRgb(0xFF, 0, 0);
    EXPECT_GT(text, 10) << "the label is drawn";
}

TEST_F(DrawPolyLook, TrackerMarksEveryPoint)
{
    CDrawPoly obj(CRect{});
    SetPoints(obj, Triangle());
    QImage image = Grey();
    {
        CDC dc(image);
        dc.SetClipBox({0, 0, 200, 150});
        obj.DrawTracker(&dc, kTrackerSelected, view);
        dc.Flush();
    }
    int inverted = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            inverted += image.pixel(x, y) == qRgb(0x7F, 0x3F, 0x0F);
    // Each of the three points gets a square of 7 x 7 = 49 inverted pixels, reaching 3 pixels to
    // every side. The sum also shows that nothing else was drawn and that no square was cut off or
    // overlapped.
    EXPECT_EQ(inverted, 3 * 49);
    for (const CPoint& p : Triangle()) {
        const CPoint c = view->MapToClient(p);
        EXPECT_EQ(image.pixel(c.x - 3, c.y - 3), qRgb(0x7F, 0x3F, 0x0F));
        EXPECT_EQ(image.pixel(c.x + 3, c.y + 3), qRgb(0x7F, 0x3F, 0x0F));
    }
}

TEST_F(DrawPolyLook, HiddenOrOutsideTheClipNothingIsDrawn)
{
    const int hidden = theGroupTable.AddGroup("hidden", 1, CGroup::kAll & ~CGroup::kVisible);
    CDrawPoly obj(CRect{});
    SetPoints(obj, Triangle());
    obj.m_fillPattern = 11;
    obj.m_fillColor = 0;
    // The value AddGroup returned, less one, is the index by which an object refers to the group.
    obj.m_group = hidden - 1;
    // A hidden group wins over selection: not even the selected figure leaves a mark.
    EXPECT_EQ(DrawnOnGrey(obj, view, true), Grey());
    obj.m_group = 0;
    QImage image = Grey();
    {
        CRecordingDC dc(image);
        // The box covers just the corner of the image, away from the triangle, so Draw must return
        // before it makes a single drawing call.
        dc.SetClipBox({0, 0, 5, 5});
        obj.Draw(&dc, view, false);
        EXPECT_TRUE(dc.Records().empty());
    }
    // A horizontal polyline has an empty box and is still drawn.
    const int y = (kArea.top + kArea.bottom) / 2;
    obj.m_polyKind = kPolyPolyline;
    obj.m_lineColor = 0;
    obj.m_lineWidth = 1;
    SetPoints(obj, {{kArea.left, y}, {kArea.right, y}});
    const QImage line = DrawnOnGrey(obj, view, false);
    int black = 0;
    for (int x = 0; x < 200; ++x)
        black += line.pixel(x, view->MapToClient({kArea.left, y}).y) == qRgb(0, 0, 0);
    EXPECT_GT(black, 50);
    // Removes the hidden group from the shared table again, for tests that do not reset it
    // themselves.
    theGroupTable.SetDefaults();
}

}  // namespace
