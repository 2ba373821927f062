/*
 * Pairs receiver lines with the record each should give, and holds the comparison that goes with
 * them. A caller loops over Cases(), opens or initialises its reader with the row's model, feeds
 * the line and checks whether a position came out. Only for rows with ret 1 does it go on to
 * ExpectRecord, because the other rows carry no meaningful record values. The model decides how a
 * line is read, so the same text can be a position under one model and nothing under another.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpsdriver/gpsparser.h"
#include "tests/gpsdriver/gpstestlines.h"

// Every sentence and record form with what the parser makes of it, for the
// parser alone and for the link on a pseudo-terminal.
namespace gpscases {

// ret is what Parse returns, and 0 means the line gave no position. A line can be parsed and still
// fail the validity check, so ret 1 with valid 0 is a normal outcome, and noFix is 1 in each such
// row. A valid position may have noFix 0 or 1.
struct Expect {
    int ret;
    int valid;
    int noFix;
    // Degrees, minutes, seconds and a fourth number. That is tenths of a second for NMEA and model
    // 2, but models 3 and 4 leave the seconds at 0 and put the last three digits of the minutes
    // there.
    int lat[4];
    int lon[4];
    // A null pointer is not the same as an empty string here: null asks for the end of the line,
    // while "" expects a record without a unit id.
    const char* unitId;
    int status;
};

// The line is a std::string because many rows are put together at run time by the checksum and
// column builders.
struct ParseCase {
    const char* name;
    int model;
    std::string line;
    Expect expect;
};

// The unit id is the checksum the line ends with.
constexpr const char* kChecksum = nullptr;

// Only ret counts in this value. The zeros after it are fillers that the callers skip.
inline const Expect kNotPosition = {0, 0, 0, {}, {}, "", 0};

// Builds a new table on each call, so a caller may change or keep its copy freely.
inline std::vector<ParseCase> Cases()
{
    // The text ends with a comma, so field 13 is already open and empty. Appending one more comma
    // and a checksum makes "*hh" field 14, the place of the unit id, which is why a standard GGA
    // sentence reports its checksum as the id.
    const std::string gga = "$GPGGA,123519,3539.123,N,13945.678,E,1,08,0.9,545.4,M,46.9,M,";
    // The leading comma closes the empty field 13, so the id lands in field 14 and the status in
    // field 15.
    const std::string unitFields = ",0312345678,3";
    // Fractions of a minute are cut, not rounded: .123 * 60 = 7.38 gives 7 seconds and 3 tenths,
    // and .678 * 60 = 40.68 gives 40 and 6. Model 2 reads the column text 3539073 as 35 39 07.3,
    // but model 3 reads it as 39.073 minutes and keeps 73. GPX values are hundredths of a second:
    // 12578000 = 34*360000 + 56*6000 + 2000, so 34 56 20.0. The 20-byte unit id comes back as 18
    // bytes because its last two-byte character is dropped whole.
    return {
        {"GgaWithUnitAndStatus", 0, WithChecksum(gga + unitFields),
         {1, 1, 0, {35, 39, 7, 3}, {139, 45, 40, 6}, "0312345678", 3}},
        {"GgaStandardTakesChecksumAsUnitId", 0, WithChecksum(gga + ","),
         {1, 1, 0, {35, 39, 7, 3}, {139, 45, 40, 6}, kChecksum, 0}},
        {"GgaWithoutChecksum", 1, gga + unitFields,
         {1, 1, 0, {35, 39, 7, 3}, {139, 45, 40, 6}, "0312345678", 3}},
        {"GgaQualityZeroIsNoFix", 0, WithChecksum("$GPGGA,123519,3539.123,N,13945.678,E,0,00,,,M,,M,,"),
         {1, 1, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, kChecksum, 0}},
        {"GgaQualityEightIsSimulatedNoFix", 0, WithChecksum("$GPGGA,123519,3539.123,N,13945.678,E,8,08,0.9,545.4,M,46.9,M,,"),
         {1, 1, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, kChecksum, 0}},
        {"GgaEmptyQualityIsNoFix", 0, WithChecksum("$GPGGA,123519,3539.123,N,13945.678,E,,08,0.9,545.4,M,46.9,M,,"),
         {1, 1, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, kChecksum, 0}},
        {"GgaDifferentialQualityIsAFix", 0, WithChecksum("$GPGGA,123519,3539.123,N,13945.678,E,2,08,0.9,545.4,M,46.9,M,,"),
         {1, 1, 0, {35, 39, 7, 3}, {139, 45, 40, 6}, kChecksum, 0}},
        {"RmcStatusOtherThanAIsNoFix", 0, "$GPRMC,123519,X,3539.123,N,13945.678,E,,,230394,,",
         {1, 1, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, "", 0}},
        {"GllWithoutStatusIsNoFix", 0, "$GPGLL,3539.123,N,13945.678,E,123519",
         {1, 1, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, "", 0}},
        {"GgaLatitude90IsInvalid", 0, WithChecksum("$GPGGA,123519,9039.123,N,13945.678,E,1,08,0.9,545.4,M,46.9,M,,"),
         {1, 0, 1, {90, 39, 7, 3}, {139, 45, 40, 6}, kChecksum, 0}},
        {"GgaEmptyPositionIsInvalid", 0, WithChecksum("$GPGGA,123519,,,,,0,00,,,M,,M,,"),
         {1, 0, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, kChecksum, 0}},
        {"GgaMissingLongitudeFieldIsInvalid", 0, "$GPGGA,123519,3539.123,N",
         {1, 0, 1, {35, 39, 7, 3}, {0, 0, 0, 0}, "", 0}},
        {"GgaSouthIsInvalid", 0, WithChecksum("$GPGGA,123519,3539.123,S,13945.678,E,1,08,0.9,545.4,M,46.9,M,,"),
         {1, 0, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, kChecksum, 0}},
        {"GgaWestIsInvalid", 0, WithChecksum("$GPGGA,123519,3539.123,N,13945.678,W,1,08,0.9,545.4,M,46.9,M,,"),
         {1, 0, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, kChecksum, 0}},
        {"GgaWrongChecksumIsNoPosition", 0, gga + unitFields + "*00", kNotPosition},
        {"GgaMalformedChecksumIsNoPosition", 0, gga + unitFields + "*5", kNotPosition},
        {"GgaStatusOutsideRangeIsZero", 0, gga + ",0312345678,8",
         {1, 1, 0, {35, 39, 7, 3}, {139, 45, 40, 6}, "0312345678", 0}},
        {"UnitIdCutAtCharacterBoundary", 0, gga + ",123456789012345678\x83\x41,1",
         {1, 1, 0, {35, 39, 7, 3}, {139, 45, 40, 6}, "123456789012345678", 1}},
        {"RmcTwoAndOneDigitFractions", 0, "$GPRMC,123519,A,3539.12,N,13945.6,E,022.4,084.4,230394,003.1,W",
         {1, 1, 0, {35, 39, 7, 2}, {139, 45, 36, 0}, "", 0}},
        {"RmcStatusVIsNoFix", 0, "$GPRMC,123519,V,3539.123,N,13945.678,E,,,230394,,",
         {1, 1, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, "", 0}},
        {"RmcNoFractionIsWholeMinutes", 5, "$GPRMC,123519,A,3539,N,13945.,E",
         {1, 1, 0, {35, 39, 0, 0}, {139, 45, 0, 0}, "", 0}},
        {"Gll", 6, WithChecksum("$GPGLL,3539.123,N,13945.678,E,123519,A"),
         {1, 1, 0, {35, 39, 7, 3}, {139, 45, 40, 6}, "", 0}},
        {"LcGllStatusVIsNoFix", 0, "$LCGLL,3539.123,N,13945.678,E,123519,V",
         {1, 1, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, "", 0}},
        {"Mem", 0, "$GPMEM,123519,3539.123,N,13945.678,E,,,,0312345678,5,20240601",
         {1, 1, 0, {35, 39, 7, 3}, {139, 45, 40, 6}, "0312345678", 5}},
        {"OtherModelsReadNmea", 9, "$GPGLL,3539.123,N,13945.678,E,123519,A",
         {1, 1, 0, {35, 39, 7, 3}, {139, 45, 40, 6}, "", 0}},
        {"OtherSentenceIsNoPosition", 0, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", kNotPosition},
        {"ResultCodeIsNoPosition", 0, "CONNECT 9600", kNotPosition},
        {"ReceiverRecord", 2, ReceiverRecord(), {1, 1, 0, {35, 39, 7, 3}, {139, 45, 40, 6}, "", 0}},
        {"ReceiverRecordLowerCaseNorthIsNoFix", 2, ReceiverRecord('n'),
         {1, 1, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, "", 0}},
        {"ReceiverRecordLowerCaseEastIsNoFix", 2, ReceiverRecord('N', 'e'),
         {1, 1, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, "", 0}},
        {"ReceiverRecordSouthIsInvalid", 2, ReceiverRecord('s'),
         {1, 0, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, "", 0}},
        {"ReceiverRecordWestIsInvalid", 2, ReceiverRecord('N', 'W'),
         {1, 0, 1, {35, 39, 7, 3}, {139, 45, 40, 6}, "", 0}},
        {"ReceiverRecordBlankPositionIsInvalid", 2,
         Columns(108, {{0, "SONY"}, {6, "240601"}, {13, "123519"}, {19, "N"}, {27, "E"}, {62, "B"}}),
         {1, 0, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, "", 0}},
        {"ReceiverRecordOf107IsNoPosition", 2, ReceiverRecord().substr(0, 107), kNotPosition},
        {"ReceiverRecordNmeaIsNoPosition", 2, "$GPGLL,3539.123,N,13945.678,E,123519,A", kNotPosition},
        {"UnitMemoryRecord", 3,
         Columns(60, {{0, "SONYME"}, {6, "240601"}, {13, "123519"}, {19, "N"}, {20, "3539073"}, {27, "E"},
                      {28, "13945406"}, {42, "09012345678"}, {53, "4"}}),
         {1, 1, 0, {35, 39, 0, 73}, {139, 45, 0, 406}, "09012345678", 4}},
        {"UnitMemoryRecordShortHasNoPosition", 4, "SONYME2406",
         {1, 0, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, "", 0}},
        {"UnitRecord", 4,
         Columns(108, {{0, "SONY"}, {6, "240601"}, {13, "123519"}, {19, "N"}, {20, "3539599"}, {27, "E"},
                       {28, "13945000"}, {107, "A1233"}}),
         {1, 1, 0, {35, 39, 0, 599}, {139, 45, 0, 0}, "A123", 3}},
        {"UnitRecordOf107IsNoPosition", 3, ReceiverRecord().substr(0, 107), kNotPosition},
        {"Gpx", 7, "$$GPX,A123,12578000,49382900,,,3",
         {1, 1, 0, {34, 56, 20, 0}, {137, 10, 29, 0}, "A123", 3}},
        {"GpxStatusOutsideRangeIsZero", 7, "$$GPX,A123,12578000,49382900,,,9",
         {1, 1, 0, {34, 56, 20, 0}, {137, 10, 29, 0}, "A123", 0}},
        {"GpxEmptyLatitudeIsInvalid", 7, "$$GPX,A123,,49382900,,,3",
         {1, 0, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, "A123", 3}},
        {"GpxNegativeIsInvalid", 7, "$$GPX,A123,-12578000,49382900,,,3",
         {1, 0, 1, {0, 0, 0, 0}, {0, 0, 0, 0}, "A123", 3}},
        {"GpxNmeaIsNoPosition", 7, "$GPGLL,3539.123,N,13945.678,E,123519,A", kNotPosition},
    };
}

// Compares a record from a row with ret 1. The validity is passed in separately since the callers
// get it in different ways, one from IsValidPosition and one from the sink's callback.
inline void ExpectRecord(const ParseCase& c, int valid, const GpsRecord& r)
{
    EXPECT_EQ(valid, c.expect.valid);
    EXPECT_EQ(r.noFix, c.expect.noFix);
    // None of the forms in the table makes a waiting record, so this holds for each row.
    EXPECT_EQ(r.waiting, 0);
    // Comparing the four numbers as one vector makes a failure print the whole coordinate, not
    // just the part that differs.
    EXPECT_EQ((std::vector<int>{r.latDeg, r.latMin, r.latSec, r.latTenth}),
              (std::vector<int>(c.expect.lat, c.expect.lat + 4)));
    EXPECT_EQ((std::vector<int>{r.lonDeg, r.lonMin, r.lonSec, r.lonTenth}),
              (std::vector<int>(c.expect.lon, c.expect.lon + 4)));
    // For a null id the last three bytes of the line, "*hh", are expected. Such a row needs a line
    // of at least three bytes, or size() - 3 would wrap and substr would throw.
    EXPECT_EQ(r.unitId, c.expect.unitId ? std::string(c.expect.unitId) : c.line.substr(c.line.size() - 3));
    // A status outside the accepted range is expected as 0, as in the rows that send 8 and 9, and
    // the position stays valid.
    EXPECT_EQ(r.status, c.expect.status);
}

}  // namespace gpscases
