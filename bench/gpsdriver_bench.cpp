// The driver end to end: GGA sentences of 1000 units written to a
// pseudo-terminal, read by the link's 250 ms polls, matched and published by
// the position server, and received as advises by the DDE peer, a separate
// process on a private bus. Figures are ratios to what the same run measures
// as its baselines: the poll period for latency, and the same sentences
// through the parser and the publication alone for the CPU per position.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "gpsdriver/gpsdrivercore.h"
#include "gpsdriver/gpsparser.h"
#include "gpsdriver/gpsport.h"
#include "gpsdriver/server/positionserver.h"
#include "platform/base/numbers.h"
#include "platform/serial/serialport.h"

namespace {

// Both the number of registered units and the number of positions each bulk phase waits for. Unit
// names use four digits, so 0 to 999 keeps them at equal length.
constexpr int kUnits = 1000;
constexpr int kPollMs = 250;
// With 40 samples the 99th percentile falls on the largest one, so the p99 counters report the
// worst latency seen.
constexpr int kLatencySamples = 40;

// Write times and arrival times are both taken in this process from this monotonic clock, so their
// difference is a valid latency even if the wall clock is set meanwhile.
int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of the calling thread alone. The poll handler uses it so that work on other threads of
// the process does not enter its figure.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// User plus system time of the whole process, all threads together. The bus daemon and the peer
// are separate processes, and RUSAGE_SELF leaves them out.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Unit 7 gives 09000000007. AddUnits and Sentence both call this, which is what lets a sentence be
// matched to its unit; changing the format in one place only would break the match.
std::string Phone(int unit) { return CFormat("090%08d", unit); }

// A GGA sentence of the unit, its time and latitude minutes telling the
// sentences apart.
std::string Sentence(int unit, int serial)
{
    // Serial 3725 gives the time 010205 and the latitude 3505.123. The latitude repeats every 60
    // serials, the time only after a day of them.
    std::string body = CFormat("GPGGA,%02d%02d%02d,35%02d.123,N,13945.678,E,1,08,0.9,545.4,M,46.9,M,,%s,3",
                               serial / 3600 % 24, serial / 60 % 60, serial % 60, serial % 60, Phone(unit).c_str());
    // The NMEA checksum is the XOR of the characters between the dollar sign and the asterisk, so
    // it is taken over the body before either is added.
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return "$" + body + CFormat("*%02X\r\n", sum);
}

// Tests the condition before each 20 ms turn of the event loop, so one that already holds returns
// at once, and one that becomes true is noticed up to about 20 ms late. Returns false once
// safetyMs has passed. The poll timer and the peer's output are served only while such a loop
// runs, so blocking waits must not replace it.
bool RunUntil(const std::function<bool()>& done, int safetyMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > safetyMs)
            return false;
        // Sleeps in the event loop; the peer's lines are stamped as they arrive.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A dbus-daemon of this run alone.
class Bus {
public:
    bool Start()
    {
        // The daemon stays in the foreground, so killing this child ends the bus itself, and it
        // prints its address on standard output, where the next lines read it.
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000))
            return false;
        std::string address = daemon_.readLine().trimmed().toStdString();
        // Set before the position server and the peer start: the peer inherits this environment,
        // so both ends meet on the private bus.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        return !address.empty();
    }
    ~Bus()
    {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }

private:
    QProcess daemon_;
};

