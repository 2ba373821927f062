#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gpsdriver/gpsparser.h"
#include "gpsdriver/gpsrecord.h"
#include "gpsdriver/lineassembler.h"

class CommPort;
class CGpsPort;

// The window that receives what the link reads (both calls are synchronous).
class GpsPortSink {
public:
    virtual ~GpsPortSink() = default;
    // A position record; valid tells whether it is a valid position.
    virtual void OnGpsData(int valid, GpsRecord& record) = 0;
    virtual void OnStatusText(const std::string& text) = 0;
};

// The modem side of the link: result codes, the rules after a position and
// the time-outs. Without one, a line that is not a position is shown as the
// status text and nothing else happens.
class GpsModemSide {
public:
    virtual ~GpsModemSide() = default;
    virtual void OnResultLine(CGpsPort& port, const std::string& line) = 0;
    virtual void AfterPosition(CGpsPort& port, const CGpsParser& parser, const GpsRecord& record) = 0;
    virtual void CheckTimeouts(CGpsPort& port) = 0;
};

// The one serial link of the driver: opens the port for a receiver model,
// sends commands, and every 250 ms reads what has arrived, assembles CR LF
// lines and hands each position to the window.
class CGpsPort {
public:
    // Call states.
    enum { kIdle = 0, kCalling = 1, kConnected = 2, kCompleted = 3, kFailed = 4, kNotOpen = 5 };
    // Call flags.
    enum : uint16_t { kDialling = 1, kAnswering = 2, kHangUpPending = 4 };
    static constexpr size_t kReadBytes = 2048;

    explicit CGpsPort(CommPort& port) : port_(port) {}
    ~CGpsPort();
    CGpsPort(const CGpsPort&) = delete;
    CGpsPort& operator=(const CGpsPort&) = delete;

    // 1 opened, 0 failed (call state 5). portNumber is 1 to 6 ("COM%d").
    int Open(GpsPortSink* window, int portNumber, int modemSpeed, int model);
    // Bytes written; 0 while closed.
    size_t Send(std::string_view text);
    void Poll();
    void Close();
    // Returns after ms milliseconds of the tick count (the window is blocked);
    // false when the link was interrupted before or during the wait.
    bool Wait(uint32_t ms);
    // Ends the wait under way and every later one until the next poll or
    // open, and leaves the lines already read: the window takes the line
    // back for a change of model or port or for closing.
    void Interrupt() { interrupted_ = true; }
    bool Interrupted() const { return interrupted_; }
    // Hangs the modem up by DTR when a call flag is set.
    void DropDtr();
    bool IsOpen() const;

    void SetModemSide(GpsModemSide* side) { modemSide_ = side; }
    // Replaces how Wait passes the time (tests advance a manual clock).
    void SetWaiter(std::function<void(uint32_t)> waiter) { waiter_ = std::move(waiter); }
    GpsPortSink* Window() const { return window_; }
    void ShowStatus(const std::string& text);

    int model = 0;
    int callState = kNotOpen;
    uint32_t lastDataTime = 0;  // tick count of the last valid position, the open or a reset
    int modemMode = 0;
    uint16_t callFlags = 0;
    int waitingSent = 0;
    GpsRecord lastRecord;       // also the waiting record
    // Link values the settings and the modem side keep.
    int recvMode = 0;           // memory receive of the current port
    int offLineMethod = 0;      // hang up by DTR instead of "+++"
    int lampFlag = 0;
    int ordinaryCount = 0;
    int memoryStarted = 0;
    NmeaMemory nmea;

private:
    void HandleLine(const std::string& line);

    CommPort& port_;
    GpsPortSink* window_ = nullptr;
    GpsModemSide* modemSide_ = nullptr;
    std::function<void(uint32_t)> waiter_;
    bool interrupted_ = false;
    LineAssembler assembler_;
    std::vector<char> readBuffer_ = std::vector<char>(kReadBytes);
};
