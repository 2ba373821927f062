/*
 * Renders colour, pattern and line previews into bitmaps and checks single pixels on both sides of
 * the expected edges. The drawing area is the client size less four pixels at each side, right and
 * bottom exclusive, and a zero width or an unknown pattern number gives a null pointer.
 */
#include "mapengine/dialogs/swatches.h"

#include <QWidget>
#include <gtest/gtest.h>

#include "mapengine/dialogs/fillpatterns.h"
#include "platform/draw/pen.h"
#include "platform/framework/wnd.h"

namespace {

// Repacks Qt's pixel with red in the low byte, as COLORREF has it, so 0x0000FF means pure red in
// these tests.
COLORREF At(const CBitmap& b, int x, int y)
{
    const QRgb p = b.Image().pixel(x, y);
    return static_cast<COLORREF>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

}  // namespace

TEST(Swatches, ColourFillsTheClientRectangleInsetByFour)
{
    CWnd button;
    ASSERT_TRUE(button.Attach(new QWidget));
    // A 20 by 12 client leaves x 4 to 15 and y 4 to 7 for the colour.
    button.Widget()->resize(20, 12);
    auto swatch = MakeColorSwatchBitmap(&button, 0x0000FF);
    ASSERT_TRUE(swatch);
    EXPECT_EQ(swatch->GetBitmapDimension().cx, 20);
    EXPECT_EQ(swatch->GetBitmapDimension().cy, 12);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(At(*swatch, 3, 3), face);
    EXPECT_EQ(At(*swatch, 4, 4), 0x0000FFu);
    EXPECT_EQ(At(*swatch, 15, 7), 0x0000FFu);
    EXPECT_EQ(At(*swatch, 16, 7), face);
    EXPECT_EQ(At(*swatch, 15, 8), face);
    EXPECT_EQ(MakeColorSwatch(CSize(0, 5), 0), nullptr);
}

TEST(Swatches, PatternIsOpaqueBlackOnWhiteInTheScreensPhase)
{
    auto swatch = MakePatternSwatch(CSize(24, 24), kFirstPatternResource + 0);  // 88 00 22 00
    ASSERT_TRUE(swatch);
    // Bit 7 is the leftmost pixel and the four bytes repeat downwards: (4,4) meets 0x88 at bit 3
    // and (6,6) meets 0x22 at bit 1, so both are black.
    const struct {
        int x, y;
        COLORREF color;
    } pixels[] = {
        {4, 4, 0x000000},  {5, 4, 0xFFFFFF}, {4, 5, 0xFFFFFF},  {6, 6, 0x000000},
        {8, 8, 0x000000},  {12, 12, 0x000000}, {19, 19, 0xFFFFFF}, {3, 3, GetSysColor(COLOR_BTNFACE)},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(At(*swatch, p.x, p.y), p.color) << p.x << "," << p.y;
    auto empty = MakePatternSwatch(CSize(12, 12), kFirstPatternResource + 4);
    auto solid = MakePatternSwatch(CSize(12, 12), kFirstPatternResource + 11);
    EXPECT_EQ(At(*empty, 5, 5), 0xFFFFFFu);
    EXPECT_EQ(At(*solid, 5, 5), 0x000000u);
    EXPECT_EQ(MakePatternSwatch(CSize(12, 12), 233), nullptr);
}

TEST(Swatches, LineRunsFromTwoRightOfTheInsetToThreeLeftOfItsEnd)
{
    auto swatch = MakeLineSwatch(CSize(40, 12), PS_SOLID, 0);
    ASSERT_TRUE(swatch);
    // The inset leaves x 4 to 35, so the line covers 6 to 32.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(At(*swatch, 5, 6), face);
    EXPECT_EQ(At(*swatch, 6, 6), 0u);
    EXPECT_EQ(At(*swatch, 32, 6), 0u);
    EXPECT_EQ(At(*swatch, 33, 6), face);
    EXPECT_EQ(At(*swatch, 10, 5), face);
    EXPECT_EQ(At(*swatch, 10, 7), face);
    // Three pixels about row 6 reach rows 5 to 7.
    auto wide = MakeLineSwatch(CSize(40, 12), PS_INSIDEFRAME, 3);
    EXPECT_EQ(At(*wide, 10, 5), 0u);
    EXPECT_EQ(At(*wide, 10, 7), 0u);
}
