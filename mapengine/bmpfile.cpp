#include "mapengine/bmpfile.h"

#include <climits>
#include <cstring>

size_t DibRowBytes(int64_t width, int bitCount)
{
    if (width <= 0 || bitCount <= 0)
        return 0;
    const uint64_t bytes = (uint64_t(width) * uint64_t(bitCount) + 31) / 32 * 4;
    return bytes > UINT32_MAX ? 0 : size_t(bytes);
}

bool ParseBmp(const uint8_t* data, size_t size, BmpLayout* layout)
{
    constexpr size_t kFileHeader = 14;
    if (!data || size < kFileHeader + sizeof(BITMAPINFOHEADER))
        return false;
    uint32_t bitsOffset;
    std::memcpy(&bitsOffset, data + 10, 4);
    BITMAPINFOHEADER h;
    std::memcpy(&h, data + kFileHeader, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size - kFileHeader)
        return false;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN || h.biPlanes != 1 || h.biCompression != BI_RGB)
        return false;
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;

    const size_t tableOffset = kFileHeader + h.biSize;
    size_t colorCount = 0;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        colorCount = h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
        if (colorCount * 4 > size - tableOffset)
            return false;
    }
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const size_t stride = DibRowBytes(h.biWidth, bits);
    if (!stride || bitsOffset < tableOffset || bitsOffset > size)
        return false;
    if (uint64_t(stride) * uint64_t(height) > uint64_t(size - bitsOffset))
        return false;

    layout->header = h;
    layout->info = data + kFileHeader;
    layout->infoBytes = size - kFileHeader;
    layout->bits = data + bitsOffset;
    layout->bitsSize = stride * size_t(height);
    layout->stride = stride;
    layout->colors = colorCount ? reinterpret_cast<const RGBQUAD*>(data + tableOffset) : nullptr;
    layout->colorCount = colorCount;
    layout->width = h.biWidth;
    layout->height = height;
    layout->topDown = h.biHeight < 0;
    return true;
}
