#pragma once
#include "platform/draw/gdidib.h"

#include <cstddef>
#include <cstdint>

// Bytes of one DIB row, padded to 4 bytes; 0 when it does not fit 32 bits.
size_t DibRowBytes(int64_t width, int bitCount);

// A BMP file as it lies in memory (a read-only mapping), validated before
// anything reads it: an info header of at least 40 bytes, a positive width, a
// height other than 0, one plane, 1, 4, 8, 24 or 32 bits without compression,
// and the colour table and every row inside the file.
struct BmpLayout {
    BITMAPINFOHEADER header;        // a copy: the file's is not aligned
    const uint8_t* info = nullptr;  // the info header in the file
    size_t infoBytes = 0;           // readable bytes from info on
    const uint8_t* bits = nullptr;
    size_t bitsSize = 0;            // stride x height
    size_t stride = 0;
    const RGBQUAD* colors = nullptr;
    size_t colorCount = 0;
    int width = 0;
    int height = 0;                 // absolute
    bool topDown = false;

    // The row y rows from the top.
    const uint8_t* Row(int y) const { return bits + size_t(topDown ? y : height - 1 - y) * stride; }
};

bool ParseBmp(const uint8_t* data, size_t size, BmpLayout* layout);
