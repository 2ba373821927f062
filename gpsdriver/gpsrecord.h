#pragma once
#include <cstdint>
#include <string>

// One parsed position line, handed to the window by address.
struct GpsRecord {
    // Local date and time of the position.
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int32_t latDeg = 0, latMin = 0, latSec = 0, latTenth = 0;
    int32_t lonDeg = 0, lonMin = 0, lonSec = 0, lonTenth = 0;
    int16_t noFix = 0;
    int16_t waiting = 0;   // 1 only in the waiting record, which has no position
    int32_t datum = 0;     // still to be shifted to the map datum
    int32_t status = 0;    // the unit's status digit
    std::string unitId;    // at most kUnitIdBytes; empty for a plain receiver
    // The line carried a northern and eastern position at all (a missing
    // field or a southern or western hemisphere leaves it false).
    bool hasPosition = false;

    static constexpr size_t kUnitIdBytes = 19;

    // Degrees, minutes, seconds and tenths of each axis in 1/100 arc-second.
    int32_t Longitude() const { return lonDeg * 360000 + lonMin * 6000 + lonSec * 100 + lonTenth * 10; }
    int32_t Latitude() const { return latDeg * 360000 + latMin * 6000 + latSec * 100 + latTenth * 10; }
    // Sets the four values of each axis back from 1/100 arc-second.
    void SetPosition(int32_t longitude, int32_t latitude);
};
