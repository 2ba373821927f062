/*
 * Checks the map style table from three sides: its built-in entries and zoom levels, the rules
 * that pick an entry for a shape or label, and the binary style file. Each test builds its own
 * tables, and the file tests write to a temporary folder, so no state passes between tests.
 * Record16 spells out one stored record byte by byte; Save is compared with it, and the loading
 * tests feed Load cut or altered copies of it.
 */
#include "mapengine/styletable.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/text/cp932.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testbytes.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened yields an
    // empty string, so callers check success or length themselves.
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before the next Load. Binary mode keeps 0x0A bytes from being expanded on Windows.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(StyleTableDefaults, EntriesAndLevelTables)
{
    CStyleTable t;
    EXPECT_EQ(t.Entry(0).name, CP932("地図の背景"));
    EXPECT_EQ(t.Entry(0).color, RGB(240, 255, 220));
    EXPECT_EQ(t.Entry(0).kind, MapStyleEntry::Area);
    EXPECT_EQ(t.Entry(8).kind, MapStyleEntry::Line);
    EXPECT_EQ(t.Entry(8).minLevel, 2);
    EXPECT_EQ(t.Entry(9).minLevel, 4);
    EXPECT_EQ(t.Entry(16).kind, MapStyleEntry::Text);
    EXPECT_EQ(t.Entry(16).backColor, RGB(200, 200, 255));
    EXPECT_TRUE(t.Entry(16).paintBackground);
    EXPECT_EQ(t.Entry(16).size, 100);
    EXPECT_EQ(t.Entry(16).faceName, CP932("ＭＳ ゴシック"));
    EXPECT_EQ(t.Entry(16).font.lfWeight, 400);
    EXPECT_EQ(t.Entry(16).font.lfCharSet, 1);
    EXPECT_EQ(t.Entry(16).font.lfOutPrecision, 4);
    EXPECT_EQ(GetFaceName(t.Entry(16).font), CP932("ＭＳ ゴシック"));
    EXPECT_TRUE(t.Entry(22).sizeAdjust);
    EXPECT_FALSE(t.Entry(22).paintBackground);
    EXPECT_EQ(t.Entry(32).name, CP932("公園・レジャーランド・ゴルフ場"));
    EXPECT_EQ(t.Entry(37).color, RGB(220, 255, 255));
    EXPECT_EQ(t.Entry(37).kind, MapStyleEntry::Area);

    // Zoom as numerator and denominator per level: level 0 is 1:10, level 3 is 1:1, level 8 is
    // 16:1.
    const int zoom[9][2] = {{1, 10}, {1, 5}, {1, 2}, {1, 1}, {2, 1}, {4, 1}, {8, 1}, {10, 1}, {16, 1}};
    const int data[9] = {0, 0, 0, 1, 1, 2, 2, 2, 2};
    const int text[9][2] = {{1, 1}, {9, 10}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {6, 5}, {3, 2}, {2, 1}};
    EXPECT_EQ(t.GetLevel(), 3);
    // Climbs in order and so leaves the table at level 8, which the checks after the loop rely on.
    // GetLevelZoom takes the level as an argument, while GetDataLevel and GetTextScale answer for
    // the level last set.
    for (int level = 0; level < 9; ++level) {
        int num = 0, den = 0;
        EXPECT_EQ(t.GetLevelZoom(level, &num, &den), level);
        EXPECT_EQ(num, zoom[level][0]);
        EXPECT_EQ(den, zoom[level][1]);
        EXPECT_GE(t.SetLevel(level), 0);
        EXPECT_EQ(t.GetDataLevel(), data[level]);
        t.GetTextScale(&num, &den);
        EXPECT_EQ(num, text[level][0]) << level;
        EXPECT_EQ(den, text[level][1]) << level;
    }
    // Both output pointers may be null; the return value alone tells whether the level exists.
    EXPECT_EQ(t.GetLevelZoom(9, nullptr, nullptr), -1);
    EXPECT_EQ(t.GetLevelZoom(2, nullptr, nullptr), 2);
    EXPECT_EQ(t.SetLevel(9), -1);
    EXPECT_EQ(t.SetLevel(-1), -1);
    // The two rejected SetLevel calls left the current level as it was.
    EXPECT_EQ(t.GetLevel(), 8);
    EXPECT_EQ(t.SymbolMinLevel(0), 4);
    EXPECT_EQ(t.SymbolMinLevel(1), 0);
    EXPECT_EQ(t.SymbolMinLevel(43), 1);
    EXPECT_EQ(t.SymbolMinLevel(47), 10);
}

