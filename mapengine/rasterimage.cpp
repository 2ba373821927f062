/*
 * Loads a map's raster picture by file extension and draws parts of it onto a device context. Load
 * empties the object and then fills one of three stores: the mapped or decoded BMP, the 24-bit
 * buffer of a JPEG or GIF, or the split-JPEG tables; m_type tells the other methods which one to
 * read. Draw turns the destination size into a source size for StretchPicture, while split JPEGs
 * go to DrawTiles. ReadImageFileSize is the lighter path for a caller that needs just the size,
 * and ReadRasterImageSize wraps it for callers without a picture object.
 */
#include "mapengine/rasterimage.h"

#include "mapengine/dibpalette.h"
#include "mapengine/gifreader.h"
#include "mapengine/jpegcodec.h"
#include "mapengine/rastersize.h"
#include "platform/draw/dc.h"
#include "platform/ui/uiservices.h"

#include <cmath>

namespace {

struct ZoomRatio {
    int num;
    int den;
};
// The index is the zoom level, so level 4 shows 4 picture pixels as 5 on the device. The bounds 0
// and 8 are written out in the methods below and must change with the table.
constexpr ZoomRatio kZoomTable[9] = {{1, 8}, {1, 4}, {1, 2}, {1, 1}, {5, 4}, {2, 1}, {5, 2}, {4, 1}, {5, 1}};
constexpr int kDefaultLevel = 3;

// Both suffixes must be four characters long, as is the tail they are compared with. Shorter names
// are refused first because size() - 4 would wrap around.
bool EndsWith(const std::string& name, const char* upper, const char* lower)
{
    if (name.size() < 4)
        return false;
    return name.compare(name.size() - 4, 4, upper) == 0 || name.compare(name.size() - 4, 4, lower) == 0;
}

BITMAPINFOHEADER Header24(int width, int height)
{
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = 24;
    return h;
}

}  // namespace

CRasterImage::CRasterImage() = default;

CRasterImage::~CRasterImage() { Clear(); }

int CRasterImage::GetZoomRange(int* lowest, int* highest)
{
    if (lowest)
        *lowest = 0;
    if (highest)
        *highest = 8;
    return kDefaultLevel;
}

int CRasterImage::GetZoomRatio(int level, int* num, int* den)
{
    const bool valid = level >= 0 && level <= 8;
    if (num)
        *num = valid ? kZoomTable[level].num : 1;
    if (den)
        *den = valid ? kZoomTable[level].den : 1;
    return valid ? level : -1;
}

int CRasterImage::SetZoom(int level)
{
    if (level < 0 || level > 8)
        return -1;
    const int previous = m_zoomLevel;
    m_zoomLevel = level;
    GetZoomRatio(level, &m_zoomNum, &m_zoomDen);
    return previous;
}

bool CRasterImage::IsLoaded() const
{
    return m_pPixels || m_bmpValid || m_tileCount > 0;
}

// m_type, m_fileName and the zoom survive, so GetType may still name a kind when nothing is
// loaded; IsLoaded is the test for that.
void CRasterImage::Clear()
{
    m_pPixels.reset();
    m_width = m_height = m_stride = 0;
    ReleaseTiles();
    m_spgWidth = m_spgHeight = 0;
    m_bmpValid = false;
    m_bmp = BmpLayout();
    m_bmpStorage = BmpStorage();
    m_mapping.Close();
}

int CRasterImage::GetWidth() const
{
    if (m_type == kBmp)
        return m_bmpValid ? m_bmp.width : m_width;
    if (m_type == kSplitJpeg)
        return m_spgWidth;
    return m_width;
}

int CRasterImage::GetHeight() const
{
    if (m_type == kBmp)
        return m_bmpValid ? m_bmp.height : m_height;
    if (m_type == kSplitJpeg)
        return m_spgHeight;
    return m_height;
}

