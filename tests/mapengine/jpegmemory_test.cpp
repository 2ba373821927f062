// A small damaged JPEG declaring a huge picture costs little memory; a real
// large one still loads.
#include "mapengine/jpegcodec.h"
#include "mapengine/rasterimage.h"
#include "tests/support/picturefiletest.h"
#include "tests/support/procstatus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// The resident memory the call adds at its peak, in megabytes.
template <typename Call>
double PeakGrowthMb(Call call)
{
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak restarts from now
    const long before = ProcStatusKb("VmRSS");
    call();
    return double(ProcStatusKb("VmHWM") - before) / 1024.0;
}

// The stream with the size in its frame header replaced.
std::string Declaring(std::string stream, int width, int height)
{
    const size_t sof = stream.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    stream[sof + 5] = char(height >> 8);
    stream[sof + 6] = char(height & 0xFF);
    stream[sof + 7] = char(width >> 8);
    stream[sof + 8] = char(width & 0xFF);
    return stream;
}

uint32_t Noise(int x, int y)
{
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
    return (v ^ v >> 13) & 0xFFFFFF;
}

class JpegMemoryTest : public PictureFileTest {};

TEST_F(JpegMemoryTest, PeakMemoryKeepsToWhatTheBytesHold)
{
    ASSERT_GT(ProcStatusKb("VmHWM"), 0);
    {
        // 2 KB declaring 26000 x 26000 (1.9 GB of rows): refused before any picture memory.
        const std::string small = EncodeJpeg(MakeRgb(40, 40, Noise), 40, 40, 60);
        ASSERT_LT(small.size(), 4096u);
        const std::string path = Write("huge.jpg", Declaring(small, 26000, 26000));
        CRasterImage image;
        EXPECT_LT(PeakGrowthMb([&] { EXPECT_FALSE(image.Load(path)); }), 32.0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "JPEG Fatal Error");
        EXPECT_EQ(ui.messages[0].text, "JPEG data too short for a picture of 26000 x 26000");
        ui.messages.clear();
        // As a tile of a split JPEG that claims that size.
        const std::string spg = Write("huge.spg", WriteSpg(26000, 26000, {{0, 0, 26000, 26000, ReadBytes(path)}}));
        CRasterImage tiles;
        ASSERT_TRUE(tiles.Load(spg));
        EXPECT_LT(PeakGrowthMb([&] { EXPECT_FALSE(tiles.LoadSpgTile(0, false)); }), 32.0);
        ui.messages.clear();
    }
    {
        // Bytes enough by the bound, data that end after a few rows of 8000 x 8000
        // (180 MB of rows): the decode ends at the end of the data, and the
        // rows after it are never touched.
        const std::string noisy = EncodeJpeg(MakeRgb(200, 200, Noise), 200, 200, 95);
        ASSERT_GT(noisy.size(), 40000u);
        const std::string path = Write("cut.jpg", Declaring(noisy, 8000, 8000));
        CRasterImage image;
        EXPECT_LT(PeakGrowthMb([&] { EXPECT_TRUE(image.Load(path)); }), 64.0);
        EXPECT_EQ(image.GetWidth(), 8000);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "JPEG Error");
        ui.messages.clear();
    }
    {
        // A real large picture of one colour, the fewest bytes per block an encoder writes.
        const std::string flat = EncodeJpeg(MakeRgb(3000, 2000, [](int, int) { return 0x336699u; }), 3000, 2000, 75);
        ASSERT_LT(flat.size(), 200000u);
        int w = 0, h = 0;
        PixelBuffer pixels = JpegToRgb(Write("flat.jpg", flat), 0, &w, &h);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(w, 3000);
        EXPECT_EQ(h, 2000);
        EXPECT_NEAR(pixels[size_t(1999 * 3000 + 2999) * 3 + 2], 0x99, 2);
        EXPECT_TRUE(ui.messages.empty());
    }
}

}  // namespace
