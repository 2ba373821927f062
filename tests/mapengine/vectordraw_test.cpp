/*
 * Builds small map sets on disk, draws them through CMapIndex and compares the recorded calls with
 * exact coordinates, pens, brushes and fonts. A test fills the builder's cells with shape and
 * label records; the fixture's Draw then writes the set to a temporary folder, loads it, picks a
 * level and plays it into the recording device context, whose records Calls and Texts filter.
 * Styles come from the fixture's table, installed globally while a test runs. Tests of truncated
 * files, offsets and real pixels bypass Draw and drive the index themselves.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <fstream>

#include "mapengine/mapindex.h"
#include "mapengine/styletable.h"
#include "platform/draw/dcrecording.h"
#include "tests/support/mapsetbuilder.h"
#include "tests/support/tempfolder.h"

namespace {

using mapset::Block;
using mapset::CategoryRecord;
using mapset::LabelRecord;
using mapset::MapSetBuilder;
using mapset::ShapeRecord;

constexpr int32_t kW = 44145000;
constexpr int32_t kN = 16470000;
constexpr int32_t kCellW = 45000;
constexpr int32_t kCellH = 30000;

// A set of columns x 1 cells, drawn at a display level through its own style table.
class VectorDraw : public ::testing::Test {
protected:
    // index.Draw is given no style table and works through the global pointer, so this must be set
    // before a draw. TearDown runs ahead of the member destructors and clears the pointer while
    // the table still exists.
    void SetUp() override { SetTheStyleTable(&styles); }
    void TearDown() override { SetTheStyleTable(nullptr); }

    // Adds the cells in one row from west to east, so Cell(i) is column i. At level 3 a cell
    // covers 640 x 480 pixels and column i starts at pixel 640 * i.
    MapSetBuilder& Builder(int columns)
    {
        for (int c = 0; c < columns; ++c)
            builder.AddGridCell(kW, kN, kCellW, kCellH, c, 0);
        return builder;
    }
    mapset::Cell& Cell(int i) { return builder.Cells()[i]; }

    // Loads the set and draws the whole of it at the level into the recorder.
    void Draw(int level, std::initializer_list<int> skipLevels = {})
    {
        // The set is written and loaded again for each draw, so a test may change cells, header
        // words or styles between two draws.
        ASSERT_GT(index.LoadMapped(builder.Write(folder.Path(), "set", skipLevels), nullptr), 0);
        index.SetLevel(level);
        int num = 1, den = 1;
        // The level has its own scale num / den; the width and height passed below are device
        // pixels and are scaled to match.
        CMapIndex::GetVectorLevelZoom(level, &num, &den);
        dc.Clear();
        index.Draw(&dc, 0, 0, index.GetExtent().right * num / den, 480 * num / den, num, den, 0, 0);
    }
    // Keeps the order of drawing, so a test can match the i-th result with the i-th record it
    // added.
    std::vector<DrawRecord> Calls(const std::string& name) const
    {
        std::vector<DrawRecord> out;
        for (const DrawRecord& r : dc.Records())
            if (r.call == name)
                out.push_back(r);
        return out;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const DrawRecord& r : Calls("TextOut"))
            out.push_back(r.text);
        return out;
    }

    TempFolder folder;
    CStyleTable styles;
    MapSetBuilder builder;
    CMapIndex index;
    CRecordingDC dc;
};

TEST_F(VectorDraw, ACellWithoutShapesIsPaintedAndStillLabelled)
{
    Builder(1);
    // Positions in a cell run from 0 to 32768 with y going up, so 16384, 16384 is the centre,
    // pixel (320, 240) at level 3.
    Cell(0).labels[1].AddBlock(0, LabelRecord(0x03, 16384, 16384, "Tokyo"));
    Draw(3);
    const auto rects = Calls("Rectangle");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].args, (std::vector<int32_t>{0, 0, 640, 480}));
    EXPECT_EQ(rects[0].brushColor, RGB(240, 255, 220));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Tokyo"}));
    const DrawRecord text = Calls("TextOut")[0];
    EXPECT_EQ(text.textColor, RGB(0, 0, 128));  // entry 16
    // A negative height is the character height without internal leading, as in a Windows LOGFONT.
    // 10 pt at 96 dpi is 13.3 pixels, cut to 13.
    EXPECT_EQ(text.fontHeight, -13);
    EXPECT_EQ(text.bkMode, OPAQUE);
    EXPECT_EQ(text.bkColor, RGB(200, 200, 255));
    // The text starts one ascent right of the anchor and half an ascent above it, which puts the
    // anchor near the middle of the line's height.
    EXPECT_EQ(text.args[0], 320 + styles.Ascent());
    EXPECT_EQ(text.args[1], 240 - styles.Ascent() / 2);
}

TEST_F(VectorDraw, ShapesBecomeDevicePointsOfTheirCell)
{
    Builder(2);
    // The third argument shifts the deltas: 64 with shift 2 moves 64 * 4 = 256 units. The second
    // record has shift 0 and starts at y 32768, the top edge; its 127 units are 127 * 640 / 32768
    // = 2.48 pixels across and 127 * 480 / 32768 = 1.86 down, cut to 2 and 1.
    const std::string records = ShapeRecord(0x0401, 0, 2, 16384, 16384, {{64, 0}, {0, -64}}) +
                                ShapeRecord(0x1008, 0, 0, 0, 32768, {{127, 0}, {0, -127}});
    Cell(1).shapes[1].AddBlock(0, records);
    // The same records also go into mesh 0. Level 3 reads mesh 1, so one line instead of two shows
    // that the meshes are not mixed.
    Cell(1).shapes[0].AddBlock(0, records);
    Draw(3);
    const auto lines = Calls("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    // (16384, 16384) -> (640 + 320, 240); +256 in x is 5 pixels, -256 in y 3.75 -> 243.
    EXPECT_EQ(lines[0].args, (std::vector<int32_t>{3, 960, 240, 965, 240, 965, 243}));
    EXPECT_EQ(lines[0].penColor, RGB(255, 128, 0));  // entry 8 at level 3
    const auto areas = Calls("Polygon");
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].args, (std::vector<int32_t>{3, 640, 0, 642, 0, 642, 1}));
    EXPECT_EQ(areas[0].brushColor, RGB(0, 180, 240));
    EXPECT_EQ(areas[0].penColor, RGB(0, 180, 240));

    Draw(1);  // entry 8 is drawn from level 2
    EXPECT_TRUE(Calls("Polyline").empty());
    EXPECT_EQ(Calls("Polygon").size(), 1u);
    // The background is painted per cell: cell 0 has no shapes and still gets its rectangle.
    EXPECT_EQ(Calls("Rectangle").size(), 2u);
}

TEST_F(VectorDraw, StylesPickPensByTheirSubtype)
{
    Builder(1);
    std::string records;
    for (uint8_t sub : {0, 1, 3, 4, 5, 6, 9})
        records += ShapeRecord(0x0001, sub, 0, 0, 0, {{1, 1}});
    records += ShapeRecord(0x1007, 0, 0, 0, 0, {{1, 1}});  // white station: black outline
    builder.formatWord = 2;  // cell kind 0
    builder.versionWord = 0;
    Cell(0).shapes[1].AddBlock(0, records);
    Draw(3);
    const auto lines = Calls("Polyline");
    ASSERT_EQ(lines.size(), 7u);
    // Pen style and width in the order of the subtypes above; 9 has no style of its own and comes
    // out like 0. Inside this test the name hides the fixture's style table.
    const int styles[7][2] = {{PS_SOLID, 1}, {PS_SOLID, 2}, {PS_SOLID, 4}, {PS_DASHDOT, 1},
                              {PS_DOT, 1},   {PS_DASH, 1},  {PS_SOLID, 1}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(lines[i].penStyle, styles[i][0]) << i;
        // Widths 0 and 1 both mean a line one pixel wide, so they are treated as equal.
        EXPECT_EQ(std::max(lines[i].penWidth, 1), styles[i][1]) << i;
        EXPECT_EQ(lines[i].penColor, RGB(0, 0, 255));
    }
    const auto station = Calls("Polygon");
    ASSERT_EQ(station.size(), 1u);
    EXPECT_EQ(station[0].penColor, RGB(0, 0, 0));
    EXPECT_EQ(station[0].brushColor, RGB(255, 255, 255));

    dc.SetPrinting(true);
    Draw(3);
    EXPECT_EQ(Calls("Rectangle")[0].penStyle, PS_NULL);  // not white: no outline on paper
    // The white station would vanish on white paper without its black outline, so that pen
    // survives printing.
    EXPECT_EQ(Calls("Polygon")[0].penStyle, PS_SOLID);
}

TEST_F(VectorDraw, RailwayOfKindOneIsWhiteDotted)
{
    Builder(1);
    builder.versionWord = 0;  // format 3, version 0: cell kind 1
    // The two codes differ in their high byte alone, yet the first takes the white dotted pen and
    // the second the background colour.
    Cell(0).shapes[1].AddBlock(0, ShapeRecord(0x0907, 0, 0, 0, 0, {{1, 1}}) + ShapeRecord(0x0807, 0, 0, 0, 0, {{1, 1}}));
    Draw(3);
    const auto lines = Calls("Polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].penStyle, PS_DOT);
    EXPECT_EQ(lines[0].penColor, RGB(255, 255, 255));
    EXPECT_EQ(lines[1].penColor, RGB(240, 255, 220));  // background entry
}

TEST_F(VectorDraw, AShapeOfFiveThousandPointsIsDrawnWhole)
{
    Builder(1);
    // 4999 steps plus the start point make 5000 points; a fixed point buffer or a split into
    // several calls would show in the checks below.
    std::vector<std::pair<int8_t, int8_t>> deltas(4999, {1, 0});
    Cell(0).shapes[1].AddBlock(0, ShapeRecord(0x0001, 0, 0, 0, 100, deltas));
    Draw(3);
    const auto lines = Calls("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args[0], 5000);
    EXPECT_EQ(lines[0].args.size(), 1u + 2 * 5000);
    // The x of the last point: 4999 units * 640 / 32768, the same as * 20 / 1024, is 97.6 and is
    // cut to 97.
    EXPECT_EQ(lines[0].args[1 + 2 * 4999], 4999 * 20 / 1024);
}

TEST_F(VectorDraw, BlocksOutsideTheClipAreSkipped)
{
    Builder(1);
    const std::string line = ShapeRecord(0x0001, 0, 0, 0, 0, {{1, 1}});
    // The first argument of AddBlock tells which part of the cell the block covers, and clipping
    // goes by that, not by the shapes. The lines all start in the bottom left corner, outside the
    // clip box, yet two of the three blocks are drawn because their flags reach into the right
    // half.
    Cell(0).shapes[1].AddBlock(0x4000, line).AddBlock(0x2000, line).AddBlock(0x3000, line);
    Cell(0).labels[1].AddBlock(0x4000, LabelRecord(3, 1, 1, "bl")).AddBlock(0x2000, LabelRecord(3, 30000, 30000, "tr"));
    dc.SetClipBox(CRect{320, 0, 640, 480});  // the right half
    Draw(3);
    EXPECT_EQ(Calls("Polyline").size(), 2u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"tr"}));
    // With the whole cell outside the clip box even its background is left out.
    dc.SetClipBox(CRect{700, 0, 900, 480});  // beside the cell
    Draw(3);
    EXPECT_TRUE(Calls("Rectangle").empty());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(VectorDraw, RoadNumbersAreFramedByTheirKind)
{
    Builder(1);
    Cell(0).labels[1].AddBlock(0, LabelRecord(7, 16384, 16384, "12") + LabelRecord(1, 16384, 16384, "12") +
                                      LabelRecord(2, 16384, 16384, "12"));
    builder.versionWord = 0;  // cell kind 1: kinds 7 and 1 are entry 19, kind 2 entry 20
    Draw(3);
    // Entry 19 has white text on navy. Kind 7 keeps these colours, kind 1 swaps them, and kind 2
    // adds no ellipse.
    const auto ellipses = Calls("Ellipse");
    ASSERT_EQ(ellipses.size(), 2u);
    const auto texts = Calls("TextOut");
    ASSERT_EQ(texts.size(), 3u);
    // Kind 7: the entry's own brush (road numbers paint their background).
    EXPECT_EQ(ellipses[0].brushColor, RGB(0, 0, 128));
    EXPECT_EQ(ellipses[0].penStyle, PS_NULL);
    EXPECT_EQ(texts[0].textColor, RGB(255, 255, 255));
    // Kind 1: a disc in the text colour, the number in the background colour.
    EXPECT_EQ(ellipses[1].brushColor, RGB(255, 255, 255));
    EXPECT_EQ(ellipses[1].penColor, RGB(0, 0, 128));
    EXPECT_EQ(texts[1].textColor, RGB(0, 0, 128));
    EXPECT_EQ(texts[1].bkMode, TRANSPARENT);
    EXPECT_EQ(texts[2].textColor, RGB(255, 255, 255));
    // Numbers start half an ascent left of the anchor; frames another half further.
    const int a = styles.Ascent();
    EXPECT_EQ(texts[2].args[0], 320 - a / 2);
    EXPECT_LT(ellipses[0].args[0], texts[0].args[0]);
    EXPECT_LT(texts[0].args[0], 320);
}

TEST_F(VectorDraw, NameCategoryRoadNamesGetFramesInTheirBlockOnly)
{
    Builder(1);
    // The category record at the head of a block sets the style of the labels after it and ends
    // with the block, so "7" in the second block gets no frame although it is a number. The
    // literal before "12" is split because a hex escape would otherwise swallow the digits.
    Cell(0).labels[1]
        .AddBlock(0, CategoryRecord(0x3800) + LabelRecord(0, 8000, 8000, "5") +
                         LabelRecord(0, 8000, 16000, "\xF0\x70" "12") + LabelRecord(0, 8000, 24000, "name"))
        .AddBlock(0, LabelRecord(3, 16000, 16000, "7"));
    Draw(3);
    EXPECT_EQ(Calls("Ellipse").size(), 1u);
    const auto rounded = Calls("RoundRect");
    ASSERT_EQ(rounded.size(), 1u);
    // After the four edges RoundRect takes the size of the corner ellipse.
    EXPECT_EQ(rounded[0].args[4], 8);
    EXPECT_EQ(rounded[0].penColor, RGB(0, 0, 0));  // entry 28's colour
    EXPECT_EQ(rounded[0].brushColor, RGB(255, 255, 255));
    // The two-byte code in front of "12" chooses how it is shown and is not printed.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"5", "12", "name", "7"}));
    // 11 pt at 96 dpi is 14.67 pixels, cut to 14 and not rounded to 15.
    EXPECT_EQ(Calls("TextOut")[0].fontHeight, -14);  // entry 28, 11 pt
}

// A category value that equals a text entry's number still gets its own font.
TEST_F(VectorDraw, CategoryStylesNeverTakeATextEntrysFont)
{
    Builder(1);
    Cell(0).labels[1]
        .AddBlock(0, LabelRecord(3, 100, 100, "text"))          // entry 16: 10 pt, navy
        .AddBlock(0, CategoryRecord(16) + LabelRecord(0, 100, 100, "name"))  // category 0: entry 21, 11 pt, black
        .AddBlock(0, LabelRecord(3, 100, 100, "text again"));
    Draw(3);
    const auto texts = Calls("TextOut");
    // The third label must return to -13 and navy after the -14 and black of the second, so a font
    // or colour carried over from the block before is caught.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].fontHeight, -13);
    EXPECT_EQ(texts[0].textColor, RGB(0, 0, 128));
    EXPECT_EQ(texts[1].fontHeight, -14);
    EXPECT_EQ(texts[1].textColor, RGB(0, 0, 0));
    EXPECT_EQ(texts[2].fontHeight, -13);
    EXPECT_EQ(texts[2].textColor, RGB(0, 0, 128));
}

TEST_F(VectorDraw, SymbolsFollowTheirLevels)
{
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    for (int s = 0; s < CStyleTable::kSymbolCount; ++s)
        styles.SetSymbolIcon(s, CIcon::FromImage(picture));
    Builder(1);
    builder.versionWord = 0;  // cell kind 1: label kind 0 is entry 20, shown from level 0
    // After 0xF0 the symbol is the next byte less 0x40: 0x41 is 1, 0x6D is 45, 0x6F is 47. The
    // last string is built with its length because it holds a zero byte, which ends the label:
    // "zz" is not drawn.
    Cell(0).labels[0].AddBlock(0, LabelRecord(0, 100, 100, "\xF0\x41") + LabelRecord(0, 100, 100, "\xF0\x6D" "x") +
                                      LabelRecord(0, 100, 100, "\xF2J" "rest") + LabelRecord(0, 100, 100, "\xF4skip") +
                                      LabelRecord(0, 100, 100, "\xF0\x6F") + LabelRecord(0, 100, 100, std::string("\xF0\x42\x00zz", 5)));
    // Levels 0 and 2 read mesh 0 and level 5 reads mesh 2, so the same labels are needed in both.
    Cell(0).labels[2] = Cell(0).labels[0];
    Draw(0);
    EXPECT_EQ(Calls("DrawIconEx").size(), 2u);  // symbols 1 and 2; 45 and 4 wait for level 4
    EXPECT_TRUE(Texts().empty());

    styles.Entry(17).minLevel = 0;
    Draw(0);
    // Symbol 45 stays hidden at level 0 even with entry 17 open from level 0, so the count is 3
    // and not 4.
    EXPECT_EQ(Calls("DrawIconEx").size(), 3u);  // and 0xF2 'J': symbol 4, without its text at level 0
    EXPECT_TRUE(Texts().empty());

    styles.Entry(17).minLevel = 4;
    Draw(5);
    const auto icons = Calls("DrawIconEx");
    ASSERT_EQ(icons.size(), 4u);  // symbols 1, 45, 4 and 2; 47 never
    const int a = styles.Ascent();
    // The icon size follows the font: 32 * ascent / 22, rounded to nearest and then up to a
    // multiple of 8. An ascent of 14 gives 20 and then 24.
    int z = (32 * a + 11) / 22;
    z = (z + 7) / 8 * 8;
    EXPECT_EQ(icons[0].args[2], z);
    EXPECT_EQ(icons[0].args[3], z);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"x", "rest"}));
    // The label's text begins at the right edge of its icon.
    EXPECT_EQ(Calls("TextOut")[0].args[0], icons[1].args[0] + z);

    styles.Entry(17).minLevel = 2;
    Draw(2);
    EXPECT_EQ(Calls("DrawIconEx").size(), 4u);  // 45 and 4 follow entry 17's level
    styles.Entry(17).minLevel = 3;
    Draw(2);
    EXPECT_EQ(Calls("DrawIconEx").size(), 2u);
}

TEST_F(VectorDraw, DamagedMeshDataDrawsWhatIsSound)
{
    Builder(3);
    const std::string line = ShapeRecord(0x0001, 0, 0, 0, 0, {{1, 1}});
    // Cell 0: a record claiming more points than its block holds ends the run after the sound one.
    Cell(0).shapes[1].AddBlock(0, line + mapset::ShapeRecordWithCount(1, 0, 900, 0, 0, 0, "\x01\x01")).AddBlock(0, line);
    // Cell 1: a block longer than its run.
    Cell(1).shapes[1].AddBlock(0, line).AddRaw(std::string("\xFF\x00\x00\x00\x00\x00", 6) + line);
    // Cell 2: a label whose text runs past its block, after a sound one.
    Cell(2).labels[1].AddBlock(0, LabelRecord(3, 1, 1, "ok") + LabelRecord(3, 1, 1, "longer").substr(0, 13));
    Draw(3);
    // One line each from cells 0 and 1. The sound line in cell 0's second block is given up too,
    // as the run ends at the bad record.
    EXPECT_EQ(Calls("Polyline").size(), 2u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ok"}));
    // Damage in the shapes or labels does not cost a cell its background.
    EXPECT_EQ(Calls("Rectangle").size(), 3u);
}

TEST_F(VectorDraw, TruncatedAndEmptyMeshFiles)
{
    Builder(2);
    const std::string line = ShapeRecord(0x0001, 0, 0, 0, 0, {{1, 1}});
    Cell(0).shapes[1].AddBlock(0, line).AddBlock(0, line);
    Cell(1).shapes[1].AddBlock(0, line);
    // Written and loaded by hand from here on, because the fixture's Draw would write the set anew
    // and undo the cut.
    const std::string path = builder.Write(folder.Path(), "set");
    // Cut the level-1 file inside cell 0's second block: cell 1's run lies past the end.
    const std::string mesh = builder.MeshBytes(1);
    std::ofstream(folder.File("set.md1"), std::ios::binary | std::ios::trunc)
        .write(mesh.data(), static_cast<std::streamsize>(mesh.size() / 2 - 3));
    // Both cells still load, since the shortened mesh file does not make the set unusable; what is
    // missing shows up in drawing alone.
    ASSERT_EQ(index.LoadMapped(path, nullptr), 2);
    index.SetLevel(3);
    index.Draw(&dc, 0, 0, 1280, 480, 1, 1, 0, 0);
    EXPECT_EQ(Calls("Polyline").size(), 1u);
    EXPECT_EQ(Calls("Rectangle").size(), 2u);

    // Opening with trunc empties the file, and the temporary stream closes it at the end of this
    // statement, before the set is loaded again.
    std::ofstream(folder.File("set.md1"), std::ios::binary | std::ios::trunc);
    ASSERT_EQ(index.LoadMapped(path, nullptr), 2);
    index.SetLevel(3);
    dc.Clear();
    index.Draw(&dc, 0, 0, 1280, 480, 1, 1, 0, 0);
    EXPECT_TRUE(Calls("Polyline").empty());
    EXPECT_EQ(Calls("Rectangle").size(), 2u);
}

TEST_F(VectorDraw, OnlyCellsInTheVisibleAreaAreDrawn)
{
    Builder(4);
    // One letter per cell, so the texts tell which cells were drawn.
    for (int i = 0; i < 4; ++i)
        Cell(i).labels[1].AddBlock(0, LabelRecord(3, 100, 100, std::string(1, static_cast<char>('A' + i))));
    ASSERT_EQ(index.LoadMapped(builder.Write(folder.Path(), "set"), nullptr), 4);
    index.SetLevel(3);
    // Map pixels 700..1500 across: cells 1 and 2.
    index.Draw(&dc, 10, 20, 800, 480, 1, 1, 700, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"B", "C"}));
    const auto rects = Calls("Rectangle");
    ASSERT_EQ(rects.size(), 2u);
    // A map pixel moves by the target origin less the map offset: the left edge is 640 - 700 + 10
    // = -50, the right 590. The rectangle may reach outside the target area.
    EXPECT_EQ(rects[0].args, (std::vector<int32_t>{640 - 700 + 10, 20, 1280 - 700 + 10, 500}));
    // At 1/2 the same device width shows twice the map.
    dc.Clear();
    // 640 device pixels at 1/2 span map pixels 0 to 1280. Cell 2 starts exactly at 1280 and is
    // left out.
    index.Draw(&dc, 0, 0, 640, 240, 1, 2, 0, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(VectorDraw, PaintsPixelsIntoAnImage)
{
    Builder(1);
    // Shift 8 makes 64 into 16384, half a cell, so the square fills the bottom left quarter: x 0
    // to 320 and y 240 to 480 in the image.
    Cell(0).shapes[1].AddBlock(0, ShapeRecord(0x1008, 0, 8, 0, 0, {{64, 0}, {0, 64}, {-64, 0}}));
    ASSERT_EQ(index.LoadMapped(builder.Write(folder.Path(), "set"), nullptr), 1);
    index.SetLevel(3);
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        CDC imageDc(image);
        index.Draw(&imageDc, 0, 0, 640, 480, 1, 1, 0, 0);
        // Flushed, and the device context gone, before the pixels are read.
        imageDc.Flush();
    }
    // QImage pixels hold red in the high colour byte, the reverse of RGB, so qRgb is used for
    // comparing.
    EXPECT_EQ(image.pixel(100, 400), qRgb(0, 180, 240));  // the water square, bottom half
    EXPECT_EQ(image.pixel(500, 100), qRgb(240, 255, 220));  // background
}

}  // namespace
