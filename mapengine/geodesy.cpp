/*
 * Computes distances and bearings on a spherical earth, derives map scales from them and parses
 * dotted coordinate texts. GeoDistance is the base: PolylineLength sums it over the segments, and
 * ScaleDenominator uses it to measure the width of a map. Coordinates are turned into arc-minutes
 * and then radians, while the text reader stays in integers so that hundredths come out exact.
 */
#include "mapengine/geodesy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mapengine/geoinfo.h"
#include "platform/base/numbers.h"

namespace {
constexpr double kPi = 3.1415926535;
// One unit is 1/100 arc-second, so 60 x 100 units make an arc-minute.
constexpr double kArcMinutesPerUnit = 1.0 / 6000.0;
}  // namespace

const double TwoPi = 2 * kPi;
const double RadToDeg = 180 / kPi;
const double RadPerArcMinute = kPi / 10800;

double Atan2Positive(double y, double x)
{
    // atan covers just the right half-plane, so the left half gets half a turn added and the lower
    // right quarter a full turn. With y = 0 and x > 0 the result is 2pi, not 0.
    const double a = std::atan(y / x);
    if (x <= 0)
        return a + kPi;
    if (y <= 0)
        return a + TwoPi;
    return a;
}

namespace {

// Atan2Positive, except that x = 0 gives the quarter turn on y's side: on
// the equator the azimuth's x is exactly 0, where Atan2Positive's half turn
// would send the central angle the long way round the earth.
double FullTurnAngle(double y, double x)
{
    if (x == 0 && y != 0)
        return y > 0 ? kPi / 2 : 3 * kPi / 2;
    return Atan2Positive(y, x);
}

}  // namespace

double GeoDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double* bearing)
{
    const double mx1 = x1 * kArcMinutesPerUnit;
    const double my1 = y1 * kArcMinutesPerUnit;
    const double mx2 = x2 * kArcMinutesPerUnit;
    const double my2 = y2 * kArcMinutesPerUnit;
    // On one meridian sin(dLambda) is 0, so t holds no usable central angle; the latitude
    // difference gives the distance directly. 6000 units north are one arc-minute, 1.83532 km at
    // bearing 0.
    if (x1 == x2) {
        double distance = 0;
        double direction = 0;
        if (y1 < y2) {
            distance = (my2 - my1) * kKmPerArcMinute;
        } else if (y1 > y2) {
            distance = (my1 - my2) * kKmPerArcMinute;
            direction = 180;
        }
        if (bearing)
            *bearing = direction;
        return distance;
    }
    double lambda1 = mx1 * RadPerArcMinute;
    double lambda2 = mx2 * RadPerArcMinute;
    if (lambda1 < 0)
        lambda1 += TwoPi;
    if (lambda2 < 0)
        lambda2 += TwoPi;
    const double dLambda = lambda2 - lambda1;
    const double phi1 = my1 * RadPerArcMinute;
    const double phi2 = my2 * RadPerArcMinute;
    const double t = std::sin(dLambda) * std::cos(phi2);
    const double u = std::cos(dLambda) * std::cos(phi2);
    // Azimuth at point 1: t is its eastward part, the second argument its northward part.
    const double alpha = FullTurnAngle(t, std::cos(phi1) * std::sin(phi2) - u * std::sin(phi1));
    // By the sine rule on the sphere t / sin(alpha) is the sine of the central angle, and the
    // second argument is its cosine.
    const double delta = FullTurnAngle(t / std::sin(alpha), u * std::cos(phi1) + std::sin(phi2) * std::sin(phi1));
    if (bearing)
        *bearing = alpha * RadToDeg;
    return delta * RadToDeg * 60 * kKmPerArcMinute;
}

