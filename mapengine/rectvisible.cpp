/*
 * Tests whether the rectangle and the clip box share some area, so rectangles that merely touch at
 * an edge do not count as visible.
 */
#include "mapengine/rectvisible.h"

#include <algorithm>

#include "platform/draw/dc.h"

bool IsRectVisible(CDC* dc, int left, int top, int right, int bottom)
{
    CRect clip;
    const int region = dc->GetClipBox(&clip);
    if (region == RGN_ERROR)
        return false;
    if (region == NULLREGION)
        return true;
    return std::max(clip.left, left) < std::min(clip.right, right) &&
           std::max(clip.top, top) < std::min(clip.bottom, bottom);
}
