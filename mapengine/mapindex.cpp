/*
 * Turns a map index into a table of cells with bounds, a pixel extent and, on request, mapped mesh
 * files and an area grid. The public loaders meet in ReadIndex, which closes the earlier map,
 * copies the records out, checks the first cell, maps the mesh files, settles the bounds and then
 * stores the results. Cells hold offsets into the views, and the views point into files_, so Close
 * drops all of them together. The display level lives in the shared style table; dataLevel_ is
 * this map's copy of the data level that table gives.
 */
#include "mapengine/mapindex.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "mapengine/enginewindows.h"
#include "mapengine/styletable.h"
#include "platform/base/paths.h"
#include "platform/text/cp932.h"

// A rectangle without width or height overlaps nothing, since its own two edges already fail the
// strict test. For spans 0 to 10 and 10 to 20 the test is 10 < 10, which is false.
bool RectsOverlap(const CRect& a, const CRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::min(a.top, b.top) > std::max(a.bottom, b.bottom);
}

namespace {

// Steps a 0..100 bar once per percent of count items.
class PercentBar {
public:
    PercentBar(LoadProgress* progress, int count) : progress_(progress), count_(count) {}
    void Item(int i)
    {
        // count_ must not be zero. With 200 items, items 0 and 1 give 1 and item 2 gives 2, so the
        // bar steps once per pair; with 3 items the values are 1, 34 and 67, and the bar takes
        // only three steps.
        const int value = static_cast<int>(int64_t{i} * 100 / count_) + 1;
        if (value != last_) {
            last_ = value;
            if (progress_)
                progress_->Step(1);
        }
    }

private:
    LoadProgress* progress_;
    int count_;
    int last_ = 0;
};

void Begin(LoadProgress* progress, const std::string& text, int low, int high)
{
    if (progress)
        progress->Begin(text, low, high);
}

int32_t ClampToInt(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

}  // namespace

CMapIndex::CMapIndex() : dataLevel_(TheStyleTable().GetDataLevel()) {}

CMapIndex::~CMapIndex() { Close(); }

int CMapIndex::LoadMapped(const std::string& path) { return ReadIndex(path, true, nullptr, true); }

int CMapIndex::Load(const std::string& path)
{
    const int result = ReadIndex(path, false, nullptr, true);
    // Folds both failures, -1 and 0, into 0.
    return result > 0 ? 1 : 0;
}

int CMapIndex::LoadMapped(const std::string& path, LoadProgress* progress)
{
    return ReadIndex(path, true, progress, false);
}

int CMapIndex::Load(const std::string& path, LoadProgress* progress)
{
    const int result = ReadIndex(path, false, progress, false);
    return result > 0 ? 1 : 0;
}

int CMapIndex::ReadIndex(const std::string& path, bool mapMeshFiles, LoadProgress* progress, bool showWindow)
{
    Close();
    MappedFile index;
    if (!index.Open(FindPathNoCase(path).value_or(path)))
        return -1;
    std::unique_ptr<LoadProgress> window;
    // The window belongs to this call and is destroyed on every return below; progress only
    // borrows it.
    if (showWindow) {
        window = TheEngineWindows().OpenLoadProgress();
        progress = window.get();
    }
    // Besides guarding the header decode, this keeps the size subtraction below from wrapping.
    if (!index.Contains(0, kMapIndexHeaderSize))
        return 0;
    const MapIndexHeader header = DecodeMapIndexHeader(index.Data());
    const int format = header.version == kIndexVersion4 ? 4 : 0;

    Begin(progress, CP932("地図ｲﾝﾃﾞｯｸｽを読み込み中..."), 0, 100);
    // Only complete records count, whatever the header claims.
    const size_t available = (index.Size() - kMapIndexHeaderSize) / kMapCellRecordSize;
    const int count = static_cast<int>(std::min<size_t>(header.cellCount, available));
    if (count == 0)
        return 0;
    std::vector<MapMeshCell> cells(count);
    PercentBar readBar(progress, count);
    for (int i = 0; i < count; ++i) {
        readBar.Item(i);
        const MapCellRecord r = DecodeMapCellRecord(index.Data() + kMapIndexHeaderSize + size_t(i) * kMapCellRecordSize);
        MapMeshCell& cell = cells[i];
        if (header.format == kIndexFormatWord)
            cell.kind = 1;
        // Tested second, so index format 4 wins over the format word when an index has both.
        if (format > 0)
            cell.kind = 2;
        TakeCellRecord(r, cell);
    }
    // The records are copied by now, and nothing kept points into this mapping.
    index.Close();

    // The first cell's size serves as the size of every grid cell and as a divisor below, hence
    // the refusal of zero and less. The subtraction is in 64 bits because two 32-bit edges can lie
    // further apart than an int holds.
    const int64_t firstWidth = int64_t{cells[0].bounds.right} - cells[0].bounds.left;
    const int64_t firstHeight = int64_t{cells[0].bounds.top} - cells[0].bounds.bottom;
    if (firstWidth <= 0 || firstHeight <= 0 || firstWidth > INT32_MAX || firstHeight > INT32_MAX)
        return 0;

    // Mapping takes three steps, one per mesh file; without mapping, the range is already the 0 to
    // 100 of the bounds loop.
    Begin(progress, CP932("地図ｲﾝﾃﾞｯｸｽを構成中..."), 0, mapMeshFiles ? 3 : 100);
    if (mapMeshFiles) {
        const std::string base = MapSetBase(path);
        for (int level = 0; level < kDataLevels; ++level) {
            if (progress)
                progress->Step(1);
            const std::string name = base + kMeshFileSuffixes[level];
            if (files_[level].Open(FindPathNoCase(name).value_or(name)) && files_[level].Size() > 0) {
                views_[level] = files_[level].Data();
                sizes_[level] = static_cast<uint32_t>(std::min<size_t>(files_[level].Size(), UINT32_MAX));
            } else {
                // A missing or empty mesh file does not fail the load; its level just stays
                // without a view.
                files_[level].Close();
            }
        }
    }

    CRect bounds{IndexToMapCoord(header.west), IndexToMapCoord(header.north), IndexToMapCoord(header.east),
                 IndexToMapCoord(header.south)};
    // Only an index with format word 3 and version 0 has its header bounds used. Otherwise the
    // bounds grow from the first cell until they enclose them all.
    const bool recompute = !(header.format == kIndexFormatWord && header.version == 0);
    if (recompute) {
        bounds = cells[0].bounds;
        if (mapMeshFiles)
            Begin(progress, CP932("地図ｲﾝﾃﾞｯｸｽを構成中..."), 0, 100);
    }
    PercentBar boundsBar(progress, count);
    for (int i = 0; i < count; ++i) {
        MapMeshCell& cell = cells[i];
        // Steps only when a 0 to 100 range was begun; after the three-step range with header
        // bounds the loop runs silently.
        if (recompute || !mapMeshFiles)
            boundsBar.Item(i);
        if (recompute) {
            bounds.left = std::min(bounds.left, cell.bounds.left);
            bounds.right = std::max(bounds.right, cell.bounds.right);
            bounds.top = std::max(bounds.top, cell.bounds.top);
            bounds.bottom = std::min(bounds.bottom, cell.bounds.bottom);
        }
        // A level without a view is empty in every cell.
        for (int level = 0; level < kDataLevels; ++level) {
            // Load maps no mesh files, so its cells lose all their offsets and sizes here.
            if (views_[level] == nullptr) {
                cell.labelOffset[level] = cell.labelSize[level] = 0;
                cell.shapeOffset[level] = cell.shapeSize[level] = 0;
            }
        }
    }

    indexFormat_ = format;
    bounds_ = bounds;
    cellWidth_ = static_cast<int>(firstWidth);
    cellHeight_ = static_cast<int>(firstHeight);
    // A cell is 640 by 480 pixels, and the division drops a partial cell: bounds 46000 wide with
    // cells 4500 wide give 10 columns, so 6400 pixels.
    const int64_t columns = (int64_t{bounds.right} - bounds.left) / cellWidth_;
    const int64_t rows = (int64_t{bounds.top} - bounds.bottom) / cellHeight_;
    extent_ = {0, 0, ClampToInt(columns * 640), ClampToInt(rows * 480)};
    cells_ = std::move(cells);
    cellCount_ = count;
    // An index read for its bounds alone builds its grid when first drawn.
    if (mapMeshFiles)
        BuildGrid();
    return count;
}

// Bounds, extent, cell size and index format keep their last values, so IsLoaded has to be asked
// before they are used.
void CMapIndex::Close()
{
    for (int level = 0; level < kDataLevels; ++level) {
        files_[level].Close();
        views_[level] = nullptr;
        sizes_[level] = 0;
    }
    cells_.clear();
    cells_.shrink_to_fit();
    grid_.Clear();
    gridBuilt_ = false;
    cellCount_ = 0;
}

// Needs the cells, bounds and cell size in their members, so ReadIndex calls it only after storing
// them.
void CMapIndex::BuildGrid()
{
    grid_.Build(cells_, bounds_, cellWidth_, cellHeight_);
    gridBuilt_ = true;
}

int CMapIndex::SetLevel(int level)
{
    CStyleTable& styles = TheStyleTable();
    const int previous = styles.SetLevel(level);
    // After -1 the copy of the data level stays as it was.
    if (previous != -1)
        dataLevel_ = styles.GetDataLevel();
    return previous;
}

// Either pointer may be null when the caller wants only the other end.
int CMapIndex::GetVectorZoomRange(int* minLevel, int* maxLevel)
{
    if (minLevel)
        *minLevel = 0;
    if (maxLevel)
        *maxLevel = 8;
    return 3;
}

int CMapIndex::GetVectorLevelZoom(int level, int* num, int* den)
{
    return TheStyleTable().GetLevelZoom(level, num, den);
}
