/*
 * Checks great-circle distances, bearings, raster scales and the parsing of dotted coordinates.
 * The functions under test take integers of 1/360000 degree, while the reference formulas here
 * take degrees, so Units and kDegree convert between the two. Distances are in kilometres, which
 * makes the 1e-6 tolerance one millimetre. The scale tests also build on the reference distance,
 * through RasterScale.
 */
#include "mapengine/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.1415926535;
constexpr int32_t kDegree = 360000;

// Independent reference: haversine on the sphere whose arc-minute is 1.83532 km,
// and the initial bearing from atan2.
double Haversine(double lon1, double lat1, double lon2, double lat2)
{
    // 10800 arc-minutes make the half circle pi * r, so one degree of arc is 60 * 1.83532 =
    // 110.1192 km, the figure expected along a meridian.
    const double r = 1.83532 * 10800 / kPi;
    const double p1 = lat1 * kPi / 180, p2 = lat2 * kPi / 180;
    const double dp = p2 - p1, dl = (lon2 - lon1) * kPi / 180;
    const double h = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * r * std::asin(std::sqrt(h));
}
double Bearing(double lon1, double lat1, double lon2, double lat2)
{
    const double p1 = lat1 * kPi / 180, p2 = lat2 * kPi / 180, dl = (lon2 - lon1) * kPi / 180;
    double b = std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
    b = b * 180 / kPi;
    // atan2 yields -180 to 180 degrees; the shift turns due west from -90 into 270.
    return b < 0 ? b + 360 : b;
}

// Rounds instead of truncating, since a product such as 139.01 * 360000 may land just below the
// whole number.
int32_t Units(double degrees) { return static_cast<int32_t>(std::lround(degrees * kDegree)); }

// The first argument is y. The expected values are arctan(y/x) plus pi where x is zero or
// negative, and plus 2 pi where x is positive and y is not, so (1, 0) gives 3 pi / 2 and (0, 1) a
// full turn instead of 0.
TEST(Atan2Positive, CountsZeroXAsTheLeftHalfPlane)
{
    // arctan is the library's; the quarter turns added use the truncated pi.
    EXPECT_NEAR(Atan2Positive(1, 0), kPi / 2 + kPi, 1e-9);
    EXPECT_NEAR(Atan2Positive(0, 1), 2 * kPi, 1e-9);
    EXPECT_NEAR(Atan2Positive(1, 1), kPi / 4, 1e-9);
    EXPECT_NEAR(Atan2Positive(1, -1), 3 * kPi / 4, 1e-9);
    EXPECT_NEAR(Atan2Positive(-1, -1), 5 * kPi / 4, 1e-9);
    EXPECT_NEAR(Atan2Positive(-1, 1), 7 * kPi / 4, 1e-9);
}

TEST(GeoDistance, SameMeridian)
{
    // -1 matches none of the expected bearings, so a call that left the variable unwritten would
    // show.
    double bearing = -1;
    EXPECT_NEAR(GeoDistance(Units(139), Units(35), Units(139), Units(36), &bearing), 110.1192, 1e-9);
    EXPECT_EQ(bearing, 0);
    EXPECT_NEAR(GeoDistance(Units(139), Units(36), Units(139), Units(35), &bearing), 110.1192, 1e-9);
    EXPECT_EQ(bearing, 180);
    EXPECT_EQ(GeoDistance(Units(139), Units(36), Units(139), Units(36), &bearing), 0);
    EXPECT_EQ(bearing, 0);
    EXPECT_NEAR(GeoDistance(Units(139), Units(35), Units(139), Units(36)), 110.1192, 1e-9);  // no bearing asked
}

TEST(GeoDistance, MatchesAnIndependentGreatCircle)
{
    struct Case {
        const char* name;
        double lon1, lat1, lon2, lat2;
    } cases[] = {
        {"Tokyo to Osaka", 139.7671, 35.6812, 135.4959, 34.7024},
        {"Sapporo to Naha", 141.3469, 43.0686, 127.6809, 26.2124},
        {"a short step north-east", 139.0, 35.0, 139.01, 35.01},
        {"west across 180", 179.5, 10.0, -179.5, 10.5},
        {"southern hemisphere", 151.2, -33.9, 174.8, -36.8},
        {"east along the equator", 10.0, 0.0, 11.0, 0.0},
        {"west along the equator", 11.0, 0.0, 10.0, 0.0},
        {"a quarter of the equator", 0.0, 0.0, 90.0, 0.0},
    };
    for (const Case& c : cases) {
        const int32_t x1 = Units(c.lon1), y1 = Units(c.lat1), x2 = Units(c.lon2), y2 = Units(c.lat2);
        // The reference gets the rounded integers turned back into degrees, so the rounding in
        // Units cannot appear as a difference.
        const double lon1 = x1 / double(kDegree), lat1 = y1 / double(kDegree);
        const double lon2 = x2 / double(kDegree), lat2 = y2 / double(kDegree);
        double bearing = 0;
        const double d = GeoDistance(x1, y1, x2, y2, &bearing);
        EXPECT_NEAR(d, Haversine(lon1, lat1, lon2, lat2), 1e-6) << c.name;
        // fmod folds a full turn of 360 to 0, which is the form Bearing uses.
        EXPECT_NEAR(std::fmod(bearing, 360), Bearing(lon1, lat1, lon2, lat2), 1e-6) << c.name;
    }
}