// With sizeOnly a BMP that would be decoded is not: its size is kept in
// m_width and m_height and nothing stays mapped.
bool CRasterImage::MapBmp(const std::string& fileName, bool sizeOnly)
{
    if (fileName.empty() || !m_mapping.Open(fileName))
        return false;
    if (!ParseBmp(m_mapping.Data(), m_mapping.Size(), &m_bmp, sizeOnly ? nullptr : &m_bmpStorage)) {
        m_bmp = BmpLayout();
        m_bmpStorage = BmpStorage();
        m_mapping.Close();
        return false;
    }
    if (m_bmp.stored && sizeOnly) {
        m_width = m_bmp.width;
        m_height = m_bmp.height;
        m_bmp = BmpLayout();
        m_mapping.Close();
        return true;
    }
    // The storage may hold only a rewritten header; the pixels then still lie in the mapping,
    // which has to stay open as long as the layout is used.
    if (m_bmpStorage.bits)
        m_mapping.Close();  // decoded: nothing points into the file any more
    m_bmpValid = true;
    return true;
}

bool CRasterImage::Load(const std::string& fileName)
{
    CWaitCursor wait;
    // Kept beyond the load because split-JPEG tiles are decoded from this path at each draw, so
    // the file must stay in place.
    m_fileName = fileName;
    Clear();
    if (EndsWith(fileName, ".JPG", ".jpg")) {
        m_type = kJpeg;
        int w = 0, h = 0, stride = 0;
        m_pPixels = JpegToDib(fileName, 0, &w, &h, &stride);
        if (m_pPixels) {
            m_width = w;
            m_height = h;
            m_stride = stride;
        }
    } else if (EndsWith(fileName, ".SPG", ".spg")) {
        m_type = kSplitJpeg;
        ReadSpgHeader(fileName);
    } else if (EndsWith(fileName, ".GIF", ".gif")) {
        m_type = kGif;
        CImageError error;
        int w = 0, h = 0, stride = 0;
        m_pPixels = error.GifToDib(fileName, &w, &h, &stride);
        if (m_pPixels) {
            m_width = w;
            m_height = h;
            m_stride = stride;
        } else {
            TheUiServices().MessageBox(error.GetText(), "", MB_OK);
        }
    } else if (EndsWith(fileName, ".BMP", ".bmp")) {
        m_type = kBmp;
        MapBmp(fileName, false);
    }
    return IsLoaded();
}

bool CRasterImage::ReadImageFileSize(const std::string& fileName)
{
    if (EndsWith(fileName, ".SPG", ".spg")) {
        m_type = kSplitJpeg;
        ReadSpgHeader(fileName, true);
        if (m_tileCount <= 0) {
            m_tileCount = 0;
            return false;
        }
        const int w = m_spgWidth, h = m_spgHeight;
        ReleaseTiles();
        m_spgWidth = w;
        m_spgHeight = h;
        return true;
    }
    if (EndsWith(fileName, ".JPG", ".jpg")) {
        m_type = kJpeg;
        return ReadJpegSize(fileName, &m_width, &m_height, true);
    }
    if (EndsWith(fileName, ".GIF", ".gif")) {
        m_type = kGif;
        return ReadGifSize(fileName, &m_width, &m_height);
    }
    m_type = kBmp;
    // Any other extension is tried as a BMP. Clearing first zeroes the size, so a failed read does
    // not leave an older one behind.
    Clear();
    return MapBmp(fileName, true);
}

// One stretch of the loaded BMP or decoded picture; srcY counts from the top.
bool CRasterImage::StretchPicture(CDC* dc, int dstX, int dstY, int dstW, int dstH, int srcX, int srcY, int srcW,
                                  int srcH)
{
    dc->SetStretchBltMode(COLORONCOLOR);
    if (m_type == kBmp) {
        if (!m_bmpValid)
            return false;
        std::unique_ptr<CPalette> palette = CreateDibPalette(m_bmp.info, m_bmp.infoBytes);
        CPalette* previous = nullptr;
        if (palette) {
            previous = dc->SelectPalette(palette.get(), false);
            dc->RealizePalette();
        }
        // A bottom-up DIB counts source rows from the bottom: with height 100, srcY 10 and srcH 20
        // the stretch starts at row 70. Top-down rows need no such turn.
        const int row = m_bmp.topDown ? srcY : m_bmp.height - srcH - srcY;
        dc->StretchDIBits(dstX, dstY, dstW, dstH, srcX, row, srcW, srcH, m_bmp.bits, m_bmp.bitsSize, &m_bmp.header,
                          m_bmp.colors, m_bmp.colorCount, DIB_RGB_COLORS, SRCCOPY);
        // The palette dies at the end of this block, so the context must have its previous one
        // back before then.
        if (palette)
            dc->SelectPalette(previous, false);
        return true;
    }
    if (!m_pPixels)
        return false;
    const BITMAPINFOHEADER header = Header24(m_width, m_height);
    dc->StretchDIBits(dstX, dstY, dstW, dstH, srcX, m_height - srcH - srcY, srcW, srcH, m_pPixels.get(),
                      size_t(m_stride) * size_t(m_height), &header, nullptr, 0, DIB_RGB_COLORS, SRCCOPY);
    return true;
}

