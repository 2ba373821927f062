#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The fixed layouts of a vector map set: the map definition file, the map
// index (.mix) header and its cell records. Mesh blocks and records are in
// meshrecords.h.

// "RXFMODE2", CR, LF, 0x1A: the whole map definition file.
constexpr size_t kMapDefinitionSize = 11;
std::string_view MapDefinitionBytes();
// A map definition is recognised by its first eight bytes.
bool IsMapDefinition(std::string_view leadingBytes);

constexpr size_t kMapIndexHeaderSize = 158;
constexpr size_t kMapCellRecordSize = 66;
constexpr uint16_t kIndexFormatWord = 3;
constexpr uint16_t kIndexVersion4 = 0x9809;
constexpr int kDataLevels = 3;

// The mesh file suffixes of data levels 0, 1 and 2.
extern const char* const kMeshFileSuffixes[kDataLevels];
// The index path without its extension (".mix"): the base of the set's other files.
std::string MapSetBase(const std::string& indexPath);

// Bounds as stored: 1/10 arc-second.
struct MapIndexHeader {
    uint16_t format = 0;
    uint16_t version = 0;
    uint16_t cellCount = 0;
    int32_t west = 0;
    int32_t east = 0;
    int32_t north = 0;
    int32_t south = 0;
};

struct MapCellRecord {
    uint16_t number = 0;
    int32_t west = 0;
    int32_t east = 0;
    int32_t north = 0;
    int32_t south = 0;
    uint32_t labelOffset[kDataLevels] = {};
    uint32_t labelSize[kDataLevels] = {};
    uint32_t shapeOffset[kDataLevels] = {};
    uint32_t shapeSize[kDataLevels] = {};
};

// Decode from at least kMapIndexHeaderSize / kMapCellRecordSize bytes.
MapIndexHeader DecodeMapIndexHeader(const uint8_t* bytes);
MapCellRecord DecodeMapCellRecord(const uint8_t* bytes);

// 1/10 arc-second of the index <-> map coordinates (1/100 arc-second).
// Reading multiplies by 10 (wrapping as 32-bit arithmetic); writing truncates toward zero.
inline int32_t IndexToMapCoord(int32_t stored)
{
    return static_cast<int32_t>(static_cast<uint32_t>(stored) * 10u);
}
inline int32_t MapCoordToIndex(int32_t map) { return map / 10; }

// A decoded cell record into a table's cell (MapMeshCell or the installer's
// entry): bounds in map coordinates and each level's sections.
template <class Cell>
void TakeCellRecord(const MapCellRecord& r, Cell& cell)
{
    cell.bounds = {IndexToMapCoord(r.west), IndexToMapCoord(r.north), IndexToMapCoord(r.east),
                   IndexToMapCoord(r.south)};
    for (int level = 0; level < kDataLevels; ++level) {
        cell.labelOffset[level] = r.labelOffset[level];
        cell.labelSize[level] = r.labelSize[level];
        cell.shapeOffset[level] = r.shapeOffset[level];
        cell.shapeSize[level] = r.shapeSize[level];
    }
}
