/*
 * Gives one test process its own session bus, a scripted child process to talk to over it, and a
 * recorder of the DDE callbacks it receives. A gtest environment registered during static
 * initialization starts the daemon before the first test and stops it after the last. Start puts
 * the daemon's address into the process environment, which a later BusPeer hands on to its child.
 * PumpUntil is the common wait: BusPeer and DdeRecorder run the Qt event loop through it in short
 * slices until their condition holds, so callbacks and peer output keep arriving while a test
 * waits.
 */
#include "tests/support/privatebus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcessEnvironment>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A positive value means there is a daemon that Stop still has to end and reap.
pid_t daemonPid = -1;
std::string address;

// Reads one line from fd within timeoutMs; bounded to a sane address length.
bool ReadLine(int fd, std::string& line, int timeoutMs)
{
    // Reading single bytes takes nothing beyond the newline. The timeout starts anew for each
    // byte, and an empty line, end of file or 4096 bytes without a newline count as failure.
    line.clear();
    while (line.size() < 4096) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char c;
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return !line.empty();
        line.push_back(c);
    }
    return false;
}

// gtest owns and deletes the registered object. A fatal failure in SetUp keeps the tests from
// running, and TearDown is then harmless because Stop returns when there is no daemon.
class PrivateBusEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(PrivateBus::Start()) << "dbus-daemon did not start"; }
    void TearDown() override { PrivateBus::Stop(); }
};

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PrivateBusEnvironment);

}  // namespace

// Naming the variable does no work at run time; the reference makes the linker keep this object,
// whose initializer registers the environment.
void UsePrivateBus()
{
    (void)environment;
}

bool PrivateBus::Start()
{
    if (daemonPid > 0)
        return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // Taken before the fork so that the child can detect a parent that died before prctl took
    // effect. No death signal would come in that case, so the child exits by itself.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        dup2(fds[1], 3);  // dup2 clears close-on-exec on the copy
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile",
                              "--print-address=3", nullptr};
        execvp(argv[0], const_cast<char**>(argv));
        _exit(127);
    }
    // With the parent's copy of the write end closed, a daemon that exits without printing gives
    // end of file at once instead of a timeout.
    close(fds[1]);
    std::string line;
    const bool ok = ReadLine(fds[0], line, 10000);
    close(fds[0]);
    if (!ok) {
        // The child is killed and reaped, and daemonPid stays unset, so a later Start can try
        // again.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    }
    daemonPid = pid;
    address = line;
    // The final 1 replaces the address of a desktop session that may already be set.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
}

void PrivateBus::Stop()
{
    if (daemonPid <= 0)
        return;
    kill(daemonPid, SIGTERM);
    waitpid(daemonPid, nullptr, 0);
    daemonPid = -1;
    address.clear();
}

bool PrivateBus::Running()
{
    return daemonPid > 0;
}

const std::string& PrivateBus::Address()
{
    return address;
}

// The condition is tested before the clock, so one that already holds succeeds without running the
// loop. Each slice lasts about 5 ms, which bounds how late a change is noticed.
bool PumpUntil(const std::function<bool()>& done, int safetyMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > safetyMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

BusPeer::BusPeer(const std::vector<std::string>& script, const std::vector<std::string>& environment)
{
    // Test programs live in <build>/tests, the peer in <build>/tools/bin.
    const QString program = QCoreApplication::applicationDirPath() + "/../tools/bin/ddepeer";
    QStringList args;
    for (const std::string& line : script)
        args << QString::fromStdString(line);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const std::string& assignment : environment) {
        // Splits at the first '=', so "A=b=c" sets A to "b=c".
        const size_t eq = assignment.find('=');
        env.insert(QString::fromStdString(assignment.substr(0, eq)),
                   QString::fromStdString(assignment.substr(eq + 1)));
    }
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { Read(); });
    process_.start(program, args);
    // "ready" follows the script's own lines; they stay for Expect.
    started_ = process_.waitForStarted(10000) && PumpUntil([this] {
        return std::find(lines_.begin(), lines_.end(), "ready") != lines_.end() ||
               process_.state() == QProcess::NotRunning;
    }) && std::find(lines_.begin(), lines_.end(), "ready") != lines_.end();
    if (!started_)
        fprintf(stderr, "peer %s did not start: %s\n", program.toUtf8().constData(),
                process_.errorString().toUtf8().constData());
}

// lines_ is destroyed before process_, whose output signal appends to it, so the process is ended
// while both still exist.
BusPeer::~BusPeer()
{
    Kill();
}

void BusPeer::Kill()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

// Takes whole lines only; an unfinished one stays in the process buffer until its newline arrives.
void BusPeer::Read()
{
    while (process_.canReadLine()) {
        QByteArray line = process_.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines_.push_back(line.toStdString());
    }
}

