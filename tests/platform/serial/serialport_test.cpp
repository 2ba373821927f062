/*
 * Runs SerialPort against a pseudo-terminal pair: the port opens the slave side, and PtyPair
 * sends, receives and reads the line settings from the other end. A COM name becomes a device path
 * through CommDevicePath, which an environment variable can override, and that is how "COM1" leads
 * to the pair. The tests go from names and line settings through exclusive opening to the transfer
 * of bytes and the behaviour of a closed port.
 */
#include "platform/serial/serialport.h"

#include "tests/support/serialrig.h"
#include "tests/support/tempfolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

TEST(CommDevicePath, MapsComNamesToDevices)
{
    // The device number is one less than the COM number, so COM10 is ttyS9. Numbers run from 1 to
    // 256 without leading zeros or trailing characters; other names give an empty path.
    const struct {
        const char* name;
        const char* device;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},  {"com6", "/dev/ttyS5"}, {"Com10", "/dev/ttyS9"},
        {"COM256", "/dev/ttyS255"}, {"COM0", ""},       {"COM01", ""},
        {"COM", ""},             {"COM1 ", ""},          {"COM-1", ""},
        {"LPT1", ""},            {"COM257", ""},         {"COM1A", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommDevicePath(c.name), c.device) << c.name;
}

TEST(CommDevicePath, SettingOverridesTheDefault)
{
    ScopedEnv set("PLENNA_COM3", "/dev/pts/7");
    // An empty setting counts as none, so COM4 keeps its default device.
    ScopedEnv empty("PLENNA_COM4", "");
    EXPECT_EQ(CommDevicePath("COM3"), "/dev/pts/7");
    EXPECT_EQ(CommDevicePath("COM4"), "/dev/ttyS3");
}

// A port opened through "COM1" on the slave of a pseudo-terminal pair.
class SerialPortOnPty : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.Valid()); }

    termios Settings() const
    {
        termios t{};
        EXPECT_TRUE(pty.LineSettings(t));
        return t;
    }

    PtyPair pty;
    // Declared after pty because its value is the slave's path, and set before a test body opens
    // COM1.
    ScopedEnv com1{"PLENNA_COM1", pty.SlavePath()};
    SerialPort port;
};

TEST_F(SerialPortOnPty, OpensRawEightNoneOneAtEachSpeed)
{
    const struct {
        int baud;
        speed_t speed;
    } speeds[] = {{4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    for (const auto& s : speeds) {
        ASSERT_TRUE(port.Open("COM1", s.baud)) << s.baud;
        const termios t = Settings();
        EXPECT_EQ(cfgetospeed(&t), s.speed) << s.baud;
        EXPECT_EQ(cfgetispeed(&t), s.speed) << s.baud;
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        // Without ICANON bytes arrive before a line is complete, and without ISIG a 0x03 is data
        // and not an interrupt.
        EXPECT_EQ(t.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
        // IXON and IXOFF would take 0x11 and 0x13 as flow control, and ISTRIP would cut off the
        // eighth bit.
        EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0u);
        // With OPOST set, the terminal could turn an outgoing LF into CR LF.
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        port.Close();
    }
}

TEST_F(SerialPortOnPty, SecondOpenIsRefusedUntilTheFirstCloses)
{
    ASSERT_TRUE(port.Open("COM1", 4800));
    SerialPort second;
    EXPECT_FALSE(second.Open("COM1", 9600));
    EXPECT_FALSE(second.IsOpen());
    // Refused before touching the line: the first open's speed stands.
    const termios t = Settings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
    // The same device under another path is the same device.
    TempFolder folder;
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), folder.File("gps").c_str()), 0);
    ScopedEnv com2("PLENNA_COM2", folder.File("gps"));
    EXPECT_FALSE(second.Open("COM2", 4800));

    port.Close();
    EXPECT_TRUE(second.Open("COM1", 9600));
}

