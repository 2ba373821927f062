// Raster pictures: a JPEG load against libjpeg decoding the same file alone;
// our GIF decoder against giflib; a 1920 x 1080 draw of a 16k x 16k BMP at
// levels 0 and 8 against drawing a pre-converted viewport image, with the
// peak memory the draw adds; a full-window split-JPEG repaint against
// decoding the same tiles alone. Each ratio is measured in one run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <malloc.h>

#include <gif_lib.h>

#include "mapengine/gifreader.h"
#include "mapengine/jpegcodec.h"
#include "mapengine/rasterimage.h"
#include "platform/draw/dc.h"
#include "platform/ui/recordinguiservices.h"
// The test-side picture writers, compiled into this program.
#include "tests/support/picturewriters.cpp"
#include "tests/support/procstatus.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Safe to call repeatedly: the application and the UI services are made once and live until exit.
QGuiApplication& App()
{
    // QGuiApplication keeps references to argc and argv, so they have to live as long as it does.
    static int argc = 1;
    static char name[] = "raster_bench";
    static char* argv[] = {name, nullptr};
    // The final 0 leaves a platform already set in the environment alone. It has to come before
    // the application, which reads the variable when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    static RecordingUiServices ui;  // progress windows and boxes go nowhere
    SetUiServices(&ui);
    return app;
}

// A repeatable picture: slow ramps in all channels, with a hashed 0 to 15 added to red and green
// so that it isn't trivially smooth. At (7, 0) red is 1 + 15, green 0 + 4 and blue 0, which gives
// 0x100400.
uint32_t Photo(int x, int y)
{
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
    v ^= v >> 15;
    return uint32_t(((x / 7 + (v & 15)) & 0xFF) << 16 | ((y / 5 + (v >> 8 & 15)) & 0xFF) << 8 | ((x + y) / 9 & 0xFF));
}

// A 8-bit BMP of side x side pixels, written row by row.
void WriteBigBmp(const std::string& path, int side)
{
    // The test writer makes the headers and palette for a picture one row high, the pixels are cut
    // off, and the size fields are patched. This way the full picture is never held in memory.
    BmpPicture header;
    header.width = side;
    header.height = 1;
    header.bitCount = 8;
    for (int i = 0; i < 256; ++i)
        header.palette.push_back(LopsidedColor(i, 3 * i));
    header.pixel = [](int, int) { return 0u; };
    std::string head = WriteBmp(header).substr(0, BmpBitsOffset(header));
    // BMP rows are padded to a multiple of four bytes: a side of 5 gives 8, while 16384 stays as
    // it is.
    const size_t stride = (size_t(side) + 3) / 4 * 4;
    // Offset 2 holds the file size, 22 the height and 34 the size of the pixel data. A side of
    // 16384 makes 268,435,456 bytes of pixels, which still fits the 32-bit fields.
    Put32(head, 2, uint32_t(head.size() + stride * size_t(side)));
    Put32(head, 22, uint32_t(side));
    Put32(head, 34, uint32_t(stride * size_t(side)));
    std::ofstream out(path, std::ios::binary);
    out.write(head.data(), std::streamsize(head.size()));
    std::string row(stride, '\0');
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            row[size_t(x)] = char((x / 3 + y / 2) & 0xFF);
        out.write(row.data(), std::streamsize(row.size()));
    }
}

