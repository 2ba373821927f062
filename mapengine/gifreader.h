#pragma once
#include "mapengine/pixelbuffer.h"

#include <string>

// The first image of a GIF file (87a or 89a), decoded by our own LZW reader.
// Transparency is not applied: every pixel takes its colour-table entry. An
// image of zero width or height, or larger than the rest of the file could
// encode, is refused as not a GIF before anything is allocated.

// Holder of the text of a GIF failure, "No Error" until one happens. The
// caller shows the text when GifToRgb returns no buffer.
class CImageError {
public:
    // Packed rows (red, green, blue, top row first) of the first image, or
    // null with the text set. Pixels the data does not reach stay zero.
    PixelBuffer GifToRgb(const std::string& fileName, int* width, int* height);
    // The same image decoded straight into the rows of a bottom-up 24-bit DIB
    // (blue, green, red, rows padded to 4 bytes): the picture's one buffer.
    PixelBuffer GifToDib(const std::string& fileName, int* width, int* height, int* stride);
    const std::string& GetText() const { return m_text; }

private:
    PixelBuffer Decode(const std::string& fileName, bool dib, int* width, int* height, int* stride);
    PixelBuffer Fail(std::string text);

    std::string m_text = "No Error";
};

// Size of the first image, past any extension blocks before it; FALSE with
// width and height -1 when the file holds no readable image.
bool ReadGifSize(const std::string& fileName, int* width, int* height);
