/*
 * Checks how a BMP file is taken apart and painted. The test files are put together in memory
 * field by field, so that a header can be made to disagree with the data behind it. ParseBmpLayout
 * gets such bytes directly and must refuse the inconsistent ones; COverviewBitmap gets them
 * through a file and paints into a small image whose pixels are read back. Rows may be stored from
 * the bottom or from the top, and both must show the same picture.
 */
#include "installer/overviewbitmap.h"

#include <gtest/gtest.h>

#include <QImage>
#include <fstream>

#include "platform/draw/dc.h"
#include "tests/support/tempfolder.h"

namespace {

// Writes the low byte first, as BMP fields are stored; bits above the sixteenth are dropped.
void U16(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void U32(std::string& s, uint32_t v)
{
    U16(s, v & 0xFFFF);
    U16(s, v >> 16);
}

// A BMP written field by field: 14-byte file header, 40-byte info header,
// colour table, rows.
struct Bmp {
    int32_t width = 2;
    int32_t height = 4;
    unsigned bits = 24;
    uint32_t clrUsed = 0;
    uint32_t compression = 0;
    std::string colors;
    std::string rows;
    // Shifts only the offset stated in the header; the colours and rows stay where they are.
    int64_t offBitsDelta = 0;
    uint32_t infoSize = 40;

    std::string Bytes() const
    {
        std::string s = "BM";
        const uint32_t offBits = static_cast<uint32_t>(14 + 40 + colors.size() + offBitsDelta);
        U32(s, static_cast<uint32_t>(14 + 40 + colors.size() + rows.size()));
        U32(s, 0);
        U32(s, offBits);
        U32(s, infoSize);
        U32(s, static_cast<uint32_t>(width));
        U32(s, static_cast<uint32_t>(height));
        U16(s, 1);
        U16(s, bits);
        U32(s, compression);
        // The image size may be 0 when the picture is not compressed.
        U32(s, 0);
        U32(s, 2835);
        U32(s, 2835);
        U32(s, clrUsed);
        U32(s, 0);
        return s + colors + rows;
    }
};

// 2 x 4 pixels, 24 bits: each row one colour (blue, green, red bytes), rows
// padded to 8 bytes. Stored order is the file's row order.
std::string Rows24(const std::vector<uint32_t>& rgbPerRow)
{
    std::string rows;
    for (uint32_t rgb : rgbPerRow) {
        for (int x = 0; x < 2; ++x) {
            rows.push_back(static_cast<char>(rgb & 0xFF));
            rows.push_back(static_cast<char>((rgb >> 8) & 0xFF));
            rows.push_back(static_cast<char>((rgb >> 16) & 0xFF));
        }
        // Two pixels of 3 bytes make 6, and BMP rows are padded to a multiple of 4 bytes, so two
        // more are needed.
        rows.append(2, '\0');
    }
    return rows;
}

TEST(OverviewBitmap, HeadersAreCheckedAgainstTheFile)
{
    Bmp good;
    good.rows = Rows24({0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF});
    Bmp eightBit;
    eightBit.bits = 8;
    eightBit.width = 4;
    eightBit.height = 1;
    eightBit.clrUsed = 2;
    // Two colour entries of 4 bytes each. The row of four one-byte pixels needs no padding, so the
    // file has 54 + 8 + 4 = 66 bytes.
    eightBit.colors = std::string(8, '\x7F');
    eightBit.rows = std::string(4, '\x01');

    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    std::vector<Case> cases = {{"24-bit picture", good.Bytes(), true}, {"8-bit with 2 colours", eightBit.Bytes(), true}};
    // Adds a case that must be refused. The Bmp is taken by value and b is set afresh before each
    // change, so just one thing is wrong at a time.
    auto add = [&](const char* name, Bmp b, bool cut = false) {
        std::string bytes = b.Bytes();
        if (cut)
            bytes.pop_back();
        cases.push_back({name, bytes, false});
    };
    add("last row cut short", good, true);
    Bmp b = good;
    // 54 + 1000 lies far past the end of this 86-byte file; the -20 below gives 34, inside the
    // headers.
    b.offBitsDelta = 1000;
    add("bits offset past the end", b);
    b = good;
    b.offBitsDelta = -20;
    add("bits offset inside the header", b);
    b = good;
    b.infoSize = 0xFFFFFFF0u;
    add("info header larger than the file", b);
    b = eightBit;
    b.clrUsed = 0xFFFFFFFFu;
    add("colour count beyond the file", b);
    b = eightBit;
    // At 8 bits a count of 0 stands for all 256 entries, 1024 bytes, where only 8 are stored.
    b.clrUsed = 0;
    add("256 colours implied but 2 stored", b);
    b = good;
    // Negative heights are normal for top-down pictures, but the magnitude of this one does not
    // fit in an int32_t.
    b.height = INT32_MIN;
    add("height of the smallest int", b);
    b = good;
    b.width = -2;
    add("negative width", b);
    b = good;
    // 0x40000000 x 24 bits wraps to 0 in 32 bits, so a row size computed that narrowly would seem
    // to fit the file.
    b.width = 0x40000000;
    add("width whose rows overflow 32 bits", b);
    b = good;
    b.compression = 1;
    add("run-length compressed", b);
    b = good;
    b.bits = 16;
    add("16 bits", b);
    std::string notBmp = good.Bytes();
    notBmp[0] = 'X';
    cases.push_back({"no BM signature", notBmp, false});
    cases.push_back({"file header only", good.Bytes().substr(0, 14), false});
    cases.push_back({"empty", "", false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpLayout layout;
        EXPECT_EQ(ParseBmpLayout(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &layout), c.valid);
    }

    BmpLayout layout;
    const std::string bytes = eightBit.Bytes();
    ASSERT_TRUE(ParseBmpLayout(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &layout));
    EXPECT_EQ(layout.colorOffset, 54u);
    EXPECT_EQ(layout.colorCount, 2u);
    EXPECT_EQ(layout.bitsOffset, 62u);
    EXPECT_EQ(layout.bitsSize, 4u);
}

class OverviewPaint : public ::testing::Test {
protected:
    // Paints rows 1 and 2 (counted from the top) of a 2 x 4 picture into a 2 x 2 image.
    std::vector<QRgb> PaintMiddleRows(const Bmp& bmp)
    {
        const std::string path = folder_.File("overview.bmp");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before Open reads it.
        std::ofstream(path, std::ios::binary) << bmp.Bytes();
        COverviewBitmap picture;
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(picture.Open(path));
        QImage image(2, 2, QImage::Format_RGB32);
        // Black is not among the expected colours, so a row left unpainted shows up.
        image.fill(Qt::black);
        {
            CDC dc(image);
            EXPECT_TRUE(picture.Paint(&dc, 0, 0, 2, 2, 1, 1, 0, 1));
            dc.Flush();
        }
        // One pixel from each row; the mask drops the alpha byte.
        return {image.pixel(0, 0) & 0xFFFFFF, image.pixel(1, 1) & 0xFFFFFF};
    }
    TempFolder folder_;
};

TEST_F(OverviewPaint, BottomUpAndTopDownShowTheSameRows)
{
    Bmp bottomUp;  // stored bottom row first
    bottomUp.rows = Rows24({0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF});
    Bmp topDown = bottomUp;  // stored top row first
    topDown.height = -4;
    topDown.rows = Rows24({0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF});
    // From the top: blue, green, red, white; rows 1 and 2 are green and red.
    EXPECT_EQ(PaintMiddleRows(bottomUp), (std::vector<QRgb>{0x00FF00, 0xFF0000}));
    EXPECT_EQ(PaintMiddleRows(topDown), (std::vector<QRgb>{0x00FF00, 0xFF0000}));
}

TEST_F(OverviewPaint, SizesAndFailures)
{
    COverviewBitmap picture;
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Height(), 0);
    QImage image(2, 2, QImage::Format_RGB32);
    CDC dc(image);
    // With nothing open, Paint reports failure and both sizes are 0.
    EXPECT_FALSE(picture.Paint(&dc, 0, 0, 2, 2, 1, 1, 0, 0));
    EXPECT_FALSE(picture.Open(""));
    EXPECT_FALSE(picture.Open(folder_.File("missing.bmp")));

    Bmp topDown;
    topDown.height = -4;
    topDown.rows = Rows24({1, 2, 3, 4});
    const std::string path = folder_.File("top.bmp");
    std::ofstream(path, std::ios::binary) << topDown.Bytes();
    ASSERT_TRUE(picture.Open(path));
    EXPECT_EQ(picture.Width(), 2);
    // The height keeps the sign it has in the header, so callers see a negative value for a
    // top-down picture.
    EXPECT_EQ(picture.Height(), -4);
    // A failed open releases the picture that was open.
    EXPECT_FALSE(picture.Open(folder_.File("missing.bmp")));
    EXPECT_FALSE(picture.IsOpen());
    EXPECT_EQ(picture.Width(), 0);
}

}  // namespace
