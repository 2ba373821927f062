#pragma once
#include <cstdint>
#include <string_view>

#include "platform/base/geometry.h"

class GeoInfo;

// Distances, bearings and scales on map coordinates (1/100 arc-second), and
// the reader of dotted degree texts. Pi is taken as 3.1415926535 throughout.
extern const double TwoPi;
extern const double RadToDeg;
extern const double RadPerArcMinute;
constexpr double kKmPerArcMinute = 1.83532;

// Kilometres from point 1 to point 2 (x longitude, y latitude); *bearing, when
// given, receives the direction from point 1 in degrees clockwise from north.
double GeoDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double* bearing = nullptr);
// arctan(y/x) moved into (0, 2pi]; x = 0 counts as the left half-plane.
double Atan2Positive(double y, double x);
// Kilometres along n points; 0 below two points.
double PolylineLength(int n, const CPoint* points);
// The scale denominator of a geo-reference at zoom 1; 50000 for a vector map.
int32_t ScaleDenominator(const GeoInfo& geo);
int32_t ScaleDenominator(int kind, const CRect& geoRect, const CRect& pixelRect);
// "degrees.minutes.seconds.fraction" -> map coordinate; the fraction is a
// decimal fraction of a second, truncated to 1/100.
int32_t ParseDottedCoord(std::string_view text);
