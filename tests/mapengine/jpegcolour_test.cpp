// CMYK and YCCK JPEGs against djpeg, whole and as split-JPEG tiles, and the
// colour spaces that cannot be shown.
#include "mapengine/jpegcodec.h"
#include "mapengine/rasterimage.h"
#include "platform/draw/dc.h"
#include "tests/support/picturefiletest.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Inks (0 none) that differ along x and y; never all zero.
std::vector<uint8_t> Inks(int w, int h)
{
    std::vector<uint8_t> inks(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &inks[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(20 + x * 200 / w);
            p[1] = uint8_t(30 + y * 180 / h);
            p[2] = uint8_t(120 - x * 60 / w + y * 40 / h);
            p[3] = uint8_t(10 + (x + y) * 60 / (w + h));
        }
    return inks;
}

struct ColourCase {
    const char* name;
    const char* space;
    bool adobe;  // stored inverted, with Adobe's marker
};
const ColourCase kCases[] = {{"AdobeCmyk", "CMYK", true}, {"PlainCmyk", "CMYK", false}, {"AdobeYcck", "YCCK", true}};

std::string Encode(const ColourCase& c, int w, int h)
{
    std::vector<uint8_t> samples = Inks(w, h);
    if (c.adobe)
        for (uint8_t& s : samples)
            s = uint8_t(255 - s);
    return EncodeJpegSamples(samples, w, h, 4, c.space, c.adobe, 90);
}

// djpeg's PPM of the file: red, green, blue, converting CMYK as stored
// inverted; empty when djpeg did not run.
std::vector<uint8_t> Djpeg(const std::string& path, int* w, int* h)
{
    std::vector<uint8_t> out;
    FILE* pipe = popen(("djpeg -pnm '" + path + "'").c_str(), "r");
    if (!pipe)
        return out;
    int maxval = 0;
    if (std::fscanf(pipe, "P6 %d %d %d", w, h, &maxval) == 3 && maxval == 255 && std::fgetc(pipe) != EOF) {
        out.resize(size_t(*w) * size_t(*h) * 3);
        if (std::fread(out.data(), 1, out.size(), pipe) != out.size())
            out.clear();
    }
    pclose(pipe);
    return out;
}

// The RGB of the decoded samples: R = C' K' / 255 with C', K' the samples as
// inverted (Adobe) inks, rounded.
std::vector<uint8_t> ToRgb(const std::vector<uint8_t>& cmyk, bool inverted)
{
    std::vector<uint8_t> rgb(cmyk.size() / 4 * 3);
    for (size_t i = 0; i < cmyk.size() / 4; ++i) {
        auto s = [&](int c) { return inverted ? int(cmyk[4 * i + c]) : 255 - int(cmyk[4 * i + c]); };
        for (int c = 0; c < 3; ++c)
            rgb[3 * i + c] = uint8_t(double(s(c)) * double(s(3)) / 255.0 + 0.5);
    }
    return rgb;
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

// The view's pixels as packed red-green-blue.
std::vector<uint8_t> Rgb(const QImage& image, int w, int h)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            out.insert(out.end(), {uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))});
        }
    return out;
}

class JpegColourTest : public PictureFileTest {
protected:
    // The reference of the stream: djpeg's output for Adobe files, and the
    // samples djpeg decoded, read as plain inks, for the others.
    std::vector<uint8_t> Reference(const ColourCase& c, const std::string& stream, const std::string& path)
    {
        int w = 0, h = 0, comps = 0, dw = 0, dh = 0;
        const std::vector<uint8_t> samples = DecodeJpegSamples(stream, &w, &h, &comps);
        const std::vector<uint8_t> djpeg = Djpeg(path, &dw, &dh);
        EXPECT_EQ(comps, 4);
        EXPECT_FALSE(djpeg.empty()) << "djpeg (libjpeg-turbo-progs) did not run";
        EXPECT_LE(MaxDifference(ToRgb(samples, true), djpeg), 1) << "the samples are djpeg's";
        return c.adobe ? djpeg : ToRgb(samples, false);
    }
};

