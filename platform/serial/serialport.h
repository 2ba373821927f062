#pragma once
#include "platform/serial/commport.h"

#include <memory>

class QSerialPort;

// A real serial device through Qt Serial Port. Exclusive also for root, who
// passes TIOCEXCL: the device is flock()ed before it is configured.
class SerialPort final : public CommPort {
public:
    SerialPort();
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    bool Open(std::string_view name, int baud) override;
    void Close() override;
    bool IsOpen() const override;
    size_t BytesWaiting() override;
    size_t Read(char* data, size_t max) override;
    size_t Write(std::string_view data) override;
    bool SetDtr(bool on) override;

    // The received bytes kept in memory; more wait in the device.
    static constexpr size_t kInputQueue = 2048;

private:
    void TakeArrived();

    std::unique_ptr<QSerialPort> port_;
    int lockFd_ = -1;  // holds the flock and TIOCEXCL while open
    int baud_ = 0;
};
