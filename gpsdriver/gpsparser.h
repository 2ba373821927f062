#pragma once
#include <string>
#include <string_view>

#include "gpsdriver/gpsrecord.h"

// What the NMEA reader remembers from line to line on one link: the time text
// of the last position sentence and how often it repeated.
struct NmeaMemory {
    std::string timeText;  // empty after the port is opened
    int repeat = 0;        // reset only by a different time text
};

// Turns one line (without its CR LF) into a GpsRecord, by the receiver model.
class CGpsParser {
public:
    explicit CGpsParser(NmeaMemory& memory) : memory_(memory) {}

    void Init(int model);
    // 1 when the line is a position record (valid or not: the no-fix flag
    // tells), 0 when it is not a position.
    int Parse(GpsRecord& record, std::string_view line);
    static int IsValidPosition(const GpsRecord& record);
    int IsMemoryRecord() const { return memoryRecord_; }

    // Sets the record's date and time from a UTC time text (hhmmss) and the
    // record's UTC date (0 values: today; no date at all: the day that puts
    // the time within 12 hours of now) to local time.
    static void UtcToLocal(std::string_view timeText, GpsRecord& record);

    static constexpr size_t kTimeTextBytes = 139;

private:
    bool ParseNmea(GpsRecord& record, std::string_view line);
    bool ParseReceiverRecord(GpsRecord& record, std::string_view line);
    bool ParseUnitRecord(GpsRecord& record, std::string_view line);
    bool ParseGpx(GpsRecord& record, std::string_view line);

    NmeaMemory& memory_;
    int model_ = 0;
    int memoryRecord_ = 0;
};
