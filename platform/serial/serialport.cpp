#include "platform/serial/serialport.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    Close();
}

bool SerialPort::Open(std::string_view name, int baud)
{
    Close();
    const std::string device = CommDevicePath(name);
    if (device.empty() || !IsSupportedBaud(baud))
        return false;

    // A first descriptor takes the lock, so a port in use is refused before
    // its line settings are touched. O_NONBLOCK: no wait for carrier.
    lockFd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (lockFd_ < 0)
        return false;
    if (!isatty(lockFd_) || flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }

    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(QString::fromStdString(device));
    port_->setBaudRate(baud);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->setReadBufferSize(kInputQueue);
    // Qt opens raw (cfmakeraw, VMIN = VTIME = 0) with CLOCAL and CREAD.
    if (!port_->open(QIODevice::ReadWrite)) {
        Close();
        return false;
    }
    ioctl(lockFd_, TIOCEXCL);
    baud_ = baud;
    return true;
}

void SerialPort::Close()
{
    if (port_) {
        port_->close();
        port_.reset();
    }
    if (lockFd_ >= 0) {
        // The flag outlives this descriptor when another one stays open.
        ioctl(lockFd_, TIOCNXCL);
        ::close(lockFd_);
        lockFd_ = -1;
    }
    baud_ = 0;
}

bool SerialPort::IsOpen() const
{
    return port_ != nullptr;
}

void SerialPort::TakeArrived()
{
    // Outside an event loop Qt moves nothing from the device into its buffer;
    // a zero wait does, up to the buffer's bound.
    while (static_cast<size_t>(port_->bytesAvailable()) < kInputQueue && port_->waitForReadyRead(0)) {
    }
    port_->clearError();
}

size_t SerialPort::BytesWaiting()
{
    if (!port_)
        return 0;
    TakeArrived();
    return static_cast<size_t>(port_->bytesAvailable());
}

size_t SerialPort::Read(char* data, size_t max)
{
    if (!port_ || max == 0)
        return 0;
    if (port_->bytesAvailable() == 0)
        TakeArrived();
    const qint64 n = port_->read(data, static_cast<qint64>(max));
    return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t SerialPort::Write(std::string_view data)
{
    if (!port_ || data.empty())
        return 0;
    port_->clearError();
    if (port_->write(data.data(), static_cast<qint64>(data.size())) < 0)
        return 0;
    // Ten bits a byte at the line speed, and a second's grace for the device.
    QDeadlineTimer deadline(1000 + static_cast<qint64>(data.size() * 10000 / static_cast<size_t>(baud_)));
    while (port_->bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!port_->waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            break;
    }
    const size_t left = static_cast<size_t>(port_->bytesToWrite());
    if (left > 0)
        port_->clear(QSerialPort::Output);  // what did not leave is reported, not sent later
    port_->clearError();
    return data.size() - std::min(data.size(), left);
}

bool SerialPort::SetDtr(bool on)
{
    if (!port_)
        return false;
    const bool ok = port_->setDataTerminalReady(on) && port_->isDataTerminalReady() == on;
    port_->clearError();
    return ok;
}
