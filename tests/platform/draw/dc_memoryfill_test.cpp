// A memory context's solid fills: whatever is drawn after them, the bitmap
// and every copy out of it hold the pixels an image context drawing the same
// calls at once holds.
#include "platform/draw/dc.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the same drawing calls through two kinds of context and compares the pixels. The scripts in
// kCases go once into a context on a plain QImage and once into a memory context holding a bitmap,
// both starting from the same picture. Further tests carry one bitmap through several contexts,
// hide a fill under a cover, and lay a bitmap over a painter's own image. Where pixels are
// compared, the target's context has been flushed or destroyed first.
constexpr int kW = 64, kH = 48;
constexpr COLORREF kSea = RGB(160, 200, 240);
constexpr COLORREF kLand = RGB(240, 230, 200);

// The picture depends on the seed alone, so a second call with the same seed gives the same
// pixels, and the tests rely on that. The arithmetic wraps modulo 2^32; the upper 24 bits become
// the colour.
QImage Noise(uint32_t seed)
{
    QImage image(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    return image;
}

// With a null pen a rectangle loses its right and bottom edge, so this fills x from l to r - 2 and
// y from t to b - 2: Land(dc, 0, 0, 30, 20) covers x 0..28 and y 0..18. The old brush and pen go
// back in before the local ones are destroyed.
void Land(CDC& dc, int l, int t, int r, int b)
{
    CBrush brush(kLand);
    CPen pen(PS_NULL, 0, 0);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Rectangle(l, t, r, b);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

struct Case {
    const char* name;
    std::function<void(CDC&)> draw;
};

const Case kCases[] = {
    {"fill only", [](CDC& dc) { dc.FillSolidRect(CRect{0, 0, kW, kH}, kSea); }},
    {"fill covered by one rectangle",
     [](CDC& dc) {
         dc.FillSolidRect(CRect{0, 0, kW, kH}, kSea);
         Land(dc, -10, -10, kW + 10, kH + 10);
     }},
    {"fill partly covered by rectangles, then lines",
     [](CDC& dc) {
         dc.FillSolidRect(CRect{4, 4, 60, 40}, kSea);
         Land(dc, 0, 0, 30, 20);
         // The first rectangle ends at x 28 and this one starts at 30, so the fill must still show
         // in column 29.
         Land(dc, 30, 0, 70, 20);
         Land(dc, 10, 25, 20, 35);
         CPen pen(PS_SOLID, 1, RGB(200, 0, 0));
         CPen* old = dc.SelectObject(&pen);
         const CPoint line[] = {{0, 0}, {63, 47}, {5, 40}, {50, 3}};
         dc.Polyline(line, 4);
         dc.SelectObject(old);
     }},
    {"fill cut into many pieces by small rectangles",
     [](CDC& dc) {
         dc.FillSolidRect(CRect{0, 0, kW, kH}, kSea);
         // Eight rows of eight rectangles, every second row shifted by 4: 64 pieces of 3 by 2
         // pixels.
         for (int y = 0; y < kH; y += 6)
             for (int x = (y / 6) % 2 * 4; x < kW; x += 8)
                 Land(dc, x, y, x + 4, y + 3);
     }},
    {"fill, rectangle combined with the pixels under it",
     [](CDC& dc) {
         dc.FillSolidRect(CRect{0, 0, kW, kH}, kSea);
         // XOR reads the destination, so the fill must count as already there: kLand over kSea
         // gives RGB(80, 46, 56).
         dc.SetROP2(R2_XORPEN);
         Land(dc, 8, 8, 40, 30);
         dc.SetROP2(R2_COPYPEN);
         Land(dc, 20, 20, 60, 44);
     }},
    {"fills under a clip, then a polygon and text",
     [](CDC& dc) {
         dc.IntersectClipRect(CRect{10, 5, 50, 45});
         dc.FillSolidRect(CRect{0, 0, kW, kH}, kSea);
         dc.FillSolidRect(CRect{20, 0, 30, kH}, kLand);
         CBrush brush(RGB(0, 128, 0));
         CBrush* old = dc.SelectObject(&brush);
         const CPoint area[] = {{12, 10}, {40, 12}, {30, 40}};
         dc.Polygon(area, 3);
         dc.SelectObject(old);
         dc.SetBkMode(TRANSPARENT);
         dc.TextOut(14, 20, "AB");
     }},
    {"fill joined by rectangles of its colour, a figure in one corner",
     [](CDC& dc) {
         dc.FillSolidRect(CRect{0, 0, kW, kH}, kSea);
         CBrush brush(kSea);
         CPen pen(PS_SOLID, 1, kSea);
         CBrush* oldBrush = dc.SelectObject(&brush);
         CPen* oldPen = dc.SelectObject(&pen);
         dc.Rectangle(3, 3, 40, 30);
         dc.Rectangle(20, 10, 64, 48);
         dc.SelectObject(oldBrush);
         dc.SelectObject(oldPen);
         const CPoint area[] = {{50, 36}, {62, 40}, {55, 46}};
         dc.Polygon(area, 3);
         Land(dc, 33, 1, 35, 47);
     }},
    {"fill over whole and part tiles of another, then lines across tiles",
     [](CDC& dc) {
         dc.FillSolidRect(CRect{0, 0, kW, kH}, kSea);
         dc.FillSolidRect(CRect{0, 0, 32, 32}, kLand);
         dc.FillSolidRect(CRect{35, 5, 60, 45}, kLand);
         dc.FillSolidRect(CRect{-5, 40, 70, 60}, RGB(10, 20, 30));
         dc.MoveTo(0, 31);
         dc.LineTo(63, 33);
         dc.MoveTo(40, 0);
         dc.LineTo(40, 47);
         dc.SetPixel(10, 40, RGB(255, 0, 0));
     }},
    {"fills, then text, a pattern rectangle and an ellipse",
     [](CDC& dc) {
         dc.FillSolidRect(CRect{0, 0, kW, kH}, kSea);
         dc.FillSolidRect(CRect{8, 8, 56, 40}, kLand);
         // In opaque mode the text cell and the gaps of the hatch take the yellow background
         // colour, so both paint more than their glyphs and lines.
         dc.SetBkMode(OPAQUE);
         dc.SetBkColor(RGB(255, 255, 0));
         dc.TextOut(30, 30, "Ab");
         CBrush hatch(HS_CROSS, RGB(0, 0, 255));
         CBrush* old = dc.SelectObject(&hatch);
         dc.Rectangle(2, 2, 20, 20);
         dc.Ellipse(40, 2, 62, 24);
         dc.SelectObject(old);
         dc.InvertRect(CRect{0, 44, 64, 48});
     }},
    {"fill cut by more small drawings than it waits for, then filled over",
     [](CDC& dc) {
         dc.FillSolidRect(CRect{0, 0, kW, kH}, kSea);
         // The steps 37 and 23 scatter the start points without a random source: i = 1 gives (37,
         // 23), i = 2 gives (10, 46). The rectangle after the line of i = 40 covers part of the
         // lines before it.
         for (int i = 0; i < 90; ++i) {
             const int x = (i * 37) % kW, y = (i * 23) % kH;
             dc.MoveTo(x, y);
             dc.LineTo(x + 3, y + 1);
             if (i == 40)
                 Land(dc, 0, 0, 40, 40);
         }
         dc.FillSolidRect(CRect{5, 5, 60, 20}, kSea);
         Land(dc, 20, 30, 64, 48);
     }},
    {"fill read back, then filled again",
     [](CDC& dc) {
         dc.FillSolidRect(CRect{0, 0, kW, kH}, kSea);
         // Reading a pixel must see the fill although nothing has been drawn since. The checks run
         // on whichever kind of context the script is given.
         EXPECT_EQ(dc.GetPixel(3, 3), kSea);
         dc.FillSolidRect(CRect{0, 0, 20, 20}, kLand);
         EXPECT_EQ(dc.GetPixel(3, 3), kLand);
         EXPECT_EQ(dc.GetPixel(30, 30), kSea);
     }},
};

// Three copies are taken from the script's bitmap and, by the same calls, from a bitmap made of
// the finished image. A difference between them therefore points to what the source held, not to
// how the blit works.
TEST(DcMemoryFill, BitmapAndCopiesHoldWhatDrawingAtOnceGives)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // At once: an image context.
        QImage expected = Noise(1);
        {
            CDC dc(expected);
            c.draw(dc);
            dc.Flush();
        }
        CBitmap expectedBitmap;
        ASSERT_TRUE(expectedBitmap.CreateFromImage(expected));

        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateFromImage(Noise(1)));
        // The targets have other seeds than the source, so a pixel that was not copied stands out.
        QImage copied = Noise(2), stretched = Noise(3), mirrored = Noise(4);
        QImage copiedExpected = copied, stretchedExpected = stretched, mirroredExpected = mirrored;
        {
            CDC memory;
            ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
            memory.SelectObject(&bitmap);
            c.draw(memory);
            CDC reference;
            ASSERT_TRUE(reference.CreateCompatibleDC(nullptr));
            reference.SelectObject(&expectedBitmap);
            // Copies out while the memory context still holds the bitmap.
            for (auto [source, a, b, m] : {std::tuple{&memory, &copied, &stretched, &mirrored},
                                            std::tuple{&reference, &copiedExpected, &stretchedExpected, &mirroredExpected}}) {
                CDC one(*a), two(*b), three(*m);
                // 60 by 42 pixels go from (1, 1) to (2, 3), which leaves a margin of the target's
                // noise on every side.
                one.BitBlt(2, 3, kW - 4, kH - 6, source, 1, 1, SRCCOPY);
                two.StretchBlt(0, 0, kW, kH, source, 16, 12, 20, 15, SRCCOPY);
                // A negative width mirrors: the copy starts at the right edge, kW, and runs left
                // over the full width.
                three.StretchBlt(kW, 0, -kW, kH, source, 0, 0, kW, kH, SRCCOPY);
                one.Flush();
                two.Flush();
                three.Flush();
            }
        }
        EXPECT_EQ(copied, copiedExpected);
        EXPECT_EQ(stretched, stretchedExpected);
        EXPECT_EQ(mirrored, mirroredExpected);
        // Read after the memory context is gone: the bitmap itself, not only the copies, must hold
        // the finished picture.
        EXPECT_EQ(bitmap.Image(), expected);
    }
}

