#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/files.h"
#include "platform/draw/gdidib.h"

class CDC;

// Where the parts of a BMP file lie, once its headers have been checked
// against the bytes that are there.
struct BmpLayout {
    BITMAPINFOHEADER info;   // copied out of the file (it may lie unaligned)
    size_t colorOffset = 0;  // the colour table, after the info header
    size_t colorCount = 0;
    size_t bitsOffset = 0;   // the header's bits offset
    size_t bitsSize = 0;     // rows x stride, all inside the file
};

// Checks a whole BMP file: "BM", a 40-byte or larger info header of an
// uncompressed 1, 4, 8, 24 or 32-bit picture, its colour table and all of
// its rows inside the file (sizes summed in 64 bits). False for anything else.
bool ParseBmpLayout(const uint8_t* data, size_t size, BmpLayout* layout);

// The overview picture of the country, mapped read-only from its file and
// stretched from the mapping.
class COverviewBitmap {
public:
    // Releases a picture that is mapped, then maps path; false for an empty
    // path, a file that does not open or map, or one that is not a sound BMP.
    bool Open(const std::string& path);
    void Release();
    bool IsOpen() const { return open_; }

    // Stretches the source part (width·den/num by height·den/num at source
    // x, y counted from the top) into the device rectangle.
    bool Paint(CDC* dc, int x, int y, int width, int height, int num, int den, int srcX, int srcY) const;

    // The info header's width and height (height negative for a top-down
    // picture); 0 when no picture is open.
    int32_t Width() const { return open_ ? layout_.info.biWidth : 0; }
    int32_t Height() const { return open_ ? layout_.info.biHeight : 0; }
    const uint8_t* Bits() const { return open_ ? file_.Data() + layout_.bitsOffset : nullptr; }

private:
    MappedFile file_;
    BmpLayout layout_;
    bool open_ = false;
};
