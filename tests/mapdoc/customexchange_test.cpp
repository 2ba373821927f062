// The exchange file: its bytes, its import with the groups and icons taken
// over, damage, and the choice of form by the file name.
#include <gtest/gtest.h>

#include <fstream>

#include "mapdoc/customexchange.h"
#include "mapdoc/customexport.h"
#include "mapdoc/customimport.h"
#include "mapdoc/custommerge.h"
#include "mapdoc/drawrect.h"
#include "platform/base/files.h"
#include "platform/persist/archive.h"
#include "tests/mapdoc/customfixture.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testbytes.h"

namespace {

using customfixture::CustomInfoTest;

// An exchange file written by hand: an empty library; the groups "全て表示",
// "標準" and "g1" (level 2, not visible: flags 0xEF); one icon of group 1
// (g1), icon 3, at the anchor (5000, 6000) titled "t".
std::string HandWrittenFile()
{
    // The empty library is just a count of 0 in four bytes.
    const std::string library = Le(0, 4);
    // Three names come first, then three words in the same order. The word 0x1002 of g1 holds
    // level 2 in its low byte and the inverted flags in its high byte: 0xEF turned over is 0x10.
    const std::string groups = Le(0, 4) + Le(3, 2) + Str(CP932("全て表示")) + Str(CP932("標準")) + Str("g1") + Le(3, 2) +
                               Le(0x0001, 2) + Le(0x0001, 2) + Le(0x1002, 2);
    // This is the MFC archive's mark for a class met for the first time: 0xFFFF, schema 0, name
    // length 8, then the name. The length 6 is passed because the literal holds zero bytes, at
    // which a plain C string would end.
    const std::string iconClass = std::string("\xFF\xFF\x00\x00\x08\x00", 6) + "CIconObj";
    // Position 1 to 4, flags 0x80 and id 9 match what HandWrittenIcon sets, so a change to either
    // must be made in both.
    const std::string base = Le(1, 4) + Le(2, 4) + Le(3, 4) + Le(4, 4) + Le(0x80, 2) + Le(9, 4) + Str("") +
                             Le(0, 4) + Le(0, 2) + Le(1, 2) + Le(0xFFFFFF, 4) + Le(11, 2);
    // The group is stored as 1 although g1 is the third name: an icon's group counts from "標準" as
    // 0, one less than its place in the table.
    const std::string own = Le(5000, 4) + Le(6000, 4) + Le(0x0000FF, 4) + Le(0, 4) + Le(3, 4) + Le(1, 4) + Le(1, 2) +
                            Le(1, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) + Le(15, 4) + Str("face") + Le(120, 4) +
                            Str("t") + Le(5, 2) + Le(1, 2) + Str("") + Le(1, 2) + Str("") + Le(2, 2) + Str("") +
                            Le(3, 2) + Str("");
    // The two-byte object count of 1 stands between the groups and the class mark.
    return library + groups + Le(1, 2) + iconClass + base + own;
}

// The caller owns the icon. Fields not set here, such as the title side, keep the constructor's
// values, and the bytes in HandWrittenFile rely on those too.
CIconObj* HandWrittenIcon()
{
    auto* icon = new CIconObj;
    icon->m_position = CRect{1, 2, 3, 4};
    icon->m_flags = 0x80;
    icon->m_id = 9;
    icon->m_lineColor = 0;
    icon->m_lineStyle = 0;
    icon->m_lineWidth = 1;
    icon->m_fillColor = 0xFFFFFF;
    icon->m_fillPattern = 11;
    icon->m_centre = {5000, 6000};
    icon->m_textColor = 0x0000FF;
    icon->m_iconIndex = 3;
    icon->m_group = 1;
    icon->m_fontFace = "face";
    icon->m_fontSize = 120;
    icon->m_name = "t";
    return icon;
}

void UseHandWrittenGroups()
{
    // The defaults must come first: they leave two fixed groups, so g1 lands at table place 2,
    // which is group 1 for an icon.
    theGroupTable.SetDefaults();
    theGroupTable.AddGroup("g1", 2, 0xEF);
}

TEST_F(CustomInfoTest, ExchangeFileBytesAreLibraryGroupsThenObjects)
{
    UseHandWrittenGroups();
    // Both tables are marked as modified beforehand, so the checks at the end can tell whether
    // writing an exchange copy cleared the marks.
    theGroupTable.SetModified(true);
    CIconLib empty;
    empty.SetModified(true);
    std::unique_ptr<CIconObj> icon(HandWrittenIcon());
    // The embedded object is in the selection, yet the expected file counts one object, so the
    // count must be taken after such objects are left out.
    CDrawRect embedded(CRect{0, 10, 10, 0}, 0);
    embedded.m_kind = kDrawOle;  // embedded objects stay out
    CObjectList selection;
    selection.AddTail(icon.get());
    selection.AddTail(&embedded);
    EXPECT_EQ(ExchangeFileBytes(empty, theGroupTable, selection), HandWrittenFile());
    EXPECT_TRUE(theGroupTable.IsModified()) << "still to be saved at exit";
    EXPECT_TRUE(empty.IsModified());
}

TEST_F(CustomInfoTest, ExchangeImportTakesGroupsByNameAndTwiceChangesNothing)
{
    // This group takes the place g1 has in the file. The imported icon must therefore change from
    // group 1 to group 2, which shows that groups are matched by name and not by number.
    theGroupTable.AddGroup("other", 1, CGroup::kAll);
    // The second round meets its own result: g1 is found by name and the icon replaces the one
    // with the same anchor and title, so the counts stay as they were.
    for (int round = 0; round < 2; ++round) {
        CCustomInfoMerger merger;
        EXPECT_EQ(ImportExchangeBytes(HandWrittenFile(), merger), 1);
        merger.Finish();
        ASSERT_EQ(theCustomInfoList.GetCount(), 1) << round;
        auto* icon = dynamic_cast<CIconObj*>(theCustomInfoList.GetHead());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->m_centre, (CPoint{5000, 6000}));
        EXPECT_EQ(theGroupTable.GetName(icon->m_group + 1), "g1");
        EXPECT_EQ(icon->m_group, 2) << "after \"other\"";
        EXPECT_EQ(theGroupTable.GetLevel(3), 2) << "the file's level";
        // The file has 0xEF for g1, but a group added by the import starts with the full flags;
        // the level is taken over, the visibility is not.
        EXPECT_EQ(theGroupTable.GetFlags(3), CGroup::kAll);
        EXPECT_EQ(icon->m_iconIndex, 3) << "a standard icon keeps its number";
        EXPECT_EQ(theGroupTable.GetCount(), 4);
        EXPECT_EQ(theIconLib.GetCount(), 18);
    }
}

