#pragma once
#include <cstdint>

#include "platform/base/time32.h"

// One reported position of a unit (map datum, 1/100 arc-second).
class CTrackPoint {
public:
    CTrackPoint();  // both times now, the rest 0

    void CopyFrom(const CTrackPoint& point) { *this = point; }

    Time32 positioningTime;
    Time32 receptionTime;
    int32_t longitude = 0;
    int32_t latitude = 0;
    int16_t status = 0;
    uint16_t reserved = 0;

    static constexpr size_t kPlxBytes = 20;  // the point's form in a .plx block
};
