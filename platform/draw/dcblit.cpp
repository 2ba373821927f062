/*
 * Moves blocks of pixels into a device context from another context, a DIB in memory or an icon,
 * fills blocks with a brush or fixed colour, and reads a bitmap back as 24-bit DIB rows. Drawing
 * calls are recorded, then SurfaceAsIs starts the painter, and Dev maps the coordinates before
 * pixels are touched. BitBlt forwards to PatBlt or StretchBlt, and StretchBlt tries two shortcuts
 * before falling back on Blit. The shared state to watch is a pending fill, a colour not yet
 * written into a bitmap's pixels: it has to be written or painted before those pixels are read.
 */
#include "platform/draw/dc.h"

#include <algorithm>

using dcraster::RectOf;

namespace {

// Blit raster operations as composition modes; false for those not supported.
bool ModeFor(uint32_t rop, QPainter::CompositionMode* mode)
{
    // On an unsupported code *mode stays unwritten, so callers must test the result before using
    // it.
    switch (rop) {
    case SRCCOPY: *mode = QPainter::CompositionMode_Source; return true;
    case SRCAND: *mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCPAINT: *mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCINVERT: *mode = QPainter::RasterOp_SourceXorDestination; return true;
    case NOTSRCCOPY: *mode = QPainter::RasterOp_NotSource; return true;
    default: return false;
    }
}

// The largest DIB side accepted; larger ones come only from damaged headers.
constexpr int32_t kMaxDibSide = 1 << 20;

}  // namespace

// The source must hold 32 bits per pixel, since its rows are read as QRgb. Alpha is masked off
// before the test, and a pixel that is not exactly white counts as black: 0xFFFFFFFE becomes the
// text colour.
QImage CDC::ColorImage(const QImage& source) const
{
    // A monochrome source paints black in the text colour and white in the background colour.
    QImage out(source.size(), QImage::Format_RGB32);
    const QRgb fore = dcraster::ToRgb(m_state.textColor);
    const QRgb back = dcraster::ToRgb(m_state.bkColor);
    for (int y = 0; y < source.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            dst[x] = (src[x] & 0xFFFFFFu) == 0xFFFFFFu ? back : fore;
    }
    return out;
}

// The last step of StretchBlt. The two rectangles may differ in size, in which case drawImage
// scales; mirroring must already have been done. False means an unsupported raster operation or no
// surface.
bool CDC::Blit(const QRect& target, const QImage& source, const QRect& sourceRect, uint32_t rop)
{
    QPainter::CompositionMode mode;
    if (!ModeFor(rop, &mode))
        return false;
    QPainter* p = Surface(target);
    if (!p)
        return false;
    // Without pixel combination every operation becomes a plain copy, because the RGB32 image
    // drawn below is opaque and source-over then simply replaces the target.
    if (!CanCombine())
        mode = QPainter::CompositionMode_SourceOver;
    // Drawn from the source's own pixels: a copy of an image a painter is
    // active on would copy every pixel.
    QImage converted;
    if (source.format() != QImage::Format_RGB32)
        converted = source.convertToFormat(QImage::Format_RGB32);
    const QImage& opaque = converted.isNull() ? source : converted;
    p->save();
    // Smoothing would blend neighbouring pixels when stretching and produce colours that are not
    // in the source, which would spoil masks used with SRCAND and SRCPAINT.
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setCompositionMode(mode);
    p->drawImage(target, opaque, sourceRect);
    p->restore();
    return true;
}

// Paints without a source. A missing surface or an empty rectangle counts as success; false is
// returned for an operation outside the five handled below.
bool CDC::PatBlt(int x, int y, int width, int height, uint32_t rop)
{
    Record("PatBlt", {x, y, width, height, static_cast<int32_t>(rop)});
    if (!SurfaceAsIs())
        return true;
    QPoint a = Dev(x, y);
    // Negative extents reach left or up from the point: a.x() = 10 with width -4 gives l = 10 and
    // r = 6, swapped to cover columns 6 to 9.
    int l = a.x(), t = a.y(), r = a.x() + width, b = a.y() + height;
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    if (l == r || t == b)
        return true;
    const QRect rect = RectOf(l, t, r, b);
    QPainter* p = Surface(rect);
    p->save();
    // Patterns are aligned to the context's brush origin and not to this rectangle, so
    // neighbouring fills join without a visible seam.
    p->setBrushOrigin(QPoint(m_state.brushOrg.x, m_state.brushOrg.y));
    switch (rop) {
    case PATCOPY: p->fillRect(rect, SelectedBrush()); break;
    case PATINVERT:
        if (CanCombine())
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(rect, SelectedBrush());
        break;
    // XOR with white flips each colour bit, for example 0x123456 becomes 0xEDCBA9.
    case DSTINVERT:
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(rect, QColor(255, 255, 255));
        break;
    case BLACKNESS: p->fillRect(rect, QColor(0, 0, 0)); break;
    case WHITENESS: p->fillRect(rect, QColor(255, 255, 255)); break;
    // The restore balances the save above; returning without it would leave a stale state on the
    // painter's stack.
    default: p->restore(); return false;
    }
    p->restore();
    return true;
}