TEST_F(CustomInfoTest, ExchangeImportTakesOverIconsAndMendsNumbers)
{
    CIconLib library;
    // Pictures 100 to 119 differ from the fixture's 0 to 17, because the red value n * 37 modulo
    // 256 does not repeat for n below 256. Number 17 thus exists in both libraries with different
    // pictures.
    for (int i = 0; i < 20; ++i)
        library.Add(customfixture::ColouredIcon(100 + i));
    CGroup groups;
    groups.SetDefaults();
    groups.AddGroup("g1", 3, CGroup::kAll);
    // Both uses of icon 17 must end at the one appended copy, number 18, and 19 follows it. Icon 3
    // keeps its number though its picture differs. The file's icon 18 is used by no object and is
    // not taken over, so our library grows from 18 to 20.
    struct Item {
        const char* title;
        int icon;
        int group;
        int wantIcon;  // 18 and 19: the icons appended to ours
        const char* wantGroup;
    } items[] = {
        {"first 17", 17, 1, 18, "g1"},
        {"second 17", 17, 0, 18, nullptr},
        {"19", 19, 1, 19, "g1"},
        {"standard", 3, 5, 3, nullptr},        // a group outside the file's table
        {"missing icon", 25, -1, 0, nullptr},  // an icon outside the file's library
    };
    CObjectList objects;
    std::vector<std::unique_ptr<CIconObj>> owned;
    for (int i = 0; i < 5; ++i) {
        owned.emplace_back(NewIcon({1000 + i, 2000}, items[i].title, 0, items[i].group));
        // The number is set after NewIcon has resolved its icon, so 25 goes into the file
        // unresolved and the import has to deal with it.
        owned.back()->m_iconIndex = items[i].icon;
        objects.AddTail(owned.back().get());
    }
    const std::string file = ExchangeFileBytes(library, groups, objects);
    for (int round = 0; round < 2; ++round) {
        CCustomInfoMerger merger;
        // The return value counts the objects merged, replacements included, and so is 5 in both
        // rounds.
        EXPECT_EQ(ImportExchangeBytes(file, merger), 5);
        merger.Finish();
        EXPECT_EQ(theIconLib.GetCount(), 20) << "two icons taken over once";
        EXPECT_EQ(theIconLib.GetRecord(18)->Bytes(), library.GetRecord(17)->Bytes());
        EXPECT_EQ(theIconLib.GetRecord(19)->Bytes(), library.GetRecord(19)->Bytes());
        ASSERT_EQ(theCustomInfoList.GetCount(), 5);
        int i = 0;
        // The list is walked in step with items, which also checks that the file's order is kept
        // in both rounds.
        for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos; ++i) {
            auto* icon = static_cast<CIconObj*>(theCustomInfoList.GetNext(pos));
            EXPECT_EQ(icon->m_name, items[i].title);
            EXPECT_EQ(icon->m_iconIndex, items[i].wantIcon) << items[i].title;
            EXPECT_EQ(theGroupTable.GetName(icon->m_group + 1), items[i].wantGroup ? items[i].wantGroup : CP932("標準"))
                << items[i].title;
        }
    }
}

