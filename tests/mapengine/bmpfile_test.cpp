// BMP forms that are decoded once (RLE8, RLE4, 16 bits, bit fields) or drawn
// with a header of our own (the 12-byte core header), from small files whose
// bytes and expected pixels are written by hand from the format.
#include "mapengine/bmpfile.h"
#include "mapengine/rasterimage.h"

#include "platform/draw/dc.h"
#include "tests/support/heappeak.h"
#include "tests/support/picturefiletest.h"
#include "tests/support/testbytes.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

class BmpFormsTest : public PictureFileTest {};

constexpr uint32_t kCanvas = 0x5A5A5A;

// Palette entries as file bytes (blue, green, red, 0) from 0xRRGGBB colours.
std::string Quads(std::initializer_list<uint32_t> colours, size_t entries = 0)
{
    std::string out;
    for (uint32_t c : colours)
        out += Bytes({int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16), 0});
    out.resize(std::max(out.size(), entries * 4), '\0');
    return out;
}

// The picture drawn at 1/1 as rows of 0xRRGGBB, top row first.
std::vector<std::vector<uint32_t>> Drawn(CRasterImage& image)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(QColor::fromRgb(kCanvas));
    {
        CDC dc(canvas);
        EXPECT_TRUE(image.Draw(&dc, 0, 0, w, h, 1, 1, 0, 0, false));
    }
    std::vector<std::vector<uint32_t>> rows(size_t(h), std::vector<uint32_t>(size_t(w), 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rows[size_t(y)][size_t(x)] = Pixel(canvas, x, y);
    return rows;
}

constexpr uint32_t A = 0x102030, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;

struct FormCase {
    const char* name;
    std::string bytes;
    std::vector<std::vector<uint32_t>> pixels;  // top row first
    bool indexed;                                // GetPixelColor answers the palette colour
};

std::vector<FormCase> FormCases()
{
    std::vector<FormCase> cases;

    // RLE8, 5 x 3, rows from the bottom: a run of 3 and one of 2, end of line;
    // an absolute run of 3 (padded to an even length) and a run of 2, end of
    // line; a delta of one pixel right, a run of 4, end of picture.
    RawBmp rle8;
    rle8.width = 5;
    rle8.height = 3;
    rle8.bitCount = 8;
    rle8.compression = 1;
    rle8.clrUsed = 4;
    rle8.colors = Quads({A, R, G, B});
    rle8.bits = Bytes({3, 1, 2, 2, 0, 0,  0, 3, 2, 3, 0, 0, 2, 1, 0, 0,  0, 2, 1, 0, 4, 3, 0, 1});
    cases.push_back({"Rle8", WriteRawBmp(rle8), {{A, B, B, B, B}, {G, B, A, R, R}, {R, R, R, G, G}}, true});

    // RLE4, 6 x 2 with a full table: a run of 5 alternating 1 and 2, end of
    // line (the sixth pixel stays 0); an absolute run of 3 nibbles in 2 bytes,
    // a run of 3 of colour 3, end of picture.
    RawBmp rle4;
    rle4.width = 6;
    rle4.height = 2;
    rle4.bitCount = 4;
    rle4.compression = 2;
    rle4.colors = Quads({A, R, G, B}, 16);
    rle4.bits = Bytes({5, 0x12, 0, 0,  0, 3, 0x31, 0x20, 3, 0x33, 0, 1});
    cases.push_back({"Rle4", WriteRawBmp(rle4), {{B, R, G, B, B, B}, {R, G, R, G, R, A}}, true});

    // RLE8 cut short: a run past the row's end stops there, a delta moves on,
    // and the data ends without the end-of-picture escape.
    RawBmp cut = rle8;
    cut.width = 4;
    cut.height = 2;
    cut.bits = Bytes({6, 1, 0, 0, 0, 2, 2, 0, 1, 3});
    cases.push_back({"Rle8RunPastRowAndNoEnd", WriteRawBmp(cut), {{A, A, B, A}, {R, R, R, R}}, true});

    // 16 bits without compression are 5-5-5: red 31, green 31, blue 31, and
    // 16 in each channel, which widens to 132 (0x84).
    RawBmp rgb555;
    rgb555.width = 2;
    rgb555.height = 2;
    rgb555.bitCount = 16;
    rgb555.bits = Bytes({0x10, 0x42, 0x1F, 0x00,  0x00, 0x7C, 0xE0, 0x03});
    cases.push_back({"Sixteen555", WriteRawBmp(rgb555), {{R, G}, {0x848484, B}}, false});

    // 5-6-5 bit fields after a 40-byte header, top-down, rows padded to 8 bytes:
    // green 32 of 63 widens to 130 (0x82).
    RawBmp rgb565;
    rgb565.width = 3;
    rgb565.height = -2;
    rgb565.bitCount = 16;
    rgb565.compression = 3;
    rgb565.masks = {0xF800, 0x07E0, 0x001F};
    rgb565.bits = Bytes({0x00, 0xF8, 0xE0, 0x07, 0x10, 0x84, 0, 0,  0x1F, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0});
    cases.push_back({"BitFields565TopDown", WriteRawBmp(rgb565), {{R, G, 0x848284}, {B, 0xFFFFFF, 0}}, false});

    // The same fields inside a 108-byte header.
    RawBmp v4 = rgb565;
    v4.headerSize = 108;
    cases.push_back({"BitFieldsInLongHeader", WriteRawBmp(v4), {{R, G, 0x848284}, {B, 0xFFFFFF, 0}}, false});

    // 32-bit fields in another order, and 10-bit fields: red 0x3FF, green
    // 0x200 (0x80), blue 1 (0).
    RawBmp swapped;
    swapped.width = 1;
    swapped.height = 1;
    swapped.bitCount = 32;
    swapped.compression = 3;
    swapped.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    swapped.bits = Bytes({0x11, 0x22, 0x33, 0x00});
    cases.push_back({"BitFields32Swapped", WriteRawBmp(swapped), {{0x112233}}, false});
    RawBmp ten = swapped;
    ten.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
    ten.bits = Bytes({0x01, 0x00, 0xF8, 0x3F});
    cases.push_back({"BitFields32TenBits", WriteRawBmp(ten), {{0xFF8000}}, false});

    // The usual 32-bit fields: drawn from the file as it is.
    RawBmp usual = swapped;
    usual.width = 2;
    usual.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    usual.bits = Bytes({0x33, 0x22, 0x11, 0x00, 0xFF, 0x00, 0x00, 0x00});
    cases.push_back({"BitFields32Usual", WriteRawBmp(usual), {{0x112233, B}}, false});

    // The 12-byte core header: 4 bits, 3 x 2, three-byte colour entries;
    // rows from the bottom, 4 bytes each.
    const std::string triples = Bytes({0x30, 0x20, 0x10,  0, 0, 0xFF,  0, 0xFF, 0,  0xFF, 0, 0}) + std::string(12 * 3, '\0');
    cases.push_back({"Core4", WriteCoreBmp(3, 2, 4, triples, Bytes({0x12, 0x30, 0, 0,  0x03, 0x20, 0, 0})),
                     {{A, B, G}, {R, G, B}}, true});
    // 24 bits: blue, green, red per pixel, the row padded to 8 bytes.
    cases.push_back({"Core24", WriteCoreBmp(2, 1, 24, "", Bytes({0xFF, 0, 0, 0x30, 0x20, 0x10, 0, 0})), {{B, A}}, false});
    return cases;
}

TEST_F(BmpFormsTest, EveryFormDrawsItsPixels)
{
    for (const FormCase& c : FormCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("form.bmp", c.bytes);
        CRasterImage sized;
        ASSERT_TRUE(sized.ReadImageFileSize(path));
        EXPECT_EQ(sized.GetWidth(), int(c.pixels[0].size()));
        EXPECT_EQ(sized.GetHeight(), int(c.pixels.size()));

        CRasterImage image;
        ASSERT_TRUE(image.Load(path));
        EXPECT_EQ(image.GetType(), CRasterImage::kBmp);
        ASSERT_EQ(image.GetWidth(), int(c.pixels[0].size()));
        ASSERT_EQ(image.GetHeight(), int(c.pixels.size()));
        EXPECT_EQ(Drawn(image), c.pixels);
        for (size_t y = 0; y < c.pixels.size(); ++y)
            for (size_t x = 0; x < c.pixels[y].size(); ++x) {
                const uint32_t want = c.indexed ? c.pixels[y][x] : 0;
                EXPECT_EQ(image.GetPixelColor(int(x), int(y)), RGB(int(want >> 16), int(want >> 8 & 0xFF), int(want & 0xFF)))
                    << x << "," << y;
            }

        // A part at 2/1 from (1, 0): the same pixels, doubled.
        const size_t sx = c.pixels[0].size() > 1 ? 1 : 0;
        QImage zoomed(4, 2, QImage::Format_RGB32);
        zoomed.fill(QColor::fromRgb(kCanvas));
        {
            CDC dc(zoomed);
            ASSERT_TRUE(image.Draw(&dc, 0, 0, 4, 2, 2, 1, int(sx), 0, false));
        }
        for (int i = 0; i < 4; ++i) {
            const size_t x = sx + size_t(i) / 2;
            if (x < c.pixels[0].size()) {
                EXPECT_EQ(Pixel(zoomed, i, 0), c.pixels[0][x]) << i;
            }
        }
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BmpFormsTest, DamagedFormsAreRefused)
{
    RawBmp rle;
    rle.width = 4;
    rle.height = 2;
    rle.compression = 1;
    rle.colors = Quads({A, R}, 256);
    rle.bits = Bytes({4, 1, 0, 0, 4, 0, 0, 1});
    RawBmp fields;
    fields.width = 2;
    fields.height = 1;
    fields.bitCount = 16;
    fields.compression = 3;
    fields.masks = {0xF800, 0x07E0, 0x001F};
    fields.bits = Bytes({0, 0, 0, 0});
    auto with = [](RawBmp b, auto change) {
        change(b);
        return WriteRawBmp(b);
    };
    std::string hugeRle = WriteRawBmp(rle);
    Put32(hugeRle, 18, 65535);
    Put32(hugeRle, 22, 65535);
    std::string fieldsCut = WriteRawBmp(fields);
    fieldsCut.resize(14 + 40 + 8);  // the blue mask beyond the file
    std::string rowsShort = WriteRawBmp(fields);
    rowsShort.pop_back();
    const std::string triples(16 * 3, '\x40');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"RleTopDown", with(rle, [](RawBmp& b) { b.height = -2; })},
        {"Rle8WithFourBits", with(rle, [](RawBmp& b) { b.bitCount = 4; })},
        {"Rle4WithEightBits", with(rle, [](RawBmp& b) { b.compression = 2; })},
        {"RleWith24Bits", with(rle, [](RawBmp& b) { b.bitCount = 24; b.colors.clear(); })},
        {"RleColoursBeyondFile", WriteRawBmp(rle).substr(0, 14 + 40 + 100)},
        {"RleFarLargerThanItsData", hugeRle},
        {"OverlappingMasks", with(fields, [](RawBmp& b) { b.masks = {0xF800, 0x0FE0, 0x001F}; })},
        {"BrokenMask", with(fields, [](RawBmp& b) { b.masks = {0xF801, 0x07E0, 0x001E}; })},
        {"MaskBeyondSixteenBits", with(fields, [](RawBmp& b) { b.masks = {0x1F800, 0x07E0, 0x001F}; })},
        {"NoMasks", with(fields, [](RawBmp& b) { b.masks = {0, 0, 0}; })},
        {"FieldsWith24Bits", with(fields, [](RawBmp& b) { b.bitCount = 24; })},
        {"FieldsInShortHeader", with(fields, [](RawBmp& b) { b.headerSize = 48; })},
        {"MasksBeyondFile", fieldsCut},
        {"SixteenBitRowsShort", rowsShort},
        {"CoreZeroWidth", WriteCoreBmp(0, 2, 4, triples, std::string(8, '\0'))},
        {"CoreTwoPlanes", [&] { std::string b = WriteCoreBmp(3, 2, 4, triples, std::string(8, '\0')); Put16(b, 22, 2); return b; }()},
        {"CoreSixteenBits", WriteCoreBmp(2, 2, 16, "", std::string(8, '\0'))},
        {"CoreColoursBeyondFile", WriteCoreBmp(3, 2, 8, triples, "")},
        {"CoreRowsShort", WriteCoreBmp(3, 2, 4, triples, std::string(7, '\0'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("bad.bmp", c.bytes);
        CRasterImage image;
        int64_t peak = HeapPeakOf([&] { EXPECT_FALSE(image.Load(path)); });
        EXPECT_FALSE(image.IsLoaded());
        if (peak >= 0) {
            EXPECT_LT(peak, 64 * 1024);
        }
        CRasterImage sized;
        EXPECT_FALSE(sized.ReadImageFileSize(path));
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A 2000 x 1500 RLE8 map: each row runs of 250 pixels of a colour that moves
// along the rows, then an end of line.
std::string LargeRle8(int width, int height)
{
    RawBmp b;
    b.width = width;
    b.height = height;
    b.compression = 1;
    for (int i = 0; i < 256; ++i)
        b.colors += Quads({uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2)});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 250)
            b.bits += Bytes({std::min(250, width - x), (x / 250 + y) & 0xFF});
        b.bits += Bytes({0, 0});
    }
    b.bits += Bytes({0, 1});
    return WriteRawBmp(b);
}

TEST_F(BmpFormsTest, RleIsDecodedOnceIntoOneBoundedBufferAndNotForItsSize)
{
    const int w = 2000, h = 1500;
    const std::string path = Write("large.bmp", LargeRle8(w, h));
    CRasterImage sized;
    int64_t peak = HeapPeakOf([&] { ASSERT_TRUE(sized.ReadImageFileSize(path)); });
    EXPECT_EQ(sized.GetWidth(), w);
    EXPECT_EQ(sized.GetHeight(), h);
    if (peak >= 0) {
        EXPECT_LT(peak, 64 * 1024);
    }

    CRasterImage image;
    peak = HeapPeakOf([&] { ASSERT_TRUE(image.Load(path)); });
    if (peak >= 0) {
        EXPECT_GE(peak, int64_t(w) * h);
        EXPECT_LT(peak, int64_t(w) * h + 64 * 1024);
    }
    // Row y from the top is file row h - 1 - y; pixel x has index x / 250 + that row.
    for (const auto& [x, y] : {std::pair{0, 0}, {1999, 0}, {250, 700}, {1749, 1499}}) {
        const uint32_t i = uint32_t(x / 250 + (h - 1 - y)) & 0xFF;
        EXPECT_EQ(image.GetPixelColor(x, y), RGB(int(i), int(255 - i), int(i / 2))) << x << "," << y;
    }
    // Drawing it twice decodes nothing again.
    QImage canvas(64, 48, QImage::Format_RGB32);
    CDC dc(canvas);
    peak = HeapPeakOf([&] {
        ASSERT_TRUE(image.Draw(&dc, 0, 0, 64, 48, 1, 8, 0, 0, false));
        ASSERT_TRUE(image.Draw(&dc, 0, 0, 64, 48, 1, 1, 900, 700, false));
    });
    if (peak >= 0) {
        EXPECT_LT(peak, int64_t(w) * h / 4);
    }
}

}  // namespace
