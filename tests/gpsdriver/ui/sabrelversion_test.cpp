/*
 * Reads the version record out of the built driver program and checks its texts, version number
 * and language against fixed values.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/versionrecord.h"

// The record the main program reads from the driver's executable.
TEST(SabrelVersion, RecordOfTheBuiltProgram)
{
    VersionRecord record;
    ASSERT_TRUE(ReadVersionRecord(PLENNA_SABREL_PATH, &record));
    EXPECT_EQ(record.texts[kVerInternalName], "SABREL");
    EXPECT_EQ(record.texts[kVerSpecialBuild], "Public release");
    EXPECT_EQ(record.texts[kVerOriginalFilename], "SABREL.EXE");
    EXPECT_EQ(record.texts[kVerFileVersion], "1.4.4.7");
    const uint16_t version[4] = {1, 4, 4, 7};
    EXPECT_TRUE(std::equal(version, version + 4, record.fileVersion));
    EXPECT_EQ(record.language, 0x0411);
    std::string value;
    // The block name joins the language 0x0411 and the code page 0x04B0 (1200, Unicode) as hex
    // digits.
    ASSERT_TRUE(record.QueryValue("\\StringFileInfo\\041104b0\\InternalName", &value));
    EXPECT_EQ(value, "SABREL");
}
