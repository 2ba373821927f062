/*
 * Checks the readers that walk the drawing data of a map cell, from the outside in. A run is cut
 * into blocks, a block's code narrows the cell to a quadtree box, and its records are read one
 * after another as shapes or labels. A scale then turns cell coordinates into device pixels. Much
 * of the input is malformed, because the readers must stop at the end of their bytes whatever the
 * counts and lengths claim.
 */
#include "mapengine/meshrecords.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/mapsetbuilder.h"
#include "tests/support/testbytes.h"

namespace {

// Collects blocks until the reader refuses one. Since the end of a run and a broken block both
// just stop it, the tests tell them apart by the number of blocks.
std::vector<MeshBlock> Blocks(const std::string& file, uint32_t offset, uint32_t size)
{
    MeshRunReader run(U8(file), file.size(), offset, size);
    std::vector<MeshBlock> blocks;
    MeshBlock b;
    while (run.NextBlock(&b))
        blocks.push_back(b);
    return blocks;
}

// The four hex digits are read from the top, each halving the box both ways. For 0x1300 the 1
// gives 0..320 by 0..240, the 3 then its lower right quarter, 160..320 by 120..240, and the first
// zero ends it. A digit above 4 leaves the box as it is and reading goes on.
TEST(QuadtreeBox, NarrowsByItsDigits)
{
    const CRect cell{0, 0, 640, 480};
    struct Case {
        const char* name;
        uint16_t code;
        CRect box;
    } cases[] = {
        {"below 0x1000 is the whole cell", 0x0FFF, {0, 0, 640, 480}},
        {"1 top-left", 0x1000, {0, 0, 320, 240}},
        {"2 top-right", 0x2000, {320, 0, 640, 240}},
        {"3 bottom-right", 0x3000, {320, 240, 640, 480}},
        {"4 bottom-left", 0x4000, {0, 240, 320, 480}},
        {"bottom-right of top-left", 0x1300, {160, 120, 320, 240}},
        {"5 keeps the box, zero ends", 0x1503, {0, 0, 320, 240}},
        {"four halvings", 0x1111, {0, 0, 40, 30}},
        {"digits after a zero are ignored", 0x2044, {320, 0, 640, 240}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuadtreeBox(c.code, cell), c.box) << c.name;
    // Midpoints truncate toward zero.
    EXPECT_EQ(QuadtreeBox(0x1000, CRect{-5, -5, 0, 0}), (CRect{-5, -5, -2, -2}));
}

TEST(MeshRun, StopsAtALengthBelowOneAndAtItsSize)
{
    // A block is a four-byte length, a two-byte code and then that many record bytes. The length
    // leaves out the six bytes of the head, so the blocks start at 0 and 7, the end mark at 15 and
    // the unreachable block at 21.
    const std::string file = Bytes({0x01, 0, 0, 0, 0x00, 0x10, 'A',      // block 1: one byte, code 0x1000
                                    0x02, 0, 0, 0, 0x34, 0x12, 'B', 'C',  // block 2
                                    0x00, 0, 0, 0, 0x00, 0x00,            // end
                                    0x01, 0, 0, 0, 0x00, 0x00, 'D'});     // beyond the end mark
    const auto all = Blocks(file, 0, static_cast<uint32_t>(file.size()));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].code, 0x1000);
    EXPECT_EQ(all[0].length, 1u);
    EXPECT_EQ(all[0].records[0], 'A');
    EXPECT_EQ(all[1].code, 0x1234);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(all[1].records), 2), "BC");

    EXPECT_EQ(Blocks(file, 0, 0).size(), 0u) << "a run of size 0 has no block";
    EXPECT_EQ(Blocks(file, 15, 12).size(), 0u) << "a first length of 0 ends the run";
    EXPECT_EQ(Blocks(file, 0, 7).size(), 1u) << "the size ends the run";
    // The length is signed: these four bytes are -1, not four billion.
    const std::string negative = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 'x'});
    EXPECT_EQ(Blocks(negative, 0, 7).size(), 0u) << "a negative length ends the run";
}

