/*
 * Reads the table of a split JPEG and decodes and draws its tiles one at a time. ReadSpgHeader has
 * to succeed first, since it fills the parallel vectors that the other methods index by tile
 * number. LoadSpgTile gives 24-bit rows and DecodeSpgTile a 32-bit image; both ask TileDecodable
 * before decoding and hand the outcome to TileDecoded, which keeps the damaged and reported flags
 * until the tables are released. DrawTiles walks the tiles in table order, so where tiles overlap
 * the later one ends on top.
 */
#include "mapengine/splitjpeg.h"

#include "mapengine/jpegcodec.h"
#include "mapengine/rasterimage.h"
#include "mapengine/rectvisible.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <sys/stat.h>

namespace {

void ShowCorrupt() { TheUiServices().MessageBox(CP932("SplitJPEG::ファイルはおそらく破損しています。"), "", MB_OK); }

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

using FileHandle = std::unique_ptr<FILE, int (*)(FILE*)>;

}  // namespace

void CRasterImage::ReleaseTiles()
{
    m_tileCount = 0;
    m_tileRects.clear();
    m_tiles.clear();
    m_tileOffsets.clear();
    m_tileLengths.clear();
    m_tileDamaged.clear();
    m_tileReported = false;
}

bool CRasterImage::SetTables(int count, int width, int height)
{
    ReleaseTiles();
    m_tileCount = count;
    m_spgWidth = width;
    m_spgHeight = height;
    m_tileRects.assign(size_t(count), CRect());
    m_tileOffsets.assign(size_t(count), 0);
    m_tileLengths.assign(size_t(count), 0);
    m_tiles.resize(size_t(count));
    m_tileDamaged.assign(size_t(count), false);
    return true;
}

void CRasterImage::ReadSpgHeader(const std::string& fileName, bool quiet)
{
    // Hides the function of the same name, so that each report below respects quiet.
    auto ShowCorrupt = [quiet] {
        if (!quiet)
            ::ShowCorrupt();
    };
    ReleaseTiles();
    m_spgWidth = m_spgHeight = 0;
    FileHandle file(std::fopen(fileName.c_str(), "rb"), std::fclose);
    if (!file)
        return;
    struct stat st;
    uint8_t head[12];
    if (fstat(fileno(file.get()), &st) != 0 || std::fread(head, 1, 12, file.get()) != 12) {
        ShowCorrupt();
        return;
    }
    const uint64_t size = uint64_t(st.st_size);
    const int32_t count = int32_t(Le32(head));
    const int32_t width = int32_t(Le32(head + 4));
    const int32_t height = int32_t(Le32(head + 8));
    if (count == 0)
        return;
    // Checked against the file size before the table is allocated, so that a wild count in a short
    // file is refused early.
    if (count < 0 || width <= 0 || height <= 0 || SpgFirstStream(size_t(count)) > size) {
        ShowCorrupt();
        return;
    }
    // Each tile takes 20 bytes: all 16-byte rectangles come first, then all 4-byte offsets. With 3
    // tiles the offsets begin at byte 48 of the table.
    std::vector<uint8_t> table(20 * size_t(count));
    if (std::fread(table.data(), 1, table.size(), file.get()) != table.size()) {
        ShowCorrupt();
        return;
    }
    std::vector<CRect> rects(static_cast<size_t>(count));
    std::vector<uint32_t> offsets(static_cast<size_t>(count));
    for (size_t i = 0; i < size_t(count); ++i) {
        const uint8_t* r = table.data() + 16 * i;
        rects[i] = {int32_t(Le32(r)), int32_t(Le32(r + 4)), int32_t(Le32(r + 8)), int32_t(Le32(r + 12))};
        offsets[i] = Le32(table.data() + 16 * size_t(count) + 4 * i);
        if (offsets[i] < SpgFirstStream(size_t(count)) || offsets[i] > size) {
            ShowCorrupt();
            return;
        }
    }
    // Reached only when every offset has passed, so a damaged file leaves no tiles and a zero
    // size. SetTables resets the vectors and must run before the moves.
    SetTables(count, width, height);
    m_tileRects = std::move(rects);
    m_tileOffsets = std::move(offsets);
    std::vector<size_t> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), size_t{0});
    // A stream runs to the offset that follows it; of tiles sharing an
    // offset only the last in the table holds the stream.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return m_tileOffsets[a] < m_tileOffsets[b]; });
    const uint64_t end = std::min<uint64_t>(size, UINT32_MAX);
    // Offsets 100, 100 and 500 in a file of 900 bytes give lengths 0, 400 and 400. The differences
    // cannot go negative, as the offsets are sorted and none lies past the end.
    for (size_t k = 0; k < order.size(); ++k) {
        const uint64_t next = k + 1 < order.size() ? m_tileOffsets[order[k + 1]] : end;
        m_tileLengths[order[k]] = uint32_t(next - m_tileOffsets[order[k]]);
    }
}

bool CRasterImage::TileDecodable(int tile, JpegReport* report) const
{
    if (tile < 0 || tile >= m_tileCount || m_tileDamaged[size_t(tile)] || m_tileLengths[size_t(tile)] == 0)
        return false;
    const CRect& r = m_tileRects[size_t(tile)];
    const int64_t w = SpgSpan(r.left, r.right), h = SpgSpan(r.top, r.bottom);
    // JPEG stores width and height in 16 bits, so a larger tile cannot match its stream.
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
        return false;
    report->quiet = m_tileReported;
    report->expectWidth = int(w);
    report->expectHeight = int(h);
    return true;
}

