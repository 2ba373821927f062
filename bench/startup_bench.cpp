// Start-up under a real X display: PlennaSys (startup_plenna, its own main)
// on a program folder with the sample map and a fresh profile, up to the
// first paint of the map window, against a bare Qt program of the same
// make-up (startup_bare: menus, tool bar, one child) up to its child's first
// paint. Each is a process of its own, started alternately; the display is
// $PLENNA_BENCH_DISPLAY, or an Xvfb this program starts on a free display.
// startup_over_bare is the wall-time ratio, cpu_over_bare the CPU ratio.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Start {
    double wallMs = 0;
    double cpuMs = 0;
};

// Runs program with the environment set up, until it reports its first paint
// and exits.
Start Run(const char* program)
{
    int out[2];
    if (pipe(out) != 0)
        std::abort();
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    long long cpu = -1;
    char line[128];
    while (std::fgets(line, sizeof line, in))
        if (std::sscanf(line, "painted %lld", &cpu) == 1)
            break;
    const auto t1 = Clock::now();
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (cpu < 0) {
        std::fprintf(stderr, "%s reported no paint (status %d)\n", program, status);
        std::abort();
    }
    return {std::chrono::duration<double, std::milli>(t1 - t0).count(), cpu / 1000.0};
}

// The X display of the run: the given one or an Xvfb of this program's own.
class Display {
public:
    Display()
    {
        if (const char* given = getenv("PLENNA_BENCH_DISPLAY"); given && *given) {
            name_ = given;
        } else {
            // The first display number without a lock or a socket, waited for
            // until its socket is there.
            auto named = [](const char* before, int n, const char* after) {
                std::string name = before;
                name += std::to_string(n);
                name += after;
                return fs::path(name);
            };
            auto lock = [&](int n) { return named("/tmp/.X", n, "-lock"); };
            auto socket = [&](int n) { return named("/tmp/.X11-unix/X", n, ""); };
            int n = 20;
            while (n < 200 && (fs::exists(lock(n)) || fs::exists(socket(n))))
                ++n;
            name_ = named(":", n, "").string();
            xvfb_ = fork();
            if (xvfb_ == 0) {
                execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int i = 0; i < 200 && !fs::exists(socket(n)); ++i)
                usleep(50000);
            if (!fs::exists(socket(n))) {
                std::fprintf(stderr, "Xvfb did not start on %s\n", name_.c_str());
                std::abort();
            }
        }
        setenv("DISPLAY", name_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~Display()
    {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

private:
    std::string name_;
    pid_t xvfb_ = -1;
};

void BM_StartupToFirstPaintedMap(benchmark::State& state)
{
    Display display;
    QTemporaryDir dir, config;
    const std::string program = dir.path().toStdString();
    fs::create_directories(program + "/map");
    fs::create_directories(program + "/Shared");
    for (const auto& e : fs::directory_iterator(PLENNA_SAMPLE_MAP_DIR))
        fs::copy_file(e.path(), program + "/map/" + e.path().filename().string());
    setenv("PLENNA_PROGRAM_DIR", program.c_str(), 1);
    setenv("PLENNA_WINDOWS_DIR", config.path().toStdString().c_str(), 1);
    // One start of each first: the files in the page cache, the display warm.
    Run(PLENNA_STARTUP_BARE);
    Run(PLENNA_STARTUP_PLENNA);
    Start ours, bare;
    for (auto _ : state) {
        // A fresh profile each time: the sample map is the start document.
        fs::remove_all(config.path().toStdString() + "/ORVANE");
        const Start a = Run(PLENNA_STARTUP_PLENNA);
        const Start b = Run(PLENNA_STARTUP_BARE);
        ours.wallMs += a.wallMs;
        ours.cpuMs += a.cpuMs;
        bare.wallMs += b.wallMs;
        bare.cpuMs += b.cpuMs;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["startup_over_bare"] = ours.wallMs / bare.wallMs;
    state.counters["cpu_over_bare"] = ours.cpuMs / bare.cpuMs;
    state.counters["startup_ms"] = ours.wallMs / n;
    state.counters["bare_ms"] = bare.wallMs / n;
}
BENCHMARK(BM_StartupToFirstPaintedMap)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
