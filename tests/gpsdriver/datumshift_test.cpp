/*
 * Checks ConvertDatum, which turns a WGS84 position into one on the Tokyo datum in place, against
 * PROJ's cs2cs run as a child process, and then pins its edge cases. Positions are whole
 * hundredths of an arc-second, so one degree is 360000. Without cs2cs the comparison fails instead
 * of being skipped.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "gpsdriver/datumshift.h"

namespace {

struct Place {
    const char* name;
    double lon, lat;  // WGS84 degrees
};

constexpr Place kPlaces[] = {
    {"Tokyo", 139.767, 35.681},    {"Osaka", 135.5, 34.7},         {"Sapporo", 141.35, 43.06},
    {"Naha", 127.68, 26.21},       {"Chichijima", 142.19, 27.09},  {"Wakkanai", 141.67, 45.41},
};

// The Tokyo datum position of PROJ's transformation (the inverse of
// EPSG:15484), as `cs2cs -f %.9f EPSG:4326 EPSG:4301` gives it, in degrees.
bool ProjTokyo(double lon, double lat, double* outLon, double* outLat)
{
    QProcess cs2cs;
    cs2cs.start("cs2cs", {"-f", "%.9f", "EPSG:4326", "EPSG:4301"});
    if (!cs2cs.waitForStarted(10000))
        return false;
    // EPSG:4326 puts latitude before longitude, and the answer comes in the same order, so both
    // are swapped against this function's parameters.
    cs2cs.write(QString("%1 %2\n").arg(lat, 0, 'f', 9).arg(lon, 0, 'f', 9).toLatin1());
    // End of input makes cs2cs finish; left open, it would wait for more lines until the timeout
    // below.
    cs2cs.closeWriteChannel();
    if (!cs2cs.waitForFinished(10000))
        return false;
    QStringList parts = QString::fromLatin1(cs2cs.readAllStandardOutput()).split(QRegularExpression("\\s+"),
                                                                                 Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    *outLat = parts[0].toDouble();
    *outLon = parts[1].toDouble();
    return true;
}

// Rounds instead of truncating, as the product may land just under a whole number: 139.767 degrees
// gives 50316120.
int32_t Hundredths(double degrees) { return static_cast<int32_t>(std::lround(degrees * 360000)); }

TEST(DatumShift, AgreesWithProjAcrossJapan)
{
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.name);
        double lon = 0, lat = 0;
        ASSERT_TRUE(ProjTokyo(p.lon, p.lat, &lon, &lat)) << "cs2cs (proj-bin) is needed";
        int32_t x = Hundredths(p.lon), y = Hundredths(p.lat);
        ConvertDatum(x, y);
        // Within 0.5 arc-second, and whole tenths.
        EXPECT_NEAR(x, lon * 360000, 50);
        // 50 hundredths are the half arc-second allowed.
        EXPECT_NEAR(y, lat * 360000, 50);
        EXPECT_EQ(x % 10, 0);
        EXPECT_EQ(y % 10, 0);
    }
}

TEST(DatumShift, EdgeCases)
{
    struct Case {
        const char* name;
        int32_t x, y;
        bool unchanged;
    };
    // A zero coordinate or the pole leaves both values alone, so even the odd last digit of
    // 12845159 stays. The last case has the same digits but is converted, and comes out in whole
    // tenths.
    const Case cases[] = {
        {"ZeroLongitude", 0, 12845159, true},
        {"ZeroLatitude", 50316125, 0, true},
        {"Pole", 50316120, 90 * 360000, true},
        {"HundredthsDropped", 50316125, 12845159, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ConvertDatum overwrites its arguments, so it works on copies and the originals remain
        // for comparison.
        int32_t x = c.x, y = c.y;
        ConvertDatum(x, y);
        if (c.unchanged) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        } else {
            EXPECT_EQ(x % 10, 0);
            EXPECT_EQ(y % 10, 0);
            // The shift at Tokyo: east by about 11.6 arc-seconds, south by 11.7.
            EXPECT_NEAR(x - c.x, 1160, 50);
            EXPECT_NEAR(y - c.y, -1170, 50);
        }
    }
}

}  // namespace
