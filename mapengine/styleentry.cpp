/*
 * Fills in the style entries of the map and computes the font height of a text style from its
 * point size, the device resolution and the current text scale.
 */
#include "mapengine/styleentry.h"

#include <algorithm>
#include <cstdint>

#include "platform/base/numbers.h"

void MapStyleEntry::InitShape(const std::string& n, int k, COLORREF c, int minL, int maxL)
{
    sizeAdjust = false;
    name = n;
    kind = k;
    color = c;
    backColor = 0;
    paintBackground = false;
    faceName.clear();
    font = LOGFONT{};
    size = 0;
    minLevel = minL;
    maxLevel = maxL;
}

void MapStyleEntry::InitText(const std::string& n, int k, COLORREF c, COLORREF back, const std::string& face, int s,
                             int minL, int maxL, bool adjust, bool paintBack)
{
    sizeAdjust = adjust;
    name = n;
    kind = k;
    color = c;
    backColor = back;
    paintBackground = paintBack;
    faceName = face;
    font = LOGFONT{};
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = 4;
    SetFaceName(font, face);
    size = s;
    minLevel = minL;
    maxLevel = maxL;
}

int MapStyleEntry::TextHeight(int logPixelsY, int num, int den) const
{
    // Multiplied in 64 bits and limited, so a huge size cannot overflow.
    int height = -static_cast<int>(std::clamp<int64_t>(int64_t{size} * logPixelsY / 720, -INT32_MAX, INT32_MAX));
    if (sizeAdjust) {
        height = MulDiv(height, num, den);
        // Heights are negative, so min enforces the smallest size and max the largest. At 96 dpi,
        // size 100 gives -13; scale 1/2 makes it -7, which is raised to -8.
        height = std::min(height, -(60 * logPixelsY / 720));
        height = std::max(height, -(240 * logPixelsY / 720));
    }
    return height;
}
