/*
 * Checks a settings store whose files live under a folder named by an environment variable, which
 * the fixture points at a temporary folder. Writes reach the disk at once unless DeferWrites holds
 * them back until FlushWrites. To see what is on disk, and not what the writing object remembers,
 * the tests read through a second Profile on the same path or compare the file's text.
 * CRecentFileList can write itself into a Profile as well as into a PrivateProfile.
 */
#include "platform/persist/profile.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/base/files.h"
#include "platform/persist/privateprofile.h"
#include "platform/persist/recentfilelist.h"
#include "tests/support/tempfolder.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    TempFolder folder_;
    // Must stay below folder_: members are initialized in the order of declaration, and this one
    // takes its value from folder_.Path().
    ScopedEnv windows_{"PLENNA_WINDOWS_DIR", folder_.Path()};
};

TEST_F(ProfileTest, LivesUnderMakerAndApplication)
{
    EXPECT_EQ(Profile::PathFor("ORVANE", "PlennaSystem"), folder_.Path() + "/ORVANE/PlennaSystem.ini");
}

TEST_F(ProfileTest, SectionNamedByAFullPathRoundTrips)
{
    const std::string path = Profile::PathFor("ORVANE", "PlennaSystem");
    // The name holds '[', ']' and '=', which are syntax in an INI file, and characters outside
    // ASCII. It has to work both as a section name and as a value.
    const std::string document = "/home/user/地図/map [1]/x=y.rxf";
    {
        Profile profile(path);
        ASSERT_TRUE(profile.WriteProfileInt("Setting", "compress", 95));
        ASSERT_TRUE(profile.WriteProfileInt(document, "num", 5));
        ASSERT_TRUE(profile.WriteProfileInt(document, "viewx", -123456789));
        ASSERT_TRUE(profile.WriteProfileString("Initialize", "FirstOpenFile", document));
        ASSERT_TRUE(profile.WriteProfileString("Setting", "WindowPos", "0,1,-1,-1,10,20,30,40,50,60"));
        // The value already contains a backslash followed by x, which looks like an escape. The
        // backslash itself is therefore written as \x5C, or reading would take \xc for an encoded
        // byte.
        ASSERT_TRUE(profile.WriteProfileString("Odd", "line\nbreak\\=[", "a\r\nb\\xc"));
        ASSERT_TRUE(profile.WriteProfileInt("setting", "COMPRESS", 90));  // same entry, other case
    }
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, &text));
    // Entries keep the order and spelling of their first write, so COMPRESS=90 replaced the 95 in
    // place. In a key, '=' and '[' are escaped; in section names and values they stay plain.
    EXPECT_EQ(text,
              "[Setting]\ncompress=90\nWindowPos=0,1,-1,-1,10,20,30,40,50,60\n\n"
              "[/home/user/地図/map [1]/x=y.rxf]\nnum=5\nviewx=-123456789\n\n"
              "[Initialize]\nFirstOpenFile=/home/user/地図/map [1]/x=y.rxf\n\n"
              "[Odd]\nline\\x0Abreak\\x5C\\x3D\\x5B=a\\x0D\\x0Ab\\x5Cxc\n\n");

    Profile again(path);
    EXPECT_EQ(again.GetProfileInt(document, "num", 1), 5);
    EXPECT_EQ(again.GetProfileInt(document, "VIEWX", 0), -123456789);
    EXPECT_EQ(again.GetProfileInt("Setting", "compress", 95), 90);
    EXPECT_EQ(again.GetProfileString("initialize", "firstopenfile", ""), document);
    EXPECT_EQ(again.GetProfileString("Odd", "line\nbreak\\=[", ""), "a\r\nb\\xc");
    EXPECT_EQ(again.GetProfileInt(document, "denom", 7), 7);
    EXPECT_EQ(again.GetProfileString("Printer", "Paper", "none"), "none");
}