// Holds the folder as well as the paths, so the pictures exist until this object is destroyed and
// the folder is removed.
struct Files {
    QTemporaryDir dir;
    std::string jpeg, gif, bmp16k, bmp2k, spg;
    Files()
    {
        // Needed before the pictures are loaded and split below. It also makes the application
        // finish construction before this object does, so at exit it is destroyed after it.
        App();
        const std::string folder = dir.path().toStdString();
        jpeg = folder + "/photo.jpg";
        WriteBytes(jpeg, EncodeJpeg(MakeRgb(2400, 1800, Photo), 2400, 1800, 85));
        GifPicture g;
        g.width = 1200;
        g.height = 900;
        for (int i = 0; i < 256; ++i)
            g.globalPalette.push_back(LopsidedColor(i, i));
        // The low bits of Photo are its smooth blue channel, so they add diagonal bands of 0 to 7.
        // At (40, 30) the index is 10 + 10 + 7 = 27.
        g.index = [](int x, int y) { return int((x / 4 + y / 3 + (Photo(x, y) & 7)) & 0xFF); };
        gif = folder + "/map.gif";
        WriteBytes(gif, WriteGif(g));
        bmp16k = folder + "/big.bmp";
        WriteBigBmp(bmp16k, 16384);
        bmp2k = folder + "/small.bmp";
        WriteBigBmp(bmp2k, 2048);
        const std::string source = folder + "/tiles.jpg";
        WriteBytes(source, EncodeJpeg(MakeRgb(2560, 1440, Photo), 2560, 1440, 85));
        CRasterImage image;
        image.Load(source);
        // No output path is passed; the result is later opened beside its source, as tiles.spg.
        image.SplitToSpeg(85);
        spg = folder + "/tiles.spg";
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// libjpeg alone: the whole file into packed rows.
std::vector<uint8_t> PlainJpegDecode(FILE* file, const unsigned char* data, size_t size)
{
    // Reads from file when it isn't null and from data otherwise; the caller keeps ownership of
    // both. The standard error manager ends the process on a fatal decoding error.
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    if (file)
        jpeg_stdio_src(&cinfo, file);
    else
        jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    std::vector<uint8_t> out(rowBytes * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline advances with each row read, so it serves as both the loop counter and
        // the row's place in the buffer.
        JSAMPROW row = out.data() + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}


void BM_JpegLoad_OverLibjpeg(benchmark::State& state)
{
    const std::string& path = TheFiles().jpeg;
    // The peak resident memory of one load over what was resident before it.
    malloc_trim(0);
    {
        // The temporary stream is closed at the end of the statement, so the reset has reached the
        // kernel before the resident size is read.
        std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak
    }
    const long before = ProcStatusKb("VmRSS");
    long peak = 0;
    int width = 0, height = 0;
    {
        // This load is for memory only. Its block ends before the timed loop, so its picture isn't
        // kept alongside those loaded there.
        CRasterImage image;
        image.Load(path);
        peak = ProcStatusKb("VmHWM");
        width = image.GetWidth();
        height = image.GetHeight();
    }
    Clock::duration ours{}, plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            // The block puts the image's destruction inside the timed span, just as the plain side
            // frees its buffer before t2.
            CRasterImage image;
            image.Load(path);
            benchmark::DoNotOptimize(image.IsLoaded());
        }
        const auto t1 = Clock::now();
        {
            FILE* f = std::fopen(path.c_str(), "rb");
            benchmark::DoNotOptimize(PlainJpegDecode(f, nullptr, 0).data());
            std::fclose(f);
        }
        const auto t2 = Clock::now();
        ours += t1 - t0;
        plain += t2 - t1;
    }
    state.counters["load_over_libjpeg"] = double(ours.count()) / double(plain.count());
    state.counters["peak_growth_mb"] = double(peak - before) / 1024.0;
    // Three bytes a pixel: 2400 x 1800 comes to about 12.4 MB, the yardstick for the growth.
    state.counters["picture_mb"] = double(width) * double(height) * 3 / (1024.0 * 1024.0);
}
BENCHMARK(BM_JpegLoad_OverLibjpeg)->Unit(benchmark::kMillisecond);

void BM_GifDecode_OverGiflib(benchmark::State& state)
{
    const std::string& path = TheFiles().gif;
    Clock::duration ours{}, plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            CImageError error;
            int w, h;
            // The returned buffer is a temporary, so it is freed within this statement and the
            // release is timed too.
            benchmark::DoNotOptimize(error.GifToRgb(path, &w, &h).get());
        }
        const auto t1 = Clock::now();
        {
            int e = 0;
            GifFileType* gif = DGifOpenFileName(path.c_str(), &e);
            DGifSlurp(gif);
            const SavedImage& image = gif->SavedImages[0];
            // A frame's own colour map takes precedence over the global one, as GIF prescribes.
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            const size_t n = size_t(image.ImageDesc.Width) * size_t(image.ImageDesc.Height);
            // giflib stops at palette indexes, so they are expanded to RGB here to match what
            // GifToRgb is asked for.
            std::vector<uint8_t> rgb(n * 3);
            for (size_t i = 0; i < n; ++i) {
                const GifColorType c = map->Colors[image.RasterBits[i]];
                rgb[3 * i] = c.Red;
                rgb[3 * i + 1] = c.Green;
                rgb[3 * i + 2] = c.Blue;
            }
            benchmark::DoNotOptimize(rgb.data());
            DGifCloseFile(gif, &e);
        }
        const auto t2 = Clock::now();
        ours += t1 - t0;
        plain += t2 - t1;
    }
    state.counters["ours_over_giflib"] = double(ours.count()) / double(plain.count());
}
BENCHMARK(BM_GifDecode_OverGiflib)->Unit(benchmark::kMillisecond);

