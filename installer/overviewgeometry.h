#pragma once
#include <cstdint>

#include "platform/base/geometry.h"

// The overview picture is stretched linearly over a fixed frame of map
// coordinates; the selection snaps to whole mesh cells counted from the
// frame's north-west corner.

// West 122°37'30" E, north 45°45' N, east 154° E, south 24° N.
constexpr CRect kOverviewFrame{44145000, 16470000, 55440000, 8640000};
// One mesh cell: 7'30" of longitude by 5' of latitude.
constexpr int32_t kMeshCellWidth = 45000;
constexpr int32_t kMeshCellHeight = 30000;
// The overview size when no picture opens.
constexpr int32_t kFallbackOverviewWidth = 1888;
constexpr int32_t kFallbackOverviewHeight = 1698;

// View pixels (W x H of the overview at the current zoom) <-> map coordinates,
// with MulDiv's rounding to nearest.
struct OverviewScale {
    CRect frame = kOverviewFrame;
    int32_t width = 0;
    int32_t height = 0;

    CPoint ViewToMap(CPoint p) const;
    CPoint MapToView(CPoint p) const;
    // Band (view pixels, top < bottom) <-> selection (map, top > bottom).
    CRect BandToMap(const CRect& band) const;
    CRect MapToBand(const CRect& selection) const;
};

// Left and top move to the mesh boundary at or before them, right and bottom
// to the next boundary after them (an edge on a boundary still adds a cell).
CRect SnapToMesh(const CRect& selection, const CRect& frame = kOverviewFrame);

struct SnappedBand {
    CRect selection;  // map coordinates
    CRect band;       // view pixels, rebuilt from the snapped selection
};
SnappedBand SnapBand(const CRect& band, const OverviewScale& scale);

// The band while dragging: normalised from anchor to point and kept inside
// the overview (0..W-1, 0..H-1).
CRect DragBand(CPoint anchor, CPoint point, int32_t width, int32_t height);
// A band edge scaled from one zoom divisor to another.
CRect ScaleBand(const CRect& band, int oldDivisor, int newDivisor);