// The DDE peer playing the main program: connects, starts the hot advise
// loop with acknowledgements, and prints every advise.
class Peer {
public:
    bool Start()
    {
        QString program = QCoreApplication::applicationDirPath() + "/../tools/bin/ddepeer";
        // Connected before the process starts so that no early line is missed. A partial line
        // stays in the process's buffer until its newline arrives. The handler holds this object's
        // address, so a Peer must stay where it was built.
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) {
                std::string line = process_.readLine().trimmed().toStdString();
                // The prefix is 15 characters long, hence the substr(15). The stamp is taken when
                // the line is read, so it includes the peer's printing and the pipe.
                if (line.rfind("advdata gpinfo ", 0) == 0)
                    advises.push_back({NowNs(), line.substr(15)});
                else
                    others.push_back(line);
            }
        });
        // Success here means only that the program is running; the caller still waits for its
        // first output and for the result of advstart.
        process_.start(program, {"connect GPS Position", "advstart gpinfo"});
        return process_.waitForStarted(10000);
    }
    ~Peer()
    {
        process_.kill();
        process_.waitForFinished(3000);
    }
    struct Advise {
        int64_t ns;
        std::string text;
    };
    std::vector<Advise> advises;
    std::vector<std::string> others;

private:
    QProcess process_;
};

// The sending end of the serial line. The master is non-blocking because writer and reader share
// one thread: a blocking write on a full terminal would wait for a poll that could never run.
class Pty {
public:
    Pty()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        // The path stays empty if any step fails. ptsname returns a static buffer, so the name is
        // copied at once.
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            slave_ = ptsname(master_);
    }
    ~Pty()
    {
        if (master_ >= 0)
            close(master_);
    }
    const std::string& SlavePath() const { return slave_; }
    // Writes what the terminal takes now; the rest waits for Flush.
    void Write(const std::string& bytes)
    {
        // New bytes go behind those still waiting, which keeps sentences whole and in order.
        pending_ += bytes;
        Flush();
    }
    void Flush()
    {
        while (!pending_.empty()) {
            // A write may take only part of the bytes. What was taken is erased, and a full
            // terminal ends the loop with the remainder kept for the next call.
            ssize_t n = write(master_, pending_.data(), pending_.size());
            if (n <= 0)
                return;
            pending_.erase(0, static_cast<size_t>(n));
        }
    }
    bool Drained() const { return pending_.empty(); }
    // Whatever the port side wrote, discarded.
    void Drain()
    {
        char buffer[256];
        // Ends when nothing is left to read, because the non-blocking master then returns -1
        // instead of waiting.
        while (read(master_, buffer, sizeof buffer) > 0) {
        }
    }

private:
    int master_ = -1;
    std::string slave_;
    std::string pending_;
};

// Counts each publication before passing it on, so the benchmark can tell when a batch is through
// without asking the peer. A null next publisher makes it a plain counter, as the baseline needs.
// It does not own the next one.
class CountingPublisher : public ItemPublisher {
public:
    explicit CountingPublisher(ItemPublisher* next) : next_(next) {}
    void Publish(const std::string& text) override
    {
        ++count;
        if (next_)
            next_->Publish(text);
    }
    long count = 0;

private:
    ItemPublisher* next_;
};

class Window : public GpsPortSink {
public:
    explicit Window(CGpsDriverCore& core) : core_(core) {}
    void OnGpsData(int valid, GpsRecord& record) override { core_.OnGpsData(valid, record); }
    void OnStatusText(const std::string&) override {}

private:
    CGpsDriverCore& core_;
};

void AddUnits(CGpsDriverCore& core)
{
    for (int i = 0; i < kUnits; ++i) {
        auto unit = std::make_unique<CMobile>();
        unit->number = static_cast<uint16_t>(i + 1);
        unit->name = CFormat("U%04d", i);
        unit->phone = Phone(i);
        core.list.push_back(std::move(unit));
    }
}

// Nearest-rank percentile on a sorted copy. For 40 values, p = 0.5 gives 0.5 * 39 + 0.5 = 20, so
// index 20, and p = 0.99 gives index 39, the last. The list must not be empty, since size() - 1
// would wrap.
double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