TEST(DcMemoryFill, APendingFillStaysWithTheBitmapBetweenContexts)
{
    // Filled in one context, deselected, drawn over in another, copied out
    // of a third: as if every call had been drawn at once.
    QImage expected = Noise(7);
    {
        CDC dc(expected);
        dc.FillSolidRect(CRect{0, 0, kW, kH}, kSea);
        Land(dc, 10, 10, 50, 40);
        dc.MoveTo(0, 0);
        dc.LineTo(63, 47);
        dc.Flush();
    }
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromImage(Noise(7)));
    {
        CDC first;
        ASSERT_TRUE(first.CreateCompatibleDC(nullptr));
        first.SelectObject(&bitmap);
        // The context ends here with the bitmap still selected, and the fill must outlive it.
        first.FillSolidRect(CRect{0, 0, kW, kH}, kSea);
    }
    {
        CDC second;
        ASSERT_TRUE(second.CreateCompatibleDC(nullptr));
        second.SelectObject(&bitmap);
        Land(second, 10, 10, 50, 40);
        second.MoveTo(0, 0);
        second.LineTo(63, 47);
    }
    QImage out = Noise(8), outExpected = Noise(8);
    {
        CDC third;
        ASSERT_TRUE(third.CreateCompatibleDC(nullptr));
        third.SelectObject(&bitmap);
        CDC dc(out);
        dc.BitBlt(0, 0, kW, kH, &third, 0, 0, SRCCOPY);
        dc.Flush();
    }
    {
        CDC dc(outExpected);
        CBitmap reference;
        ASSERT_TRUE(reference.CreateFromImage(expected));
        CDC source;
        ASSERT_TRUE(source.CreateCompatibleDC(nullptr));
        source.SelectObject(&reference);
        dc.BitBlt(0, 0, kW, kH, &source, 0, 0, SRCCOPY);
        dc.Flush();
    }
    EXPECT_EQ(out, outExpected);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(bitmap.Image(), expected);
}

