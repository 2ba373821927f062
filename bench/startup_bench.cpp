// Start-up of PlennaSys on a program folder with the sample map, up to the
// first painted map window, against starting a bare Qt main window and
// painting it in the same run; startup_over_bare is the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/base/postcall.h"
#include "platform/ui/recordinguiservices.h"
#include "shell/mainframe.h"
#include "shell/plennasystemapp.h"

namespace fs = std::filesystem;

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "startup_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

using Clock = std::chrono::steady_clock;

Clock::duration BareWindow()
{
    const auto t0 = Clock::now();
    {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("PlennaSys"));
        window.resize(1024, 768);
        window.show();
        QPixmap painted = window.grab();
        benchmark::DoNotOptimize(painted);
    }
    return Clock::now() - t0;
}

Clock::duration PlennaStart(const std::string& program)
{
    const auto t0 = Clock::now();
    Clock::duration took{};
    {
        CPlennaSystemApp app;
        app.SetCommandLine({});
        if (!app.InitInstance())
            std::abort();
        QWidget* frame = app.m_pMainWnd->Widget();
        frame->resize(1024, 768);
        QPixmap painted = frame->grab();  // the map window paints its map
        benchmark::DoNotOptimize(painted);
        took = Clock::now() - t0;
        app.m_pMainWnd->SendMessage(WM_CLOSE);
        RunPostedCalls();
        app.ExitInstance();
    }
    RunPostedCalls();
    (void)program;
    return took;
}

void BM_StartupToFirstPaintedMap(benchmark::State& state)
{
    App();
    QTemporaryDir dir, config;
    const std::string program = dir.path().toStdString();
    fs::create_directories(program + "/map");
    fs::create_directories(program + "/Shared");
    for (const auto& e : fs::directory_iterator(PLENNA_SAMPLE_MAP_DIR))
        fs::copy_file(e.path(), program + "/map/" + e.path().filename().string());
    setenv("PLENNA_PROGRAM_DIR", program.c_str(), 1);
    setenv("PLENNA_WINDOWS_DIR", config.path().toStdString().c_str(), 1);
    RecordingUiServices ui;
    ScopedUiServices scope{ui};
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        // A fresh profile each time: the sample map is the start document.
        fs::remove_all(config.path().toStdString() + "/ORVANE");
        ours += PlennaStart(program);
        bare += BareWindow();
    }
    state.counters["startup_over_bare"] = double(ours.count()) / double(bare.count());
    state.counters["startup_ms"] = std::chrono::duration<double, std::milli>(ours).count() / state.iterations();
}
BENCHMARK(BM_StartupToFirstPaintedMap)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
