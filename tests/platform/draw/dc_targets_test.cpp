// Targets of the drawing context: memory contexts and bitmaps, DIBs, icons,
// a widget's paint, brush origins across paints, and the recording context.
#include "platform/draw/dc.h"
#include "platform/draw/dcrecording.h"

#include "tests/support/tempfolder.h"

#include <QPaintEvent>
#include <QPrinter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The pixels are Format_RGB32, which ignores alpha, so 0xFF000000u is plain black and 0xFFFFFFFFu
// plain white.
QImage Filled(int w, int h, QRgb c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Rebuilds the pixel through RGB(), so a test compares one COLORREF with another. A QRgb holds its
// channels in another order and must not be compared with a COLORREF directly.
COLORREF At(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A congruential generator with a fixed start value gives the same picture on each run. The
// unsigned product wraps modulo 2^32 by design. Shifting right by 8 drops the low bits, which
// repeat soonest in such a generator, and leaves the top byte free for the opaque alpha.
QImage Noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    uint32_t v = 777;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            v = v * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xFF000000u | (v >> 8));
        }
    return image;
}

TEST(DcTargets, MemoryContextDrawsIntoTheSelectedBitmap)
{
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&memory, 10, 6));
    // Null here means that no bitmap of the caller's was selected before.
    EXPECT_EQ(memory.SelectObject(&bitmap), nullptr);
    // Covers columns 2 to 4 and rows 1 to 2 of the bitmap; the rest keeps what creation gave it,
    // which the checks below expect to be white.
    memory.FillSolidRect(2, 1, 3, 2, kRed);

    QImage image = Filled(20, 20, qRgb(0x12, 0x34, 0x56));
    const QImage before = image;
    CDC dc(image);
    EXPECT_TRUE(dc.BitBlt(5, 5, 10, 6, &memory, 0, 0, SRCCOPY));
    dc.Flush();
    // The blit moves bitmap (x, y) to image (x + 5, y + 5), so (7, 6) is the first red pixel (2,
    // 1), and (6, 6) is the unpainted (1, 1). Columns 4 and 15 lie one pixel outside the target
    // columns 5 to 14.
    EXPECT_EQ(At(image, 7, 6), kRed);
    EXPECT_EQ(At(image, 6, 6), kWhite);
    EXPECT_EQ(At(image, 4, 6), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(At(image, 15, 6), RGB(0x12, 0x34, 0x56));

    QImage xored = before;
    {
        CDC x(xored);
        // Target (5, 4) receives bitmap (2, 1), which is red, so just its red channel flips: 0x12
        // ^ 0xFF = 0xED. White pixels flip all three channels.
        x.BitBlt(3, 3, 10, 6, &memory, 0, 0, SRCINVERT);
        x.Flush();
        EXPECT_EQ(At(xored, 5, 4), RGB(0x12 ^ 0xFF, 0x34, 0x56));
        // The same XOR a second time restores each pixel. No Flush follows, so the comparison
        // after the block depends on the destructor of the context delivering the drawing.
        x.BitBlt(3, 3, 10, 6, &memory, 0, 0, SRCINVERT);
    }
    EXPECT_EQ(xored, before);
}

TEST(DcTargets, MonochromeBitmapTakesTextAndBackgroundColours)
{
    // The highest bit of a byte is the leftmost pixel: 0x80 sets (0, 0) in the first row and 0x40
    // sets (1, 1) in the second. The second byte of each row is padding.
    const uint8_t rows[4] = {0x80, 0x00, 0x40, 0x00};  // 8 x 2, rows padded to 16 bits
    CBitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(8, 2, 1, 1, rows));
    EXPECT_TRUE(mono.IsMonochrome());
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    memory.SelectObject(&mono);

    QImage image = Filled(8, 2, 0xFF000000u);
    CDC dc(image);
    // A one-bit source has no colours of its own. The target context supplies them at the blit:
    // set bits take its background colour and clear bits its text colour, so both are set before
    // BitBlt.
    dc.SetTextColor(kRed);
    dc.SetBkColor(kBlue);
    dc.BitBlt(0, 0, 8, 2, &memory, 0, 0, SRCCOPY);
    dc.Flush();
    EXPECT_EQ(At(image, 0, 0), kBlue);  // bit 1
    EXPECT_EQ(At(image, 1, 0), kRed);   // bit 0
    EXPECT_EQ(At(image, 1, 1), kBlue);
    EXPECT_EQ(At(image, 0, 1), kRed);

    // Drawing into a selected monochrome bitmap keeps it monochrome: white stays 1.
    memory.FillSolidRect(0, 0, 8, 1, RGB(0, 0, 0));
    // The bitmap is read directly below, so the drawing has to reach it first. The fill is one row
    // high: it clears (0, 0) to index 0 and leaves the set bit at (1, 1) in the second row.
    memory.Flush();
    EXPECT_EQ(mono.Image().pixelIndex(0, 0), 0);
    EXPECT_EQ(mono.Image().pixelIndex(1, 1), 1);
}

