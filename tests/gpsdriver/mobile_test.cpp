/*
 * Checks a unit's track points from creation through storage, and the list that holds the units.
 * Under a manual clock a position report becomes a point; points then go out as binary blocks or
 * CSV rows, chosen by the file extension, and blocks are read back into the unit whose number they
 * carry. List tests cover insertion by number, deletion with renumbering and lookup by phone.
 * ScopedClock has to be in place before a point is constructed, because a default point takes both
 * its times from the clock.
 */
#include <gtest/gtest.h>

#include "gpsdriver/mobile.h"
#include "gpsdriver/mobilelist.h"
#include "gpsdriver/tracklog.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/text/cp932.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr int64_t kNoonUtc = 1717243200000;  // 2024-06-01 21:00:00 in Tokyo

std::unique_ptr<CMobile> Unit(uint16_t number, const std::string& name, const std::string& phone, int clientId = 0)
{
    auto unit = std::make_unique<CMobile>();
    unit->number = number;
    unit->name = name;
    unit->phone = phone;
    unit->clientId = clientId;
    return unit;
}

CTrackPoint Point(Time32 positioned, Time32 received, int32_t lon, int32_t lat, int16_t status)
{
    CTrackPoint p;
    p.positioningTime = positioned;
    p.receptionTime = received;
    p.longitude = lon;
    p.latitude = lat;
    p.status = status;
    return p;
}

TEST(Mobile, NewUnitAndPoint)
{
    ManualClock clock(kNoonUtc);
    ScopedClock scoped(clock);
    CMobile unit;
    EXPECT_EQ(unit.number, 0);
    EXPECT_EQ(unit.fixedCallTime, 0xFFFF);
    EXPECT_EQ(unit.nextCallTime, 0xFFFF);
    EXPECT_EQ(unit.lastCommTime, 0xFFFF);
    CTrackPoint p;
    EXPECT_EQ(p.positioningTime, 1717243200);
    EXPECT_EQ(p.receptionTime, 1717243200);
    EXPECT_EQ(unit.GetLatestPoint(), nullptr);
    // The second call replaces the first point instead of adding one, so the count stays 1 and
    // longitude reads 8.
    unit.SetLatestPoint(Point(1, 2, 3, 4, 5));
    unit.SetLatestPoint(Point(6, 7, 8, 9, 1));
    ASSERT_EQ(unit.GetPointCount(), 1);
    EXPECT_EQ(unit.GetLatestPoint()->longitude, 8);
}

TEST(Mobile, ReportedPositionChangesTheUnit)
{
    ManualClock clock(kNoonUtc + 5000);
    ScopedClock scoped(clock);
    const std::vector<std::string> texts = {"-", "1", "2", CP932("到着"), "4", "5", "6", "-"};
    struct Case {
        int status;
        std::string text;
    };
    // Statuses 3 and 1 pick the text at that index and put the number before it, giving "1:1" for
    // 1. Indexes 0 and 7 exist in texts, yet both give the fixed polling message.
    const Case cases[] = {{3, "3:" + CP932("到着")}, {1, "1:1"}, {0, CP932("ﾎﾟｰﾘﾝｸﾞ完了")}, {7, CP932("ﾎﾟｰﾘﾝｸﾞ完了")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        CMobile unit;
        GpsRecord r;
        r.status = c.status;
        r.year = 2024, r.month = 6, r.day = 1, r.hour = 20, r.minute = 59, r.second = 30;
        unit.ReportPosition(r, 50317270, 12843970, texts);
        // The minute comes from the record, 20 * 60 + 59 = 1259; the clock already stands at
        // 21:00, or 1260.
        EXPECT_EQ(unit.lastCommTime, 20 * 60 + 59);
        EXPECT_EQ(unit.statusText, c.text);
        ASSERT_NE(unit.GetLatestPoint(), nullptr);
        const CTrackPoint& p = *unit.GetLatestPoint();
        EXPECT_EQ(p.longitude, 50317270);
        EXPECT_EQ(p.latitude, 12843970);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.positioningTime, 1717243170);  // 20:59:30 in Tokyo
        EXPECT_EQ(p.receptionTime, 1717243205);
    }
}