double PolylineLength(int n, const CPoint* points)
{
    if (n < 2 || points == nullptr)
        return 0;
    double length = 0;
    for (int i = 1; i < n; ++i)
        length += GeoDistance(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    return length;
}

int32_t ScaleDenominator(int kind, const CRect& geo, const CRect& pixel)
{
    if (int64_t{geo.right} - geo.left <= 0)
        return 1;
    // The width is measured along the south edge. This follows the test for an empty rectangle, so
    // even kind 5 gives 1 when its geographic rectangle has no width.
    const double d = GeoDistance(geo.left, geo.bottom, geo.right, geo.bottom);
    if (kind == 5)
        return 50000;
    const int64_t pixelWidth = int64_t{pixel.right} - pixel.left;
    if (pixelWidth == 0)
        return 1;
    // Centimetres on the ground over centimetres on a 72 dpi display.
    const double x = d * 100000 / (pixelWidth * 2.54 * (1.0 / 72));
    if (!std::isfinite(x))
        return 1;
    // One significant digit; below 10 that digit lies after the point: 0.
    if (x < 10)
        return 0;
    // Keeps two leading digits and rounds the second away: x = 27345 gives e = 3, p = 1000, q =
    // 27, hence 3 x 1000 x 10 = 30000.
    const int e = static_cast<int>(std::trunc(std::log10(x))) - 1;
    const double p = std::pow(10.0, e);
    const int64_t q = static_cast<int64_t>(std::trunc(x / p));
    const double result = static_cast<double>(q / 10 + (q % 10 >= 5 ? 1 : 0)) * std::trunc(p) * 10;
    if (result >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(result);
}

int32_t ScaleDenominator(const GeoInfo& geo)
{
    return ScaleDenominator(geo.GetKind(), geo.GetGeoRect(), geo.GetPixelRect());
}

namespace {

// trunc(atof(text) * 100) from the digits themselves: leading blanks, a sign,
// digits, and at most two digits after the point.
int64_t HundredthsOf(std::string_view t)
{
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    int64_t whole = 0;
    // The cap at 2^40 keeps a long run of digits from overflowing 64 bits while the rest of the
    // digits are still consumed.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        whole = std::min<int64_t>(whole * 10 + (t[i] - '0'), int64_t{1} << 40);
    int64_t hundredths = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        // Runs twice whatever the text holds, so missing digits count as zeros: "5.4" gives 540
        // and "5.678" gives 567. Working on digits also keeps "0.29" at 29, where a binary double
        // times 100 falls just below it.
        for (int digit = 0; digit < 2; ++digit) {
            hundredths *= 10;
            if (i < t.size() && t[i] >= '0' && t[i] <= '9')
                hundredths += t[i++] - '0';
            else
                i = t.size();
        }
    }
    const int64_t value = whole * 100 + hundredths;
    return negative ? -value : value;
}

}  // namespace

int32_t ParseDottedCoord(std::string_view text)
{
    std::string_view fields[4];
    size_t pos = 0;
    for (int f = 0; f < 4 && pos <= text.size(); ++f) {
        const size_t dot = text.find('.', pos);
        const size_t end = dot == std::string_view::npos ? text.size() : dot;
        fields[f] = text.substr(pos, end - pos);
        // After the last field pos lies beyond the text and ends the loop; fields not reached stay
        // empty.
        pos = end + 1;
    }
    // A negative coordinate is written with every part negative
    // ("-3.-25.-45.-67", "0.0.0.-67"): seconds and fraction share one sign.
    bool negative = false;
    auto unsigned_part = [&negative](std::string_view t) {
        size_t i = 0;
        while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r')))
            ++i;
        if (i < t.size() && t[i] == '-') {
            negative = true;
            ++i;
        }
        return std::string(t.substr(i));
    };
    const std::string whole = unsigned_part(fields[2]);
    const std::string fraction = unsigned_part(fields[3]);
    const std::string seconds = (negative ? "-" : "") + whole + "." + fraction;
    // "-3.-25.-45.-67" gives (-180 - 25) x 6000 = -1230000 and "-45.67" adds -4567, together
    // -1234567. In "0.0.0.-67" the sign comes from the fraction alone.
    const int64_t value = (int64_t{CAtoi(fields[0])} * 60 + CAtoi(fields[1])) * 6000 + HundredthsOf(seconds);
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}
