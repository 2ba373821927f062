/*
 * Formats 32-bit times as local clock and date texts, with a fixed text where no local time
 * exists.
 */
#include "mapdoc/markertime.h"

#include <cstdio>

std::string MarkerClockText(Time32 t)
{
    std::tm tm{};
    if (!LocalTime32(t, &tm))
        return "--:--";
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", tm.tm_hour, tm.tm_min);
    return text;
}

std::string MarkerDateTimeText(Time32 t)
{
    std::tm tm{};
    if (t < 1 || !LocalTime32(t, &tm))
        return "0/0/0_0:0:0";
    char text[48];
    // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 prints as
    // 2024/1.
    std::snprintf(text, sizeof text, "%04d/%d/%d_%d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}
