/*
 * Checks the group table's file format, its tolerance of odd files and its lookups, with archives
 * held in memory. A file is the current group as 32 bits, a counted list of names and a counted
 * list of words, one word to a group. Store and Load both call Serialize, whose direction comes
 * from the archive. Group number n stands for entry n + 1, because entry 0 is the filter entry,
 * and a number without an entry reads as the standard group.
 */
#include "mapdoc/tables/group.h"

#include <gtest/gtest.h>

#include "platform/text/cp932.h"
#include "tests/support/testbytes.h"

namespace {

// "GroupDef.dat" by hand: current group 1; names "全て表示", "標準", "A";
// words level | ~flags << 8 for 0xFF, 0xFF and 0xEF at level 3.
const std::string kThreeGroups = Bytes({
    0x01, 0x00, 0x00, 0x00,                                // current group
    0x03, 0x00,                                            // name count
    0x08, 0x91, 0x53, 0x82, 0xC4, 0x95, 0x5C, 0x8E, 0xA6,  // 全て表示
    0x04, 0x95, 0x57, 0x8F, 0x80,                          // 標準
    0x01, 'A',                                             //
    0x03, 0x00,                                            // word count
    0x01, 0x00, 0x01, 0x00, 0x03, 0x10,                    //
});

// Storing also clears the table's modified mark, which the first test checks after its first
// Store.
std::string Store(CGroup& table)
{
    CArchive ar(CArchive::store);
    table.Serialize(ar);
    return ar.Data();
}

void Load(CGroup& table, const std::string& bytes)
{
    CArchive ar(CArchive::load, bytes);
    table.Serialize(ar);
}

}  // namespace

TEST(GroupTable, WritesTheHandWrittenFileAndReadsItBackByteForByte)
{
    CGroup table;
    table.SetDefaults();
    EXPECT_FALSE(table.IsModified());
    // The result is the entry, so the first group after the two fixed ones gives 2.
    EXPECT_EQ(table.AddGroup("A", 3, 0xEF), 2);
    EXPECT_TRUE(table.IsModified());
    // SetCurrent returns the number that was current before the call.
    EXPECT_EQ(table.SetCurrent(1), 0);
    EXPECT_EQ(Store(table), kThreeGroups);
    EXPECT_FALSE(table.IsModified());

    CGroup read;
    Load(read, kThreeGroups);
    ASSERT_EQ(read.GetCount(), 3);
    EXPECT_EQ(read.GetName(0), CP932("全て表示"));
    EXPECT_EQ(read.GetName(1), CP932("標準"));
    EXPECT_EQ(read.GetFlags(2), 0xEF);
    EXPECT_EQ(read.GetLevel(2), 3);
    EXPECT_EQ(read.SetCurrent(-1), 1);
    EXPECT_EQ(Store(read), kThreeGroups);
}

TEST(GroupTable, WordsKeepLevelInTheLowByteAndComplementedFlagsInTheHigh)
{
    const struct {
        const char* name;
        int word;
        int level;
        int flags;
    } cases[] = {
        {"high byte 0 is all flags", 0x0003, 3, 0xFF},
        {"not visible", 0x1005, 5, 0xEF},
        {"no flags at all", 0xFF0A, 10, 0x00},
        {"read only shown", 0xEF01, 1, 0x10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One name, "G", and one word, low byte first. 0x1005 is written as 05 10: level 5, and
        // flags ~0x10, that is 0xEF.
        const std::string bytes = Bytes({0, 0, 0, 0, 1, 0, 1, 'G', 1, 0, c.word & 0xFF, c.word >> 8});
        CGroup table;
        Load(table, bytes);
        EXPECT_EQ(table.GetLevel(0), c.level);
        EXPECT_EQ(table.GetFlags(0), c.flags);
        EXPECT_EQ(Store(table), bytes);
    }
}

TEST(GroupTable, ArraysOfDifferentLengthKeepTheShorter)
{
    // Three names, two words; then one name, two words.
    CGroup table;
    // The name "c" has no word, so it is dropped and two entries remain.
    Load(table, Bytes({0, 0, 0, 0, 3, 0, 1, 'a', 1, 'b', 1, 'c', 2, 0, 1, 0, 2, 0}));
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetName(1), "b");
    EXPECT_EQ(table.GetLevel(1), 2);
    // Loading replaces the entries instead of adding to them, and the word without a name is
    // ignored.
    Load(table, Bytes({0, 0, 0, 0, 1, 0, 1, 'a', 2, 0, 1, 0, 2, 0}));
    EXPECT_EQ(table.GetCount(), 1);
}