TEST_F(JpegColourTest, WholeFilesMatchDjpeg)
{
    constexpr int w = 45, h = 30;
    for (const ColourCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string stream = Encode(c, w, h);
        const std::string path = Write("c.jpg", stream);
        const std::vector<uint8_t> reference = Reference(c, stream, path);
        ui.messages.clear();

        int pw = 0, ph = 0;
        PixelBuffer packed = JpegToRgb(path, 0, &pw, &ph);
        ASSERT_TRUE(packed);
        EXPECT_LE(MaxDifference(std::vector<uint8_t>(packed.get(), packed.get() + w * h * 3), reference), 2);

        // The map load, drawn at 1/1 and at 2/1.
        CRasterImage image;
        ASSERT_TRUE(image.Load(path));
        for (int num : {1, 2}) {
            QImage view(w * num, h * num, QImage::Format_RGB32);
            view.fill(Qt::green);
            {
                CDC dc(view);
                ASSERT_TRUE(image.Draw(&dc, 0, 0, w * num, h * num, num, 1, 0, 0, false));
            }
            const QImage back = view.scaled(w, h);
            EXPECT_LE(MaxDifference(Rgb(num == 1 ? view : back, w, h), reference), 2) << num;
        }
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(JpegColourTest, TilesMatchDjpegAndSplitFromTheRightColours)
{
    constexpr int w = 40, h = 24;
    for (const ColourCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string stream = Encode(c, w, h);
        const std::vector<uint8_t> reference = Reference(c, stream, Write("t.jpg", stream));
        // Two tiles of the same stream side by side.
        const std::string spg = Write("t.spg", WriteSpg(2 * w, h, {{0, 0, w, h, stream}, {w, 0, 2 * w, h, stream}}));
        CRasterImage tiles;
        ASSERT_TRUE(tiles.Load(spg));
        for (int num : {1, 2}) {
            QImage view(2 * w * num, h * num, QImage::Format_RGB32);
            {
                CDC dc(view);
                ASSERT_TRUE(tiles.Draw(&dc, 0, 0, view.width(), view.height(), num, 1, 0, 0, false));
            }
            const QImage scaled = view.scaled(2 * w, h);
            EXPECT_LE(MaxDifference(Rgb(scaled.copy(0, 0, w, h), w, h), reference), 2) << num;
            EXPECT_LE(MaxDifference(Rgb(scaled.copy(w, 0, w, h), w, h), reference), 2) << num;
        }
        PixelBuffer dib = tiles.LoadSpgTile(1, false);
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib[0], reference[size_t((h - 1) * w) * 3 + 2]);  // blue of the bottom-left pixel

        // The split writer re-encodes the converted picture, not black.
        CRasterImage whole;
        ASSERT_TRUE(whole.Load(Write("s.jpg", stream)));
        ASSERT_TRUE(whole.SplitToSpeg(95));
        QImage view(w, h, QImage::Format_RGB32);
        {
            CDC dc(view);
            ASSERT_TRUE(whole.Draw(&dc, 0, 0, w, h, 1, 1, 0, 0, false));
        }
        EXPECT_LE(MaxDifference(Rgb(view, w, h), reference), 8);
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(JpegColourTest, ColourSpacesThatCannotBeShownFailTheLoad)
{
    std::vector<uint8_t> two(16 * 8 * 2, 90);
    const std::string path = Write("u.jpg", EncodeJpegSamples(two, 16, 8, 2, "unknown", false, 90));
    CRasterImage image;
    EXPECT_FALSE(image.Load(path));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "JPEG Fatal Error");
    EXPECT_EQ(ui.messages[0].text, "Unsupported color conversion request");

    ui.messages.clear();
    const std::string spg = Write("u.spg", WriteSpg(16, 8, {{0, 0, 16, 8, ReadBytes(path)}}));
    CRasterImage tiles;
    ASSERT_TRUE(tiles.Load(spg));
    QImage view(16, 8, QImage::Format_RGB32);
    {
        CDC dc(view);
        EXPECT_TRUE(tiles.Draw(&dc, 0, 0, 16, 8, 1, 1, 0, 0, false));
    }
    EXPECT_EQ(Pixel(view, 3, 3), 0xFFFFFFu);  // the tile is left out, not drawn black
    EXPECT_EQ(ui.messages.size(), 1u);
    int w, h;
    EXPECT_FALSE(JpegToRgb(path, 0, &w, &h));
}

}  // namespace
