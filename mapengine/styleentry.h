#pragma once
#include <memory>
#include <string>

#include "platform/draw/colorref.h"
#include "platform/draw/font.h"

class CDC;

// One drawing style of the vector map: an area, a line or a text.
struct MapStyleEntry {
    enum Kind { Area = 0, Line = 1, Text = 2 };

    bool sizeAdjust = false;  // texts: the font follows the level's text scale
    std::string name;         // CP932; not stored in the style file
    int kind = Area;          // not stored in the style file
    COLORREF color = 0;
    COLORREF backColor = 0;
    bool paintBackground = false;  // texts: opaque background in the back colour
    std::string faceName;          // CP932
    LOGFONT font;                  // the height is computed at each selection
    int size = 0;                  // 1/10 point
    int minLevel = 0;              // display levels, both inclusive
    int maxLevel = 8;

    void InitShape(const std::string& name, int kind, COLORREF color, int minLevel, int maxLevel);
    void InitText(const std::string& name, int kind, COLORREF color, COLORREF backColor, const std::string& face,
                  int size, int minLevel, int maxLevel, bool sizeAdjust, bool paintBackground);
    bool ShownAt(int level) const { return level >= minLevel && level <= maxLevel; }

    // Font height in logical units at scale num/den: -(size * LOGPIXELSY / 720),
    // scaled and kept between 6 and 24 points when the size follows the scale.
    int TextHeight(int logPixelsY, int num, int den) const;
};
