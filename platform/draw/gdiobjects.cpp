/*
 * Creates pens, brushes, bitmaps and the shared stock objects. Its intricate part is the delayed
 * fill of CBitmap::Pixels: a grid of tiles holds one colour each, where nonzero means the colour
 * still waits and 0 means the image already has the right pixels. Fill records colours,
 * WritePending puts them into the image before it is used, and Split tells a reader which parts
 * wait. The image is stale under a waiting tile, so code that touches pixels must go through one
 * of these first. The waiting count must match the number of nonzero tiles.
 */
#include "platform/draw/bitmap.h"
#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/font.h"
#include "platform/draw/pen.h"
#include "platform/text/cp932.h"

#include <QRegion>
#include <algorithm>
#include <cstring>

namespace {

// Rows top to bottom, most significant bit leftmost; a set bit is a hatch line.
constexpr uint8_t kHatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// Index 0 is black. The fill is needed because a new QImage has uninitialised memory.
QImage MonoImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(0);
    return image;
}

}  // namespace

bool CPen::CreatePen(int style, int width, COLORREF color)
{
    // Tested before any member changes, so a refused call leaves the pen as it was.
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return false;
    m_style = style;
    m_width = width < 0 ? 0 : width;
    m_color = color & 0xFFFFFF;
    m_created = true;
    return true;
}

bool CBrush::CreateSolidBrush(COLORREF color)
{
    m_style = BS_SOLID;
    m_color = color & 0xFFFFFF;
    m_pattern = QImage();
    m_created = true;
    return true;
}

bool CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    // This also bounds the index into kHatchRows.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return false;
    m_style = BS_HATCHED;
    m_color = color & 0xFFFFFF;
    m_hatch = hatch;
    // A row of 8 one-bit pixels is exactly one byte, so each pattern row is a single store.
    m_pattern = MonoImage(8, 8);
    for (int y = 0; y < 8; ++y)
        m_pattern.scanLine(y)[0] = kHatchRows[hatch][y];
    m_created = true;
    return true;
}

bool CBrush::CreatePatternBrush(const CBitmap* pattern)
{
    if (!pattern || !pattern->IsCreated())
        return false;
    m_style = BS_PATTERN;
    m_color = 0;
    // A deep copy: later drawing into the bitmap does not alter the brush, even when the bitmap
    // lies over another image's memory. Image() also writes waiting fills first.
    m_pattern = pattern->Image().copy();
    m_created = true;
    return true;
}

bool CBrush::CreateNullBrush()
{
    m_style = BS_NULL;
    m_pattern = QImage();
    m_created = true;
    return true;
}

void CBrush::DeleteObject()
{
    m_created = false;
    m_pattern = QImage();
}

bool CBitmap::CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || planes != 1)
        return false;
    const auto* src = static_cast<const uint8_t*>(bits);
    if (bitsPerPixel == 1) {
        QImage image = MonoImage(width, height);
        if (src) {
            // Source rows are padded to 16 bits but QImage rows to 32, so rows are copied singly.
            // Width 17 has 4 source bytes per row, of which 3 carry pixels.
            const int rowBytes = ((width + 15) / 16) * 2;
            const int copy = (width + 7) / 8;
            for (int y = 0; y < height; ++y)
                std::memcpy(image.scanLine(y), src + static_cast<size_t>(y) * rowBytes, copy);
        }
        // A fresh Pixels object replaces the old one, so another holder of the old pointer keeps
        // its pixels.
        m_pixels = std::make_shared<Pixels>(Pixels{image, std::nullopt});
        return true;
    }
    if (bitsPerPixel == 32) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(0xFF000000u);
        if (src) {
            for (int y = 0; y < height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                // Rows of 32-bit pixels need no padding. The cast comes first because 32767 *
                // 32767 * 4 does not fit an int.
                const uint8_t* row = src + static_cast<size_t>(y) * width * 4;
                for (int x = 0; x < width; ++x)  // stored blue, green, red, unused
                    line[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
            }
        }
        m_pixels = std::make_shared<Pixels>(Pixels{image, std::nullopt});
        return true;
    }
    return false;
}

