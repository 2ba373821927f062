#pragma once
#include "mapengine/pixelbuffer.h"
#include "platform/draw/gdidib.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes of one DIB row, padded to 4 bytes; 0 when it does not fit 32 bits.
size_t DibRowBytes(int64_t width, int bitCount);

// A BMP file as it lies in memory (a read-only mapping), validated before
// anything reads it, described as the uncompressed DIB that is drawn: a
// header of 40 bytes, the colour table and the rows.
//
// Drawn straight from the file: an info header of at least 40 bytes with 1,
// 4, 8, 24 or 32 bits without compression, and the old 12-byte core header
// (1, 4, 8 or 24 bits; its header and colour table are rewritten in the
// storage). Decoded once into the storage: RLE8 and RLE4 (into 8- and 4-bit
// rows), 16 bits (5-5-5) and bit fields of 16 or 32 bits (into 24-bit rows).
// Every form needs a positive width, a height other than 0, one plane, and the
// colour table and every row (or the compressed data) inside the file.
struct BmpLayout {
    BITMAPINFOHEADER header;        // of the drawn DIB; a copy: the file's is not aligned
    const uint8_t* info = nullptr;  // the info header with its colour table, in the file or the storage
    size_t infoBytes = 0;           // readable bytes from info on
    const uint8_t* bits = nullptr;  // null when only the header was read
    size_t bitsSize = 0;            // stride x height
    size_t stride = 0;
    const RGBQUAD* colors = nullptr;
    size_t colorCount = 0;
    int width = 0;
    int height = 0;                 // absolute
    bool topDown = false;
    bool stored = false;            // its header and table, or its rows, are in the storage

    // The row y rows from the top.
    const uint8_t* Row(int y) const { return bits + size_t(topDown ? y : height - 1 - y) * stride; }
};

// What a BMP not drawn straight from its file holds: a 40-byte info header
// with its colour table, and the decoded rows.
struct BmpStorage {
    std::vector<uint8_t> info;
    PixelBuffer bits;
};

// Validates the file and fills the layout. With storage the forms that need
// it are decoded into it; without, only their headers are read (bits stays
// null for them). False for a damaged or unsupported file, or when the
// decoded rows cannot be allocated.
bool ParseBmp(const uint8_t* data, size_t size, BmpLayout* layout, BmpStorage* storage);
