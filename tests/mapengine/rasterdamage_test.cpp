// Every byte of the pictures' headers damaged and every length cut: the
// readers refuse or read what is sound, and never crash under the sanitizers.
#include "mapengine/gifreader.h"
#include "mapengine/jpegcodec.h"
#include "mapengine/rasterimage.h"
#include "platform/draw/dc.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/picturewriters.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Builds four copies for each of the first headerBytes bytes, with just that byte replaced, and
// then copies cut short. The min keeps i inside a picture shorter than headerBytes.
std::vector<std::string> Damaged(const std::string& good, size_t headerBytes)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < std::min(headerBytes, good.size()); ++i)
        for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F), uint8_t(good[i] ^ 0x55)}) {
            // The three fixed values may equal the byte already there. The XOR with 0x55 flips
            // four bits, so at least one of the four copies differs from the good picture.
            std::string b = good;
            b[i] = char(v);
            out.push_back(b);
        }
    // The step keeps the number of cuts near 97: 970 bytes give lengths 0, 10, 20 up to 960. Below
    // 194 bytes the step is 1, so every length is tried. The full length is left out.
    for (size_t n = 0; n < good.size(); n += std::max<size_t>(1, good.size() / 97))
        out.push_back(good.substr(0, n));
    return out;
}

// Results are ignored on purpose, because a damaged picture may have been refused by Load and Draw
// may then return false.
void DrawEverything(CRasterImage& image)
{
    QImage canvas(64, 48, QImage::Format_RGB32);
    CDC dc(canvas);
    for (int level : {0, 3, 8}) {
        int num, den;
        CRasterImage::GetZoomRatio(level, &num, &den);
        image.Draw(&dc, 0, 0, 64, 48, num, den, 0, 0, false);
        // The second draw starts left of the canvas and takes a negative source row, which
        // exercises the clipping of both rectangles.
        image.Draw(&dc, -5, 3, 64, 48, num, den, 7, -2, true);
    }
    image.DrawFit(&dc, CRect{0, 0, 64, 48});
    image.GetPixelColor(0, 0);
    image.GetPixelColor(5, 3);
}

class RasterDamageTest : public ::testing::Test {
protected:
    RecordingUiServices ui;
    // scope holds a reference to ui, so ui has to be declared first: members are destroyed in
    // reverse order.
    ScopedUiServices scope{ui};
    TempFolder dir;
};

TEST_F(RasterDamageTest, Gif)
{
    GifPicture g;
    g.width = 30;
    g.height = 20;
    g.interlaced = true;
    g.comment = true;
    g.graphicControl = true;
    g.globalPalette.assign(4, 0x808080);
    // The indexes run from 0 to 7, which these eight colours cover and the four global ones do
    // not.
    g.localPalette = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 1, 2, 3, 4};
    g.index = [](int x, int y) { return (x * y + x) % 8; };
    const std::string path = dir.File("d.gif");
    for (const std::string& bytes : Damaged(WriteGif(g), 80)) {
        ASSERT_TRUE(WriteBytes(path, bytes));
        CImageError error;
        int w = 0, h = 0;
        PixelBuffer pixels = error.GifToRgb(path, &w, &h);
        // Refusal and success both pass; a returned buffer must come with a positive size.
        if (pixels) {
            EXPECT_GT(w, 0);
            EXPECT_GT(h, 0);
        }
        CRasterImage image;
        image.Load(path);
        DrawEverything(image);
        ReadGifSize(path, &w, &h);
    }
}

TEST_F(RasterDamageTest, Bmp)
{
    for (int bits : {1, 8, 24}) {
        BmpPicture p;
        p.width = 13;
        p.height = 7;
        p.bitCount = bits;
        if (bits <= 8)
            p.palette.assign(size_t(1) << bits, 0x336699);
        p.pixel = [bits](int x, int y) { return bits <= 8 ? uint32_t(x + y) % (1u << bits) : LopsidedColor(x, y); };
        const std::string path = dir.File("d.bmp");
        for (const std::string& bytes : Damaged(WriteBmp(p), 70)) {
            ASSERT_TRUE(WriteBytes(path, bytes));
            CRasterImage image;
            image.Load(path);
            DrawEverything(image);
            // A fresh object, so that nothing left by Load can feed the size reader.
            CRasterImage sized;
            sized.ReadImageFileSize(path);
        }
    }
}

TEST_F(RasterDamageTest, SplitJpeg)
{
    const std::string a = EncodeJpeg(MakeRgb(40, 30), 40, 30, 80);
    const std::string b = EncodeJpeg(MakeRgb(24, 30), 24, 30, 80);
    const std::string good = WriteSpg(64, 30, {{0, 0, 40, 30, a}, {40, 0, 64, 30, b}});
    const std::string path = dir.File("d.spg");
    // 12 bytes of counts and sizes, then 16 for the rectangle and 4 for the offset of each of two
    // tiles, then 200 bytes of streams: 252 in all.
    for (const std::string& bytes : Damaged(good, 12 + 2 * 20 + 200)) {
        ASSERT_TRUE(WriteBytes(path, bytes));
        CRasterImage image;
        image.Load(path);
        DrawEverything(image);
        // The second pass meets tiles that may already have failed in the first.
        DrawEverything(image);
        CRasterImage sized;
        sized.ReadImageFileSize(path);
        CRasterImage worker;
        worker.RecompressJpeg(dir.File("out.spg"), image, 50);
    }
}

TEST_F(RasterDamageTest, JpegStream)
{
    const std::string path = dir.File("d.jpg");
    for (const std::string& bytes : Damaged(EncodeJpeg(MakeRgb(24, 16), 24, 16, 80), 400)) {
        ASSERT_TRUE(WriteBytes(path, bytes));
        int w, h;
        JpegReport quiet;
        quiet.quiet = true;
        JpegToRgb(path, 0, &w, &h, &quiet);
        ReadJpegSize(path, &w, &h, true);
    }
}

}  // namespace
