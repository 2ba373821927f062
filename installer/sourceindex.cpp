/*
 * Loads a map index into memory, opens the mesh files that belong to it, and adds up the data
 * sizes of the cells in a rectangle. ReadIndex replaces what was loaded before; the sums then come
 * from the table alone, without touching the files.
 */
#include "installer/sourceindex.h"

#include <algorithm>

#include "mapengine/mapindex.h"
#include "platform/base/paths.h"

int CSourceIndex::ReadIndex(const std::string& path)
{
    CSourceFile file;
    uint8_t head[kMapIndexHeaderSize];
    if (!file.Open(path) || !file.ReadAt(0, head, sizeof head))
        return -1;
    // The old set is closed only after the new header has been read, so a missing or too short
    // index leaves the loaded set as it was.
    Close();
    const MapIndexHeader header = DecodeMapIndexHeader(head);
    extent_ = {IndexToMapCoord(header.west), IndexToMapCoord(header.north), IndexToMapCoord(header.east),
               IndexToMapCoord(header.south)};
    // An index that ends early holds as many cells as it has complete records.
    const uint64_t available = (file.Size() - kMapIndexHeaderSize) / kMapCellRecordSize;
    // If the header claims 500 cells but the file has room for 320 complete records, 320 are read.
    // The subtraction above cannot wrap, because a full header was read.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(header.cellCount, available));
    std::vector<uint8_t> records(count * kMapCellRecordSize);
    if (count > 0 && !file.ReadAt(kMapIndexHeaderSize, records.data(), records.size()))
        return -1;
    file.Close();
    entries_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const MapCellRecord r = DecodeMapCellRecord(records.data() + i * kMapCellRecordSize);
        IndexEntry& e = entries_[i];
        TakeCellRecord(r, e);
    }
    const std::string base = MapSetBase(path);
    for (int level = 0; level < kDataLevels; ++level) {
        const std::string meshPath = base + kMeshFileSuffixes[level];
        // A mesh file that does not open does not fail the call; its level stays closed and
        // callers can test IsOpen.
        meshFiles_[level].Open(FindPathNoCase(meshPath).value_or(meshPath));
    }
    return static_cast<int>(count);
}

void CSourceIndex::Close()
{
    extent_ = CRect{};
    entries_.clear();
    for (CSourceFile& f : meshFiles_)
        f.Close();
}

int64_t CSourceIndex::SumSizesInRect(const CRect& rect, int* count) const
{
    int64_t sum = 0;
    int cells = 0;
    for (const IndexEntry& e : entries_) {
        if (!RectsOverlap(e.bounds, rect))
            continue;
        // Widened to 64 bits before adding, since a sum of 32-bit sizes can exceed 32 bits.
        for (int level = 0; level < kDataLevels; ++level)
            sum += int64_t{e.labelSize[level]} + int64_t{e.shapeSize[level]};
        ++cells;
    }
    if (count)
        *count = cells;
    return sum;
}