bool CBitmap::CreateCompatibleBitmap(CDC* /*dc*/, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return false;
    QImage image(width, height, QImage::Format_RGB32);
    // QImage is null when its memory could not be allocated.
    if (image.isNull())
        return false;
    image.fill(0xFFFFFFFFu);
    m_pixels = std::make_shared<Pixels>(Pixels{image, std::nullopt});
    return true;
}

// Makes a bitmap that shares the target's pixels instead of owning any, so what is drawn into it
// lands in the target. The target's pixel memory must stay in place while the bitmap is used.
bool CBitmap::CreateOverTarget(CDC* target, const CRect& rect)
{
    QRect at;
    QImage* pixels = target ? target->PaintedPixels(rect, &at) : nullptr;
    if (!pixels || at.isEmpty() || at.width() > 32767 || at.height() > 32767)
        return false;
    const qsizetype stride = pixels->bytesPerLine();
    // The offset counts 4 bytes per pixel, so the target's image must have a 32-bit format. The
    // stride is that of the whole target, since rows of the part are spaced like the target's
    // rows.
    uchar* first = pixels->bits() + at.top() * stride + at.left() * 4;
    QImage image(first, at.width(), at.height(), stride, pixels->format());
    if (image.isNull())
        return false;
    // White, as a new bitmap: the fill waits and costs nothing where it is drawn over.
    m_pixels = std::make_shared<Pixels>(Pixels{image, std::nullopt, true});
    // Passing true starts a grid over the whole bitmap instead of writing at once.
    m_pixels->Fill(m_pixels->image.rect(), 0xFFFFFFFFu, true);
    return true;
}

bool CBitmap::CreateFromImage(const QImage& image)
{
    if (image.isNull() || image.width() > 32767 || image.height() > 32767)
        return false;
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        QImage mono = image.convertToFormat(QImage::Format_Mono);
        // Index 0 must stay the black one.
        if (mono.colorCount() == 2 && qGray(mono.color(0)) > qGray(mono.color(1))) {
            // Bits and table are swapped together, so a pixel that was index 1 and dark becomes
            // index 0 and black.
            mono.invertPixels();
            mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        } else {
            // Even a coloured two-entry table becomes pure black and white; only the bits are
            // kept.
            mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        }
        m_pixels = std::make_shared<Pixels>(Pixels{mono, std::nullopt});
        return true;
    }
    m_pixels = std::make_shared<Pixels>(Pixels{image.convertToFormat(QImage::Format_RGB32), std::nullopt});
    return !m_pixels->image.isNull();
}

const QImage& CBitmap::Image() const
{
    static const QImage none;
    if (!m_pixels)
        return none;
    // A const call can still write waiting fills, because constness does not reach through the
    // shared pointer. This flushes the whole grid; WritePending with a rectangle flushes only the
    // tiles it touches.
    m_pixels->WritePending();
    return m_pixels->image;
}

QImage& CBitmap::Image()
{
    // The caller gets a reference, so an uncreated bitmap receives an empty Pixels holding a null
    // image.
    if (!m_pixels)
        m_pixels = std::make_shared<Pixels>();
    m_pixels->WritePending();
    return m_pixels->image;
}

CSize CBitmap::GetBitmapDimension() const
{
    // Waiting fills do not affect the size, so nothing is flushed here.
    return m_pixels ? CSize{m_pixels->image.width(), m_pixels->image.height()} : CSize{};
}

bool CBitmap::IsMonochrome() const { return m_pixels && m_pixels->image.format() == QImage::Format_Mono; }

// Clipped to the area, because the last column and row may be partial: with tiles of 64, an area
// 100 wide has a second column of 36.
QRect CBitmap::Pixels::TileRect(int column, int row) const
{
    const QRect& area = pending->area;
    return QRect(area.left() + column * kTile, area.top() + row * kTile, kTile, kTile) & area;
}