TEST(PolylineLength, SumsTheLegs)
{
    const CPoint one[] = {{Units(139), Units(35)}};
    EXPECT_EQ(PolylineLength(1, one), 0);
    EXPECT_EQ(PolylineLength(0, nullptr), 0);
    const CPoint legs[] = {{Units(139), Units(35)}, {Units(139), Units(36)}, {Units(140), Units(36)}, {Units(140), Units(35)}};
    const double expected = 110.1192 + Haversine(139, 36, 140, 36) + 110.1192;
    EXPECT_NEAR(PolylineLength(4, legs), expected, 1e-6);
}

// A raster geo-reference along 35 degrees north, one degree wide; the pixel
// width is chosen so that the ground scale x comes out near the target.
int32_t RasterScale(double targetX)
{
    const CRect geo{Units(139), Units(36), Units(140), Units(35)};
    const double d = Haversine(139, 35, 140, 35);
    // At 72 pixels per inch a pixel is 2.54 / 72 cm wide, so this divides the ground width in
    // centimetres by the ground one pixel covers. A target of 100300 gives 2549 pixels.
    const double width = std::round(d * 100000 / (targetX * 2.54 / 72));
    return ScaleDenominator(1, geo, CRect{0, 0, static_cast<int32_t>(width), 800});
}

TEST(ScaleDenominator, RoundsToOneSignificantDigit)
{
    EXPECT_EQ(RasterScale(100300), 100000);
    EXPECT_EQ(RasterScale(24100), 20000);
    // With 24100 this brackets the rounding point at 25000. It also pins the latitude: measured
    // along the 36 degree edge the scale would be about 24800 and round to 20000.
    EXPECT_EQ(RasterScale(25100), 30000);
    EXPECT_EQ(RasterScale(96.1), 100);
    EXPECT_EQ(RasterScale(5.3), 0);
    EXPECT_EQ(RasterScale(7200000), 7000000);
}

TEST(ScaleDenominator, DegenerateInputs)
{
    const CRect geo{Units(139), Units(36), Units(140), Units(35)};
    EXPECT_EQ(ScaleDenominator(5, geo, CRect{0, 0, 640, 480}), 50000) << "vector map";
    EXPECT_EQ(ScaleDenominator(1, CRect{Units(140), Units(36), Units(139), Units(35)}, CRect{0, 0, 640, 480}), 1)
        << "no geographic width";
    EXPECT_EQ(ScaleDenominator(1, geo, CRect{0, 0, 0, 0}), 1) << "no pixel width";
    // Even along the 60 degree edge, the 20 degrees of the short way round are about 1097 km. On a
    // single pixel that is a scale near 3.1e9, above INT32_MAX.
    EXPECT_EQ(ScaleDenominator(1, CRect{Units(-170), Units(1), Units(170), Units(-60)}, CRect{0, 0, 1, 1}), INT32_MAX)
        << "saturates";
}

TEST(ParseDottedCoord, ReadsDegreesMinutesSecondsAndFraction)
{
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"35.40.12.5", 12841250},
        {"35.40.12.05", 12841205},
        {"35.40.12.999", 12841299},
        {"139.45", (139 * 60 + 45) * 6000},
        {"35", 35 * 60 * 6000},
        {"0.0.0.29", 29},    // 0.29 * 100 is 28.999... in floating point
        {"0.0.1.15", 115},
        {"0.0.4.35", 435},
        {"-35.40.12.5", (-35 * 60 + 40) * 6000 + 1250},  // each part keeps its sign
        {"35.40.-12.5", (35 * 60 + 40) * 6000 - 1250},
        // As the text files write a negative coordinate: every part negative.
        {"-3.-25.-45.-67", -1234567},
        {"0.0.0.-67", -67},
        {"0.-1.0.-05", -6005},
        {"-139.-0.-0.-01", -139 * 60 * 6000 - 1},
        {"35.40.12", 12841200},
        {"35.40..5", 12840050},
        {"", 0},
        {"1.2.3.4.5", (60 + 2) * 6000 + 340},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDottedCoord(c.text), c.value) << c.text;
}

}  // namespace
