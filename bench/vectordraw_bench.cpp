// A 1920 x 1080 draw of a dense vector map set at display levels 3 and 8
// against drawing the same pre-decoded polylines, polygons and texts through
// the drawing context (what the map drawing adds over the drawing itself), and
// the same view over an index with ten times more cells outside the view, and
// a 1024 x 768 view at level 8 over the largest index the format allows
// against one with a fifth of its cells outside the view.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

#include "bench/cputime.h"
#include "mapengine/mapindex.h"
#include "mapengine/styletable.h"
#include "platform/draw/dcrecording.h"
// The test-side map set builder, compiled into this program.
#include "tests/support/mapsetbuilder.cpp"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int32_t kW = 44145000;
constexpr int32_t kN = 16470000;
constexpr int32_t kCellW = 45000;
constexpr int32_t kCellH = 30000;

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "vectordraw_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

// Roads, rivers and areas as random walks over the cell, with labels.
mapset::Run DenseShapes(uint32_t seed)
{
    mapset::Run run;
    const uint16_t codes[] = {0x0001, 0x0201, 0x0301, 0x0401, 0x0601, 0x0701, 0x0901, 0x0A01, 0x0B01};
    for (int block = 1; block <= 4; ++block) {
        std::string records;
        for (int i = 0; i < 80; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const bool area = i % 8 == 0;
            std::vector<std::pair<int8_t, int8_t>> deltas;
            for (int p = 0; p < 40; ++p) {
                seed = seed * 1664525u + 1013904223u;
                deltas.push_back({static_cast<int8_t>(seed % 41 - 20), static_cast<int8_t>((seed >> 8) % 41 - 20)});
            }
            const uint16_t x = static_cast<uint16_t>(((block - 1) % 2) * 16384 + 4000 + seed % 8000);
            const uint16_t y = static_cast<uint16_t>((block <= 2 ? 16384 : 0) + 4000 + (seed >> 10) % 8000);
            const uint16_t code = area ? static_cast<uint16_t>(0x1000 | (3 + i % 6)) : codes[i % 9];
            records += mapset::ShapeRecord(code, static_cast<uint8_t>(i % 4), 3, x, y, deltas);
        }
        run.AddBlock(mapset::QuadCode({block}), records);
    }
    return run;
}

mapset::Run DenseLabels(uint32_t seed)
{
    mapset::Run run;
    std::string records = mapset::CategoryRecord(0x0800);
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1664525u + 1013904223u;
        records += mapset::LabelRecord(0, static_cast<uint16_t>(seed % 32000), static_cast<uint16_t>((seed >> 12) % 32000),
                                       i % 3 == 0 ? "\x93\x8C\x8B\x9E" : i % 3 == 1 ? "\x8D\x91\x93\xB9" "16" : "\x8E\x73");
    }
    run.AddBlock(0, records);
    std::string numbers;
    for (int i = 0; i < 20; ++i)
        numbers += mapset::LabelRecord(i % 2 ? 7 : 3, static_cast<uint16_t>(1000 + i * 1500), 12000, std::to_string(i + 1));
    run.AddBlock(0, numbers);
    return run;
}

// columns x rows dense cells from the frame's corner, and extra dense cells
// further east that no view below reaches.
std::string WriteSet(const std::string& folder, const std::string& name, int columns, int rows, int extra)
{
    mapset::MapSetBuilder b;
    uint32_t seed = 7;
    auto fill = [&](mapset::Cell& cell) {
        for (int level = 1; level <= 2; ++level) {
            cell.shapes[level] = DenseShapes(seed++);
            cell.labels[level] = DenseLabels(seed++);
        }
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            fill(b.AddGridCell(kW, kN, kCellW, kCellH, c, r));
    for (int i = 0; i < extra; ++i)
        fill(b.AddGridCell(kW, kN, kCellW, kCellH, columns + 2 + i % 40, i / 40));
    return b.Write(folder, name);
}

// The index's cell count is 16 bits: the largest set has 65535 cells. The
// dense ones in view, the rest empty cells east of them on 256 columns.
constexpr int kLargestSet = 65535;
constexpr int kDenseCells = 4 * 3;
constexpr int kOutsideLargest = kLargestSet - kDenseCells;
constexpr int kOutsideFifth = kOutsideLargest / 5;

std::string WriteWideSet(const std::string& folder, const std::string& name, int outside)
{
    mapset::MapSetBuilder b;
    uint32_t seed = 7;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            mapset::Cell& cell = b.AddGridCell(kW, kN, kCellW, kCellH, c, r);
            for (int level = 1; level <= 2; ++level) {
                cell.shapes[level] = DenseShapes(seed++);
                cell.labels[level] = DenseLabels(seed++);
            }
        }
    for (int i = 0; i < outside; ++i)
        b.AddGridCell(kW, kN, kCellW, kCellH, 6 + i % 256, i / 256);
    return b.Write(folder, name);
}

