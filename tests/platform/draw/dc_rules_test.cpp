// Pixel rules of the drawing context, checked on images pixel by pixel.
#include "platform/draw/dc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Draws small figures on little images and reads the pixels back, so that each rule is pinned to
// exact coordinates: which edges a figure leaves out, where a wide pen lies, how dashes, raster
// operations, hatches, the viewport and clipping behave. White or Noise makes most backgrounds,
// and At, Row and Column turn pixels into colours or strings to compare. An image is read only
// after its context's block has closed or Flush was called, and new tests need to keep that order.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

QImage White(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    return image;
}

// Drops the alpha and reorders the channels: QRgb keeps red in the highest colour byte, COLORREF
// in the lowest. qRgb(1, 2, 3) is 0xFF010203 and comes back as 0x00030201, so the result compares
// with RGB() values but not with raw pixels.
COLORREF At(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Row y from x0 to x1 (exclusive): '#' where the pixel is c, '.' where white, '?' otherwise.
std::string Row(const QImage& image, int y, int x0, int x1, COLORREF c)
{
    std::string s;
    for (int x = x0; x < x1; ++x) {
        const COLORREF p = At(image, x, y);
        s += p == c ? '#' : p == kWhite ? '.' : '?';
    }
    return s;
}

// The same marks as Row, going down column x from y0 to y1, which is left out.
std::string Column(const QImage& image, int x, int y0, int y1, COLORREF c)
{
    std::string s;
    for (int y = y0; y < y1; ++y) {
        const COLORREF p = At(image, x, y);
        s += p == c ? '#' : p == kWhite ? '.' : '?';
    }
    return s;
}

// A background where every pixel differs from its neighbours.
QImage Noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    uint32_t v = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            v = v * 1103515245u + 12345u;
            image.setPixel(x, y, 0xFF000000u | (v >> 8));
        }
    return image;
}

TEST(DcRules, RectangleLeavesOutRightAndBottomEdges)
{
    QImage image = White(20, 20);
    {
        CDC dc(image);
        // Pen and brush are declared after dc, so they are destroyed before it while still
        // selected. SelectObjectHandsBackThePreviousObject checks that a context can go on drawing
        // with a pen that is already gone.
        CPen pen(PS_SOLID, 1, kRed);
        CBrush brush(kBlue);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.Rectangle(2, 3, 10, 8);
    }
    EXPECT_EQ(Row(image, 3, 0, 12, kRed), "..########..");   // top edge: x 2..9
    EXPECT_EQ(Row(image, 7, 0, 12, kRed), "..########..");   // bottom edge on y 7
    EXPECT_EQ(Row(image, 8, 0, 12, kRed), "............");   // y 8 left out
    EXPECT_EQ(Row(image, 5, 0, 12, kBlue), "..?######?..");  // interior 3..8 within the pen
    EXPECT_EQ(At(image, 2, 5), kRed);
    EXPECT_EQ(At(image, 9, 5), kRed);
    EXPECT_EQ(At(image, 10, 5), kWhite);
}

TEST(DcRules, NullPenMakesTheFillOnePixelSmaller)
{
    QImage image = White(20, 20);
    {
        CDC dc(image);
        CBrush brush(kBlue);
        dc.SelectStockObject(NULL_PEN);
        dc.SelectObject(&brush);
        dc.Rectangle(2, 3, 10, 8);
        // Without a pen the ellipse loses the same two edges: of x 2..9 and y 10..17, column 9 and
        // the bottom point at y 17 stay white.
        dc.Ellipse(2, 10, 10, 18);
    }
    EXPECT_EQ(Row(image, 3, 0, 12, kBlue), "..#######...");  // 2..8
    EXPECT_EQ(Column(image, 5, 0, 9, kBlue), "...####..");   // 3..6
    for (int y = 9; y < 20; ++y)
        EXPECT_EQ(At(image, 9, y), kWhite) << y;
    EXPECT_EQ(At(image, 5, 17), kWhite);
}

