/*
 * Converts between local calendar time, the installed clock and 32-bit seconds, with FromTime
 * turning whatever does not fit into -1.
 */
#include "platform/base/time32.h"

#include "platform/base/clock.h"

#include <climits>

namespace {

Time32 FromTime(int64_t t)
{
    return (t < 0 || t > INT32_MAX) ? -1 : static_cast<Time32>(t);
}

}  // namespace

Time32 MakeTime32(int year, int month, int day, int hour, int minute, int second)
{
    // Keeps tm_year - and mktime's normalisation - clear of int overflow.
    if (year < 1000 || year > 10000)
        return -1;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime decide whether daylight saving time applies.
    tm.tm_isdst = -1;
    tzset();
    const time_t t = mktime(&tm);
    if (t == static_cast<time_t>(-1))
        return -1;
    return FromTime(t);
}

bool LocalTime32(Time32 t, std::tm* out)
{
    if (t < 0 || !out)
        return false;
    // localtime_r, unlike mktime, need not read TZ itself.
    tzset();
    const time_t value = t;
    return localtime_r(&value, out) != nullptr;
}

Time32 Time32Now()
{
    const int64_t ms = TheClock().WallMs();
    // Rounds down, also below zero: -1 ms gives -1 and -1001 ms gives -2. Plain division would
    // turn -1 ms into 0, a valid time.
    const int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return FromTime(seconds);
}