bool CRasterImage::Draw(CDC* dc, int dstX, int dstY, int dstW, int dstH, int num, int den, int srcX, int srcY,
                        bool grey)
{
    if (!dc || !IsLoaded() || num <= 0 || den <= 0)
        return false;
    if (m_type == kSplitJpeg)
        return DrawTiles(dc, dstX, dstY, dstW, dstH, num, den, srcX, srcY, grey);
    // The inverse of the zoom, cut to whole pixels: 300 device pixels at 2/1 need 150 picture
    // pixels. The product is formed in 64 bits because it can exceed an int.
    const int srcW = static_cast<int>(int64_t{dstW} * den / num);
    const int srcH = static_cast<int>(int64_t{dstH} * den / num);
    return StretchPicture(dc, dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH);
}

bool CRasterImage::DrawFit(CDC* dc, const CRect& rect)
{
    if (!dc || m_type == kSplitJpeg)
        return false;
    if (m_type == kBmp ? !m_bmpValid : !m_pPixels)
        return false;
    const int w = GetWidth();
    const int h = GetHeight();
    const int rw = rect.Width();
    const int rh = rect.Height();
    int dw = rw;
    int dh = rh;
    if (rw != 0 && rh != 0) {
        // The smaller scale wins and the other side shrinks with it. A 400 x 200 picture in a 100
        // x 100 rectangle has sx 0.25 and sy 0.5, so it becomes 100 x 50 and is drawn at (0, 25).
        const float sx = float(rw) / float(w);
        const float sy = float(rh) / float(h);
        if (sy > sx)
            dh = static_cast<int>(std::trunc(float(h) * sx));
        else
            dw = static_cast<int>(std::trunc(float(w) * sy));
    }
    // A very flat picture can shrink to nothing, such as 1000 x 1 in 100 x 100; that counts as
    // drawn.
    if (dw <= 0 || dh <= 0)
        return true;
    StretchPicture(dc, (rw - dw) / 2, (rh - dh) / 2, dw, dh, 0, 0, w, h);
    return true;
}

COLORREF CRasterImage::GetPixelColor(int x, int y) const
{
    if (m_type != kBmp || !m_bmpValid)
        return 0;
    std::unique_ptr<CPalette> palette = CreateDibPalette(m_bmp.info, m_bmp.infoBytes);
    if (!palette || !palette->IsCreated())
        return 0;
    if (x < 0 || x >= m_bmp.width || y < 0 || y >= m_bmp.height)
        return 0;
    const uint8_t* row = m_bmp.Row(y);
    unsigned index = 0;
    switch (m_bmp.header.biBitCount) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. With 4
        // bits, even x is the high half of the byte.
        index = (row[x / 8] >> (7 - x % 8)) & 1;
        break;
    case 4:
        index = (x % 2) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
        break;
    case 8:
        index = row[x];
        break;
    default:
        break;
    }
    if (index >= palette->Entries().size())
        return 0;
    const PALETTEENTRY& entry = palette->Entries()[index];
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

// The temporary object closes any mapping when it goes out of scope. On failure width and height
// are left untouched.
bool ReadRasterImageSize(const std::string& path, int* width, int* height)
{
    CRasterImage image;
    if (!image.ReadImageFileSize(path))
        return false;
    if (width)
        *width = image.GetWidth();
    if (height)
        *height = image.GetHeight();
    return true;
}