TEST_F(ProfileTest, DeferredWritesGoOutAsOneRewrite)
{
    const std::string path = Profile::PathFor("ORVANE", "PlennaSystem");
    Profile profile(path);
    ASSERT_TRUE(profile.WriteProfileInt("Setting", "a", 1));
    int rewrites = 0;
    // Counts the renames onto the settings file, one for each completed rewrite. Returning true
    // lets the file step go ahead; returning false makes it fail, which the end of this test uses.
    SetFileStepHook([&](FileStep step, const std::string& target) {
        rewrites += step == FileStep::Rename && target == path;
        return true;
    });
    profile.DeferWrites();
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(profile.WriteProfileInt("Setting", "n" + std::to_string(i), i));
    ASSERT_TRUE(profile.DeleteProfileSection("Other"));
    EXPECT_EQ(rewrites, 0);
    // A new Profile sees the disk alone, so the deferred n3 is missing and the default -1 comes
    // back.
    EXPECT_EQ(Profile(path).GetProfileInt("Setting", "n3", -1), -1) << "nothing on disk yet";
    EXPECT_TRUE(profile.FlushWrites());
    EXPECT_EQ(rewrites, 1);
    EXPECT_EQ(Profile(path).GetProfileInt("Setting", "n24", -1), 24);
    EXPECT_EQ(Profile(path).GetProfileInt("Setting", "a", -1), 1);
    // Nothing changed: no rewrite; afterwards writes go out at once again.
    profile.DeferWrites();
    EXPECT_TRUE(profile.FlushWrites());
    EXPECT_EQ(rewrites, 1);
    ASSERT_TRUE(profile.WriteProfileInt("Setting", "a", 2));
    EXPECT_EQ(rewrites, 2);

    // A rewrite that fails is reported and keeps the old file.
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, &before));
    profile.DeferWrites();
    ASSERT_TRUE(profile.WriteProfileInt("Setting", "a", 3));
    SetFileStepHook([](FileStep step, const std::string&) { return step != FileStep::Write; });
    EXPECT_FALSE(profile.FlushWrites());
    SetFileStepHook(nullptr);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, &after));
    EXPECT_EQ(after, before);
}

TEST_F(ProfileTest, IntegersReadStrictly)
{
    Profile profile(Profile::PathFor("ORVANE", "PlennaSystem"));
    // The whole text must be a number, unlike in PrivateProfileIntFromValue: 12x, a leading blank
    // and empty text give the default 7. Values up to 4294967295 are accepted and taken as 32
    // bits, which makes that one -1; 4294967296 no longer fits and gives the default.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12}, {"-2147483648", INT32_MIN}, {"4294967295", -1}, {"4294967296", 7},
        {"12x", 7}, {"", 7},  {" 3", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(profile.WriteProfileString("S", "k", c.text));
        EXPECT_EQ(profile.GetProfileInt("S", "k", 7), c.expected);
    }
}

TEST_F(ProfileTest, RecentFileList)
{
    Profile profile(Profile::PathFor("ORVANE", "PlennaSystem"));
    CRecentFileList list;
    // The list holds four names with the newest at index 0. After five additions a.rxf has dropped
    // out and the order is e, d, c, b; adding C again then moves it to the front.
    for (const char* p : {"/m/a.rxf", "/m/b.rxf", "/m/c.rxf", "/m/d.rxf", "/m/e.rxf"})
        list.Add(p);
    list.Add("/M/C.RXF");  // the same file moves up, with the new spelling
    const char* expected[] = {"/M/C.RXF", "/m/e.rxf", "/m/d.rxf", "/m/b.rxf"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list[i], expected[i]);
    // The entries below move up, giving C, d, b, and the freed last place reads as an empty
    // string.
    list.Remove(1);
    EXPECT_EQ(list[3], "");
    // With three names left, WriteList must also delete the fourth entry from an earlier, longer
    // list. The default "gone" proves that the key is absent and not just empty.
    ASSERT_TRUE(profile.WriteProfileString("Recent File List", "File4", "/stale.rxf"));
    ASSERT_TRUE(list.WriteList(profile));
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File4", "gone"), "gone");

    CRecentFileList read;
    read.ReadList(Profile(profile.Path()));
    EXPECT_EQ(read[0], "/M/C.RXF");
    EXPECT_EQ(read[2], "/m/b.rxf");
    EXPECT_EQ(read[3], "");

    // The same list in an INI file, as a program without a registry key keeps it.
    PrivateProfile ini(folder_.File("Tessari.INI"));
    ASSERT_TRUE(list.WriteList(ini));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(ini.Path(), &text));
    EXPECT_EQ(text, "[Recent File List]\r\nFile1=/M/C.RXF\r\nFile2=/m/d.rxf\r\nFile3=/m/b.rxf\r\n");
}

}  // namespace
