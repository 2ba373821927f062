/*
 * Turns a BMP file held in memory into the description of a drawable DIB, checking sizes against
 * the buffer before reading. ParseBmp sorts the input: plain rows are used where they lie, so the
 * caller's buffer must outlive the layout, while run-length and bit-field pixels are decoded into
 * the storage. The 12-byte header goes to ParseCore, which leaves the rows in place and rewrites
 * only header and colours. Without a storage, the forms that need one are checked and measured but
 * get no header or colour pointers. After a false return the layout may be half filled.
 */
#include "mapengine/bmpfile.h"

#include <bit>
#include <climits>
#include <cstring>

namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kCoreHeader = 12;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
// A two-byte run gives at most 255 pixels; a picture larger than twice what
// its compressed bytes could fill that way is not one.
constexpr uint64_t kMaxRlePixelsPerByte = 256;

// Read byte by byte, low byte first, so the address needs no alignment.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t Get32(const uint8_t* p)
{
    // Widened before shifting, because a top byte of 0x80 or more shifted by 24 does not fit a
    // signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One colour channel of a bit-field pixel.
struct Channel {
    // shift is the place of the mask's lowest bit and bits its length; bits of 0 marks an absent
    // channel, which reads as 0.
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // A contiguous mask inside the pixel's bits, or none.
    bool Set(uint32_t m, int bitCount)
    {
        mask = m;
        if (!m)
            return true;
        // The test on bitCount comes first, as shifting a 32-bit value by 32 is undefined.
        if (bitCount < 32 && m >> bitCount)
            return false;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
        // Without gaps, the shifted mask plus 1 is a power of two: 0x03E0 gives 31 + 1 = 1 << 5,
        // but 0x05 gives 6 against 1 << 2. In 64 bits a mask of all 32 bits does not wrap to 0.
        return (uint64_t(m >> shift) + 1) == uint64_t{1} << bits;
    }

    // The channel widened to 8 bits by repeating its bits (31 of 5 bits gives 255).
    uint8_t Value(uint32_t pixel) const
    {
        if (!bits)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        // Value 16 of 5 bits becomes 16 << 5 | 16 = 528 in 10 bits, and dropping the lowest 2
        // gives 132. A channel wider than 8 bits takes one pass and keeps its top 8.
        uint64_t wide = 0;
        int filled = 0;
        while (filled < 8) {
            wide = wide << bits | v;
            filled += bits;
        }
        return uint8_t(wide >> (filled - 8));
    }
};

struct BitFields {
    Channel red, green, blue;

    bool Set(uint32_t r, uint32_t g, uint32_t b, int bitCount)
    {
        if (!red.Set(r, bitCount) || !green.Set(g, bitCount) || !blue.Set(b, bitCount))
            return false;
        // At least one channel must exist, and no two may share a bit.
        return (r | g | b) != 0 && (r & g) == 0 && (r & b) == 0 && (g & b) == 0;
    }
};

// The header of the drawn DIB: 40 bytes, uncompressed.
BITMAPINFOHEADER DrawnHeader(int32_t width, int32_t height, int bitCount, size_t colorCount, size_t stride)
{
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = uint16_t(bitCount);
    // A negative height marks top-down rows. It is widened before the sign is changed, since the
    // lowest 32-bit value has no positive counterpart.
    h.biSizeImage = uint32_t(stride * size_t(height < 0 ? -int64_t(height) : height));
    // 0 stands for a full table: 256 colours at 8 bits are written as 0, 100 as 100.
    h.biClrUsed = bitCount <= 8 && colorCount < (size_t{1} << bitCount) ? uint32_t(colorCount) : 0;
    return h;
}

// The header and colour table into the storage; the layout points at them.
void StoreInfo(BmpStorage* storage, BmpLayout* layout, const std::vector<RGBQUAD>& colors)
{
    // Header and colours lie in one block, the table directly after the header. layout->header
    // must be filled in before the call. The pointers lead into the vector, so it must not be
    // resized or freed while the layout is in use.
    storage->info.resize(sizeof(BITMAPINFOHEADER) + colors.size() * sizeof(RGBQUAD));
    std::memcpy(storage->info.data(), &layout->header, sizeof(BITMAPINFOHEADER));
    if (!colors.empty())
        std::memcpy(storage->info.data() + sizeof(BITMAPINFOHEADER), colors.data(), colors.size() * sizeof(RGBQUAD));
    layout->info = storage->info.data();
    layout->infoBytes = storage->info.size();
    layout->colors = colors.empty() ? nullptr
                                    : reinterpret_cast<const RGBQUAD*>(storage->info.data() + sizeof(BITMAPINFOHEADER));
    layout->colorCount = colors.size();
}

std::vector<RGBQUAD> QuadTable(const uint8_t* table, size_t count)
{
    std::vector<RGBQUAD> colors(count);
    if (count)
        std::memcpy(colors.data(), table, count * sizeof(RGBQUAD));
    return colors;
}

// The 12-byte core header: 16-bit width and height (bottom-up), three-byte
// colour entries. Its rows are the file's; header and table are rewritten.
bool ParseCore(const uint8_t* data, size_t size, uint32_t bitsOffset, BmpLayout* layout, BmpStorage* storage)
{
    const uint8_t* core = data + kFileHeader;
    const int width = Get16(core + 4);
    const int height = Get16(core + 6);
    const int bits = Get16(core + 10);
    if (width == 0 || height == 0 || Get16(core + 8) != 1)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return false;
    const size_t tableOffset = kFileHeader + kCoreHeader;
    const size_t count = bits <= 8 ? size_t{1} << bits : 0;
    // ParseBmp has made sure of at least 26 bytes, so the subtraction cannot wrap. A table for 8
    // bits takes 768 bytes.
    if (count * 3 > size - tableOffset)
        return false;
    const size_t stride = DibRowBytes(width, bits);
    // bitsOffset is compared with size before it is subtracted, for the same reason.
    if (bitsOffset < tableOffset || bitsOffset > size || uint64_t(stride) * uint64_t(height) > size - bitsOffset)
        return false;
    layout->header = DrawnHeader(width, height, bits, count, stride);
    layout->bits = data + bitsOffset;
    layout->bitsSize = stride * size_t(height);
    layout->stride = stride;
    layout->width = width;
    layout->height = height;
    layout->topDown = false;
    layout->stored = true;
    // Rows and measures are already set; only the rewritten header and four-byte colours need the
    // storage.
    if (storage) {
        std::vector<RGBQUAD> colors(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* triple = data + tableOffset + 3 * i;  // blue, green, red
            colors[i] = {triple[0], triple[1], triple[2], 0};
        }
        StoreInfo(storage, layout, colors);
    }
    return true;
}

// RLE8 or RLE4 data into zeroed bottom-up rows of 8 or 4 bits. Pixels the
// data skips or does not reach stay 0; runs are cut at the picture's edges;
// the data ends at the end-of-picture escape or where the bytes run out.
void DecodeRle(const uint8_t* in, size_t size, bool four, int width, int height, uint8_t* out, size_t stride)
{
    int64_t x = 0;
    int64_t y = 0;
    // Drops pixels right of the picture. With 4 bits, the even pixel is the high half of the byte,
    // and the other half is kept.
    auto put = [&](int64_t px, unsigned v) {
        if (px >= width)
            return;
        uint8_t* row = out + size_t(y) * stride;
        if (four) {
            uint8_t& b = row[px / 2];
            b = (px & 1) ? uint8_t((b & 0xF0) | (v & 0x0F)) : uint8_t((b & 0x0F) | (v & 0x0F) << 4);
        } else {
            row[px] = uint8_t(v);
        }
    };
    size_t pos = 0;
    // y changes only in the escapes below, and this test runs again before the next pixel, so a
    // jump past the top row ends the loop without a write.
    while (pos + 2 <= size && y < height) {
        const unsigned count = in[pos];
        const unsigned value = in[pos + 1];
        pos += 2;
        // A run repeats its value byte. With 4 bits the two halves alternate: 05 12 gives 1, 2, 1,
        // 2, 1.
        if (count) {
            for (unsigned i = 0; i < count; ++i)
                put(x + i, four ? (i & 1 ? value & 0x0F : value >> 4) : value);
            x += count;
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (pos + 2 > size)
                break;
            // A jump to the right and up, as rows count from the bottom.
            x += in[pos];
            y += in[pos + 1];
            pos += 2;
        } else {
            // Values from 3 up announce that many literal pixels. With 4 bits, 5 pixels take 3
            // bytes plus one of padding; if that padding is cut off at the end, pos goes one past
            // size and the loop stops.
            const size_t bytes = four ? (value + 1) / 2 : value;
            if (bytes > size - pos)
                break;
            for (unsigned i = 0; i < value; ++i)
                put(x + i, four ? (in[pos + i / 2] >> (i & 1 ? 0 : 4)) & 0x0F : in[pos + i]);
            x += value;
            pos += bytes + (bytes & 1);  // absolute runs end on a 16-bit boundary
        }
    }
}

// Bit-field pixels of 16 or 32 bits into 24-bit rows in the same row order.
void DecodeBitFields(const uint8_t* in, size_t inStride, int bitCount, const BitFields& fields, int width,
                     int height, uint8_t* out, size_t outStride)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = in + size_t(y) * inStride;
        uint8_t* dst = out + size_t(y) * outStride;
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = bitCount == 16 ? Get16(src + 2 * size_t(x)) : Get32(src + 4 * size_t(x));
            // 24-bit rows hold blue first, then green and red.
            dst[3 * size_t(x)] = fields.blue.Value(pixel);
            dst[3 * size_t(x) + 1] = fields.green.Value(pixel);
            dst[3 * size_t(x) + 2] = fields.red.Value(pixel);
        }
    }
}

}  // namespace

