/*
 * Converts between overview pixels, whose y grows downward, and map coordinates, whose y grows
 * northward, and fits selections to the mesh. A drag goes through DragBand to a pixel band, then
 * SnapBand turns it into whole cells and back into the band to draw.
 */
#include "installer/overviewgeometry.h"

#include <algorithm>

#include "platform/base/numbers.h"

CPoint OverviewScale::ViewToMap(CPoint p) const
{
    // With a 1888 x 1698 view of the default frame, pixel (944, 849) is the middle: 44145000 +
    // 5647500 = 49792500 and 16470000 - 3915000 = 12555000.
    return {frame.left + MulDiv(p.x, frame.right - frame.left, width),
            frame.top - MulDiv(p.y, frame.top - frame.bottom, height)};
}

CPoint OverviewScale::MapToView(CPoint p) const
{
    return {MulDiv(p.x - frame.left, width, frame.right - frame.left),
            MulDiv(frame.top - p.y, height, frame.top - frame.bottom)};
}

CRect OverviewScale::BandToMap(const CRect& band) const
{
    const CPoint topLeft = ViewToMap({band.left, band.top});
    const CPoint bottomRight = ViewToMap({band.right, band.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

CRect OverviewScale::MapToBand(const CRect& selection) const
{
    const CPoint topLeft = MapToView({selection.left, selection.top});
    const CPoint bottomRight = MapToView({selection.right, selection.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

CRect SnapToMesh(const CRect& s, const CRect& frame)
{
    const int32_t west = frame.left;
    const int32_t north = frame.top;
    CRect r;
    // Division truncates toward zero, so the edges must not lie west or north of the frame. A left
    // edge 100000 past west moves to 90000, a right edge there to 135000.
    r.left = west + ((s.left - west) / kMeshCellWidth) * kMeshCellWidth;
    r.top = north - ((north - s.top) / kMeshCellHeight) * kMeshCellHeight;
    r.right = west + ((s.right - west) / kMeshCellWidth + 1) * kMeshCellWidth;
    r.bottom = north - ((north - s.bottom) / kMeshCellHeight + 1) * kMeshCellHeight;
    return r;
}

SnappedBand SnapBand(const CRect& band, const OverviewScale& scale)
{
    SnappedBand out;
    out.selection = SnapToMesh(scale.BandToMap(band), scale.frame);
    out.band = scale.MapToBand(out.selection);
    return out;
}

CRect DragBand(CPoint anchor, CPoint point, int32_t width, int32_t height)
{
    CRect r{std::min(anchor.x, point.x), std::min(anchor.y, point.y), std::max(anchor.x, point.x),
            std::max(anchor.y, point.y)};
    // Stopping at width - 1 keeps the snapped edge in the frame: pixel 1887 of 1888 falls in the
    // last of 251 columns, and the added cell ends exactly at the east edge.
    r.right = std::min(r.right, width - 1);
    r.bottom = std::min(r.bottom, height - 1);
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    return r;
}

CRect ScaleBand(const CRect& band, int oldDivisor, int newDivisor)
{
    // Pixels grow as the divisor shrinks: an edge at 100 under divisor 4 moves to 200 under
    // divisor 2.
    return {MulDiv(band.left, oldDivisor, newDivisor), MulDiv(band.top, oldDivisor, newDivisor),
            MulDiv(band.right, oldDivisor, newDivisor), MulDiv(band.bottom, oldDivisor, newDivisor)};
}
