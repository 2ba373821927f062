/*
 * Replaces stored fill patterns and line styles that cannot be drawn with solid ones.
 */
#include "mapdoc/figurestyle.h"

#include <array>

#include "mapengine/dialogs/fillpatterns.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/pen.h"

const CBitmap* FigurePatternBitmap(int pattern)
{
    static std::array<CBitmap, kPatternCount> bitmaps;
    static const bool loaded = [] {
        for (int i = 0; i < kPatternCount; ++i)
            LoadPatternBitmap(kFirstPatternResource + i, &bitmaps[i]);
        return true;
    }();
    (void)loaded;
    // A negative pattern takes the last entry too, so the index stays inside the array and the
    // result is never null.
    return &bitmaps[pattern >= 0 && pattern < kPatternCount ? pattern : kPatternCount - 1];
}

int FigurePenStyle(int style)
{
    switch (style) {
    case PS_SOLID:
    case PS_DASH:
    case PS_DOT:
    case PS_DASHDOT:
    case PS_DASHDOTDOT:
    case PS_INSIDEFRAME: return style;
    default: return PS_SOLID;
    }
}
