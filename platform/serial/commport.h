#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// A serial port as the programs use it: 8 data bits, no parity, one stop bit,
// raw (no echo, no line-end translation, no flow control), held exclusively.
class CommPort {
public:
    virtual ~CommPort() = default;

    // Opens a Windows port name ("COM1") at baud bits per second, closing any
    // port open before. False when the name maps to no device, the device is
    // missing or in use, or the speed is not one of IsSupportedBaud's.
    virtual bool Open(std::string_view name, int baud) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Bytes received and not yet read; 0 while closed.
    virtual size_t BytesWaiting() = 0;
    // Reads at most max bytes of those waiting, never waiting for more.
    virtual size_t Read(char* data, size_t max) = 0;
    // Writes the bytes and returns once they have left (or could not);
    // returns how many left, 0 while closed.
    virtual size_t Write(std::string_view data) = 0;
    // Raises or drops DTR. False while closed or when the device has no
    // modem lines (a pseudo-terminal).
    virtual bool SetDtr(bool on) = 0;
};

// The speeds a port opens at: those of the receivers and modems.
bool IsSupportedBaud(int baud);

// The device behind "COMn" (n from 1, any case, no leading zero): the
// environment setting PLENNA_COM<n> when set and not empty, else
// /dev/ttyS<n-1>. Empty for any other name.
std::string CommDevicePath(std::string_view name);
