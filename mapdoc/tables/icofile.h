#pragma once
#include <string>
#include <string_view>

#include "platform/draw/gdiicon.h"

// Our reader of ".ico" files: the icon directory and its BMP or PNG entries.
// Of several entries it takes the one the system's loader takes at the
// default size: 32 x 32, else the nearest size, the deepest colour of that
// size. Every offset and size is checked against the bytes; a file that does
// not read gives a null icon.
CIcon DecodeIcoFile(std::string_view bytes);
CIcon ReadIcoFile(const std::string& path);