// A block written out by hand: number, count, then each point's times,
// position, status and reserved word, little-endian.
TEST(Mobile, PlxBlockGoldenBytes)
{
    CMobile unit;
    unit.number = 0x0102;
    unit.AppendPoint(Point(0x11223344, 0x55667788, 50317270, -2, 3));
    std::string out;
    EXPECT_EQ(unit.WritePlxLog(out), 1);
    const unsigned char expected[] = {
        0x02, 0x01,              // unit number
        0x01, 0x00, 0x00, 0x00,  // one point
        0x44, 0x33, 0x22, 0x11,  // positioning time
        0x88, 0x77, 0x66, 0x55,  // reception time
        0xD6, 0xC7, 0xFF, 0x02,  // longitude 50317270
        0xFE, 0xFF, 0xFF, 0xFF,  // latitude -2
        0x03, 0x00,              // status
        0x00, 0x00,              // reserved
    };
    EXPECT_EQ(out, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
    CMobile empty;
    std::string none;
    EXPECT_EQ(empty.WritePlxLog(none), 0);
    EXPECT_TRUE(none.empty());
}

// Count and pointBytes are independent, so a header can promise more points than follow. A point
// takes 20 bytes.
std::string Block(uint16_t number, uint32_t count, size_t pointBytes)
{
    std::string b;
    b.push_back(static_cast<char>(number & 0xFF));
    b.push_back(static_cast<char>(number >> 8));
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
    for (size_t i = 0; i < pointBytes; ++i)
        b.push_back(static_cast<char>(i / 20 + 1));  // every byte of point k is k + 1
    return b;
}

TEST(Mobile, ReadPlxLogFindsItsBlock)
{
    struct Case {
        const char* name;
        std::string log;
        uint16_t number;
        int points;
        int32_t firstLongitude;
    };
    // Forty bytes hold two whole points, so an inflated count still yields 2. When the inflated
    // count belongs to an earlier block, skipping it runs past the end and unit 2's block is not
    // reached. The explicit lengths 1 and 4 keep the zero bytes in the cut headers.
    const Case cases[] = {
        {"SkipsTheBlockBefore", Block(1, 3, 60) + Block(2, 1, 20), 2, 1, 0x01010101},
        {"FirstBlock", Block(1, 3, 60) + Block(2, 1, 20), 1, 3, 0x01010101},
        {"NoBlock", Block(1, 3, 60), 3, 0, 0},
        {"CountBeyondTheFileKeepsWhatIsThere", Block(2, 0x7FFFFFFF, 40), 2, 2, 0x01010101},
        {"SkipBeyondTheFileStops", Block(1, 0x7FFFFFFF, 40) + Block(2, 1, 20), 2, 0, 0},
        {"NumberCutShort", std::string("\x02", 1), 2, 0, 0},
        {"CountCutShort", std::string("\x02\x00\x01\x00", 4), 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMobile unit;
        unit.number = c.number;
        // A point is already present; after a successful read the first point must be one from the
        // log, not this one.
        unit.AppendPoint(CTrackPoint());
        EXPECT_EQ(unit.ReadPlxLog(c.log), c.points);
        if (c.points > 0) {
            EXPECT_EQ(unit.Points()[0].longitude, c.firstLongitude);
        }
    }
}

TEST(Mobile, TrackLogFileFormByExtension)
{
    TempFolder folder;
    CMobileList list;
    list.push_back(Unit(1, CP932("車両1"), "0311"));
    list.push_back(Unit(2, "B", "0312"));
    list.push_back(Unit(3, "C", "0313"));
    // 2024-06-01 08:05:00 and 08:06:00 in Tokyo; 139 45 40.6 E, 35 39 07.3 N.
    list[0]->AppendPoint(Point(1717196700, 1717196760, 50314060, 12834730, 2));
    list[2]->AppendPoint(Point(1717196700, 1717196760, 50314060, 12834730, 0));

    ASSERT_TRUE(WriteTrackLog(folder.File("log.PLX"), list));
    std::string plx;
    ASSERT_TRUE(ReadWholeFile(folder.File("log.PLX"), &plx));
    // Unit 2 has no points and gets no block: two blocks of a 6-byte header and one 20-byte point
    // make 52 bytes.
    EXPECT_EQ(plx.size(), 2 * (6 + 20u));

    ASSERT_TRUE(WriteTrackLog(folder.File("log.csv"), list));
    std::string csv;
    ASSERT_TRUE(ReadWholeFile(folder.File("log.csv"), &csv));
    // Coordinates are hundredths of an arc second: 139 * 360000 + 45 * 6000 + 4060 = 50314060. The
    // fourth column is the status plus one, 3 for status 2 and 1 for status 0.
    EXPECT_EQ(csv, "1,\"139.45.40.6\",\"35.39.07.3\",3,\"" + CP932("車両1") +
                       "\",T,T,0,\"08:05\",\"08:06\"\r\n"
                       "3,\"139.45.40.6\",\"35.39.07.3\",1,\"C\",T,T,0,\"08:05\",\"08:06\"\r\n");

    // Emptied first, so the counts below can come from the file alone.
    for (auto& unit : list)
        unit->RemoveAllPoints();
    ASSERT_TRUE(ReadTrackLog(folder.File("log.PLX"), list));
    EXPECT_EQ(list[0]->GetPointCount(), 1);
    EXPECT_EQ(list[1]->GetPointCount(), 0);
    ASSERT_EQ(list[2]->GetPointCount(), 1);
    EXPECT_EQ(list[2]->GetLatestPoint()->latitude, 12834730);
    EXPECT_EQ(list[2]->GetLatestPoint()->receptionTime, 1717196760);
}

TEST(MobileList, InsertDeleteAndCommit)
{
    CMobileList list;
    InsertByNumber(list, Unit(2, "B", "0312"));
    InsertByNumber(list, Unit(5, "E", "0315"));
    InsertByNumber(list, Unit(1, "A", "0311"));
    // A unit with a number already in the list goes after the one holding it, so B2 follows B.
    InsertByNumber(list, Unit(2, "B2", "0322"));
    std::vector<std::string> names;
    for (auto& u : list)
        names.push_back(u->name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "B2", "E"}));

    CMobileList three;
    three.push_back(Unit(1, "A", "1"));
    three.push_back(Unit(2, "B", "2"));
    three.push_back(Unit(3, "C", "3"));
    // Numbers are reassigned by position, so C drops from 3 to 2 while its phone stays "3".
    ASSERT_TRUE(DeleteAndRenumber(three, three[1].get()));
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0]->number, 1);
    EXPECT_EQ(three[1]->number, 2);
    EXPECT_EQ(three[1]->name, "C");
    EXPECT_EQ(FindByPhone(three, "3"), three[1].get());
    EXPECT_EQ(FindByPhone(three, "2"), nullptr);
}

}  // namespace
