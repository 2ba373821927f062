/*
 * Cuts ranges out of small map sets with CRangeWriter and checks the three mesh files, the .mix
 * index and the .RXF file it writes. MapSetBuilder puts a source set in one folder, CSourceIndex
 * reads it, and the writer copies the runs of the selected cells to another, while the fixture
 * supplies answers, free space and progress. Results are compared as bytes, read back as an index,
 * and opened and drawn by the map engine. The last test stops the write at each step in turn and
 * checks that a whole set remains or can be finished.
 */
#include "installer/rangewriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "installer/installfolder.h"
#include "installer/sourceindex.h"
#include "mapengine/mapindex.h"
#include "mapengine/meshrecords.h"
#include "mapengine/styletable.h"
#include "platform/base/files.h"
#include "platform/base/fileset.h"
#include "platform/draw/dc.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/mapsetbuilder.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr int32_t kWest = 50040000;  // 139° E
constexpr int32_t kNorth = 12600000;  // 35° N
// Size of a cell in hundredths of a second of arc: 7'30" wide and, below, 5' high.
constexpr int32_t kW = 45000;
constexpr int32_t kH = 30000;

// Turns pairs of hex digits into bytes. Spaces may stand between pairs but not inside one.
std::string Hex(const char* text)
{
    std::string out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

// Keeps the low 32 bits, so a negative value comes out in two's complement, which the damaged
// length of -5 relies on.
std::string Le32(int64_t v)
{
    std::string s;
    mapset::PutU32(s, static_cast<uint32_t>(v));
    return s;
}

std::string Slurp(const std::string& path)
{
    std::string bytes;
    // A failed read is reported here, but the calling test goes on with whatever bytes it got.
    EXPECT_TRUE(ReadWholeFile(path, &bytes)) << path;
    return bytes;
}

// The record has 10 bytes. With its 6-byte block head and the six bytes that close a run, a run of
// one such shape takes 22 bytes, a number that returns in many offsets below.
std::string Shape(uint16_t code, uint16_t x, uint16_t y) { return mapset::ShapeRecord(code, 0, 0, x, y); }
// The record has 11 bytes plus the text, so 12 for one letter, and a run of one such label takes 6
// + 12 + 6 = 24 bytes.
std::string Label(uint8_t kind, const std::string& text) { return mapset::LabelRecord(kind, 5, 6, text); }

// Logs the life of the progress window as text. The log belongs to the fixture, so it can still be
// read after the writer has destroyed the window.
class InstallProgressLog : public InstallProgress {
public:
    explicit InstallProgressLog(std::vector<std::string>* log) : log_(log) { log_->push_back("open"); }
    ~InstallProgressLog() override { log_->push_back("close"); }
    void SetRange(int count) override { log_->push_back("range " + std::to_string(count)); }
    // Positions are not logged, so the expected log holds only ranges, phases and file names.
    void SetPos(int) override {}
    void SetPhaseText(std::string_view text) override { log_->push_back("phase " + Cp932ToUtf8(text)); }
    void SetFileText(std::string_view text) override { log_->push_back("file " + Cp932ToUtf8(text)); }

private:
    std::vector<std::string>* log_;
};

class RangeWriterTest : public ::testing::Test {
protected:
    // Questions are answered with OK unless a test puts a recorder of its own in place.
    void SetUp() override { ui_.AnswerMessageBox(IDOK); }

    // Reads the set written to the CD folder.
    void Source(const mapset::MapSetBuilder& b, std::initializer_list<int> skip = {})
    {
        // skip names the mesh levels whose files are left out of the source set.
        const std::string path = b.Write(cd_.Path(), "関東", skip);
        ASSERT_GE(index_.ReadIndex(path), 1);
    }
    InstallResult Install(const CRect& selection, const std::string& name = "ﾍﾞｸﾄﾙ")
    {
        CRangeWriter writer(index_);
        // Replaces the question to the disk. freeBytes_ is read when the writer asks, so a test
        // can change it before it calls Install.
        writer.freeBytes = [this](const std::string&) { return freeBytes_; };
        writer.openProgress = [this] { return std::make_unique<InstallProgressLog>(&progress_); };
        // The folder has a closing slash here and none in the damaged-run test; both forms have to
        // work.
        return writer.InstallRange(out_.Path() + "/", name, selection);
    }
    std::string Out(const std::string& name) const { return out_.File(name); }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& m : ui_.messages)
            texts.push_back(Cp932ToUtf8(m.text));
        return texts;
    }
    // Counts hidden entries as well, so a temporary file left behind is noticed.
    size_t FilesOut() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(out_.Path()), {}));
    }

    TempFolder cd_;
    TempFolder out_;
    CSourceIndex index_;
    RecordingUiServices ui_;
    ScopedUiServices scopedUi_{ui_};
    uint64_t freeBytes_ = uint64_t{1} << 40;
    std::vector<std::string> progress_;
};

