#pragma once
#include <string>
#include <string_view>

#include "platform/base/geometry.h"
#include "platform/framework/framewnd.h"

// "Setting"/"WindowPos": flags, show command, minimised x and y, maximised x
// and y, normal left, top, right and bottom as "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d".
std::string FormatWindowPos(const WINDOWPLACEMENT& placement);
// False unless all ten numbers are there.
bool ParseWindowPos(std::string_view text, WINDOWPLACEMENT* placement);

// The placement made fit for the available screen area: the normal
// rectangle no larger than the area and moved inside it, and a minimised
// show state turned into normal (maximised when it was to restore so).
// False when the normal rectangle is empty or inverted (keep the default).
bool ClampWindowPlacement(WINDOWPLACEMENT* placement, const CRect& available);

// The placement written at close: flags 2 when minimised or maximised, else 0.
void MarkPlacementForClose(WINDOWPLACEMENT* placement, bool minimized, bool maximized);
