/*
 * Builds the texts shown for a route and the lines of its export from an array of map points. Both
 * rest on the distance between neighbouring points: the time table sums segments on either side of
 * the base point, and the export prints one segment per line. Nothing is stored between calls.
 */
#include "mapdoc/routetexts.h"

#include <algorithm>
#include <cmath>

#include "mapengine/geodesy.h"
#include "platform/base/numbers.h"
#include "platform/text/cp932.h"

namespace {

// Reads points i and i + 1, so i may be at most the point count minus 2.
double Segment(const CPoint* points, int i)
{
    return GeoDistance(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
}

// Segments first to last - 1.
double Sum(const CPoint* points, int first, int last)
{
    double d = 0;
    for (int i = first; i < last; ++i)
        d += Segment(points, i);
    return d;
}

}  // namespace

std::string RouteTimeText(double km, int speed)
{
    if (speed < 1 || !std::isfinite(km))
        return CP932("計算できません");
    // A long route read from a file may need more minutes than 32 bits hold.
    const long long minutes = static_cast<long long>(std::min(km / speed * 60, 1e15));
    const long long hours = minutes / 60;
    std::string text = km < 5 ? CFormat(CP932("距離:%4.0lfm/約").c_str(), km * 1000)
                              : CFormat(CP932("距離:%5.1lfkm/約").c_str(), km);
    if (hours > 0)
        text += CFormat(CP932("%lld時間").c_str(), hours);
    return text + CFormat(CP932("%lld分かかります").c_str(), minutes % 60);
}

RouteTimeTexts ComputeRouteTimeTexts(int count, const CPoint* points, int basePoint, int speed)
{
    RouteTimeTexts t;
    // Without points last and b both become 0, so no segment is read and the total is the text for
    // 0 km.
    if (count < 1 || !points)
        count = 0;
    const int last = std::max(count - 1, 0);
    const int b = std::clamp(basePoint, 0, last);
    t.next = b < last ? RouteTimeText(Segment(points, b), speed) : CP932("計算できません");
    const double sofar = Sum(points, 0, b);
    const double rest = Sum(points, b, last);
    if (b > 0)
        t.sofar = RouteTimeText(sofar, speed);
    if (b < last)
        t.rest = RouteTimeText(rest, speed);
    t.total = RouteTimeText(sofar + rest, speed);
    return t;
}

std::string RouteDottedCoord(int32_t v)
{
    return CFormat("%d.%02d.%02d.%d", v / 360000, (v % 360000) / 6000, (v % 6000) / 100, (v % 100) / 10);
}

std::string RouteExportText(int count, const CPoint* points)
{
    std::string text;
    const std::string& group = CP932("ﾙｰﾄ情報");
    // k is the 1-based number printed in the line, so the segment leading to point k starts at
    // index k - 2; point 3 shows the distance from index 1 to index 2.
    for (int k = 1; k <= count && points; ++k) {
        const CPoint& p = points[k - 1];
        const std::string x = RouteDottedCoord(p.x);
        const std::string y = RouteDottedCoord(p.y);
        if (k == 1)
            text += CFormat("1,\"%s\",\"%s\",2,\"%s\",T,T,0,\"%s\"\r\n", x.c_str(), y.c_str(), group.c_str(),
                            CP932("#1:開始点").c_str());
        else
            text += CFormat("%d,\"%s\",\"%s\",3,\"%s\",T,T,0,\"#%d:%5.1lfkm\"\r\n", k, x.c_str(), y.c_str(),
                            group.c_str(), k, Segment(points, k - 2));
    }
    return text;
}