TEST(StyleTableSelection, ShapeEntries)
{
    CStyleTable plain;
    CStyleTable extended(true);
    // In these rows, codes with bit 0x1000 pick by their low four bits. Without it, cell kind 0
    // still uses the low four bits, but kind 1 uses bits 8 to 11: 0x0401 has class 4 and gives
    // entry 8. The extended table differs only for the kind 2 blocks, which plain tables draw as
    // background.
    struct Case {
        const char* name;
        int cellKind;
        uint16_t code;
        uint8_t subtype;
        int entry;
        int drawSubtype;
        int extendedEntry;
    } cases[] = {
        {"kind 0 background", 0, 0x1000, 0, 0, 0, 0},
        {"kind 0 station", 0, 0x1007, 0, 1, 0, 1},
        {"kind 0 water", 0, 0x1008, 0, 4, 0, 4},
        {"kind 0 park", 0, 0x1009, 0, 2, 0, 2},
        {"kind 0 grounds", 0, 0x100E, 0, 3, 0, 3},
        {"kind 0 area 5", 0, 0x1005, 0, 0, 0, 0},
        {"kind 0 line 1", 0, 0x0001, 0, 5, 0, 5},
        {"kind 0 line 4 prefectural road", 0, 0x0004, 0, 8, 0, 8},
        {"kind 0 line 5", 0, 0x0005, 0, 9, 0, 9},
        {"kind 0 line 6", 0, 0x0006, 0, 11, 0, 11},
        {"kind 0 line 8 river", 0, 0x0008, 0, 15, 0, 15},
        {"kind 0 line 13 subtype 0 ship", 0, 0x000D, 0, 14, 0, 14},
        {"kind 0 line 13 subtype 4 boundary", 0, 0x000D, 4, 13, 4, 13},
        {"kind 0 line 13 subtype 5 boundary", 0, 0x000D, 5, 13, 5, 13},
        {"kind 0 line 13 subtype 2 railway", 0, 0x000D, 2, 12, 2, 12},
        {"kind 0 line 15", 0, 0x000F, 0, 10, 0, 10},
        {"kind 0 line 7", 0, 0x0007, 0, 0, 0, 0},
        {"kind 1 park 3", 1, 0x1003, 0, 2, 0, 2},
        {"kind 1 grounds 14", 1, 0x100E, 0, 3, 0, 3},
        {"kind 2 block 10", 2, 0x100A, 0, 0, 0, 35},
        {"kind 2 block 11", 2, 0x100B, 0, 0, 0, 36},
        {"kind 2 block 13", 2, 0x100D, 0, 0, 0, 37},
        {"kind 1 line class 0", 1, 0x0001, 0, 5, 0, 5},
        {"kind 1 line class 4", 1, 0x0401, 0, 8, 0, 8},
        {"kind 1 line class 5", 1, 0x0501, 0, 11, 0, 11},
        {"kind 1 line class 11", 1, 0x0B01, 0, 15, 0, 15},
        {"kind 1 line class 12", 1, 0x0C01, 0, 0, 0, 0},
        {"kind 1 line n 0", 1, 0x0300, 0, 0, 0, 0},
        {"kind 1 railway n 7: white dotted", 1, 0x0907, 0, 12, 15, 12},
        {"kind 1 class 8 n 7: background", 1, 0x0807, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value no row expects, so a call that failed to write the subtype would show.
        int sub = -1;
        EXPECT_EQ(plain.ShapeEntryOf(c.cellKind, c.code, c.subtype, &sub), c.entry) << c.name;
        // Has to come before the extended call, which is handed the same variable.
        EXPECT_EQ(sub, c.drawSubtype) << c.name;
        EXPECT_EQ(extended.ShapeEntryOf(c.cellKind, c.code, c.subtype, &sub), c.extendedEntry) << c.name;
    }
}

TEST(StyleTableSelection, TextAndCategoryEntries)
{
    // The n in the names is the low four bits of labelKind, so 0x21 counts as n 1. The text
    // matters too: for kind 2 and n 12, a string starting with byte 0xF0 gives entry 17, while "a"
    // gives 18.
    struct Case {
        const char* name;
        int cellKind;
        uint8_t labelKind;
        std::string text;
        int entry;
    } cases[] = {
        {"kind 1 n 1 road number", 1, 0x01, "12", 19},
        {"kind 1 n 1 name", 1, 0x21, "a", 16},
        {"kind 1 n 5", 1, 0x05, "a", 17},
        {"kind 1 n 15", 1, 0x0F, "a", 17},
        {"kind 1 n 7", 1, 0x07, "a", 19},
        {"kind 1 n 13", 1, 0x0D, "a", 18},
        {"kind 1 n 0", 1, 0x00, "a", 20},
        {"kind 0 n 10", 0, 0x0A, "a", 18},
        {"kind 2 n 11", 2, 0x0B, "a", 16},
        {"kind 2 n 12 symbol", 2, 0x0C, "\xF0\x41", 17},
        {"kind 2 n 12 text", 2, 0x0C, "a", 18},
        {"kind 0 n 7", 0, 0x07, "1", 19},
        {"kind 0 n 3", 0, 0x03, "a", 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStyleTable::TextEntryOf(c.cellKind, c.labelKind, c.text), c.entry) << c.name;

    // The category sits in bits 11 to 14. The 0x8005 sets bits outside that field to show they are
    // ignored: c = 3 becomes 0x9805 and still gives 24. Categories 11 and 12 share entry 32, and
    // 14 has none.
    const int categories[16] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 32, 33, -1, 34};
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(CStyleTable::NameCategoryEntryOf(static_cast<uint16_t>((c << 11) | 0x8005)), categories[c]) << c;
}

TEST(StyleEntry, TextHeightFollowsSizeScaleAndLimits)
{
    MapStyleEntry e;
    e.InitText("t", MapStyleEntry::Text, 0, 0, "f", 100, 0, 8, false, false);
    // Size is in tenths of a point: 100 * 96 / 720 = 13.3, rounded to 13 and negated. The 2:1
    // scale has no effect until sizeAdjust is set.
    EXPECT_EQ(e.TextHeight(96, 2, 1), -13);
    e.sizeAdjust = true;
    EXPECT_EQ(e.TextHeight(96, 1, 1), -13);
    // The scale applies to the already rounded height: 13 * 2 = 26, where scaling first would give
    // 26.7 and round to 27.
    EXPECT_EQ(e.TextHeight(96, 2, 1), -26);
    EXPECT_EQ(e.TextHeight(96, 9, 10), -12);  // MulDiv rounds -11.7
    // Scaling alone would give about -1, and -130 in the next check; the results are held at 8 and
    // 32.
    EXPECT_EQ(e.TextHeight(96, 1, 10), -8);
    EXPECT_EQ(e.TextHeight(96, 10, 1), -32);
    // 100 * 600 / 720 = 83.3, so a height above 32 is allowed here.
    EXPECT_EQ(e.TextHeight(600, 1, 1), -83);
    e.size = 90;
    EXPECT_EQ(e.TextHeight(96, 1, 1), -12);
}

// Record 16 of the default table, by hand.
std::string Record16()
{
    const std::string face = Bytes({0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E});
    // Two colours of four bytes each, red first, then green, blue and a zero.
    std::string r = Bytes({0x00, 0x00, 0x80, 0x00, 0xC8, 0xC8, 0xFF, 0x00});
    r += face + std::string(100 - face.size(), '\0');
    // Little-endian 32-bit values; the size comes first, at offset 108.
    r += Bytes({100, 0, 0, 0, 3, 0, 0, 0, 8, 0, 0, 0});
    // The font part starts at offset 120 with four zero 32-bit fields. Then come weight 0x0190 =
    // 400, character set 1 and output precision 4.
    r += std::string(16, '\0') + Bytes({0x90, 0x01, 0, 0, 0, 0, 0, 1, 4, 0, 0, 0});
    r += face + std::string(32 - face.size(), '\0');
    // Completes the record: 8 + 100 + 12 + 28 + 32 + 8 = 188 bytes.
    r += Bytes({1, 0, 0, 0, 1, 0, 0, 0});
    return r;
}

TEST(StyleFile, SavesRecordsInTheStoredLayout)
{
    TempFolder folder;
    CStyleTable t;
    ASSERT_TRUE(t.Save(folder.File("a.sty")));
    const std::string bytes = ReadAll(folder.File("a.sty"));
    // Stops the test on a wrong length, since substr throws when its start lies beyond the end.
    ASSERT_EQ(bytes.size(), 38u * 188u);
    EXPECT_EQ(bytes.substr(16 * 188, 188), Record16());
    EXPECT_EQ(bytes.substr(0, 8), Bytes({0xF0, 0xFF, 0xDC, 0, 0, 0, 0, 0}));
    // Save does not create missing folders; it reports failure.
    EXPECT_FALSE(t.Save(folder.File("no/such/folder/a.sty")));
}

TEST(StyleFile, LoadsWhatIsThereAndKeepsTheRest)
{
    TempFolder folder;
    CStyleTable source;
    for (int i = 0; i < 38; ++i) {
        // Each colour carries its own index, so a record loaded into the wrong entry would be
        // noticed.
        source.Entry(i).color = RGB(i, 1, 2);
        source.Entry(i).minLevel = 1;
    }
    source.Entry(16).size = 140;
    ASSERT_TRUE(source.Save(folder.File("all.sty")));
    const std::string all = ReadAll(folder.File("all.sty"));

    CStyleTable t;
    ASSERT_TRUE(t.Load(folder.File("all.sty")));
    EXPECT_EQ(t.Entry(37).color, RGB(37, 1, 2));
    EXPECT_EQ(t.Entry(16).size, 140);
    EXPECT_EQ(t.Entry(16).name, CP932("信号・交差点名称"));  // names come from the defaults

    // A file may end early: entries 0 to 2 come from it, and entry 3 onward keep their defaults,
    // including minLevel 0 rather than the stored 1.
    WriteFile(folder.File("three.sty"), all.substr(0, 3 * 188));
    CStyleTable three;
    ASSERT_TRUE(three.Load(folder.File("three.sty")));
    EXPECT_EQ(three.Entry(2).color, RGB(2, 1, 2));
    EXPECT_EQ(three.Entry(3).color, RGB(220, 240, 128));
    EXPECT_EQ(three.Entry(3).minLevel, 0);

    // A record cut inside its face name: the colours arrive, the rest stays.
    WriteFile(folder.File("cut.sty"), Record16().substr(0, 8 + 50));
    CStyleTable cut;
    ASSERT_TRUE(cut.Load(folder.File("cut.sty")));
    EXPECT_EQ(cut.Entry(0).color, RGB(0, 0, 128));
    EXPECT_EQ(cut.Entry(0).backColor, RGB(200, 200, 255));
    EXPECT_EQ(cut.Entry(0).minLevel, 0);
    EXPECT_EQ(cut.Entry(1).color, RGB(255, 255, 255));

    CStyleTable missing;
    EXPECT_FALSE(missing.Load(folder.File("none.sty")));
    WriteFile(folder.File("empty.sty"), "");
    // An empty file counts as a successful load of zero records, unlike a missing one. Neither
    // changes the defaults.
    EXPECT_TRUE(missing.Load(folder.File("empty.sty")));
    EXPECT_EQ(missing.Entry(0).color, RGB(240, 255, 220));
}

TEST(StyleFile, FaceNamesGetATerminator)
{
    TempFolder folder;
    std::string r = Record16();
    // Fills all 100 bytes of the first face name, leaving no zero. Loading gives up the last byte
    // for the terminator, hence 99 characters below.
    for (int i = 8; i < 108; ++i)
        r[i] = 'A';
    // Does the same to the 32-byte face name inside the font, which keeps 31.
    for (int i = 148; i < 180; ++i)
        r[i] = 'B';
    WriteFile(folder.File("long.sty"), r);
    CStyleTable t;
    ASSERT_TRUE(t.Load(folder.File("long.sty")));
    EXPECT_EQ(t.Entry(0).faceName, std::string(99, 'A'));
    EXPECT_EQ(GetFaceName(t.Entry(0).font), std::string(31, 'B'));
    // The size directly follows the first name, so this shows that the terminator stayed inside
    // its field.
    EXPECT_EQ(t.Entry(0).size, 100);
}

}  // namespace
