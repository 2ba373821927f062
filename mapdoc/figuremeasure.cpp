/*
 * Turns figure geometry in map coordinates into CP932 measurement texts. GeoDistance supplies
 * lengths in km, which pick the unit, and areas are derived from those lengths, by Heron's formula
 * for polygons. The functions keep no state.
 */
#include "mapdoc/figuremeasure.h"

#include <cmath>
#include <cstdint>

#include "mapengine/geodesy.h"
#include "platform/base/numbers.h"
#include "platform/text/cp932.h"

namespace {

constexpr double kMetreLimitKm = 5;

// The sum is made in 64 bits, since two large coordinates can exceed 32 bits before the halving.
int32_t Half(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b) / 2); }

}  // namespace

std::string LineMeasureText(const CRect& p)
{
    const double d = GeoDistance(p.left, p.top, p.right, p.bottom);
    if (d <= kMetreLimitKm)
        return CFormat(CP932("2点間の距離 =%4.0lfm").c_str(), d * 1000);
    return CFormat(CP932("2点間の距離 =%5.0lfkm").c_str(), d);
}

std::string AreaText(double a)
{
    // The value is in km². 0.005 becomes 5000 and reads in ㎡, 0.5 becomes 500000 and reads as
    // 50万㎡, and from 1 upward it stays in km².
    if (a < 1) {
        const double m = a * 1000000;
        if (m < 10000)
            return CFormat(CP932("面積=約%5.0lf㎡").c_str(), m);
        return CFormat(CP932("面積=約%4.0lf万㎡").c_str(), m / 10000);
    }
    return CFormat(CP932("面積=約%5.0lfｋ㎡").c_str(), a);
}

std::string EllipseMeasureText(const CRect& p)
{
    const int32_t cx = Half(p.left, p.right);
    const int32_t cy = Half(p.top, p.bottom);
    // The radii run from the centre to the top edge and to the left edge, so a is north-south and
    // b is east-west.
    const double a = GeoDistance(cx, cy, cx, p.top);
    const double b = GeoDistance(cx, cy, p.left, cy);
    std::string radii;
    // Both radii share one unit: 3 km and 8 km read as 3km/8km, not as metres and km mixed.
    if (a <= kMetreLimitKm && b <= kMetreLimitKm)
        radii = CFormat(CP932("半径(南北/東西) =%4.0lfm/%4.0lfm").c_str(), a * 1000, b * 1000);
    else
        radii = CFormat(CP932("半径(南北/東西) =%5.0lfkm/%5.0lfkm").c_str(), a, b);
    return radii + "\r\n" + AreaText(3.1415926535 * a * b);
}

std::string RectMeasureText(const CRect& p)
{
    // The width is taken along the top edge. On a sphere the bottom edge differs in length, so the
    // product below is an approximation.
    const double w = GeoDistance(p.left, p.top, p.right, p.top);
    const double h = GeoDistance(p.left, p.top, p.left, p.bottom);
    std::string sides;
    if (w <= kMetreLimitKm && h <= kMetreLimitKm)
        sides = CFormat(CP932("距離(縦/横) =%4.0lfm/%4.0lfm").c_str(), h * 1000, w * 1000);
    else
        sides = CFormat(CP932("距離(縦/横) =%5.0lfkm/%5.0lfkm").c_str(), h, w);
    const double a = w * h;
    std::string area;
    if (a < 1) {
        const double m = a * 1000000;
        if (m < 10000)
            area = CFormat(CP932("面積=約%5.0lf平方m").c_str(), m);
        else
            area = CFormat(CP932("面積=約%4.0lf万平方m").c_str(), m / 10000);
    } else {
        area = CFormat(CP932("面積=約%5.0lf平方km").c_str(), a);
    }
    return sides + "\r\n" + area + "\r\n" + CP932("(面積は概算です)");
}

double PolygonArea(int count, const CPoint* points)
{
    if (count < 3 || !points)
        return 0;
    const CPoint& o = points[0];
    double sum = 0;
    // Four points give two triangles, 0-1-2 and 0-2-3.
    for (int i = 1; i <= count - 2; ++i) {
        const CPoint& p = points[i];
        const CPoint& q = points[i + 1];
        double b1 = 0;
        double b2 = 0;
        const double a = GeoDistance(o.x, o.y, p.x, p.y, &b1);
        const double b = GeoDistance(o.x, o.y, q.x, q.y, &b2);
        const double c = GeoDistance(p.x, p.y, q.x, q.y);
        const double s = (a + b + c) / 2;
        // Rounding makes the product of a flat triangle slightly negative.
        const double product = s * (s - a) * (s - b) * (s - c);
        double t = product > 0 ? std::sqrt(product) : 0;
        if (!std::isfinite(t))
            t = 0;
        // Bearings wrap at 360: from 350 to 10 the difference is -340, which becomes a turn of 20
        // and counts as negative.
        double turn = b2 - b1;
        if (turn < 0)
            turn += 360;
        if (turn < 180)
            sum -= t;
        else
            sum += t;
    }
    // The sign depends on the direction in which the points were set, so it is dropped here, after
    // parts outside a concave outline have cancelled.
    return std::fabs(sum);
}

std::string PolyMeasureText(int count, const CPoint* points, bool polygon)
{
    const double l = PolylineLength(count, points);
    std::string length;
    if (l <= kMetreLimitKm)
        length = CFormat(CP932("%d点/周囲の長さ =%4.0lfm").c_str(), count, l * 1000);
    else
        length = CFormat(CP932("%d点/周囲の長さ =%5.0lfkm").c_str(), count, l);
    if (!polygon)
        return length;
    return length + "\r\n" + AreaText(PolygonArea(count, points)) + "\r\n" + CP932("(ねじれのある場合正しくありません)");
}
