// 10,000 "add" commands poked into the control server (in a child process,
// as the running program is) against 10,000 plain pokes acknowledged by the
// DDE test peer: the server's share of a remote command.
#include "mapdoc/ddecommands.h"
#include "mapdoc/mapobjects.h"
#include "platform/dde/dde.h"
#include "shell/maindde.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Measures what the control server adds to a remote "add" command by sending the same texts over
// two DDE conversations and comparing the elapsed wall time. The first call of TheSetup builds
// everything in a fixed order: private bus, forked server process, Qt application, peer process,
// then one client instance with both conversations. The benchmark then drives Poke in blocks,
// first to the server and then to the peer, with texts from AddText. The bus address travels
// through the environment, so the bus must be up before the server and the peer are started.
constexpr int kCommands = 10000;

void StartPrivateBus()
{
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the daemon. The copy that dup2 makes
    // as descriptor 3 does not carry the flag, so it survives exec and matches --print-address=3.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], 3);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3",
               static_cast<char*>(nullptr));
        // Reached only if exec failed. _exit skips the exit handlers and static destructors
        // inherited from the parent, and the closing pipe tells the parent that no address will
        // come.
        _exit(127);
    }
    // The parent must drop its write end, or read would not see end of file if the daemon died
    // early.
    close(fds[1]);
    std::string address;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    // Reads one byte at a time up to the newline, waiting at most 10 seconds for each. End of
    // file, a timeout or 4096 bytes also end the loop, and an empty result counts as a failed
    // start.
    while (address.size() < 4096 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        address.push_back(c);
    close(fds[0]);
    if (address.empty())
        throw std::runtime_error("dbus-daemon did not start");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

// The server's process: the control server with the interpreter, until killed.
[[noreturn]] void RunServer(int readyFd)
{
    // The kernel kills this child when its parent goes away, so a benchmark that aborts leaves no
    // server behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv for its whole life, hence static storage.
    static int argc = 1;
    static char name[] = "controlserver";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    CDdeCommandHost host;
    CDdeCommands commands(host);
    CMainDde server(commands);
    // One status byte lets the parent tell a server that started (1) from one that refused (0). If
    // the process dies first, the parent reads end of file instead.
    const char ok = server.Start() ? 1 : 0;
    [[maybe_unused]] ssize_t n = write(readyFd, &ok, 1);
    close(readyFd);
    app.exec();
    _exit(0);
}

struct Setup {
    QProcess peer;
    uint32_t inst = 0;
    HCONV server = 0;
    HCONV bare = 0;
    HSZ addItem = 0;

    Setup()
    {
        StartPrivateBus();
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        // Forked before this process creates its own Qt application, so the child can construct a
        // QApplication without inheriting a live one.
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            RunServer(fds[1]);
        }
        close(fds[1]);
        char ok = 0;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0 || read(fds[0], &ok, 1) != 1 || !ok)
            throw std::runtime_error("the control server did not start");
        close(fds[0]);

        static int argc = 1;
        static char name[] = "controlserver_bench";
        static char* argv[] = {name, nullptr};
        // Never deleted, so the application object still exists when the static Setup is destroyed
        // at exit and its destructor works on the QProcess.
        new QCoreApplication(argc, argv);
        peer.start(QCoreApplication::applicationDirPath() + "/../tools/bin/ddepeer",
                   {"register Bare", "serve Bare Control", "quiet"});
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("ready\n") && t.elapsed() < 10000 && peer.waitForReadyRead(1000))
            out += peer.readAllStandardOutput();
        if (!out.contains("ready\n"))
            throw std::runtime_error("ddepeer did not start");
        if (DdeInitialize(&inst, [](uint32_t, uint32_t, HCONV, HSZ, HSZ, HDDEDATA, uintptr_t, uintptr_t) -> HDDEDATA { return 0; }, APPCMD_CLIENTONLY) != DMLERR_NO_ERROR)
            throw std::runtime_error("DdeInitialize");
        const HSZ topic = DdeCreateStringHandle(inst, "Control");
        // Both conversations use the same topic and client instance, and later the same item
        // handle, so they differ only in the service that answers.
        server = DdeConnect(inst, DdeCreateStringHandle(inst, "PlennaPro"), topic);
        bare = DdeConnect(inst, DdeCreateStringHandle(inst, "Bare"), topic);
        addItem = DdeCreateStringHandle(inst, "add");
        if (!server || !bare)
            throw std::runtime_error("DdeConnect");
    }
    ~Setup()
    {
        peer.kill();
        // Waits up to 5 seconds so that the QProcess is not destroyed while its child is still
        // running.
        peer.waitForFinished(5000);
    }
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

// A distinct place and title per command, so each one makes an icon.
std::string AddText(int i)
{
    char text[128];
    // For i = 125 the text is "35.05.125,139.02.017,point 125,bench,text of 125": 125 % 60 = 5,
    // 125 % 600 = 125, 125 / 60 = 2 and 125 / 7 = 17.
    std::snprintf(text, sizeof text, "35.%02d.%03d,139.%02d.%03d,point %d,bench,text of %d", i % 60, i % 600,
                  (i / 60) % 60, (i / 7) % 600, i, i);
    return text;
}

bool Poke(HCONV conv, HSZ item, const std::string& text)
{
    // The length includes the terminating zero byte. A zero result, which covers a refusal as well
    // as no answer within 3000 ms, becomes false.
    return DdeClientTransaction(text.c_str(), static_cast<uint32_t>(text.size() + 1), conv, item, DDE_CF_TEXT,
                                XTYP_POKE, 3000, nullptr) != 0;
}

// Both, in alternating blocks of kCommands: server_over_bare is how many times
// longer an "add" through the server takes than the bare poke.
void BM_AddThroughServer_Ratio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Setup& s = TheSetup();
    Clock::duration server{}, bare{};
    int round = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The round offset keeps texts from repeating across iterations: round 0 sends 0 to 9999,
        // round 1 sends 10000 to 19999. The bare block formats the same texts, so that cost is on
        // both sides.
        for (int i = 0; i < kCommands; ++i)
            if (!Poke(s.server, s.addItem, AddText(round * kCommands + i)))
                state.SkipWithError("poke to the server failed");
        const auto t1 = Clock::now();
        for (int i = 0; i < kCommands; ++i)
            if (!Poke(s.bare, s.addItem, AddText(round * kCommands + i)))
                state.SkipWithError("bare poke failed");
        const auto t2 = Clock::now();
        server += t1 - t0;
        bare += t2 - t1;
        ++round;
    }
    state.counters["server_over_bare"] = double(server.count()) / double(bare.count());
    state.counters["server_us_per_add"] =
        std::chrono::duration<double, std::micro>(server).count() / (double(round) * kCommands);
}

}  // namespace

// The fixed count bounds the run at 20,000 commands for each conversation instead of letting the
// library choose how many to send.
BENCHMARK(BM_AddThroughServer_Ratio)->Iterations(2)->Unit(benchmark::kMillisecond);
