// The range cut-out of a large selection against a plain copy of the same
// bytes in the same run: the three source mesh files read and written
// through the same 73,728-byte buffer into new files, each renamed over its
// target when complete, as the cut-out does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "installer/rangewriter.h"
#include "installer/sourcefile.h"
#include "installer/sourceindex.h"
#include "platform/base/files.h"
#include "platform/ui/recordinguiservices.h"

namespace {

// The top left corner of the test area. Cells are 45000 wide and 30000 high, and northing falls
// from row to row. Every edge is a multiple of 10, so the division by 10 for the index loses
// nothing.
constexpr int32_t kWest = 44145000;
constexpr int32_t kNorth = 16470000;
constexpr int kColumns = 120;
constexpr int kRows = 100;

// Low byte first: 0x9809 is stored as 09 98. Bits above the lower 16 are dropped.
void Put16(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A run of blocks of shape records (or label records), ending in six zeros.
std::string MakeRun(int blocks, int records, bool labels)
{
    // Each block is a 4-byte length, a 2-byte number and its records, where the length counts the
    // records alone. A label record takes 17 bytes and a shape record 48, so two blocks of four
    // labels make 2 * (6 + 68) + 6 = 154 bytes with the closing zeros.
    std::string run;
    for (int b = 0; b < blocks; ++b) {
        std::string recs;
        for (int r = 0; r < records; ++r) {
            if (labels) {
                // The explicit length of 10 is needed because the literal contains zero bytes, at
                // which a plain conversion to string would stop.
                recs += std::string("\x01\x10\x00\x20\x00\x00\x00\x00\x00\x06", 10) + "abcdef" + std::string(1, '\0');
            } else {
                Put16(recs, 0x1001);
                recs.push_back(0);
                Put16(recs, 20);
                recs.push_back(2);
                Put16(recs, 100);
                Put16(recs, 200);
                recs.append(38, '\x01');
            }
        }
        Put32(run, static_cast<uint32_t>(recs.size()));
        Put16(run, static_cast<unsigned>(0x1000 + b));
        run += recs;
    }
    return run + std::string(6, '\0');
}

// Builds the index and three mesh files in a temporary folder, first removing what an earlier run
// left, and deletes the folder at the end. A cell takes 1336, 2624 and 5200 bytes in the three
// levels, so 12,000 cells give about 105 MB.
struct Fixture {
    std::string folder;
    std::string index;
    uint64_t meshBytes = 0;

    Fixture()
    {
        folder = (std::filesystem::temp_directory_path() / "installer_bench").string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder + "/out");
        std::filesystem::create_directories(folder + "/plain");
        std::string mesh[3];
        std::string mix;
        Put16(mix, 3);
        Put16(mix, 0x9809);
        Put16(mix, kColumns * kRows);
        Put32(mix, 0);
        for (int32_t v : {kWest / 10, (kWest + kColumns * 45000) / 10, kNorth / 10, (kNorth - kRows * 30000) / 10})
            Put32(mix, static_cast<uint32_t>(v));
        mix.append(132, '\0');
        for (int i = 0; i < kColumns * kRows; ++i) {
            // Cells run west to east, then row by row southwards: cell 125 is column 5 of row 1,
            // with w = 44370000 and n = 16440000.
            const int32_t w = kWest + (i % kColumns) * 45000, n = kNorth - (i / kColumns) * 30000;
            uint32_t fields[12];
            for (int level = 0; level < 3; ++level) {
                const std::string labels = MakeRun(2, 4 << level, true);
                const std::string shapes = MakeRun(4, 6 << level, false);
                // The offset is the mesh size before the run is appended, so it has to be read
                // first. Fields 0 to 2 are label offsets, 3 to 5 label lengths, 6 to 8 shape
                // offsets and 9 to 11 shape lengths, each by level.
                fields[level] = static_cast<uint32_t>(mesh[level].size());
                fields[3 + level] = static_cast<uint32_t>(labels.size());
                mesh[level] += labels;
                fields[6 + level] = static_cast<uint32_t>(mesh[level].size());
                fields[9 + level] = static_cast<uint32_t>(shapes.size());
                mesh[level] += shapes;
            }
            Put16(mix, static_cast<unsigned>(i));
            for (int32_t v : {w / 10, (w + 45000) / 10, n / 10, (n - 30000) / 10})
                Put32(mix, static_cast<uint32_t>(v));
            for (uint32_t f : fields)
                Put32(mix, f);
        }
        index = folder + "/src.mix";
        // The temporary stream closes at the end of the statement, so the index is completely
        // written before anything reads it.
        std::ofstream(index, std::ios::binary) << mix;
        const char* ext[3] = {".md", ".md1", ".md2"};
        for (int level = 0; level < 3; ++level) {
            std::ofstream(folder + "/src" + ext[level], std::ios::binary) << mesh[level];
            meshBytes += mesh[level].size();
        }
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

void PlainCopy(const Fixture& f, std::vector<uint8_t>& buffer)
{
    const char* ext[3] = {".md", ".md1", ".md2"};
    for (const char* e : ext) {
        CSourceFile in;
        in.Open(f.folder + "/src" + e);
        AtomicFile out(f.folder + "/plain/x" + e);
        out.Open();
        for (uint64_t pos = 0; pos < in.Size();) {
            // The last piece is usually shorter than the buffer, so the remaining size caps it and
            // nothing past the end is requested.
            const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), in.Size() - pos));
            in.ReadAt(pos, buffer.data(), n);
            out.Write(buffer.data(), n);
            pos += n;
        }
        out.Commit();
    }
}

void BM_Installer_CutOutOverPlainCopy(benchmark::State& state)
{
    // Built once, outside the timed loop, so generating the data does not count towards either
    // side.
    const Fixture f;
    RecordingUiServices ui;  // the confirmation takes its default, OK
    ScopedUiServices scoped(ui);
    CSourceIndex source;
    source.ReadIndex(f.index);
    // Left, top, right, bottom over the whole area, so every cell is selected. Bottom is smaller
    // than top, 13470000 against 16470000, because northing grows upwards.
    const CRect all{kWest, kNorth, kWest + kColumns * 45000, kNorth - kRows * 30000};
    std::vector<uint8_t> buffer(kCopyBufferSize);
    using Clock = std::chrono::steady_clock;
    Clock::duration cut{}, plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CRangeWriter writer(source);
        // A fixed answer of 2^40 bytes keeps the free space of the machine's disk out of the
        // result.
        writer.freeBytes = [](const std::string&) { return uint64_t{1} << 40; };
        if (writer.InstallRange(f.folder + "/out/", "x", all) != InstallResult::Done)
            state.SkipWithError("cut-out failed");
        const auto t1 = Clock::now();
        PlainCopy(f, buffer);
        const auto t2 = Clock::now();
        cut += t1 - t0;
        plain += t2 - t1;
    }
    // Ratio of the two sums over all iterations. Both copies run in turn within each iteration, so
    // a slow spell of the disk tends to affect both.
    state.counters["cutout_over_plain_copy"] = double(cut.count()) / double(plain.count());
    state.counters["mesh_mb"] = double(f.meshBytes) / (1 << 20);
    state.counters["cells"] = kColumns * kRows;
}

}  // namespace

BENCHMARK(BM_Installer_CutOutOverPlainCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