TEST(DcTargets, StretchDibitsReadsBottomUpRowsFromTheDibOrigin)
{
    // 2 x 2, 24 bits, bottom-up: the bottom row first, blue green red order, rows padded to 4 bytes.
    const uint8_t bits[16] = {
        0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0, 0,  // bottom: blue, green
        0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,  // top: red, white
    };
    BITMAPINFOHEADER header;
    // A positive height marks the rows as bottom-up; the colour table test below uses a negative
    // one for top-down rows.
    header.biWidth = 2;
    header.biHeight = 2;
    header.biBitCount = 24;

    QImage image = Filled(4, 4, 0xFF000000u);
    CDC dc(image);
    // The result counts the source rows used, 2, and not the 4 target rows. Each source pixel
    // covers a 2 x 2 block of the image, so (1, 1) still shows the red of the top left one.
    EXPECT_EQ(dc.StretchDIBits(0, 0, 4, 4, 0, 0, 2, 2, bits, sizeof bits, &header, nullptr, 0, DIB_RGB_COLORS,
                               SRCCOPY),
              2);
    dc.Flush();
    EXPECT_EQ(At(image, 0, 0), kRed);
    EXPECT_EQ(At(image, 1, 1), kRed);
    EXPECT_EQ(At(image, 3, 0), kWhite);
    EXPECT_EQ(At(image, 0, 3), kBlue);
    EXPECT_EQ(At(image, 3, 3), RGB(0, 255, 0));

    // Source row 1 counted from the bottom is the top row.
    QImage one = Filled(1, 1, 0xFF000000u);
    CDC d1(one);
    d1.StretchDIBits(0, 0, 1, 1, 0, 1, 1, 1, bits, sizeof bits, &header, nullptr, 0, DIB_RGB_COLORS, SRCCOPY);
    d1.Flush();
    EXPECT_EQ(At(one, 0, 0), kRed);

    // Fewer bytes than the header needs: refused, nothing drawn.
    QImage untouched = Filled(4, 4, 0xFF000000u);
    // Each row takes 2 * 3 = 6 bytes padded to 8, so two rows need 16, and a size of 15 is one
    // short. The result 0 reports the refusal.
    CDC d2(untouched);
    EXPECT_EQ(d2.StretchDIBits(0, 0, 4, 4, 0, 0, 2, 2, bits, 15, &header, nullptr, 0, DIB_RGB_COLORS, SRCCOPY), 0);
    d2.Flush();
    EXPECT_EQ(At(untouched, 0, 0), RGB(0, 0, 0));
}

TEST(DcTargets, StretchDibitsUsesTheColourTable)
{
    // The high half of a byte is the left pixel, so 0x12 yields index 1 and then index 2.
    const uint8_t bits[4] = {0x12, 0x00, 0x00, 0x00};  // 4 bits: indexes 1, 2; index 2 beyond the table
    // RGBQUAD stores blue, green, red and a reserved byte, so the second entry reads as RGB(0x30,
    // 0x20, 0x10).
    const RGBQUAD colors[2] = {{0, 0, 0, 0}, {0x10, 0x20, 0x30, 0}};
    BITMAPINFOHEADER header;
    header.biWidth = 2;
    header.biHeight = -1;  // top-down
    header.biBitCount = 4;
    header.biClrUsed = 2;
    // The image starts white so that the black expected for the index beyond the table proves that
    // the pixel was drawn and not skipped.
    QImage image = Filled(2, 1, 0xFFFFFFFFu);
    CDC dc(image);
    dc.StretchDIBits(0, 0, 2, 1, 0, 0, 2, 1, bits, sizeof bits, &header, colors, 2, DIB_RGB_COLORS, SRCCOPY);
    dc.Flush();
    EXPECT_EQ(At(image, 0, 0), RGB(0x30, 0x20, 0x10));
    EXPECT_EQ(At(image, 1, 0), RGB(0, 0, 0));
}

