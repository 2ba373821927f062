#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A point of a region, in 64 bits so that coordinates read from files fit
// once they are shifted.
struct RgnPoint {
    int64_t x = 0;
    int64_t y = 0;

    friend bool operator==(const RgnPoint&, const RgnPoint&) = default;
};

// A region for hit tests: a polygon with alternate fill, an ellipse or a
// round rectangle, with an exact test of whether a rectangle meets it.
//
// A region is a closed set: its edges belong to it. A polygon is the
// closure of the points that lie inside an odd number of times, so an edge
// drawn there and back again, or a polygon without area, covers nothing.
// Coordinates of a region lie within +-kLimit (exclusive); a creation beyond
// that fails and leaves the region empty. The axis directions do not matter.
class CRegion {
public:
    static constexpr int64_t kLimit = int64_t{1} << 30;

    // False for fewer than three points or coordinates beyond the limit.
    bool CreatePolygonRgn(const RgnPoint* points, size_t count);
    // The ellipse inscribed in [x0, x1] x [y0, y1]; one without width or
    // height is empty.
    bool CreateEllipticRgn(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    // [x0, x1] x [y0, y1] with corner ellipses of ellipseWidth by
    // ellipseHeight (any values: their magnitudes, each at most the box's
    // size): the two crossing bands and the four corner ellipses, so a box
    // without height still covers its band.
    bool CreateRoundRectRgn(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t ellipseWidth,
                            int64_t ellipseHeight);
    void SetEmpty();

    // Whether any part of the rectangle [x0, x1) x [y0, y1) lies in the
    // region, its cells being the lattice points x0 .. x1 - 1 and
    // y0 .. y1 - 1: the closed box between them is tested. An empty
    // rectangle meets nothing. Any 64-bit values may be given.
    bool RectInRegion(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const;
    // The same for the closed box [x0, x1] x [y0, y1].
    bool BoxInRegion(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const;

private:
    enum class Kind { Empty, Polygon, Ellipse, RoundRect };
    struct Box {
        int64_t x0, y0, x1, y1;
    };
    struct Edge {
        RgnPoint a, b;
    };

    bool PolygonMeets(const Box& box) const;
    bool RoundRectMeets(const Box& box) const;

    Kind m_kind = Kind::Empty;
    Box m_bounds{0, 0, 0, 0};
    int64_t m_rx = 0, m_ry = 0;  // half corner sizes of a round rectangle
    // The polygon's edges once edges on a common line are merged and those
    // covered an even number of times dropped: where parity changes.
    std::vector<Edge> m_edges;
};