struct Sets {
    QTemporaryDir dir;
    std::string small;
    std::string large;
    std::string fifth;
    std::string largest;
    Sets()
    {
        App();
        const std::string folder = dir.path().toStdString();
        small = WriteSet(folder, "dense", 4, 3, 0);
        large = WriteSet(folder, "wide", 4, 3, 120);
        fifth = WriteWideSet(folder, "fifth", kOutsideFifth);
        largest = WriteWideSet(folder, "largest", kOutsideLargest);
    }
};

Sets& TheSets()
{
    static Sets sets;
    return sets;
}

// The view of a level: the top-left 1920 x 1080 device pixels of the map.
struct View {
    int num = 1, den = 1;
};
View ViewOf(int level)
{
    View v;
    CMapIndex::GetVectorLevelZoom(level, &v.num, &v.den);
    return v;
}

void DrawMap(CMapIndex& index, CDC& dc, const View& v) { index.Draw(&dc, 0, 0, kWidth, kHeight, v.num, v.den, 100, 100); }

// What the map drawing drew, decoded once: each call with its pen, brush and
// font, replayed through the drawing context with objects made up front.
class Replay {
public:
    explicit Replay(const std::vector<DrawRecord>& records) : records_(records)
    {
        for (const DrawRecord& r : records_) {
            pens_.try_emplace(PenKey(r), std::get<0>(PenKey(r)), std::get<1>(PenKey(r)), std::get<2>(PenKey(r)));
            if (!brushes_.count(BrushKey(r))) {
                auto& b = brushes_[BrushKey(r)];
                if (r.brushStyle == BS_NULL)
                    b.CreateNullBrush();
                else
                    b.CreateSolidBrush(r.brushColor);
            }
            if (r.call == "TextOut" && !fonts_.count(r.fontHeight)) {
                LOGFONT lf;
                lf.lfHeight = r.fontHeight;
                lf.lfWeight = FW_NORMAL;
                lf.lfCharSet = DEFAULT_CHARSET;
                SetFaceName(lf, r.fontFace);
                fonts_[r.fontHeight].CreateFontIndirect(&lf);
            }
        }
    }
    void Draw(CDC& dc)
    {
        for (const DrawRecord& r : records_) {
            dc.SelectObject(&pens_.at(PenKey(r)));
            dc.SelectObject(&brushes_.at(BrushKey(r)));
            const auto& a = r.args;
            if (r.call == "Polyline" || r.call == "Polygon") {
                points_.resize(a[0]);
                for (int i = 0; i < a[0]; ++i)
                    points_[i] = {a[1 + 2 * i], a[2 + 2 * i]};
                if (r.call == "Polyline")
                    dc.Polyline(points_.data(), a[0]);
                else
                    dc.Polygon(points_.data(), a[0]);
            } else if (r.call == "Rectangle") {
                dc.Rectangle(a[0], a[1], a[2], a[3]);
            } else if (r.call == "Ellipse") {
                dc.Ellipse(a[0], a[1], a[2], a[3]);
            } else if (r.call == "RoundRect") {
                dc.RoundRect(a[0], a[1], a[2], a[3], a[4], a[5]);
            } else if (r.call == "TextOut") {
                dc.SelectObject(&fonts_.at(r.fontHeight));
                dc.SetTextColor(r.textColor);
                dc.SetBkMode(r.bkMode);
                dc.SetBkColor(r.bkColor);
                dc.TextOut(a[0], a[1], r.text);
            }
        }
    }

private:
    static std::tuple<int, int, COLORREF> PenKey(const DrawRecord& r) { return {r.penStyle, r.penWidth, r.penColor}; }
    static std::pair<int, COLORREF> BrushKey(const DrawRecord& r) { return {r.brushStyle, r.brushColor}; }

