/*
 * Packs degrees, minutes and seconds into one integer and takes it apart again, computing in 64
 * bits.
 */
#include "mapengine/dmsangle.h"

#include <algorithm>
#include <cstdint>
#include <limits>

int ReferenceAngle(int degrees, int minutes, int seconds, bool negative)
{
    const int64_t angle = ((int64_t{degrees} * 60 + minutes) * 60 + seconds) * 100;
    return static_cast<int>(std::clamp<int64_t>(negative ? -angle : angle, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
}

DmsAngle SplitReferenceAngle(int angle)
{
    // Widening before negating keeps the smallest int representable. 50313000 splits into 139
    // degrees, 45 minutes, 30 seconds.
    const int64_t a = angle < 0 ? -int64_t{angle} : int64_t{angle};
    DmsAngle out;
    out.negative = angle < 0;
    out.degrees = static_cast<int>(a / 360000);
    out.minutes = static_cast<int>(a % 360000 / 6000);
    out.seconds = static_cast<int>(a % 6000 / 100);
    return out;
}
