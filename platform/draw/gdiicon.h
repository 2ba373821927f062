#pragma once
#include <QImage>

// An icon as the GDI draws it: the screen is ANDed with the mask, then XORed
// with the colour image. A monochrome icon has no colour image and a mask
// twice as high as wide (AND half on top, XOR half below).
class CIcon {
public:
    CIcon() = default;
    // mask: Format_Mono, 1 keeps the screen; color: any format, or null.
    CIcon(QImage mask, QImage color);
    // From an image with alpha: transparent pixels keep the screen.
    static CIcon FromImage(const QImage& image);

    bool IsNull() const { return m_mask.isNull(); }
    int Width() const { return m_mask.width(); }
    int Height() const { return m_color.isNull() ? m_mask.height() / 2 : m_mask.height(); }
    bool IsMonochrome() const { return m_color.isNull(); }

    // The AND and XOR images, both Format_RGB32 of the icon's size.
    const QImage& AndImage() const { return m_and; }
    const QImage& XorImage() const { return m_xor; }
    const QImage& Mask() const { return m_mask; }
    const QImage& Color() const { return m_color; }

private:
    QImage m_mask;
    QImage m_color;
    QImage m_and;
    QImage m_xor;
};