// The five operations that read no source go to PatBlt, so source may be null for them. The rest
// become a stretch with equal sizes, which means the log shows PatBlt or StretchBlt and not
// BitBlt.
bool CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, uint32_t rop)
{
    if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS)
        return PatBlt(x, y, width, height, rop);
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

// Tries the cheapest route first: source and target are the same memory, then a source with a
// pending fill, then a general copy through Blit. Bad arguments give false before the painter is
// started, while a missing surface gives true.
bool CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, uint32_t rop)
{
    Record("StretchBlt", {x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, static_cast<int32_t>(rop)});
    if (!source || !source->m_image || source->m_image->isNull() || width == 0 || height == 0 || srcWidth == 0 ||
        srcHeight == 0)
        return false;
    if (!SurfaceAsIs())
        return true;
    const QPoint a = Dev(x, y);
    const QPoint s = source->Dev(xSrc, ySrc);
    // The rectangle is built with positive sizes and then moved for negative ones: s.x() = 10 with
    // srcWidth -4 covers columns 6 to 9. The target below is treated in the same way.
    QRect sourceRect(s, QSize(std::abs(srcWidth), std::abs(srcHeight)));
    if (srcWidth < 0)
        sourceRect.moveLeft(s.x() + srcWidth);
    if (srcHeight < 0)
        sourceRect.moveTop(s.y() + srcHeight);
    // The picture is mirrored when exactly one of the two extents is negative; two negative
    // extents cancel out.
    const bool mirrorX = (width < 0) != (srcWidth < 0);
    const bool mirrorY = (height < 0) != (srcHeight < 0);
    QRect target(a, QSize(std::abs(width), std::abs(height)));
    if (width < 0)
        target.moveLeft(a.x() + width);
    if (height < 0)
        target.moveTop(a.y() + height);
    const bool sameSize = target.size() == sourceRect.size();
    // A bitmap over this context's own pixels at the same place: only what
    // still waits in it is written.
    if (const std::shared_ptr<CBitmap::Pixels>& over = source->m_bitmapPixels;
        over && over->overTarget && rop == SRCCOPY && sameSize && !mirrorX && !mirrorY && source != this) {
        QRect at;
        const QImage* mine = PaintedDevicePixels(target, &at);
        const QImage& theirs = over->image;
        // Equal strides and an equal address of the first pixel mean that both rectangles are the
        // same memory, so no pixel needs copying. With a stride of 400, a rectangle at column 5 of
        // row 2 starts 2 * 400 + 5 * 4 = 820 bytes in. The contains test comes first so that the
        // address is computed for a rectangle inside the image.
        if (mine && mine->bytesPerLine() == theirs.bytesPerLine() && theirs.rect().contains(sourceRect) &&
            mine->constBits() + at.top() * mine->bytesPerLine() + at.left() * 4 ==
                theirs.constBits() + sourceRect.top() * theirs.bytesPerLine() + sourceRect.left() * 4) {
            // The waiting fills through this painter (Qt's own fill is the faster).
            std::vector<std::pair<QRect, QRgb>> filled;
            std::vector<QRect> copied;
            // Split separates the parts still waiting as a colour from those already in the
            // pixels. The copied list is ignored here, because those pixels are in place.
            over->Split(sourceRect, &filled, &copied);
            if (!filled.empty()) {
                QPainter* p = SurfaceAsIs();
                const QPoint shift = target.topLeft() - sourceRect.topLeft();
                p->save();
                p->setCompositionMode(QPainter::CompositionMode_Source);
                for (const auto& [r, color] : filled)
                    p->fillRect(r.translated(shift), QColor::fromRgb(color));
                p->restore();
            }
            // A pending area wholly inside the rectangle has just been painted above, so it can be
            // dropped. If it reaches outside, the rest must not be lost, and WritePending handles
            // the rectangle instead.
            if (over->pending && sourceRect.contains(over->pending->area))
                over->pending.reset();
            else
                over->WritePending(sourceRect);
            return true;
        }
    }
    // A plain unscaled copy from a source with a pending fill paints the waiting colour straight
    // into the target and leaves the source's fill pending. Shared pixels are excluded, since the
    // target would then be painted while it is being read.
    if (const CBitmap::Pixels* pending = source->PendingPixels();
        pending && rop == SRCCOPY && sameSize && !mirrorX && !mirrorY && source != this &&
        !(m_image && m_image->constBits() == pending->image.constBits())) {
        CopyPartlyPending(target, *pending, sourceRect);
        return true;
    }
    // The source's pending fill is written where it is read.
    source->ApplyPendingFill(sourceRect);
    // The source's pixels are read in place unless they need changing first,
    // or are the target's own and could be overwritten while being read.
    const QImage* pixels = source->m_image;
    // Owns whichever altered version is made below. The pixels pointer may refer to it, so it has
    // to live until Blit returns.
    QImage changed;
    if (source->m_monoSelected) {
        changed = ColorImage(*pixels);
        pixels = &changed;
    } else if (m_image && (pixels == m_image || pixels->constBits() == m_image->constBits())) {
        changed = pixels->copy();
        pixels = &changed;
    }
    if (mirrorX || mirrorY) {
        // The cropped copy is complete before the assignment, so this also works when pixels
        // already points at changed. The crop starts at 0,0, hence the new sourceRect.
        changed = pixels->copy(sourceRect).mirrored(mirrorX, mirrorY);
        pixels = &changed;
        sourceRect = changed.rect();
    }
    return Blit(target, *pixels, sourceRect, rop);
}

