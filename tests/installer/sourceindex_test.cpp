/*
 * Checks reading a map index from disk and adding up the data sizes of the cells that a rectangle
 * covers. Most tests let a builder write a small grid of equal cells and then read it back; the
 * last one assembles the index byte by byte to claim sizes no real file here has. Sums depend on
 * the index read before them, and the sizes come from the index records, not from the mesh files.
 */
#include "installer/sourceindex.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/mapsetbuilder.h"
#include "tests/support/tempfolder.h"

namespace {

// Coordinates are hundredths of an arc second: 139 * 360000 = 50040000. A cell is 7'30" wide and
// 5' high.
constexpr int32_t kWest = 50040000;  // 139° E
constexpr int32_t kNorth = 12600000;  // 35° N
constexpr int32_t kW = 45000;
constexpr int32_t kH = 30000;

// Cells are added row by row from the northwest corner, so column c of row r becomes entry r *
// columns + c. Level 1 gets no data.
mapset::MapSetBuilder Grid(int columns, int rows)
{
    mapset::MapSetBuilder b;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            mapset::Cell& cell = b.AddGridCell(kWest, kNorth, kW, kH, c, r);
            cell.shapes[0].AddBlock(0, mapset::ShapeRecord(0x1001, 0, 0, 100, 200));
            cell.labels[2].AddBlock(0, mapset::LabelRecord(1, 10, 20, "ab"));
        }
    return b;
}

TEST(SourceIndex, ReadsCellsAndOpensTheMeshFiles)
{
    TempFolder folder;
    const mapset::MapSetBuilder b = Grid(2, 2);
    const std::string path = b.Write(folder.Path(), "関東", {1});
    CSourceIndex index;
    // The read returns all four cells although mesh file 1 does not open.
    ASSERT_EQ(index.ReadIndex(path), 4);
    // Latitude grows northwards, so a rectangle's top is larger than its bottom, and rows go down
    // by kH.
    EXPECT_EQ(index.Extent(), (CRect{kWest, kNorth, kWest + 2 * kW, kNorth - 2 * kH}));
    EXPECT_EQ(index.Entries()[3].bounds, (CRect{kWest + kW, kNorth - kH, kWest + 2 * kW, kNorth - 2 * kH}));
    // A shape run of one 10-byte record: 6-byte head + 10 + 6-byte end.
    EXPECT_EQ(index.Entries()[1].shapeSize[0], 22u);
    // Entry 0's run fills bytes 0 to 21 of the same mesh file, so entry 1 starts at 22.
    EXPECT_EQ(index.Entries()[1].shapeOffset[0], 22u);
    EXPECT_TRUE(index.MeshFile(0).IsOpen());
    EXPECT_FALSE(index.MeshFile(1).IsOpen());
    EXPECT_TRUE(index.MeshFile(2).IsOpen());
}

TEST(SourceIndex, AnIndexThatEndsEarlyCountsItsCompleteRecords)
{
    TempFolder folder;
    mapset::MapSetBuilder b = Grid(3, 1);
    // The header claims ten cells but the file holds three. The count must come from the complete
    // records found, as a record takes 66 bytes and the 40 appended below cannot make another.
    b.headerCellCount = 10;
    const std::string path = b.Write(folder.Path(), "short");
    {
        // The inner scope closes the stream, so the bytes are in the file before ReadIndex opens
        // it.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << std::string(40, '\x11');  // part of a fourth record
    }
    CSourceIndex index;
    EXPECT_EQ(index.ReadIndex(path), 3);
    EXPECT_EQ(index.EntryCount(), 3);

    // One byte short of the 158-byte header, so not even an empty index can be read.
    std::ofstream(folder.File("tiny.mix"), std::ios::binary) << std::string(157, '\0');
    EXPECT_EQ(index.ReadIndex(folder.File("tiny.mix")), -1);
    EXPECT_EQ(index.ReadIndex(folder.File("missing.mix")), -1);
}

TEST(SourceIndex, SumsTheRunsOfOverlappingCellsOnly)
{
    TempFolder folder;
    CSourceIndex index;
    // Starting at -1 shows that the count is written even when no index has been read.
    int count = -1;
    EXPECT_EQ(index.SumSizesInRect({0, 1, 1, 0}, &count), 0);
    EXPECT_EQ(count, 0);

    ASSERT_EQ(index.ReadIndex(Grid(2, 2).Write(folder.Path(), "sum")), 4);
    // Each cell: a 22-byte shape run at level 0 and a 6 + 13 + 6 = 25-byte label run at level 2.
    struct Case {
        const char* name;
        CRect rect;
        int64_t sum;
        int count;
    };
    const Case cases[] = {
        {"empty rectangle", {0, 0, 0, 0}, 0, 0},
        {"one cell", {kWest + 1, kNorth - 1, kWest + 2, kNorth - 2}, 47, 1},
        {"touching the west edge only", {kWest - kW, kNorth, kWest, kNorth - kH}, 0, 0},
        {"touching the south edge only", {kWest, kNorth - 2 * kH, kWest + kW, kNorth - 3 * kH}, 0, 0},
        {"all", {kWest, kNorth, kWest + 2 * kW, kNorth - 2 * kH}, 4 * 47, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(index.SumSizesInRect(c.rect, &count), c.sum);
        EXPECT_EQ(count, c.count);
    }
    EXPECT_EQ(index.SumSizesInRect(cases[4].rect, nullptr), 4 * 47);
}

TEST(SourceIndex, SizesAreSummedIn64Bits)
{
    TempFolder folder;
    // One cell whose six runs claim 0xFFFFFFFF bytes each.
    std::string mix;
    mapset::PutU16(mix, 3);
    mapset::PutU16(mix, 0x9809);
    mapset::PutU16(mix, 1);
    mix.append(4, '\0');
    for (int32_t v : {kWest / 10, (kWest + kW) / 10, kNorth / 10, (kNorth - kH) / 10})
        mapset::PutI32(mix, v);
    mix.append(132, '\0');
    mapset::PutU16(mix, 0);
    // The file stores tenths of the map unit, in the order west, east, north, south, which differs
    // from CRect's.
    for (int32_t v : {kWest / 10, (kWest + kW) / 10, kNorth / 10, (kNorth - kH) / 10})
        mapset::PutI32(mix, v);
    // Three zeros and then three sizes, twice over, which makes six sizes.
    for (int i = 0; i < 12; ++i)
        mapset::PutU32(mix, i % 6 < 3 ? 0 : 0xFFFFFFFFu);
    std::ofstream(folder.File("big.mix"), std::ios::binary) << mix;
    CSourceIndex index;
    ASSERT_EQ(index.ReadIndex(folder.File("big.mix")), 1);
    // The sum is 25769803770; in 32 bits it would wrap to 4294967290.
    EXPECT_EQ(index.SumSizesInRect({kWest, kNorth, kWest + kW, kNorth - kH}, nullptr), int64_t{6} * 0xFFFFFFFFu);
}

}  // namespace