TEST(DcTargets, GetDibitsWritesBottomUpBgrRows)
{
    CBitmap bitmap;
    QImage source(3, 2, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(1, 2, 3));
    source.setPixel(1, 0, qRgb(4, 5, 6));
    source.setPixel(2, 0, qRgb(7, 8, 9));
    source.setPixel(0, 1, qRgb(10, 11, 12));
    source.setPixel(1, 1, qRgb(13, 14, 15));
    source.setPixel(2, 1, qRgb(16, 17, 18));
    ASSERT_TRUE(bitmap.CreateFromImage(source));
    // No image is attached: GetDIBits reads from the bitmap it is given, so a context without a
    // target is enough.
    CDC dc;
    BITMAPINFOHEADER header;
    header.biBitCount = 24;
    // With null bits the call just completes the header, here from biBitCount alone. It has to
    // come first, because the buffer is sized from biSizeImage and the second call uses the
    // completed header.
    EXPECT_EQ(dc.GetDIBits(&bitmap, 0, 2, nullptr, 0, &header, DIB_RGB_COLORS), 2);
    EXPECT_EQ(header.biSizeImage, 24u);  // rows of 9 bytes padded to 12
    // The filler 0xEE differs from zero, so the comparison also shows that the padding bytes of
    // each row are written as zero.
    std::vector<uint8_t> bits(header.biSizeImage, 0xEE);
    EXPECT_EQ(dc.GetDIBits(&bitmap, 0, 2, bits.data(), bits.size(), &header, DIB_RGB_COLORS), 2);
    // The lower row comes first and each pixel is stored as blue, green, red: (0, 1) is qRgb(10,
    // 11, 12) and becomes 12, 11, 10.
    const std::vector<uint8_t> expected = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,
                                           3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0};
    EXPECT_EQ(bits, expected);
}