// Two columns, two rows; the right column is selected.
mapset::MapSetBuilder TwoByTwo()
{
    // Cells are numbered row by row: 0 and 1 in the upper row, 2 and 3 in the lower one. The right
    // column is therefore cells 1 and 3.
    mapset::MapSetBuilder b;
    mapset::Cell& c0 = b.AddGridCell(kWest, kNorth, kW, kH, 0, 0);
    c0.shapes[0].AddBlock(0, Shape(0x0001, 9, 9));
    c0.labels[0].AddBlock(0, Label(1, "z"));
    mapset::Cell& c1 = b.AddGridCell(kWest, kNorth, kW, kH, 1, 0);
    c1.shapes[0].AddBlock(0x1000, Shape(0x0002, 1, 2));
    c1.labels[0].AddBlock(0, Label(1, "A"));
    mapset::Cell& c2 = b.AddGridCell(kWest, kNorth, kW, kH, 0, 1);
    c2.shapes[2].AddBlock(0, Shape(0x0003, 3, 3));
    mapset::Cell& c3 = b.AddGridCell(kWest, kNorth, kW, kH, 1, 1);
    c3.labels[0].AddBlock(0x2000, Label(2, "B"));
    c3.shapes[2].AddBlock(0, Shape(0x1004, 4, 5));
    return b;
}

TEST_F(RangeWriterTest, WritesTheSelectedCellsByteForByte)
{
    Source(TwoByTwo());
    const CRect selection{kWest + kW, kNorth, kWest + 2 * kW, kNorth - 2 * kH};
    ASSERT_EQ(Install(selection), InstallResult::Done);

    // Runs: a block head (length, quadtree code), the records, six zero bytes.
    const std::string s1 = Hex("0A000000 0010  0200 00 0100 00 0100 0200  000000000000");
    const std::string l1 = Hex("0C000000 0000  01 0500 0600 0000 0000 01 41 00  000000000000");
    const std::string l3 = Hex("0C000000 0020  02 0500 0600 0000 0000 01 42 00  000000000000");
    const std::string s3 = Hex("0A000000 0000  0410 00 0100 00 0400 0500  000000000000");
    // The runs follow cell by cell, shapes before labels. Cell 3 has no shapes at level 0, so its
    // labels come straight after those of cell 1.
    EXPECT_EQ(Slurp(Out("ﾍﾞｸﾄﾙ.md")), s1 + l1 + l3);
    EXPECT_EQ(Slurp(Out("ﾍﾞｸﾄﾙ.md1")), "");
    EXPECT_EQ(Slurp(Out("ﾍﾞｸﾄﾙ.md2")), s3);

    // The header takes 158 bytes: these 10, four bounds of 4 bytes and 132 zero bytes. Coordinates
    // are stored divided by ten, so the west edge 50085000 becomes 5008500.
    std::string mix = Hex("0300 0998 0200 0000 0000");
    mix += Le32(5008500) + Le32(5013000) + Le32(1260000) + Le32(1254000);
    mix += std::string(132, '\0');
    // Record 0 (cell 1): number, west, east, north, south, label offsets,
    // label sizes, shape offsets, shape sizes (levels 0, 1, 2).
    mix += Hex("0000") + Le32(5008500) + Le32(5013000) + Le32(1260000) + Le32(1257000);
    // At level 0 the 22 bytes of shapes start at 0 and the 24 bytes of labels follow at 22.
    mix += Le32(22) + Le32(0) + Le32(0) + Le32(24) + Le32(0) + Le32(0);
    mix += Le32(0) + Le32(0) + Le32(0) + Le32(22) + Le32(0) + Le32(0);
    // Record 1 (cell 3): an empty run still takes the running offset.
    mix += Hex("0100") + Le32(5008500) + Le32(5013000) + Le32(1257000) + Le32(1254000);
    // The runs of record 0 end at 22 + 24 = 46 in the level 0 file. The empty shape run is entered
    // at 46 with size 0, and the labels start at 46 too. At level 2 the 22 bytes of shapes come
    // first, which puts the empty label run at 22.
    mix += Le32(46) + Le32(0) + Le32(22) + Le32(24) + Le32(0) + Le32(0);
    mix += Le32(46) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(22);
    EXPECT_EQ(Slurp(Out("ﾍﾞｸﾄﾙ.mix")), mix);
    EXPECT_EQ(Slurp(Out("ﾍﾞｸﾄﾙ.RXF")), Hex("52 58 46 4D 4F 44 45 32 0D 0A 1A"));

    // Confirmation: sum 22+24+24+22 = 92, + 64 x 2 + 150 = 370 bytes, 0 KB.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"ﾌｧｲﾙ全体の大きさは約0Kﾊﾞｲﾄです.\n実行を開始しますか?",
                                                     "作成が完了しました."}));
    EXPECT_EQ(ui_.messages[0].type, MB_OKCANCEL | MB_ICONINFORMATION);
    EXPECT_EQ(ui_.messages[1].type, MB_OK);
    const std::string md = Out("ﾍﾞｸﾄﾙ.md");
    // The three mesh files share one phase, and each sets the range anew before its name is shown.
    // The index comes last, in a phase of its own without a range.
    EXPECT_EQ(progress_, (std::vector<std::string>{
                             "open", "phase ﾍﾞｸﾄﾙﾃﾞｰﾀﾌｧｲﾙ作成中...", "range 4", "file " + md, "range 4",
                             "file " + md + "1", "range 4", "file " + md + "2", "phase 索引ﾃﾞｰﾀﾌｧｲﾙ作成中...",
                             "file " + Out("ﾍﾞｸﾄﾙ.mix"), "close"}));
}

