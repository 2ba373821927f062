/*
 * Prepares an icon's AND and XOR images once, in the constructor. MonoOf first brings the mask to
 * index 0 black and 1 white, which BlackWhite relies on because it reads raw bits. FromImage
 * splits an alpha image into mask and colour and goes through the same constructor.
 */
#include "platform/draw/gdiicon.h"

namespace {

// Expands height rows, starting at top, to white for 1 and black for 0. Pixel 10 is in byte 1,
// shifted down by 5.
QImage BlackWhite(const QImage& mono, int top, int height)
{
    // Format_Mono: the first pixel in the top bit of each byte.
    QImage out(mono.width(), height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar* bits = mono.constScanLine(top + y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < mono.width(); ++x)
            line[x] = (bits[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return out;
}

QImage MonoOf(const QImage& image)
{
    QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    // Flipping the bits swaps the two indices, so the picture looks the same under the table set
    // next.
    if (mono.colorCount() == 2 && qGray(mono.color(0)) > qGray(mono.color(1)))
        mono.invertPixels();
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return mono;
}

}  // namespace

CIcon::CIcon(QImage mask, QImage color)
{
    if (mask.isNull())
        return;
    m_mask = MonoOf(mask);
    if (!color.isNull()) {
        m_color = color.convertToFormat(QImage::Format_RGB32);
        // The AND and XOR images must match in size, and the mask decides it.
        if (m_color.size() != m_mask.size())
            m_color = m_color.scaled(m_mask.size());
        m_and = BlackWhite(m_mask, 0, m_mask.height());
        m_xor = m_color;
    } else {
        if (m_mask.height() < 2)
            return;
        // With an odd height the last row belongs to neither half.
        const int half = m_mask.height() / 2;
        m_and = BlackWhite(m_mask, 0, half);
        m_xor = BlackWhite(m_mask, half, half);
    }
}

CIcon CIcon::FromImage(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage mask(argb.width(), argb.height(), QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    QImage color(argb.width(), argb.height(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(color.scanLine(y));
        uchar* bits = mask.scanLine(y);  // Format_Mono: the first pixel in the top bit
        for (int x = 0; x < argb.width(); ++x) {
            // Alpha 127 keeps the screen, 128 is drawn opaque.
            const bool transparent = qAlpha(src[x]) < 128;
            if (transparent)
                bits[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
            // Black under a transparent pixel makes the XOR step leave the screen unchanged.
            dst[x] = transparent ? 0xFF000000u : (src[x] | 0xFF000000u);
        }
    }
    return CIcon(mask, color);
}