TEST(DcRules, InsideFramePenStaysInsideTheFigure)
{
    QImage image = White(30, 30);
    {
        CDC dc(image);
        CPen pen(PS_INSIDEFRAME, 3, kRed);
        dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        // The figure spans x 4..19 and y 4..13, and the full pen width goes inward from there:
        // columns 4..6 and 17..19, rows 4..6 and 11..13.
        dc.Rectangle(4, 4, 20, 14);
    }
    EXPECT_EQ(Row(image, 8, 0, 24, kRed), "....###..........###....");
    EXPECT_EQ(Column(image, 10, 0, 18, kRed), "....###....###....");
}

TEST(DcRules, CentredWidePenGrowsTheFrame)
{
    QImage image = White(30, 30);
    {
        CDC dc(image);
        CPen pen(PS_SOLID, 3, kRed);
        dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        // The same figure as with the inside-frame pen, but the frame now covers x 3..5 and
        // 18..20, one pixel beyond the figure on each side.
        dc.Rectangle(4, 4, 20, 14);
    }
    // Centred on the one-pixel frame at x 4 and 19.
    EXPECT_EQ(Row(image, 8, 0, 24, kRed), "...###............###...");
}

TEST(DcRules, EllipseLeavesOutRightAndBottomEdges)
{
    QImage image = White(30, 30);
    {
        CDC dc(image);
        CPen pen(PS_SOLID, 1, kRed);
        dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Ellipse(3, 4, 19, 14);
    }
    EXPECT_EQ(At(image, 3, 9), kRed);   // left edge drawn
    EXPECT_EQ(At(image, 18, 9), kRed);  // right edge on x 18
    EXPECT_EQ(At(image, 11, 4), kRed);  // top edge drawn
    EXPECT_EQ(At(image, 11, 13), kRed); // bottom edge on y 13
    EXPECT_EQ(Column(image, 19, 0, 30, kRed), std::string(30, '.'));
    EXPECT_EQ(Row(image, 14, 0, 30, kRed), std::string(30, '.'));
    EXPECT_EQ(Column(image, 2, 0, 30, kRed), std::string(30, '.'));
}

struct LineCase {
    const char* name;
    CPoint from, to;
    std::vector<CPoint> drawn;
    CPoint leftOut;
};

TEST(DcRules, LinesLeaveOutTheirLastPixel)
{
    const LineCase cases[] = {
        {"right", {1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, {5, 1}},
        {"left", {5, 1}, {1, 1}, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}, {1, 1}},
        {"down", {2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}, {2, 3}},
        {"up", {2, 3}, {2, 0}, {{2, 3}, {2, 2}, {2, 1}}, {2, 0}},
        {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}, {3, 3}},
        {"back diagonal", {3, 3}, {0, 0}, {{3, 3}, {2, 2}, {1, 1}}, {0, 0}},
    };
    for (const LineCase& c : cases) {
        QImage image = White(8, 8);
        {
            CDC dc(image);
            dc.MoveTo(c.from);
            dc.LineTo(c.to);
        }
        // Counting black over the whole image, together with the list of expected points, rules
        // out a stray pixel anywhere, not only at the end point.
        int black = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                black += At(image, x, y) == kBlack;
        EXPECT_EQ(black, static_cast<int>(c.drawn.size())) << c.name;
        for (CPoint p : c.drawn)
            EXPECT_EQ(At(image, p.x, p.y), kBlack) << c.name << " " << p.x << "," << p.y;
        EXPECT_EQ(At(image, c.leftOut.x, c.leftOut.y), kWhite) << c.name;
    }
}

// White XOR white gives black, and a second pass over a pixel would turn it white again, so a
// joint drawn by both its segments would show as '.'. Each segment leaves out its last point and
// the next one starts there; the last segment leaves out (1, 1), which the first has drawn. That
// makes 4 times 7 pixels, each touched once.
TEST(DcRules, PolylineUnderXorDrawsEveryJointOnce)
{
    QImage image = White(12, 12);
    {
        CDC dc(image);
        CPen pen(PS_SOLID, 0, kWhite);
        dc.SelectObject(&pen);
        dc.SetROP2(R2_XORPEN);
        const CPoint points[] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}, {1, 1}};
        dc.Polyline(points, 5);
    }
    EXPECT_EQ(Row(image, 1, 0, 10, kBlack), ".########.");
    EXPECT_EQ(Row(image, 8, 0, 10, kBlack), ".########.");
    EXPECT_EQ(Column(image, 1, 0, 10, kBlack), ".########.");
}

