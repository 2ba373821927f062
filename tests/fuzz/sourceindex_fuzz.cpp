// The installer's reading of a source map set and overview picture from
// arbitrary bytes: the index and mesh files, the size sums over a range and
// the copy of every run, and the overview BMP's layout.

#include "installer/overviewbitmap.h"
#include "installer/runcopy.h"
#include "installer/sourceindex.h"
#include "platform/base/files.h"
#include "tests/fuzz/fuzzinput.h"
#include "tests/support/mapsetbuilder.h"
#include "tests/support/picturewriters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string_view> parts = SplitFuzzInput(data, size, 5);
    BmpLayout layout;
    ParseBmpLayout(reinterpret_cast<const uint8_t*>(parts[0].data()), parts[0].size(), &layout);

    const std::string base = FuzzFolder() + "/source";
    WriteBytes(base + ".mix", std::string(parts[1]));
    WriteBytes(base + ".md", std::string(parts[2]));
    WriteBytes(base + ".md1", std::string(parts[3]));
    WriteBytes(base + ".md2", std::string(parts[4]));
    CSourceIndex index;
    if (index.ReadIndex(base + ".mix") <= 0)
        return 0;
    int count = 0;
    index.SumSizesInRect(index.Extent(), &count);
    AtomicFile out(FuzzFolder() + "/copy.md");  // never committed
    if (!out.Open())
        return 0;
    BufferedOutput buffered(out, 4096);
    std::vector<uint8_t> buffer(61);  // small, so block headers straddle the chunks
    for (const IndexEntry& entry : index.Entries()) {
        for (int level = 0; level < kDataLevels; ++level) {
            // The writer copies at most what it summed; keep each run small here.
            if (entry.shapeSize[level] <= (1u << 16))
                CopyRun(index.MeshFile(level), entry.shapeOffset[level], entry.shapeSize[level], buffered, buffer);
            if (entry.labelSize[level] <= (1u << 16))
                CopyRun(index.MeshFile(level), entry.labelOffset[level], entry.labelSize[level], buffered, buffer);
        }
    }
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    mapset::MapSetBuilder set;
    for (int column = 0; column < 2; ++column) {
        mapset::Cell& cell = set.AddGridCell(139 * 360000, 36 * 360000, 36000, 24000, column, 0);
        for (int level = 0; level < 3; ++level)
            cell.shapes[level].AddBlock(mapset::QuadCode({1}), mapset::ShapeRecord(0x0101, 0, 0, 10, 10, {{5, 5}}));
    }
    // A 2 x 2 picture of 24 bits: file header, info header, two padded rows.
    std::string bmp = "BM";
    mapset::PutU32(bmp, 14 + 40 + 16);
    mapset::PutU32(bmp, 0);
    mapset::PutU32(bmp, 14 + 40);
    mapset::PutU32(bmp, 40);
    mapset::PutI32(bmp, 2);
    mapset::PutI32(bmp, 2);
    mapset::PutU16(bmp, 1);
    mapset::PutU16(bmp, 24);
    for (int i = 0; i < 6; ++i)
        mapset::PutU32(bmp, 0);
    bmp += std::string(16, '\x7F');
    seeds->push_back(JoinFuzzInput({bmp, set.IndexBytes(), set.MeshBytes(0), set.MeshBytes(1), set.MeshBytes(2)}));
}