TEST(DcMemoryFill, AFillOfTheWholeBitmapThenCoveredCopiesAsItsCover)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromImage(Noise(5)));
    QImage out = Noise(6);
    {
        CDC memory;
        ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
        memory.SelectObject(&bitmap);
        // Logical (100, 200) becomes device (0, 0), so the fill below covers exactly the 64 by 48
        // bitmap and the rectangle after it reaches at least 10 pixels past every side.
        memory.SetViewportOrg(-100, -200);
        memory.FillSolidRect(CRect{100, 200, 100 + kW, 200 + kH}, kSea);
        Land(memory, 90, 190, 200, 300);
        memory.SetViewportOrg(0, 0);
        CDC dc(out);
        dc.IntersectClipRect(CRect{0, 0, kW / 2, kH});
        dc.BitBlt(0, 0, kW, kH, &memory, 0, 0, SRCCOPY);
        dc.Flush();
        // The second half is outside the target's clip.
        EXPECT_EQ(out.pixel(kW / 2 - 1, kH - 1), qRgb(240, 230, 200));
        // x 32 is the first column outside the clip, so the target keeps its noise there.
        EXPECT_EQ(out.pixel(kW / 2, 0), Noise(6).pixel(kW / 2, 0));
    }
    QImage land(kW, kH, QImage::Format_RGB32);
    land.fill(qRgb(240, 230, 200));
    EXPECT_EQ(bitmap.Image().convertToFormat(QImage::Format_RGB32), land);
}

}  // namespace