// Does not clip: rect must lie inside a 32-bit image.
void CBitmap::Pixels::WriteRect(const QRect& rect, QRgb color)
{
    // A painter active on the image paints synchronously into these same
    // (unshared) pixels, so writing here keeps the order of drawing.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        // QRect's right() is the last pixel inside, while std::fill wants one past it.
        std::fill(line + rect.left(), line + rect.right() + 1, color);
    }
}

// Tiles are numbered row by row: with 3 columns, index 7 is column 1, row 2. The grid is kept even
// when the count reaches 0, since Fill calls this while looping over it; Fill drops the grid
// afterwards.
void CBitmap::Pixels::WriteTile(int index)
{
    QRgb& tile = pending->tiles[index];
    if (!tile)
        return;
    WriteRect(TileRect(index % pending->columns, index / pending->columns), tile);
    tile = 0;
    --pending->waiting;
}

void CBitmap::Pixels::WritePending()
{
    if (pending)
        WritePending(pending->area);
}

// Brings the image up to date under touched. Tiles are written whole even if only a corner is
// touched, so pixels outside touched may be written too.
void CBitmap::Pixels::WritePending(const QRect& touched)
{
    if (!pending)
        return;
    const QRect part = touched & pending->area;
    if (part.isEmpty())
        return;
    // Only a call that really wrote something counts as a cut; repeating it on the same place
    // costs nothing.
    if (WriteTiles(part))
        Cut();
    else if (pending->waiting == 0)
        pending.reset();
}

// Writes the waiting tiles that part overlaps and tells whether there were any. part must be
// non-empty and inside the area, or the tile indices would leave the grid.
bool CBitmap::Pixels::WriteTiles(const QRect& part)
{
    const QPoint origin = pending->area.topLeft();
    const int c0 = (part.left() - origin.x()) / kTile, c1 = (part.right() - origin.x()) / kTile;
    const int r0 = (part.top() - origin.y()) / kTile, r1 = (part.bottom() - origin.y()) / kTile;
    bool wrote = false;
    for (int r = r0; r <= r1; ++r) {
        QRgb* row = pending->tiles.data() + static_cast<size_t>(r) * pending->columns;
        // Runs of waiting tiles of one colour are written as one rectangle.
        for (int c = c0; c <= c1;) {
            const QRgb color = row[c];
            if (!color) {
                ++c;
                continue;
            }
            int end = c;
            while (end + 1 <= c1 && row[end + 1] == color)
                ++end;
            // Both tiles are in one row, so uniting them gives exactly the run and nothing beside
            // it.
            WriteRect(TileRect(c, r) | TileRect(end, r), color);
            std::fill(row + c, row + end + 1, 0u);
            // Tiles c to end have just gone to 0, so the count drops by the same number.
            pending->waiting -= end + 1 - c;
            c = end + 1;
            wrote = true;
        }
    }
    return wrote;
}

// Limits how often one grid is broken up piecemeal. Up to kMaxCuts cuts are allowed while tiles
// still wait; the next one writes the rest and ends the delay. With nothing waiting, the grid is
// simply dropped.
void CBitmap::Pixels::Cut()
{
    if (pending->waiting > 0 && ++pending->cuts <= kMaxCuts)
        return;
    WriteTiles(pending->area);
    pending.reset();
}

