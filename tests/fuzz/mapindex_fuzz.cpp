// A vector map set (index and three mesh files) from arbitrary bytes, loaded
// mapped and plainly read, then drawn at the lowest and highest level.
#include <QImage>

#include "mapengine/mapindex.h"
#include "platform/draw/dc.h"
#include "tests/fuzz/fuzzinput.h"
#include "tests/support/mapsetbuilder.h"
#include "tests/support/picturewriters.h"

namespace {

// Draws a small view of a loaded map set at one level, for a harness that writes the input out as
// four files and loads them twice. The mapped load is drawn at levels 0 and 8, the plain one at
// level 3, and neither is drawn unless its load returns more than zero.
void DrawAt(CMapIndex& index, int level)
{
    int num = 1, den = 1;
    CMapIndex::GetVectorLevelZoom(level, &num, &den);
    QImage image(64, 48, QImage::Format_RGB32);
    CDC dc(image);
    index.Draw(&dc, 0, 0, 64, 48, num, den, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string_view> parts = SplitFuzzInput(data, size, 4);
    const std::string base = FuzzFolder() + "/set";
    // Each input overwrites the same four names, so nothing piles up in the folder.
    WriteBytes(base + ".mix", std::string(parts[0]));
    WriteBytes(base + ".md", std::string(parts[1]));
    WriteBytes(base + ".md1", std::string(parts[2]));
    WriteBytes(base + ".md2", std::string(parts[3]));
    {
        // The scope destroys this index before the second load, and before the next input rewrites
        // the files it has mapped.
        CMapIndex index;
        if (index.LoadMapped(base + ".mix", nullptr) > 0) {
            DrawAt(index, 0);
            DrawAt(index, 8);
        }
    }
    {
        CMapIndex index;
        if (index.Load(base + ".mix", nullptr) > 0)
            DrawAt(index, 3);
    }
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    mapset::MapSetBuilder set;
    // Two cells in neighbouring columns, each with a shape and a label in all three meshes.
    for (int column = 0; column < 2; ++column) {
        mapset::Cell& cell = set.AddGridCell(139 * 360000, 36 * 360000, 36000, 24000, column, 0);
        for (int level = 0; level < 3; ++level) {
            cell.shapes[level].AddBlock(mapset::QuadCode({1}),
                                        mapset::ShapeRecord(0x0101, 0, 0, 10, 10, {{5, 5}, {-3, 7}}));
            cell.labels[level].AddBlock(mapset::QuadCode({2}), mapset::LabelRecord(1, 20, 20, "Tokyo"));
        }
    }
    // The order must match parts[0] to parts[3] above: the index first, then the meshes.
    seeds->push_back(JoinFuzzInput({set.IndexBytes(), set.MeshBytes(0), set.MeshBytes(1), set.MeshBytes(2)}));
}
