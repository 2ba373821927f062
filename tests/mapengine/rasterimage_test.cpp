/*
 * Loads pictures built in memory and written to a temporary folder, draws them through
 * CRasterImage into a QImage and compares the pixels with the formula or reference decoder that
 * supplied the colours. The BMP tests also damage single header fields and expect a silent
 * refusal, while failed JPEG and GIF decodes must leave a message in the recorded UI services.
 * Further tests cover the zoom table, the size reader that skips decoding, heap use during a GIF
 * load and the palettes made from DIB headers. Pixel checks wait until the device context has gone
 * out of scope.
 */
#include "mapengine/rasterimage.h"

#include "mapengine/dibpalette.h"
#include "platform/draw/dcrecording.h"
#include "tests/support/heappeak.h"
#include "tests/support/picturefiletest.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// The default fill is a colour that marks untouched pixels, so a draw that spills over its
// rectangle shows.
QImage Canvas(int w, int h, uint32_t fill = 0x123456)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(fill));
    return image;
}

class RasterImageTest : public PictureFileTest {};

TEST(RasterZoom, TableAndLimits)
{
    int lo = -1, hi = -1;
    // The returned 3 is the 1/1 level, at which a new image also starts.
    EXPECT_EQ(CRasterImage::GetZoomRange(&lo, &hi), 3);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 8);
    const int expected[9][2] = {{1, 8}, {1, 4}, {1, 2}, {1, 1}, {5, 4}, {2, 1}, {5, 2}, {4, 1}, {5, 1}};
    for (int level = 0; level < 9; ++level) {
        int num = 0, den = 0;
        EXPECT_EQ(CRasterImage::GetZoomRatio(level, &num, &den), level);
        EXPECT_EQ(num, expected[level][0]);
        EXPECT_EQ(den, expected[level][1]);
    }
    int num = 0, den = 0;
    // A level past the end returns -1 but still sets a usable 1/1, so a caller that ignores the
    // result does not divide by zero.
    EXPECT_EQ(CRasterImage::GetZoomRatio(9, &num, &den), -1);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(den, 1);

    CRasterImage image;
    EXPECT_EQ(image.GetZoomLevel(), 3);
    // A refused level returns -1 and keeps the current one. An accepted level returns the one it
    // replaces, hence 3 when 6 is set, and 6 stands for 5/2.
    EXPECT_EQ(image.SetZoom(-1), -1);
    EXPECT_EQ(image.GetZoomLevel(), 3);
    EXPECT_EQ(image.SetZoom(6), 3);
    EXPECT_EQ(image.GetZoomNum(), 5);
    EXPECT_EQ(image.GetZoomDen(), 2);
}

// Palette pictures index a palette of distinct colours; the others store the colour itself.
BmpPicture LopsidedBmp(int bits, bool topDown, int w = 23, int h = 13)
{
    BmpPicture p;
    p.width = w;
    p.height = h;
    p.bitCount = bits;
    p.topDown = topDown;
    if (bits <= 8) {
        const int n = 1 << bits;
        // The OR sets the lowest bit of each channel, so no entry is 0, the value GetPixelColor
        // gives for a point outside the picture.
        for (int i = 0; i < n; ++i)
            p.palette.push_back(LopsidedColor(i * 3, i) | 0x010101);
        // The indexes stay below n and change differently along x and y, so mirrored or swapped
        // axes are noticed. With 16 colours, (6, 2) gives 30 + 6 + 2 = 38, which is index 6.
        p.pixel = [n](int x, int y) { return uint32_t((x * 5 + y * 3 + x / 3) % n); };
    } else {
        p.pixel = LopsidedColor;
    }
    return p;
}

// Gives the colour as 0xRRGGBB, through the palette up to 8 bits and straight from the formula
// above that.
uint32_t Expected(const BmpPicture& p, int x, int y)
{
    return p.bitCount <= 8 ? p.palette[p.pixel(x, y)] : p.pixel(x, y);
}