TEST_F(RangeWriterTest, OneCellPutsShapesFirstAtEveryLevel)
{
    mapset::MapSetBuilder b;
    for (int c = 0; c < 3; ++c) {
        mapset::Cell& cell = b.AddGridCell(kWest, kNorth, kW, kH, c, 0);
        for (int level = 0; level < 3; ++level) {
            // The text grows with the column, so within a level the label runs differ in size and
            // one taken from the wrong cell is noticed.
            cell.labels[level].AddBlock(0, Label(1, std::string(static_cast<size_t>(level + c + 1), 'x')));
            cell.shapes[level].AddBlock(0, mapset::ShapeRecord(0x1001, 0, 1, 7, 7, {{1, 1}, {2, 2}}));
            cell.shapes[level].AddBlock(0x3000, Shape(0x0005, 8, 8));
        }
    }
    Source(b);
    // One unit inside the middle cell is enough to take the whole cell; its neighbours stay out.
    ASSERT_EQ(Install({kWest + kW + 1, kNorth - 1, kWest + kW + 2, kNorth - 2}), InstallResult::Done);
    CSourceIndex written;
    ASSERT_EQ(written.ReadIndex(Out("ﾍﾞｸﾄﾙ.mix")), 1);
    const IndexEntry& e = written.Entries()[0];
    const IndexEntry& source = index_.Entries()[1];
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        // The offsets start afresh in the new files: shapes at 0 and labels right behind them,
        // wherever the runs lay in the source.
        EXPECT_EQ(e.shapeOffset[level], 0u);
        EXPECT_EQ(e.shapeSize[level], source.shapeSize[level]);
        EXPECT_EQ(e.labelOffset[level], source.shapeSize[level]);
        EXPECT_EQ(e.labelSize[level], source.labelSize[level]);
        const std::string sourceMesh = b.MeshBytes(level);
        // The expected bytes are cut out of the source file by means of the source index, so the
        // test does not depend on the order in which the builder laid out the runs.
        EXPECT_EQ(Slurp(Out(std::string("ﾍﾞｸﾄﾙ") + kMeshFileSuffixes[level])),
                  sourceMesh.substr(source.shapeOffset[level], source.shapeSize[level]) +
                      sourceMesh.substr(source.labelOffset[level], source.labelSize[level]));
    }
    EXPECT_EQ(Slurp(Out("ﾍﾞｸﾄﾙ.mix")).substr(0, 4), Hex("0300 0998"));
    // The first record starts right after the 158-byte header. Its number is 0 although the cell
    // was entry 1 in the source: cells are numbered anew.
    EXPECT_EQ(Slurp(Out("ﾍﾞｸﾄﾙ.mix")).substr(158, 2), Hex("0000"));
}

TEST_F(RangeWriterTest, HeaderBoundsAreTheSelectionsDividedByTen)
{
    Source(TwoByTwo());
    // West edge at 139° E, east edge 7'30" further east; the south edge of a
    // typed selection is not snapped.
    ASSERT_EQ(Install({kWest, kNorth, kWest + kW, kNorth - kH - 12345}), InstallResult::Done);
    const std::string mix = Slurp(Out("ﾍﾞｸﾄﾙ.mix"));
    // The bounds start after the first 10 bytes. The south edge is 12600000 - 30000 - 12345 =
    // 12557655, and the division by ten drops the last digit, leaving 1255765.
    EXPECT_EQ(mix.substr(10, 16), Le32(5004000) + Le32(5008500) + Le32(1260000) + Le32(1255765));
}

