/*
 * Reads a bitmap header byte by byte, so alignment does not matter, to size its colour table, then
 * builds a palette from that table or, for 24-bit pictures without one, from computed colours.
 */
#include "mapengine/dibpalette.h"

#include "platform/draw/gdidib.h"

#include <algorithm>
#include <climits>
#include <vector>
#include <cstring>

namespace {

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

// The caller must supply 12 readable bytes for the core header and 36 for any other;
// CreateDibPalette makes sure of 40 beforehand.
int GetDibColorCount(const void* header)
{
    if (!header)
        return 0;
    const auto* p = static_cast<const uint8_t*>(header);
    unsigned bits;
    if (Read32(p) == 12) {
        bits = Read16(p + 10);
    } else {
        const uint32_t used = Read32(p + 32);
        if (used)
            return used > INT_MAX ? INT_MAX : static_cast<int>(used);
        bits = Read16(p + 14);
    }
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

std::unique_ptr<CPalette> CreateDibPalette(const void* header, size_t bytes)
{
    if (!header || bytes < sizeof(BITMAPINFOHEADER))
        return nullptr;
    const auto* p = static_cast<const uint8_t*>(header);
    if (Read32(p) != 40)
        return nullptr;
    const size_t count = std::min<size_t>(static_cast<size_t>(GetDibColorCount(header)), 256);
    auto palette = std::make_unique<CPalette>();
    std::vector<PALETTEENTRY> entries;
    if (count) {
        // Dividing the remaining bytes avoids an overflow, and bytes is at least 40 here, so the
        // subtraction cannot wrap; 256 entries need 1064 bytes.
        if (count > (bytes - 40) / 4)
            return nullptr;
        entries.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* quad = p + 40 + 4 * i;  // blue, green, red, reserved
            entries[i] = {quad[2], quad[1], quad[0], 0};
        }
        palette->CreatePalette(entries);
    } else if (Read16(p + 14) == 24) {
        entries.resize(256);
        // Red takes the low three bits of the index, green the next three, blue the top two: entry
        // 10 is red 64, green 32, blue 0.
        for (int i = 0; i < 256; ++i)
            entries[i] = {uint8_t(32 * (i % 8)), uint8_t(32 * ((i / 8) % 8)), uint8_t(64 * (i / 64)), 0};
        palette->CreatePalette(entries);
    }
    return palette;
}