TEST_F(RasterImageTest, BmpOfEveryDepthAndRowOrderDrawsStraightFromTheFile)
{
    for (int bits : {1, 4, 8, 24, 32}) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << " bits" << (topDown ? " top-down" : " bottom-up"));
            // A width of 23 forces padding in the file rows: 23 pixels at 24 bits take 69 bytes,
            // stored as 72, and at 1 bit they take 3 bytes, stored as 4.
            const BmpPicture picture = LopsidedBmp(bits, topDown);
            const std::string path = Write("m.bmp", WriteBmp(picture));
            CRasterImage image;
            ASSERT_TRUE(image.Load(path));
            EXPECT_EQ(image.GetType(), CRasterImage::kBmp);
            EXPECT_EQ(image.GetWidth(), 23);
            EXPECT_EQ(image.GetHeight(), 13);

            // Whole picture at 1/1.
            QImage canvas = Canvas(23, 13);
            {
                // The inner block ends the device context before the canvas is read.
                CDC dc(canvas);
                ASSERT_TRUE(image.Draw(&dc, 0, 0, 23, 13, 1, 1, 0, 0, false));
            }
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 23; ++x)
                    ASSERT_EQ(Pixel(canvas, x, y), Expected(picture, x, y)) << x << "," << y;

            // A part from (5, 4) at 2/1 into an offset rectangle.
            QImage zoomed = Canvas(30, 20);
            {
                CDC dc(zoomed);
                ASSERT_TRUE(image.Draw(&dc, 3, 2, 24, 16, 2, 1, 5, 4, false));
            }
            // The pixel just left of the target rectangle keeps the fill, so the draw did not
            // spill over.
            EXPECT_EQ(Pixel(zoomed, 2, 2), 0x123456u);
            // At 2/1 each source pixel covers two device pixels each way. For i = 7 and j = 3 the
            // device pixel (10, 5) shows source pixel (8, 5).
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < 24; ++i)
                    ASSERT_EQ(Pixel(zoomed, 3 + i, 2 + j), Expected(picture, 5 + i / 2, 4 + j / 2)) << i << "," << j;
        }
    }
}

