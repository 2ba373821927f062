#pragma once
#include "mapengine/pixelbuffer.h"
#include "platform/base/geometry.h"

#include <QImage>
#include <cstdint>
#include <string>

// JPEG streams at any offset of a file through libjpeg, and the pixel-buffer
// helpers between the codec's packed rows (width x 3 bytes, red, green, blue,
// top row first) and DIB rows (24 bits padded to 4 bytes).
//
// Grey, YCbCr, RGB, CMYK and YCCK streams decode to colour rows (CMYK as Adobe
// files store it, inverted, when they carry Adobe's marker); other colour
// spaces fail with the library's message. A stream whose bytes cannot hold
// the picture it declares fails before any picture memory is taken; data
// ending early end the decode with a warning, the rows after them left black.

// What a decode met besides its result. Without a report every message is
// shown in a box; a quiet report only keeps them (drawing uses this so that a
// damaged tile is reported once, not on every paint).
struct JpegReport {
    bool quiet = false;
    // When positive, a stream of another size is refused before decoding.
    int expectWidth = 0;
    int expectHeight = 0;
    bool warned = false;   // the library warned (data ending early and the like)
    bool failed = false;   // no picture
    bool missized = false; // refused for its size
    std::string message;   // the library's text of the warning or failure
};

// Packed rows of the stream at offset, or null. Width and height are 0 until
// the picture's buffer exists. Whole files (offset 0) show a progress window.
PixelBuffer JpegToRgb(const std::string& fileName, uint32_t offset, int* width, int* height,
                      JpegReport* report = nullptr);
// The same picture straight as bottom-up DIB rows (blue, green, red, padded
// to 4 bytes), as JpegToRgb followed by SwapRedBlue, AlignRowsToDword and
// FlipRowsVertically gives it, without the copies.
PixelBuffer JpegToDib(const std::string& fileName, uint32_t offset, int* width, int* height, int* stride,
                      JpegReport* report = nullptr);
// The same picture as top-down QImage::Format_RGB32 rows, the form a draw
// copies without converting; a null image on failure. A buffer of the
// stream's size lends its memory.
QImage JpegToImage(const std::string& fileName, uint32_t offset, JpegReport* report = nullptr,
                   QImage buffer = QImage());
// Size from the header of the JPEG at the start of the file; quiet shows no box.
bool ReadJpegSize(const std::string& fileName, int* width, int* height, bool quiet = false);
// Encodes the rectangle (the whole picture when null) of packed rows as a
// colour or grey stream at offset; the bytes written, 0 on failure. Offset 0
// truncates the file; another offset keeps what lies before it.
uint32_t RgbToJpeg(const std::string& fileName, const uint8_t* rows, int width, int height, bool color,
                   int quality, const CRect* rect, uint32_t offset);

PixelBuffer PackRgbRows(const uint8_t* rows, int width, int stride, int height);
PixelBuffer AlignRowsToDword(const uint8_t* packed, int width, int height, int* stride);
bool FlipRowsVertically(uint8_t* rows, int bytesPerRow, int rowCount);
bool SwapRedBlue(uint8_t* packed, int width, int height);
bool ToGrayscale(uint8_t* packed, int width, int height);
bool PutRgbScanline(const uint8_t* row, int width, uint8_t* packed, int rowNumber);
bool PutGrayScanline(const uint8_t* row, int width, uint8_t* packed, int rowNumber);

// trunc(0.299 red + 0.587 green + 0.114 blue), the grey of every grey conversion.
inline uint8_t GreyOf(int red, int green, int blue)
{
    return static_cast<uint8_t>(0.299 * red + 0.587 * green + 0.114 * blue);
}
