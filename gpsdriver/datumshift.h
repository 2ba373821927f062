#pragma once
#include <cstdint>

// Shifts a position in place from WGS84 to the Tokyo datum of the maps:
// x longitude, y latitude, both in 1/100 arc-second. The result is a whole
// number of tenths of an arc-second; 0 on either axis leaves the pair as it
// is, and so does a position where the shift cannot be computed.
void ConvertDatum(int32_t& x, int32_t& y);