// Fills area, delaying the work where a grid allows it. The colour must not be 0, since that value
// marks a tile as written. A new grid begins only when start is set or the fill covers the old one
// whole.
void CBitmap::Pixels::Fill(const QRect& area, QRgb color, bool start)
{
    // The waiting colours would be painted over completely, so they are dropped without ever being
    // written.
    if (pending && area.contains(pending->area)) {
        pending.reset();  // covered whole: this fill waits in its place
        start = true;
    }
    if (!pending) {
        if (!start) {
            WriteRect(area, color);
            return;
        }
        Pending p;
        p.area = area;
        // Rounded up so that a partial last tile gets a place.
        p.columns = (area.width() + kTile - 1) / kTile;
        p.rows = (area.height() + kTile - 1) / kTile;
        p.tiles.assign(static_cast<size_t>(p.columns) * p.rows, color);
        p.waiting = static_cast<int>(p.tiles.size());
        pending = std::move(p);
        return;
    }
    const QRect inside = area & pending->area;
    bool cut = false;
    if (!inside.isEmpty()) {
        const QPoint origin = pending->area.topLeft();
        const int c0 = (inside.left() - origin.x()) / kTile, c1 = (inside.right() - origin.x()) / kTile;
        const int r0 = (inside.top() - origin.y()) / kTile, r1 = (inside.bottom() - origin.y()) / kTile;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const int index = r * pending->columns + c;
                QRgb& tile = pending->tiles[index];
                const QRect rect = TileRect(c, r);
                if (inside.contains(rect)) {
                    // A tile written earlier waits again and must be counted; one still waiting
                    // only changes colour and is already in the count.
                    if (!tile)
                        ++pending->waiting;
                    tile = color;
                } else if (tile != color) {
                    // The fill covers part of this tile. The old colour has to be written first;
                    // in the other order it would erase the new fill. A partly covered tile that
                    // already waits in the same colour needs nothing.
                    WriteTile(index);
                    WriteRect(rect & inside, color);
                    cut = true;
                }
            }
    }
    // Outside the pending area the fill is written at once.
    if (!pending->area.contains(area))
        for (const QRect& rect : QRegion(area).subtracted(QRegion(pending->area)))
            WriteRect(rect, color);
    // Decided after the loops and the outside writes, because both branches may drop the grid
    // those steps use.
    if (cut)
        Cut();
    else if (pending->waiting == 0)
        pending.reset();
}

// Divides read into rectangles to paint in one colour and rectangles to copy from the image,
// without writing anything. The two lists together cover read with no overlap. A caller must use
// both, as the image is stale under the filled ones.
void CBitmap::Pixels::Split(const QRect& read, std::vector<std::pair<QRect, QRgb>>* filled,
                            std::vector<QRect>* copied) const
{
    filled->clear();
    copied->clear();
    if (!pending) {
        copied->push_back(read);
        return;
    }
    const QRect inside = read & pending->area;
    if (!inside.isEmpty()) {
        const QPoint origin = pending->area.topLeft();
        const int c0 = (inside.left() - origin.x()) / kTile, c1 = (inside.right() - origin.x()) / kTile;
        const int r0 = (inside.top() - origin.y()) / kTile, r1 = (inside.bottom() - origin.y()) / kTile;
        // Runs of tiles in one state along each row, joined with the run of
        // the same columns and state in the row above.
        std::vector<std::pair<QRect, QRgb>> runs;
        std::vector<size_t> above, here;
        for (int r = r0; r <= r1; ++r) {
            here.clear();
            int c = c0;
            while (c <= c1) {
                const QRgb state = pending->tiles[r * pending->columns + c];
                int end = c;
                while (end + 1 <= c1 && pending->tiles[r * pending->columns + end + 1] == state)
                    ++end;
                // Edge tiles can reach beyond read, so the run is clipped to it.
                const QRect run = (TileRect(c, r) | TileRect(end, r)) & inside;
                // The size serves twice: as the sign that no run was found, and as the index a new
                // run will get.
                size_t joined = runs.size();
                // Only a run with the same left and right edges is extended, so the result stays a
                // rectangle. In 3 by 3 waiting tiles of one colour with the middle one written,
                // row 0 is one run, row 1 three, and row 2 a new one, as it compares with row 1
                // only: four fills and one copy.
                for (const size_t i : above)
                    if (runs[i].second == state && runs[i].first.left() == run.left() &&
                        runs[i].first.right() == run.right()) {
                        joined = i;
                        break;
                    }
                if (joined < runs.size())
                    runs[joined].first.setBottom(run.bottom());
                else
                    runs.emplace_back(run, state);
                here.push_back(joined);
                c = end + 1;
            }
            // This row becomes the one above; the other list is cleared at the next turn.
            std::swap(above, here);
        }
        for (const auto& [rect, state] : runs)
            if (state)
                filled->emplace_back(rect, state);
            else
                copied->push_back(rect);
    }
    // The image is current outside the grid, so these parts are copied.
    if (!pending->area.contains(read))
        for (const QRect& rect : QRegion(read).subtracted(QRegion(pending->area)))
            copied->push_back(rect);
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    static const QImage none;
    // Read directly rather than through Image(), so asking for the size does not flush waiting
    // fills.
    const QImage& image = m_pixels ? m_pixels->image : none;
    if (!info || image.isNull())
        return 0;
    info->bmType = 0;
    info->bmWidth = image.width();
    info->bmHeight = image.height();
    info->bmPlanes = 1;
    info->bmBitsPixel = IsMonochrome() ? 1 : 32;
    // Mono rows are reported padded to 16 bits, the layout CreateBitmap reads, not QImage's own
    // stride: width 17 gives 4.
    info->bmWidthBytes = IsMonochrome() ? ((image.width() + 15) / 16) * 2 : image.width() * 4;
    return static_cast<int>(sizeof(BITMAP));
}