// Only a mis-sized tile gets its message here; other failures and warnings just set the flag that
// quiets later tiles. A tile that decoded with a warning is not marked damaged and will be decoded
// again.
bool CRasterImage::TileDecoded(int tile, const JpegReport& report, bool decoded)
{
    if ((report.failed || report.warned) && !report.quiet) {
        if (report.missized)
            ShowCorrupt();
        m_tileReported = true;
    }
    if (!decoded)
        m_tileDamaged[size_t(tile)] = true;
    return decoded;
}

PixelBuffer CRasterImage::LoadSpgTile(int tile, bool grey)
{
    JpegReport report;
    if (!TileDecodable(tile, &report))
        return nullptr;
    int dw = 0, dh = 0, stride = 0;
    PixelBuffer rows = JpegToDib(m_fileName, m_tileOffsets[size_t(tile)], &dw, &dh, &stride, &report);
    if (!TileDecoded(tile, report, bool(rows)))
        return nullptr;
    if (grey) {
        // Rows are addressed through the stride because a row may be longer than 3 * dw bytes.
        // Pixels are stored blue, green, red, hence the reversed arguments.
        for (int y = 0; y < dh; ++y) {
            uint8_t* p = rows.get() + size_t(y) * size_t(stride);
            for (int x = 0; x < dw; ++x, p += 3)
                p[0] = p[1] = p[2] = GreyOf(p[2], p[1], p[0]);
        }
    }
    return rows;
}

QImage CRasterImage::DecodeSpgTile(int tile, bool grey, QImage buffer)
{
    JpegReport report;
    if (!TileDecodable(tile, &report))
        return QImage();
    QImage image = JpegToImage(m_fileName, m_tileOffsets[size_t(tile)], &report, std::move(buffer));
    if (!TileDecoded(tile, report, !image.isNull()))
        return QImage();
    if (grey) {
        for (int y = 0; y < image.height(); ++y) {
            uint8_t* p = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x, p += 4)
                p[0] = p[1] = p[2] = GreyOf(p[2], p[1], p[0]);
        }
    }
    return image;
}

void CRasterImage::FreeSpgTile(int tile)
{
    if (tile >= 0 && size_t(tile) < m_tiles.size())
        m_tiles[size_t(tile)].reset();
}

bool CRasterImage::DrawTiles(CDC* dc, int dstX, int dstY, int dstW, int dstH, int num, int den, int srcX, int srcY,
                             bool grey)
{
    const int64_t srcW = int64_t{dstW} * den / num;
    const int64_t srcH = int64_t{dstH} * den / num;
    dc->SetStretchBltMode(COLORONCOLOR);
    // The extra pixel covers what the division cut off: 101 device pixels at 5/4 need 80.8 picture
    // pixels, but srcW is 80.
    const int64_t visL = srcX, visT = srcY, visR = srcX + srcW + 1, visB = srcY + srcH + 1;
    // White remains wherever no tile lies or a tile cannot be decoded.
    dc->FillSolidRect(dstX, dstY, dstW, dstH, RGB(255, 255, 255));
    QImage tile;
    for (int i = 0; i < m_tileCount; ++i) {
        const CRect& t = m_tileRects[size_t(i)];
        const int64_t l = std::max<int64_t>(t.left, visL), tp = std::max<int64_t>(t.top, visT);
        const int64_t r = std::min<int64_t>(t.right, visR), b = std::min<int64_t>(t.bottom, visB);
        if (l >= r || tp >= b)
            continue;
        // Both edges are mapped, so that neighbouring tiles meet without a gap.
        const int64_t x = (l - srcX) * num / den + dstX;
        const int64_t y = (tp - srcY) * num / den + dstY;
        // At 5/4 from source 0, tiles 0..10 and 10..20 land on 0..12 and 12..25, so their widths
        // are 12 and 13. Scaling the widths alone would give 12 twice.
        const int64_t w = (r - srcX) * num / den + dstX - x;
        const int64_t h = (b - srcY) * num / den + dstY - y;
        if (x < INT32_MIN || y < INT32_MIN || x + w > INT32_MAX || y + h > INT32_MAX)
            continue;
        // Asked before decoding, which spares the work for tiles outside the clip box.
        if (!IsRectVisible(dc, int(x), int(y), int(x + w), int(y + h)))
            continue;
        // One buffer serves the tiles of a draw in turn.
        tile = DecodeSpgTile(i, grey, std::move(tile));
        if (tile.isNull())
            continue;
        const int srcL = int(l - t.left), srcT = int(tp - t.top);
        if (den == 1) {
            // At whole ratios (1/1, 2/1, 4/1, 5/1) a scaled copy repeats each
            // pixel as the nearest-pixel stretch does, without converting them.
            CBitmap bitmap;
            // Declared after the bitmap so that it is destroyed first, while the bitmap selected
            // into it still exists.
            CDC memory;
            if (bitmap.CreateFromImage(tile) && memory.CreateCompatibleDC(dc)) {
                memory.SelectObject(&bitmap);
                // If the selection did not take, the tile falls through to the DIB stretch below.
                if (memory.GetCurrentBitmap() == &bitmap) {
                    dc->StretchBlt(int(x), int(y), int(w), int(h), &memory, srcL, srcT, int(r - l), int(b - tp),
                                   SRCCOPY);
                    continue;
                }
            }
        }
        BITMAPINFOHEADER header;
        header.biWidth = tile.width();
        // The negative height declares top-down rows, so srcT can count from the top without being
        // turned round.
        header.biHeight = -tile.height();
        header.biBitCount = 32;
        dc->StretchDIBits(int(x), int(y), int(w), int(h), srcL, srcT, int(r - l), int(b - tp), tile.constBits(),
                          size_t(tile.sizeInBytes()), &header, nullptr, 0, DIB_RGB_COLORS, SRCCOPY);
    }
    return true;
}