TEST(MeshRun, ABlockOverrunningRunOrFileEndsTheRun)
{
    // The first block fills bytes 0 to 6. The second has its head at 7 to 12 and only two bytes
    // after it.
    const std::string file = Bytes({0x01, 0, 0, 0, 0, 0, 'A', 0x09, 0, 0, 0, 0, 0, 'B', 'C'});
    EXPECT_EQ(Blocks(file, 0, 15).size(), 1u) << "second block claims 9 bytes, 2 are there";
    EXPECT_EQ(Blocks(file, 0, 0xFFFFFFFF).size(), 1u) << "a run past the file is cut at its end";
    EXPECT_EQ(Blocks(file, 100, 10).size(), 0u) << "a run that starts beyond the file";
    EXPECT_EQ(Blocks(file, 0, 6).size(), 0u) << "a head without its record byte";
    // The largest 32-bit length: adding the head's six bytes to it in 32 bits would overflow, and
    // a wrapped sum could pass for a small one.
    const std::string huge = Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 'A'});
    EXPECT_EQ(Blocks(huge, 0, 7).size(), 0u);
}

// A record takes 10 bytes plus 2 for each point after the first, so 14 for three points. Each
// delta is scaled by the shift and added to the point before it, not to the first point.
TEST(ShapeRecords, DecodeByTheLayout)
{
    // N = 1: ten bytes. N = 3, shift 2: deltas (1, -1) and (-2, 3) move by (4, -4), then (-8, 12).
    const std::string records =
        Bytes({0x05, 0x00, 0x01, 0x01, 0x00, 0x00, 0x10, 0x00, 0x20, 0x00}) +
        Bytes({0x08, 0x10, 0x06, 0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x01, 0xFF, 0xFE, 0x03});
    MeshBlock block{0, U8(records), records.size()};
    ShapeRecordReader reader(block);
    ShapeRecord r;
    ASSERT_TRUE(reader.Next(&r));
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.subtype, 1);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.x, 0x10);
    EXPECT_EQ(r.y, 0x20);
    ASSERT_TRUE(reader.Next(&r));
    EXPECT_EQ(r.code, 0x1008);
    EXPECT_EQ(r.subtype, 6);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.shift, 2);
    int32_t x = r.x, y = r.y;
    EXPECT_EQ(x, 256);
    EXPECT_EQ(y, 512);
    x = SaturatingAdd(x, ShapeDeltaX(r, 0));
    y = SaturatingAdd(y, ShapeDeltaY(r, 0));
    EXPECT_EQ(x, 260);
    EXPECT_EQ(y, 508);
    x = SaturatingAdd(x, ShapeDeltaX(r, 1));
    y = SaturatingAdd(y, ShapeDeltaY(r, 1));
    EXPECT_EQ(x, 252);
    EXPECT_EQ(y, 520);
    // Next returns false at a clean end as well as at a broken record; Overran tells which it was.
    EXPECT_FALSE(reader.Next(&r));
    EXPECT_FALSE(reader.Overran());
}

// Four points need three deltas, 6 bytes, where 4 are given. 65535 points would need 131068 bytes.
// The head alone is 10 bytes, so 9 do not make a record.
TEST(ShapeRecords, OverrunsAreReported)
{
    struct Case {
        const char* name;
        std::string records;
    } cases[] = {
        {"point count beyond the block", mapset::ShapeRecordWithCount(5, 0, 4, 0, 1, 1, Bytes({1, 1, 1, 1}))},
        {"head cut short", mapset::ShapeRecord(5, 0, 0, 1, 1).substr(0, 9)},
        {"65535 points in a few bytes", mapset::ShapeRecordWithCount(5, 0, 0xFFFF, 0, 1, 1, "")},
    };
    for (const Case& c : cases) {
        MeshBlock block{0, U8(c.records), c.records.size()};
        ShapeRecordReader reader(block);
        ShapeRecord r;
        EXPECT_FALSE(reader.Next(&r)) << c.name;
        EXPECT_TRUE(reader.Overran()) << c.name;
    }
}

// A shift of 255 is far beyond the width of the numbers, where a plain C++ shift is undefined. The
// sums must come to rest at the 32-bit limits instead of wrapping to the other side.
TEST(ShapeRecords, DeltaAccumulationSaturates)
{
    const std::string rec = mapset::ShapeRecord(5, 0, 255, 0xFFFF, 0, {{127, -128}, {127, -128}});
    MeshBlock block{0, U8(rec), rec.size()};
    ShapeRecordReader reader(block);
    ShapeRecord r;
    ASSERT_TRUE(reader.Next(&r));
    int32_t x = r.x, y = r.y;
    for (int i = 0; i < 2; ++i) {
        x = SaturatingAdd(x, ShapeDeltaX(r, i));
        y = SaturatingAdd(y, ShapeDeltaY(r, i));
    }
    EXPECT_EQ(x, INT32_MAX);
    EXPECT_EQ(y, INT32_MIN);
}

