#pragma once

class CIcon;

// Icon resources of moving objects and markers (32 by 32), drawn by
// tools/markericons.
constexpr int kIconDefaultNoFix = 287;   // small grey ball: the default moving object without a fix
constexpr int kIconDefaultFix = 298;     // small orange ball: with a fix
constexpr int kIconSearchMarker = 297;   // red triangle
constexpr int kIconUnitLarge = 319;      // + status: large disc, a unit just updated or selected
constexpr int kIconUnitSmall = 327;      // + status: small disc
constexpr int kIconMarkupMarker = 425;   // red exclamation mark

// The icon of a resource, loaded once and kept for the whole run (the
// "handle" markers hold); null for a resource that does not exist.
const CIcon* MarkerIcon(int resourceId);