TEST_F(CustomInfoTest, ExchangeImportDiscardsEmbeddedObjects)
{
    CExchangeContents contents;
    contents.groups.SetDefaults();
    // The merge takes over the objects in contents: the embedded one is dropped, the icon moves to
    // theCustomInfoList, and contents.objects is left empty. The test therefore deletes neither.
    auto* embedded = new CDrawRect(CRect{0, 10, 10, 0}, 0);
    embedded->m_kind = kDrawOle;
    contents.objects.AddTail(embedded);
    contents.objects.AddTail(NewIcon({7, 8}, "kept"));
    CCustomInfoMerger merger;
    EXPECT_EQ(MergeExchangeContents(contents, merger), 1);
    EXPECT_TRUE(contents.objects.IsEmpty());
    ASSERT_EQ(theCustomInfoList.GetCount(), 1);
    EXPECT_EQ(CountAt({7, 8}, "kept"), 1);
}

TEST_F(CustomInfoTest, ExchangeExportThenImportKeepsOneCopyAtTheSameAnchor)
{
    theGroupTable.AddGroup("g1", 1, CGroup::kAll);
    CObjectList selection;
    // Besides an ordinary place, the anchors include a negative value and both ends of the 32-bit
    // range, which must come back unchanged for the icon to be recognised as the same.
    const CPoint anchors[] = {{50313025, 12840507}, {-1, 2}, {INT32_MAX, INT32_MIN}};
    for (int i = 0; i < 3; ++i) {
        CIconObj* icon = NewIcon(anchors[i], "x", i, 1);
        theCustomInfoList.AddTail(icon);
        selection.AddTail(icon);
    }
    auto* figure = new CDrawRect(CRect{0, 10, 10, 0}, 0);
    figure->m_centre = {5, 5};  // where a loaded figure has it
    theCustomInfoList.AddTail(figure);
    selection.AddTail(figure);
    // The import replaces the listed originals, so the pointers in selection must not be followed
    // after it.
    const std::string file = ExchangeFileBytes(theIconLib, theGroupTable, selection);
    CCustomInfoMerger merger;
    EXPECT_EQ(ImportExchangeBytes(file, merger), 4) << "figures travel too";
    merger.Finish();
    EXPECT_EQ(theCustomInfoList.GetCount(), 4);
    for (const CPoint& anchor : anchors)
        EXPECT_EQ(CountAt(anchor, "x"), 1);
    EXPECT_EQ(theGroupTable.GetCount(), 3);
}

TEST_F(CustomInfoTest, DamagedExchangeFileMergesNothingAndFreesNothingListed)
{
    // The anchor and title equal those in HandWrittenFile, so a complete import would replace this
    // icon.
    CIconObj* old = NewIcon({5000, 6000}, "t");
    theCustomInfoList.AddTail(old);
    theSearchResultList.AddTail(old);
    const std::string whole = HandWrittenFile();
    // The cuts fall inside the library count, inside the groups and one byte before the end. Even
    // the last leaves the lists alone, so merging may start only when the whole file has been
    // read.
    for (size_t cut : {size_t{2}, size_t{30}, whole.size() - 1}) {
        CCustomInfoMerger merger;
        EXPECT_THROW(ImportExchangeBytes(whole.substr(0, cut), merger), CArchiveException) << cut;
        EXPECT_EQ(theCustomInfoList.GetCount(), 1);
        EXPECT_EQ(theCustomInfoList.GetHead(), old);
        EXPECT_TRUE(theSearchResultList.Contains(old));
    }
    // A whole file replaces it: both lists let go of it.
    TempFolder folder;
    ASSERT_TRUE(WriteFileAtomic(folder.File("a.cdb"), whole));
    const ImportResult result = ImportCustomInfoFile(folder.File("a.cdb"));
    EXPECT_EQ(result.status, ImportStatus::Done);
    EXPECT_EQ(theCustomInfoList.GetCount(), 1);
    // Just the address is compared, since old may no longer point to a live object.
    EXPECT_NE(theCustomInfoList.GetHead(), static_cast<CObject*>(old));
    EXPECT_TRUE(theSearchResultList.IsEmpty());
}

