// Paint-only updates: overlay state drawn by each paint matches what drawing
// at once into the window gave, and every change names the area to repaint.
#include "platform/draw/dcoverlay.h"

#include <gtest/gtest.h>

namespace {

QImage Scene(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) % 256));
    return image;
}

// A full paint: the content, then the overlay; or only the band of clip.
QImage Paint(const CDCOverlay& overlay, const QImage& previous, const CRect* clip)
{
    QImage image = previous;
    {
        const QImage content = Scene(previous.width(), previous.height());
        CDC dc(image);
        if (clip)
            dc.SetClipBox(*clip);
        CRect box;
        dc.GetClipBox(&box);
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const QRgb c = content.pixel(x, y);
                dc.SetPixel(x, y, RGB(qRed(c), qGreen(c), qBlue(c)));
            }
        overlay.Paint(dc);
    }
    return image;
}

TEST(DcOverlay, TogglesDrawLikeImmediateInversionAndRepaintOnlyTheirArea)
{
    const int w = 40, h = 30;
    // What drawing at once into the window gave.
    QImage immediate = Scene(w, h);
    {
        CDC dc(immediate);
        dc.DrawFocusRect({2, 3, 20, 15});
        dc.InvertRect({10, 10, 30, 25});
        dc.DrawFocusRect({5, 5, 35, 28});
        dc.DrawFocusRect({2, 3, 20, 15});  // drawn again: taken away
    }

    CDCOverlay overlay;
    QImage window = Paint(overlay, Scene(w, h), nullptr);
    const CRect changes[] = {
        overlay.ToggleFocusRect({2, 3, 20, 15}),
        overlay.ToggleInvertRect({10, 10, 30, 25}),
        overlay.ToggleFocusRect({5, 5, 35, 28}),
        overlay.ToggleFocusRect({2, 3, 20, 15}),
    };
    EXPECT_EQ(changes[0], (CRect{2, 3, 20, 15}));
    EXPECT_EQ(changes[3], (CRect{2, 3, 20, 15}));
    EXPECT_FALSE(overlay.IsShown("focus:2,3,20,15"));
    for (const CRect& area : changes)
        window = Paint(overlay, window, &area);  // each change repaints its own area only
    EXPECT_EQ(window, immediate);
    EXPECT_EQ(Paint(overlay, Scene(w, h), nullptr), immediate);  // and a fresh full paint agrees

    EXPECT_EQ(overlay.Clear(), (CRect{5, 5, 35, 28}));
    EXPECT_TRUE(overlay.IsEmpty());
}

TEST(DcOverlay, ShowReplacesAndReportsBothAreas)
{
    CDCOverlay overlay;
    const auto band = [](CRect r) { return [r](CDC& dc) { dc.DrawFocusRect(r); }; };
    EXPECT_EQ(overlay.Show("band", {0, 0, 10, 10}, band({0, 0, 10, 10})), (CRect{0, 0, 10, 10}));
    EXPECT_EQ(overlay.Show("band", {20, 5, 30, 8}, band({20, 5, 30, 8})), (CRect{0, 0, 30, 10}));
    EXPECT_EQ(overlay.Hide("band"), (CRect{20, 5, 30, 8}));
    EXPECT_TRUE(overlay.Hide("band").IsRectEmpty());
}

}  // namespace