// The baseline: the same sentences through the parser and the publication,
// with no port, no bus and no peer.
double BaselineCpuPerPosition(const std::vector<std::string>& sentences)
{
    CountingPublisher publisher(nullptr);
    DriverHooks hooks;
    CGpsDriverCore core(publisher, hooks);
    core.model = 0;
    AddUnits(core);
    NmeaMemory memory;
    double start = CpuSeconds();
    int rounds = 0;
    do {
        for (const std::string& s : sentences) {
            // A new parser for each sentence, while the NmeaMemory is shared by all of them.
            CGpsParser parser(memory);
            parser.Init(0);
            GpsRecord record;
            // The last two characters, CR and LF, are cut off before parsing.
            if (parser.Parse(record, std::string_view(s).substr(0, s.size() - 2)))
                core.OnGpsData(CGpsParser::IsValidPosition(record), record);
        }
        ++rounds;
    } while (CpuSeconds() - start < 0.2);
    // Only whole rounds are run until 0.2 s of CPU time is used, so the divisor is exactly the
    // number of sentences handled.
    return (CpuSeconds() - start) / (static_cast<double>(rounds) * sentences.size());
}

void BM_EndToEnd(benchmark::State& state)
{
    // Locals are destroyed in reverse order, so the peer ends before the server and the bus goes
    // last.
    Bus bus;
    if (!bus.Start()) {
        state.SkipWithError("dbus-daemon did not start");
        return;
    }
    Pty pty;
    setenv("PLENNA_COM1", pty.SlavePath().c_str(), 1);
    DriverHooks hooks;
    CPositionServer server([](DdeCode, const std::string&) {});
    CountingPublisher publisher(&server);
    CGpsDriverCore core(publisher, hooks);
    core.model = 0;
    AddUnits(core);
    SerialPort serial;
    CGpsPort link(serial);
    Window window(core);
    if (!server.Start() || link.Open(&window, 1, 38400, 0) != 1) {
        state.SkipWithError("server or link did not start");
        return;
    }
    Peer peer;
    if (!peer.Start() || !RunUntil([&] { return !peer.advises.empty() || !peer.others.empty(); }, 10000)) {
        state.SkipWithError("peer did not start");
        return;
    }
    // Waits until the advise loop is confirmed, so that the first sample is not sent too early.
    // The result is not tested: without advises, the first latency sample ends the run with an
    // error.
    RunUntil([&] { return std::find(peer.others.begin(), peer.others.end(), "result advstart ok") != peer.others.end(); },
             10000);

    QTimer poll;
    double pollCpu = 0;  // spent in the poll handler: read, parse, match, publish
    // Flushing first gives this same poll the bytes that the terminal has room for. Publishing
    // happens inside link.Poll, so its cost is included in pollCpu.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        double t = ThreadCpuSeconds();
        pty.Flush();
        link.Poll();
        pty.Drain();
        pollCpu += ThreadCpuSeconds() - t;
    });

    std::vector<double> latencyMs;
    double sustainedRate = 0, sustainedCpuPerPosition = 0, sustainedCpuShare = 0, sustainedPollCpuPerPosition = 0;
    double fastRate = 0, fastCpuPerPosition = 0;
    long peerAdvises = 0;
    std::vector<std::string> sentences;
    for (int i = 0; i < kUnits; ++i)
        sentences.push_back(Sentence(i, i + 1));
    int serialNo = kUnits + 1;

    for (auto _ : state) {
        // Latency: one sentence at a time, written at a varying phase of the poll.
        poll.start(kPollMs);
        for (int i = 0; i < kLatencySamples; ++i) {
            // 37 shares no factor with 1000, so the 40 samples use 40 different units; sample 28
            // takes unit 36.
            int unit = (i * 37) % kUnits;
            std::string name = CFormat("U%04d/", unit);
            size_t seen = peer.advises.size();
            QElapsedTimer pause;
            pause.start();
            // Sample 3 waits 291 % 250 = 41 ms. The offsets spread the writes over the poll
            // period; a fixed one would measure a single phase.
            RunUntil([&] { return pause.elapsed() >= (i * 97) % kPollMs; }, kPollMs);
            int64_t written = NowNs();
            pty.Write(Sentence(unit, serialNo++));
            // Only advises that came after the write are searched, and the slash after the name
            // marks where it ends.
            bool arrived = RunUntil(
                [&] {
                    for (size_t k = seen; k < peer.advises.size(); ++k)
                        if (peer.advises[k].text.find(name) != std::string::npos)
                            return true;
                    return false;
                },
                5000);
            if (!arrived) {
                state.SkipWithError("an advise did not arrive");
                return;
            }
            latencyMs.push_back((peer.advises.back().ns - written) / 1e6);
        }

        // Sustained at the 250 ms poll: every unit once, as fast as the
        // receiver may send (a poll takes at most 2048 bytes).
        long published = publisher.count;
        size_t advisesBefore = peer.advises.size();
        double cpu = CpuSeconds();
        double pollCpuBefore = pollCpu;
        int64_t start = NowNs();
        std::string all;
        for (const std::string& s : sentences)
            all += s;
        // At 80 bytes a sentence the batch is 80,000 bytes, or at least 40 polls of 2048 bytes:
        // about 10 s, well inside the limit of 60 s.
        pty.Write(all);
        RunUntil([&] { return publisher.count - published >= kUnits; }, 60000);
        double seconds = (NowNs() - start) / 1e9;
        double used = CpuSeconds() - cpu;
        long n = publisher.count - published;
        sustainedRate = n / seconds;
        // If the wait timed out, n holds what did get through; the floor of 1 avoids a division by
        // zero.
        sustainedCpuPerPosition = used / std::max(1L, n);
        sustainedCpuShare = used / seconds;
        sustainedPollCpuPerPosition = (pollCpu - pollCpuBefore) / std::max(1L, n);
        // The condition is never true, so this is a plain half second in which late advises can
        // still reach the peer before they are counted.
        RunUntil([&] { return false; }, 500);
        peerAdvises = static_cast<long>(peer.advises.size() - advisesBefore);

        // Polled as fast as the event loop turns: what the chain itself costs.
        poll.start(0);
        published = publisher.count;
        cpu = CpuSeconds();
        start = NowNs();
        pty.Write(all);
        // The end is noticed only between 20 ms turns, so the time and the CPU figure include up
        // to about that much idle polling.
        RunUntil([&] { return publisher.count - published >= kUnits; }, 60000);
        seconds = (NowNs() - start) / 1e9;
        n = publisher.count - published;
        fastRate = n / seconds;
        fastCpuPerPosition = (CpuSeconds() - cpu) / std::max(1L, n);
        poll.stop();
    }

    double baseline = BaselineCpuPerPosition(sentences);
    state.counters["latency_median_per_poll"] = Percentile(latencyMs, 0.5) / kPollMs;
    state.counters["latency_p99_per_poll"] = Percentile(latencyMs, 0.99) / kPollMs;
    state.counters["latency_median_ms"] = Percentile(latencyMs, 0.5);
    state.counters["latency_p99_ms"] = Percentile(latencyMs, 0.99);
    state.counters["sustained_positions_per_s"] = sustainedRate;
    state.counters["sustained_cpu_share"] = sustainedCpuShare;
    state.counters["sustained_cpu_per_position_vs_baseline"] = sustainedCpuPerPosition / baseline;
    state.counters["sustained_poll_cpu_per_position_vs_baseline"] = sustainedPollCpuPerPosition / baseline;
    // The raw number of advises received; it reads as a rate per 1000 because kUnits is 1000.
    state.counters["peer_advises_per_1000"] = static_cast<double>(peerAdvises);
    state.counters["unthrottled_positions_per_s"] = fastRate;
    state.counters["unthrottled_cpu_per_position_vs_baseline"] = fastCpuPerPosition / baseline;
    state.counters["baseline_us_per_position"] = baseline * 1e6;
}
BENCHMARK(BM_EndToEnd)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a platform the user has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Must exist before the benchmarks run, since their timers, event loops and applicationDirPath
    // depend on it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
