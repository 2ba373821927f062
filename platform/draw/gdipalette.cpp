/*
 * Keeps 1 to 256 palette entries; a refused call changes nothing.
 */
#include "platform/draw/gdipalette.h"

bool CPalette::CreatePalette(const std::vector<PALETTEENTRY>& entries)
{
    if (entries.empty() || entries.size() > 256)
        return false;
    m_entries = entries;
    return true;
}