struct DashCase {
    const char* name;
    int style;
    const char* row;  // 1-pixel line from x 0 to 40 at y 0; '#' pen, '-' background
};

TEST(DcRules, OnePixelStyledPensUseGdiDashLengths)
{
    const DashCase cases[] = {
        {"dash", PS_DASH, "##################------##################"},
        {"dot", PS_DOT, "###---###---###---###---###---###---###---"},
        {"dash dot", PS_DASHDOT, "#########------###------#########------###"},
        {"dash dot dot", PS_DASHDOTDOT, "#########---###---###---#########---###---"},
    };
    for (const DashCase& c : cases) {
        // The string sets the length: each of the four rows has 42 marks, so the line goes from x
        // 0 to 41 on y 1.
        const int n = static_cast<int>(std::string(c.row).size());
        for (int mode : {OPAQUE, TRANSPARENT}) {
            QImage image = White(n + 2, 3);
            {
                CDC dc(image);
                CPen pen(c.style, 1, kRed);
                dc.SelectObject(&pen);
                dc.SetBkMode(mode);
                dc.SetBkColor(kBlue);
                dc.MoveTo(0, 1);
                dc.LineTo(n, 1);
            }
            std::string expected = c.row;
            // Turns the table's marks into those of Row: a gap is '?' where opaque mode paints it
            // blue and '.' where transparent mode leaves it white.
            for (char& ch : expected)
                ch = ch == '#' ? '#' : mode == OPAQUE ? '?' : '.';
            EXPECT_EQ(Row(image, 1, 0, n, kRed), expected) << c.name << " mode " << mode;
            if (mode == OPAQUE) {
                // '?' only says neither red nor white, so the first gap pixel, x 18 for the dash,
                // is checked to be blue.
                const int gap = static_cast<int>(std::string(c.row).find('-'));
                EXPECT_EQ(At(image, gap, 1), kBlue) << c.name;
            }
        }
    }
}

TEST(DcRules, DashRhythmGoesOnAcrossLineTo)
{
    QImage image = White(40, 3);
    {
        CDC dc(image);
        CPen pen(PS_DASH, 1, kRed);
        dc.SelectObject(&pen);
        dc.SetBkMode(TRANSPARENT);
        dc.MoveTo(0, 1);
        dc.LineTo(10, 1);
        // PS_DASH goes 18 on, 6 off. The first line uses up 10 of the 18, so this one goes on with
        // 8 more, then the gap at x 18..23, then the next dash. A rhythm that began again at x 10
        // would run solid up to x 27.
        dc.LineTo(30, 1);
    }
    EXPECT_EQ(Row(image, 1, 0, 30, kRed), "##################......######");
}

TEST(DcRules, WideDashedPenIsSolidWithRoundCaps)
{
    QImage image = White(40, 20);
    {
        CDC dc(image);
        CPen pen(PS_DASH, 3, kRed);
        dc.SelectObject(&pen);
        dc.MoveTo(5, 10);
        dc.LineTo(35, 10);
    }
    for (int y = 9; y <= 11; ++y)
        EXPECT_EQ(Row(image, y, 5, 35, kRed), std::string(30, '#')) << y;
    EXPECT_EQ(At(image, 5, 7), kWhite);
    EXPECT_EQ(At(image, 35, 13), kWhite);

    QImage capped = White(40, 20);
    {
        CDC dc(capped);
        CPen pen(PS_SOLID, 7, kRed);
        dc.SelectObject(&pen);
        // The pen reaches 3.5 pixels from the line's ends. (32, 10) is 2 away from the end point
        // and is painted; (33, 13) is about 4.2 away and would be painted only by a square cap.
        dc.MoveTo(10, 10);
        dc.LineTo(30, 10);
    }
    EXPECT_EQ(At(capped, 32, 10), kRed);    // the cap reaches past the end point
    EXPECT_EQ(At(capped, 33, 13), kWhite);  // but is round, not square
    EXPECT_EQ(At(capped, 7, 10), kRed);
    EXPECT_EQ(At(capped, 7, 7), kWhite);
}