TEST_F(RasterImageTest, DamagedBmpHeadersAreRefusedBeforeAnythingIsRead)
{
    const BmpPicture picture = LopsidedBmp(8, false);
    const std::string good = WriteBmp(picture);
    // Changes one field of a sound 8-bit file, as four bytes or, with wide false, as two. Offset
    // 10 holds the start of the pixel data, 14 the size of the info header, 18 the width, 22 the
    // height, 26 the planes, 28 the bit count and 30 the compression.
    auto with = [&](size_t offset, uint32_t value, bool wide = true) {
        std::string b = good;
        if (wide)
            Put32(b, offset, value);
        else
            Put16(b, offset, uint16_t(value));
        return b;
    };
    // The sizes are chosen at the limits. A row of 23 bytes is stored as 24, so 13 rows take 312
    // bytes; declaring 14 rows needs 336, one row more than there is. OneRowShort lacks a single
    // byte. The last case ends 100 bytes into a colour table of 256 entries of 4 bytes.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Empty", ""},
        {"HeaderOnly", good.substr(0, 30)},
        {"CoreHeader", with(14, 12)},
        {"HeaderBeyondFile", with(14, 0x7FFFFFFF)},
        {"ZeroWidth", with(18, 0)},
        {"NegativeWidth", with(18, uint32_t(-5))},
        {"ZeroHeight", with(22, 0)},
        {"LowestHeight", with(22, 0x80000000u)},
        {"TwoPlanes", with(26, 2, false)},
        {"SevenBits", with(28, 7, false)},
        {"SixteenBits", with(28, 16, false)},
        {"Rle8TopDown", [&] { std::string b = with(30, 1); Put32(b, 22, uint32_t(-13)); return b; }()},
        {"Rle8WithTwentyFourBits", [&] { std::string b = with(30, 1); Put16(b, 28, 24); return b; }()},
        {"UnknownCompression", with(30, 7)},
        {"BitsBeyondFile", with(10, uint32_t(good.size()))},
        {"BitsInsideHeader", with(10, 20)},
        {"OneRowShort", good.substr(0, good.size() - 1)},
        {"TallerThanFile", with(22, 14)},
        {"HugeWidth", with(18, 0x7FFFFFFF)},
        {"ColourTableBeyondFile", good.substr(0, 14 + 40 + 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("bad.bmp", c.bytes);
        CRasterImage image;
        EXPECT_FALSE(image.Load(path));
        EXPECT_FALSE(image.IsLoaded());
        QImage canvas = Canvas(8, 8);
        CDC dc(canvas);
        // A refused picture stays harmless to use: drawing returns false and a pixel reads as 0.
        // The size reader must refuse the same files as Load.
        EXPECT_FALSE(image.Draw(&dc, 0, 0, 8, 8, 1, 1, 0, 0, false));
        EXPECT_EQ(image.GetPixelColor(0, 0), 0u);
        CRasterImage sized;
        EXPECT_FALSE(sized.ReadImageFileSize(path));
    }
    // Unlike a failed JPEG or GIF decode, a refused BMP shows no message.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RasterImageTest, ExtensionsMatchInOneCaseOnly)
{
    const std::vector<uint8_t> rgb = MakeRgb(8, 6);
    const std::string jpeg = EncodeJpeg(rgb, 8, 6, 90);
    for (const char* name : {"a.JPG", "a.jpg"}) {
        CRasterImage image;
        EXPECT_TRUE(image.Load(Write(name, jpeg))) << name;
        EXPECT_EQ(image.GetType(), CRasterImage::kJpeg);
    }
    CRasterImage image;
    EXPECT_FALSE(image.Load(Write("a.Jpg", jpeg)));
    EXPECT_FALSE(image.IsLoaded());
    // The mixed-case ending matches no format, so the type is kNone. A file with a known ending
    // that fails to decode keeps its format's type instead.
    EXPECT_EQ(image.GetType(), CRasterImage::kNone);
    // One wait cursor for each of the three loads, the refused one included, and it must be off
    // again at the end.
    EXPECT_EQ(ui.waitCursorShows, 3);
    EXPECT_FALSE(ui.waitCursorOn);
}

TEST_F(RasterImageTest, JpegAndGifDecodeIntoBottomUpDibsDrawnInTheirColours)
{
    // JPEG: the drawn pixels are libjpeg's, so a swapped channel or flipped row shows.
    const std::vector<uint8_t> rgb = MakeRgb(40, 30);
    const std::string stream = EncodeJpeg(rgb, 40, 30, 95);
    int w, h;
    const std::vector<uint8_t> reference = DecodeJpegReference(stream, &w, &h);
    CRasterImage jpeg;
    ASSERT_TRUE(jpeg.Load(Write("p.jpg", stream)));
    EXPECT_EQ(jpeg.GetWidth(), 40);
    EXPECT_EQ(jpeg.GetHeight(), 30);
    QImage canvas = Canvas(40, 30);
    {
        CDC dc(canvas);
        // The last argument is true here and the colours must still match the reference, whereas
        // split JPEG tiles turn grey with it.
        ASSERT_TRUE(jpeg.Draw(&dc, 0, 0, 40, 30, 1, 1, 0, 0, true));
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The reference holds rows from the top without padding, three bytes to a pixel in the
            // order red, green, blue.
            const uint8_t* p = &reference[(y * 40 + x) * 3];
            ASSERT_EQ(Pixel(canvas, x, y), uint32_t(p[0] << 16 | p[1] << 8 | p[2])) << x << "," << y;
        }

    GifPicture g;
    g.width = 17;
    g.height = 11;
    // Interlaced rows are stored out of order, so the decoder has to put each one in its place.
    g.interlaced = true;
    for (int i = 0; i < 16; ++i)
        g.globalPalette.push_back(LopsidedColor(i, 2 * i));
    g.index = [](int x, int y) { return (x + 3 * y) % 16; };
    CRasterImage gif;
    ASSERT_TRUE(gif.Load(Write("p.gif", WriteGif(g))));
    EXPECT_EQ(gif.GetType(), CRasterImage::kGif);
    QImage gifCanvas = Canvas(17, 11);
    {
        CDC dc(gifCanvas);
        ASSERT_TRUE(gif.Draw(&dc, 0, 0, 17, 11, 1, 1, 0, 0, false));
    }
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ(Pixel(gifCanvas, x, y), g.globalPalette[g.index(x, y)]);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RasterImageTest, GifLoadHoldsOnePictureAndRefusesWhatItsBytesCannotHold)
{
    GifPicture g;
    g.width = 601;
    g.height = 400;
    for (int i = 0; i < 16; ++i)
        g.globalPalette.push_back(LopsidedColor(5 * i, i));
    g.index = [](int x, int y) { return (x / 7 + y / 5) % 16; };
    const std::string bytes = WriteGif(g);
    const std::string path = Write("big.gif", bytes);
    CRasterImage image;
    // A negative peak means that the heap was not measured, and the limits are then skipped.
    const int64_t peak = HeapPeakOf([&] { ASSERT_TRUE(image.Load(path)); });
    // Rows are rounded up to four bytes: 601 * 3 = 1803 becomes 1804, and 400 rows take 721600
    // bytes. The 128 KB allowed on top are too little for a second picture or even for one byte
    // per pixel, which would be 240400.
    const int64_t picture = int64_t((601 * 3 + 3) / 4 * 4) * 400;
    if (peak >= 0) {
        EXPECT_GE(peak, picture);
        EXPECT_LT(peak, picture + 128 * 1024);
    }
    QImage corner = Canvas(16, 16);
    {
        CDC dc(corner);
        // 585 + 16 = 601 and 384 + 16 = 400, so this is the bottom right corner, the last part to
        // be decoded.
        ASSERT_TRUE(image.Draw(&dc, 0, 0, 16, 16, 1, 1, 585, 384, false));
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(Pixel(corner, x, y), g.globalPalette[size_t(g.index(585 + x, 384 + y))]) << x << "," << y;

    // The same file declaring 26000 x 26000: refused with the reader's text, no buffer.
    std::string huge = bytes;
    // The screen's width and height are at 6 and 8. The image block follows 13 header bytes and 16
    // palette entries of 3 bytes, with its own width and height 5 and 7 bytes in. All four must
    // agree. A picture of 26000 rows of 78000 bytes is 2028000000 bytes, which still fits a signed
    // 32-bit int, so overflow alone would not catch it.
    for (size_t at : {size_t(6), size_t(8), size_t(13 + 48 + 5), size_t(13 + 48 + 7)})
        Put16(huge, at, 26000);
    const std::string hugePath = Write("huge.gif", huge);
    CRasterImage refused;
    const int64_t hugePeak = HeapPeakOf([&] { EXPECT_FALSE(refused.Load(hugePath)); });
    if (hugePeak >= 0) {
        EXPECT_LT(hugePeak, 256 * 1024);
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error, " + hugePath + " is not a valid .GIF file");
}

TEST_F(RasterImageTest, FailedDecodesReportAndLoadNothing)
{
    CRasterImage jpeg;
    EXPECT_FALSE(jpeg.Load(Write("bad.jpg", "not a jpeg")));
    EXPECT_FALSE(jpeg.IsLoaded());
    // The type follows from the file name and survives the failed decode, so IsLoaded is the test
    // for a usable picture.
    EXPECT_EQ(jpeg.GetType(), CRasterImage::kJpeg);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "JPEG Fatal Error");

    CRasterImage gif;
    EXPECT_FALSE(gif.Load(Write("bad.gif", "GIF88a....")));
    EXPECT_FALSE(gif.IsLoaded());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Error, Bad GIF Version number");
    EXPECT_EQ(ui.messages[1].type, MB_OK);

    CRasterImage bmp;
    // A BMP that cannot be opened fails without a message, so the count stays at 2.
    EXPECT_FALSE(bmp.Load(dir.File("missing.bmp")));
    EXPECT_FALSE(bmp.Load(""));
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(RasterImageTest, SizesAreReadWithoutDecoding)
{
    GifPicture g;
    g.width = 321;
    g.height = 7;
    g.graphicControl = true;
    g.globalPalette = {0, 0xFFFFFF};
    g.index = [](int x, int) { return x % 2; };
    const std::vector<uint8_t> rgb = MakeRgb(33, 21);
    const struct {
        const char* name;
        std::string bytes;
        bool ok;
        int kind, w, h;
    } cases[] = {
        {"t.bmp", WriteBmp(LopsidedBmp(24, true, 19, 31)), true, CRasterImage::kBmp, 19, 31},
        {"t.jpg", EncodeJpeg(rgb, 33, 21, 50), true, CRasterImage::kJpeg, 33, 21},
        {"t.GIF", WriteGif(g), true, CRasterImage::kGif, 321, 7},
        {"t.spg", WriteSpg(1000, 500, {{0, 0, 33, 21, EncodeJpeg(rgb, 33, 21, 50)}}), true, CRasterImage::kSplitJpeg,
         1000, 500},
        {"empty.spg", WriteSpg(1000, 500, {}), false, CRasterImage::kSplitJpeg, 0, 0},
        {"t.Jpg", EncodeJpeg(rgb, 33, 21, 50), false, CRasterImage::kBmp, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRasterImage image;
        EXPECT_EQ(image.ReadImageFileSize(Write(c.name, c.bytes)), c.ok);
        // The type is set even when the size cannot be read. An ending that is not recognised
        // gives kBmp here, while Load gives kNone for the same name.
        EXPECT_EQ(image.GetType(), c.kind);
        if (c.ok) {
            EXPECT_EQ(image.GetWidth(), c.w);
            EXPECT_EQ(image.GetHeight(), c.h);
        }
        // Reading the size of a split JPEG must not leave its tiles in the object.
        EXPECT_EQ(image.GetTileCount(), 0);
    }
}

TEST_F(RasterImageTest, DrawFitKeepsTheAspectAtTheContextOrigin)
{
    BmpPicture p = LopsidedBmp(24, false, 200, 100);
    p.pixel = [](int, int) { return 0xFF0000u; };
    CRasterImage image;
    ASSERT_TRUE(image.Load(Write("fit.bmp", WriteBmp(p))));
    QImage canvas = Canvas(120, 120, 0);
    {
        CDC dc(canvas);
        ASSERT_TRUE(image.DrawFit(&dc, CRect{10, 10, 110, 110}));
    }
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            // A picture of 200 x 100 fits a 100 x 100 rectangle as 100 x 50. It is centred, so it
            // covers rows 25 to 74. The rectangle's own corner (10, 10) is ignored and the picture
            // starts at column 0.
            const bool inside = x < 100 && y >= 25 && y < 75;
            ASSERT_EQ(Pixel(canvas, x, y), inside ? 0xFF0000u : 0u) << x << "," << y;
        }
    QImage untouched = Canvas(50, 50, 0);
    {
        CDC dc(untouched);
        // A rectangle without width counts as success and draws nothing; only an image with
        // nothing loaded returns false.
        EXPECT_TRUE(image.DrawFit(&dc, CRect{0, 0, 0, 40}));
    }
    EXPECT_EQ(Pixel(untouched, 0, 0), 0u);
    CRasterImage empty;
    CDC dc(untouched);
    EXPECT_FALSE(empty.DrawFit(&dc, CRect{0, 0, 10, 10}));
}

TEST_F(RasterImageTest, PixelColourReadsPaletteIndexes)
{
    for (int bits : {1, 4, 8}) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << (topDown ? " top-down" : " bottom-up"));
            const BmpPicture p = LopsidedBmp(bits, topDown);
            CRasterImage image;
            ASSERT_TRUE(image.Load(Write("c.bmp", WriteBmp(p))));
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const uint32_t c = Expected(p, x, y);
                    // RGB puts red in the lowest byte, so the 0xRRGGBB value has to be taken apart
                    // and not compared directly.
                    ASSERT_EQ(image.GetPixelColor(x, y), RGB(int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF)));
                }
            EXPECT_EQ(image.GetPixelColor(p.width, 0), 0u);
            EXPECT_EQ(image.GetPixelColor(0, -1), 0u);
        }
    }
    // 4 bits, bottom-up: (0, 0) is the high nibble of the first byte of the last row in the file.
    BmpPicture p = LopsidedBmp(4, false, 3, 2);
    std::string bytes = WriteBmp(p);
    // Three pixels of 4 bits take 2 bytes, padded to 4, so the second stored row begins 4 bytes
    // in. Rows run from the bottom, which makes it the top row of this picture of two rows.
    const size_t lastRow = BmpBitsOffset(p) + 4;
    // The high nibble 5 is pixel (0, 0) and the low nibble 10 is pixel (1, 0), so swapped nibbles
    // would show.
    bytes[lastRow] = char(0x5A);
    CRasterImage image;
    ASSERT_TRUE(image.Load(Write("n.bmp", bytes)));
    const uint32_t five = p.palette[5], ten = p.palette[10];
    EXPECT_EQ(image.GetPixelColor(0, 0), RGB(int(five >> 16), int(five >> 8 & 0xFF), int(five & 0xFF)));
    EXPECT_EQ(image.GetPixelColor(1, 0), RGB(int(ten >> 16), int(ten >> 8 & 0xFF), int(ten & 0xFF)));

    CRasterImage jpeg;
    ASSERT_TRUE(jpeg.Load(Write("x.jpg", EncodeJpeg(MakeRgb(4, 4), 4, 4, 90))));
    // The JPEG did load, yet its colour reads as 0, the same as a point outside a palette picture.
    EXPECT_EQ(jpeg.GetPixelColor(0, 0), 0u);
}