TEST_F(RangeWriterTest, RefusalsWriteNothing)
{
    Source(TwoByTwo());
    const CRect cell0{kWest, kNorth, kWest + kW, kNorth - kH};
    // Cell 0: 22 + 24 bytes of runs, + 64 + 150 = 260 bytes required.
    struct Case {
        const char* name;
        CRect selection;
        std::string base;
        uint64_t freeBytes;
        bool confirm;
        InstallResult result;
        std::vector<std::string> messages;
    };
    const std::string question = "ﾌｧｲﾙ全体の大きさは約0Kﾊﾞｲﾄです.\n実行を開始しますか?";
    // The first range touches the set's west edge without overlapping it, which does not count as
    // a hit. Free space equal to the need of 260 bytes is refused: there must be more. Range,
    // space and name are checked before the question is asked, so each of those cases shows a
    // single message.
    const Case cases[] = {
        {"outside the set", {kWest - 2 * kW, kNorth, kWest, kNorth - kH}, "a", 1000, true, InstallResult::NoData,
         {"範囲にﾃﾞｰﾀが含まれていません"}},
        {"east edge west of the west edge", {kWest + kW, kNorth, kWest, kNorth - kH}, "a", 1000, true,
         InstallResult::NoData, {"範囲にﾃﾞｰﾀが含まれていません"}},
        {"free space equal to the required size", cell0, "a", 260, true, InstallResult::NoSpace,
         {"ｲﾝｽﾄｰﾙ先のﾃﾞｨｽｸ空き容量が不足しています"}},
        {"no free space known", cell0, "a", 0, true, InstallResult::NoSpace,
         {"ｲﾝｽﾄｰﾙ先のﾃﾞｨｽｸ空き容量が不足しています"}},
        {"cancelled", cell0, "a", 261, false, InstallResult::Cancelled, {question}},
        {"empty name", cell0, "", 1000, true, InstallResult::NoName, {"ﾌｧｲﾙを作成出来ません"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder for each case, placed over the fixture's, so that the messages start empty
        // and the answer can be Cancel.
        RecordingUiServices ui;
        ScopedUiServices scoped(ui);
        ui.AnswerMessageBox(c.confirm ? IDOK : IDCANCEL);
        freeBytes_ = c.freeBytes;
        EXPECT_EQ(Install(c.selection, c.base), c.result);
        std::vector<std::string> texts;
        for (const auto& m : ui.messages)
            texts.push_back(Cp932ToUtf8(m.text));
        EXPECT_EQ(texts, c.messages);
        // After a cancel the first message is the question, which carries a different type.
        if (c.result != InstallResult::Cancelled) {
            EXPECT_EQ(ui.messages.at(0).type, MB_ICONSTOP);
        }
        EXPECT_EQ(FilesOut(), 0u);
    }
    RecordingUiServices ui;
    ScopedUiServices scoped(ui);
    ui.AnswerMessageBox(IDOK);
    // One byte more than required is enough, which fixes the limit from the other side.
    freeBytes_ = 261;
    EXPECT_EQ(Install(cell0), InstallResult::Done);
}

// Whatever the block lengths say, each run is copied within its own bytes
// and written at exactly its size, so every later offset stays right.
TEST_F(RangeWriterTest, DamagedRunsAreCopiedWithinTheirSize)
{
    // The block alone, 6 + 10 = 16 bytes; each case adds its own damaged ending where a run would
    // normally close.
    const std::string block = mapset::Block(0, Shape(0x0001, 1, 1));
    struct Case {
        const char* name;
        std::string run;
        std::string written;
    };
    // In each case the written bytes are as many as the run has. A block whose length points past
    // the run is copied up to the run's end with its length field unchanged. After a length of
    // zero or less, or when only three bytes are left, the rest is filled with zeros: the run
    // starting with -5 has 4 + 2 + 3 = 9 bytes and becomes nine zeros.
    const Case cases[] = {
        {"block longer than its run", Le32(100) + Hex("0000 01020304"), Le32(100) + Hex("0000 01020304")},
        {"junk after the closing length", block + Le32(0) + Hex("0000") + "junkjunk",
         block + std::string(14, '\0')},
        {"closing code not zero", block + Le32(0) + Hex("ABCD"), block + std::string(6, '\0')},
        {"negative length ends the run", Le32(-5) + Hex("AABB") + "xyz", std::string(9, '\0')},
        {"length split by nothing: three bytes left", block + Hex("010203"), block + std::string(3, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder cd;
        mapset::MapSetBuilder b;
        mapset::Cell& damaged = b.AddGridCell(kWest, kNorth, kW, kH, 0, 0);
        // Raw bytes with no closing bytes added by the builder, so that the run is exactly the
        // text of the case.
        damaged.shapes[0].AddRaw(c.run).Unterminated();
        damaged.labels[0].AddBlock(0, Label(1, "L"));
        // An intact cell behind the damaged one shows whether the later offsets still point to the
        // right bytes.
        mapset::Cell& next = b.AddGridCell(kWest, kNorth, kW, kH, 1, 0);
        next.shapes[0].AddBlock(0, Shape(0x0002, 2, 2));
        CSourceIndex index;
        ASSERT_EQ(index.ReadIndex(b.Write(cd.Path(), "d")), 2);
        RecordingUiServices ui;
        ScopedUiServices scoped(ui);
        ui.AnswerMessageBox(IDOK);
        TempFolder out;
        CRangeWriter writer(index);
        writer.freeBytes = [](const std::string&) { return uint64_t{1} << 40; };
        // Both cells of the row are selected, so the damaged run is followed by its own labels and
        // then by the neighbour's shapes.
        ASSERT_EQ(writer.InstallRange(out.Path(), "x", {kWest, kNorth, kWest + 2 * kW, kNorth - kH}),
                  InstallResult::Done);
        const std::string label = mapset::Block(0, Label(1, "L")) + mapset::RunEnd();
        const std::string nextShape = mapset::Block(0, Shape(0x0002, 2, 2)) + mapset::RunEnd();
        EXPECT_EQ(Slurp(out.File("x.md")), c.written + label + nextShape);
        CSourceIndex written;
        ASSERT_EQ(written.ReadIndex(out.File("x.mix")), 2);
        // The labels start after the full size of the damaged run, including the part that was
        // replaced by zeros.
        EXPECT_EQ(written.Entries()[0].labelOffset[0], c.run.size());
        EXPECT_EQ(written.Entries()[1].shapeOffset[0], c.run.size() + label.size());
    }
}

TEST_F(RangeWriterTest, BlocksLargerThanTheBufferAreCopiedWhole)
{
    // 40000 pairs of one-byte values make 80000 bytes in a single block. The ASSERT_GT below
    // checks that this is more than one copy buffer; otherwise the test would not reach the case
    // it is meant for.
    std::vector<std::pair<int8_t, int8_t>> deltas(40000, {1, -1});
    mapset::MapSetBuilder b;
    b.AddGridCell(kWest, kNorth, kW, kH, 0, 0).shapes[1].AddBlock(0, mapset::ShapeRecord(0x1001, 0, 0, 0, 0, deltas));
    Source(b);
    ASSERT_GT(b.MeshBytes(1).size(), kCopyBufferSize);
    ASSERT_EQ(Install({kWest, kNorth, kWest + kW, kNorth - kH}), InstallResult::Done);
    // The range holds the only cell and that cell has just this run at level 1, so the new file
    // equals the source file.
    EXPECT_EQ(Slurp(Out("ﾍﾞｸﾄﾙ.md1")), b.MeshBytes(1));
}

TEST_F(RangeWriterTest, AMissingSourceLevelIsWrittenEmpty)
{
    Source(TwoByTwo(), {0});
    // A missing mesh file is no error: the install completes and an empty file takes the place of
    // that level.
    ASSERT_EQ(Install({kWest, kNorth, kWest + 2 * kW, kNorth - 2 * kH}), InstallResult::Done);
    EXPECT_EQ(Slurp(Out("ﾍﾞｸﾄﾙ.md")), "");
    CSourceIndex written;
    ASSERT_EQ(written.ReadIndex(Out("ﾍﾞｸﾄﾙ.mix")), 4);
    // Nothing was copied for level 0, so its offsets and sizes are 0 in all four records, while
    // level 2 keeps its 22 bytes for the last cell.
    for (const IndexEntry& e : written.Entries()) {
        EXPECT_EQ(e.shapeSize[0] + e.labelSize[0] + e.shapeOffset[0] + e.labelOffset[0], 0u);
    }
    EXPECT_EQ(written.Entries()[3].shapeSize[2], 22u);
}

TEST_F(RangeWriterTest, AReadErrorStopsBeforeTheIndexAndDefinition)
{
    Source(TwoByTwo());
    // The source .md2 loses its last run after the index was read.
    std::filesystem::resize_file(cd_.File("関東.md2"), 30);
    // The .md2 held 22 bytes each for cells 2 and 3, 44 in all. Cut to 30, it still has the run of
    // cell 2 whole but only 8 bytes of the next, so the failure comes after the two other mesh
    // files have been copied.
    EXPECT_EQ(Install({kWest, kNorth, kWest + 2 * kW, kNorth - 2 * kH}), InstallResult::ReadFailed);
    // The question comes first, then the error, whose text names the file being written and not
    // the source that failed.
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(Cp932ToUtf8(ui_.messages[1].text), "ﾃﾞｰﾀを読み込めません\n" + Out("ﾍﾞｸﾄﾙ.md2"));
    EXPECT_EQ(ui_.messages[1].type, MB_ICONSTOP);
    // The set is committed as a whole: nothing of it is written.
    EXPECT_FALSE(std::filesystem::exists(Out("ﾍﾞｸﾄﾙ.md")));
    EXPECT_FALSE(std::filesystem::exists(Out("ﾍﾞｸﾄﾙ.md2")));
    EXPECT_FALSE(std::filesystem::exists(Out("ﾍﾞｸﾄﾙ.mix")));
    EXPECT_FALSE(std::filesystem::exists(Out("ﾍﾞｸﾄﾙ.RXF")));
    EXPECT_EQ(FilesOut(), 0u) << "temporary files left";
    // The progress window is closed on the failing path too.
    EXPECT_EQ(progress_.back(), "close");
}

TEST_F(RangeWriterTest, AMappedSetIsReplacedNotTruncated)
{
    Source(TwoByTwo());
    // An older file under the same name, with other content and longer than the new one, is mapped
    // before the install begins.
    std::ofstream(Out("ﾍﾞｸﾄﾙ.md"), std::ios::binary) << std::string(5000, 'o');
    MappedFile old;
    ASSERT_TRUE(old.Open(Out("ﾍﾞｸﾄﾙ.md")));
    ASSERT_EQ(Install({kWest, kNorth, kWest + 2 * kW, kNorth - 2 * kH}), InstallResult::Done);
    // The mapping still shows the old bytes, because the new file takes over the name and leaves
    // the mapped one alone. Shortening a mapped file in place would make a later read beyond its
    // new end fault.
    ASSERT_EQ(old.Size(), 5000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(old.Data()), 4), "oooo");
    // The name now leads to the new file, which begins with the length of cell 0's first block, 10
    // bytes.
    EXPECT_EQ(Slurp(Out("ﾍﾞｸﾄﾙ.md")).substr(0, 4), Le32(10));
}

TEST_F(RangeWriterTest, TheNewSetOpensInTheMapEngine)
{
    Source(TwoByTwo());
    const CRect selection{kWest + kW, kNorth, kWest + 2 * kW, kNorth - 2 * kH};
    ASSERT_EQ(Install(selection), InstallResult::Done);
    CMapIndex map;
    ASSERT_EQ(map.LoadMapped(Out("ﾍﾞｸﾄﾙ.mix"), nullptr), 2);
    // The bounds come back exactly: they are multiples of ten, so nothing was lost when they were
    // stored divided by ten.
    EXPECT_EQ(map.GetBounds(), selection);
    // One column of 640 and two rows of 480 map pixels.
    EXPECT_EQ(map.GetExtent(), (CRect{0, 0, 640, 960}));
    // Every run of the new set holds the records of the source cell's run.
    CMapIndex source;
    ASSERT_EQ(source.LoadMapped(cd_.File("関東.mix"), nullptr), 4);
    // The cells of the new set are 0 and 1; they came from cells 1 and 3 of the source.
    const int sourceCell[2] = {1, 3};
    for (int i = 0; i < 2; ++i)
        for (int level = 0; level < 3; ++level) {
            // Lists a run as block codes with their record bytes. The offsets are left out, since
            // they rightly differ between the two sets.
            const auto blocks = [](const CMapIndex& m, const MapMeshCell& c, int lv, bool shapes) {
                std::vector<std::string> out;
                MeshRunReader reader(m.GetView(lv), m.GetViewSize(lv), shapes ? c.shapeOffset[lv] : c.labelOffset[lv],
                                     shapes ? c.shapeSize[lv] : c.labelSize[lv]);
                MeshBlock block;
                while (reader.NextBlock(&block))
                    out.push_back(std::to_string(block.code) + ":" +
                                  std::string(reinterpret_cast<const char*>(block.records), block.length));
                return out;
            };
            for (bool shapes : {true, false}) {
                EXPECT_EQ(blocks(map, map.GetCells()[i], level, shapes),
                          blocks(source, source.GetCells()[sourceCell[i]], level, shapes));
            }
        }
}

TEST_F(RangeWriterTest, TheNewSetDrawsTheSourcesPixelsOverTheRange)
{
    mapset::MapSetBuilder b;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            mapset::Cell& cell = b.AddGridCell(kWest, kNorth, kW, kH, c, r);
            for (int level = 0; level < 3; ++level) {
                // The x position depends on the column, 2000, 5000 or 8000, so a picture drawn
                // from the wrong column would not match.
                cell.shapes[level].AddBlock(
                    0, mapset::ShapeRecord(0x1001, 0, 8, static_cast<uint16_t>(2000 + 3000 * c), 3000,
                                           {{40, 20}, {-10, 50}, {-30, -70}}));
                cell.shapes[level].AddBlock(0x2000, mapset::ShapeRecord(0x0002, 1, 7, 20000, 20000, {{60, 60}}));
                cell.labels[level].AddBlock(0, mapset::LabelRecord(1, 16000, 16000, Utf8ToCp932("駅")));
            }
        }
    Source(b);
    const CRect selection{kWest + kW, kNorth, kWest + 3 * kW, kNorth - 2 * kH};
    ASSERT_EQ(Install(selection), InstallResult::Done);

    CStyleTable styles;
    SetTheStyleTable(&styles);
    CMapIndex source, cut;
    ASSERT_EQ(source.LoadMapped(cd_.File("関東.mix"), nullptr), 6);
    ASSERT_EQ(cut.LoadMapped(Out("ﾍﾞｸﾄﾙ.mix"), nullptr), 4);
    for (int level : {0, 3, 8}) {
        SCOPED_TRACE(level);
        source.SetLevel(level);
        cut.SetLevel(level);
        int num = 1, den = 1;
        CMapIndex::GetVectorLevelZoom(level, &num, &den);
        // The range starts one column (640 map pixels at zoom 1) into the source set.
        const int width = 2 * 640 * num / den, height = 2 * 480 * num / den;
        // Both images have the size of the selected range, two columns by two rows at the zoom of
        // this level.
        QImage fromSource(width, height, QImage::Format_RGB32), fromCut(width, height, QImage::Format_RGB32);
        {
            CDC dc(fromSource);
            dc.SetClipBox(CRect{0, 0, width, height});
            // The source set is drawn from x = 640, past its first column; the cut set starts with
            // the range itself and is drawn from 0.
            source.Draw(&dc, 0, 0, width, height, num, den, 640, 0);
            dc.Flush();
        }
        {
            CDC dc(fromCut);
            dc.SetClipBox(CRect{0, 0, width, height});
            cut.Draw(&dc, 0, 0, width, height, num, den, 0, 0);
            dc.Flush();
        }
        EXPECT_EQ(fromCut, fromSource);
        // Two blank images would be equal as well. Every third pixel in both directions is
        // compared with the corner to make sure that something was drawn.
        int drawn = 0;
        for (int y = 0; y < height; y += 3)
            for (int x = 0; x < width; x += 3)
                drawn += fromSource.pixel(x, y) != fromSource.pixel(0, 0);
        EXPECT_GT(drawn, 0) << "the range shows something";
    }
    // styles is a local variable, so the pointer to it must be taken back before the test returns.
    SetTheStyleTable(nullptr);
}

TEST(InstallDestination, SplitsFolderAndBaseName)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* base;
    };
    // The extension is recognised in capitals and small letters, and only the last one is cut off:
    // x.y.RXF gives x.y. A name without it is kept whole. A bare extension leaves an empty base
    // name, which InstallRange refuses with NoName.
    const Case cases[] = {
        {"/prog/Map/ﾍﾞｸﾄﾙ.RXF", "/prog/Map/", "ﾍﾞｸﾄﾙ"},
        {"/prog/Map/関東.rxf", "/prog/Map/", "関東"},
        {"/a/x.y.RXF", "/a/", "x.y"},
        {"/a/noext", "/a/", "noext"},
        {"bare.rxf", "", "bare"},
        {"/a/.rxf", "/a/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const InstallDestination d = DestinationOf(c.path);
        EXPECT_EQ(d.folder, c.folder);
        EXPECT_EQ(d.baseName, c.base);
    }
}

}  // namespace