// Each figure drawn twice in XOR mode over a noisy background leaves every pixel as it was.
TEST(DcRules, XorDrawnTwiceRestoresEveryPixel)
{
    struct Figure {
        const char* name;
        int penStyle, penWidth, brush;  // brush: -1 null, else a hatch or BS_SOLID
        void (*draw)(CDC&);
    };
    const Figure figures[] = {
        {"rectangle inside frame 3", PS_INSIDEFRAME, 3, -1, [](CDC& dc) { dc.Rectangle(5, 6, 40, 30); }},
        {"filled rectangle", PS_SOLID, 1, BS_SOLID, [](CDC& dc) { dc.Rectangle(5, 6, 40, 30); }},
        {"ellipse with hatch", PS_SOLID, 1, HS_DIAGCROSS, [](CDC& dc) { dc.Ellipse(3, 2, 44, 37); }},
        {"wide ellipse", PS_INSIDEFRAME, 5, BS_SOLID, [](CDC& dc) { dc.Ellipse(3, 2, 44, 37); }},
        {"round rectangle", PS_SOLID, 2, BS_SOLID, [](CDC& dc) { dc.RoundRect(4, 4, 40, 30, 12, 10); }},
        {"polygon", PS_DOT, 1, BS_SOLID,
         [](CDC& dc) {
             const CPoint p[] = {{2, 2}, {45, 10}, {10, 38}, {30, 1}, {3, 30}};
             dc.Polygon(p, 5);
         }},
        {"wide polyline", PS_SOLID, 4, -1,
         [](CDC& dc) {
             const CPoint p[] = {{2, 2}, {45, 10}, {10, 38}, {30, 1}};
             dc.Polyline(p, 4);
         }},
        {"dashed lines", PS_DASHDOT, 1, -1,
         [](CDC& dc) {
             // Both passes must begin the dashes afresh at MoveTo. If the rhythm ran on, the
             // second pass would hit other pixels with the pen and the background would not come
             // back.
             dc.MoveTo(0, 0);
             dc.LineTo(47, 39);
             dc.LineTo(0, 20);
         }},
        {"focus rectangle", PS_SOLID, 1, -1, [](CDC& dc) { dc.DrawFocusRect({3, 3, 30, 21}); }},
        {"invert rectangle", PS_SOLID, 1, -1, [](CDC& dc) { dc.InvertRect({3, 3, 30, 21}); }},
        {"pattern blit", PS_SOLID, 1, HS_CROSS, [](CDC& dc) { dc.PatBlt(3, 3, 30, 21, PATINVERT); }},
    };
    const QImage background = Noise(48, 40);
    for (const Figure& f : figures) {
        QImage image = background;
        {
            CDC dc(image);
            CPen pen(f.penStyle, f.penWidth, RGB(200, 120, 40));
            CBrush brush;
            if (f.brush == BS_SOLID)
                brush.CreateSolidBrush(RGB(10, 200, 90));
            else if (f.brush >= 0)
                brush.CreateHatchBrush(f.brush, RGB(10, 200, 90));
            else
                brush.CreateNullBrush();
            dc.SelectObject(&pen);
            dc.SelectObject(&brush);
            dc.SetROP2(R2_XORPEN);
            dc.SetBkColor(RGB(30, 60, 90));
            f.draw(dc);
            // The image is read while dc is still alive, hence the flush. The check after it keeps
            // a figure that draws nothing at all from passing as restored.
            dc.Flush();
            EXPECT_NE(image, background) << f.name << " drew nothing";
            f.draw(dc);
        }
        EXPECT_EQ(image, background) << f.name;
    }
}

