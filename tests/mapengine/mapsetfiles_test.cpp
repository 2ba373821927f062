/*
 * Pins the byte layouts of a map set's files: the definition file, the index header, the cell
 * records and the tens in which the index stores coordinates. The decoders are fed bytes written
 * by hand, so they are checked without help from the builder. The last test then holds the
 * builder's output against hand-written bytes too.
 */
#include "mapengine/mapsetfiles.h"

#include <gtest/gtest.h>

#include "tests/support/mapsetbuilder.h"
#include "tests/support/testbytes.h"

namespace {

TEST(MapDefinition, IsElevenBytesAndRecognisedByItsFirstEight)
{
    EXPECT_EQ(MapDefinitionBytes(), Bytes({'R', 'X', 'F', 'M', 'O', 'D', 'E', '2', 0x0D, 0x0A, 0x1A}));
    EXPECT_EQ(mapset::MapDefinition(), std::string(MapDefinitionBytes()));
    EXPECT_TRUE(IsMapDefinition("RXFMODE2"));
    EXPECT_TRUE(IsMapDefinition("RXFMODE2 and anything after"));
    EXPECT_FALSE(IsMapDefinition("RXFMODE"));
    EXPECT_FALSE(IsMapDefinition("rxfmode2\r\n\x1A"));
    EXPECT_FALSE(IsMapDefinition(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));  // a compound file
}

TEST(MapIndexHeader, DecodesHandWrittenBytes)
{
    // Numbers are little-endian, and the edges come in the order west, east, north, south. The
    // four bytes after the count and the 132 at the end are filler that no checked field may pick
    // up: 26 + 132 = 158.
    std::string h = Bytes({0x03, 0x00, 0x09, 0x98, 0x02, 0x01, 0xAA, 0xBB, 0xCC, 0xDD,
                           0xC7, 0xCF, 0xFF, 0xFF,   // west -12345
                           0x40, 0xE2, 0x01, 0x00,   // east 123456
                           0x10, 0x27, 0x00, 0x00,   // north 10000
                           0xF0, 0xD8, 0xFF, 0xFF}); // south -10000
    h += std::string(132, '\x55');
    ASSERT_EQ(h.size(), kMapIndexHeaderSize);
    const MapIndexHeader d = DecodeMapIndexHeader(U8(h));
    EXPECT_EQ(d.format, 3);
    EXPECT_EQ(d.version, 0x9809);
    EXPECT_EQ(d.cellCount, 0x0102);
    EXPECT_EQ(d.west, -12345);
    EXPECT_EQ(d.east, 123456);
    EXPECT_EQ(d.north, 10000);
    EXPECT_EQ(d.south, -10000);
}

TEST(MapCellRecord, DecodesFieldsAtTheirOddOffsets)
{
    // The two-byte number in front puts every four-byte field at an offset that is not a multiple
    // of four.
    std::string r = Bytes({0x07, 0x00,                // record number
                           0x01, 0x00, 0x00, 0x00,    // west 1
                           0x02, 0x00, 0x00, 0x00,    // east 2
                           0x04, 0x00, 0x00, 0x00,    // north 4
                           0xFD, 0xFF, 0xFF, 0xFF});  // south -3
    for (int i = 0; i < 12; ++i)                      // run fields 0x10..0x1B
        r += Bytes({0x10 + i, 0x00, 0x00, 0x01});
    ASSERT_EQ(r.size(), kMapCellRecordSize);
    const MapCellRecord c = DecodeMapCellRecord(U8(r));
    EXPECT_EQ(c.number, 7);
    EXPECT_EQ(c.west, 1);
    EXPECT_EQ(c.east, 2);
    EXPECT_EQ(c.north, 4);
    EXPECT_EQ(c.south, -3);
    for (int level = 0; level < 3; ++level) {
        // The twelve run fields come in groups of three levels: label offsets, label sizes, shape
        // offsets, shape sizes. Field 3 x group + level holds 0x01000010 plus its position, so a
        // swapped group or level shows up.
        EXPECT_EQ(c.labelOffset[level], 0x01000010u + level);
        EXPECT_EQ(c.labelSize[level], 0x01000013u + level);
        EXPECT_EQ(c.shapeOffset[level], 0x01000016u + level);
        EXPECT_EQ(c.shapeSize[level], 0x01000019u + level);
    }
}

TEST(IndexCoordinates, TruncateOnWritingAndScaleOnReading)
{
    // Division drops the remainder toward zero, giving -1234 and not -1235, so a round trip can
    // lose up to nine units.
    EXPECT_EQ(MapCoordToIndex(-12345), -1234);
    EXPECT_EQ(IndexToMapCoord(-1234), -12340);
    EXPECT_EQ(MapCoordToIndex(12349), 1234);
    EXPECT_EQ(IndexToMapCoord(4414500), 44145000);
}

// The test-side builder writes the layouts; pin it against bytes by hand too,
// since the other tests trust it.
TEST(MapSetBuilderBytes, MatchTheLayout)
{
    // The count byte is one more than the number of deltas, since the head already holds the first
    // point.
    EXPECT_EQ(mapset::ShapeRecord(0x1008, 2, 1, 0x1234, 0x8000, {{1, -1}, {-2, 3}}),
              Bytes({0x08, 0x10, 0x02, 0x03, 0x00, 0x01, 0x34, 0x12, 0x00, 0x80, 0x01, 0xFF, 0xFE, 0x03}));
    EXPECT_EQ(mapset::LabelRecord(0x17, 0x0102, 0x0304, "ab", 0x3800),
              Bytes({0x17, 0x02, 0x01, 0x04, 0x03, 0x00, 0x00, 0x00, 0x38, 0x02, 'a', 'b', 0x00}));
    EXPECT_EQ(mapset::Block(0x1300, "xyz"), Bytes({0x03, 0x00, 0x00, 0x00, 0x00, 0x13, 'x', 'y', 'z'}));
    EXPECT_EQ(mapset::RunEnd(), std::string(6, '\0'));
    EXPECT_EQ(mapset::QuadCode({1, 3}), 0x1300);
    EXPECT_EQ(mapset::QuadCode({4, 2, 3, 1}), 0x4231);

    mapset::MapSetBuilder b;
    // The arguments are west, north, east, south, while the file has east before north.
    mapset::Cell& c = b.AddCell(100, 400, 300, 200);
    c.shapes[1].AddBlock(0, "S");
    const std::string index = b.IndexBytes();
    ASSERT_EQ(index.size(), 158u + 66u);
    EXPECT_EQ(index.substr(0, 26), Bytes({0x03, 0x00, 0x09, 0x98, 0x01, 0x00, 0, 0, 0, 0, 10, 0, 0, 0, 30, 0, 0, 0,
                                          40, 0, 0, 0, 20, 0, 0, 0}));
    // The shape sizes follow the number, four edges and nine other run fields: 2 + 16 + 36 = 54.
    // Levels without blocks have size 0 and not even an end mark.
    EXPECT_EQ(index.substr(158 + 54, 12), Bytes({0, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0}));  // 7 + "S" + 6
    EXPECT_EQ(b.MeshBytes(1), Bytes({1, 0, 0, 0, 0, 0, 'S', 0, 0, 0, 0, 0, 0}));
}

}  // namespace