TEST(DcTargets, IconsAndTheScreenThenXorWithTheColour)
{
    // The mask is ANDed with the screen first, then the colour image is XORed in. Mask 0 clears
    // the pixel, so the colour shows as it is; mask 1 keeps it, and black in the colour image then
    // changes nothing.
    QImage mask(2, 1, QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.setPixel(0, 0, 0);  // opaque
    mask.setPixel(1, 0, 1);  // keeps the screen
    QImage color(2, 1, QImage::Format_RGB32);
    color.fill(0xFF000000u);
    color.setPixel(0, 0, qRgb(0, 200, 0));
    const CIcon icon(mask, color);
    QImage image = Filled(4, 2, qRgb(90, 80, 70));
    CDC dc(image);
    // A width and height of 0 select the icon's own size, 2 x 1, so it covers (1, 1) and (2, 1).
    EXPECT_TRUE(dc.DrawIconEx(1, 1, &icon, 0, 0));
    dc.Flush();
    EXPECT_EQ(At(image, 1, 1), RGB(0, 200, 0));
    EXPECT_EQ(At(image, 2, 1), RGB(90, 80, 70));

    // A monochrome icon: AND 1 and XOR 1 inverts the screen.
    QImage mono(1, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.setPixel(0, 0, 1);
    mono.setPixel(0, 1, 1);
    const CIcon inverting(mono, QImage());
    EXPECT_TRUE(inverting.IsMonochrome());
    dc.DrawIcon(0, 0, &inverting);
    dc.Flush();
    EXPECT_EQ(At(image, 0, 0), RGB(255 - 90, 255 - 80, 255 - 70));
}

// Patterns stay fixed to the picture when a later paint covers only part of
// it through an off-screen band: the band's brush origin is the picture
// offset of its top-left corner, negated.
TEST(DcTargets, PatternKeepsItsPhaseWhenTheClipBoxMoves)
{
    // Eight rows of two bytes each: one byte of pattern and one of padding.
    const uint8_t rows[16] = {0xE0, 0, 0x10, 0, 0x08, 0, 0x00, 0, 0x03, 0, 0x00, 0, 0x40, 0, 0x01, 0};
    CBitmap pattern;
    ASSERT_TRUE(pattern.CreateBitmap(8, 8, 1, 1, rows));
    CBrush brush(&pattern);
    const QImage map = Noise(64, 48);
    const CPoint scroll{13, -6};  // picture offset of client (0, 0)
    // The % operator keeps the sign of its left side, so the remainder is shifted into 0 to 7: -13
    // % 8 is -5, which becomes 3.
    auto mod8 = [](int v) { return ((v % 8) + 8) % 8; };
    auto paint = [&](const CRect& clip) {
        // The band starts with the map pixels under the clip, since the raster operation below
        // combines the pattern with what is already there.
        QImage band = map.copy(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
        CDC dc(band);
        // Shifts client coordinates into the band, so Rectangle can take the same numbers for each
        // clip.
        dc.SetViewportOrg(-clip.left, -clip.top);
        // For the full paint x is mod8(-13) = 3, so a pattern column starts at client x = 3. With
        // clip.left = 13 it is mod8(-26) = 6, which is client x = 19. The two differ by 16, a
        // multiple of 8, so the pattern lines up.
        dc.SetBrushOrg(mod8(-(scroll.x + clip.left)), mod8(-(scroll.y + clip.top)));
        // R2_MASKPEN ANDs the pattern with the map: the white of set bits leaves the map unchanged
        // and the text colour of clear bits darkens it.
        dc.SetROP2(R2_MASKPEN);
        dc.SetTextColor(RGB(40, 90, 250));
        dc.SetBkColor(RGB(255, 255, 255));
        dc.SelectStockObject(NULL_PEN);
        dc.SelectObject(&brush);
        dc.Rectangle(4, 3, 61, 46);
        dc.Flush();
        return band;
    };
    const QImage full = paint({0, 0, 64, 48});
    // Without this check the comparisons below would also pass if the brush drew nothing.
    EXPECT_NE(full, map);
    // The third clip ends above the rectangle, which starts at y = 3, so it has to come back as
    // plain map.
    for (const CRect& clip : {CRect{13, 5, 40, 30}, CRect{1, 7, 9, 48}, CRect{30, 0, 64, 3}})
        EXPECT_EQ(paint(clip), full.copy(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top))
            << clip.left << "," << clip.top;
}

// Paints through a context that borrows the widget's QPainter and keeps the clip box it saw for
// the test to read.
class XorWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRect r = event->rect();
        // QRect::right() and bottom() name the last pixel, while CRect ends one past it: a width
        // of 24 gives right() = 23, hence the + 1. The context is declared after the painter, so
        // it is destroyed first, while the painter is still active.
        CDC dc(painter, CRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        dc.GetClipBox(&clipBox);
        dc.FillSolidRect(0, 0, width(), height(), RGB(10, 20, 30));
        // PS_INSIDEFRAME keeps the whole pen width inside the rectangle: the frame from 2 covers
        // columns 2 to 4 on the left, and the one from 5 covers columns 5 to 7.
        CPen pen(PS_INSIDEFRAME, 3, RGB(255, 255, 255));
        dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        dc.SetROP2(R2_XORPEN);
        dc.Rectangle(2, 2, 20, 20);
        dc.Rectangle(2, 2, 20, 20);
        dc.Rectangle(5, 5, 15, 15);
    }

public:
    CRect clipBox;
};

TEST(DcTargets, WidgetPaintCombinesPixelsThroughItsPainter)
{
    XorWidget widget;
    widget.resize(24, 24);
    // grab() renders the widget without showing it and runs paintEvent before it returns, so
    // clipBox is filled when it is checked.
    const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(widget.clipBox, (CRect{0, 0, 24, 24}));
    EXPECT_EQ(At(shot, 3, 3), RGB(10, 20, 30));  // drawn twice: gone
    // (5, 10) lies on the frame drawn once, where XOR with white inverts the background. (8, 10)
    // is the first column inside that frame.
    EXPECT_EQ(At(shot, 5, 10), RGB(255 - 10, 255 - 20, 255 - 30));
    EXPECT_EQ(At(shot, 8, 10), RGB(10, 20, 30));
}

TEST(DcTargets, ExternalPainterGetsItsStateBack)
{
    QImage image = Filled(8, 8, 0xFFFFFFFFu);
    QPainter painter(&image);
    // A pen unlike the default lets the checks after the block tell a restored painter from a
    // reset one.
    painter.setPen(QPen(Qt::green, 4));
    {
        CDC dc(painter, CRect{1, 1, 5, 5});
        CRect box;
        EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
        EXPECT_EQ(box, (CRect{1, 1, 5, 5}));
        // R2_NOT inverts the target whatever the pen and brush colours are, so white turns black.
        // The rectangle is larger than the clip, which is why (0, 0) stays white.
        dc.SetROP2(R2_NOT);
        dc.Rectangle(0, 0, 8, 8);
    }
    // Checked after the block, because the borrowed painter gets its state back when the context
    // is destroyed.
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    EXPECT_EQ(painter.pen().width(), 4);
    EXPECT_FALSE(painter.hasClipping());
    painter.end();
    EXPECT_EQ(At(image, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(At(image, 0, 0), kWhite);
}

TEST(DcTargets, PrinterPainterMakesAPrintingContextAtThePrinterResolution)
{
    // Declared before the printer so that the folder outlives the printer writing its page there.
    TempFolder folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder.Path() + "/page.pdf"));
    printer.setResolution(600);
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    {
        // No rectangle is passed: the context learns from the painter's device that it is printing
        // and at what resolution.
        CDC dc(painter);
        EXPECT_TRUE(dc.IsPrinting());
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 600);
        CPen pen(PS_INSIDEFRAME, 5, kBlue);
        dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        dc.SetROP2(R2_MASKPEN);  // drawn as a copy: the engine cannot combine pixels
        EXPECT_TRUE(dc.Rectangle(100, 100, 900, 700));
        EXPECT_TRUE(dc.TextOut(120, 120, "Scale"));
    }
    painter.end();
    // A context without a target stands for the screen: not printing, at 96 dots per inch.
    CDC screen;
    EXPECT_FALSE(screen.IsPrinting());
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSY), 96);
}

