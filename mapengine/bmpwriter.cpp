/*
 * Reduces a 24-bit picture in memory to a 16-colour BMP file of greys. The header and sizes are
 * checked first, then the pixels become levels from 0 to 7 in a buffer held top row first, and
 * last come the file's headers, its palette and the packed rows. The file is not opened until the
 * reduction has succeeded, so unsuitable input or a lack of memory returns without a message.
 */
#include "mapengine/bmpwriter.h"

#include "mapengine/bmpfile.h"
#include "mapengine/jpegcodec.h"
#include "mapengine/lebytes.h"
#include "platform/base/files.h"
#include "platform/ui/uiservices.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

size_t ColorTableEntries(const BITMAPINFOHEADER& h)
{
    // A count in the header wins over the depth's default, so even a 24-bit DIB can carry a table
    // that must be skipped.
    if (h.biClrUsed)
        return h.biClrUsed;
    switch (h.biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    case 16:
    case 32:
        return 3;  // bit-field masks
    default:
        return 0;
    }
}

}  // namespace

void WriteBmpFile(const std::string& fileName, const void* dib, size_t bytes)
{
    BITMAPINFOHEADER h;
    if (!dib || bytes < sizeof h)
        return;
    std::memcpy(&h, dib, sizeof h);
    // INT_MIN has no positive counterpart in an int, so it must be refused before the height is
    // negated.
    if (h.biSize < sizeof h || h.biSize > bytes || h.biBitCount != 24 || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT_MIN)
        return;
    const int width = h.biWidth;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const size_t stride = DibRowBytes(width, 24);
    const uint64_t bitsOffset = uint64_t(h.biSize) + 4 * uint64_t(ColorTableEntries(h));
    if (!stride || bitsOffset > bytes || uint64_t(stride) * uint64_t(height) > bytes - bitsOffset)
        return;
    const uint8_t* bits = static_cast<const uint8_t*>(dib) + bitsOffset;

    // Levels 0..7, top row first.
    PixelBuffer levels = AllocPixels(PixelBytes(width, height));
    if (!levels)
        return;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bits + size_t(h.biHeight < 0 ? y : height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + 3 * size_t(x);
            // A grey of 200 becomes level 6.
            levels[size_t(y) * size_t(width) + size_t(x)] = GreyOf(p[2], p[1], p[0]) / 32;
        }
    }

    const size_t outStride = DibRowBytes(width, 4);
    const uint64_t imageSize = uint64_t(outStride) * uint64_t(height);
    // 118 is 14 bytes of file header, 40 of info header and 16 x 4 of palette; the sum must fit
    // the 32-bit size field.
    if (imageSize > UINT32_MAX - 118)
        return;
    AtomicFile file(fileName);
    if (!file.Open()) {
        TheUiServices().MessageBox("Can't Open", "", MB_OK);
        return;
    }
    std::string head;
    head += "BM";
    PutU32LE(head, uint32_t(118 + imageSize));
    PutU16LE(head, 0);
    PutU16LE(head, 0);
    PutU32LE(head, 118);
    PutU32LE(head, 40);
    PutU32LE(head, uint32_t(width));
    PutU32LE(head, uint32_t(height));
    PutU16LE(head, 1);
    PutU16LE(head, 4);
    PutU32LE(head, 0);
    PutU32LE(head, uint32_t(imageSize));
    PutU32LE(head, 0);
    PutU32LE(head, 0);
    PutU32LE(head, 16);
    PutU32LE(head, 16);
    static const uint8_t kGrey[8] = {0x00, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xE0, 0xFF};
    for (int i = 0; i < 16; ++i) {
        const uint8_t g = i < 8 ? kGrey[i] : 0xFF;
        head += char(g);
        head += char(g);
        head += char(g);
        head += char(0);
    }
    bool ok = file.Write(head);
    std::string row(outStride, '\0');
    // The height is written as positive, which in a BMP means that the bottom row comes first.
    for (int y = height - 1; ok && y >= 0; --y) {
        std::fill(row.begin(), row.end(), '\0');
        const uint8_t* line = levels.get() + size_t(y) * size_t(width);
        // The left pixel of a pair takes the high four bits: levels 3 and 5 give 0x35.
        for (int x = 0; x < width; ++x)
            row[size_t(x) / 2] = char(uint8_t(row[size_t(x) / 2]) | (line[x] << ((x % 2) ? 0 : 4)));
        ok = file.Write(row);
    }
    if (!ok || !file.Commit())
        TheUiServices().MessageBox("byteswritten != filesize", "", MB_OK);
}
