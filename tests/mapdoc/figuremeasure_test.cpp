/*
 * Checks the texts that report the sizes of map figures and the times and exports of routes, by
 * comparing whole CP932 strings with expected ones. Tables of cases run in loops, and a failure
 * prints the name or value of its case. Sizes are given in map units and picked so that results
 * land just beside a limit or on a round number, which makes the choice of unit and the rounding
 * visible. PolygonArea is also called directly, because the finished text rounds away small
 * differences.
 */
#include "mapdoc/figuremeasure.h"
#include "mapdoc/routetexts.h"
#include "platform/text/cp932.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// 139 E, 35 N. One unit north-south is 1.83532 / 6000 km; 3269 units are
// about 1 km there, 3991 units east-west about 1 km.
constexpr int X0 = 139 * 360000;
constexpr int Y0 = 35 * 360000;

// Literals here are UTF-8 while the tested functions return CP932, so an expectation is converted
// before it is compared byte for byte.
std::string U(const char* utf8) { return Utf8ToCp932(utf8); }

// A rectangle dx units east and dy units south of the corner.
CRect Box(int dx, int dy) { return CRect{X0, Y0, X0 + dx, Y0 - dy}; }

// Areas step through m2, ten thousands of m2 and km2: 798 by 327 units are 0.2 by 0.1 km, so 20000
// m2, printed as 2 of the middle unit. The 50 m square gives 2499 and not 2500 because whole units
// only come near 50 m: 163 units are 49.86 m and 200 units are 50.11 m.
TEST(FigureMeasure, RectangleTexts)
{
    struct Case {
        const char* name;
        // The corners may come in either order. When top lies south of bottom, the width is
        // measured about 0.027 degrees further south, where a degree of longitude is longer, so
        // the same 15964 units give 4001 m in place of 4000 m.
        CRect position;
        const char* text;
    };
    const Case cases[] = {
        {"3 km by 4 km: sides in metres, area in km2", Box(15964, 9808),
         "距離(縦/横) =3000m/4000m\r\n面積=約   12平方km\r\n(面積は概算です)"},
        {"200 m by 100 m: ten thousands of m2", Box(798, 327),
         "距離(縦/横) = 100m/ 200m\r\n面積=約   2万平方m\r\n(面積は概算です)"},
        {"50 m by 50 m: m2", Box(200, 163), "距離(縦/横) =  50m/  50m\r\n面積=約 2499平方m\r\n(面積は概算です)"},
        {"150 km by 100 km: sides in km", Box(598650, 326922),
         "距離(縦/横) =  100km/  150km\r\n面積=約15000平方km\r\n(面積は概算です)"},
        {"one side beyond 5 km puts both in km", Box(3991, 16346),
         "距離(縦/横) =    5km/    1km\r\n面積=約    5平方km\r\n(面積は概算です)"},
        {"drawn bottom-up: the width is taken at the south edge", CRect{X0 + 15964, Y0 - 9808, X0, Y0},
         "距離(縦/横) =3000m/4001m\r\n面積=約   12平方km\r\n(面積は概算です)"},
        {"a point", Box(0, 0), "距離(縦/横) =   0m/   0m\r\n面積=約    0平方m\r\n(面積は概算です)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectMeasureText(c.position), U(c.text)) << c.name;
}

// The unit is chosen before rounding: 16345 units are 4.9997 km and print as 5000m, while 16346
// units are 5.00003 km and print as 5km. The last case runs north, opposite to the others, and
// must still give a positive length.
TEST(FigureMeasure, LineTexts)
{
    struct Case {
        const char* name;
        CRect position;  // from (left, top) to (right, bottom)
        const char* text;
    };
    const Case cases[] = {
        {"just under 5 km in metres", Box(0, 16345), "2点間の距離 =5000m"},
        {"just over 5 km in km", Box(0, 16346), "2点間の距離 =    5km"},
        {"6 km", Box(0, 19615), "2点間の距離 =    6km"},
        {"a diagonal of 3 and 4 km", Box(15964, 9808), "2点間の距離 =    5km"},
        {"1 km north", CRect{X0, Y0, X0, Y0 + 3269}, "2点間の距離 =1000m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineMeasureText(c.position), U(c.text)) << c.name;
}

TEST(FigureMeasure, EllipseTexts)
{
    struct Case {
        const char* name;
        // Half of the box, hence the doubling in the loop below. The area is pi times both radii:
        // 0.2 and 0.3 km give about 188500 m2, which rounds to 19 ten thousands.
        int rx;  // units east-west, north-south
        int ry;
        const char* text;
    };
    const Case cases[] = {
        {"radii 1 and 2 km", 7982, 3269, "半径(南北/東西) =1000m/2000m\r\n面積=約    6ｋ㎡"},
        {"radii 6 and 10 km", 39909, 19615, "半径(南北/東西) =    6km/   10km\r\n面積=約  189ｋ㎡"},
        {"radii 200 and 300 m", 1197, 654, "半径(南北/東西) = 200m/ 300m\r\n面積=約  19万㎡"},
        {"radii of 50 m", 200, 163, "半径(南北/東西) =  50m/  50m\r\n面積=約 7850㎡"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EllipseMeasureText(Box(2 * c.rx, 2 * c.ry)), U(c.text)) << c.name;
}

TEST(FigureMeasure, PolygonAreaIsTheSameEitherWayAndSidesExcludeTheClosingOne)
{
    // A right triangle of 3 km (south) and 4 km (east): its closing side,
    // the 5 km diagonal, is not in the length.
    const std::vector<CPoint> forth = {{X0, Y0}, {X0, Y0 - 9808}, {X0 + 15958, Y0 - 9808}};
    const std::vector<CPoint> back(forth.rbegin(), forth.rend());
    // The right angle is the middle point in both directions, so the counted sides are the same
    // two legs, 3 + 4 = 7 km, and the area is 3 * 4 / 2 = 6 km2.
    const std::string expected = U("3点/周囲の長さ =    7km\r\n面積=約    6ｋ㎡\r\n(ねじれのある場合正しくありません)");
    EXPECT_EQ(PolyMeasureText(3, forth.data(), true), expected);
    EXPECT_EQ(PolyMeasureText(3, back.data(), true), expected);
    EXPECT_NEAR(PolygonArea(3, forth.data()), 6.0, 0.02);
    EXPECT_NEAR(PolygonArea(3, forth.data()), PolygonArea(3, back.data()), 1e-9);

    // A square of 1 km, and a dart of 2 km2 less 1 km2: its second fan
    // triangle turns the other way and is subtracted.
    const std::vector<CPoint> square = {{X0, Y0}, {X0 + 3991, Y0}, {X0 + 3991, Y0 - 3269}, {X0, Y0 - 3269}};
    EXPECT_NEAR(PolygonArea(4, square.data()), 1.0, 0.01);
    const std::vector<CPoint> dart = {{X0, Y0}, {X0 + 2 * 3991, Y0 - 3269}, {X0, Y0 - 2 * 3269}, {X0 + 3991, Y0 - 3269}};
    // Reversed, the fan starts at the notch and both its triangles turn the same way, 0.5 + 0.5
    // km2, while the forward fan gives 2 - 1. The two sums must agree.
    const std::vector<CPoint> dartBack(dart.rbegin(), dart.rend());
    EXPECT_NEAR(PolygonArea(4, dart.data()), 1.0, 0.02);
    EXPECT_NEAR(PolygonArea(4, dartBack.data()), PolygonArea(4, dart.data()), 1e-6);
}

// The length follows the path as drawn: 3000 units out and 2000 back make 5000 units, or 1529 m,
// though the ends lie only 1000 apart. Two points form no triangle at all, so their area is zero
// too.
TEST(FigureMeasure, FlatOrTinyPolygonsHaveNoAreaAndNeverNaN)
{
    struct Case {
        const char* name;
        std::vector<CPoint> points;
        const char* text;
    };
    const Case cases[] = {
        {"collinear along a meridian", {{X0, Y0}, {X0, Y0 - 1000}, {X0, Y0 - 3000}},
         "3点/周囲の長さ = 918m\r\n面積=約    0㎡\r\n(ねじれのある場合正しくありません)"},
        {"collinear and back", {{X0, Y0}, {X0, Y0 - 3000}, {X0, Y0 - 1000}},
         "3点/周囲の長さ =1529m\r\n面積=約    0㎡\r\n(ねじれのある場合正しくありません)"},
        {"one point three times", {{X0, Y0}, {X0, Y0}, {X0, Y0}},
         "3点/周囲の長さ =   0m\r\n面積=約    0㎡\r\n(ねじれのある場合正しくありません)"},
        {"two points", {{X0, Y0}, {X0, Y0 - 3269}},
         "2点/周囲の長さ =1000m\r\n面積=約    0㎡\r\n(ねじれのある場合正しくありません)"},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.points.size());
        EXPECT_EQ(PolyMeasureText(n, c.points.data(), true), U(c.text)) << c.name;
        EXPECT_EQ(PolygonArea(n, c.points.data()), 0.0) << c.name;
    }
    // Points in a straight line of the map off the meridians, and a
    // segment doubled back on a parallel: a sliver at most, never NaN.
    const std::vector<CPoint> slant = {{X0, Y0}, {X0 + 30000, Y0 - 20000}, {X0 + 60000, Y0 - 40000}};
    const std::vector<CPoint> folded = {{X0, Y0}, {X0 + 50000, Y0}, {X0 + 20000, Y0}};
    // These cannot be held to an exact zero like the cases above: a degree of longitude shrinks
    // northward, so points in line by their coordinates are not quite in line on the ground.
    for (const auto* points : {&slant, &folded}) {
        const double a = PolygonArea(3, points->data());
        EXPECT_FALSE(std::isnan(a));
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 0.1);
        EXPECT_EQ(PolyMeasureText(3, points->data(), true).find("nan"), std::string::npos);
    }
}

// With the last argument false, neither the area nor the warning about twisted shapes is added.
// The length changes from metres to km as it does for a single line.
TEST(FigureMeasure, PolylineShowsItsLengthOnly)
{
    const std::vector<CPoint> points = {{X0, Y0}, {X0, Y0 - 3269}, {X0 + 3991, Y0 - 3269}};
    EXPECT_EQ(PolyMeasureText(3, points.data(), false), U("3点/周囲の長さ =2000m"));
    const std::vector<CPoint> longer = {{X0, Y0}, {X0, Y0 - 19615}};
    EXPECT_EQ(PolyMeasureText(2, longer.data(), false), U("2点/周囲の長さ =    6km"));
}

TEST(RouteTexts, TimeText)
{
    struct Case {
        const char* name;
        double km;
        int speed;
        const char* text;
    };
    // The 5 km limit itself belongs to the km form, which keeps one decimal here. Minutes are cut,
    // not rounded: 4.999 km at 60 km/h take 4.999 minutes and show 4. The huge case needs 6e13
    // minutes, far above the 32-bit range.
    const Case cases[] = {
        {"10 km at 30 km/h", 10, 30, "距離: 10.0km/約20分かかります"},
        {"10 km at 4 km/h", 10, 4, "距離: 10.0km/約2時間30分かかります"},
        {"4.999 km in metres", 4.999, 60, "距離:4999m/約4分かかります"},
        {"5 km in km", 5, 60, "距離:  5.0km/約5分かかります"},
        {"minutes are truncated", 0.999, 60, "距離: 999m/約0分かかります"},
        {"exactly one hour", 60, 60, "距離: 60.0km/約1時間0分かかります"},
        {"more minutes than 32 bits hold", 1e12, 1, "距離:1000000000000.0km/約1000000000000時間0分かかります"},
        {"no speed", 10, 0, "計算できません"},
        {"a negative speed", 10, -5, "計算できません"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RouteTimeText(c.km, c.speed), U(c.text)) << c.name;
    // NaN compares false with every number, so a plain range check on the distance could let it
    // through.
    EXPECT_EQ(RouteTimeText(std::nan(""), 30), U("計算できません"));
}

TEST(RouteTexts, FourTextsFromTheBasePoint)
{
    // Along a meridian: 16346 units (5.0000 km), then 16347 (5.0003 km).
    const std::vector<CPoint> route = {{X0, Y0}, {X0, Y0 - 16346}, {X0, Y0 - 32693}};
    const std::string five = U("距離:  5.0km/約10分かかります");
    const std::string ten = U("距離: 10.0km/約20分かかります");
    const std::string cannot = U("計算できません");
    struct Case {
        const char* name;
        // Index of the base point, from 0. The leg after it gives next, the legs before it sofar,
        // and those from it onwards rest. At an end of the route the empty sum gives an empty
        // text, while next reports that it cannot be computed.
        int base;
        std::string next, sofar, rest, total;
    };
    const Case cases[] = {
        {"from the start", 0, five, "", ten, ten},
        {"from the middle", 1, five, five, five, ten},
        {"from the last point", 2, cannot, ten, "", ten},
        {"beyond the route: the sums stop at its end", 1000, cannot, ten, "", ten},
        {"a negative base point counts as the start", -3, five, "", ten, ten},
    };
    for (const Case& c : cases) {
        const RouteTimeTexts t = ComputeRouteTimeTexts(3, route.data(), c.base, 30);
        EXPECT_EQ(t.next, c.next) << c.name;
        EXPECT_EQ(t.sofar, c.sofar) << c.name;
        EXPECT_EQ(t.rest, c.rest) << c.name;
        EXPECT_EQ(t.total, c.total) << c.name;
    }
    const RouteTimeTexts slow = ComputeRouteTimeTexts(3, route.data(), 0, 4);
    EXPECT_EQ(slow.total, U("距離: 10.0km/約2時間30分かかります"));
    const RouteTimeTexts stopped = ComputeRouteTimeTexts(3, route.data(), 1, 0);
    EXPECT_EQ(stopped.next, cannot);
    EXPECT_EQ(stopped.total, cannot);
    // A count of 0 allows a null pointer, and the total of no legs is still a text, unlike the
    // empty sofar and rest above.
    const RouteTimeTexts none = ComputeRouteTimeTexts(0, nullptr, 5, 30);
    EXPECT_EQ(none.next, cannot);
    EXPECT_EQ(none.total, U("距離:   0m/約0分かかります"));
}

TEST(RouteTexts, DottedCoordinates)
{
    struct Case {
        int v;
        const char* text;
    };
    // Units are hundredths of a second: 50052345 is 139 degrees plus 12345 units, which are 2
    // minutes of 6000 and 3.45 seconds, cut to 03.4. Each part of a negative value carries its own
    // sign, as division towards zero leaves it: -123456 is -20 minutes, -34 seconds and -5 tenths.
    const Case cases[] = {
        {50052345, "139.02.03.4"}, {12606789, "35.01.07.8"},   {0, "0.00.00.0"},
        {-4500, "0.00.-45.0"},     {-123456, "0.-20.-34.-5"},  {-48781500, "-135.-30.-15.0"},
        {-12600000, "-35.00.00.0"}, {359999, "0.59.59.9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RouteDottedCoord(c.v), c.text) << c.v;
}

TEST(RouteTexts, ExportLines)
{
    // 16346 units south (5.0 km), then 8173 more (2.5 km).
    const std::vector<CPoint> route = {{50052345, 12606789}, {50052345, 12590443}, {50052345, 12582270}};
    // Longitude comes before latitude, and each line after the first names the leg that leads to
    // its point. Legs stay in km even below 5 km, so the second one reads 2.5km and not 2500m.
    EXPECT_EQ(RouteExportText(3, route.data()),
              U("1,\"139.02.03.4\",\"35.01.07.8\",2,\"ﾙｰﾄ情報\",T,T,0,\"#1:開始点\"\r\n"
                "2,\"139.02.03.4\",\"34.58.24.4\",3,\"ﾙｰﾄ情報\",T,T,0,\"#2:  5.0km\"\r\n"
                "3,\"139.02.03.4\",\"34.57.02.7\",3,\"ﾙｰﾄ情報\",T,T,0,\"#3:  2.5km\"\r\n"));
    const std::vector<CPoint> southWest = {{-4500, -123456}, {-4500, -139802}};
    EXPECT_EQ(RouteExportText(2, southWest.data()),
              U("1,\"0.00.-45.0\",\"0.-20.-34.-5\",2,\"ﾙｰﾄ情報\",T,T,0,\"#1:開始点\"\r\n"
                "2,\"0.00.-45.0\",\"0.-23.-18.0\",3,\"ﾙｰﾄ情報\",T,T,0,\"#2:  5.0km\"\r\n"));
    EXPECT_EQ(RouteExportText(0, nullptr), "");
}

}  // namespace
