#pragma once
#include "platform/base/geometry.h"
#include "platform/draw/gdiobject.h"

#include <QImage>
#include <memory>

class CDC;

struct BITMAP {
    int32_t bmType = 0;
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmWidthBytes = 0;
    uint16_t bmPlanes = 1;
    uint16_t bmBitsPixel = 0;
};

// A bitmap: a colour image (QImage::Format_RGB32) or a monochrome one
// (QImage::Format_Mono, index 0 black, 1 white). Drawn into a colour target,
// monochrome bit 0 takes the text colour and bit 1 the background colour.
class CBitmap : public CGdiObject {
public:
    CBitmap() = default;

    // Monochrome (1 plane, 1 bit per pixel) or 32-bit colour; rows of the bits
    // are padded to 16 bits as the GDI's device-dependent bitmaps. bits may be
    // null (a cleared bitmap). Widths and heights above 32767 are refused.
    bool CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits);
    // A colour bitmap of the size given, filled white.
    bool CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Takes a copy of an image; a monochrome image stays monochrome.
    bool CreateFromImage(const QImage& image);

    Kind GetKind() const override { return Kind::Bitmap; }
    bool IsCreated() const override { return m_image && !m_image->isNull(); }
    void DeleteObject() override { m_image.reset(); }

    int GetBitmap(BITMAP* info) const;
    CSize GetBitmapDimension() const { return {Image().width(), Image().height()}; }
    bool IsMonochrome() const { return Image().format() == QImage::Format_Mono; }

    const QImage& Image() const;
    QImage& Image();
    // The pixels, shared with a memory context the bitmap is selected into, so
    // that deleting the bitmap first leaves the context nothing dangling.
    const std::shared_ptr<QImage>& SharedImage() const { return m_image; }

private:
    std::shared_ptr<QImage> m_image;
};
