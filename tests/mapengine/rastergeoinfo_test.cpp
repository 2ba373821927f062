/*
 * Writes a picture of each raster format to a temporary folder and checks the pixel rectangle that
 * GeoInfo::SetFile takes from it. The rectangle is inclusive, so a width of 1000 gives a right
 * edge of 999. A picture that is refused leaves the earlier rectangle alone, sets the kind to 1
 * all the same and shows no message.
 */
#include "mapengine/geoinfo.h"

#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/picturewriters.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

namespace {

TEST(RasterGeoInfo, SetFileTakesThePixelExtentFromThePicturesHeader)
{
    RecordingUiServices ui;
    ScopedUiServices scope(ui);
    TempFolder dir;
    BmpPicture bmp;
    bmp.width = 1000;
    bmp.height = 800;
    bmp.bitCount = 8;
    // A top-down BMP stores a negative height, so the expected 799 shows that the sign is dropped.
    bmp.topDown = true;
    bmp.pixel = [](int, int) { return 0u; };
    GifPicture gif;
    gif.width = 77;
    gif.height = 5;
    gif.graphicControl = true;
    gif.globalPalette = {0, 0xFFFFFF};
    gif.index = [](int x, int) { return x & 1; };
    std::string damagedSpg(12, '\xFF');
    const struct {
        const char* name;
        std::string bytes;
        bool ok;
        CRect pixels;
    } cases[] = {
        {"map.bmp", WriteBmp(bmp), true, {0, 0, 999, 799}},
        {"map.JPG", EncodeJpeg(MakeRgb(64, 48), 64, 48, 70), true, {0, 0, 63, 47}},
        {"map.gif", WriteGif(gif), true, {0, 0, 76, 4}},
        {"map.spg", WriteSpg(4000, 3000, {{0, 0, 8, 8, EncodeJpeg(MakeRgb(8, 8), 8, 8, 70)}}), true, {0, 0, 3999, 2999}},
        {"bad.spg", damagedSpg, false, {1, 2, 3, 4}},
        {"bad.jpg", "nothing", false, {1, 2, 3, 4}},
        {"missing.jpg", "", false, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        // No file is written for a case without bytes, so SetFile then meets a missing path.
        if (!c.bytes.empty()) {
            ASSERT_TRUE(WriteBytes(path, c.bytes));
        }
        GeoInfo g;
        // Values that no sound case expects, so an untouched rectangle can be recognised.
        g.m_rectPixel = {1, 2, 3, 4};
        EXPECT_EQ(g.SetFile(path), c.ok);
        EXPECT_EQ(g.m_nKind, 1);
        EXPECT_EQ(g.m_rectPixel, c.pixels);
    }
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
