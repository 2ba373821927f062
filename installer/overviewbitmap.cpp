/*
 * Checks a BMP file once and then draws straight from its mapping. Open maps the file and has
 * ParseBmpLayout turn its headers into verified offsets; Paint relies on those offsets without
 * checking them again. The mapping, the layout and open_ change together, so a failed Open leaves
 * no picture.
 */
#include "installer/overviewbitmap.h"

#include <cstring>
#include <vector>

#include "mapengine/dibpalette.h"
#include "platform/draw/dc.h"
#include "platform/ui/uiservices.h"

namespace {

constexpr size_t kFileHeaderSize = 14;

uint32_t U32At(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool ParseBmpLayout(const uint8_t* data, size_t size, BmpLayout* layout)
{
    if (!data || size < kFileHeaderSize + sizeof(BITMAPINFOHEADER) || data[0] != 'B' || data[1] != 'M')
        return false;
    BmpLayout out;
    // Copied because the header starts at byte 14, which is not aligned for its 32-bit fields.
    std::memcpy(&out.info, data + kFileHeaderSize, sizeof(BITMAPINFOHEADER));
    const BITMAPINFOHEADER& h = out.info;
    const uint64_t fileSize = size;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || kFileHeaderSize + uint64_t{h.biSize} > fileSize)
        return false;
    if (h.biPlanes != 1 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0)
        return false;
    const unsigned bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return false;
    // The colour table the palette routines read.
    const uint64_t colors = static_cast<uint32_t>(GetDibColorCount(data + kFileHeaderSize));
    // The table follows the header by its own stated size. With a 40-byte header and 256 colours
    // it starts at 54 and ends at 54 + 1024 = 1078, which must not pass the end of the file.
    out.colorOffset = kFileHeaderSize + h.biSize;
    if (out.colorOffset + colors * 4 > fileSize)
        return false;
    out.colorCount = static_cast<size_t>(colors);

    const uint64_t bitsOffset = U32At(data + 10);
    // The height is widened before it is negated, since the smallest 32-bit value has no positive
    // counterpart in 32 bits.
    const uint64_t rows = h.biHeight > 0 ? uint64_t(h.biHeight) : uint64_t(-int64_t{h.biHeight});
    const uint64_t stride = DibStride(h.biWidth, bpp);
    // bitsOffset is compared with fileSize before the subtraction, which would wrap otherwise.
    // Rows are padded to 4 bytes, so a 24-bit picture 101 pixels wide takes 304 bytes a row, not
    // 303.
    if (stride == 0 || bitsOffset < out.colorOffset || bitsOffset > fileSize || stride * rows > fileSize - bitsOffset)
        return false;
    out.bitsOffset = static_cast<size_t>(bitsOffset);
    out.bitsSize = static_cast<size_t>(stride * rows);
    *layout = out;
    return true;
}

bool COverviewBitmap::Open(const std::string& path)
{
    CWaitCursor wait;
    Release();
    if (path.empty())
        return false;
    MappedFile file;
    BmpLayout layout;
    if (!file.Open(path) || !ParseBmpLayout(file.Data(), file.Size(), &layout))
        return false;
    // The members are set only after both steps succeeded. Pointers from Bits() end with the
    // mapping, at the next Open or Release.
    file_ = std::move(file);
    layout_ = layout;
    open_ = true;
    return true;
}

void COverviewBitmap::Release()
{
    file_.Close();
    layout_ = BmpLayout{};
    open_ = false;
}

bool COverviewBitmap::Paint(CDC* dc, int x, int y, int width, int height, int num, int den, int srcX, int srcY) const
{
    if (!open_ || !dc || num == 0)
        return false;
    // num/den is the zoom: at 1/2 a device width of 300 covers 600 source pixels. The product is
    // taken in 64 bits and the quotient truncated. For a bottom-up picture 1000 high, srcHeight
    // 200 at srcY 100 gives row 1000 - 200 - 100 = 700.
    const int srcWidth = static_cast<int>(int64_t{width} * den / num);
    const int srcHeight = static_cast<int>(int64_t{height} * den / num);
    // Rows of a bottom-up picture count from its bottom row.
    const int row = layout_.info.biHeight > 0 ? layout_.info.biHeight - srcHeight - srcY : srcY;
    const uint8_t* info = file_.Data() + kFileHeaderSize;
    std::unique_ptr<CPalette> palette = CreateDibPalette(info, file_.Size() - kFileHeaderSize);
    CPalette* previousPalette = nullptr;
    if (palette && palette->IsCreated()) {
        previousPalette = dc->SelectPalette(palette.get(), false);
        dc->RealizePalette();
    }
    // The colour table, copied to aligned entries.
    std::vector<RGBQUAD> colors(layout_.colorCount);
    if (!colors.empty())
        std::memcpy(colors.data(), file_.Data() + layout_.colorOffset, colors.size() * sizeof(RGBQUAD));
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->StretchDIBits(x, y, width, height, srcX, row, srcWidth, srcHeight, file_.Data() + layout_.bitsOffset,
                      layout_.bitsSize, &layout_.info, colors.empty() ? nullptr : colors.data(), colors.size(),
                      DIB_RGB_COLORS, SRCCOPY);
    // The palette must leave the device context before its unique_ptr destroys it on return.
    if (palette && palette->IsCreated())
        dc->SelectPalette(previousPalette, false);
    return true;
}