namespace {

// The paint of a window: a memory context over a bitmap of the clip box,
// copied back to the box.
void PaintThroughBitmap(CDC& target, CBitmap& bitmap, const CRect& box, const std::function<void(CDC&)>& draw)
{
    CDC memory;
    // ASSERT_TRUE returns from this helper only; the calling test goes on.
    ASSERT_TRUE(memory.CreateCompatibleDC(&target));
    CBitmap* old = memory.SelectObject(&bitmap);
    draw(memory);
    // For a bitmap over the target, source and destination are the same pixels, and the copy must
    // leave them as they are.
    target.BitBlt(box.left, box.top, box.Width(), box.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

}  // namespace

// Over a painter on an image (as a window's backing store, at an offset),
// the bitmap is the target's own pixels: the paint gives what a bitmap of
// its own copied out gives, and nothing outside the box changes.
TEST(DcMemoryFill, ABitmapOverThePaintersImageGivesWhatACopyGives)
{
    // With the painter's offset of (3, 2) the box lies at x 9..72 and y 7..54 of the 76 by 58
    // image, which leaves a border on all sides where stray drawing would show.
    const CRect box{6, 5, 6 + kW, 5 + kH};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            QImage expected = QImage(kW + 12, kH + 10, format), actual;
            expected.fill(0xFF102030u);
            actual = expected.copy();
            bool over = false;
            for (QImage* image : {&expected, &actual}) {
                // Destruction runs backwards: the bitmap goes first, then the context, then the
                // painter, so a bitmap over the image does not outlive what it draws on.
                QPainter painter(image);
                painter.translate(3, 2);  // the window's place in its backing store
                CDC target(painter);
                CBitmap bitmap;
                if (image == &actual)
                    over = bitmap.CreateOverTarget(&target, box);
                else
                    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&target, box.Width(), box.Height()));
                EXPECT_EQ(bitmap.IsOverTarget(), image == &actual);
                PaintThroughBitmap(target, bitmap, box, [&](CDC& dc) { c.draw(dc); });
            }
            EXPECT_TRUE(over);
            EXPECT_EQ(actual, expected);

        }
    }
}

TEST(DcMemoryFill, NoBitmapOverTargetsItCannotShareWith)
{
    const CRect box{4, 4, 40, 30};
    // The box fits into this 64 by 48, 32-bit image, so size and depth give no reason to refuse
    // until a set-up changes something.
    QImage image = Noise(6);
    CBitmap bitmap;
    {
        CDC memory;
        ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
        EXPECT_FALSE(bitmap.CreateOverTarget(&memory, box)) << "a memory context has no backing store";
    }
    struct Refused {
        const char* name;
        std::function<void(QPainter&)> setUp;
    };
    const Refused refused[] = {
        {"scaled", [](QPainter& p) { p.scale(2, 2); }},
        {"half-pixel offset", [](QPainter& p) { p.translate(0.5, 0); }},
        // A window's paint region of two rectangles: drawing between them
        // would show.
        {"paint region of two rectangles", [](QPainter& p) {
             // The box, x 4..39 and y 4..29, meets both rectangles, but the gap at x 20..29
             // belongs to neither.
             p.paintEngine()->setSystemClip(QRegion(0, 0, 20, 20) + QRegion(30, 10, 20, 20));
         }},
        {"clip that cuts the box", [](QPainter& p) { p.setClipRect(0, 0, 20, 20); }},
        {"box beyond the image", [](QPainter& p) { p.translate(40, 0); }},
    };
    for (const Refused& r : refused) {
        // A new painter for each entry keeps one set-up from leaking into the next.
        QPainter painter(&image);
        r.setUp(painter);
        CDC target(painter);
        EXPECT_FALSE(bitmap.CreateOverTarget(&target, box)) << r.name;
    }
    QImage mono(64, 48, QImage::Format_Mono);
    QPainter painter(&mono);
    CDC target(painter);
    EXPECT_FALSE(bitmap.CreateOverTarget(&target, box)) << "not 32-bit";
}
