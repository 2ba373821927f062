/*
 * Runs the built driver as a separate process and checks it from end to end: it registers on a
 * private bus, turns a GPS sentence from the serial line into position data, leaves a second start
 * to end by itself, and saves its files on Close. The peer's steps build on each other:
 * registration, then connect, then advise, and only then can a position arrive as advise data.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/framework/ddewindows.h"
#include "platform/text/cp932.h"
#include "tests/gpsdriver/gpstestlines.h"
#include "tests/support/privatebus.h"
#include "tests/support/serialrig.h"
#include "tests/support/tempfolder.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The driver as a program of its own on this test's private bus, with a
// pseudo-terminal as COM1 and the DDE test peer as the main program.
class SabrelProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivateBus();
        ASSERT_TRUE(folder.Valid());
        ASSERT_TRUE(pty.Valid());
        std::filesystem::create_directories(folder.File("ORVANE"));
        // Must be in place before the driver starts. It holds just two keys, so the further keys
        // and sections found after the end were written by the driver.
        ASSERT_TRUE(WriteFileAtomic(folder.File("ORVANE/Sabrel.INI"), "[GPS-DATA]\r\nport=0\r\nmodel=0\r\n"));
    }
    void Start(QProcess& process)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PLENNA_WINDOWS_DIR", QString::fromStdString(folder.Path()));
        env.insert("PLENNA_COM1", QString::fromStdString(pty.SlavePath()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The font library's caches outlive the program; its own leaks are not ours to report.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(PLENNA_SABREL_PATH, {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    TempFolder folder;
    PtyPair pty;
};

TEST_F(SabrelProgram, ServesPositionsAndEndsOnClose)
{
    BusPeer peer({"init"});
    ASSERT_TRUE(peer.Started());
    QProcess sabrel;
    Start(sabrel);
    ASSERT_TRUE(peer.Expect("notice register GPS"));
    peer.Send("connect GPS Position");
    ASSERT_TRUE(peer.Expect("connected"));
    peer.Send("advstart gpinfo");
    ASSERT_TRUE(peer.Expect("advdata gpinfo $GIVEMELIST"));

    // A second start shows the running driver's window and ends at once.
    QProcess second;
    // Both processes get the same folder, port and bus, which is how the second one can find the
    // first.
    Start(second);
    ASSERT_TRUE(PumpUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(sabrel.state(), QProcess::Running);

    // Degrees and minutes become hundredths of a second, cut to whole tenths, longitude first:
    // 139°45.678' is 503140.68 seconds and gives 50314060, 35°39.123' is 128347.38 seconds and
    // gives 12834730.
    pty.Send(WithChecksum("$GPGLL,3539.123,N,13945.678,E,123519,A") + "\r\n");
    ASSERT_TRUE(peer.Expect("advdata gpinfo 50314060:12834730:1:GPSDATA"));

    peer.Send("execute Close");
    ASSERT_TRUE(PumpUntil([&] { return sabrel.state() == QProcess::NotRunning; }));
    EXPECT_EQ(sabrel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sabrel.exitCode(), 0);
    const std::string ini = ReadAll(folder.File("ORVANE/Sabrel.INI"));
    EXPECT_NE(ini.find("port=0\r\nmodel=0\r\nretry=5\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[ModemSet6]"), std::string::npos);
    EXPECT_NE(ini.find("[MessageBind]"), std::string::npos);
    EXPECT_TRUE(FindPathNoCase(folder.File("ORVANE/Mobile.dat")).has_value());
    EXPECT_FALSE(FindPathNoCase(folder.File("Mobile.dat")).has_value()) << "not straight in the folder";
    ASSERT_TRUE(peer.Expect("notice unregister GPS"));
}

}  // namespace