namespace {

struct StockObjects {
    CBrush brushes[6];
    CPen pens[3];

    StockObjects()
    {
        brushes[WHITE_BRUSH].CreateSolidBrush(RGB(255, 255, 255));
        brushes[LTGRAY_BRUSH].CreateSolidBrush(RGB(192, 192, 192));
        brushes[GRAY_BRUSH].CreateSolidBrush(RGB(128, 128, 128));
        brushes[DKGRAY_BRUSH].CreateSolidBrush(RGB(64, 64, 64));
        brushes[BLACK_BRUSH].CreateSolidBrush(RGB(0, 0, 0));
        brushes[NULL_BRUSH].CreateNullBrush();
        // The order must follow WHITE_PEN, BLACK_PEN, NULL_PEN, because GetStockObject subtracts
        // WHITE_PEN to get the index.
        pens[0].CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
        pens[1].CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        pens[2].CreatePen(PS_NULL, 0, RGB(0, 0, 0));
    }
};

// Fonts need the application's font database: made on first use only.
struct StockFonts {
    CFont systemFont;
    CFont guiFont;

    StockFonts()
    {
        LOGFONT lf;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.lfHeight = 16;
        SetFaceName(lf, CP932("ＭＳ Ｐゴシック"));
        systemFont.CreateFontIndirect(&lf);
        // The record is reused with the same face. The positive 16 above was a cell height; -12 is
        // a character height of 12 pixels.
        lf.lfHeight = -12;
        guiFont.CreateFontIndirect(&lf);
    }
};

StockObjects& Stock()
{
    // Built on the first call, so code that runs during static initialisation can use it too.
    static StockObjects stock;
    return stock;
}

StockFonts& Fonts()
{
    static StockFonts fonts;
    return fonts;
}

}  // namespace

// The objects belong to function statics and are shared by all callers: the pointer must not be
// deleted, and changing an object changes it for everyone.
CGdiObject* GetStockObject(int index)
{
    StockObjects& stock = Stock();
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH)
        return &stock.brushes[index];
    if (index >= WHITE_PEN && index <= NULL_PEN)
        return &stock.pens[index - WHITE_PEN];
    // Fonts() is called only in the font branches, so asking for a pen or brush does not need the
    // font database.
    if (index == SYSTEM_FONT)
        return &Fonts().systemFont;
    if (index == DEFAULT_GUI_FONT)
        return &Fonts().guiFont;
    return nullptr;
}