TEST_F(SerialPortOnPty, RefusesWhatIsNoPortOrNoSpeed)
{
    TempFolder folder;
    // This file exists and can be opened, but it is no terminal, so the port has to refuse it for
    // that reason and not because the path is missing.
    std::ofstream(folder.File("plain")) << "x";
    ScopedEnv missing("PLENNA_COM2", folder.File("missing"));
    ScopedEnv plain("PLENNA_COM3", folder.File("plain"));
    EXPECT_FALSE(port.Open("COM2", 4800));
    EXPECT_FALSE(port.Open("COM3", 4800));
    EXPECT_FALSE(port.Open("PORT1", 4800));
    EXPECT_FALSE(port.Open("COM1", 12345));
    EXPECT_FALSE(port.IsOpen());
    // None of the failures keeps the device.
    SerialPort other;
    EXPECT_TRUE(other.Open("COM1", 4800));
}

TEST_F(SerialPortOnPty, EveryByteValuePassesUnchangedBothWays)
{
    ASSERT_TRUE(port.Open("COM1", 9600));
    // Holds 256 + 11 = 267 bytes. The second part is built with an explicit length because its
    // 0x00 would otherwise end the string after four characters.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // The ones a cooked line would touch, once more in a row.
    all += std::string("\r\n\n\r\x00\xFF\x11\x13\x03\x1A\x7F", 11);

    pty.Send(all);
    ASSERT_EQ(port.BytesWaiting(), all.size());
    std::string in(all.size(), '\0');
    ASSERT_EQ(port.Read(in.data(), in.size()), all.size());
    EXPECT_EQ(in, all);
    EXPECT_EQ(pty.Receive(), "") << "no echo";

    EXPECT_EQ(port.Write(all), all.size());
    EXPECT_EQ(pty.Receive(), all);
}

TEST_F(SerialPortOnPty, ReadsWhatHasArrivedWithoutWaiting)
{
    ASSERT_TRUE(port.Open("COM1", 4800));
    char buffer[64];
    EXPECT_EQ(port.BytesWaiting(), 0u);
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);

    pty.Send("$GPGLL,35");
    pty.Send("39.123\r");
    // 9 + 7 = 16 bytes have arrived in two pieces. Reading 10 leaves 6, and the late LF makes 7,
    // so what is not read stays in the queue in order.
    ASSERT_EQ(port.BytesWaiting(), 16u);
    ASSERT_EQ(port.Read(buffer, 10), 10u);
    EXPECT_EQ(std::string(buffer, 10), "$GPGLL,353");
    pty.Send("\n");
    ASSERT_EQ(port.BytesWaiting(), 7u);
    ASSERT_EQ(port.Read(buffer, sizeof buffer), 7u);
    EXPECT_EQ(std::string(buffer, 7), "9.123\r\n");
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u);
}

TEST_F(SerialPortOnPty, HoldsAtMostItsQueueAndLosesNothingBeyond)
{
    ASSERT_TRUE(port.Open("COM1", 115200));
    std::string sent;
    // The repeating digits make a lost or reordered stretch show up in the final comparison, in
    // the length or in the sequence.
    for (int i = 0; i < 6000; ++i)
        sent += static_cast<char>('0' + i % 10);
    pty.Send(sent);

    std::string got;
    char buffer[SerialPort::kInputQueue];
    // The limit on rounds ends the test with a failed comparison if bytes stop coming, where a
    // loop on the size alone would hang.
    for (int round = 0; round < 100 && got.size() < sent.size(); ++round) {
        pty.Send("");  // passes on what the terminal could not take before
        const size_t waiting = port.BytesWaiting();
        EXPECT_LE(waiting, SerialPort::kInputQueue);
        got.append(buffer, port.Read(buffer, sizeof buffer));
    }
    EXPECT_EQ(got, sent);
}

TEST_F(SerialPortOnPty, ClosedPortAndPtyRefuseTheirParts)
{
    char c;
    EXPECT_EQ(port.Write("AT\r\n"), 0u);
    EXPECT_EQ(port.Read(&c, 1), 0u);
    EXPECT_EQ(port.BytesWaiting(), 0u);
    EXPECT_FALSE(port.SetDtr(false));
    ASSERT_TRUE(port.Open("COM1", 4800));
    // A pseudo-terminal has no modem lines: the fake shows DTR instead.
    EXPECT_FALSE(port.SetDtr(false));
    // The refused DTR change leaves the port open and usable: all 4 bytes still go out.
    EXPECT_EQ(port.Write("AT\r\n"), 4u);
    EXPECT_EQ(pty.Receive(), "AT\r\n");
}

}  // namespace