TEST(DcTargets, RecordingContextLogsCallsWithTheirState)
{
    QImage image = Filled(30, 30, 0xFFFFFFFFu);
    CRecordingDC dc(image);
    CPen pen(PS_INSIDEFRAME, 8, RGB(128, 128, 255));
    CPen* oldPen = dc.SelectObject(&pen);
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    const int oldRop = dc.SetROP2(R2_MASKPEN);
    dc.Rectangle(1, 2, 25, 26);
    // Each record keeps the state at the time of its call, so restoring mode, pen and brush here
    // must not alter the Rectangle record. Selecting objects and setting the mode add no entries
    // to Calls().
    dc.SetROP2(oldRop);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.MoveTo(0, 0);
    dc.LineTo(5, 5);
    dc.TextOut(3, 4, "R1");

    EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"Rectangle", "MoveTo", "LineTo", "TextOut"}));
    const DrawRecord& frame = dc.Records()[0];
    EXPECT_EQ(frame.args, (std::vector<int32_t>{1, 2, 25, 26}));
    EXPECT_EQ(frame.penStyle, PS_INSIDEFRAME);
    EXPECT_EQ(frame.penWidth, 8);
    EXPECT_EQ(frame.penColor, RGB(128, 128, 255));
    EXPECT_EQ(frame.brushStyle, BS_NULL);
    EXPECT_EQ(frame.rop2, R2_MASKPEN);
    // Record 2 is LineTo, made after the restore, so it shows the defaults: R2_COPYPEN and a pen
    // of width 0.
    const DrawRecord& line = dc.Records()[2];
    EXPECT_EQ(line.rop2, R2_COPYPEN);
    EXPECT_EQ(line.penWidth, 0);
    EXPECT_EQ(dc.Records()[3].text, "R1");
    dc.Flush();
    // (1, 10) lies in the left side of the frame, columns 1 to 8. ANDing the pen colour with white
    // yields the pen colour itself.
    EXPECT_EQ(At(image, 1, 10), RGB(128, 128, 255));  // it drew as well

    CRecordingDC blind;  // no target: records only
    blind.Ellipse(0, 0, 4, 4);
    EXPECT_EQ(blind.Calls(), std::vector<std::string>{"Ellipse"});
}

}  // namespace
