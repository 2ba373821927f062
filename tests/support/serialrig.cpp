/*
 * Plays the far end of a serial line for tests, over a pseudo-terminal pair or directly on a fake
 * port. The scripted receiver and the scripted modem speak through a line object and take time
 * from a Clock, without threads or sleeping. Their scripted steps, call delays and escape guard
 * times advance when the test calls Pump. The modem collects its answers in out_ and sends them at
 * the end of Pump, or at once from Ring and RemoteHangUp.
 */
#include "tests/support/serialrig.h"

#include "platform/base/clock.h"
#include "platform/serial/commportfake.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Characters past this limit are dropped and the line is answered with ERROR; past the remote
// limit below they are dropped silently.
constexpr size_t kCommandLineMax = 255;
constexpr size_t kRemoteLineMax = 2048;

// Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives 32
// ms.
bool Elapsed(uint32_t now, uint32_t since, uint32_t ms)
{
    return static_cast<uint32_t>(now - since) >= ms;
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The digit form of a result (V0); codes without one keep their words.
std::string_view NumericResult(std::string_view text)
{
    // Only whole texts match, so "CONNECT 9600" keeps its words even in digit form.
    static const std::pair<std::string_view, std::string_view> codes[] = {
        {"OK", "0"}, {"CONNECT", "1"}, {"RING", "2"}, {"NO CARRIER", "3"}, {"ERROR", "4"},
        {"NO DIALTONE", "6"}, {"BUSY", "7"}, {"NO ANSWER", "8"},
    };
    for (const auto& [words, digits] : codes) {
        if (text == words)
            return digits;
    }
    return text;
}

}  // namespace

// ---- PtyPair

PtyPair::PtyPair()
{
    // The members are set only after all steps have succeeded; an early return closes what was
    // opened here. The pair keeps its own slave descriptor, because on Linux reading the master
    // fails with EIO once no slave is open.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return;
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        close(master);
        return;
    }
    const int slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) {
        close(master);
        return;
    }
    // Without this, Receive would block once the terminal is empty, and Flush once it is full.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    slave_ = slave;
    slavePath_ = name;
}

PtyPair::~PtyPair()
{
    if (slave_ >= 0)
        close(slave_);
    if (master_ >= 0)
        close(master_);
}

// On Linux, a query through the master reports the settings of the slave side, which is what the
// port under test configured.
bool PtyPair::LineSettings(termios& out) const
{
    return master_ >= 0 && tcgetattr(master_, &out) == 0;
}

std::string PtyPair::Receive()
{
    Flush();
    std::string in;
    if (master_ < 0)
        return in;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            in.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;  // EAGAIN: nothing more now
    }
    return in;
}

void PtyPair::Send(std::string_view bytes)
{
    Flush();
    // Bytes beyond the room left are dropped: with room for 10, a send of 30 keeps the first 10.
    // The inner min keeps the unsigned subtraction from wrapping.
    unsent_ += bytes.substr(0, kUnsentMax - std::min(kUnsentMax, unsent_.size()));
    Flush();
}

