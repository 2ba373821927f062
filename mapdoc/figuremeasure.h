#pragma once
#include <string>

#include "platform/base/geometry.h"

// The measurements a figure's property sheet shows, on the sphere through
// GeoDistance (km). Lengths up to 5 km read in metres, longer ones in km.
// Texts CP932, lines separated by CR LF.

// A line from (left, top) to (right, bottom).
std::string LineMeasureText(const CRect& position);
// The two radii of an ellipse and its area.
std::string EllipseMeasureText(const CRect& position);
// Height and width of a rectangle (rounded and measuring too) and its area.
std::string RectMeasureText(const CRect& position);
// The length from the first to the last point; a polygon adds its area
// (the closing side is not counted in the length).
std::string PolyMeasureText(int count, const CPoint* points, bool polygon);

// km^2 of a polygon: the fan of triangles from point 0, each by Heron's
// formula, signed by the turn of its bearings; 0 below three points and
// for collinear points.
double PolygonArea(int count, const CPoint* points);
// An area in the forms "面積=約...㎡", "...万㎡" or "...ｋ㎡".
std::string AreaText(double squareKm);