void CDC::CopyPartlyPending(const QRect& target, const CBitmap::Pixels& source, const QRect& sourceRect)
{
    // Source areas outside the image have no pixels to give, so the matching part of the target is
    // left as it was.
    const QRect read = sourceRect & source.image.rect();
    if (read.isEmpty())
        return;
    std::vector<std::pair<QRect, QRgb>> filled;
    std::vector<QRect> copied;
    source.Split(read, &filled, &copied);
    // Taken from the unclipped rectangles so that clipping does not move the picture: with target
    // left 100 and source left -5 the shift is 105, and source column 0 lands on column 105.
    const QPoint shift = target.topLeft() - sourceRect.topLeft();
    QPainter* p = Surface(read.translated(shift));
    if (!p)
        return;
    QImage converted;
    // The conversion covers the whole image, so it is skipped when the area consists of waiting
    // fills alone.
    if (source.image.format() != QImage::Format_RGB32 && !copied.empty())
        converted = source.image.convertToFormat(QImage::Format_RGB32);
    const QImage& opaque = converted.isNull() ? source.image : converted;
    // One painter state for every part: the same pixels as a copy per part.
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setCompositionMode(CanCombine() ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
    for (const QRect& r : copied)
        p->drawImage(r.translated(shift), opaque, r);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const auto& [r, color] : filled)
        p->fillRect(r.translated(shift), QColor::fromRgb(color));
    p->restore();
}

