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
    // The forms decoded once: RLE8 and RLE4 with runs, escapes, a delta and
    // absolute runs; 16-bit 5-5-5; bit fields of 16 and 32 bits; and the core header.
    const auto raw = [](uint16_t bits, uint32_t compression, const std::string& data) {
        RawBmp b;
        b.width = 6;
        b.height = 3;
        b.bitCount = bits;
        b.compression = compression;
        if (bits <= 8) {
            b.clrUsed = 4;
            b.colors = std::string("\0\0\0\0\xFF\xFF\xFF\0\0\0\xFF\0\0\xFF\0\0", 16);
        }
        if (compression == 3)
            b.masks = bits == 16 ? std::vector<uint32_t>{0xF800, 0x07E0, 0x001F}
                                 : std::vector<uint32_t>{0x3FF00000, 0x000FFC00, 0x000003FF};
        b.bits = data;
        return std::string(1, '\0') + WriteRawBmp(b);
    };
    seeds->push_back(raw(8, 1, std::string("\x03\x01\x00\x03\x02\x03\x00\x00\x00\x00"
                                           "\x00\x02\x02\x01\x02\x03\x00\x00\x06\x02\x00\x01", 22)));
    seeds->push_back(raw(4, 2, std::string("\x06\x12\x00\x00\x00\x05\x31\x20\x30\x00\x01\x03"
                                           "\x00\x02\x01\x00\x04\x23\x00\x01", 20)));
    seeds->push_back(raw(16, 0, std::string(3 * 12, '\x42')));
    seeds->push_back(raw(16, 3, std::string(3 * 12, '\x81')));
    seeds->push_back(raw(32, 3, std::string(3 * 24, '\x37')));
    seeds->push_back(std::string(1, '\0') +
                     WriteCoreBmp(5, 3, 4, std::string(16 * 3, '\x60'), std::string(3 * 4, '\x21')));
    // A GIF of minimum code size 1 with clear codes before and in a row inside the data.
    GifPicture one;
    one.width = 7;
    one.height = 5;
    one.globalPalette = {0x000000, 0xFFFFFF};
    one.minCodeSize = 1;
    one.leadingClears = 2;
    one.clearAfter = {3, 3, 8};
    one.index = [](int x, int y) { return (x * x + y) % 2; };
    seeds->push_back(std::string(1, '\1') + WriteGif(one));
}