    std::vector<DrawRecord> records_;
    std::map<std::tuple<int, int, COLORREF>, CPen> pens_;
    std::map<std::pair<int, COLORREF>, CBrush> brushes_;
    std::map<int, CFont> fonts_;
    std::vector<CPoint> points_;
};

std::vector<DrawRecord> Record(CMapIndex& index, const View& v)
{
    CRecordingDC recorder;
    recorder.SetClipBox(CRect{0, 0, kWidth, kHeight});
    DrawMap(index, recorder, v);
    return recorder.Records();
}

// Map drawing and its replay, alternating on one image: map_over_replay is
// how many times longer the map drawing takes than drawing what it drew.
void BM_VectorDraw_OverReplay(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    CStyleTable styles;
    SetTheStyleTable(&styles);
    CMapIndex index;
    index.LoadMapped(TheSets().small, nullptr);
    const int level = static_cast<int>(state.range(0));
    index.SetLevel(level);
    const View v = ViewOf(level);
    Replay replay(Record(index, v));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    Clock::duration map{}, plain{};
    int64_t primitives = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            CDC dc(image);
            DrawMap(index, dc, v);
            dc.Flush();
        }
        const auto t1 = Clock::now();
        {
            CDC dc(image);
            replay.Draw(dc);
            dc.Flush();
        }
        const auto t2 = Clock::now();
        map += t1 - t0;
        plain += t2 - t1;
    }
    primitives = static_cast<int64_t>(Record(index, v).size());
    state.counters["map_over_replay"] = double(map.count()) / double(plain.count());
    state.counters["primitives"] = double(primitives);
    SetTheStyleTable(nullptr);
}

// The same view over the index with ten times more cells outside it:
// wide_over_small near 1 means cells out of view cost nothing worth measuring.
void BM_VectorDraw_CellsOutsideTheView(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    CStyleTable styles;
    SetTheStyleTable(&styles);
    CMapIndex small, wide;
    small.LoadMapped(TheSets().small, nullptr);
    wide.LoadMapped(TheSets().large, nullptr);
    const int level = static_cast<int>(state.range(0));
    small.SetLevel(level);
    const View v = ViewOf(level);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    Clock::duration smallTime{}, wideTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            CDC dc(image);
            DrawMap(small, dc, v);
            dc.Flush();
        }
        const auto t1 = Clock::now();
        {
            CDC dc(image);
            DrawMap(wide, dc, v);
            dc.Flush();
        }
        const auto t2 = Clock::now();
        smallTime += t1 - t0;
        wideTime += t2 - t1;
    }
    state.counters["wide_over_small"] = double(wideTime.count()) / double(smallTime.count());
    state.counters["cells"] = double(wide.GetCellCount()) / small.GetCellCount();
    SetTheStyleTable(nullptr);
}

// A 1024 x 768 view at level 8 over the largest set against the same view
// over a set with a fifth of its cells outside the view, in process CPU time:
// largest_over_fifth near 1 means the paint does not depend on them.
void BM_VectorDraw_LargestSet(benchmark::State& state)
{
    using Clock = ProcessCpuClock;
    CStyleTable styles;
    SetTheStyleTable(&styles);
    CMapIndex fifth, largest;
    fifth.LoadMapped(TheSets().fifth, nullptr);
    largest.LoadMapped(TheSets().largest, nullptr);
    const int level = 8;
    fifth.SetLevel(level);
    const View v = ViewOf(level);
    QImage image(1024, 768, QImage::Format_RGB32);
    Clock::duration fifthTime{}, largestTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            CDC dc(image);
            fifth.Draw(&dc, 0, 0, 1024, 768, v.num, v.den, 100, 100);
            dc.Flush();
        }
        const auto t1 = Clock::now();
        {
            CDC dc(image);
            largest.Draw(&dc, 0, 0, 1024, 768, v.num, v.den, 100, 100);
            dc.Flush();
        }
        const auto t2 = Clock::now();
        fifthTime += t1 - t0;
        largestTime += t2 - t1;
    }
    state.counters["largest_over_fifth"] = double(largestTime.count()) / double(fifthTime.count());
    state.counters["cells"] = double(largest.GetCellCount());
    state.counters["outside_ratio"] = double(kOutsideLargest) / kOutsideFifth;
    SetTheStyleTable(nullptr);
}

}  // namespace

BENCHMARK(BM_VectorDraw_OverReplay)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorDraw_CellsOutsideTheView)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorDraw_LargestSet)->Unit(benchmark::kMillisecond);