namespace {

// Every file of a folder by name with its bytes; hidden ones (temporary
// files, markers) only when asked for.
std::map<std::string, std::string> FilesOf(const std::string& folder, bool hidden)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // Every entry accepted here is read as a file, so the folder must not hold subfolders.
        if (hidden || name.front() != '.')
            out[name] = Slurp(e.path().string());
    }
    return out;
}

// Makes the folder hold exactly these files: all entries are removed first, hidden ones too, and
// an empty map just clears it.
void PutBack(const std::string& folder, const std::map<std::string, std::string>& files)
{
    for (const auto& e : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(e.path());
    for (const auto& [name, bytes] : files)
        ASSERT_TRUE(WriteFileAtomic(folder + "/" + name, bytes));
}

// Counts the steps of the writes; fails one of them, or ends the process there.
struct StepStop {
    int count = 0;
    // The count starts at 0, so -1 never matches and the steps are only counted.
    int stopAt = -1;
    bool kill = false;
};

// The hook shares ownership of the StepStop, so the state lives as long as the hook does, and the
// caller can read the count through its own pointer.
void HookSteps(const std::shared_ptr<StepStop>& stop)
{
    SetFileStepHook([stop](FileStep, const std::string&) {
        // Compares the number of the step before counting it, so stopAt 0 hits the first step.
        // Only that one step fails; later ones succeed again, so the writer can still clean up
        // after itself.
        if (stop->count++ != stop->stopAt)
            return true;
        // _exit runs no destructors or exit handlers, so no clean-up code of the writer gets a
        // chance and the folder stays as it was when the step was reached.
        if (stop->kill)
            _exit(0);
        return false;
    });
}

}  // namespace

