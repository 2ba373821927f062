#pragma once
#include "platform/draw/gdiobject.h"

#include <cstdint>
#include <vector>

struct PALETTEENTRY {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
};

// A logical palette. Every target here is true-colour, so selecting and
// realising a palette changes no pixel; the entries are kept for callers.
class CPalette : public CGdiObject {
public:
    CPalette() = default;

    // At most 256 entries, at least one.
    bool CreatePalette(const std::vector<PALETTEENTRY>& entries);

    Kind GetKind() const override { return Kind::Palette; }
    bool IsCreated() const override { return !m_entries.empty(); }
    void DeleteObject() override { m_entries.clear(); }

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    const std::vector<PALETTEENTRY>& Entries() const { return m_entries; }

private:
    std::vector<PALETTEENTRY> m_entries;
};
