#pragma once
#include "platform/base/geometry.h"
#include "platform/draw/gdiobject.h"

#include <QImage>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
    // A colour bitmap of rect's size whose pixels are the target's own at
    // rect (logical), when the target paints straight into an off-screen
    // image: drawing into it changes those pixels as a copy there would, and
    // the copy to the same place only writes what still waits. False (and
    // nothing made) for any other target. The bitmap must be deleted before
    // the target ends.
    bool CreateOverTarget(CDC* target, const CRect& rect);
    // The bitmap's pixels are those of a target at its place.
    bool IsOverTarget() const { return m_pixels && m_pixels->overTarget; }

    Kind GetKind() const override { return Kind::Bitmap; }
    bool IsCreated() const override { return m_pixels && !m_pixels->image.isNull(); }
    void DeleteObject() override { m_pixels.reset(); }

    int GetBitmap(BITMAP* info) const;
    CSize GetBitmapDimension() const;
    bool IsMonochrome() const;

    // The pixels, with any fill still waiting written into them.
    const QImage& Image() const;
    QImage& Image();

    // The pixels of a colour bitmap and the solid fills that a memory context
    // has not written into them yet: they are written where the pixels are
    // read or drawn over, and a copy out of the bitmap fills its target where
    // they still wait instead of copying. Shared with a memory context the
    // bitmap is selected into, so that deleting the bitmap first leaves the
    // context nothing dangling.
    struct Pixels {
        // Within area, each tile of kTile x kTile pixels (counted from area's
        // top-left corner) is either written (0) or all of one colour that
        // waits (0xFFRRGGBB).
        struct Pending {
            QRect area;
            int columns = 0;
            int rows = 0;
            std::vector<QRgb> tiles;
            int waiting = 0;
            int cuts = 0;  // drawings that wrote part of it
        };
        static constexpr int kTile = 32;
        // Many small drawings over a fill cost more in tiles than they save:
        // after this many cuts the rest is written whole.
        static constexpr int kMaxCuts = 64;
        QImage image;
        std::optional<Pending> pending;
        bool overTarget = false;  // image shares a target's pixels

        // Writes what waits where it meets touched (everything without it).
        void WritePending();
        void WritePending(const QRect& touched);
        // An opaque fill of area (within the image, 32-bit pixels): held back
        // where it covers whole tiles of a pending fill or starts one (start),
        // written at once elsewhere.
        void Fill(const QRect& area, QRgb color, bool start);
        // The parts of read (within the image) as pending colours and as pixels to copy.
        void Split(const QRect& read, std::vector<std::pair<QRect, QRgb>>* filled, std::vector<QRect>* copied) const;

    private:
        QRect TileRect(int column, int row) const;
        void WriteTile(int index);
        void WriteRect(const QRect& rect, QRgb color);
        // Writes the waiting tiles that meet part (within area); true when any did.
        bool WriteTiles(const QRect& part);
        // After a drawing wrote part of the fill.
        void Cut();
    };
    const std::shared_ptr<Pixels>& SharedPixels() const { return m_pixels; }

private:
    std::shared_ptr<Pixels> m_pixels;
};