// Draws an uncompressed DIB. The return value is 0 for rejected arguments and srcHeight otherwise,
// even when nothing is visible. Header, sizes and buffer length are checked before a byte of bits
// is read.
int CDC::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                       const void* bits, size_t bitsSize, const BITMAPINFOHEADER* header, const RGBQUAD* colors,
                       size_t colorCount, unsigned /*usage*/, uint32_t rop)
{
    Record("StretchDIBits", {x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, static_cast<int32_t>(rop)});
    if (!bits || !header || header->biSize < 40 || header->biPlanes != 1 || header->biCompression != BI_RGB)
        return 0;
    const unsigned bpp = header->biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return 0;
    const int32_t dibWidth = header->biWidth;
    const bool bottomUp = header->biHeight > 0;
    // The lower limit on biHeight also keeps the negation below from overflowing on the smallest
    // int32_t.
    if (dibWidth <= 0 || dibWidth > kMaxDibSide || header->biHeight == 0 || header->biHeight < -kMaxDibSide ||
        header->biHeight > kMaxDibSide)
        return 0;
    const int32_t dibHeight = bottomUp ? header->biHeight : -header->biHeight;
    const uint64_t stride = DibStride(dibWidth, bpp);
    // The whole picture must fit in the buffer. The row loop relies on this and checks just the
    // row and column numbers.
    if (stride == 0 || stride * static_cast<uint64_t>(dibHeight) > bitsSize)
        return 0;
    size_t tableSize = 0;
    if (bpp <= 8) {
        // A biClrUsed of 0 means a full table. The size is then capped by the depth and by the
        // colours supplied: 8 bits per pixel with 16 colours gives 16, and a higher index paints
        // black.
        tableSize = header->biClrUsed ? header->biClrUsed : (1u << bpp);
        tableSize = std::min<size_t>({tableSize, size_t{1} << bpp, colorCount});
        if (!colors)
            tableSize = 0;
    }
    if (width == 0 || height == 0 || srcWidth <= 0 || srcHeight <= 0)
        return 0;
    // Sizes beyond this would overflow the scaling below; no picture has them.
    constexpr int32_t kMaxExtent = 1 << 24;
    if (width < -kMaxExtent || width > kMaxExtent || height < -kMaxExtent || height > kMaxExtent ||
        srcWidth > kMaxExtent || srcHeight > kMaxExtent)
        return 0;
    QPainter::CompositionMode mode;
    if (!ModeFor(rop, &mode))
        return 0;
    QPainter* p = SurfaceAsIs();
    if (!p)
        return srcHeight;
    if (!CanCombine())
        mode = QPainter::CompositionMode_Source;

    const QPoint a = Dev(x, y);
    const bool mirrorX = width < 0, mirrorY = height < 0;
    // The edges are kept in 64 bits, as a position plus an extent need not fit in an int.
    const int64_t w = std::abs(int64_t{width}), h = std::abs(int64_t{height});
    const int64_t left = mirrorX ? int64_t{a.x()} - w : a.x();
    const int64_t top = mirrorY ? int64_t{a.y()} - h : a.y();
    const QRect bounds = Bounds();
    const int64_t vl = std::max<int64_t>(left, bounds.left()), vt = std::max<int64_t>(top, bounds.top());
    // QRect::right() is the last column inside, so 1 is added to get an exclusive edge. The image
    // built below covers just the visible part, however large the stretch is.
    const int64_t vr = std::min<int64_t>(left + w, int64_t{bounds.right()} + 1);
    const int64_t vb = std::min<int64_t>(top + h, int64_t{bounds.bottom()} + 1);
    if (vr <= vl || vb <= vt)
        return srcHeight;
    // SurfaceAsIs leaves a pending fill waiting, so it is written here, before the picture goes on
    // top and is combined with it.
    ApplyPendingFill(QRect(static_cast<int>(vl), static_cast<int>(vt), static_cast<int>(vr - vl),
                           static_cast<int>(vb - vt)));

    // Nearest source pixel of each visible destination pixel (the colour-on-colour mode).
    const QRgb outside = mode == QPainter::CompositionMode_Source ? 0u : dcraster::Neutral(mode);
    QImage out(static_cast<int>(vr - vl), static_cast<int>(vb - vt), QImage::Format_ARGB32_Premultiplied);
    std::vector<int64_t> column(out.width());
    for (int i = 0; i < out.width(); ++i) {
        int64_t d = vl + i - left;
        if (mirrorX)
            d = w - 1 - d;
        // Samples at the centre of the destination pixel. Stretching 2 columns to 4 gives (1, 3,
        // 5, 7) * 2 / 8, that is columns 0, 0, 1, 1. With both extents capped at 2^24 the product
        // stays near 2^49.
        column[i] = xSrc + (2 * d + 1) * srcWidth / (2 * w);
    }
    const auto* base = static_cast<const uint8_t*>(bits);
    for (int j = 0; j < out.height(); ++j) {
        int64_t d = vt + j - top;
        if (mirrorY)
            d = h - 1 - d;
        // Source rows count from the DIB's origin: its bottom row for bottom-up DIBs.
        const int64_t fromBottom = srcHeight - 1 - (2 * d + 1) * srcHeight / (2 * h);
        // With ySrc 0 and 4 rows drawn at full size, the top row has fromBottom = 3: stored row 3
        // of a bottom-up DIB, but row 0 of a top-down one.
        const int64_t dibRow = bottomUp ? ySrc + fromBottom : ySrc + (srcHeight - 1 - fromBottom);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(j));
        // Rows and columns outside the DIB get a value that leaves the target unchanged:
        // transparent for a copy, the neutral colour for a raster operation.
        if (dibRow < 0 || dibRow >= dibHeight) {
            std::fill(line, line + out.width(), outside);
            continue;
        }
        const uint8_t* row = base + stride * static_cast<uint64_t>(dibRow);  // stored order: bottom-up or top-down
        for (int i = 0; i < out.width(); ++i) {
            const int64_t sx = column[i];
            if (sx < 0 || sx >= dibWidth) {
                line[i] = outside;
                continue;
            }
            QRgb c = 0xFF000000u;
            if (bpp >= 24) {
                // Stored as blue, green, red. The fourth byte of a 32-bit pixel is ignored and the
                // result is opaque.
                const uint8_t* px = row + sx * (bpp / 8);
                c = qRgb(px[2], px[1], px[0]);
            } else {
                const int64_t bit = sx * bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits per pixel, sx = 3 gives
                // bit 12: byte 1, shifted by 8 - 4 - 4 = 0, the low half.
                const unsigned index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (index < tableSize)
                    c = qRgb(colors[index].rgbRed, colors[index].rgbGreen, colors[index].rgbBlue);
            }
            line[i] = c;
        }
    }
    p->save();
    // A copy is drawn as source-over so that the transparent outside pixels keep the target;
    // source mode would overwrite it with them.
    p->setCompositionMode(mode == QPainter::CompositionMode_Source ? QPainter::CompositionMode_SourceOver : mode);
    p->drawImage(QPoint(static_cast<int>(vl), static_cast<int>(vt)), out);
    p->restore();
    return srcHeight;
}

