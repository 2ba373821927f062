#pragma once
#include <cstdint>
#include <string>

#include "platform/base/geometry.h"

// The travel-time table of a route and its export as custom-information
// text lines. Texts CP932.

// "距離:...m/約" (below 5 km) or "距離:...km/約", the hours when there are
// any, then the minutes; "計算できません" for a speed below 1 km/h.
std::string RouteTimeText(double km, int speed);

struct RouteTimeTexts {
    std::string next;   // to the next point
    std::string sofar;  // from the start to the base point
    std::string rest;   // from the base point to the end
    std::string total;  // the whole route
};
// The four texts from base point (0-based) at speed km/h; a base point
// beyond the route counts as its last point.
RouteTimeTexts ComputeRouteTimeTexts(int count, const CPoint* points, int basePoint, int speed);

// A map coordinate as "%d.%02d.%02d.%d": degrees, minutes, seconds, tenths
// (each part truncated toward zero, so negative values have negative parts).
std::string RouteDottedCoord(int32_t v);
// One CR LF line per point: the start point with icon 2 and "#1:開始点",
// every later point with icon 3 and the length of the segment before it.
std::string RouteExportText(int count, const CPoint* points);
