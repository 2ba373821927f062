/*
 * Turns icon records between their archive bytes and a picture that can be drawn. Reading gathers
 * the raw bytes of the header, mask and colour bitmap while it decodes them, so writing needs no
 * encoder and puts out what was stored. A record made from a picture is first encoded in the same
 * layout and then goes through the same reader, so both routes end in one kind of record. Headers
 * are checked before their bits are read or decoded: a bad one throws while reading and gives a
 * null image when decoding.
 */
#include "mapdoc/tables/iconrecord.h"

#include <cstring>

#include "platform/persist/archive.h"

namespace {

// Largest side accepted, in pixels; it keeps the row arithmetic well inside an int (4096 * 32 =
// 131072 bits).
constexpr int kMaxSide = 4096;
constexpr size_t kHeaderSize = 20;

// The 16 colours of the standard VGA palette, also the static colours of a
// 256-colour display at 0-7 and 248-255.
constexpr QRgb kVga[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                           0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                           0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};

QRgb Palette8(unsigned index)
{
    if (index < 8)
        return kVga[index];
    if (index >= 248)
        return kVga[index - 240];
    // The rest as 3-3-2 colour bits.
    const unsigned r = (index >> 5) & 7, g = (index >> 2) & 7, b = index & 3;
    // Stretches each field to 0-255: index 100 is 011 001 00 in bits, so r = 3, g = 1, b = 0 give
    // 109, 36, 0.
    return qRgb(r * 255 / 7, g * 255 / 7, b * 255 / 3);
}

// Little-endian value of up to 4 bytes; the caller makes sure that at + size lies inside bytes.
uint32_t Le(std::string_view bytes, size_t at, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

void PutLe(std::string& out, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Smallest row length in bytes, rounded up to 16 bits: 33 pixels of 1 bit need (33 + 15) / 16 * 2
// = 6 bytes, 32 pixels need 4.
int RowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 15) / 16 * 2; }

// A row may be longer than its pixels need but not shorter, or the decoder would read into the
// next row or past the end. Negative sizes fail here, before they are converted to unsigned.
bool Drawable(const BITMAP& h)
{
    switch (h.bmBitsPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    return h.bmWidth > 0 && h.bmHeight > 0 && h.bmWidth <= kMaxSide && h.bmHeight <= kMaxSide &&
           h.bmPlanes >= 1 && h.bmWidthBytes >= RowBytes(h.bmWidth, h.bmBitsPixel);
}

// Header and bits of one bitmap, appended to the record's bytes.
BITMAP ReadBitmap(CArchive& ar, std::string& bytes, std::string& bits)
{
    const std::string header = ar.ReadBytes(kHeaderSize);
    BITMAP h;
    h.bmType = static_cast<int32_t>(Le(header, 0, 4));
    h.bmWidth = static_cast<int32_t>(Le(header, 4, 4));
    h.bmHeight = static_cast<int32_t>(Le(header, 8, 4));
    h.bmWidthBytes = static_cast<int32_t>(Le(header, 12, 4));
    h.bmPlanes = static_cast<uint16_t>(Le(header, 16, 2));
    h.bmBitsPixel = static_cast<uint16_t>(Le(header, 18, 2));
    if (!Drawable(h))
        throw CArchiveException(CArchiveException::generic);
    // Widened before multiplying: the largest header that passes stays below 2^60, where 32 bits
    // would wrap.
    const uint64_t size = uint64_t(h.bmPlanes) * uint64_t(h.bmHeight) * uint64_t(h.bmWidthBytes);
    // Checked before ReadBytes, so a damaged size is refused instead of being asked for.
    ar.CheckAvailable(size, 1);
    bits = ar.ReadBytes(static_cast<size_t>(size));
    bytes += header;
    bytes += bits;
    return h;
}

void PutHeader(std::string& out, const BITMAP& h)
{
    PutLe(out, static_cast<uint32_t>(h.bmType), 4);
    PutLe(out, static_cast<uint32_t>(h.bmWidth), 4);
    PutLe(out, static_cast<uint32_t>(h.bmHeight), 4);
    PutLe(out, static_cast<uint32_t>(h.bmWidthBytes), 4);
    PutLe(out, h.bmPlanes, 2);
    PutLe(out, h.bmBitsPixel, 2);
}

}  // namespace

QImage DecodeDeviceBits(const BITMAP& h, std::string_view bits)
{
    // Just the first plane has to be present; further planes stay in the record's bytes but are
    // not drawn.
    if (!Drawable(h) || bits.size() < size_t(h.bmHeight) * size_t(h.bmWidthBytes))
        return {};
    QImage out(h.bmWidth, h.bmHeight, QImage::Format_RGB32);
    for (int y = 0; y < h.bmHeight; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(bits.data()) + size_t(y) * h.bmWidthBytes;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < h.bmWidth; ++x) {
            QRgb c = 0xFF000000;
            switch (h.bmBitsPixel) {
            case 1: c = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFF : 0xFF000000; break;
            case 4: c = kVga[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F]; break;
            case 8: c = Palette8(row[x]); break;
            case 16: {
                const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
                // Five bits a colour, red highest: 0x7C00 gives 255, 0, 0.
                c = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            case 24: c = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            case 32: c = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
            line[x] = c;
        }
    }
    return out;
}

CIconRecord CIconRecord::Read(CArchive& ar)
{
    CIconRecord record;
    std::string head = ar.ReadBytes(10);
    record.m_iconFlag = static_cast<uint16_t>(Le(head, 0, 2));
    record.m_bytes = head;
    std::string maskBits, colorBits;
    const BITMAP mask = ReadBitmap(ar, record.m_bytes, maskBits);
    QImage maskImage = DecodeDeviceBits(mask, maskBits);
    // A square mask is followed by a colour bitmap. A monochrome icon has no second bitmap: its
    // two masks are stacked in one, so 32 x 64 is a 32 x 32 icon.
    if (mask.bmWidth == mask.bmHeight) {
        const BITMAP color = ReadBitmap(ar, record.m_bytes, colorBits);
        const QImage colorImage = DecodeDeviceBits(color, colorBits);
        // The colour bitmap may differ in size from the mask, so it is brought to the mask's size.
        record.m_icon = CIcon(maskImage, colorImage.scaled(maskImage.size()));
    } else if (mask.bmHeight >= 2) {
        record.m_icon = CIcon(maskImage, QImage());
    }
    return record;
}

void CIconRecord::Write(CArchive& ar) const { ar.Write(m_bytes.data(), m_bytes.size()); }

CIconRecord CIconRecord::FromIcon(const CIcon& icon)
{
    CIconRecord record;
    if (icon.IsNull())
        return record;
    const QImage& maskImage = icon.Mask();
    std::string& out = record.m_bytes;
    PutLe(out, 1, 2);
    PutLe(out, static_cast<uint32_t>(icon.Width() / 2), 4);
    PutLe(out, static_cast<uint32_t>(icon.Height() / 2), 4);
    BITMAP mask;
    mask.bmWidth = maskImage.width();
    mask.bmHeight = maskImage.height();
    mask.bmWidthBytes = RowBytes(mask.bmWidth, 1);
    mask.bmPlanes = 1;
    mask.bmBitsPixel = 1;
    PutHeader(out, mask);
    for (int y = 0; y < mask.bmHeight; ++y) {
        // Starts as zeros, so the padding bits stay 0. Pixel 10 sets 0x80 >> 2 = 0x20 in byte 1.
        std::string row(static_cast<size_t>(mask.bmWidthBytes), '\0');
        for (int x = 0; x < mask.bmWidth; ++x)
            if (maskImage.pixelIndex(x, y))
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    // Must agree with the square test in Read, which decides from the mask alone whether a colour
    // bitmap follows.
    if (!icon.IsMonochrome() && mask.bmWidth == mask.bmHeight) {
        const QImage& color = icon.Color();
        BITMAP h;
        h.bmWidth = color.width();
        h.bmHeight = color.height();
        // At 32 bits this is exactly 4 * width, so the loop below writes no padding.
        h.bmWidthBytes = RowBytes(h.bmWidth, 32);
        h.bmPlanes = 1;
        h.bmBitsPixel = 32;
        PutHeader(out, h);
        for (int y = 0; y < h.bmHeight; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(color.constScanLine(y));
            for (int x = 0; x < h.bmWidth; ++x) {
                out.push_back(static_cast<char>(qBlue(line[x])));
                out.push_back(static_cast<char>(qGreen(line[x])));
                out.push_back(static_cast<char>(qRed(line[x])));
                out.push_back('\0');
            }
        }
    }
    // Reading the bytes back derives the picture just as a load from an archive would.
    CArchive ar(CArchive::load, out);
    return Read(ar);
}
