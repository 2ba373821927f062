#pragma once
#include <string>

// Width and height of a raster picture (.bmp, .jpg, .gif, .spg) read from its
// header without decoding it; false when they cannot be read.
bool ReadRasterImageSize(const std::string& path, int* width, int* height);
