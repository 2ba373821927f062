/*
 * Checks how a map index loads from files that the tests build themselves, so every expected
 * number follows from the cells a test puts in. A builder lays out a set, writes it to a temporary
 * folder and hands back the index path, which is then loaded either with its mesh files or for its
 * bounds alone. The tests then read cells, bounds, extent and views back from the index. Cell
 * edges are plain map units with north above south, while extents are pixels at 640 x 480 per
 * cell. The level calls also depend on a global style table, which has to be set first.
 */
#include "mapengine/mapindex.h"

#include <gtest/gtest.h>

#include <fstream>

#include "mapengine/styletable.h"
#include "platform/text/cp932.h"
#include "tests/support/mapsetbuilder.h"
#include "tests/support/tempfolder.h"

namespace {

using mapset::MapSetBuilder;

constexpr int32_t kW = 44145000;  // the country frame's west and north
constexpr int32_t kN = 16470000;
constexpr int32_t kCellW = 45000;
constexpr int32_t kCellH = 30000;

class RecordingProgress : public LoadProgress {
public:
    // Each stage appends one text with its range and opens a new step sum at zero, so texts[i] and
    // steps[i] belong together. Step adds to the newest sum and therefore needs a Begin before it.
    void Begin(const std::string& text, int low, int high) override
    {
        texts.push_back(Cp932ToUtf8(text) + " " + std::to_string(low) + ".." + std::to_string(high));
        steps.push_back(0);
    }
    void Step(int n) override { steps.back() += n; }
    std::vector<std::string> texts;
    std::vector<int> steps;
};

// Every cell gets a single one-point shape at level 1 and nothing at the other levels, so a test
// that needs data at levels 0 or 2 has to add it.
MapSetBuilder Grid(int columns, int rows)
{
    MapSetBuilder b;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            b.AddGridCell(kW, kN, kCellW, kCellH, c, r).shapes[1].AddBlock(0, mapset::ShapeRecord(5, 0, 0, 1, 1));
    return b;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next line opens it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Rectangles are given as west, north, east, south with north the larger number. Sharing an edge
// or a corner is no overlap; one unit of common width is, as with 99..200 against 0..100. Each
// pair is tried both ways round because the answer must not depend on the order.
TEST(RectsOverlap, IsStrict)
{
    const CRect a{0, 100, 100, 0};
    struct Case {
        const char* name;
        CRect b;
        bool overlap;
    } cases[] = {
        {"itself", a, true},
        {"inside", {10, 90, 90, 10}, true},
        {"sharing the east edge", {100, 100, 200, 0}, false},
        {"sharing the north edge", {0, 200, 100, 100}, false},
        {"sharing a corner", {100, 200, 200, 100}, false},
        {"one unit across", {99, 100, 200, 0}, true},
        {"apart", {300, 100, 400, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectsOverlap(a, c.b), c.overlap) << c.name;
        EXPECT_EQ(RectsOverlap(c.b, a), c.overlap) << c.name;
    }
}

// The version word decides the index format: 0x9809 gives 4 and 0 gives 0, whatever the format
// word. The header's bounds survive only for format 3 with version 0; in the other cases the
// bounds are the union of the cells, here two cells wide and two high.
TEST(MapIndexLoad, CellKindsAndBoundsFollowFormatAndVersionWords)
{
    TempFolder folder;
    struct Case {
        const char* name;
        uint16_t format;
        uint16_t version;
        int kind;
        int indexFormat;
        bool headerBoundsKept;
    } cases[] = {
        {"format 3, version 0x9809", 3, 0x9809, 2, 4, false},
        {"format 3, version 0", 3, 0, 1, 0, true},
        {"format 2, version 0", 2, 0, 0, 0, false},
        {"format 2, version 0x9809", 2, 0x9809, 2, 4, false},
    };
    for (const Case& c : cases) {
        MapSetBuilder b = Grid(2, 2);
        b.formatWord = c.format;
        b.versionWord = c.version;
        b.explicitBounds = true;  // header bounds that differ from the cells'
        // These edges are multiples of ten, so they come back exactly from an index that stores
        // coordinates divided by ten.
        b.west = kW - 2 * kCellW;
        b.north = kN + kCellH;
        b.east = kW + 4 * kCellW;
        b.south = kN - 2 * kCellH;
        const std::string path = b.Write(folder.Path(), "set");
        CMapIndex index;
        ASSERT_EQ(index.LoadMapped(path, nullptr), 4) << c.name;
        EXPECT_TRUE(index.IsLoaded());
        EXPECT_EQ(index.GetCells()[0].kind, c.kind) << c.name;
        EXPECT_EQ(index.GetIndexFormat(), c.indexFormat) << c.name;
        const CRect expected = c.headerBoundsKept ? CRect{b.west, b.north, b.east, b.south}
                                                  : CRect{kW, kN, kW + 2 * kCellW, kN - 2 * kCellH};
        EXPECT_EQ(index.GetBounds(), expected) << c.name;
        EXPECT_EQ(index.GetCellWidth(), kCellW);
        EXPECT_EQ(index.GetCellHeight(), kCellH);
    }
}

TEST(MapIndexLoad, PixelExtentCountsCellsOfTheGrid)
{
    TempFolder folder;
    CMapIndex index;
    ASSERT_EQ(index.LoadMapped(Grid(4, 3).Write(folder.Path(), "grid"), nullptr), 12);
    // 4 columns of 640 pixels by 3 rows of 480.
    EXPECT_EQ(index.GetExtent(), (CRect{0, 0, 2560, 1440}));
    // The header's own bounds do not matter unless they are kept.
    MapSetBuilder b = Grid(4, 3);
    b.explicitBounds = true;
    // The builder's default words are format 3 and version 0x9809, for which the header's bounds
    // are dropped, so even an empty frame leaves the extent alone.
    b.west = b.east = b.north = b.south = 0;
    ASSERT_EQ(index.LoadMapped(b.Write(folder.Path(), "grid2"), nullptr), 12);
    EXPECT_EQ(index.GetExtent(), (CRect{0, 0, 2560, 1440}));
}

// The index still lists offsets and sizes for a level whose mesh file is absent. Loading has to
// zero them, so that nobody follows an offset into a view that is null.
TEST(MapIndexLoad, MapsMeshFilesAndEmptiesLevelsWithoutOne)
{
    TempFolder folder;
    MapSetBuilder b = Grid(2, 1);
    for (mapset::Cell& c : b.Cells())
        for (int level = 0; level < 3; ++level) {
            c.shapes[level].AddBlock(0, mapset::ShapeRecord(5, 0, 0, 1, 1));
            c.labels[level].AddBlock(0, mapset::LabelRecord(1, 1, 1, "x"));
        }
    // The last argument names the levels whose mesh file is left out, here level 1.
    const std::string path = b.Write(folder.Path(), "set", {1});
    CMapIndex index;
    ASSERT_EQ(index.LoadMapped(path, nullptr), 2);
    EXPECT_NE(index.GetView(0), nullptr);
    EXPECT_EQ(index.GetView(1), nullptr);
    EXPECT_NE(index.GetView(2), nullptr);
    EXPECT_EQ(index.GetViewSize(0), b.MeshBytes(0).size());
    for (const MapMeshCell& c : index.GetCells()) {
        EXPECT_GT(c.shapeSize[0], 0u);
        EXPECT_EQ(c.shapeSize[1], 0u);
        EXPECT_EQ(c.shapeOffset[1], 0u);
        EXPECT_EQ(c.labelSize[1], 0u);
        EXPECT_EQ(c.labelOffset[1], 0u);
        EXPECT_GT(c.labelSize[2], 0u);
    }
    // An empty mesh file cannot be mapped: its level is empty too.
    WriteFile(folder.File("set.md2"), "");
    // Loading again into the same object replaces the earlier state: level 2 had a view a moment
    // ago and must lose it.
    ASSERT_EQ(index.LoadMapped(path, nullptr), 2);
    EXPECT_EQ(index.GetView(2), nullptr);
    EXPECT_EQ(index.GetCells()[0].shapeSize[2], 0u);
}

// The index path stays in lower case while the mesh file is renamed to upper case, so on a
// case-sensitive file system level 1 gets its view only through a lookup that ignores case.
TEST(MapIndexLoad, MeshFilesAreFoundWithoutRegardToCase)
{
    TempFolder folder;
    MapSetBuilder b = Grid(1, 1);
    const std::string path = b.Write(folder.Path(), "set");
    ASSERT_EQ(std::rename(folder.File("set.md1").c_str(), folder.File("SET.MD1").c_str()), 0);
    CMapIndex index;
    ASSERT_EQ(index.LoadMapped(path, nullptr), 1);
    EXPECT_NE(index.GetView(1), nullptr);
}

// Load answers 1 for success, not the number of cells as LoadMapped does. The extent is still
// worked out, 3 x 640 by 2 x 480, but no mesh is mapped and the run sizes are zeroed, although the
// index lists a shape run at level 1.
TEST(MapIndexLoad, PlainLoadReadsBoundsOnly)
{
    TempFolder folder;
    const std::string path = Grid(3, 2).Write(folder.Path(), "set");
    CMapIndex index;
    EXPECT_EQ(index.Load(path, nullptr), 1);
    EXPECT_TRUE(index.IsLoaded());
    EXPECT_EQ(index.GetExtent(), (CRect{0, 0, 1920, 960}));
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(index.GetView(level), nullptr);
    EXPECT_EQ(index.GetCells()[0].shapeSize[1], 0u);
    // A failed load also drops what the object held before.
    EXPECT_EQ(index.Load(folder.File("missing.mix"), nullptr), 0);
    EXPECT_FALSE(index.IsLoaded());
}

// Whole records before the damage are kept, and the header's count is only an upper limit: one
// byte off the third record leaves 2 cells, and a claim of 500 with 3 records gives 3. The header
// takes 158 bytes, so 157 is one too few. A first cell without width or height refuses the whole
// index, even when a good cell follows it.
TEST(MapIndexLoad, DamagedIndexes)
{
    TempFolder folder;
    const std::string good = Grid(3, 1).IndexBytes();
    MapSetBuilder zeroWidth;
    zeroWidth.AddCell(kW, kN, kW, kN - kCellH);
    zeroWidth.AddGridCell(kW, kN, kCellW, kCellH, 1, 0);
    MapSetBuilder zeroHeight;
    zeroHeight.AddCell(kW, kN, kW + kCellW, kN);
    MapSetBuilder claimsMore = Grid(3, 1);
    claimsMore.headerCellCount = 500;
    struct Case {
        const char* name;
        std::string bytes;
        int mapped;  // LoadMapped
        int plain;   // Load
    } cases[] = {
        {"empty file", "", 0, 0},
        {"header cut short", good.substr(0, 157), 0, 0},
        {"no cells", Grid(0, 0).IndexBytes(), 0, 0},
        {"third record cut short", good.substr(0, good.size() - 1), 2, 1},
        {"count beyond the records", claimsMore.IndexBytes(), 3, 1},
        {"first cell of zero width", zeroWidth.IndexBytes(), 0, 0},
        {"first cell of zero height", zeroHeight.IndexBytes(), 0, 0},
    };
    for (const Case& c : cases) {
        WriteFile(folder.File("bad.mix"), c.bytes);
        CMapIndex index;
        EXPECT_EQ(index.LoadMapped(folder.File("bad.mix"), nullptr), c.mapped) << c.name;
        EXPECT_EQ(index.IsLoaded(), c.mapped > 0) << c.name;
        EXPECT_EQ(index.Load(folder.File("bad.mix"), nullptr), c.plain) << c.name;
    }
    CMapIndex index;
    // Only LoadMapped tells a missing file (-1) from an index without usable cells (0); Load gives
    // 0 for both.
    EXPECT_EQ(index.LoadMapped(folder.File("missing.mix"), nullptr), -1);
}

// Reading and composing the cells each move the bar once per cell up to 100 cells and 100 times
// beyond that, so 250 cells give 100 steps and 3 cells give 3. The stage between them has a range
// of 3 and takes 3 steps.
TEST(MapIndexLoad, ProgressMovesOncePerPercent)
{
    TempFolder folder;
    struct Case {
        int columns;
        int readSteps;
    } cases[] = {{3, 3}, {250, 100}, {100, 100}};
    for (const Case& c : cases) {
        RecordingProgress progress;
        CMapIndex index;
        ASSERT_EQ(index.LoadMapped(Grid(c.columns, 1).Write(folder.Path(), "p"), &progress), c.columns);
        ASSERT_EQ(progress.texts.size(), 3u);
        EXPECT_EQ(progress.texts[0], "地図ｲﾝﾃﾞｯｸｽを読み込み中... 0..100");
        EXPECT_EQ(progress.texts[1], "地図ｲﾝﾃﾞｯｸｽを構成中... 0..3");
        EXPECT_EQ(progress.texts[2], "地図ｲﾝﾃﾞｯｸｽを構成中... 0..100");
        EXPECT_EQ(progress.steps, (std::vector<int>{c.readSteps, 3, c.readSteps})) << c.columns;
    }
}

TEST(MapIndex, CloseEmptiesAndLevelsGoThroughTheStyleTable)
{
    TempFolder folder;
    CStyleTable styles;
    // The index asks this global table for the level, so the table must be in place before the
    // first level call.
    SetTheStyleTable(&styles);
    CMapIndex index;
    EXPECT_FALSE(index.IsLoaded());
    EXPECT_EQ(index.GetDataLevel(), 1);  // level 3
    ASSERT_EQ(index.LoadMapped(Grid(2, 2).Write(folder.Path(), "set"), nullptr), 4);
    // SetLevel returns the level it replaces. An unknown level such as 9 returns -1 and changes
    // nothing. The data level follows the drawing level: 0 gives 0, 3 gives 1 and 6 gives 2.
    EXPECT_EQ(index.SetLevel(6), 3);
    EXPECT_EQ(index.GetDataLevel(), 2);
    EXPECT_EQ(index.SetLevel(9), -1);
    EXPECT_EQ(index.GetDataLevel(), 2);
    EXPECT_EQ(styles.GetLevel(), 6);
    EXPECT_EQ(index.SetLevel(0), 6);
    EXPECT_EQ(index.GetDataLevel(), 0);
    int num = 0, den = 0;
    EXPECT_EQ(CMapIndex::GetVectorLevelZoom(7, &num, &den), 7);
    EXPECT_EQ(num, 10);
    EXPECT_EQ(den, 1);
    EXPECT_EQ(CMapIndex::GetVectorLevelZoom(-1, &num, &den), -1);
    int lo = -1, hi = -1;
    // The result is 3 although the current level is 0 by now, so it does not follow SetLevel.
    // Either pointer may be null.
    EXPECT_EQ(CMapIndex::GetVectorZoomRange(&lo, &hi), 3);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 8);
    EXPECT_EQ(CMapIndex::GetVectorZoomRange(nullptr, nullptr), 3);
    index.Close();
    EXPECT_FALSE(index.IsLoaded());
    EXPECT_EQ(index.GetCellCount(), 0);
    EXPECT_EQ(index.GetView(0), nullptr);
    // The table is a local of this test, so the global pointer must be cleared before it goes out
    // of scope.
    SetTheStyleTable(nullptr);
}

}  // namespace
