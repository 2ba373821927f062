#pragma once
#include "platform/colorref.h"
#include "platform/gdiobject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct PALETTEENTRY {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
};

// A logical palette (version 0x300). The drawing targets are true colour, so
// selecting one changes nothing; its entries give the colours of palette pixels.
class CPalette : public CGdiObject {
public:
    Kind GetKind() const override { return Kind::Palette; }
    bool IsCreated() const override { return m_created; }
    void DeleteObject() override
    {
        m_entries.clear();
        m_created = false;
    }

    bool CreatePalette(std::vector<PALETTEENTRY> entries);
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // Copies up to count entries from start; the number copied.
    unsigned GetPaletteEntries(unsigned start, unsigned count, PALETTEENTRY* entries) const;

private:
    std::vector<PALETTEENTRY> m_entries;
    bool m_created = false;
};

// Colour-table size of a DIB whose header (12-byte core or 40-byte info
// header, possibly unaligned) starts at header: biClrUsed when set, else 2,
// 16 or 256 for 1, 4 or 8 bits, 0 for other depths.
int GetDibColorCount(const void* header);

// The palette of a DIB: header followed by its colour table, bytes readable
// from header on. Null for a null or non-40-byte header, or a colour table
// beyond the bytes. 24-bit pictures without a table get a 3-3-2 palette;
// 16- and 32-bit pictures without one a palette object that is not created.
std::unique_ptr<CPalette> CreateDibPalette(const void* header, size_t bytes);
