/*
 * Tests times held as signed 32-bit seconds since 1970, where -1 stands for anything that cannot
 * be represented. MakeTime32 and LocalTime32 convert to and from local time under a TZ set for
 * each check. Time32Now and the tick counter are read from a ManualClock installed through
 * ScopedClock, so the limits are reached without waiting.
 */
#include "platform/base/time32.h"

#include "platform/base/clock.h"
#include "tests/support/tempfolder.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

struct Time32Case {
    const char* name;
    const char* tz;
    int year, month, day, hour, minute, second;
    Time32 expected;
};

TEST(Time32, RangeOfTheRunTime)
{
    // Tokyo is nine hours ahead of UTC, so 09:00 there on 1 January 1970 is second 0. Month 13 of
    // 1999 rolls over into January 2000. The INT_MIN year also guards the step to years since
    // 1900, which would overflow an int.
    const Time32Case cases[] = {
        {"epoch in Tokyo", "Asia/Tokyo", 1970, 1, 1, 9, 0, 0, 0},
        {"before epoch in Tokyo", "Asia/Tokyo", 1970, 1, 1, 8, 59, 59, -1},
        {"1969", "UTC", 1969, 12, 31, 23, 59, 59, -1},
        {"epoch UTC", "UTC", 1970, 1, 1, 0, 0, 0, 0},
        {"last second UTC", "UTC", 2038, 1, 19, 3, 14, 7, INT32_MAX},
        {"one second later UTC", "UTC", 2038, 1, 19, 3, 14, 8, -1},
        {"last second Tokyo", "Asia/Tokyo", 2038, 1, 19, 12, 14, 7, INT32_MAX},
        {"one second later Tokyo", "Asia/Tokyo", 2038, 1, 19, 12, 14, 8, -1},
        {"month normalised", "UTC", 1999, 13, 1, 0, 0, 0, 946684800},  // 2000-01-01
        {"far future", "UTC", 9999, 1, 1, 0, 0, 0, -1},
        {"absurd year", "UTC", INT_MIN, 1, 1, 0, 0, 0, -1},
    };
    for (const Time32Case& c : cases) {
        ScopedEnv tz("TZ", c.tz);
        EXPECT_EQ(MakeTime32(c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected) << c.name;
    }
}

TEST(Time32, LocalTimeFollowsTz)
{
    std::tm tm{};
    {
        ScopedEnv tz("TZ", "Asia/Tokyo");
        ASSERT_TRUE(LocalTime32(INT32_MAX, &tm));
        // tm_year counts from 1900 and tm_mon from 0, so 138 and 0 mean January 2038.
        EXPECT_EQ(tm.tm_year, 138);
        EXPECT_EQ(tm.tm_mon, 0);
        EXPECT_EQ(tm.tm_mday, 19);
        EXPECT_EQ(tm.tm_hour, 12);
        EXPECT_EQ(tm.tm_min, 14);
        EXPECT_EQ(tm.tm_sec, 7);
    }
    {
        ScopedEnv tz("TZ", "UTC");
        ASSERT_TRUE(LocalTime32(0, &tm));
        EXPECT_EQ(tm.tm_year, 70);
        EXPECT_EQ(tm.tm_hour, 0);
    }
    // Negative times are refused, -1 among them, so a failed MakeTime32 result does not turn into
    // a date.
    EXPECT_FALSE(LocalTime32(-1, &tm));
    EXPECT_FALSE(LocalTime32(INT32_MIN, &tm));
}

TEST(Time32, NowComesFromTheInstalledClock)
{
    ManualClock clock(1234567);
    ScopedClock scoped(clock);
    EXPECT_EQ(Time32Now(), 1234);
    // The last millisecond that still fits; the factor is 64-bit because the product exceeds an
    // int. One millisecond more makes 2147483648 seconds, which gives -1.
    clock.SetWallMs(int64_t{INT32_MAX} * 1000 + 999);
    EXPECT_EQ(Time32Now(), INT32_MAX);
    clock.Advance(1);
    EXPECT_EQ(Time32Now(), -1);
    // Plain integer division would turn -1 ms into second 0, a valid time; the result has to be
    // -1.
    clock.SetWallMs(-1);
    EXPECT_EQ(Time32Now(), -1);
}

TEST(Clock, ManualClockAdvancesBothAndTickWraps)
{
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10. The wall time is wider and
    // simply reaches 0x20.
    ManualClock clock(0, 0xFFFFFFF0u);
    ScopedClock scoped(clock);
    clock.Advance(0x20);
    EXPECT_EQ(TheClock().TickCount(), 0x10u);
    EXPECT_EQ(TheClock().WallMs(), 0x20);
}

}  // namespace
