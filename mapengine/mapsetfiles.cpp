/*
 * Decodes the packed index layouts field by field from fixed byte offsets, so the structs need not
 * match the stored layout, and derives the common base name of a set's files. The decoders neither
 * check bounds nor convert units; TakeCellRecord scales the coordinates afterwards.
 */
#include "mapengine/mapsetfiles.h"

#include "mapengine/lebytes.h"

const char* const kMeshFileSuffixes[kDataLevels] = {".md", ".md1", ".md2"};

std::string MapSetBase(const std::string& indexPath)
{
    const size_t slash = indexPath.rfind('/');
    const size_t dot = indexPath.rfind('.');
    // A dot in a folder name is no extension: "maps.v2/area" stays whole, while "maps/area.mix"
    // gives "maps/area".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return indexPath;
    return indexPath.substr(0, dot);
}

std::string_view MapDefinitionBytes()
{
    static constexpr char bytes[kMapDefinitionSize] = {'R', 'X', 'F', 'M', 'O', 'D', 'E', '2', '\r', '\n', 0x1A};
    return {bytes, sizeof bytes};
}

bool IsMapDefinition(std::string_view leadingBytes)
{
    return leadingBytes.size() >= 8 && leadingBytes.substr(0, 8) == MapDefinitionBytes().substr(0, 8);
}

MapIndexHeader DecodeMapIndexHeader(const uint8_t* p)
{
    MapIndexHeader h;
    h.format = ReadU16LE(p);
    h.version = ReadU16LE(p + 2);
    h.cellCount = ReadU16LE(p + 4);
    h.west = ReadI32LE(p + 10);
    h.east = ReadI32LE(p + 14);
    h.north = ReadI32LE(p + 18);
    h.south = ReadI32LE(p + 22);
    return h;
}

MapCellRecord DecodeMapCellRecord(const uint8_t* p)
{
    MapCellRecord r;
    r.number = ReadU16LE(p);
    r.west = ReadI32LE(p + 2);
    r.east = ReadI32LE(p + 6);
    r.north = ReadI32LE(p + 10);
    r.south = ReadI32LE(p + 14);
    for (int level = 0; level < kDataLevels; ++level) {
        // Four tables of three 4-byte values follow one another; the last value, shapeSize of
        // level 2, starts at 62 and ends at 66, the record size.
        r.labelOffset[level] = ReadU32LE(p + 18 + 4 * level);
        r.labelSize[level] = ReadU32LE(p + 30 + 4 * level);
        r.shapeOffset[level] = ReadU32LE(p + 42 + 4 * level);
        r.shapeSize[level] = ReadU32LE(p + 54 + 4 * level);
    }
    return r;
}
