/*
 * Turns the bytes of an icon file into a CIcon. DecodeIcoFile reads the directory, drops entries
 * that point outside the data, picks one and hands its bytes to the PNG loader of QImage or to
 * DecodeBmpEntry. Failure at any stage comes back as a null icon, not an exception. The byte
 * readers do no bounds checks, so each caller tests the length first.
 */
#include "mapdoc/tables/icofile.h"

#include <QImage>
#include <cstdlib>
#include <vector>

#include "platform/base/files.h"

namespace {

constexpr int kDefaultSize = 32;
constexpr int kMaxSide = 1024;

// Little-endian, lowest byte first: 28 00 00 00 (hex) gives 40. The cast to uint8_t keeps a byte
// above 0x7F from being sign-extended into the higher bits.
uint32_t Le(std::string_view b, size_t at, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

// PNG stores its numbers highest byte first, unlike the rest of the file.
uint32_t Be32(std::string_view b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

struct Entry {
    int width;
    int height;
    int bitCount;
    uint32_t size;
    uint32_t offset;
};

// Sum of both differences: 16 x 16 and 48 x 48 are each 32 away, so between them the depth
// decides.
int Distance(const Entry& e) { return std::abs(e.width - kDefaultSize) + std::abs(e.height - kDefaultSize); }

// A BITMAPINFOHEADER entry: the XOR image (1, 4, 8, 24 or 32 bits, bottom-up)
// over the double height, then the 1-bit AND mask.
CIcon DecodeBmpEntry(std::string_view d)
{
    // The fixed fields read below all lie within these 40 bytes.
    if (d.size() < 40)
        return {};
    const uint32_t headerSize = Le(d, 0, 4);
    const int32_t width = static_cast<int32_t>(Le(d, 4, 4));
    const int32_t doubleHeight = static_cast<int32_t>(Le(d, 8, 4));
    const unsigned bits = Le(d, 14, 2);
    const uint32_t compression = Le(d, 16, 4);
    uint32_t colorsUsed = Le(d, 32, 4);
    if (headerSize < 40 || headerSize > d.size() || width <= 0 || width > kMaxSide || doubleHeight <= 0 ||
        doubleHeight > 2 * kMaxSide || compression != 0)
        return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return {};
    // The stored height counts both images: 64 means an icon 32 high. A stored 1 halves to 0 and
    // is refused.
    const int height = doubleHeight / 2;
    if (height <= 0)
        return {};
    size_t paletteCount = 0;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        // A count of 0 stands for the full palette, 16 colours at 4 bits; a larger count than the
        // depth can index is cut to that.
        paletteCount = (colorsUsed == 0 || colorsUsed > full) ? full : colorsUsed;
    }
    const size_t paletteAt = headerSize;
    const size_t xorAt = paletteAt + 4 * paletteCount;
    // Rows are padded to 4 bytes: 33 pixels take 8 bytes at 1 bit and 100 bytes at 24 bits.
    const size_t xorRow = (size_t(width) * bits + 31) / 32 * 4;
    const size_t andRow = (size_t(width) + 31) / 32 * 4;
    const size_t andAt = xorAt + xorRow * height;
    // A cut-off mask is tolerated and the icon then counts as having none, whereas missing palette
    // or colour bytes refuse the entry. The test against andAt also covers the palette reads, as
    // the palette lies before it.
    const bool hasMask = andAt + andRow * height <= d.size();
    if (andAt > d.size())
        return {};
    std::vector<QRgb> palette(paletteCount);
    for (size_t i = 0; i < paletteCount; ++i) {
        const size_t p = paletteAt + 4 * i;
        // Palette entries are stored blue, green, red, unused.
        palette[i] = qRgb(static_cast<uint8_t>(d[p + 2]), static_cast<uint8_t>(d[p + 1]), static_cast<uint8_t>(d[p]));
    }
    QImage color(width, height, QImage::Format_RGB32);
    QImage mask(width, height, QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    bool anyMask = false, anyAlpha = false;
    std::vector<uint8_t> alpha(size_t(width) * height, 255);
    for (int y = 0; y < height; ++y) {
        // Stored rows run upward, so row 0 of the image comes from the last stored row.
        const auto* row = reinterpret_cast<const uint8_t*>(d.data()) + xorAt + xorRow * (height - 1 - y);
        auto* line = reinterpret_cast<QRgb*>(color.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb c = 0xFF000000;
            size_t index = 0;
            switch (bits) {
            // The leftmost pixel is in the highest bit; at 4 bits an even x takes the high half of
            // the byte.
            case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
            case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F; break;
            case 8: index = row[x]; break;
            case 24: c = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            case 32:
                c = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                alpha[size_t(y) * width + x] = row[4 * x + 3];
                // If every alpha byte is 0 the channel is taken as unused, and the icon stays
                // opaque instead of vanishing.
                anyAlpha = anyAlpha || row[4 * x + 3] != 0;
                break;
            }
            // A short palette can leave an index without a colour; such a pixel becomes black.
            if (bits <= 8)
                c = index < palette.size() ? palette[index] : 0xFF000000;
            line[x] = c;
        }
        if (hasMask) {
            const auto* m = reinterpret_cast<const uint8_t*>(d.data()) + andAt + andRow * (height - 1 - y);
            for (int x = 0; x < width; ++x)
                if ((m[x / 8] >> (7 - x % 8)) & 1) {
                    // A set mask bit marks the pixel as transparent.
                    mask.setPixel(x, y, 1);
                    anyMask = true;
                }
        }
    }
    // A 32-bit entry without a mask of its own: alpha decides.
    if (bits == 32 && anyAlpha && !anyMask)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (alpha[size_t(y) * width + x] < 128)
                    mask.setPixel(x, y, 1);
    // Only where the mask was made from alpha: transparent pixels turn black, the colour that
    // leaves the background unchanged when combined by XOR. With a mask from the file the colours
    // stay.
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(color.scanLine(y));
        for (int x = 0; x < width; ++x)
            if (mask.pixelIndex(x, y) && bits == 32 && !anyMask)
                line[x] = 0xFF000000;
    }
    return CIcon(mask, color);
}

}  // namespace

CIcon DecodeIcoFile(std::string_view d)
{
    if (d.size() < 6 || Le(d, 0, 2) != 0 || Le(d, 2, 2) != 1)
        return {};
    const size_t count = Le(d, 4, 2);
    if (count == 0 || 6 + 16 * count > d.size())
        return {};
    std::vector<Entry> entries;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 6 + 16 * i;
        Entry e;
        // The directory has one byte per side, so 256 is written as 0.
        e.width = static_cast<uint8_t>(d[at]) ? static_cast<uint8_t>(d[at]) : 256;
        e.height = static_cast<uint8_t>(d[at + 1]) ? static_cast<uint8_t>(d[at + 1]) : 256;
        e.bitCount = static_cast<int>(Le(d, at + 6, 2));
        e.size = Le(d, at + 8, 4);
        e.offset = Le(d, at + 12, 4);
        // The offset is tested first, otherwise the unsigned subtraction could wrap. A bad entry
        // is skipped and the others still count.
        if (e.offset > d.size() || e.size > d.size() - e.offset || e.size == 0)
            continue;
        entries.push_back(e);
    }
    // Nearest to the default size, then the deepest colour (a PNG entry's
    // directory depth may be 0: it counts as 32).
    const Entry* best = nullptr;
    auto depth = [](const Entry& e) { return e.bitCount == 0 ? 32 : e.bitCount; };
    // Strict comparisons: among entries equal in size and depth the first one stays.
    for (const Entry& e : entries)
        if (!best || Distance(e) < Distance(*best) || (Distance(e) == Distance(*best) && depth(e) > depth(*best)))
            best = &e;
    if (!best)
        return {};
    const std::string_view data = d.substr(best->offset, best->size);
    if (data.size() >= 8 && data.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
        // Bytes 16 to 23 hold the width and height of the PNG header; testing them here refuses a
        // huge picture before it is decompressed.
        if (data.size() < 24 || Be32(data, 16) > uint32_t(kMaxSide) || Be32(data, 20) > uint32_t(kMaxSide))
            return {};
        QImage image;
        if (!image.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()), "PNG") ||
            image.width() > kMaxSide || image.height() > kMaxSide)
            return {};
        return CIcon::FromImage(image);
    }
    return DecodeBmpEntry(data);
}

CIcon ReadIcoFile(const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes))
        return {};
    return DecodeIcoFile(bytes);
}
