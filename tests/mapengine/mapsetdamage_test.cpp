// Map sets damaged byte by byte load and draw what they can, and never crash
// or read outside their files (the sanitizers watch).
#include <gtest/gtest.h>

#include <QImage>
#include <fstream>

#include "mapengine/geoinfo.h"
#include "mapengine/mapindex.h"
#include "mapengine/mapsetfiles.h"
#include "mapengine/styletable.h"
#include "platform/draw/dcrecording.h"
#include "tests/support/mapsetbuilder.h"
#include "tests/support/tempfolder.h"

namespace {

using namespace mapset;

// Four cells with data at all three levels, so that damage to any one file hits bytes that matter.
// Each run has a block for the whole cell and one for a smaller quadtree box, which takes a reader
// through both block heads and records.
MapSetBuilder Sample()
{
    MapSetBuilder b;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            Cell& cell = b.AddGridCell(44145000, 16470000, 45000, 30000, c, r);
            for (int level = 0; level < 3; ++level) {
                // With a shift of 9 a delta of 64 moves 64 x 512 = 32768, a full cell side, so the
                // first shape runs round three sides of its cell. The last one, starting at 30000,
                // goes off towards the origin.
                cell.shapes[level]
                    .AddBlock(0, ShapeRecord(0x1008, 0, 9, 0, 0, {{64, 0}, {0, 64}, {-64, 0}}) +
                                     ShapeRecord(0x0401, 1, 2, 100, 200, {{10, 10}, {-5, 20}, {30, -1}}))
                    .AddBlock(QuadCode({2, 3}), ShapeRecord(0x0907, 0, 0, 30000, 30000, {{-100, -100}}));
                // The text of the last label is written as two literals because a hex escape
                // swallows every hex digit after it, and the 5 would become part of the escape.
                cell.labels[level]
                    .AddBlock(0, LabelRecord(7, 16000, 16000, "12") + LabelRecord(12, 8000, 8000, "\xF0\x41") +
                                     LabelRecord(3, 4000, 4000, "\x93\x8C\x8B\x9E"))
                    .AddBlock(QuadCode({1}), CategoryRecord(0x3800) + LabelRecord(0, 9000, 25000, "\xF0\x70" "5"));
            }
        }
    }
    return b;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fixed sequence of byte flips, truncations and stretches.
class Damage {
public:
    explicit Damage(uint32_t seed) : seed_(seed) {}
    uint32_t Next()
    {
        // The sum wraps at 32 bits by design. The low eight bits are dropped because in such a
        // generator they repeat after few steps, the lowest one simply alternating, and callers
        // take small remainders.
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 8;
    }
    std::string Apply(std::string bytes)
    {
        // The cases below take a remainder by the size, which must not be zero.
        if (bytes.empty())
            return bytes;
        switch (Next() % 4) {
        case 0:  // truncated
            // The new length is 0 to size - 1, so at least one byte goes.
            bytes.resize(Next() % bytes.size());
            break;
        case 1:  // a few bytes changed
            for (int i = 0, n = 1 + Next() % 4; i < n; ++i)
                bytes[Next() % bytes.size()] = static_cast<char>(Next());
            break;
        case 2:  // a field blown up
            // Bytes of 0xFF turn lengths, counts and offsets into huge or negative numbers.
            for (int i = 0; i < 4 && !bytes.empty(); ++i)
                bytes[(Next() % bytes.size())] = '\xFF';
            break;
        default:  // extended with junk
            for (int i = 0, n = Next() % 64; i < n; ++i)
                bytes.push_back(static_cast<char>(Next()));
            break;
        }
        return bytes;
    }

private:
    uint32_t seed_;
};

TEST(MapSetDamage, LoadsAndDrawsWhateverTheBytes)
{
    TempFolder folder;
    const MapSetBuilder b = Sample();
    const std::string index = b.IndexBytes();
    const std::string mesh[3] = {b.MeshBytes(0), b.MeshBytes(1), b.MeshBytes(2)};
    CStyleTable styles;
    SetTheStyleTable(&styles);
    // A fixed seed makes a failing round come back on every run.
    Damage damage(12345);
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        // 0 damages the index, 1 to 3 the mesh file of level target - 1. The other files are
        // written whole each round, which also undoes the damage of the round before.
        const int target = static_cast<int>(damage.Next() % 4);  // the index or one mesh file
        WriteFile(folder.File("d.mix"), target == 0 ? damage.Apply(index) : index);
        for (int level = 0; level < 3; ++level)
            WriteFile(folder.File(std::string("d") + kMeshFileSuffixes[level]), target == level + 1 ? damage.Apply(mesh[level]) : mesh[level]);
        // The index lives for one round only, so it is gone before the next round cuts and
        // rewrites the files under it.
        CMapIndex map;
        // Refusing a damaged index is a proper outcome; only loaded ones are drawn.
        if (map.LoadMapped(folder.File("d.mix"), nullptr) <= 0)
            continue;
        ++loaded;
        for (int level : {0, 3, 8}) {
            map.SetLevel(level);
            int num = 1, den = 1;
            CMapIndex::GetVectorLevelZoom(level, &num, &den);
            CRecordingDC dc;
            dc.SetClipBox(CRect{0, 0, 400, 300});
            // The random origin lies within 1280 x 960, the pixel size of two by two cells at
            // scale 1:1.
            map.Draw(&dc, 0, 0, 400, 300, num, den, static_cast<int>(damage.Next() % 1280), static_cast<int>(damage.Next() % 960));
        }
        if (round % 20 == 0) {
            QImage image(200, 150, QImage::Format_RGB32);
            CDC dc(image);
            map.Draw(&dc, 0, 0, 200, 150, 1, 1, 500, 400);
            dc.Flush();
            GeoInfo geo;
            geo.SetFile(folder.File("d.mix"));
        }
    }
    // If nearly every round were refused, the drawing code would hardly have been tried.
    EXPECT_GT(loaded, 100);
    SetTheStyleTable(nullptr);
}

}  // namespace