void PtyPair::Flush()
{
    while (master_ >= 0 && !unsent_.empty()) {
        const ssize_t n = write(master_, unsent_.data(), unsent_.size());
        if (n > 0) {
            // A write may accept only part; removing just that front part keeps the rest in order
            // for the next Flush.
            unsent_.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;  // the terminal is full until the port reads
    }
}

// ---- FakeLine

std::string FakeLine::Receive()
{
    return port_.TakeOutput();
}

void FakeLine::Send(std::string_view bytes)
{
    port_.Feed(bytes);
}

std::optional<bool> FakeLine::Dtr() const
{
    return port_.Dtr();
}

// ---- ScriptedReceiver

ScriptedReceiver& ScriptedReceiver::Bytes(std::string_view bytes)
{
    steps_.push_back({std::string(bytes), 0, false});
    return *this;
}

ScriptedReceiver& ScriptedReceiver::Sentence(std::string_view text)
{
    return Bytes(std::string(text) + "\r\n");
}

ScriptedReceiver& ScriptedReceiver::Pause(uint32_t ms)
{
    steps_.push_back({{}, ms, true});
    return *this;
}

// Runs steps until a pause is still pending. A pause starts at the Pump that first reaches it:
// reached at tick 1000, Pause(200) still holds at 1150 and ends at the first Pump from 1200 on.
void ScriptedReceiver::Pump()
{
    const uint32_t now = clock_.TickCount();
    while (next_ < steps_.size()) {
        const Step& step = steps_[next_];
        if (step.pause) {
            if (!pauseStart_)
                pauseStart_ = now;
            if (!Elapsed(now, *pauseStart_, step.pauseMs))
                return;
            pauseStart_.reset();
        } else {
            line_.Send(step.bytes);
        }
        ++next_;
    }
}

// Keeps the steps and forgets a pause already begun, so the replay waits its full time again.
void ScriptedReceiver::Rewind()
{
    next_ = 0;
    pauseStart_.reset();
}

// ---- ScriptedModem

ScriptedModem::ScriptedModem(PeerLine& line, const Clock& clock) : line_(line), clock_(clock)
{
    // The outcome for numbers that have no entry in calls_.
    defaultCall_.result = "NO CARRIER";
    lastByteTick_ = clock_.TickCount();
}

// Rings only when idle in command state, and sends at once instead of waiting for Pump.
void ScriptedModem::Ring()
{
    if (state_ == State::Command)
        Result("RING");
    line_.Send(out_);
    out_.clear();
}

void ScriptedModem::RemoteHangUp()
{
    // A call still being set up is left alone.
    if (state_ == State::Online || state_ == State::OnlineCommand) {
        HangUp();
        Result("NO CARRIER");
    }
    line_.Send(out_);
    out_.clear();
}

void ScriptedModem::Pump()
{
    const uint32_t now = clock_.TickCount();
    if (const std::optional<bool> dtr = line_.Dtr()) {
        // &D2: losing DTR hangs up; while it is off, nothing is taken.
        if (dtr_ && !*dtr && state_ != State::Command) {
            HangUp();
            if (!dtrDropResult_.empty())
                Result(dtrDropResult_);
        }
        // Remembering the level makes the hang-up act on the change from on to off, once per drop.
        // A line that reports no DTR leaves it as it was.
        dtr_ = *dtr;
    }
    const std::string in = line_.Receive();
    // Bytes are read even with DTR off, so they are discarded rather than kept for later. The tick
    // is updated after Take, which therefore still sees the silence before this byte.
    for (char c : in) {
        if (dtr_)
            Take(c, now);
        lastByteTick_ = now;
    }
    // Checked after the input, so a call with no delay ends in the same Pump that read its dial
    // command.
    if (state_ == State::Calling && Elapsed(now, callStart_, call_.delayMs))
        EndCall(now);
    if (state_ == State::Online && pluses_ == 3 && Elapsed(now, escapeTick_, guardMs_)) {
        pluses_ = 0;
        state_ = State::OnlineCommand;
        Result("OK");
    }
    if (!out_.empty()) {
        line_.Send(out_);
        out_.clear();
    }
}

void ScriptedModem::Take(char c, uint32_t now)
{
    switch (state_) {
    case State::Calling:
        return;  // a call being set up takes no commands
    case State::Online:
        TakeOnline(c, now);
        return;
    case State::Command:
    case State::OnlineCommand:
        break;
    }
    // Echo precedes execution, so the carriage return of ATE0 itself is still echoed.
    if (echo_)
        out_ += c;
    if (c == '\r') {
        // A line that grew too long stays marked even if backspaces shorten it again; only the
        // carriage return clears the mark.
        const std::string line = commandLine_;
        const bool tooLong = commandTooLong_;
        commandLine_.clear();
        commandTooLong_ = false;
        if (tooLong)
            Result("ERROR");
        else
            Execute(line, now);
    } else if (c == '\b') {
        if (!commandLine_.empty())
            commandLine_.pop_back();
    } else if (c != '\n') {
        if (commandLine_.size() < kCommandLineMax)
            commandLine_ += c;
        else
            commandTooLong_ = true;
    }
}

void ScriptedModem::TakeOnline(char c, uint32_t now)
{
    // The escape: three '+' after a guard time of silence, then silence again
    // (checked by Pump). Any other byte in between makes them data.
    if (c == '+') {
        // pluses_ counts 1, 2, 3 after a guard time, and the third starts the closing silence. A
        // fourth gives -1, which holds through further '+' until another byte resets it to 0. The
        // '+' characters are also kept as data in remoteLine_.
        if (pluses_ == 0 && !Elapsed(now, lastByteTick_, guardMs_))
            pluses_ = -1;  // no guard before: plain data until another byte
        else if (pluses_ >= 0 && ++pluses_ == 3)
            escapeTick_ = now;
        else if (pluses_ > 3)
            pluses_ = -1;
    } else {
        pluses_ = 0;
    }
    if (c == '\r') {
        remoteLines_.push_back(remoteLine_);
        remoteLine_.clear();
        // The whole reply is sent again for each line received.
        for (const std::string& reply : call_.reply)
            out_ += reply + "\r\n";
    } else if (c != '\n' && remoteLine_.size() < kRemoteLineMax) {
        remoteLine_ += c;
    }
}

void ScriptedModem::Execute(const std::string& line, uint32_t now)
{
    // Searches for AT anywhere, so noise before it is dropped: "xxATZ" is recorded and run as
    // "ATZ".
    size_t at = std::string::npos;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (Upper(line[i]) == 'A' && Upper(line[i + 1]) == 'T') {
            at = i;
            break;
        }
    }
    if (at == std::string::npos)
        return;  // not a command line: no answer
    const std::string command = line.substr(at);
    commands_.push_back(command);

    size_t i = 2;
    // Reads digits at i and advances past them, or returns fallback when there are none. Stopping
    // once n reaches 1000 keeps it below 10000.
    auto number = [&](int fallback) {
        if (i >= command.size() || command[i] < '0' || command[i] > '9')
            return fallback;
        int n = 0;
        while (i < command.size() && command[i] >= '0' && command[i] <= '9' && n < 1000)
            n = n * 10 + (command[i++] - '0');
        return n;
    };
    // Commands take effect from left to right, and those before an error stay in force: ATE0Y
    // turns echo off and then answers ERROR. A change by V already shapes this line's own answer,
    // so ATV0 gives "0" and a carriage return.
    while (i < command.size()) {
        const char c = Upper(command[i++]);
        switch (c) {
        case ' ':
            break;
        case 'E':
        case 'V': {
            const int n = number(0);
            if (n > 1)
                return Result("ERROR");
            (c == 'E' ? echo_ : verbose_) = n == 1;
            break;
        }
        // Accepted with their number, but without effect here.
        case 'Q':
        case 'X':
        case 'M':
        case 'L':
            number(0);
            break;
        case '&':
            if (i >= command.size())
                return Result("ERROR");
            ++i;
            number(0);
            break;
        // Only the assignment form is accepted, and the value is discarded.
        case 'S':
            number(0);
            if (i >= command.size() || command[i] != '=')
                return Result("ERROR");
            ++i;
            number(0);
            break;
        case 'Z':
            HangUp();
            echo_ = true;
            verbose_ = true;
            return Result("OK");  // the rest of the line is not read
        case 'H':
            if (number(0) == 0)
                HangUp();
            break;
        case 'O':
            if (state_ != State::OnlineCommand)
                return Result("ERROR");
            state_ = State::Online;
            pluses_ = 0;
            return Result("CONNECT");
        case 'A':
            if (state_ != State::Command)
                return Result("ERROR");
            // No answer yet; EndCall gives the result when the delay is over.
            StartCall(incoming_, now);
            return;
        case 'D': {
            if (state_ != State::Command)
                return Result("ERROR");
            std::string digits;
            bool pulse = false;
            // The rest of the line belongs to the number. P and T count only before the first
            // digit, and other characters are skipped: ATDP555-12 dials 55512 by pulse.
            for (; i < command.size(); ++i) {
                const char d = Upper(command[i]);
                if ((d >= '0' && d <= '9') || d == '#' || d == '*')
                    digits += d;
                else if (d == 'P' && digits.empty())
                    pulse = true;
                else if (d == 'T' && digits.empty())
                    pulse = false;
            }
            pulse_ = pulse;
            lastNumber_ = digits;
            const auto known = calls_.find(digits);
            StartCall(known != calls_.end() ? known->second : defaultCall_, now);
            return;
        }
        default:
            return Result("ERROR");
        }
    }
    Result("OK");
}

void ScriptedModem::StartCall(const Call& call, uint32_t now)
{
    // Works on a copy, so HangUp can clear call_ without touching the scripted calls.
    call_ = call;
    callStart_ = now;
    state_ = State::Calling;
}

void ScriptedModem::EndCall(uint32_t now)
{
    // The prefix test lets results with a speed, such as "CONNECT 9600", go online too.
    if (call_.result.compare(0, 7, "CONNECT") == 0) {
        state_ = State::Online;
        pluses_ = 0;
        // The guard time before an escape is counted from the connection.
        lastByteTick_ = now;
    } else {
        state_ = State::Command;
    }
    Result(call_.result);
}

// Gives no result itself, so each caller decides what to report. Finished remote lines are kept;
// only the partial one is dropped.
void ScriptedModem::HangUp()
{
    state_ = State::Command;
    call_ = Call{};
    pluses_ = 0;
    remoteLine_.clear();
}

// In word form OK is framed by line breaks on both sides; in digit form it is "0" and a single
// carriage return.
void ScriptedModem::Result(std::string_view text)
{
    if (verbose_) {
        out_ += "\r\n";
        out_ += text;
        out_ += "\r\n";
    } else {
        out_ += NumericResult(text);
        out_ += '\r';
    }
}
