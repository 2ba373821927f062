/*
 * Exercises the JPEG decoder, the encoder and the pixel row helpers, judging decoded pictures
 * mostly against a separate reference decode of the same stream. The fixture cases write streams
 * to files, call the codec on a path and a byte offset, then check pixels, sizes and return
 * values. The message boxes and progress bars of a test collect in the shared ui, so loops that
 * expect exactly one box clear ui.messages before each round. The row helpers work on memory alone
 * and are tested at the end without the fixture.
 */
#include "mapengine/jpegcodec.h"

#include "platform/text/cp932.h"
#include "tests/support/picturefiletest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class JpegCodecTest : public PictureFileTest {};

TEST_F(JpegCodecTest, DecodesAsPlainLibjpegDoesAtAnyOffset)
{
    const std::vector<uint8_t> rgb = MakeRgb(37, 23);
    const std::string stream = EncodeJpeg(rgb, 37, 23, 90);
    int refW = 0, refH = 0;
    const std::vector<uint8_t> reference = DecodeJpegReference(stream, &refW, &refH);
    ASSERT_FALSE(reference.empty());

    const std::string whole = Write("a.jpg", stream);
    // The filler and the trailing text prove that decoding starts exactly at the offset and is not
    // disturbed by bytes after the end of the image.
    const std::string tiled = Write("a.spg", std::string(252, 'x') + stream + "trailing bytes");
    for (auto [path, offset] : {std::pair{whole, 0u}, std::pair{tiled, 252u}}) {
        SCOPED_TRACE(offset);
        int w = -1, h = -1;
        PixelBuffer pixels = JpegToRgb(path, offset, &w, &h);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(w, 37);
        EXPECT_EQ(h, 23);
        // Exact equality, not a tolerance: the rows must be packed, 37 * 3 = 111 bytes each with
        // no padding, or every row after the first would be displaced.
        EXPECT_EQ(std::memcmp(pixels.get(), reference.data(), reference.size()), 0);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(JpegCodecTest, DibDecodingEqualsThePackedRowsConverted)
{
    const std::vector<uint8_t> rgb = MakeRgb(37, 23);
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        const std::string path = Write("d.jpg", EncodeJpeg(rgb, 37, 23, 90, grey));
        int w = 0, h = 0, stride = 0;
        PixelBuffer packed = JpegToRgb(path, 0, &w, &h);
        ASSERT_TRUE(packed);
        // The expected DIB is built from the packed decode in three steps: red and blue swapped,
        // rows padded to four bytes, then the row order reversed.
        ASSERT_TRUE(SwapRedBlue(packed.get(), w, h));
        PixelBuffer expected = AlignRowsToDword(packed.get(), w, h, &stride);
        ASSERT_TRUE(FlipRowsVertically(expected.get(), stride, h));
        int dw = 0, dh = 0, dstride = 0;
        PixelBuffer dib = JpegToDib(path, 0, &dw, &dh, &dstride);
        ASSERT_TRUE(dib);
        EXPECT_EQ(dw, 37);
        EXPECT_EQ(dh, 23);
        // 111 bytes of pixels round up to the next multiple of four, 112.
        ASSERT_EQ(dstride, 112);
        // Compares only the 111 pixel bytes of each row, so the content of the padding byte is
        // left open.
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(std::memcmp(dib.get() + y * stride, expected.get() + y * stride, 37 * 3), 0) << y;
    }
}

TEST_F(JpegCodecTest, OnlyWholeFilesShowProgress)
{
    const std::string stream = EncodeJpeg(MakeRgb(16, 40), 16, 40, 75);
    const std::string whole = Write("a.jpg", stream);
    const std::string tiled = Write("b.spg", std::string(252, '\0') + stream);
    int w, h;
    // The tile goes first, while ui.progress is still empty; after the whole file it could no
    // longer be shown that a tile adds nothing.
    EXPECT_TRUE(JpegToRgb(tiled, 252, &w, &h));
    EXPECT_TRUE(ui.progress.empty());
    EXPECT_TRUE(JpegToRgb(whole, 0, &w, &h));
    ASSERT_EQ(ui.progress.size(), 1u);
    EXPECT_EQ(ui.progress[0].text, CP932("JPEGﾌｧｲﾙを展開中..."));
    // The range counts rows: 40 is the height, not the width of 16. The bar must end at its upper
    // limit and be closed.
    EXPECT_EQ(ui.progress[0].upper, 40);
    EXPECT_EQ(ui.progress[0].pos, 40);
    EXPECT_FALSE(ui.progress[0].open);
}

TEST_F(JpegCodecTest, GreyStreamsGiveEqualTriples)
{
    const std::vector<uint8_t> rgb = MakeRgb(20, 12);
    const std::string path = Write("g.jpg", EncodeJpeg(rgb, 20, 12, 90, true));
    int w, h;
    PixelBuffer pixels = JpegToRgb(path, 0, &w, &h);
    ASSERT_TRUE(pixels);
    for (int i = 0; i < w * h; ++i) {
        ASSERT_EQ(pixels[3 * i], pixels[3 * i + 1]);
        ASSERT_EQ(pixels[3 * i], pixels[3 * i + 2]);
    }
}

TEST_F(JpegCodecTest, EncodesRectanglesAtOffsets)
{
    // Red changes by 5 per column and green by 9 per row, so a crop taken one pixel off in either
    // direction gives a measurable error.
    const std::vector<uint8_t> rgb = MakeRgb(50, 30, [](int x, int y) { return uint32_t((x * 5) << 16 | (y * 9) << 8 | 128); });
    const std::string path = dir.File("t.spg");
    ASSERT_TRUE(WriteBytes(path, std::string(100, 'p') + "old tail that goes"));

    // Right and bottom are exclusive: 42 - 10 = 32 columns and 29 - 5 = 24 rows.
    const CRect rect{10, 5, 42, 29};
    const uint32_t n = RgbToJpeg(path, rgb.data(), 50, 30, true, 95, &rect, 100);
    ASSERT_GT(n, 0u);
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, 100), std::string(100, 'p'));
    int w = 0, h = 0;
    // The return value is used as the stream's length, so it must not count the 100 bytes before
    // the offset.
    const std::vector<uint8_t> decoded = DecodeJpegReference(bytes.substr(100, n), &w, &h);
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 24);
    // Nearer the source rectangle than the rectangle one pixel off either way.
    auto error = [&](int dx, int dy) {
        // Sums the absolute differences between the decoded crop and the source shifted by dx, dy.
        // With no shift, decoded pixel (1, 1) is compared with source pixel (11, 6). The outermost
        // pixels are skipped, so a shift of one still compares inside the rectangle.
        double sum = 0;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(int(decoded[(y * w + x) * 3 + c]) -
                                    int(rgb[((y + 5 + dy) * 50 + x + 10 + dx) * 3 + c]));
        return sum;
    };
    // The factor of two demands a clear margin over each neighbouring position, since lossy coding
    // leaves some error even at the right one.
    EXPECT_LT(error(0, 0) * 2, error(1, 0));
    EXPECT_LT(error(0, 0) * 2, error(-1, 0));
    EXPECT_LT(error(0, 0) * 2, error(0, 1));
    EXPECT_LT(error(0, 0) * 2, error(0, -1));

    // Offset 0 truncates; another offset creates a missing file.
    const uint32_t whole = RgbToJpeg(path, rgb.data(), 50, 30, true, 50, nullptr, 0);
    EXPECT_EQ(ReadBytes(path).size(), whole);
    const std::string fresh = dir.File("new.spg");
    const uint32_t placed = RgbToJpeg(fresh, rgb.data(), 50, 30, false, 50, nullptr, 252);
    EXPECT_EQ(ReadBytes(fresh).size(), 252u + placed);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(JpegCodecTest, GreyEncodingUsesTheGreyFormula)
{
    const std::vector<uint8_t> rgb = MakeRgb(16, 16, [](int, int) { return 0x2080F0u; });
    const std::string path = dir.File("grey.jpg");
    ASSERT_GT(RgbToJpeg(path, rgb.data(), 16, 16, false, 100, nullptr, 0), 0u);
    int w, h;
    const std::vector<uint8_t> decoded = DecodeJpegReference(ReadBytes(path), &w, &h);
    ASSERT_FALSE(decoded.empty());
    // 9.568 + 75.136 + 27.36 = 112.064, cut to 112. A flat picture at quality 100 loses very
    // little, so a tolerance of 1 on the first pixel is enough.
    const int expected = int(0.299 * 0x20 + 0.587 * 0x80 + 0.114 * 0xF0);
    EXPECT_NEAR(decoded[0], expected, 1);
}

