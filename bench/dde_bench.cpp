// An execute round trip through the DDE layer against a plain Qt D-Bus method
// call, both to the same peer process on a private bus of this run.
#include "bench/benchbus.h"
#include "platform/dde/dde.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Compares the round-trip time of a DDE execute with that of a direct D-Bus call carrying the same
// bytes. The constructor starts the private bus first, because the Qt connection and the peer both
// take its address from the environment, then launches the peer, reads the plain service's bus
// name from its output and opens the DDE conversation. One static instance, built on first use,
// serves the benchmarks. DdeExecute and PlainCall each block until an answer or a 3000 ms limit,
// and the ratio benchmark alternates them.
struct Setup {
    QProcess peer;
    QString plainName;
    uint32_t inst = 0;
    HCONV conv = 0;

    Setup()
    {
        StartPrivateBus();
        static int argc = 1;
        static char name[] = "dde_bench";
        static char* argv[] = {name, nullptr};
        // Left alive for the rest of the process, because Qt objects are still used when the
        // static Setup is destroyed at exit.
        new QCoreApplication(argc, argv);
        const QByteArray out = StartDdePeer(peer, {"register GPS", "serve GPS Position", "plain", "quiet"});
        const int at = out.indexOf("plain ");
        if (at < 0)
            throw std::runtime_error("ddepeer did not start");
        // Takes the text between "plain " (6 characters) and the end of that line. With "plain
        // :1.5\n" at 0 the newline is at 10, so 10 - 0 - 6 = 4 characters remain: ":1.5".
        plainName = QString::fromUtf8(out.mid(at + 6, out.indexOf('\n', at) - at - 6));
        if (DdeInitialize(&inst, [](uint32_t, uint32_t, HCONV, HSZ, HSZ, HDDEDATA, uintptr_t, uintptr_t) -> HDDEDATA { return 0; }, 0) != DMLERR_NO_ERROR)
            throw std::runtime_error("DdeInitialize");
        const HSZ service = DdeCreateStringHandle(inst, "GPS");
        const HSZ topic = DdeCreateStringHandle(inst, "Position");
        conv = DdeConnect(inst, service, topic);
        if (!conv)
            throw std::runtime_error("DdeConnect");
    }
    ~Setup()
    {
        peer.kill();
        // Gives the killed peer up to 5 seconds to end before its QProcess is destroyed.
        peer.waitForFinished(5000);
    }
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

// An array and not a pointer, so that sizeof yields the full length with the terminating zero.
// Both calls rely on this.
const char kText[] = "$M$,1,Car 1,09012345678";

bool DdeExecute(Setup& s)
{
    // An execute names no item, hence the 0. The command string travels as the data, and a nonzero
    // result means it was acknowledged.
    return DdeClientTransaction(kText, sizeof kText, s.conv, 0, DDE_CF_TEXT, XTYP_EXECUTE, 3000, nullptr) != 0;
}

bool PlainCall(Setup& s)
{
    QDBusMessage call = QDBusMessage::createMethodCall(s.plainName, "/org/plenna/ddepeer", "org.plenna.DdePeer", "Echo");
    // The explicit size keeps the terminating zero in the array, so both routes carry the same
    // number of payload bytes.
    call << QByteArray(kText, sizeof kText);
    // Blocks without running the event loop. An error reply or a timeout comes back as a message
    // of another type and gives false.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
}

void BM_DdeExecuteRoundTrip(benchmark::State& state)
{
    Setup& s = TheSetup();
    for (auto _ : state)
        if (!DdeExecute(s))
            state.SkipWithError("execute failed");
}

void BM_PlainDBusCall(benchmark::State& state)
{
    Setup& s = TheSetup();
    for (auto _ : state)
        if (!PlainCall(s))
            state.SkipWithError("call failed");
}

// Both, alternating: dde_over_plain is how many times longer the DDE execute takes.
void BM_DdeExecute_Ratio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Setup& s = TheSetup();
    Clock::duration dde{}, plain{};
    for (auto _ : state) {
        // The middle time stamp ends one call and starts the other, so a slow spell of the machine
        // is likely to affect both totals.
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(DdeExecute(s));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(PlainCall(s));
        const auto t2 = Clock::now();
        dde += t1 - t0;
        plain += t2 - t1;
    }
    state.counters["dde_over_plain"] = double(dde.count()) / double(plain.count());
}

}  // namespace

BENCHMARK(BM_PlainDBusCall);
BENCHMARK(BM_DdeExecuteRoundTrip);
BENCHMARK(BM_DdeExecute_Ratio);
