#include "gpsdriver/datumshift.h"

#include <cmath>

#include "platform/base/numbers.h"

namespace {

constexpr double kDegToRad = 0.017453292519944444;
constexpr double kE2 = 0.0066943799901413165;              // WGS84 first eccentricity squared
constexpr double kA = 6378137;                             // WGS84 semi-major axis
constexpr double kAOneMinusE2 = 6335439.3272928195;        // a (1 - e2)
constexpr double kTenthSecond = 4.848136811095679e-7;      // 0.1 arc-second in radians
// WGS84 -> Tokyo (Bessel 1841) geocentric shift in metres.
constexpr double kDx = 128, kDy = -481, kDz = -664;
constexpr double kFlattening = -66.50099918989025;         // a df + f da

// Tenths of an arc-second to radians, through degrees, minutes and tenths.
double Angle(int t)
{
    int d = t / 36000;
    int m = (t % 36000) / 600;
    int r = t % 600;
    return (d + (m + r / 600.0) / 60.0) * kDegToRad;
}

}  // namespace

// Abridged Molodensky: the latitude shift over the meridian radius M, the
// longitude shift over the prime vertical radius N times cos(latitude), both
// in tenths of an arc-second.
void ConvertDatum(int32_t& x, int32_t& y)
{
    if (x == 0 || y == 0)
        return;
    int t0 = x / 10;
    int t1 = y / 10;
    double lambda = Angle(t0);
    double phi = Angle(t1);
    double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    if (std::fabs(cosPhi) < 1e-9)
        return;
    double w = std::sqrt(1 - kE2 * sinPhi * sinPhi);
    double m = kAOneMinusE2 / (w * w * w);
    double n = kA / w;
    double s = std::sin(kTenthSecond);
    double dPhi = (-kDx * sinPhi * cosLambda - kDy * sinPhi * sinLambda + kDz * cosPhi +
                   kFlattening * std::sin(2 * phi)) /
                  (m * s);
    double dLambda = (-kDx * sinLambda + kDy * cosLambda) / (n * cosPhi * s);
    if (!std::isfinite(dPhi) || !std::isfinite(dLambda) || std::fabs(dPhi) > 1e6 || std::fabs(dLambda) > 1e6)
        return;
    int64_t nx = (static_cast<int64_t>(t0) + TruncToInt(dLambda)) * 10;
    int64_t ny = (static_cast<int64_t>(t1) + TruncToInt(dPhi)) * 10;
    if (nx < INT32_MIN || nx > INT32_MAX || ny < INT32_MIN || ny > INT32_MAX)
        return;
    x = static_cast<int32_t>(nx);
    y = static_cast<int32_t>(ny);
}