TEST(DcRules, MaskPenAndsPenAndFillIntoThePicture)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(qRgb(0x9C, 0xF0, 0x3F));
    {
        CDC dc(image);
        CPen pen(PS_INSIDEFRAME, 2, RGB(128, 128, 255));
        CBrush brush(RGB(0xFF, 0x0F, 0xFF));
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.SetROP2(R2_MASKPEN);
        // The 2-pixel frame covers x 2..3 and 16..17, the fill what lies within. Under the pen the
        // result is (0x80, 0x80, 0x3F); had the brush been ANDed in there as well, green would be
        // 0x80 & 0x0F = 0. So pen and fill must not overlap.
        dc.Rectangle(2, 2, 18, 18);
    }
    EXPECT_EQ(At(image, 2, 10), RGB(0x9C & 128, 0xF0 & 128, 0x3F & 255));
    EXPECT_EQ(At(image, 3, 10), RGB(0x9C & 128, 0xF0 & 128, 0x3F & 255));
    EXPECT_EQ(At(image, 10, 10), RGB(0x9C & 0xFF, 0xF0 & 0x0F, 0x3F & 0xFF));
    EXPECT_EQ(At(image, 1, 10), RGB(0x9C, 0xF0, 0x3F));
    EXPECT_EQ(At(image, 18, 10), RGB(0x9C, 0xF0, 0x3F));
}

// The other raster operations against their definitions, pixel by pixel.
TEST(DcRules, LineRasterOperationsFollowTheirDefinitions)
{
    struct Rop {
        int rop;
        uint32_t (*f)(uint32_t pen, uint32_t dst);
    };
    const Rop rops[] = {
        {R2_BLACK, [](uint32_t, uint32_t) { return 0u; }},
        {R2_NOTMERGEPEN, [](uint32_t p, uint32_t d) { return ~(p | d); }},
        {R2_MASKNOTPEN, [](uint32_t p, uint32_t d) { return ~p & d; }},
        {R2_NOTCOPYPEN, [](uint32_t p, uint32_t) { return ~p; }},
        {R2_MASKPENNOT, [](uint32_t p, uint32_t d) { return p & ~d; }},
        {R2_NOT, [](uint32_t, uint32_t d) { return ~d; }},
        {R2_XORPEN, [](uint32_t p, uint32_t d) { return p ^ d; }},
        {R2_NOTMASKPEN, [](uint32_t p, uint32_t d) { return ~(p & d); }},
        {R2_MASKPEN, [](uint32_t p, uint32_t d) { return p & d; }},
        {R2_NOTXORPEN, [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
        {R2_NOP, [](uint32_t, uint32_t d) { return d; }},
        {R2_MERGENOTPEN, [](uint32_t p, uint32_t d) { return ~p | d; }},
        {R2_COPYPEN, [](uint32_t p, uint32_t) { return p; }},
        {R2_MERGEPENNOT, [](uint32_t p, uint32_t d) { return p | ~d; }},
        {R2_MERGEPEN, [](uint32_t p, uint32_t d) { return p | d; }},
        {R2_WHITE, [](uint32_t, uint32_t) { return 0xFFFFFFu; }},
    };
    const COLORREF penColor = RGB(0x5A, 0xC3, 0x0F);
    const QImage background = Noise(16, 4);
    for (const Rop& r : rops) {
        for (bool figure : {false, true}) {
            QImage image = background;
            {
                CDC dc(image);
                CPen pen(PS_SOLID, 1, penColor);
                CBrush brush(penColor);
                dc.SelectObject(&pen);
                dc.SelectObject(&brush);
                dc.SetROP2(r.rop);
                if (figure) {
                    const CPoint p[] = {{0, 1}, {16, 1}, {16, 3}, {0, 3}};
                    dc.Polygon(p, 4);  // fill and outline compose once
                } else {
                    dc.MoveTo(0, 1);
                    dc.LineTo(16, 1);
                }
            }
            for (int x = 0; x < 15; ++x) {
                const COLORREF d = At(background, x, 1);
                // The mask clears the byte above the colours, which ~ sets: for R2_NOTCOPYPEN the
                // pen 0x000FC35A gives 0xFFF03CA5, and 0x00F03CA5 is what the image must hold.
                EXPECT_EQ(At(image, x, 1), r.f(penColor, d) & 0xFFFFFFu) << "rop " << r.rop << " x " << x;
            }
            EXPECT_EQ(At(image, 3, 0), At(background, 3, 0)) << "rop " << r.rop;
        }
    }
}

TEST(DcRules, HatchBrushFollowsTheBackgroundMode)
{
    for (int mode : {OPAQUE, TRANSPARENT}) {
        QImage image = White(16, 8);
        {
            CDC dc(image);
            CBrush hatch(HS_FDIAGONAL, kRed);
            dc.SetBkMode(mode);
            dc.SetBkColor(kBlue);
            // The pattern repeats every 8 pixels, with the line at x equal to y within a tile: x 0
            // and 8 on row 0, x 2 and 10 on row 2. The gaps turn blue in opaque mode and stay
            // white otherwise.
            dc.FillRect({0, 0, 16, 8}, &hatch);
        }
        EXPECT_EQ(Row(image, 0, 0, 16, kRed), mode == OPAQUE ? "#???????#???????" : "#.......#.......");
        EXPECT_EQ(Row(image, 2, 0, 16, kRed), mode == OPAQUE ? "??#???????#?????" : "..#.......#.....");
    }
}

TEST(DcRules, ViewportOriginAndClipBoxAreLogical)
{
    QImage image = White(40, 40);
    CDC dc(image);
    // Device is logical plus origin, so the 40 by 40 image spans logical x 10..49 and y 20..59.
    dc.SetViewportOrg(-10, -20);
    CRect box;
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (CRect{10, 20, 50, 60}));
    dc.IntersectClipRect(15, 25, 30, 35);
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (CRect{15, 25, 30, 35}));
    CBrush red(kRed);
    dc.SelectStockObject(NULL_PEN);
    dc.SelectObject(&red);
    // Far larger than the clip, so the clip alone decides: logical x 15..29, y 25..34 is device x
    // 5..19, y 5..14.
    dc.Rectangle(0, 0, 100, 100);
    dc.Flush();
    EXPECT_EQ(At(image, 5, 5), kRed);
    EXPECT_EQ(At(image, 4, 5), kWhite);
    EXPECT_EQ(At(image, 19, 14), kRed);
    EXPECT_EQ(At(image, 20, 14), kWhite);
    EXPECT_EQ(At(image, 19, 15), kWhite);
    // Shares just the pixel (29, 34) with the clip; the next rectangle starts where the clip ends
    // and shares none.
    EXPECT_TRUE(dc.RectVisible({29, 34, 31, 36}));
    EXPECT_FALSE(dc.RectVisible({30, 35, 40, 40}));

    const int saved = dc.SaveDC();
    dc.SetROP2(R2_XORPEN);
    dc.SetViewportOrg(0, 0);
    // Restoring brings back the raster operation and the origin together and uses up the saved
    // state, so a second restore to the same level fails.
    EXPECT_TRUE(dc.RestoreDC(saved));
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetViewportOrg(), (CPoint{-10, -20}));
    EXPECT_FALSE(dc.RestoreDC(saved));
}

