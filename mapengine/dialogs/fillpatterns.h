#pragma once
#include <cstdint>

class CBitmap;

// The twelve 8 x 8 fill patterns (bitmap resources 234 to 245): pattern 4 is
// empty, 11 solid. A set bit of a row (the most significant bit leftmost) is
// painted in the fill colour, a clear one in the background.
constexpr int kPatternCount = 12;
constexpr int kFirstPatternResource = 234;
extern const uint8_t kFillPatternRows[kPatternCount][8];

// The pattern bitmap of a resource id, monochrome with the pattern's set
// bits as 0 (the text colour of a pattern brush); false for another id.
bool LoadPatternBitmap(int resourceId, CBitmap* bitmap);