TEST(DibPalette, ColourCountsAndPalettes)
{
    BITMAPINFOHEADER h;
    h.biBitCount = 24;
    std::unique_ptr<CPalette> grid = CreateDibPalette(&h, sizeof h);
    ASSERT_TRUE(grid && grid->IsCreated());
    ASSERT_EQ(grid->GetEntryCount(), 256);
    const std::vector<PALETTEENTRY>& e = grid->Entries();
    // The grid has three bits each for red and green in steps of 32, and the top two bits for blue
    // in steps of 64. Index 9 is 1 + 8, giving 32, 32, 0; index 255 gives 7 * 32, 7 * 32 and 3 *
    // 64.
    EXPECT_EQ(e[9].peRed, 32);
    EXPECT_EQ(e[9].peGreen, 32);
    EXPECT_EQ(e[9].peBlue, 0);
    EXPECT_EQ(e[255].peRed, 224);
    EXPECT_EQ(e[255].peGreen, 224);
    EXPECT_EQ(e[255].peBlue, 192);

    // A 4-bit header that uses 3 colours, the table after it.
    std::string dib(40 + 12, '\0');
    // The fields are set by offset: header size at 0, bit count at 14, colours used at 32. Without
    // the last one, 4 bits would mean 16 colours and a table of 64 bytes instead of 12.
    Put32(dib, 0, 40);
    Put16(dib, 14, 4);
    Put32(dib, 32, 3);
    dib[40 + 4 * 2 + 0] = char(0x11);  // blue of entry 2
    dib[40 + 4 * 2 + 2] = char(0x33);  // red
    EXPECT_EQ(GetDibColorCount(dib.data()), 3);
    std::unique_ptr<CPalette> small = CreateDibPalette(dib.data(), dib.size());
    ASSERT_TRUE(small && small->IsCreated());
    ASSERT_EQ(small->GetEntryCount(), 3);
    EXPECT_EQ(small->Entries()[2].peRed, 0x33);
    EXPECT_EQ(small->Entries()[2].peBlue, 0x11);
    EXPECT_FALSE(CreateDibPalette(dib.data(), dib.size() - 1));  // table beyond the bytes

    std::string core(12, '\0');
    Put32(core, 0, 12);
    Put16(core, 10, 8);
    // The old 12-byte header has its bit count at offset 10. The count is 256 although no table
    // follows, so CreateDibPalette has to check the length itself and return null.
    EXPECT_EQ(GetDibColorCount(core.data()), 256);
    EXPECT_FALSE(CreateDibPalette(core.data(), core.size()));
    EXPECT_FALSE(CreateDibPalette(nullptr, 100));

    h.biBitCount = 32;
    std::unique_ptr<CPalette> none = CreateDibPalette(&h, sizeof h);
    // With 32 bits the result is an object without a palette in it, not null, so a non-null
    // pointer alone does not mean a usable palette.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->IsCreated());
    h.biBitCount = 1;
    EXPECT_EQ(GetDibColorCount(&h), 2);
}

}  // namespace
