/*
 * Checks the texts exchanged over DDE in both directions: position items are composed from
 * coordinates, unit name and record, and incoming execute strings are split into a command code
 * and comma-separated fields. Outgoing texts have a byte limit, kDdeTextBytes, and the unit name
 * is the part that gives way.
 */
#include <gtest/gtest.h>

#include "gpsdriver/positiontexts.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

namespace {

GpsRecord RecordAt()
{
    GpsRecord r;
    r.unitId = "0312345678";
    r.status = 3;
    r.year = 2024, r.month = 6, r.day = 1, r.hour = 21, r.minute = 5, r.second = 9;
    return r;
}

TEST(PositionTexts, ItemTexts)
{
    EXPECT_EQ(GpsDataText(50317270, 12843970, 1), "50317270:12843970:1:GPSDATA");
    EXPECT_EQ(GpsDataText(50317270, 12843970, 0), "50317270:12843970:0:GPSDATA");
    // Date and time parts are written without leading zeros, 6/1/21/5/9, whereas ShowUnitText pads
    // its time to (08:05).
    EXPECT_EQ(UnitPositionText(50317270, 12843970, 1, CP932("車両1"), RecordAt()),
              "50317270:12843970:1:" + CP932("車両1") + "/0312345678/3/2024/6/1/21/5/9/0");
    // No escaping: a ":" or "/" in the name goes in as it stands.
    EXPECT_EQ(UnitPositionText(1, 2, 0, "a/b:c", RecordAt()), "1:2:0:a/b:c/0312345678/3/2024/6/1/21/5/9/0");
    EXPECT_EQ(ShowUnitText(50317270, 12843970, CP932("車両1"), 8, 5),
              "50317270:12843970:2:" + CP932("車両1") + "(08:05)");
    EXPECT_STREQ(kGiveMeList, "$GIVEMELIST");
}

TEST(PositionTexts, LongNameIsCutSoEveryFieldSurvives)
{
    std::string name;
    for (int i = 0; i < 200; ++i)
        name += CP932("車");
    std::string tail = "/0312345678/3/2024/6/1/21/5/9/0";
    std::string text = UnitPositionText(50317270, 12843970, 1, name, RecordAt());
    EXPECT_LE(text.size(), kDdeTextBytes);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The leading "50317270:12843970:1:" is 20 bytes long; what remains between it and the tail is
    // the shortened name.
    std::string cutName = text.substr(20, text.size() - 20 - tail.size());
    EXPECT_EQ(cutName.size() % 2, 0u) << "cut inside a character";
    // Cutting at the same length again changes nothing when the end falls on a character boundary.
    EXPECT_EQ(MbcsCut(name, cutName.size()), cutName);

    std::string show = ShowUnitText(50317270, 12843970, name, 23, 59);
    EXPECT_LE(show.size(), kDdeTextBytes);
    EXPECT_EQ(show.substr(show.size() - 7), "(23:59)");
}

TEST(PositionTexts, ExecuteCodes)
{
    struct Case {
        const char* text;
        DdeCode code;
    };
    // Text that matches no command means close. That covers a lower-case "config", an unknown
    // letter, a missing second "$" and the empty string.
    const Case cases[] = {
        {"Config", kDdeConfig},     {"$B$,2", kDdeBegin},         {"$M$,1,a,030", kDdeMember},
        {"$E$", kDdeEnd},           {"$X$,1", kDdeDelete},        {"$C$,1,a,030", kDdeChange},
        {"$P$,1", kDdeEdit},        {"$A$,1,a,030", kDdeAdd},     {"Close", kDdeClose},
        {"config", kDdeClose},      {"$Z$,1", kDdeClose},         {"$B,2", kDdeClose},
        {"$B", kDdeClose},          {"", kDdeClose},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExecuteCode(c.text), c.code) << c.text;
}

TEST(PositionTexts, ExecuteFields)
{
    EXPECT_EQ(ExecuteNumber("$M$,12,name,0312345678", 1), 12);
    EXPECT_EQ(ExecuteText("$M$,12,name,0312345678", 2), "name");
    EXPECT_EQ(ExecuteText("$M$,12,name,0312345678", 3), "0312345678");
    // Field 0 is the command itself. A missing field reads as 0 or as an empty text.
    EXPECT_EQ(ExecuteNumber("$X$", 1), 0);
    EXPECT_EQ(ExecuteText("$M$,12", 2), "");
}

}  // namespace