// Fills in the header and, when bits is given, writes rows from the bottom of the picture upwards.
// The caller must ask for 24 bits per pixel. A null bits is a size query that returns the height.
int CDC::GetDIBits(const CBitmap* bitmap, unsigned startScan, unsigned lines, void* bits, size_t bitsSize,
                   BITMAPINFOHEADER* header, unsigned /*usage*/) const
{
    if (!bitmap || !bitmap->IsCreated() || !header)
        return 0;
    const QImage& image = bitmap->Image();  // with a pending fill written
    if (header->biBitCount != 24)
        return 0;
    header->biSize = 40;
    header->biWidth = image.width();
    header->biHeight = image.height();
    header->biPlanes = 1;
    header->biCompression = BI_RGB;
    const uint32_t stride = DibStride(image.width(), 24);
    header->biSizeImage = stride * static_cast<uint32_t>(image.height());
    if (!bits)
        return image.height();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    auto* out = static_cast<uint8_t*>(bits);
    int copied = 0;
    for (uint64_t i = 0; i < lines; ++i) {
        const uint64_t scan = startScan + i;
        // Stops at the first row that does not exist or does not fit whole in the buffer, so the
        // result may be smaller than lines.
        if (scan >= static_cast<uint64_t>(image.height()) || (i + 1) * stride > bitsSize)
            break;
        // Scan 0 is the bottom row: in an image 10 high it is read from row 9.
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(image.height() - 1 - static_cast<int>(scan)));
        uint8_t* dst = out + i * stride;
        // Clears the padding at the end of the row too; 5 pixels use 15 of the 16 bytes in a DIB
        // row.
        std::fill(dst, dst + stride, 0);
        for (int x = 0; x < image.width(); ++x) {
            dst[x * 3] = static_cast<uint8_t>(qBlue(src[x]));
            dst[x * 3 + 1] = static_cast<uint8_t>(qGreen(src[x]));
            dst[x * 3 + 2] = static_cast<uint8_t>(qRed(src[x]));
        }
        ++copied;
    }
    return copied;
}

bool CDC::DrawIcon(int x, int y, const CIcon* icon)
{
    if (!icon || icon->IsNull())
        return false;
    return DrawIconEx(x, y, icon, icon->Width(), icon->Height());
}

// A width or height of zero or less selects the icon's own size. The log keeps the values as
// passed.
bool CDC::DrawIconEx(int x, int y, const CIcon* icon, int width, int height)
{
    Record("DrawIconEx", {x, y, width, height});
    if (!icon || icon->IsNull())
        return false;
    if (!SurfaceAsIs())
        return true;
    if (width <= 0)
        width = icon->Width();
    if (height <= 0)
        height = icon->Height();
    const QRect target(Dev(x, y), QSize(width, height));
    QPainter* p = Surface(target);
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (CanCombine()) {
        // The order matters. AND first blackens the target where the mask is black and keeps it
        // where the mask is white; XOR then puts the icon's colours on the black and leaves the
        // kept pixels alone where its own image is black.
        p->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p->drawImage(target, icon->AndImage());
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->drawImage(target, icon->XorImage());
    } else {
        // Without pixel combination: the opaque part only.
        QImage masked = icon->XorImage().convertToFormat(QImage::Format_ARGB32);
        const QImage& andImage = icon->AndImage();
        // A pixel whose mask is not black becomes transparent. The mask is read at the XOR image's
        // coordinates, so both images need the same size.
        for (int yy = 0; yy < masked.height(); ++yy)
            for (int xx = 0; xx < masked.width(); ++xx)
                if ((andImage.pixel(xx, yy) & 0xFFFFFFu) != 0)
                    masked.setPixel(xx, yy, 0);
        p->drawImage(target, masked);
    }
    p->restore();
    return true;
}
