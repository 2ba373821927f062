#include "mapengine/rastersize.h"

// No picture reader is linked in yet: no size can be read.
bool ReadRasterImageSize(const std::string& /*path*/, int* /*width*/, int* /*height*/) { return false; }
