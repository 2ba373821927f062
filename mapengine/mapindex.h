#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mapengine/cellgrid.h"
#include "mapengine/loadprogress.h"
#include "mapengine/mapsetfiles.h"
#include "platform/base/files.h"
#include "platform/base/geometry.h"

class CDC;

// One mesh cell of a vector map. Bounds in map coordinates: left west,
// top north, right east, bottom south.
struct MapMeshCell {
    // 0 old layout, 1 format word 3, 2 index format 4: selects the style schemes.
    int32_t kind = 0;
    CRect bounds;
    uint32_t labelOffset[kDataLevels] = {};
    uint32_t labelSize[kDataLevels] = {};
    uint32_t shapeOffset[kDataLevels] = {};
    uint32_t shapeSize[kDataLevels] = {};
};

// Strict overlap of two map rectangles (top > bottom); touching is not overlap.
bool RectsOverlap(const CRect& a, const CRect& b);

// The vector map of one document: the cells of a map index (.mix) and the
// read-only mappings of its three mesh files, drawn at the data level the
// program-wide style table gives for the display level.
class CMapIndex {
public:
    CMapIndex();
    ~CMapIndex();
    CMapIndex(const CMapIndex&) = delete;
    CMapIndex& operator=(const CMapIndex&) = delete;

    // Reads the index and maps its mesh files: the cell count; 0 for an index
    // that holds no usable grid; -1 when it cannot be opened.
    // Without a progress argument a progress window is shown; null shows nothing.
    int LoadMapped(const std::string& path);
    int LoadMapped(const std::string& path, LoadProgress* progress);
    // Reads the index only, for its bounds and pixel extent: 1 on success,
    // 0 when it cannot be opened or holds no usable grid.
    int Load(const std::string& path);
    int Load(const std::string& path, LoadProgress* progress);
    void Close();
    bool IsLoaded() const { return cellCount_ >= 1 && !cells_.empty(); }

    // Display level 0..8 through the style table; the previous level or -1.
    int SetLevel(int level);
    static int GetVectorZoomRange(int* minLevel, int* maxLevel);
    static int GetVectorLevelZoom(int level, int* num, int* den);

    // Draws the device area (x, y, width, height) showing map pixel (ox, oy)
    // at (x, y), at zoom num/den.
    bool Draw(CDC* dc, int x, int y, int width, int height, int num, int den, int ox, int oy);
    // One cell's shape or label run of a data level; false when its box is not visible.
    bool DrawMeshShapes(const MapMeshCell& cell, CDC* dc, int level, int cellX, int cellY, int offsetX, int offsetY,
                        int num, int den);
    bool DrawMeshLabels(const MapMeshCell& cell, CDC* dc, int level, int cellX, int cellY, int offsetX, int offsetY,
                        int num, int den);

    int GetIndexFormat() const { return indexFormat_; }
    const CRect& GetBounds() const { return bounds_; }
    const CRect& GetExtent() const { return extent_; }
    int GetCellCount() const { return cellCount_; }
    int GetCellWidth() const { return cellWidth_; }
    int GetCellHeight() const { return cellHeight_; }
    int GetDataLevel() const { return dataLevel_; }
    const std::vector<MapMeshCell>& GetCells() const { return cells_; }
    // The mapped mesh file of a data level: null when it is missing or empty.
    const uint8_t* GetView(int level) const { return views_[level]; }
    uint32_t GetViewSize(int level) const { return sizes_[level]; }

private:
    int ReadIndex(const std::string& path, bool mapMeshFiles, LoadProgress* progress, bool showWindow);
    void BuildGrid();

    int indexFormat_ = 0;
    CRect bounds_;
    CRect extent_;
    int cellCount_ = 0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int dataLevel_ = 0;
    std::vector<MapMeshCell> cells_;
    CCellGrid grid_;  // the cells by area, for the cells in view
    bool gridBuilt_ = false;
    const uint8_t* views_[kDataLevels] = {};
    uint32_t sizes_[kDataLevels] = {};
    MappedFile files_[kDataLevels];
};
