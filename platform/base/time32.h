#pragma once
#include <cstdint>
#include <ctime>

// Times stored as 32-bit seconds behave as the 32-bit run-time library did:
// -1 outside 1970-01-01 00:00:00 UTC .. 2038-01-19 03:14:07 UTC, local time
// through the time zone (TZ).
using Time32 = int32_t;

// Local broken-down time (as mktime: month 1-12 here, fields normalised) to
// 32-bit seconds, or -1.
Time32 MakeTime32(int year, int month, int day, int hour, int minute, int second);
// 32-bit seconds to local time; false for -1 or a value before 1970.
bool LocalTime32(Time32 t, std::tm* out);
// Now from the installed clock, or -1 past 2038.
Time32 Time32Now();