size_t DibRowBytes(int64_t width, int bitCount)
{
    if (width <= 0 || bitCount <= 0)
        return 0;
    // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, so 16 bytes.
    const uint64_t bytes = (uint64_t(width) * uint64_t(bitCount) + 31) / 32 * 4;
    // 0 stands for a width that cannot be used; ParseBmp refuses it.
    return bytes > UINT32_MAX ? 0 : size_t(bytes);
}

bool ParseBmp(const uint8_t* data, size_t size, BmpLayout* layout, BmpStorage* storage)
{
    *layout = BmpLayout();
    if (storage)
        *storage = BmpStorage();
    // Enough for the offset at byte 10 and for the whole shorter header.
    if (!data || size < kFileHeader + kCoreHeader)
        return false;
    const uint32_t bitsOffset = Get32(data + 10);
    if (Get32(data + kFileHeader) == kCoreHeader)
        return ParseCore(data, size, bitsOffset, layout, storage);
    if (size < kFileHeader + sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER h;
    // Copied out because the header starts at byte 14, which need not be aligned for its 32-bit
    // fields.
    std::memcpy(&h, data + kFileHeader, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size - kFileHeader)
        return false;
    // INT_MIN is refused because its sign cannot be changed in the next step.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN || h.biPlanes != 1)
        return false;
    const int bits = h.biBitCount;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    size_t tableOffset = kFileHeader + h.biSize;

    enum { kPlain, kRle, kFields } form;
    BitFields fields;
    if (h.biCompression == BI_RGB && (bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32)) {
        form = kPlain;
    } else if (h.biCompression == BI_RGB && bits == 16) {
        // Uncompressed 16-bit pixels hold 5 bits per channel, so they go through the bit-field
        // path with fixed masks.
        form = kFields;
        fields.Set(0x7C00, 0x03E0, 0x001F, 16);
    } else if (((h.biCompression == kRle8 && bits == 8) || (h.biCompression == kRle4 && bits == 4)) &&
               h.biHeight > 0) {
        form = kRle;
    } else if (h.biCompression == kBitFields && (bits == 16 || bits == 32)) {
        // The masks follow a 40-byte header, or are its next fields in the longer ones.
        const uint8_t* masks = data + kFileHeader + sizeof(BITMAPINFOHEADER);
        if (h.biSize == sizeof(BITMAPINFOHEADER)) {
            // Masks behind a 40-byte header push the colour table and the earliest pixel offset
            // back by 12 bytes.
            if (size - tableOffset < 12)
                return false;
            tableOffset += 12;
        } else if (h.biSize < sizeof(BITMAPINFOHEADER) + 12) {
            return false;
        }
        if (!fields.Set(Get32(masks), Get32(masks + 4), Get32(masks + 8), bits))
            return false;
        // These masks describe the byte order plain 32-bit pixels already have, so the rows can be
        // used without conversion.
        const bool plain32 = bits == 32 && fields.red.mask == 0xFF0000 && fields.green.mask == 0xFF00 &&
                             fields.blue.mask == 0xFF;
        form = plain32 ? kPlain : kFields;
    } else {
        return false;
    }

    size_t colorCount = 0;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        // A count of 0, or one above the full table, means the full table: at 4 bits 0 gives 16,
        // 10 gives 10 and 300 gives 16.
        colorCount = h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
        if (colorCount * 4 > size - tableOffset)
            return false;
    }
    if (bitsOffset < tableOffset || bitsOffset > size)
        return false;
    const RGBQUAD* table = colorCount ? reinterpret_cast<const RGBQUAD*>(data + tableOffset) : nullptr;
    layout->width = h.biWidth;
    layout->height = height;
    layout->topDown = h.biHeight < 0;

    if (form == kPlain) {
        const size_t stride = DibRowBytes(h.biWidth, bits);
        // Multiplied in 64 bits, so a large height cannot wrap round and pass the test.
        if (!stride || uint64_t(stride) * uint64_t(height) > uint64_t(size - bitsOffset))
            return false;
        layout->header = h;
        layout->header.biCompression = BI_RGB;
        layout->info = data + kFileHeader;
        layout->infoBytes = size - kFileHeader;
        layout->bits = data + bitsOffset;
        layout->bitsSize = stride * size_t(height);
        layout->stride = stride;
        layout->colors = table;
        layout->colorCount = colorCount;
        return true;
    }

    // Set even when no storage was passed, so the caller can tell that this picture needs one.
    layout->stored = true;
    if (form == kRle) {
        size_t available = size - bitsOffset;
        // A smaller size in the header ends the data early, which keeps bytes after the picture
        // from being read as runs.
        if (h.biSizeImage && h.biSizeImage < available)
            available = h.biSizeImage;
        const size_t stride = DibRowBytes(h.biWidth, bits);
        // Tested before any memory is taken: 100 bytes of data allow at most 25600 pixels.
        if (!stride || uint64_t(h.biWidth) * uint64_t(height) > uint64_t(available) * kMaxRlePixelsPerByte)
            return false;
        const size_t bytes = PixelBytes(int64_t(stride), height);
        if (!bytes)
            return false;
        layout->header = DrawnHeader(h.biWidth, h.biHeight, bits, colorCount, stride);
        layout->stride = stride;
        layout->bitsSize = bytes;
        if (!storage)
            return true;
        storage->bits = AllocPixels(bytes);
        if (!storage->bits)
            return false;
        DecodeRle(data + bitsOffset, available, bits == 4, h.biWidth, height, storage->bits.get(), stride);
        layout->bits = storage->bits.get();
        StoreInfo(storage, layout, QuadTable(data + tableOffset, colorCount));
        return true;
    }

    // The file's rows and the decoded ones differ in length: 3 pixels take 8 bytes at 16 bits and
    // 12 at 24 bits.
    const size_t inStride = DibRowBytes(h.biWidth, bits);
    if (!inStride || uint64_t(inStride) * uint64_t(height) > uint64_t(size - bitsOffset))
        return false;
    const size_t stride = DibRowBytes(h.biWidth, 24);
    const size_t bytes = PixelBytes(int64_t(stride), height);
    if (!stride || !bytes)
        return false;
    // The height keeps its sign, because DecodeBitFields leaves the rows in their order.
    layout->header = DrawnHeader(h.biWidth, h.biHeight, 24, 0, stride);
    layout->stride = stride;
    layout->bitsSize = bytes;
    if (!storage)
        return true;
    storage->bits = AllocPixels(bytes);
    if (!storage->bits)
        return false;
    DecodeBitFields(data + bitsOffset, inStride, bits, fields, h.biWidth, height, storage->bits.get(), stride);
    layout->bits = storage->bits.get();
    StoreInfo(storage, layout, {});
    return true;
}