TEST(GroupTable, DamagedFilesRaiseWithoutAllocatingTheirCounts)
{
    // In the case of the name count, 0xFFFF says that a 32-bit count follows, here 0x7FFFFFFF. The
    // load has to end with an exception at the end of the data, without first reserving room for
    // that many names.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"current group cut short", Bytes({1, 0})},
        {"name count past the end", Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"name cut short", Bytes({0, 0, 0, 0, 1, 0, 5, 'a'})},
        {"no words", Bytes({0, 0, 0, 0, 1, 0, 1, 'a'})},
        {"word count past the end", Bytes({0, 0, 0, 0, 1, 0, 1, 'a', 9, 0, 1, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGroup table;
        EXPECT_THROW(Load(table, c.bytes), CArchiveException);
    }
}

TEST(GroupTable, LookupsAddingAndCurrentGroup)
{
    CGroup table;
    table.SetDefaults();
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetFlags(1), 0xFF);
    EXPECT_EQ(table.GetLevel(0), 1);
    // An existing name returns its entry and changes nothing.
    EXPECT_EQ(table.AddGroup(CP932("標準"), 5, 0), 1);
    EXPECT_FALSE(table.IsModified());
    EXPECT_EQ(table.GetLevel(1), 1);
    EXPECT_EQ(table.AddGroup("x*", 4, 0xFF), 2);
    // Comparison is exact.
    EXPECT_EQ(table.AddGroup("X*", 4, 0xFF), 3);
    table.SetModified(false);
    EXPECT_EQ(table.SetFlagsByName("x*", 0xE3), 2);
    EXPECT_EQ(table.GetFlags(2), 0xE3);
    // Changing flags by name does not set the modified mark, unlike adding a group.
    EXPECT_FALSE(table.IsModified());
    EXPECT_EQ(table.SetFlagsByName("none", 0), -1);
    // SetCurrent: -1 and numbers past the entries are the getter.
    EXPECT_EQ(table.SetCurrent(2), 0);
    EXPECT_EQ(table.SetCurrent(-1), 2);
    // The table has four entries here, so 4 is past them and the current group stays 2.
    EXPECT_EQ(table.SetCurrent(4), 2);
    EXPECT_EQ(table.SetCurrent(-1), 2);
}

TEST(GroupTable, AGroupNumberWithoutAnEntryReadsAsTheStandardGroup)
{
    CGroup table;
    table.SetDefaults();
    table.AddGroup("hidden", 7, 0xE0);
    EXPECT_EQ(table.EntryOf(1), 2);
    EXPECT_EQ(table.EntryOf(0), 1);
    // Group 2 would be entry 3, but the table ends at entry 2.
    EXPECT_EQ(table.EntryOf(2), CGroup::kStandardEntry);
    EXPECT_EQ(table.EntryOf(-5), CGroup::kStandardEntry);
    EXPECT_EQ(table.GetFlags(99), 0xFF);
    EXPECT_EQ(table.GetLevel(-1), 1);
    EXPECT_EQ(table.GetName(3), CP932("標準"));
    CGroup empty;
    // The standard group's values are given even when the table has no entries at all.
    EXPECT_EQ(empty.GetFlags(1), 0xFF);
    EXPECT_EQ(empty.GetName(1), CP932("標準"));
    EXPECT_EQ(empty.EntryOf(0), CGroup::kStandardEntry);
}