TEST_F(CustomInfoTest, ImportChoosesTheFormByExtension)
{
    TempFolder folder;
    // The case of the extension does not matter, but it must be the last one, so "d.cdb.bak" is
    // ignored although its bytes are valid.
    struct Case {
        const char* name;
        std::string bytes;
        ImportStatus status;
        int merged;
    } cases[] = {
        {"a.CDB", HandWrittenFile(), ImportStatus::Done, 1},
        {"b.Csv", "1,\"1.0.0.00\",\"1.0.0.00\",0,\"g\",T,T,0,\"x\"\r\n", ImportStatus::Done, 1},
        {"c.tXt", "1,\"2.0.0.00\",\"1.0.0.00\",0,\"g\",T,T,0,\"y\"\r\n", ImportStatus::Done, 1},
        {"d.cdb.bak", HandWrittenFile(), ImportStatus::Ignored, 0},
        {"e.cdb", HandWrittenFile().substr(0, 20), ImportStatus::Damaged, 0},
        {"f.dbx", std::string(100, '\0'), ImportStatus::Damaged, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileAtomic(folder.File(c.name), c.bytes));
        const ImportResult result = ImportCustomInfoFile(folder.File(c.name));
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.merged, c.merged) << c.name;
    }
    EXPECT_EQ(ImportCustomInfoFile(folder.File("missing.cdb")).status, ImportStatus::NotOpened);
    // The three files reported as Done add one icon each; the damaged and ignored ones add none.
    EXPECT_EQ(theCustomInfoList.GetCount(), 3);
}

TEST(CustomExport, KindByTheLastFourCharacters)
{
    // The export is stricter than the import: ".cdb" and ".CDB" count, ".Cdb" does not. A text
    // file also needs an icon as the first object, while the exchange form does not.
    struct Case {
        const char* path;
        bool firstIsIcon;
        ExportKind kind;
    } cases[] = {
        {"/a/b.cdb", false, ExportKind::Exchange}, {"/a/b.CDB", true, ExportKind::Exchange},
        {"/a/b.Cdb", true, ExportKind::None},      {"/a/b.csv", true, ExportKind::Text},
        {"/a/b.TXT", true, ExportKind::Text},      {"/a/b.csv", false, ExportKind::None},
        {"/a/b.txt.x", true, ExportKind::None},    {"cdb", true, ExportKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportKindOf(c.path, c.firstIsIcon), c.kind) << c.path;
}

TEST_F(CustomInfoTest, FailedExportIsReportedAndLeavesTheOldFile)
{
    TempFolder folder;
    CObjectList selection;
    std::unique_ptr<CIconObj> icon(NewIcon({1, 2}, "a"));
    selection.AddTail(icon.get());
    EXPECT_FALSE(ExportCustomInfo(folder.File("no/such/folder.cdb"), ExportKind::Exchange, selection));
    const std::string path = folder.File("old.csv");
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    // The hook returns false for the Sync step, which makes the write fail after it has begun; the
    // old file must survive that.
    SetFileStepHook([](FileStep step, const std::string&) { return step != FileStep::Sync; });
    EXPECT_FALSE(ExportCustomInfo(path, ExportKind::Text, selection));
    // The hook is global and has to go before the next export. An ASSERT between setting and
    // clearing it could return early and leave it in place for later tests.
    SetFileStepHook(nullptr);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes));
    EXPECT_EQ(bytes, "old");
    EXPECT_TRUE(ExportCustomInfo(path, ExportKind::Text, selection));
    ASSERT_TRUE(ReadWholeFile(path, &bytes));
    EXPECT_EQ(bytes, CustomTextFileBytes(selection));
}

}  // namespace