TEST(LabelRecords, DecodeByTheLayout)
{
    // The head is kind, x, y, two bytes the reader passes over (0xEE here), category and text
    // length, 10 bytes in all. The text and a closing zero follow.
    const std::string four = Bytes({0x1A, 0x34, 0x12, 0x78, 0x56, 0xEE, 0xEE, 0x00, 0x38, 0x04, 'T', 'o', 'k', 'y', 0});
    EXPECT_EQ(four.size(), 15u);
    const std::string category = mapset::CategoryRecord(0x3800);
    EXPECT_EQ(category.size(), 11u);
    const std::string records = four + category;
    MeshBlock block{0, U8(records), records.size()};
    LabelRecordReader reader(block);
    LabelRecord r;
    ASSERT_TRUE(reader.Next(&r));
    EXPECT_EQ(r.kind, 0x1A);
    EXPECT_EQ(r.x, 0x1234);
    EXPECT_EQ(r.y, 0x5678);
    EXPECT_EQ(r.category, 0x3800);
    EXPECT_EQ(r.Text(), "Toky");
    EXPECT_FALSE(r.IsCategory());
    ASSERT_TRUE(reader.Next(&r));
    // Both records carry category 0x3800, so the category number alone does not make a category
    // record.
    EXPECT_TRUE(r.IsCategory());
    EXPECT_EQ(r.category, 0x3800);
    EXPECT_FALSE(reader.Next(&r));
    EXPECT_FALSE(reader.Overran());
}

TEST(LabelRecords, ATextBeyondTheBlockIsAnOverrun)
{
    std::string rec = mapset::LabelRecord(1, 0, 0, "abcd");
    // The whole record has 15 bytes. The cuts take away the closing zero (14), half the text (12)
    // and half the head (5), and each counts as an overrun.
    for (size_t cut : {rec.size() - 1, size_t{12}, size_t{5}}) {
        const std::string shortRec = rec.substr(0, cut);
        MeshBlock block{0, U8(shortRec), shortRec.size()};
        LabelRecordReader reader(block);
        LabelRecord r;
        EXPECT_FALSE(reader.Next(&r)) << cut;
        EXPECT_TRUE(reader.Overran()) << cut;
    }
}

// Five halvings take 640, 480 and 32768 to 20, 15 and 1024, where 15 is odd and stops them.
// Dividing all three by the same factor leaves the truncated quotient unchanged: x = 12345 at 1:5
// gives 7900800 / 163840 = 48, and 246900 / 5120 is 48 too.
TEST(MeshScale, RemovesCommonFactorsOfTwoAndKeepsTheQuotient)
{
    const MeshScale s = MakeMeshScale(1, 1);  // 640, 480, 32768 halved while all three are even
    EXPECT_EQ(s.x, 20);
    EXPECT_EQ(s.y, 15);
    EXPECT_EQ(s.d, 1024);
    // The reduced triple gives the exact quotient's truncation.
    struct Case {
        int num, den, x, y;
    } cases[] = {
        {1, 1, 32768, 0}, {1, 1, 16384, 16384}, {1, 10, 32768, 32768}, {16, 1, 1, 32767},
        {2, 1, 100, 200}, {1, 5, 12345, 23456}, {10, 1, 32767, 1},
    };
    for (const Case& c : cases) {
        const MeshScale m = MakeMeshScale(c.num, c.den);
        EXPECT_EQ(CellToDeviceX(m, c.x, 0), int64_t{c.x} * 640 * c.num / (int64_t{32768} * c.den));
        // Cell y grows upward and device y downward, hence 32768 - y.
        EXPECT_EQ(CellToDeviceY(m, c.y, 0), int64_t{32768 - c.y} * 480 * c.num / (int64_t{32768} * c.den));
    }
    // Outside the cell, as deltas can carry points: truncation toward zero.
    EXPECT_EQ(CellToDeviceX(s, -100, 10), 10 + (-100 * 20) / 1024);
    // -7232 x 15 / 1024 is -105.9 and becomes -105.
    EXPECT_EQ(CellToDeviceY(s, 40000, 0), (32768 - 40000) * 15 / 1024);
}

}  // namespace
