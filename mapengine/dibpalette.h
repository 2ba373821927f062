#pragma once
#include "platform/draw/gdipalette.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Colour-table size of a DIB whose header (12-byte core or 40-byte info
// header, possibly unaligned) starts at header: biClrUsed when set, else 2,
// 16 or 256 for 1, 4 or 8 bits, 0 for other depths.
int GetDibColorCount(const void* header);

// The palette of a DIB: header followed by its colour table, bytes readable
// from header on. Null for a null or non-40-byte header, or a colour table
// beyond the bytes. 24-bit pictures without a table get a 3-3-2 palette;
// 16- and 32-bit pictures without one a palette object that is not created.
// At most 256 entries are taken.
std::unique_ptr<CPalette> CreateDibPalette(const void* header, size_t bytes);
