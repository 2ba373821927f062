/*
 * Runs the serial link: Open sets up the port, and each Poll reads the waiting bytes, assembles
 * lines and passes them to HandleLine. Positions go to the window and then to the modem side;
 * other lines go to the modem side or, without one, to the status text. Handlers run inside Poll
 * and may call Interrupt, which stops the remaining lines and ends waits.
 */
#include "gpsdriver/gpsport.h"

#include <chrono>
#include <thread>

#include "gpsdriver/receivermodel.h"
#include "platform/base/clock.h"
#include "platform/base/numbers.h"
#include "platform/serial/commport.h"
#include "platform/text/cp932.h"

CGpsPort::~CGpsPort()
{
    Close();
}

bool CGpsPort::IsOpen() const
{
    return port_.IsOpen();
}

int CGpsPort::Open(GpsPortSink* window, int portNumber, int modemSpeed, int newModel)
{
    ordinaryCount = 0;
    memoryStarted = 0;
    callFlags = 0;
    interrupted_ = false;
    int speed = ReceiverSpeed(newModel, modemSpeed);
    modemMode = GetReceiverModel(newModel).modem ? 1 : 0;
    // Only the text is cleared, so the first sentence is not compared with the last link's; the
    // repeat count carries on.
    nmea.timeText.clear();

    port_.Close();
    // Keeps half a line from the previous link from joining the first new one.
    assembler_.Clear();
    window_ = window;
    model = newModel;

    if (!port_.Open(CFormat("COM%d", portNumber), speed)) {
        port_.Close();
        callState = kNotOpen;
        return 0;
    }
    lastDataTime = TheClock().TickCount();
    callState = kIdle;
    waitingSent = 0;
    return 1;
}

void CGpsPort::ShowStatus(const std::string& text)
{
    if (window_)
        window_->OnStatusText(text);
}

size_t CGpsPort::Send(std::string_view text)
{
    if (!port_.IsOpen())
        return 0;
    if (text.substr(0, 3) == "ATD") {
        // DropDtr acts only when a call flag is set, so the flag is noted before the command goes
        // out.
        callFlags |= kDialling;
        callState = kCalling;
        ShowStatus(CP932("発信処理中..."));
    } else if (text.substr(0, 3) == "ATA") {
        callFlags |= kAnswering;
        callState = kCalling;
        ShowStatus(CP932("着信処理中..."));
    }
    return port_.Write(text);
}

void CGpsPort::Poll()
{
    if (!port_.IsOpen())
        return;
    interrupted_ = false;
    size_t waiting = port_.BytesWaiting();
    // Bytes beyond the buffer size wait for the next poll.
    size_t n = port_.Read(readBuffer_.data(), waiting < kReadBytes ? waiting : kReadBytes);
    std::vector<std::string> lines;
    assembler_.Feed(std::string_view(readBuffer_.data(), n), lines);
    for (const std::string& line : lines) {
        if (interrupted_)
            return;
        HandleLine(line);
    }
    if (modemSide_ && !interrupted_)
        modemSide_->CheckTimeouts(*this);
}

void CGpsPort::HandleLine(const std::string& line)
{
    CGpsParser parser(nmea);
    parser.Init(model);
    GpsRecord record;
    if (parser.Parse(record, line) == 1) {
        int valid = CGpsParser::IsValidPosition(record);
        // While a hang-up is pending the window gets no positions, but the time and the modem side
        // below are still served.
        if (!(modemMode && (callFlags & kHangUpPending)) && window_) {
            window_->OnStatusText(CP932("受信中..."));
            window_->OnGpsData(valid, record);
        }
        if (valid)
            lastDataTime = TheClock().TickCount();
        // Copied after the window's call, so it includes what the window changed in the record.
        lastRecord = record;
        if (modemSide_)
            modemSide_->AfterPosition(*this, parser, record);
        return;
    }
    if (line.empty())
        return;
    if (modemSide_)
        modemSide_->OnResultLine(*this, line);
    else
        ShowStatus(line);
}

void CGpsPort::Close()
{
    port_.Close();
    ordinaryCount = 0;
    memoryStarted = 0;
}

bool CGpsPort::Wait(uint32_t ms)
{
    if (interrupted_)
        return false;
    if (waiter_) {
        waiter_(ms);
        return !interrupted_;
    }
    // Spins on the tick count; the real time bounds it too, so an installed
    // clock that does not move cannot hold the window for ever.
    uint32_t start = TheClock().TickCount();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 32.
    while (TheClock().TickCount() - start < ms && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !interrupted_;
}

void CGpsPort::DropDtr()
{
    if (!port_.IsOpen() || callFlags == 0)
        return;
    port_.SetDtr(false);
    callFlags = 0;
    ordinaryCount = 0;
    memoryStarted = 0;
    // The result is ignored on purpose of the sequence: DTR must be raised again even after an
    // interrupted wait.
    Wait(500);
    port_.SetDtr(true);
}
