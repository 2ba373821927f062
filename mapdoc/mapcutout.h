#pragma once
#include <cstddef>
#include <string>

#include "platform/base/geometry.h"

// The files of a map cut-out: a grey bitmap of the measuring range and its
// companion file ".def" beside it.

// The companion's bytes: the range's left, right, top and bottom edges as
// stored (int32 little-endian), the length n of the scale text (int32), then
// the text "1/<scale>" and its NUL.
std::string CutOutCompanionBytes(const CRect& range, int scale);

// The companion of a bitmap (native path): its extension replaced by "def",
// or ".def" added to a name without one. Empty when the path names no file
// or its own extension is "def" (in any case): the two would be one file.
std::string CutOutCompanionPath(const std::string& bitmapPath);

enum class CutOutWrite {
    Written,
    NoBitmap,  // the grey bitmap could not be made (its writer has said why)
    Failed,    // the files could not be written; old ones stay as they were
    Pending,   // stopped while the files replaced the old ones: the next
               // write into the folder finishes it (fileset.h)
};

// Writes the packed 24-bit DIB (bytes long) as the grey bitmap at
// bitmapPath and the companion bytes at companionPath: both are committed
// together or neither is. A pair left unfinished in the folder before is
// finished first.
CutOutWrite WriteCutOutFiles(const std::string& bitmapPath, const std::string& companionPath, const void* dib,
                             size_t bytes, const std::string& companion);