struct FailureCase {
    const char* name;
    std::string bytes;  // empty: no file at all
    // Not looked at for the missing file, whose box is checked by its text instead.
    const char* caption;
};

TEST_F(JpegCodecTest, FailuresShowTheirBoxAndReleaseEverything)
{
    const std::string good = EncodeJpeg(MakeRgb(32, 32), 32, 32, 80);
    const FailureCase cases[] = {
        {"Missing", "", ""},
        {"NotJpeg", "this is not a JPEG at all", "JPEG Fatal Error"},
        {"HeaderOnly", good.substr(0, 20), "JPEG Fatal Error"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        const std::string path = c.bytes.empty() ? dir.File("missing.jpg") : Write("f.jpg", c.bytes);
        // Starting from -1 shows that a failed decode sets both sizes to zero rather than leaving
        // them alone.
        int w = -1, h = -1;
        EXPECT_FALSE(JpegToRgb(path, 0, &w, &h));
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        if (c.bytes.empty()) {
            EXPECT_EQ(ui.messages[0].text, CP932("JPEG :\nオープン出来ません(") + path + ")\n");
        } else {
            EXPECT_EQ(ui.messages[0].caption, c.caption);
            // The mask picks the icon out of the type, so button flags do not matter here.
            EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
        }
        // ui.progress is not cleared between cases, so this also covers bars opened by earlier
        // ones.
        for (const auto& p : ui.progress)
            EXPECT_FALSE(p.open);
    }
}

TEST_F(JpegCodecTest, DataEndingEarlyWarnsOnceAndStillDecodes)
{
    const std::string good = EncodeJpeg(MakeRgb(64, 64), 64, 64, 90);
    const std::string path = Write("short.jpg", good.substr(0, good.size() / 2));
    int w, h;
    PixelBuffer pixels = JpegToRgb(path, 0, &w, &h);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(w, 64);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "JPEG Error");
    // MB_OK alone carries no icon, which sets this warning apart from the stop box of a fatal
    // error.
    EXPECT_EQ(ui.messages[0].type, MB_OK);
}

