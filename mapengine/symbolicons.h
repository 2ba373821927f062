#pragma once

#include "platform/draw/gdiicon.h"

class CStyleTable;

constexpr int kFirstSymbolIcon = 161;  // icon resources 161..251: symbols 0..90

// The icon resource of a map symbol; a null icon for another number.
CIcon LoadSymbolIcon(int resourceId);
// Icon resources 161 to 251 into the table's symbol slots 0 to 90, each
// decoded when the table first needs it.
void LoadSymbolIcons(CStyleTable& table);
