#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "gpsdriver/gpsrecord.h"

// The texts of the "gpinfo" item and the executes of topic "Position".
// A text is at most kDdeTextBytes bytes; names are cut (at a character
// boundary) so that every other field survives.

constexpr size_t kDdeTextBytes = 255;
inline constexpr const char kGiveMeList[] = "$GIVEMELIST";

// "%d:%d:%d:GPSDATA": a plain receiver or a unit missing from the list.
std::string GpsDataText(int32_t longitude, int32_t latitude, int fix);
// "%d:%d:%d:%s/%s/%d/%d/%d/%d/%d/%d/%d/0": a unit of the list, with the
// record's status and local date and time.
std::string UnitPositionText(int32_t longitude, int32_t latitude, int fix, std::string_view name,
                             const GpsRecord& record);
// "%d:%d:2:%s" with the label "%s(%02d:%02d)": move the map to a unit.
std::string ShowUnitText(int32_t longitude, int32_t latitude, std::string_view name, int hour, int minute);

// Codes by which an execute reaches the window.
enum DdeCode {
    kDdeConfig = 0,
    kDdeAdviseStart = 1,
    kDdeBegin = 2,
    kDdeMember = 3,
    kDdeEnd = 4,
    kDdeDelete = 5,
    kDdeChange = 6,
    kDdeEdit = 7,
    kDdeAdd = 8,
    kDdeClose = -1,  // any other text: the driver closes
};
DdeCode ExecuteCode(std::string_view text);

// Field n (1 to 3) of an execute as a number (0 when missing) or a text.
int ExecuteNumber(std::string_view text, int n);
std::string ExecuteText(std::string_view text, int n);