TEST_F(JpegCodecTest, DataEndingEarlyEndTheDecodeButARestartMarkerDoesNot)
{
    const std::vector<uint8_t> rgb = MakeRgb(64, 64, [](int x, int y) { return uint32_t(x * 3 << 16 | y * 3 << 8 | 77); });
    // Restart markers at every row of blocks; the first interval loses its last bytes,
    // so the scan meets the first marker early.
    const std::string good = EncodeJpeg(rgb, 64, 64, 90, false, 1);
    // In scan data a 0xFF byte is followed by a stuffed zero, so FF D0 there can only be the first
    // restart marker.
    const size_t rst = good.find("\xFF\xD0");
    ASSERT_NE(rst, std::string::npos);
    int w = 0, h = 0;
    const std::vector<uint8_t> reference = DecodeJpegReference(good, &w, &h);
    // The first two cases drop the 12 bytes before the marker: one continues with the marker and
    // the rest of the stream, the other puts an end-of-image marker there. The third keeps the
    // first interval whole and stops 40 bytes from the start of the marker.
    const struct {
        const char* name;
        std::string bytes;
        bool lastRowsDecoded;
    } cases[] = {
        {"ShortInterval", good.substr(0, rst - 12) + good.substr(rst), true},
        {"EndOfImageEarly", good.substr(0, rst - 12) + "\xFF\xD9", false},
        {"FileCut", good.substr(0, rst + 40), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        PixelBuffer pixels = JpegToRgb(Write("r.jpg", c.bytes), 0, &w, &h);
        ASSERT_TRUE(pixels);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "JPEG Error");
        // The last row: decoded from the data after the marker, or left black.
        const size_t last = size_t(63 * 64) * 3;
        // Counts samples more than 8 away from the reference, and samples that are zero. The
        // source's last row has green 189 and blue 77, so a properly decoded row cannot pass for
        // black.
        int far = 0, black = 0;
        for (size_t i = last; i < last + 64 * 3; ++i) {
            far += std::abs(int(pixels[i]) - int(reference[i])) > 8;
            black += pixels[i] == 0;
        }
        if (c.lastRowsDecoded)
            EXPECT_EQ(far, 0);
        else
            EXPECT_EQ(black, 64 * 3);
    }
}

