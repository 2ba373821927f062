/*
 * Covers the path helpers on real folders: lookup that ignores ASCII case, conversion between
 * stored paths (CP932 with backslashes) and native ones (UTF-8 with slashes), joining, and the
 * choice of the program, launch and Windows folders. The PathsNoCase fixture builds a small tree
 * in a temporary folder that its tests query and extend. The folder tests steer the code through
 * environment variables, and one of them changes the working directory of the whole process.
 */
#include "platform/base/paths.h"

#include "platform/base/files.h"
#include "tests/support/tempfolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class PathsNoCase : public ::testing::Test {
protected:
    // mkdir makes one level at a time, so Map has to exist before Map/Sub and the files.
    void SetUp() override
    {
        ASSERT_TRUE(folder_.Valid());
        ASSERT_EQ(mkdir(folder_.File("Map").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(folder_.File("Map/Sub").c_str(), 0755), 0);
        ASSERT_TRUE(WriteFileAtomic(folder_.File("Map/X.RXF"), "x"));
        ASSERT_TRUE(WriteFileAtomic(folder_.File("Map/Sub/Data.bin"), "d"));
    }
    std::string In(const std::string& relative) const { return folder_.File(relative); }
    TempFolder folder_;
};

TEST_F(PathsNoCase, FindsComponentsWithoutRegardToAsciiCase)
{
    // Each component is matched on its own, and the answer carries the spelling on disk. The last
    // query fails because X.RXF is a file and has nothing below it.
    const struct {
        const char* query;
        const char* found;  // nullptr: not found
    } cases[] = {
        {"map", "Map"},
        {"map/x.rxf", "Map/X.RXF"},
        {"MAP/SUB/data.BIN", "Map/Sub/Data.bin"},
        {"Map/X.RXF", "Map/X.RXF"},
        {"map/missing.rxf", nullptr},
        {"nomap/x.rxf", nullptr},
        {"map/x.rxf/more", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> found = FindPathNoCase(In(c.query));
        if (c.found) {
            ASSERT_TRUE(found) << c.query;
            EXPECT_EQ(*found, In(c.found)) << c.query;
        } else {
            EXPECT_FALSE(found) << c.query;
        }
    }
}

TEST_F(PathsNoCase, ExactMatchWinsOverAnotherCase)
{
    // Map is there from SetUp, so the two names now differ only in case; this needs a file system
    // that tells them apart. For "MAP" neither is exact, and Map wins because 'M' (0x4D) sorts
    // before 'm' (0x6D).
    ASSERT_EQ(mkdir(In("map").c_str(), 0755), 0);
    EXPECT_EQ(FindPathNoCase(In("map")), In("map"));
    EXPECT_EQ(FindPathNoCase(In("Map")), In("Map"));
    // Neither spelled as asked: the first in byte order, every time.
    EXPECT_EQ(FindPathNoCase(In("MAP")), In("Map"));
}

TEST_F(PathsNoCase, OnlyAsciiLettersFoldCase)
{
    // Ä and ä are different byte pairs in UTF-8 and are compared as they are. In the last check
    // only the ASCII letters of "map" and ".TXT" are folded.
    ASSERT_TRUE(WriteFileAtomic(In("Map/Ä.txt"), "a"));
    EXPECT_FALSE(FindPathNoCase(In("map/ä.txt")));
    EXPECT_EQ(FindPathNoCase(In("map/Ä.TXT")), In("Map/Ä.txt"));
}

TEST_F(PathsNoCase, ResolveKeepsTheMissingRestAsSpelled)
{
    // Map and Sub are found and take their spelling from disk. New does not exist, so it and
    // everything after it stay as asked, which suits a file about to be created.
    EXPECT_EQ(ResolvePathNoCase(In("map/sub/New/File.dat")), In("Map/Sub/New/File.dat"));
    EXPECT_EQ(ResolvePathNoCase(In("map/x.rxf")), In("Map/X.RXF"));
    // The first component is already missing, so "map" is not matched against the Map folder
    // beside it.
    EXPECT_EQ(ResolvePathNoCase(In("other/map")), In("other/map"));
}

TEST(Paths, StoredAndNativeForms)
{
    // Both kinds of slash are taken as separators on the way in; the way back writes only
    // backslashes.
    EXPECT_EQ(StoredToNativePath("map\\sub\\a.rxf"), "map/sub/a.rxf");
    EXPECT_EQ(StoredToNativePath("map/sub\\a.rxf"), "map/sub/a.rxf");
    EXPECT_EQ(NativeToStoredPath("map/sub/a.rxf"), "map\\sub\\a.rxf");
    // Trail bytes 0x5C of "表" (95 5C) and "ソ" (83 5C) are not separators.
    EXPECT_EQ(StoredToNativePath("\x95\x5c\\\x83\x5c.rxf"), "表/ソ.rxf");
    EXPECT_EQ(NativeToStoredPath("表/ソ.rxf"), "\x95\x5c\\\x83\x5c.rxf");
    // Leading and trailing separators are kept.
    EXPECT_EQ(StoredToNativePath("\\map\\"), "/map/");
}

TEST(Paths, JoinPathUsesOneSeparator)
{
    EXPECT_EQ(JoinPath("a", "b"), "a/b");
    EXPECT_EQ(JoinPath("a/", "/b"), "a/b");
    // The root must keep its slash, and an empty side adds none: a slash added to ("", "b") would
    // turn a relative path into an absolute one.
    EXPECT_EQ(JoinPath("/", "b"), "/b");
    EXPECT_EQ(JoinPath("", "b"), "b");
    EXPECT_EQ(JoinPath("a", ""), "a");
}

TEST(Paths, ProgramFolder)
{
    {
        ScopedEnv env("PLENNA_PROGRAM_DIR", "/opt/plenna");
        EXPECT_EQ(ProgramFolder(), "/opt/plenna");
    }
    // An empty value counts as unset. The folder found without the override must be an absolute
    // path to an existing directory.
    ScopedEnv env("PLENNA_PROGRAM_DIR", "");
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(Paths, EnterProgramFolderKeepsTheLaunchFolderForCommandLinePaths)
{
    namespace fs = std::filesystem;
    // The working directory belongs to the whole process, so it is put back at the end for the
    // tests that follow.
    const fs::path saved = fs::current_path();
    TempFolder launch, program;
    // Must come before EnterProgramFolder, since the folder current at that call is the one
    // LaunchFolder reports afterwards.
    fs::current_path(launch.Path());
    {
        ScopedEnv env("PLENNA_PROGRAM_DIR", program.Path());
        ASSERT_TRUE(EnterProgramFolder());
    }
    // The system reports the working directory with symbolic links resolved, so the expected path
    // is made canonical too.
    EXPECT_EQ(fs::current_path(), fs::canonical(program.Path()));
    ASSERT_TRUE(LaunchFolder());
    const std::string from = *LaunchFolder();
    EXPECT_EQ(fs::path(from), fs::canonical(launch.Path()));
    // Relative paths are taken from the launch folder although the process has moved on; absolute
    // and empty ones come back unchanged.
    EXPECT_EQ(LaunchRelativePath("maps/a.rxf"), from + "/maps/a.rxf");
    EXPECT_EQ(LaunchRelativePath("/abs/a.rxf"), "/abs/a.rxf");
    EXPECT_EQ(LaunchRelativePath(""), "");
    {
        // This second call starts from the program folder. If it recorded its start again,
        // command-line paths would resolve against the wrong folder.
        ScopedEnv env("PLENNA_PROGRAM_DIR", program.File("missing"));
        EXPECT_FALSE(EnterProgramFolder());
    }
    EXPECT_EQ(*LaunchFolder(), from) << "the first launch folder stays";
    fs::current_path(saved);
}

TEST(Paths, WindowsFolderOrder)
{
    // HOME stays set for the whole test as the last resort. Before it come PLENNA_WINDOWS_DIR and
    // then XDG_CONFIG_HOME, each passed over when empty.
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv windows("PLENNA_WINDOWS_DIR", "/tmp/win");
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(WindowsFolder(), "/tmp/win");
    }
    ScopedEnv windows("PLENNA_WINDOWS_DIR", "");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(WindowsFolder(), "/xdg");
    }
    {
        // A relative XDG_CONFIG_HOME is ignored, as its specification asks.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative");
        EXPECT_EQ(WindowsFolder(), "/home/someone/.config");
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", "");
    EXPECT_EQ(WindowsFolder(), "/home/someone/.config");
}

}  // namespace