TEST_F(RangeWriterTest, ASetReplacedIsTheOldOrTheNewWhereverTheWriteStops)
{
    Source(TwoByTwo());
    const CRect all{kWest, kNorth, kWest + 2 * kW, kNorth - 2 * kH};
    const CRect one{kWest + kW, kNorth, kWest + 2 * kW, kNorth - kH};
    ASSERT_EQ(Install(all), InstallResult::Done);
    const auto newSet = FilesOf(out_.Path(), true);
    // Three mesh files, the index and the .RXF file. Hidden files are counted here, so this also
    // shows that a finished install leaves no temporary ones.
    ASSERT_EQ(newSet.size(), 5u);
    PutBack(out_.Path(), {});
    ASSERT_EQ(Install(one), InstallResult::Done);
    auto oldSet = FilesOf(out_.Path(), true);
    ASSERT_EQ(oldSet.size(), 5u);
    // Some files are alike in both sets (the definition file, an empty
    // level): the old ones are told apart by a tail.
    for (auto& [name, bytes] : oldSet)
        bytes += "old";
    for (const auto& [name, bytes] : oldSet)
        ASSERT_NE(bytes, newSet.at(name)) << name << " must differ between the sets";

    // A first run without a stop finds out how many steps a full install takes; the loop then
    // stops at each of them.
    auto counter = std::make_shared<StepStop>();
    HookSteps(counter);
    ASSERT_EQ(Install(all), InstallResult::Done);
    SetFileStepHook(nullptr);
    const int steps = counter->count;
    ASSERT_GT(steps, 5 * 3 + 5);  // each file created, written and synced; the marker; the moves

    // Counts how often an outcome came up, so that the loop cannot pass without having met both
    // the untouched old set and a pending one.
    int oldSeen = 0, pendingSeen = 0;
    for (int stop = 0; stop < steps; ++stop) {
        SCOPED_TRACE("step " + std::to_string(stop));
        // A kill: nothing of the writer runs on.
        PutBack(out_.Path(), oldSet);
        // The child works on the same folder but has its own copy of the memory, so its hook and
        // its messages do not reach the parent.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto s = std::make_shared<StepStop>();
            s->stopAt = stop;
            s->kill = true;
            HookSteps(s);
            Install(all);
            // Reached only when no step ended the child. The 3 tells this apart from the hook's 0,
            // and _exit keeps the child from running on into the remaining tests.
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the kill came";
        // While the set is pending the moves may have got only part of the way, so the visible
        // files can be a mixture of old and new; they are judged only after TidyInstallFolder has
        // finished the job.
        const bool pending = FileSetPending(out_.Path(), "ﾍﾞｸﾄﾙ");
        // Hidden files are left out, since a killed writer can leave temporary ones behind.
        const auto seen = FilesOf(out_.Path(), false);
        oldSeen += !pending && seen == oldSet;
        pendingSeen += pending;
        if (!pending) {
            EXPECT_TRUE(seen == oldSet || seen == newSet);
        }
        // The installer's next start.
        TidyInstallFolder(out_.Path());
        // Now the hidden files are included: tidying has to remove leftovers as well as finish a
        // pending set, and must not alter a set that was not pending.
        const auto after = FilesOf(out_.Path(), true);
        EXPECT_TRUE(pending ? after == newSet : after == seen) << "finished, nothing left behind";

        // A failed step: reported, and the old set stays or the new one is finished later.
        PutBack(out_.Path(), oldSet);
        // The recorder still holds the messages of the earlier installs in this process.
        ui_.messages.clear();
        auto s = std::make_shared<StepStop>();
        s->stopAt = stop;
        HookSteps(s);
        EXPECT_NE(Install(all), InstallResult::Done);
        // Taken out before the tidying and before the next round puts the old set back, so neither
        // is counted or stopped.
        SetFileStepHook(nullptr);
        ASSERT_EQ(ui_.messages.size(), 2u);  // the question, then the failure
        const std::string failure = Cp932ToUtf8(ui_.messages[1].text);
        if (FileSetPending(out_.Path(), "ﾍﾞｸﾄﾙ")) {
            // Compares the text up to its second line break with the fixed message; whatever
            // follows that is not checked.
            EXPECT_EQ(failure.substr(0, failure.find('\n', failure.find('\n') + 1)), kInstallPendingMessage);
            TidyInstallFolder(out_.Path());
            EXPECT_EQ(FilesOf(out_.Path(), true), newSet);
        } else {
            EXPECT_NE(failure, "作成が完了しました.");
            // Hidden files are included and nothing has been tidied, so the failed write must have
            // removed its own temporary files.
            EXPECT_EQ(FilesOf(out_.Path(), true), oldSet) << failure;
        }
    }
    // Killed before the marker, and between the marker and its removal.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(pendingSeen, 0);
}
