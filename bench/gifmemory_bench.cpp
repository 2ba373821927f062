// The peak memory of loading a large GIF map picture, against the size of the
// one bottom-up 24-bit DIB the picture becomes. Each load runs in a child
// process of its own, so that the figure is that load's peak alone.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gif_lib.h>

#include "mapengine/rasterimage.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/procstatus.h"

namespace {

// An 8-bit side x side GIF through giflib's encoder, one row at a time.
bool WriteBigGif(const std::string& path, int side)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        return false;
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = {GifByteType(i), GifByteType(255 - i), GifByteType(i * 7)};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    bool ok = EGifPutScreenDesc(gif, side, side, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, side, side, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(size_t(side), 0);
    for (int y = 0; ok && y < side; ++y) {
        for (int x = 0; x < side; ++x)
            row[size_t(x)] = GifPixelType((x / 3 + y / 2) & 0xFF);
        ok = EGifPutLine(gif, row.data(), side) == GIF_OK;
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// The resident memory a load adds at its peak, in kB; -1 when the child failed.
long LoadPeakKb(const std::string& path)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        RecordingUiServices ui;
        SetUiServices(&ui);
        std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak
        const long before = ProcStatusKb("VmRSS");
        long peak = -1;
        {
            CRasterImage image;
            if (image.Load(path))
                peak = ProcStatusKb("VmHWM") - before;
        }
        const ssize_t n = write(fds[1], &peak, sizeof peak);
        _exit(n == sizeof peak ? 0 : 1);
    }
    close(fds[1]);
    long peak = -1;
    if (read(fds[0], &peak, sizeof peak) != sizeof peak)
        peak = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return peak;
}

// Picture side. peak_over_picture is the load's peak over one DIB of the picture.
void BM_GifLoad_PeakOverPicture(benchmark::State& state)
{
    const int side = int(state.range(0));
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/big.gif";
    if (!WriteBigGif(path, side)) {
        state.SkipWithError("cannot write the GIF");
        return;
    }
    const double pictureKb = double(side) * double((side * 3 + 3) / 4 * 4) / 1024.0;
    long peak = 0;
    for (auto _ : state)
        peak = LoadPeakKb(path);
    if (peak < 0) {
        state.SkipWithError("the load failed");
        return;
    }
    state.counters["peak_mb"] = double(peak) / 1024.0;
    state.counters["picture_mb"] = pictureKb / 1024.0;
    state.counters["peak_over_picture"] = double(peak) / pictureKb;
}
BENCHMARK(BM_GifLoad_PeakOverPicture)->Arg(4096)->Arg(16384)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
