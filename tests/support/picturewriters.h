#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Small writers of test pictures, written from the formats and independent of
// the code under test. Colours are 0xRRGGBB.

// A colour that differs along x and y in different ways, so that flips,
// mirrors and off-by-one rows or columns change it.
uint32_t LopsidedColor(int x, int y);

void Put16(std::string& bytes, size_t offset, uint16_t value);
void Put32(std::string& bytes, size_t offset, uint32_t value);
uint32_t Get32(const std::string& bytes, size_t offset);

struct BmpPicture {
    int width = 0;
    int height = 0;
    int bitCount = 24;        // 1, 4, 8, 16 (5-5-5), 24 or 32
    bool topDown = false;     // stored with a negative height
    std::vector<uint32_t> palette;   // for 1, 4 and 8 bits
    uint32_t clrUsed = 0;
    // Palette index for 1, 4 and 8 bits, 0xRRGGBB otherwise.
    std::function<uint32_t(int x, int y)> pixel;
};
// A BMP file: 14-byte file header, 40-byte info header, colour table, rows.
std::string WriteBmp(const BmpPicture& picture);
// Offset of the bits in a file WriteBmp made.
size_t BmpBitsOffset(const BmpPicture& picture);

// A BMP around hand-written parts: file header, an info header of headerSize
// bytes (40, or 52 and more with the masks as its fields after the first 40;
// other fields beyond 40 zero), the masks after a 40-byte header, the colour
// table bytes and the pixel bytes as given (rows or compressed data).
struct RawBmp {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 8;
    uint32_t compression = 0;  // 1 RLE8, 2 RLE4, 3 bit fields
    uint32_t clrUsed = 0;
    uint32_t headerSize = 40;
    std::vector<uint32_t> masks;  // red, green, blue
    std::string colors;           // blue, green, red, 0 per entry
    std::string bits;
};
std::string WriteRawBmp(const RawBmp& bmp);
// A BMP with the old 12-byte core header: 16-bit width and height, the
// colour entries (blue, green, red per entry) and the rows as given.
std::string WriteCoreBmp(uint16_t width, uint16_t height, uint16_t bitCount, const std::string& triples,
                         const std::string& rows);

struct GifPicture {
    int width = 0;
    int height = 0;
    const char* version = "89a";
    std::vector<uint32_t> globalPalette;  // empty: no global table; else 2..256 entries, a power of two
    std::vector<uint32_t> localPalette;   // empty: no local table
    bool interlaced = false;
    // Extensions written before the image.
    bool graphicControl = false;  // with a transparent index of 1
    bool comment = false;
    bool application = false;     // NETSCAPE2.0 loop block
    int minCodeSize = 0;          // 0: the smallest for the palette (at least 2)
    bool clearWhenFull = true;    // else the table stays full (a deferred clear)
    int leadingClears = 1;        // clear codes before the first pixel code
    // After so many pixel codes (counted from the first) a clear code and a
    // fresh table; a count given twice writes two clear codes in a row.
    std::vector<size_t> clearAfter;
    int blockSize = 255;          // bytes per data sub-block
    std::function<int(int x, int y)> index;
};
std::string WriteGif(const GifPicture& picture);

// A baseline JPEG of packed red-green-blue rows through libjpeg (grey: one
// component), with a restart marker every restartRows rows of blocks when positive.
std::string EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality, bool grey = false,
                       int restartRows = 0);
// Packed red-green-blue rows of LopsidedColor, or of fn when given.
std::vector<uint8_t> MakeRgb(int width, int height, const std::function<uint32_t(int, int)>& fn = {});

// A JPEG of samples with components bytes per pixel through libjpeg, stored
// as "CMYK" or "YCCK" (both from CMYK samples) or "unknown" (any count).
// adobe writes Adobe's marker, which libjpeg always writes for YCCK.
std::string EncodeJpegSamples(const std::vector<uint8_t>& samples, int width, int height, int components,
                              const std::string& space, bool adobe, int quality);
// The samples of a stream as libjpeg decodes them with no conversion to RGB
// (YCCK becomes CMYK); empty when libjpeg refuses it.
std::vector<uint8_t> DecodeJpegSamples(const std::string& stream, int* width, int* height, int* components);

// A split-JPEG file from its parts; streams follow the tables in the order given.
struct SpgTile {
    int32_t left, top, right, bottom;
    std::string stream;
};
std::string WriteSpg(int32_t width, int32_t height, const std::vector<SpgTile>& tiles);

bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// Plain libjpeg decoding of a whole stream to packed red-green-blue rows
// (grey streams expanded); empty when libjpeg refuses it. The reference the
// codec wrapper is compared with.
std::vector<uint8_t> DecodeJpegReference(const std::string& stream, int* width, int* height);
