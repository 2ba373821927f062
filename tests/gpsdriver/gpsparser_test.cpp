/*
 * Checks CGpsParser on single lines, without a port, and the text helpers for columns and fields.
 * The parser keeps the last time and its repeat count in an NmeaMemory handed in from outside, so
 * a result can depend on the lines before it. Tests of one line therefore start with new memory,
 * while the tests of repeated and empty times share it on purpose. A manual clock fixes the
 * current time, which the parser uses when a line has no full date or time.
 */
#include <gtest/gtest.h>

#include "gpsdriver/gpsparser.h"
#include "gpsdriver/gpstext.h"
#include "platform/base/clock.h"
#include "tests/gpsdriver/gpsparsecases.h"
#include "tests/gpsdriver/gpstestlines.h"

namespace {

using namespace gpscases;

constexpr int64_t kNoonUtc = 1717243200000;  // 2024-06-01 12:00:00 UTC, 21:00 in Tokyo

TEST(GpsParser, SentenceAndRecordForms)
{
    ManualClock clock(kNoonUtc);
    ScopedClock scoped(clock);
    for (const ParseCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Memory and parser are made anew for each row. Many rows carry the time 123519, and with
        // shared memory they would count as repeats and in the end lose their fix.
        NmeaMemory memory;
        CGpsParser parser(memory);
        parser.Init(c.model);
        GpsRecord r;
        ASSERT_EQ(parser.Parse(r, c.line), c.expect.ret);
        if (c.expect.ret == 0)
            continue;
        ExpectRecord(c, CGpsParser::IsValidPosition(r), r);
    }
}

TEST(GpsParser, DatumFlagAndMemoryRecordFlag)
{
    ManualClock clock(kNoonUtc);
    ScopedClock scoped(clock);
    NmeaMemory memory;
    CGpsParser parser(memory);
    GpsRecord r;
    // Init can switch the same parser to another model. In model 2 the datum letter B gives flag 0
    // and W gives 1.
    parser.Init(2);
    ASSERT_EQ(parser.Parse(r, ReceiverRecord('N', 'E', 'B')), 1);
    EXPECT_EQ(r.datum, 0);
    ASSERT_EQ(parser.Parse(r, ReceiverRecord('N', 'E', 'W')), 1);
    EXPECT_EQ(r.datum, 1);
    EXPECT_EQ(parser.IsMemoryRecord(), 0);

    parser.Init(0);
    ASSERT_EQ(parser.Parse(r, "$GPMEM,123520,3539.123,N,13945.678,E,,,,0312345678,5,20240601"), 1);
    EXPECT_EQ(parser.IsMemoryRecord(), 1);
    // The memory flag describes only the last line parsed, so an ordinary sentence after a GPMEM
    // one sets it back to 0.
    ASSERT_EQ(parser.Parse(r, "$GPGLL,3539.123,N,13945.678,E,123521,A"), 1);
    EXPECT_EQ(parser.IsMemoryRecord(), 0);
}

// Local dates and times in Tokyo (UTC+9) from the records' UTC forms.
TEST(GpsParser, DatesAndTimesBecomeLocal)
{
    struct Case {
        const char* name;
        int64_t nowMs;
        int model;
        std::string line;
        int date[6];
    };
    // A bare time is put on the day that brings it closest to the clock. At 00:00:30 UTC on June 1
    // the time 235959 belongs to May 31, which is 08:59:59 on June 1 in Tokyo. At 23:59:50 UTC the
    // time 000005 belongs to June 2. A four-digit time is not read at all and the clock's time is
    // used.
    const Case cases[] = {
        {"NmeaTimeTakesToday", kNoonUtc, 0, "$GPGLL,3539.123,N,13945.678,E,123519,A", {2024, 6, 1, 21, 35, 19}},
        {"TimeJustBeforeMidnightIsYesterday", 1717200030000, 0, "$GPGLL,3539.123,N,13945.678,E,235959,A",
         {2024, 6, 1, 8, 59, 59}},
        {"TimeJustAfterMidnightIsTomorrow", 1717286390000, 0, "$GPGLL,3539.123,N,13945.678,E,000005,A",
         {2024, 6, 2, 9, 0, 5}},
        {"MemDateIsUsed", kNoonUtc, 0, "$GPMEM,153000,3539.123,N,13945.678,E,,,,031,5,20231231",
         {2024, 1, 1, 0, 30, 0}},
        {"ShortTimeTakesNow", kNoonUtc, 0, "$GPGLL,3539.123,N,13945.678,E,1235,A", {2024, 6, 1, 21, 0, 0}},
        {"RecordYearAfterPivot", kNoonUtc, 2, ReceiverRecord('N', 'E', 'B', "05"), {2005, 6, 1, 21, 35, 19}},
        {"RecordYearBeforePivot", kNoonUtc, 2, ReceiverRecord('N', 'E', 'B', "98"), {1998, 6, 1, 21, 35, 19}},
        {"GpxTakesLocalNow", kNoonUtc + 61000, 7, "$$GPX,A123,12578000,49382900,,,3", {2024, 6, 1, 21, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(c.nowMs);
        ScopedClock scoped(clock);
        NmeaMemory memory;
        CGpsParser parser(memory);
        parser.Init(c.model);
        GpsRecord r;
        ASSERT_EQ(parser.Parse(r, c.line), 1);
        EXPECT_EQ((std::vector<int>{r.year, r.month, r.day, r.hour, r.minute, r.second}),
                  (std::vector<int>(c.date, c.date + 6)));
    }
}

TEST(GpsParser, RepeatedTimeIsLostFromTheTwelfthRepeat)
{
    ManualClock clock(kNoonUtc);
    ScopedClock scoped(clock);
    NmeaMemory memory;
    CGpsParser parser(memory);
    parser.Init(0);
    GpsRecord r;
    for (int i = 1; i <= 13; ++i) {
        ASSERT_EQ(parser.Parse(r, "$GPGLL,3539.123,N,13945.678,E,123519,A"), 1);
        EXPECT_EQ(r.noFix, i == 13 ? 1 : 0) << "line " << i;
    }
    // One line with a new time is enough to restore the fix and set the count back to 0.
    ASSERT_EQ(parser.Parse(r, "$GPGLL,3539.123,N,13945.678,E,123520,A"), 1);
    EXPECT_EQ(r.noFix, 0);
    EXPECT_EQ(memory.repeat, 0);
}

TEST(GpsParser, EmptyTimeAfterAPositionIsNoPosition)
{
    ManualClock clock(kNoonUtc);
    ScopedClock scoped(clock);
    NmeaMemory memory;
    CGpsParser parser(memory);
    parser.Init(0);
    GpsRecord r;
    // Before any position an empty time is still a position.
    EXPECT_EQ(parser.Parse(r, "$GPRMC,,A,3539.123,N,13945.678,E"), 1);
    EXPECT_EQ(parser.Parse(r, "$GPRMC,123519,A,3539.123,N,13945.678,E"), 1);
    // The refused line leaves the remembered time as it was, so the next sentence is still
    // compared with 123519.
    EXPECT_EQ(parser.Parse(r, "$GPRMC,,A,3539.123,N,13945.678,E"), 0);
    EXPECT_EQ(memory.timeText, "123519");
}

TEST(GpsText, ColumnsAndFields)
{
    // Both column numbers are inclusive and start at 0. A range that runs past the end gives 0 as
    // a whole, not the digits that are there.
    EXPECT_EQ(SubstrToInt("SONY24", 4, 5), 24);
    EXPECT_EQ(SubstrToInt("SONY24", 4, 6), 0);
    EXPECT_EQ(SubstrToInt("SONY24", 6, 6), 0);
    EXPECT_EQ(GetField("$B$,3", ',', 0), "$B$");
    EXPECT_EQ(GetField("$B$,3", ',', 1), "3");
    // A missing field and an empty one both give "", so callers cannot tell them apart.
    EXPECT_EQ(GetField("$B$,3", ',', 2), "");
    EXPECT_EQ(GetField("a,,c", ',', 1), "");
    // One field is cut at 255 bytes.
    EXPECT_EQ(GetField(std::string(300, 'x'), ',', 0).size(), 255u);
}

}  // namespace