TEST_F(JpegCodecTest, QuietReportsKeepTheMessage)
{
    const std::string path = Write("bad.jpg", "garbage garbage");
    JpegReport report;
    // A quiet report takes the failure and its text in place of a message box.
    report.quiet = true;
    int w, h;
    EXPECT_FALSE(JpegToRgb(path, 0, &w, &h, &report));
    EXPECT_TRUE(report.failed);
    EXPECT_FALSE(report.message.empty());
    EXPECT_TRUE(ui.messages.empty());

    // A stream of another size than expected is refused before decoding.
    const std::string good = Write("ok.jpg", EncodeJpeg(MakeRgb(8, 8), 8, 8, 90));
    JpegReport sized;
    sized.quiet = true;
    sized.expectWidth = 8;
    // Only the height disagrees with the 8 x 8 stream, so one wrong dimension is enough for
    // refusal.
    sized.expectHeight = 9;
    EXPECT_FALSE(JpegToRgb(good, 0, &w, &h, &sized));
    EXPECT_TRUE(sized.failed);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(JpegCodecTest, EmptyRectangleFailsWithTheLibraryMessage)
{
    const std::vector<uint8_t> rgb = MakeRgb(10, 10);
    // Left equals right, so the width is 0 while the height is 10.
    const CRect empty{3, 0, 3, 10};
    EXPECT_EQ(RgbToJpeg(dir.File("e.jpg"), rgb.data(), 10, 10, true, 75, &empty, 0), 0u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "JPEG Fatal Error");
    // The single box is checked before this call because ui.messages is not cleared; for null
    // pixels and for the rectangle below only the zero return is tested.
    EXPECT_EQ(RgbToJpeg(dir.File("n.jpg"), nullptr, 10, 10, true, 75, nullptr, 0), 0u);
    // One column past the 10 pixel width: the rectangle is refused, not clipped.
    const CRect outside{0, 0, 11, 10};
    EXPECT_EQ(RgbToJpeg(dir.File("o.jpg"), rgb.data(), 10, 10, true, 75, &outside, 0), 0u);
}

TEST_F(JpegCodecTest, ReadsTheSizeFromTheHeader)
{
    const std::string path = Write("s.jpg", EncodeJpeg(MakeRgb(33, 7), 33, 7, 60));
    int w = 0, h = 0;
    EXPECT_TRUE(ReadJpegSize(path, &w, &h));
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 7);
    EXPECT_FALSE(ReadJpegSize(Write("x.jpg", "nope"), &w, &h));
    EXPECT_FALSE(ReadJpegSize(dir.File("none.jpg"), &w, &h));
}

TEST(JpegPixelRows, ConvertBetweenPackedAndDibRows)
{
    // 3 x 3 packed pixels, each byte its own index.
    std::vector<uint8_t> packed(27);
    // Each value names the byte's original place, so the checks below can tell where a byte came
    // from.
    for (int i = 0; i < 27; ++i)
        packed[i] = uint8_t(i);
    int stride = 0;
    PixelBuffer dib = AlignRowsToDword(packed.data(), 3, 3, &stride);
    ASSERT_TRUE(dib);
    // Nine bytes per row are padded to 12, so row 1 starts at dib[12] and holds packed byte 9.
    EXPECT_EQ(stride, 12);
    EXPECT_EQ(dib[12], 9);
    EXPECT_EQ(dib[9], 0);  // padding
    ASSERT_TRUE(FlipRowsVertically(dib.get(), stride, 3));
    // After the flip the first row is source row 2, which began at byte 18; the middle row stays
    // where it was.
    EXPECT_EQ(dib[0], 18);
    EXPECT_EQ(dib[12], 9);
    EXPECT_EQ(dib[24], 0);
    // Packing removes the padding but keeps the flipped order, so the last byte is 8, the end of
    // source row 0.
    PixelBuffer back = PackRgbRows(dib.get(), 3, stride, 3);
    ASSERT_TRUE(back);
    EXPECT_EQ(back[0], 18);
    EXPECT_EQ(back[9], 9);
    EXPECT_EQ(back[26], 8);

    ASSERT_TRUE(SwapRedBlue(packed.data(), 3, 3));
    EXPECT_EQ(packed[0], 2);
    EXPECT_EQ(packed[2], 0);
    EXPECT_EQ(packed[3], 5);

    std::vector<uint8_t> colour = {255, 255, 255, 10, 200, 30};
    ASSERT_TRUE(ToGrayscale(colour.data(), 2, 1));
    // 2.99 + 117.4 + 3.42 = 123.81, which the cast cuts to 123; rounding to 124 would fail. The
    // first byte of a pixel takes the red weight.
    const uint8_t grey = uint8_t(0.299 * 10 + 0.587 * 200 + 0.114 * 30);
    EXPECT_EQ(colour[3], grey);
    EXPECT_EQ(colour[5], grey);

    std::vector<uint8_t> out(12);
    const uint8_t greyRow[2] = {7, 9};
    // Row 1 of a 2 pixel wide picture starts at 1 * 2 * 3 = 6, so the output rows are packed, and
    // each grey value fills three bytes.
    ASSERT_TRUE(PutGrayScanline(greyRow, 2, out.data(), 1));
    EXPECT_EQ(out[6], 7);
    EXPECT_EQ(out[8], 7);
    EXPECT_EQ(out[11], 9);

    // Null input must be reported through the result, false or an empty buffer, without being
    // read.
    EXPECT_FALSE(FlipRowsVertically(nullptr, 3, 3));
    EXPECT_FALSE(SwapRedBlue(nullptr, 3, 3));
    EXPECT_FALSE(ToGrayscale(nullptr, 3, 3));
    EXPECT_FALSE(AlignRowsToDword(nullptr, 3, 3, &stride));
    EXPECT_FALSE(PackRgbRows(nullptr, 3, 12, 3));
}

}  // namespace
