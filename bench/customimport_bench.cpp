// The import of 100,000 custom-information text records into 10,000 icons
// already listed (every tenth record replaces one of them) against reading
// and splitting the same lines into their fields alone; the counter
// import_over_split is the ratio.
#include <benchmark/benchmark.h>

#include <QImage>

#include "bench/cputime.h"
#include "mapdoc/customimport.h"
#include "mapdoc/custommerge.h"
#include "mapdoc/customtextfile.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "platform/base/numbers.h"
#include "platform/persist/archive.h"

namespace {

// Times a bulk text import against plain field splitting of the same bytes. Lines builds the input
// once, and ResetList puts the program-wide lists back to the same starting icons before each
// pass. AnchorOf and the "title" names tie the two together: a record that reuses an existing
// index has the position and name of an icon already listed. Each pass imports through a fresh
// merger, then runs SplitOnly, and the final counts are checked before the ratio is reported.
constexpr int kExisting = 10000;
constexpr int kRecords = 100000;

// Each index moves the point by 7 in x and 3 in y, so different indices never share a position.
CPoint AnchorOf(int i) { return {139 * 360000 + i * 7, 35 * 360000 + i * 3}; }

const std::string& Lines()
{
    static const std::string lines = [] {
        std::string s = CustomTextHeader();
        for (int i = 0; i < kRecords; ++i) {
            // Records 0, 10, 20 ... stand where existing icons stand.
            const int at = i % 10 == 0 ? i / 10 : kExisting + i;
            // Record 20 gets at = 2, an icon that ResetList placed. Record 21 gets at = 10021,
            // which is beyond the 10,000 existing ones and therefore new.
            const CPoint a = AnchorOf(at);
            s += CFormat("%d,\"%s\",\"%s\",%d,\"g%d\",T,T,0,\"title %d\",\"text\",\"a;;b\",\"\",\"\"\r\n", i,
                         DottedHundredths(a.x).c_str(), DottedHundredths(a.y).c_str(), i % 18, i % 5, at);
        }
        return s;
    }();
    return lines;
}

void ResetList()
{
    theSearchResultList.RemoveAll();
    // Each object is taken off the list before its Remove is called, so the loop never reads a
    // list entry of an object already removed.
    while (!theCustomInfoList.IsEmpty())
        static_cast<CDrawObj*>(theCustomInfoList.RemoveHead())->Remove();
    theGroupTable.SetDefaults();
    for (int i = 0; i < kExisting; ++i) {
        const CPoint a = AnchorOf(i);
        auto* icon = new CIconObj(CRect{a.x, a.y, a.x, a.y});
        // Must match the title format in Lines, or the tenth records would no longer carry the
        // name of the icon they stand on.
        icon->m_name = CFormat("title %d", i);
        theCustomInfoList.AddTail(icon);
    }
}

size_t SplitOnly(const std::string& bytes)
{
    CArchive ar(CArchive::load, bytes);
    std::string line, field;
    size_t n = 0;
    while (ar.ReadString(line)) {
        int pos = 0;
        // NextCsvField moves pos forward and returns false once the line has no more fields.
        // Summing the lengths gives the splitting a result that is used.
        while (NextCsvField(line, &pos, &field))
            n += field.size();
    }
    return n;
}

void BM_TextImport_Ratio(benchmark::State& state)
{
    // The library may call this function more than once, so the icons are added only while the
    // table is empty. Eighteen of them cover the i % 18 icon numbers in the records.
    if (theIconLib.GetCount() == 0) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        for (int i = 0; i < 18; ++i)
            theIconLib.Add(CIcon::FromImage(image));
    }
    const std::string& lines = Lines();
    ProcessCpuClock::duration import{}, split{};
    size_t sink = 0;
    int merged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetList();
        state.ResumeTiming();
        const auto t0 = ProcessCpuClock::now();
        {
            // The inner scope destroys the merger before t1 is taken, so its cleanup counts as
            // import time.
            CCustomInfoMerger merger;
            merged = ImportCustomText(lines, merger);
        }
        const auto t1 = ProcessCpuClock::now();
        sink += SplitOnly(lines);
        const auto t2 = ProcessCpuClock::now();
        import += t1 - t0;
        split += t2 - t1;
    }
    benchmark::DoNotOptimize(sink);
    // 10,000 existing icons less 10,000 replaced plus 100,000 records leaves 100,000 objects. More
    // would mean that replacements were added as duplicates.
    if (merged != kRecords || theCustomInfoList.GetCount() != kExisting - kRecords / 10 + kRecords)
        state.SkipWithError("the import did not merge as expected");
    state.counters["import_over_split"] = double(import.count()) / double(split.count());
    ResetList();
}

}  // namespace

BENCHMARK(BM_TextImport_Ratio)->Unit(benchmark::kMillisecond)->Iterations(3);