void BusPeer::Send(const std::string& utf8Line)
{
    process_.write(QByteArray::fromStdString(utf8Line + "\n"));
    process_.waitForBytesWritten(1000);
}

bool BusPeer::Expect(const std::string& line, int safetyMs)
{
    size_t found = 0;
    const bool ok = PumpUntil(
        [&] {
            for (size_t i = taken_; i < lines_.size(); ++i)
                if (lines_[i] == line) {
                    found = i;
                    return true;
                }
            return process_.state() == QProcess::NotRunning && !process_.canReadLine();
        },
        safetyMs);
    if (!ok || found < taken_ || found >= lines_.size() || lines_[found] != line) {
        fprintf(stderr, "peer did not say \"%s\"; it said:\n", line.c_str());
        for (size_t i = taken_; i < lines_.size(); ++i)
            fprintf(stderr, "  %s\n", lines_[i].c_str());
        fprintf(stderr, "  (state %d, exit %d, %s)\n", int(process_.state()), process_.exitCode(), process_.errorString().toUtf8().constData());
        return false;
    }
    taken_ = found + 1;
    return true;
}

bool BusPeer::Sync()
{
    // A new number per call keeps an earlier echo from satisfying this wait.
    const std::string mark = "sync-" + std::to_string(++marks_);
    Send("echo " + mark);
    return Expect(mark);
}

// Drains what has already arrived, but leaves taken_ alone, so Expect can still find these lines.
std::vector<std::string> BusPeer::Unread()
{
    while (process_.waitForReadyRead(0))
        Read();
    Read();
    return std::vector<std::string>(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
}

const std::vector<std::string>& BusPeer::Lines()
{
    Read();
    return lines_;
}

DdeRecorder::DdeRecorder(uint32_t flags)
{
    initResult = DdeInitialize(
        &inst,
        [this](uint32_t type, uint32_t fmt, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, uintptr_t,
               uintptr_t) -> HDDEDATA {
            DdeEvent event{type, fmt, conv, DdeQueryString(inst, hsz1), DdeQueryString(inst, hsz2),
                           DdeDataText(data)};
            // Recorded before answer runs, so answer can already see this event in events. When
            // set, answer replaces all the defaults below.
            events.push_back(event);
            if (answer)
                return answer(event);
            switch (type) {
            case XTYP_CONNECT: return 1;
            case XTYP_EXECUTE:
            case XTYP_POKE:
            case XTYP_ADVDATA: return DDE_FACK;
            default: return 0;
            }
        },
        flags);
}

DdeRecorder::~DdeRecorder()
{
    // The handles belong to the instance, so they are freed before it is closed.
    for (HSZ hsz : strings_)
        DdeFreeStringHandle(inst, hsz);
    if (inst)
        DdeUninitialize(inst);
}

// Keeps one entry per successful call, even for equal strings, so that each creation is matched by
// one free.
HSZ DdeRecorder::Hsz(const std::string& cp932)
{
    const HSZ hsz = DdeCreateStringHandle(inst, cp932);
    if (hsz)
        strings_.push_back(hsz);
    return hsz;
}

bool DdeRecorder::Register(const std::string& service)
{
    return DdeNameService(inst, Hsz(service), 0, DNS_REGISTER) != 0;
}

HCONV DdeRecorder::Connect(const std::string& service, const std::string& topic)
{
    return DdeConnect(inst, Hsz(service), Hsz(topic));
}

HDDEDATA DdeRecorder::Transact(HCONV conv, uint32_t type, const std::string& item, const std::string* text,
                               uint32_t timeoutMs, uint32_t* status)
{
    // The length counts the terminating NUL, so "abc" is sent as 4 bytes. A null text passes no
    // data, and an empty item passes handle 0.
    return DdeClientTransaction(text ? text->c_str() : nullptr,
                                text ? static_cast<uint32_t>(text->size() + 1) : 0, conv,
                                item.empty() ? 0 : Hsz(item), DDE_CF_TEXT, type, timeoutMs, status);
}

std::vector<DdeEvent> DdeRecorder::Of(uint32_t type) const
{
    std::vector<DdeEvent> found;
    for (const DdeEvent& event : events)
        if (event.type == type)
            found.push_back(event);
    return found;
}

// Searches from the first recorded event, so one that came before the call also counts; an empty
// s1 matches any.
bool DdeRecorder::WaitFor(uint32_t type, const std::string& s1, int safetyMs)
{
    return PumpUntil(
        [&] {
            for (const DdeEvent& event : events)
                if (event.type == type && (s1.empty() || event.s1 == s1))
                    return true;
            return false;
        },
        safetyMs);
}
