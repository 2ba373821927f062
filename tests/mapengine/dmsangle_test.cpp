/*
 * Sends signed angles in hundredths of an arc-second through the split into degrees, minutes and
 * seconds and back, then tries both directions at the limits of a 32-bit int.
 */
#include "mapengine/dmsangle.h"

#include <gtest/gtest.h>

TEST(DmsAngle, SplitsAndJoinsWithTheSign)
{
    struct Case {
        const char* name;
        int angle;
        DmsAngle fields;
    };
    // 135 * 360000 + 30 * 6000 + 15 * 100 = 48781500; the sign is held in the flag alone.
    const Case cases[] = {
        {"135 degrees 30 minutes 15 seconds west", -48781500, {135, 30, 15, true}},
        {"half an arc-second", 50, {0, 0, 0, false}},
        {"139 degrees 45 minutes 30 seconds east", 50313000, {139, 45, 30, false}},
        {"35 degrees south, hundredths dropped", -12600099, {35, 0, 0, true}},
        {"the 180th meridian", 64800000, {180, 0, 0, false}},
    };
    for (const Case& c : cases) {
        const DmsAngle split = SplitReferenceAngle(c.angle);
        EXPECT_EQ(split.degrees, c.fields.degrees) << c.name;
        EXPECT_EQ(split.minutes, c.fields.minutes) << c.name;
        EXPECT_EQ(split.seconds, c.fields.seconds) << c.name;
        EXPECT_EQ(split.negative, c.fields.negative) << c.name;
        // The split drops hundredths, so -12600099 comes back as -12600000.
        EXPECT_EQ(ReferenceAngle(split), c.angle / 100 * 100) << c.name;
    }
    EXPECT_EQ(SplitReferenceAngle(-2147483647 - 1).degrees, 5965) << "the most negative angle has no overflow";
    // 99999 * 360000 is about 3.6e10, far above the int range.
    EXPECT_EQ(ReferenceAngle(99999, 0, 0, false), 2147483647) << "saturated";
}
