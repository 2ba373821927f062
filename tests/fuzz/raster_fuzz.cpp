// Raster pictures from arbitrary bytes: the first byte picks BMP, GIF, JPEG
// or split JPEG; the picture's size is read, the picture loaded and drawn.
#include <QImage>

#include "mapengine/rasterimage.h"
#include "platform/draw/dc.h"
#include "platform/ui/recordinguiservices.h"
#include "platform/ui/uiservices.h"
#include "tests/fuzz/fuzzinput.h"
#include "tests/support/picturewriters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const extensions[] = {".bmp", ".gif", ".jpg", ".spg"};
    const std::string path = FuzzFolder() + "/picture" + extensions[data[0] % 4];
    WriteBytes(path, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    RecordingUiServices ui;  // the codecs' error boxes are answered, not shown
    ScopedUiServices scoped(ui);
    {
        // Pictures are decoded whole: one that declares a huge size only
        // measures how fast a large buffer is cleared.
        CRasterImage header;
        if (header.ReadImageFileSize(path) &&
            static_cast<int64_t>(header.GetWidth()) * header.GetHeight() > (int64_t{1} << 20))
            return 0;
    }
    CRasterImage image;
    if (image.Load(path)) {
        QImage target(40, 30, QImage::Format_RGB32);
        CDC dc(target);
        for (int level : {0, 3, 8}) {
            image.SetZoom(level);
            image.Draw(&dc, 0, 0, 40, 30, image.GetZoomNum(), image.GetZoomDen(), 0, 0, level == 8);
        }
        image.GetPixelColor(0, 0);
        image.GetPixelColor(image.GetWidth() - 1, image.GetHeight() - 1);
    }
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    for (int bits : {1, 4, 8, 24}) {
        BmpPicture bmp;
        bmp.width = 5;
        bmp.height = 3;
        bmp.bitCount = bits;
        if (bits <= 8)
            bmp.palette = {0x000000, 0xFFFFFF};
        bmp.pixel = [bits](int x, int y) -> uint32_t { return bits <= 8 ? (x + y) % 2 : 0x102030u * (x + 1); };
        seeds->push_back(std::string(1, '\0') + WriteBmp(bmp));
    }
    GifPicture gif;
    gif.width = 6;
    gif.height = 4;
    gif.globalPalette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00};
    gif.interlaced = true;
    gif.index = [](int x, int y) { return (x * 3 + y) % 4; };
    seeds->push_back(std::string(1, '\1') + WriteGif(gif));
    std::vector<uint8_t> rgb = MakeRgb(16, 8);
    std::string jpeg = EncodeJpeg(rgb, 16, 8, 75);
    seeds->push_back(std::string(1, '\2') + jpeg);
    seeds->push_back(std::string(1, '\3') + WriteSpg(16, 8, {SpgTile{0, 0, 16, 8, jpeg}}));
    // Four inks, stored as YCCK with Adobe's marker.
    std::vector<uint8_t> inks(16 * 8 * 4);
    for (size_t i = 0; i < inks.size(); ++i)
        inks[i] = uint8_t(i * 7);
    const std::string ycck = EncodeJpegSamples(inks, 16, 8, 4, "YCCK", true, 75);
    seeds->push_back(std::string(1, '\2') + ycck);
    seeds->push_back(std::string(1, '\3') + WriteSpg(16, 8, {SpgTile{0, 0, 16, 8, ycck}}));
}
