#pragma once
#include <memory>

#include "mapdoc/drawobj.h"

// Kinds of CDrawPoly.
enum DrawPolyKind { kPolyPolygon = 0, kPolyPolyline = 1, kPolyRoute = 2 };

// A figure made of map points: a closed polygon, an open polyline, or a
// route (a polyline whose segments are labelled with their length).
class CDrawPoly : public CDrawObj {
    DECLARE_SERIAL(CDrawPoly)

public:
    // The archive stores counts in 16 bits.
    static constexpr int kMaxPoints = 65535;
    static constexpr int kGrowBy = 10;

    // For the archive, named "*多角形".
    CDrawPoly();
    // In the current group, named "*多角形ｵﾌﾞｼﾞｪｸﾄ", without points.
    explicit CDrawPoly(const CRect& position);

    // Group and name are stored only when there is one of them; a record
    // whose points cannot be there is refused.
    void Serialize(CArchive& ar) override;
    int GetHandleCount() const override { return m_count; }
    // Point handle - 1; any other number is the first point.
    CPoint GetHandle(int handle) const override;
    Qt::CursorShape GetHandleCursor(int) const override { return Qt::ArrowCursor; }
    void Draw(CDC* dc, CPlennaProView* view, bool selected) override;
    // Moves every point with the top-left corner.
    void MoveTo(const CRect& position, CPlennaProView* view) override;
    bool Intersects(const CRect& rect) const override;
    // Moves one point.
    void MoveHandleTo(int handle, CPoint point, CPlennaProView* view) override;
    CDrawObj* Clone(CPlennaProDoc* document) const override;

    // Appends a point unless it repeats the last one. These three do
    // nothing at kMaxPoints points.
    void AddPoint(CPoint point, CPlennaProView* view);
    // A point after handle (between it and the next, or continuing the
    // shape after the last).
    void InsertPoint(int handle, CPlennaProView* view);
    // Removes the point of handle while more than two remain.
    void DeletePoint(int handle, CPlennaProView* view);
    // The position from the points; false when it did not change.
    bool RecalcBounds(CPlennaProView* view);

    const CPoint* Points() const { return m_points.get(); }

    int32_t m_count = 0;
    int32_t m_allocated = 0;
    std::unique_ptr<CPoint[]> m_points;  // m_allocated points, m_count used
    int32_t m_polyKind = kPolyPolygon;
    int32_t m_routeReserved = 0;
    int32_t m_speedX10 = 300;  // planned speed of a route, 1/10 km/h

private:
    // Room for one more point (by kGrowBy, within kMaxPoints).
    void Grow();
    void Redraw(CPlennaProView* view);
};
