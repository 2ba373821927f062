/*
 * Splits coordinates in 1/100 arc-second into degrees, minutes, seconds and tenths: 12843050 gives
 * 35, 40, 30 and 5.
 */
#include "gpsdriver/gpsrecord.h"

namespace {

void Split(int32_t value, int32_t* deg, int32_t* min, int32_t* sec, int32_t* tenth)
{
    *deg = value / 360000;
    *min = (value % 360000) / 6000;
    *sec = (value % 6000) / 100;
    *tenth = (value % 100) / 10;
}

}  // namespace

void GpsRecord::SetPosition(int32_t longitude, int32_t latitude)
{
    Split(longitude, &lonDeg, &lonMin, &lonSec, &lonTenth);
    Split(latitude, &latDeg, &latMin, &latSec, &latTenth);
}
