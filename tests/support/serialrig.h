#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>
#include <vector>

class Clock;
class CommPortFake;

// Scripted peers at the far end of a serial line: a GPS receiver replaying
// sentences and a Hayes modem answering commands. They act only when pumped,
// at the tick of the clock they were given, so tests drive them with a
// ManualClock and never wait in real time.

// The far end of a line as a peer sees it.
class PeerLine {
public:
    virtual ~PeerLine() = default;
    // What the port side wrote since the last call.
    virtual std::string Receive() = 0;
    // Bytes to the port side.
    virtual void Send(std::string_view bytes) = 0;
    // The port's DTR, where the line can show it.
    virtual std::optional<bool> Dtr() const { return std::nullopt; }
};

// A pseudo-terminal pair: the port layer opens SlavePath(), the peer holds
// the master. The pair keeps a descriptor of the slave open itself, so the
// line does not hang up between the port's opens; its line settings stay as
// a fresh terminal's (echo, canonical, CR/LF mapping) until the port sets them.
class PtyPair final : public PeerLine {
public:
    PtyPair();
    ~PtyPair() override;
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Valid() const { return master_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }
    // The slave's line settings, read from the master side.
    bool LineSettings(termios& out) const;

    std::string Receive() override;
    // Bytes the terminal cannot take yet are kept, up to kUnsentMax, and
    // written on the next call; beyond that they are lost, as on a line
    // that nobody reads.
    void Send(std::string_view bytes) override;
    static constexpr size_t kUnsentMax = 65536;
    size_t Unsent() const { return unsent_.size(); }

private:
    void Flush();

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string unsent_;
};

// The device side of a CommPortFake, which also shows DTR.
class FakeLine final : public PeerLine {
public:
    explicit FakeLine(CommPortFake& port) : port_(port) {}
    std::string Receive() override;
    void Send(std::string_view bytes) override;
    std::optional<bool> Dtr() const override;

private:
    CommPortFake& port_;
};

// A receiver that writes a script of byte runs and pauses. Each run is one
// write, so a script chooses where the port's reads may split a sentence.
class ScriptedReceiver {
public:
    ScriptedReceiver(PeerLine& line, const Clock& clock) : line_(line), clock_(clock) {}

    // Appends one write of the bytes as they stand.
    ScriptedReceiver& Bytes(std::string_view bytes);
    // Appends one write of the sentence and its CR LF.
    ScriptedReceiver& Sentence(std::string_view text);
    // Appends a pause, counted from the pump that reached it.
    ScriptedReceiver& Pause(uint32_t ms);

    // Writes every run that is due by the clock.
    void Pump();
    bool Done() const { return next_ >= steps_.size(); }
    void Rewind();

private:
    struct Step {
        std::string bytes;
        uint32_t pauseMs = 0;
        bool pause = false;
    };
    PeerLine& line_;
    const Clock& clock_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::optional<uint32_t> pauseStart_;
};

// A Hayes modem with a scripted telephone network behind it. Commands: AT,
// E, V, Z, H, A, D (T and P dialling), O, and the settings Q, X, M, L, &x,
// Sn=v, which are accepted and ignored. Results in words (V1, the default)
// or digits (V0). Online, "+++" with the guard time before and after goes to
// command mode with "OK"; dropping DTR hangs up.
class ScriptedModem {
public:
    // What a dial or an answer brings.
    struct Call {
        std::string result = "CONNECT";  // "CONNECT 9600", "BUSY", "NO CARRIER", ...
        uint32_t delayMs = 0;            // from the command to the result
        // Lines the far unit sends, each with CR LF, for every line it receives.
        std::vector<std::string> reply;
    };
    enum class State { Command, Calling, Online, OnlineCommand };

    ScriptedModem(PeerLine& line, const Clock& clock);

    // What dialling number brings; other numbers bring the default call
    // ("NO CARRIER" at once unless set).
    void SetCall(const std::string& number, Call call) { calls_[number] = std::move(call); }
    void SetDefaultCall(Call call) { defaultCall_ = std::move(call); }
    // What ATA brings.
    void SetIncoming(Call call) { incoming_ = std::move(call); }
    // The escape guard time (S12), 1000 ms unless set.
    void SetGuardMs(uint32_t ms) { guardMs_ = ms; }
    // The result after a hang-up by DTR ("NO CARRIER" unless set; empty: none).
    void SetDtrDropResult(std::string result) { dtrDropResult_ = std::move(result); }

    // The telephone line rings once: "RING" while in command mode.
    void Ring();
    // The far unit hangs up: "NO CARRIER".
    void RemoteHangUp();

    // Takes what the port wrote, runs what is due by the clock, and writes
    // the answers.
    void Pump();

    State GetState() const { return state_; }
    bool Echo() const { return echo_; }
    bool Verbose() const { return verbose_; }
    bool PulseDialled() const { return pulse_; }
    const std::string& LastNumber() const { return lastNumber_; }
    // Every command line from its "AT" on, without the CR.
    const std::vector<std::string>& Commands() const { return commands_; }
    // Every line the far unit received while online, without the CR.
    const std::vector<std::string>& RemoteLines() const { return remoteLines_; }

private:
    void Take(char c, uint32_t now);
    void TakeOnline(char c, uint32_t now);
    void Execute(const std::string& line, uint32_t now);
    void StartCall(const Call& call, uint32_t now);
    void EndCall(uint32_t now);
    void HangUp();
    void Result(std::string_view text);

    PeerLine& line_;
    const Clock& clock_;
    std::map<std::string, Call> calls_;
    Call defaultCall_;
    Call incoming_;
    uint32_t guardMs_ = 1000;
    std::string dtrDropResult_ = "NO CARRIER";

    State state_ = State::Command;
    bool echo_ = true;
    bool verbose_ = true;
    bool pulse_ = false;
    bool dtr_ = true;
    Call call_;  // the call under way
    uint32_t callStart_ = 0;
    std::string commandLine_;
    bool commandTooLong_ = false;
    std::string remoteLine_;
    int pluses_ = 0;
    uint32_t escapeTick_ = 0;
    uint32_t lastByteTick_ = 0;
    std::string lastNumber_;
    std::vector<std::string> commands_;
    std::vector<std::string> remoteLines_;
    std::string out_;
};
