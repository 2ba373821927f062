/*
 * Checks the decisions the shell makes around start and exit without running the application
 * object: reading the command line, finding the driver and the edition, choosing the first
 * document, loading the style and history files, and restoring printer, frame and window settings.
 * Many of the tests walk a table of cases, and SCOPED_TRACE names the row that failed. Where files
 * matter, real ones are written to a TempFolder and the function under test is pointed there.
 * Damaged input is expected to end in default values with the damaged bytes kept under another
 * name.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "mapengine/pathhistory.h"
#include "mapengine/styletable.h"
#include "platform/base/files.h"
#include "platform/base/versionrecord.h"
#include "platform/persist/profile.h"
#include "platform/text/cp932.h"
#include "shell/abouttexts.h"
#include "shell/appcommandlineinfo.h"
#include "shell/appprofile.h"
#include "shell/driverprobe.h"
#include "shell/programfiles.h"
#include "shell/startdocument.h"
#include "shell/windowpos.h"
#include "tests/support/tempfolder.h"

namespace fs = std::filesystem;

namespace {

// PLENNA_PROBE_DIR has to be a string the build defines; the probe executables must exist there
// before the tests run.
std::string Probe(const char* name) { return std::string(PLENNA_PROBE_DIR) + "/" + name; }

// Without an error_code argument copy_file throws when the probe is missing, so a test stops there
// instead of going on with an empty folder.
void CopyProbe(const char* probe, const std::string& to)
{
    fs::copy_file(Probe(probe), to, fs::copy_options::overwrite_existing);
}

TEST(CommandLine, WordsSetTheSwitchesAndTheRestGoesToTheFramework)
{
    // The first row gives the defaults: 10 cache pages and everything else off. A cachePages of -1
    // is how "max" is stored, and letters alone read as 0, not as the default.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int customer, cachePages, extDraw, makeSpeg;
        std::string fileName;
    } cases[] = {
        {"none", {}, 0, 10, 0, 0, ""},
        {"switches", {"-EXTMAPDRAW", "/MAKESPEG", "-VELMO"}, 1, 10, 1, 1, ""},
        {"lower case", {"-extmapdraw", "-makespeg"}, 0, 10, 1, 1, ""},
        {"cache pages", {"-IMCACHE=25"}, 0, 25, 0, 0, ""},
        {"cache max", {"-imcache=max"}, 0, -1, 0, 0, ""},
        {"cache letters", {"-IMCACHE=abc"}, 0, 0, 0, 0, ""},
        {"cache digits then letters", {"-IMCACHE=12x"}, 0, 12, 0, 0, ""},
        {"document after switches", {"-MAKESPEG", "/tmp/a.rxf"}, 0, 10, 0, 1, "/tmp/a.rxf"},
        // Words are compared whether or not they are switches, and consumed.
        {"plain word consumed", {"VELMO", "b.rxf"}, 1, 10, 0, 0, "b.rxf"},
        // The cache word goes on to the framework, which takes a plain one as the document.
        {"plain cache word", {"IMCACHE=7"}, 0, 7, 0, 0, "IMCACHE=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAppCommandLineInfo info;
        for (size_t i = 0; i < c.args.size(); ++i) {
            const std::string& a = c.args[i];
            // Splits words as the framework would: a leading '-' marks a switch, a leading '/'
            // only when no second '/' follows. So "/MAKESPEG" is a switch, while "/tmp/a.rxf"
            // stays a path and becomes the document.
            const bool flag = a[0] == '-' || (a[0] == '/' && a.find('/', 1) == std::string::npos);
            // The switch sign is cut off before the call, so ParseParam sees the bare word and
            // learns from the flag whether there was one. The last argument tells it that no more
            // words follow.
            info.ParseParam(flag ? std::string_view(a).substr(1) : std::string_view(a), flag, i + 1 == c.args.size());
        }
        EXPECT_EQ(info.m_bCustomer, c.customer);
        EXPECT_EQ(info.m_nCachePages, c.cachePages);
        EXPECT_EQ(info.m_bExtMapDraw, c.extDraw);
        EXPECT_EQ(info.m_bMakeSpeg, c.makeSpeg);
        EXPECT_EQ(info.m_strFileName, c.fileName);
        // The shell command has to follow the file name: a document word turns the default FileNew
        // into FileOpen.
        EXPECT_EQ(info.m_nShellCommand, c.fileName.empty() ? CCommandLineInfo::FileNew : CCommandLineInfo::FileOpen);
    }
}

TEST(DriverProbe, BuiltRecordsReadBackFromTheExecutable)
{
    VersionRecord r;
    ASSERT_TRUE(ReadVersionRecord(Probe("probe_sabrel"), &r));
    EXPECT_EQ(r.texts[kVerInternalName], "SABREL");
    EXPECT_EQ(r.texts[kVerFileDescription], CP932("GPS ドライバ"));
    EXPECT_EQ(r.texts[kVerFileVersion], "2.1.0.3");
    EXPECT_EQ(r.fileVersion[0], 2);
    EXPECT_EQ(r.fileVersion[1], 1);
    EXPECT_EQ(r.fileVersion[3], 3);
    EXPECT_EQ(r.language, 0x0411);
    EXPECT_EQ(r.codePage, 932);
    // An executable without a version record must give false, which the driver probe relies on to
    // tell a driver from some other file.
    EXPECT_FALSE(ReadVersionRecord(Probe("probe_plain"), &r));
}

TEST(DriverProbe, EditionAndDriverMatrix)
{
    // "Quorel" is looked at first and settles the result even if it is useless: with probe_plain
    // there, the edition stays 0 although the "Sabrel" beside it is probe_halverin, which alone
    // would give 1.
    struct Case {
        const char* name;
        const char* quorel;  // probe copied as "Quorel", nullptr: absent
        const char* sabrel;  // as "Sabrel" (or "SABREL" below)
        bool upperCaseName;
        bool velmo;  // "VlUtil" present
        bool gpsUsable;
        int edition;  // after the companion test
    } cases[] = {
        {"no driver", nullptr, nullptr, false, false, false, 0},
        {"driver SABREL", nullptr, "probe_sabrel", false, false, true, 0},
        {"special build in lower case", nullptr, "probe_halverin", false, false, true, 1},
        {"file name in another case", nullptr, "probe_sabrel", true, false, true, 0},
        {"Quorel read, Sabrel ignored", "probe_other", "probe_sabrel", false, false, false, 1},
        {"Quorel without record wins too", "probe_plain", "probe_halverin", false, false, false, 0},
        {"driver without record", nullptr, "probe_plain", false, false, false, 0},
        {"VlUtil beats HALVERIN", nullptr, "probe_halverin", false, true, true, 2},
        {"VlUtil alone", nullptr, nullptr, false, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that no driver file of an earlier row can be found by a
        // later one.
        TempFolder dir;
        if (c.quorel)
            CopyProbe(c.quorel, dir.File("Quorel"));
        // The upper-case name must be found too, also where the file system tells case apart.
        if (c.sabrel)
            CopyProbe(c.sabrel, dir.File(c.upperCaseName ? "SABREL" : "Sabrel"));
        if (c.velmo)
            CopyProbe("probe_plain", dir.File("VlUtil"));
        DriverProbe probe = ProbeDriver(dir.Path());
        // The companion outranks the driver for the edition only. With probe_halverin and "VlUtil"
        // both present the edition is 2 rather than 1, yet gpsUsable still comes from the driver
        // and stays true.
        int edition = HasVelmoCompanion(dir.Path()) ? 2 : probe.edition;
        EXPECT_EQ(probe.gpsUsable, c.gpsUsable);
        EXPECT_EQ(edition, c.edition);
    }
}

TEST(StartDocument, RememberedThenSampleThenNone)
{
    TempFolder dir;
    fs::create_directories(dir.File("Map"));
    const std::string sample = dir.File("Map/日本全図.RXF");
    const std::string other = dir.File("other.rxf");
    struct Case {
        const char* name;
        bool samplePresent;
        std::string remembered;
        bool rememberedPresent;
        std::string expected;
    } cases[] = {
        {"fresh, sample present (found without regard to case)", true, "", false, sample},
        {"fresh, no sample", false, "", false, ""},
        {"remembered and present", true, other, true, other},
        {"remembered but gone: no fall-back to the sample", true, other, false, ""},
        {"remembered is a folder", true, dir.File("Map"), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is shared by all rows, so both files are removed first. fs::remove just
        // returns false for a file that isn't there, which makes this fine on the first pass.
        fs::remove(sample);
        fs::remove(other);
        if (c.samplePresent) {
            ASSERT_TRUE(WriteFileAtomic(sample, "RXFMODE2\r\n\x1A"));
        }
        // The row that remembers a folder writes nothing here: "Map" was created above and already
        // exists.
        if (c.rememberedPresent && c.remembered == other) {
            ASSERT_TRUE(WriteFileAtomic(other, "x"));
        }
        // The sample is offered only when nothing is remembered. A remembered path that is gone or
        // is a folder gives an empty result, even with the sample present.
        EXPECT_EQ(ChooseStartDocument(c.remembered, dir.Path()), c.expected);
    }
}

class ProgramFiles : public ::testing::Test {
protected:
    // dir must stay declared before env: members are built in order, and env takes its value from
    // dir.Path().
    TempFolder dir;
    ScopedEnv env{"PLENNA_PROGRAM_DIR", dir.Path()};
};

TEST_F(ProgramFiles, DamagedStyleFileIsSetAsideAndDefaultsKept)
{
    fs::create_directories(dir.File("Shared"));
    const std::string path = StyleFilePath(dir.Path());
    CStyleTable defaults;
    // A sound file with entry 0's colour changed reads back; a cut one is set aside.
    CStyleTable edited;
    edited.Entry(0).color = 0x123456;
    ASSERT_TRUE(edited.Save(path));
    CStyleTable table;
    EXPECT_TRUE(LoadStyleFile(table, path));
    EXPECT_EQ(table.Entry(0).color, 0x123456u);

    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes));
    // Cuts the sound file to its first 1000 bytes, enough to make the load fail.
    ASSERT_TRUE(WriteFileAtomic(path, bytes.substr(0, 1000)));
    // Occupies the first name for set-aside files, so the loader has to move on to ".bad2" and
    // leave the older one untouched.
    ASSERT_TRUE(WriteFileAtomic(path + ".bad", "older damage"));
    CStyleTable table2;
    // A colour that is neither the default nor the saved one shows that a failed load puts the
    // defaults back instead of leaving the table as it was.
    table2.Entry(0).color = 0x999999;
    EXPECT_FALSE(LoadStyleFile(table2, path));
    EXPECT_EQ(table2.Entry(0).color, defaults.Entry(0).color);
    EXPECT_FALSE(fs::exists(path));
    std::string aside;
    ASSERT_TRUE(ReadWholeFile(path + ".bad2", &aside));
    EXPECT_EQ(aside, bytes.substr(0, 1000));
    ASSERT_TRUE(ReadWholeFile(path + ".bad", &aside));
    EXPECT_EQ(aside, "older damage");

    CStyleTable table3;  // missing: defaults, nothing set aside
    // A missing file returns false just as a damaged one does, so the return value alone doesn't
    // say that something was set aside.
    EXPECT_FALSE(LoadStyleFile(table3, path));
    EXPECT_FALSE(fs::exists(path + ".bad3"));
}

TEST_F(ProgramFiles, FolderHistoryDamagedSetAsideEmptyKept)
{
    const std::string path = dir.File("History.dat");
    // The bytes hold zeros, so each string is built with an explicit length; a plain literal would
    // end at the first zero. The last row is 12 bytes: a four-byte count of 1, the length 3, "map"
    // and a four-byte zero.
    struct Case {
        const char* name;
        std::string bytes;
        bool setAside;
    } cases[] = {
        {"empty history", std::string(4, '\0'), false},
        {"cut count", std::string("\x01\x00", 2), true},
        {"count without entries", std::string("\x02\x00\x00\x00", 4), true},
        {"one entry: key \"map\", no folders", std::string("\x01\x00\x00\x00\x03map\x00\x00\x00\x00", 12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        // The leftover has to go as well, or the next damaged file would be set aside under
        // another name and the check for ".bad" would prove nothing.
        fs::remove(path + ".bad");
        ASSERT_TRUE(WriteFileAtomic(path, c.bytes));
        CPathHistory history;
        // No path is passed: the fixture's PLENNA_PROGRAM_DIR leads the loader to this folder.
        EXPECT_EQ(LoadFolderHistory(history), !c.setAside);
        EXPECT_EQ(fs::exists(path + ".bad"), c.setAside);
        EXPECT_EQ(fs::exists(path), !c.setAside);
    }
}

TEST(Profile, StartAndFrameValuesDefaultsAndRoundTrip)
{
    TempFolder dir;
    Profile profile(dir.File("p.ini"));
    PrinterProfile printer;
    // Nothing has been written to "p.ini" yet, so these values are the defaults.
    printer.Read(profile);
    EXPECT_EQ(printer.setup.orientation, 1);
    EXPECT_EQ(printer.setup.paper, 9);
    EXPECT_EQ(printer.leftMargin, 3500);
    EXPECT_EQ(printer.topMargin, 3500);
    EXPECT_EQ(printer.rightMargin, 3000);
    EXPECT_EQ(printer.bottomMargin, 3000);
    FrameSettings frame;
    frame.Read(profile);
    EXPECT_TRUE(frame.showPlot && frame.autoMove && frame.showToolBar && frame.showModeBar && frame.showStatusBar &&
                frame.showLinkFrame);
    EXPECT_FALSE(frame.showCustomList);

    printer.setup.orientation = 2;
    printer.setup.paper = 8;
    printer.bottomMargin = 1234;
    printer.Write(profile);
    frame.showToolBar = false;
    frame.showCustomList = true;
    frame.Write(profile);

    // The first Profile is still alive here, so this second one sees the values only if Write has
    // already passed them on, not if they wait for the destructor.
    Profile again(dir.File("p.ini"));
    EXPECT_EQ(again.GetProfileInt("printer", "ORIENTATION", 0), 2);
    PrinterProfile p2;
    p2.Read(again);
    EXPECT_EQ(p2.setup.paper, 8);
    EXPECT_EQ(p2.bottomMargin, 1234);
    FrameSettings f2;
    f2.Read(again);
    EXPECT_FALSE(f2.showToolBar);
    EXPECT_TRUE(f2.showCustomList);
    // The fallback 7 differs from the stored 1, which proves that Write also stores settings
    // nobody changed.
    EXPECT_EQ(again.GetProfileInt("Setting", "ShowStatusBar", 7), 1);
}

TEST(WindowPos, TextFormAndClamping)
{
    WINDOWPLACEMENT p;
    EXPECT_FALSE(ParseWindowPos("", &p));
    // All ten numbers are required: this text has nine, and the next one ends in a letter.
    EXPECT_FALSE(ParseWindowPos("0,1,-1,-1,-1,-1,10,20,300", &p));
    EXPECT_FALSE(ParseWindowPos("0,1,-1,-1,-1,-1,10,20,300,x", &p));
    // The order is flags, show command, minimised position, maximised position, then left, top,
    // right and bottom of the normal rectangle. Formatting it again must give the same text.
    ASSERT_TRUE(ParseWindowPos("2,3,-1,-1,-8,-8,10,20,810,620", &p));
    EXPECT_EQ(p.flags, 2u);
    EXPECT_EQ(p.showCmd, 3u);
    EXPECT_EQ(p.ptMaxPosition.x, -8);
    EXPECT_EQ(p.rcNormalPosition, (CRect{10, 20, 810, 620}));
    EXPECT_EQ(FormatWindowPos(p), "2,3,-1,-1,-8,-8,10,20,810,620");

    const CRect screen{0, 0, 1024, 768};
    // Clamping moves a window before it shrinks it. For 3000..3800 on a screen 1024 wide the width
    // 800 is kept and the left edge becomes 1024 - 800 = 224; only a window larger than the screen
    // is cut to it. In the row with huge numbers the width is 4294967294, more than a 32-bit int
    // holds, so the sizes need wider arithmetic.
    struct Case {
        const char* name;
        const char* stored;
        bool ok;
        CRect normal;
        unsigned showCmd;
    } cases[] = {
        {"inside stays", "0,1,-1,-1,-1,-1,10,20,810,620", true, {10, 20, 810, 620}, 1},
        {"off to the right", "0,1,-1,-1,-1,-1,3000,20,3800,620", true, {224, 20, 1024, 620}, 1},
        {"above and left", "0,1,-1,-1,-1,-1,-500,-400,300,200", true, {0, 0, 800, 600}, 1},
        {"larger than the screen", "0,1,-1,-1,-1,-1,-10,-10,5000,4000", true, {0, 0, 1024, 768}, 1},
        {"minimised opens normal", "0,2,-1,-1,-1,-1,10,20,810,620", true, {10, 20, 810, 620}, 1},
        {"minimised from maximised opens maximised", "2,2,-1,-1,-1,-1,10,20,810,620", true, {10, 20, 810, 620}, 3},
        {"hidden opens normal", "0,0,-1,-1,-1,-1,10,20,810,620", true, {10, 20, 810, 620}, 1},
        {"huge numbers", "0,1,0,0,0,0,-2147483647,-2147483647,2147483647,2147483647", true, {0, 0, 1024, 768}, 1},
        {"inverted rectangle", "0,1,-1,-1,-1,-1,800,20,10,620", false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WINDOWPLACEMENT w;
        // Even the inverted rectangle parses, since the text form is valid; it is the clamping
        // that refuses it.
        ASSERT_TRUE(ParseWindowPos(c.stored, &w));
        EXPECT_EQ(ClampWindowPlacement(&w, screen), c.ok);
        if (c.ok) {
            EXPECT_EQ(w.rcNormalPosition, c.normal);
            EXPECT_EQ(w.showCmd, c.showCmd);
        }
    }
}

TEST(AboutTexts, LinesAndCachePages)
{
    EXPECT_EQ(AboutVersionLine(false), CP932("PlennaSystem 移動体管理 Version 1.2.5.0"));
    EXPECT_EQ(AboutVersionLine(true), "PlennaSystem/SPEG Create Version 1.2.5.0");
    // Editions are numbered as in the driver tests, 1 for HALVERIN and 2 for VELMO. The lines are
    // compared character by character, including the blank at the end of the VELMO one.
    struct Ext {
        int edition;
        bool speg, draw;
        const char* line;
    } exts[] = {
        {0, false, false, ""},
        {0, true, false, "SPEG Extention"},
        {1, true, true, "HALVERIN Extention with ExtendDraw"},
        {2, false, false, "VELMO Extention "},
        {0, false, true, "with ExtendDraw"},
    };
    for (const Ext& e : exts)
        EXPECT_EQ(AboutExtensionLine(e.edition, e.speg, e.draw), e.line);
    const uint64_t mb = 1024 * 1024;
    // A request of -1 means as many pages as memory allows, 19 for 64 MB. A smaller request such
    // as 10 is kept, a larger one such as 25 is cut to 19, and the result doesn't fall below 5
    // even with no memory.
    EXPECT_EQ(AboutCachePages(64 * mb, -1), 19);
    EXPECT_EQ(AboutCachePages(64 * mb, 10), 10);
    EXPECT_EQ(AboutCachePages(64 * mb, 25), 19);
    EXPECT_EQ(AboutCachePages(12 * mb, -1), 5);
    EXPECT_EQ(AboutCachePages(0, 0), 5);
    // The page count is an int, so a huge memory size has to stop at INT_MAX instead of wrapping
    // round.
    EXPECT_EQ(AboutCachePages(UINT64_MAX, -1), INT_MAX);
    EXPECT_EQ(AboutCacheLine(19), "SPEG Cache avail to 19 pages");
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the splash text open.
    EXPECT_EQ(SplashText().rfind(CP932("PlennaSystem バージョン 1.2.5.0"), 0), 0u);
}

}  // namespace
