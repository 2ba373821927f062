/*
 * Turns a window placement into text and back, and fits a stored one to the present screen.
 * ParseWindowPos() checks only that the numbers are there, not their values, so its result still
 * has to go through ClampWindowPlacement() before use.
 */
#include "shell/windowpos.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/numbers.h"
#include "platform/framework/wnd.h"

std::string FormatWindowPos(const WINDOWPLACEMENT& p)
{
    return CFormat("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, p.ptMinPosition.x, p.ptMinPosition.y,
                   p.ptMaxPosition.x, p.ptMaxPosition.y, p.rcNormalPosition.left, p.rcNormalPosition.top,
                   p.rcNormalPosition.right, p.rcNormalPosition.bottom);
}

bool ParseWindowPos(std::string_view text, WINDOWPLACEMENT* placement)
{
    const std::string s(text);
    // A local takes the numbers, so a text with fewer than ten leaves the caller's placement
    // untouched.
    WINDOWPLACEMENT p;
    // Integer conversions do not depend on the locale.
    int n = std::sscanf(s.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &p.flags, &p.showCmd, &p.ptMinPosition.x,
                        &p.ptMinPosition.y, &p.ptMaxPosition.x, &p.ptMaxPosition.y, &p.rcNormalPosition.left,
                        &p.rcNormalPosition.top, &p.rcNormalPosition.right, &p.rcNormalPosition.bottom);
    if (n != 10)
        return false;
    *placement = p;
    return true;
}

bool ClampWindowPlacement(WINDOWPLACEMENT* placement, const CRect& available)
{
    CRect& r = placement->rcNormalPosition;
    if (r.right <= r.left || r.bottom <= r.top || available.Width() <= 0 || available.Height() <= 0)
        return false;
    // In 64 bits: stored numbers may be anything.
    const int64_t width = std::min<int64_t>(int64_t{r.right} - r.left, available.Width());
    const int64_t height = std::min<int64_t>(int64_t{r.bottom} - r.top, available.Height());
    // In an area from 0 to 1920 a window 800 wide may start at 0 to 1120, so a left of 1800
    // becomes 1120. As the width was first cut to the area's, the upper bound is not below the
    // lower, which std::clamp requires.
    const int64_t left = std::clamp<int64_t>(r.left, available.left, available.right - width);
    const int64_t top = std::clamp<int64_t>(r.top, available.top, available.bottom - height);
    // The results lie within the area, so they fit 32 bits again.
    r = CRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + width),
              static_cast<int32_t>(top + height)};
    switch (placement->showCmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case 7:  // SW_SHOWMINNOACTIVE
    case SW_HIDE:
        placement->showCmd = (placement->flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        break;
    default:
        break;
    }
    return true;
}

void MarkPlacementForClose(WINDOWPLACEMENT* placement, bool minimized, bool maximized)
{
    // Sets the whole field: other flags it held are dropped.
    placement->flags = (minimized || maximized) ? WPF_RESTORETOMAXIMIZED : 0;
}
