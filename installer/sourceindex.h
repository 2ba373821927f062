#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "installer/sourcefile.h"
#include "mapengine/mapsetfiles.h"
#include "platform/base/geometry.h"

// One cell of a map index as the installer keeps it: bounds in map
// coordinates (left west, top north) and the twelve run fields unchanged.
struct IndexEntry {
    CRect bounds;
    uint32_t labelOffset[kDataLevels] = {};
    uint32_t labelSize[kDataLevels] = {};
    uint32_t shapeOffset[kDataLevels] = {};
    uint32_t shapeSize[kDataLevels] = {};
};

// The source map set: its index read into a table and its three mesh files
// open for reading.
class CSourceIndex {
public:
    // Reads the index and opens the mesh files beside it: the number of
    // complete records read, or -1 when the file does not open or is shorter
    // than a header.
    int ReadIndex(const std::string& path);
    void Close();

    // Total size of the six runs of every cell that overlaps rect, and the
    // number of such cells (when asked).
    int64_t SumSizesInRect(const CRect& rect, int* count) const;

    const CRect& Extent() const { return extent_; }
    int EntryCount() const { return static_cast<int>(entries_.size()); }
    const std::vector<IndexEntry>& Entries() const { return entries_; }
    // The open mesh file of a data level (closed when it did not open).
    const CSourceFile& MeshFile(int level) const { return meshFiles_[level]; }

private:
    CRect extent_;
    std::vector<IndexEntry> entries_;
    CSourceFile meshFiles_[kDataLevels];
};
