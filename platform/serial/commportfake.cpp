/*
 * Simulates a serial port with two strings: Feed fills input_ for Read to drain, and Write fills
 * output_ for TakeOutput to drain. Writes and SetDtr calls are also logged with their tick, and
 * those logs are kept across Close and Open.
 */
#include "platform/serial/commportfake.h"

#include "platform/base/clock.h"

#include <algorithm>
#include <cstring>

uint32_t CommPortFake::Tick() const
{
    return (clock_ ? *clock_ : TheClock()).TickCount();
}

bool CommPortFake::Open(std::string_view name, int baud)
{
    // Runs before the checks, so a failed Open still leaves the port closed and its unread input
    // gone. Name, baud and count keep the values of the last success.
    Close();
    if (openFails_ || CommDevicePath(name).empty() || !IsSupportedBaud(baud))
        return false;
    open_ = true;
    dtr_ = true;
    name_ = name;
    baud_ = baud;
    ++openCount_;
    return true;
}

void CommPortFake::Close()
{
    // Only unread input is discarded; output_ stays, so a test can still take it after the program
    // closes the port.
    open_ = false;
    dtr_ = false;
    input_.clear();
}

size_t CommPortFake::BytesWaiting()
{
    return open_ ? input_.size() : 0;
}

size_t CommPortFake::Read(char* data, size_t max)
{
    if (!open_)
        return 0;
    // Hands over what is there, up to max: with 3 bytes waiting and max 10 it returns 3.
    const size_t n = std::min(max, input_.size());
    memcpy(data, input_.data(), n);
    input_.erase(0, n);
    return n;
}

size_t CommPortFake::Write(std::string_view data)
{
    if (!open_ || data.empty())
        return 0;
    // Each call stays a separate record here, while output_ joins them into one run of bytes.
    writes_.push_back({Tick(), std::string(data)});
    output_ += data;
    return data.size();
}

bool CommPortFake::SetDtr(bool on)
{
    if (!open_)
        return false;
    dtr_ = on;
    // Logs each call made while open, even one that repeats the current level. The changes Open
    // and Close make to dtr_ are not logged.
    dtrChanges_.push_back({Tick(), on});
    return true;
}

void CommPortFake::Feed(std::string_view bytes)
{
    if (open_)
        input_ += bytes;
}

std::string CommPortFake::TakeOutput()
{
    std::string out;
    // Swapping with an empty string returns the bytes and clears output_ in one step.
    out.swap(output_);
    return out;
}
