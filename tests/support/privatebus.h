#pragma once
#include "platform/dde/dde.h"

#include <QProcess>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A dbus-daemon of this test process alone, so tests that use the session bus
// run in parallel and without a desktop. Start() points DBUS_SESSION_BUS_ADDRESS
// at it; it must run before the first use of the session bus. The daemon dies
// with this process even when it crashes.
class PrivateBus {
public:
    static bool Start();
    static void Stop();
    static bool Running();
    static const std::string& Address();
};

// Linking this symbol into a test program registers the gtest environment that
// starts the private bus before the first test.
void UsePrivateBus();

// The scripted DDE peer (tools/ddepeer) as a child process on the private bus.
// Waiting runs this process's event loop, so its own instances answer meanwhile;
// the bound is only a safety net for a peer that never says what is expected.
class BusPeer {
public:
    explicit BusPeer(const std::vector<std::string>& script = {},
                     const std::vector<std::string>& environment = {});
    ~BusPeer();
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    bool Started() const { return started_; }
    void Send(const std::string& utf8Line);
    // Waits for a line equal to line (after the lines already taken), and takes it.
    bool Expect(const std::string& line, int safetyMs = 15000);
    // Sends "echo <mark>" and waits for it: everything sent before has been run.
    bool Sync();
    // The lines not yet taken by Expect, read so far without waiting.
    std::vector<std::string> Unread();
    // Every line the peer printed.
    const std::vector<std::string>& Lines();
    void Kill();

private:
    void Read();
    QProcess process_;
    std::vector<std::string> lines_;
    size_t taken_ = 0;
    int marks_ = 0;
    bool started_ = false;
};

// Runs the event loop until done() or the safety bound passes.
bool PumpUntil(const std::function<bool()>& done, int safetyMs = 15000);

// A DDE instance of the test process that records every callback. answer
// gives the callback's result (by default TRUE for connects and DDE_FACK for
// executes, pokes and advise data, 0 otherwise).
struct DdeEvent {
    uint32_t type = 0;
    uint32_t fmt = 0;
    HCONV conv = 0;
    std::string s1;
    std::string s2;
    std::string data;  // a text without its NUL
};

class DdeRecorder {
public:
    explicit DdeRecorder(uint32_t flags = 0);
    ~DdeRecorder();
    DdeRecorder(const DdeRecorder&) = delete;
    DdeRecorder& operator=(const DdeRecorder&) = delete;

    uint32_t inst = 0;
    uint32_t initResult = 0;
    std::vector<DdeEvent> events;
    std::function<HDDEDATA(const DdeEvent&)> answer;

    HSZ Hsz(const std::string& cp932);
    bool Register(const std::string& service);
    HCONV Connect(const std::string& service, const std::string& topic);
    // A text transaction (data with its NUL); *status gets the acknowledgement flags.
    HDDEDATA Transact(HCONV conv, uint32_t type, const std::string& item, const std::string* text,
                      uint32_t timeoutMs = 3000, uint32_t* status = nullptr);
    std::vector<DdeEvent> Of(uint32_t type) const;
    bool WaitFor(uint32_t type, const std::string& s1 = {}, int safetyMs = 15000);

private:
    std::vector<HSZ> strings_;
};