TEST(DcRules, SelectObjectHandsBackThePreviousObject)
{
    QImage image = White(4, 4);
    CDC dc(image);
    CPen a(PS_SOLID, 1, kRed), b(PS_DOT, 1, kBlue);
    CPen* stock = dc.SelectObject(&a);
    EXPECT_EQ(stock, GetStockObject(BLACK_PEN));
    EXPECT_EQ(dc.SelectObject(&b), &a);
    // Goes through the base-class overload, which must also find out that this is a pen and hand
    // back the previous pen.
    EXPECT_EQ(dc.SelectObject(static_cast<CGdiObject*>(stock)), &b);
    // Default construction creates no pen yet. Selecting it returns null and must leave the
    // current pen in place.
    CPen never;
    EXPECT_EQ(dc.SelectObject(&never), nullptr);  // an object not created is refused
    EXPECT_EQ(dc.GetCurrentPen(), stock);
    {
        // This pen is destroyed at the end of the block while still selected; the line after it
        // must come out red all the same.
        CPen temporary(PS_SOLID, 1, kRed);
        dc.SelectObject(&temporary);
    }
    dc.MoveTo(0, 1);
    dc.LineTo(4, 1);  // the context kept what it needs of the deleted pen
    dc.Flush();
    EXPECT_EQ(At(image, 2, 1), kRed);
}

}  // namespace