// Level (0 or 8) and picture side. peak_growth_mb is the resident memory one
// draw adds at its peak (its buffers and the file pages it reads).
void BM_BmpDraw_OverViewport(benchmark::State& state)
{
    const int level = int(state.range(0));
    // Any side other than 16384 selects the small picture, so a new size in the Args list also
    // needs a file of its own.
    const std::string& path = state.range(1) == 16384 ? TheFiles().bmp16k : TheFiles().bmp2k;
    CRasterImage image;
    image.Load(path);
    int num, den;
    CRasterImage::GetZoomRatio(level, &num, &den);
    QImage target(kWidth, kHeight, QImage::Format_RGB32);
    // The same view converted beforehand, drawn 1:1 as a 32-bit DIB.
    QImage viewport(kWidth, kHeight, QImage::Format_RGB32);
    {
        // The block ends the DC before the viewport's pixels are read as a DIB in the loop.
        CDC dc(viewport);
        image.Draw(&dc, 0, 0, kWidth, kHeight, num, den, 1000, 1000, false);
    }
    BITMAPINFOHEADER header;
    header.biWidth = kWidth;
    // A negative height marks the rows as running top down, which is how QImage stores them.
    header.biHeight = -kHeight;
    header.biBitCount = 32;

    // The peak of one draw over what was resident before it.
    malloc_trim(0);
    {
        std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak
    }
    // Read after the viewport was prepared, so that image and its buffers count as already
    // resident.
    const long before = ProcStatusKb("VmRSS");
    {
        CDC dc(target);
        image.Draw(&dc, 0, 0, kWidth, kHeight, num, den, 1000, 1000, false);
        dc.Flush();
    }
    const long peak = ProcStatusKb("VmHWM");
    Clock::duration ours{}, plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            CDC dc(target);
            image.Draw(&dc, 0, 0, kWidth, kHeight, num, den, 1000, 1000, false);
            dc.Flush();
        }
        const auto t1 = Clock::now();
        {
            CDC dc(target);
            // Source and target have the same size, so this is a plain copy of 1920 x 1080 x 4 =
            // 8,294,400 bytes, without scaling or a palette.
            dc.StretchDIBits(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, viewport.constBits(),
                             size_t(viewport.sizeInBytes()), &header, nullptr, 0, DIB_RGB_COLORS, SRCCOPY);
            dc.Flush();
        }
        const auto t2 = Clock::now();
        ours += t1 - t0;
        plain += t2 - t1;
    }
    state.counters["draw_over_viewport"] = double(ours.count()) / double(plain.count());
    state.counters["peak_growth_mb"] = double(peak - before) / 1024.0;
    // One byte a pixel: 256 MB for the side of 16384 and 4 MB for 2048.
    state.counters["picture_mb"] = double(state.range(1)) * double(state.range(1)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_BmpDraw_OverViewport)
    ->Args({0, 16384})
    ->Args({8, 16384})
    ->Args({8, 2048})
    ->Unit(benchmark::kMillisecond);

// A full window of tiles at 1/1 against libjpeg decoding the streams of the
// same tiles from memory.
void BM_SpgRepaint_OverTileDecode(benchmark::State& state)
{
    CRasterImage image;
    image.Load(TheFiles().spg);
    // The whole file is held in memory, so the plain side reads nothing from disk while timed.
    const std::string bytes = ReadBytes(TheFiles().spg);
    const CRect view{100, 100, 100 + kWidth, 100 + kHeight};
    std::vector<std::pair<uint32_t, uint32_t>> streams;  // offset, length
    for (int i = 0; i < image.GetTileCount(); ++i) {
        const CRect r = image.GetTileRect(i);
        // Edges are half open: a tile whose right edge is exactly 100 doesn't reach a view that
        // starts at 100.
        if (r.right <= view.left || r.left >= view.right || r.bottom <= view.top || r.top >= view.bottom)
            continue;
        const uint32_t from = image.GetTileOffset(i);
        // A stream runs up to the next tile's offset, and the last one to the end of the file,
        // which relies on tiles being stored in index order. Offsets 1000 and 5000 give a length
        // of 4000.
        const uint32_t to = i + 1 < image.GetTileCount() ? image.GetTileOffset(i + 1) : uint32_t(bytes.size());
        streams.push_back({from, to - from});
    }
    QImage target(kWidth, kHeight, QImage::Format_RGB32);
    Clock::duration ours{}, plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            CDC dc(target);
            image.Draw(&dc, 0, 0, kWidth, kHeight, 1, 1, view.left, view.top, false);
            dc.Flush();
        }
        const auto t1 = Clock::now();
        // Decodes only, without putting pixels on the target, so the ratio includes what the
        // drawing itself adds.
        for (const auto& [from, length] : streams)
            benchmark::DoNotOptimize(
                PlainJpegDecode(nullptr, reinterpret_cast<const unsigned char*>(bytes.data()) + from, length).data());
        const auto t2 = Clock::now();
        ours += t1 - t0;
        plain += t2 - t1;
    }
    state.counters["repaint_over_decode"] = double(ours.count()) / double(plain.count());
    state.counters["tiles"] = double(streams.size());
}
BENCHMARK(BM_SpgRepaint_OverTileDecode)->Unit(benchmark::kMillisecond);

}  // namespace
