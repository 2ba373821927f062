/*
 * Tests the scripted GPS receiver, the scripted modem and the fake port that other serial tests
 * can build on. Nothing runs on real time: a test writes to the port, advances a manual clock and
 * calls Pump, and the peer then acts on what has arrived or fallen due. Most tests do this over a
 * pseudo-terminal pair. Those that need DTR use CommPortFake, which records writes and DTR changes
 * with their ticks.
 */
#include "platform/base/clock.h"
#include "platform/serial/commportfake.h"
#include "platform/serial/serialport.h"

#include "tests/support/serialrig.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string ReadWaiting(CommPort& port)
{
    // The buffer gets the size of what is waiting and is then cut to what Read really delivered;
    // with nothing waiting the result is empty.
    std::string in(port.BytesWaiting(), '\0');
    in.resize(port.Read(in.data(), in.size()));
    return in;
}

// The port layer on "COM1", a pseudo-terminal pair, and a manual clock.
class SerialRigOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.Valid());
        ASSERT_TRUE(port.Open("COM1", 9600));
    }

    // Advances the clock and lets the peer act.
    template <class Peer>
    std::string After(uint32_t ms, Peer& peer)
    {
        // The clock moves before the peer is pumped, so something due after exactly ms
        // milliseconds happens in this call. Passing 0 lets the peer react without time going by.
        clock.Advance(ms);
        peer.Pump();
        return ReadWaiting(port);
    }

    // The second number is the starting tick.
    ManualClock clock{0, 100000};
    PtyPair pty;
    ScopedEnv com1{"PLENNA_COM1", pty.SlavePath()};
    SerialPort port;
};

TEST_F(SerialRigOnPty, ReceiverReplaysSplitsAndPauses)
{
    const std::string gga = "$GPGGA,123519,3539.123,N,13945.678,E,1,08,0.9,545.4,M,46.9,M,,0312345678,3*47";
    ScriptedReceiver receiver(pty, clock);
    // Sentence adds CR LF, while Bytes sends its text as it is, which allows a line to be split
    // between its CR and LF. Each pause counts from the step before it: the LF is due at 250 ms
    // and the last sentence at 1250 ms.
    receiver.Sentence("$GPGLL,3539.123,N,13945.678,E,123519")
        .Bytes(gga + "\r")
        .Pause(250)
        .Bytes("\n")
        .Pause(1000)
        .Sentence("$GPRMC,123520,A");

    EXPECT_EQ(After(0, receiver), "$GPGLL,3539.123,N,13945.678,E,123519\r\n" + gga + "\r");
    EXPECT_EQ(After(249, receiver), "");
    EXPECT_EQ(After(1, receiver), "\n");
    EXPECT_EQ(After(999, receiver), "");
    EXPECT_FALSE(receiver.Done());
    EXPECT_EQ(After(1, receiver), "$GPRMC,123520,A\r\n");
    EXPECT_TRUE(receiver.Done());
    EXPECT_EQ(After(5000, receiver), "");
}

TEST_F(SerialRigOnPty, ModemDialsConnectsSendsDataAndHangsUpByEscape)
{
    ScriptedModem modem(pty, clock);
    // A call consists of the result text, the delay in milliseconds before it, and the lines the
    // far end sends once it has received a line.
    modem.SetCall("0312345678", {"CONNECT 9600", 3000, {"$$GPX,A123,12578000,49382900,0,0,3"}});

    port.Write("ATE0V1\r\n");
    // Echo is still on while ATE0V1 is being received, so the command comes back once, with its
    // CR, ahead of the answer. The LF after the CR is neither echoed nor answered.
    EXPECT_EQ(After(0, modem), "ATE0V1\r\r\nOK\r\n") << "echoed up to the CR that ends it";
    EXPECT_FALSE(modem.Echo());

    port.Write("ATDT0312345678\r\n");
    EXPECT_EQ(After(0, modem), "");
    EXPECT_EQ(After(2999, modem), "");
    EXPECT_EQ(After(1, modem), "\r\nCONNECT 9600\r\n");
    EXPECT_EQ(modem.GetState(), ScriptedModem::State::Online);
    EXPECT_FALSE(modem.PulseDialled());

    // While online, what is written is data for the far end: it lands in RemoteLines without its
    // line end, and not in Commands.
    port.Write("%\r\n");
    EXPECT_EQ(After(0, modem), "$$GPX,A123,12578000,49382900,0,0,3\r\n");

    // The escape counts only after a guard time of silence, and answers
    // after another one.
    clock.Advance(2000);
    port.Write("+++");
    EXPECT_EQ(After(0, modem), "");
    EXPECT_EQ(After(999, modem), "");
    EXPECT_EQ(After(1, modem), "\r\nOK\r\n");
    // The call still stands in this state, but commands are taken again, which is what lets ATH0
    // end it.
    EXPECT_EQ(modem.GetState(), ScriptedModem::State::OnlineCommand);

    port.Write("ATH0\r\n");
    EXPECT_EQ(After(0, modem), "\r\nOK\r\n");
    EXPECT_EQ(modem.GetState(), ScriptedModem::State::Command);
    EXPECT_EQ(modem.Commands(), (std::vector<std::string>{"ATE0V1", "ATDT0312345678", "ATH0"}));
    EXPECT_EQ(modem.RemoteLines(), (std::vector<std::string>{"%"}));
}

TEST_F(SerialRigOnPty, PlusesWithoutGuardsStayData)
{
    ScriptedModem modem(pty, clock);
    modem.SetDefaultCall({"CONNECT", 0, {}});
    // Two commands in one write, separated by CR. The call has no delay, so a single pump handles
    // both and leaves the modem online.
    port.Write("ATE0\rATDP0312345678\r");
    After(0, modem);
    ASSERT_EQ(modem.GetState(), ScriptedModem::State::Online);
    EXPECT_TRUE(modem.PulseDialled());

    port.Write("x+++");  // no silence before
    EXPECT_EQ(After(3000, modem), "");
    clock.Advance(2000);
    port.Write("+++");
    // 500 ms is less than the 1000 ms of silence needed after the pluses, so the y that follows
    // turns them into data.
    After(500, modem);
    port.Write("y");  // no silence after
    EXPECT_EQ(After(3000, modem), "");
    EXPECT_EQ(modem.GetState(), ScriptedModem::State::Online);
}

TEST_F(SerialRigOnPty, ModemAnswersWithResultCodes)
{
    ScriptedModem modem(pty, clock);
    modem.SetCall("0311111111", {"BUSY", 500, {}});
    modem.SetCall("0322222222", {"NO ANSWER", 0, {}});
    modem.SetCall("0333333333", {"NO DIALTONE", 0, {}});
    const struct {
        const char* name;
        const char* command;
        const char* answer;
    } cases[] = {
        {"empty", "AT\r", "AT\r\r\nOK\r\n"},
        {"echo off", "ATE0\r", "ATE0\r\r\nOK\r\n"},
        {"no answer", "ATDT0322222222\r", "\r\nNO ANSWER\r\n"},
        {"no dial tone", "ATD0333333333\r", "\r\nNO DIALTONE\r\n"},
        {"unknown number", "ATDT0399999999\r", "\r\nNO CARRIER\r\n"},
        {"settings", "AT&D2S0=0X4M1\r", "\r\nOK\r\n"},
        {"unknown command", "ATJ\r", "\r\nERROR\r\n"},
        {"not a command", "HELLO\r", ""},
        {"digits", "ATV0\r", "0\r"},
        {"digits of a failure", "ATD0322222222\r", "8\r"},
        {"reset", "ATZ\r", "\r\nOK\r\n"},
        {"echo and words after reset", "AT\r", "AT\r\r\nOK\r\n"},
    };
    for (const auto& c : cases) {
        port.Write(c.command);
        EXPECT_EQ(After(0, modem), c.answer) << c.name;
    }
    // Commands wait while a call is set up.
    port.Write("ATE0V1\rATD0311111111\rATH0\r");
    EXPECT_EQ(After(0, modem), "ATE0V1\r\r\nOK\r\n");
    EXPECT_EQ(modem.GetState(), ScriptedModem::State::Calling);
    EXPECT_EQ(After(499, modem), "");
    EXPECT_EQ(After(1, modem), "\r\nBUSY\r\n");
    EXPECT_EQ(modem.GetState(), ScriptedModem::State::Command);
}

TEST_F(SerialRigOnPty, ModemRingsAndTheFarUnitHangsUp)
{
    ScriptedModem modem(pty, clock);
    modem.SetIncoming({"CONNECT 38400", 1000, {"SONYME", "SONY"}});
    modem.Ring();
    // Ring puts its text on the line itself, so it is read without a pump; RemoteHangUp below
    // works the same way.
    EXPECT_EQ(ReadWaiting(port), "\r\nRING\r\n");
    port.Write("ATA\r\n");
    EXPECT_EQ(After(0, modem), "ATA\r");
    EXPECT_EQ(After(1000, modem), "\r\nCONNECT 38400\r\n");
    port.Write("$\r\n");
    // One line from the port brings both lines of the far end at once.
    EXPECT_EQ(After(0, modem), "SONYME\r\nSONY\r\n");
    modem.RemoteHangUp();
    EXPECT_EQ(ReadWaiting(port), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(modem.GetState(), ScriptedModem::State::Command);
}

// DTR, which a pseudo-terminal cannot carry, through the fake port.
TEST(SerialRigOnFake, DroppingDtrHangsUpAndIsRecordedWithItsTicks)
{
    ManualClock clock(0, 5000);
    CommPortFake port(clock);
    FakeLine line(port);
    ScriptedModem modem(line, clock);
    modem.SetDefaultCall({"CONNECT", 0, {"$$GPX,B7,1,2,0,0,1"}});

    ASSERT_TRUE(port.Open("COM2", 38400));
    EXPECT_TRUE(port.Dtr());
    port.Write("ATE0V1\r\n");
    modem.Pump();
    port.Write("ATDT0312345678\r\n");
    modem.Pump();
    ASSERT_EQ(modem.GetState(), ScriptedModem::State::Online);
    // Nothing was read in between, so the echo, the OK and the CONNECT are collected together.
    EXPECT_EQ(ReadWaiting(port), "ATE0V1\r\r\nOK\r\n\r\nCONNECT\r\n");

    clock.Advance(2000);
    ASSERT_TRUE(port.SetDtr(false));
    modem.Pump();
    EXPECT_EQ(modem.GetState(), ScriptedModem::State::Command);
    port.Write("ATDT0312345678\r\n");  // taken by no one while DTR is off
    modem.Pump();
    clock.Advance(500);
    ASSERT_TRUE(port.SetDtr(true));
    modem.Pump();
    EXPECT_EQ(ReadWaiting(port), "\r\nNO CARRIER\r\n");
    // The command written while DTR was off is dropped for good: the modem does not run it when
    // DTR returns. The port still records it, hence three writes but two commands.
    EXPECT_EQ(modem.Commands().size(), 2u);

    // Open raised DTR as well, but the list holds just the two SetDtr calls: the clock started at
    // 5000, so they fall at 5000 + 2000 = 7000 and, 500 later, at 7500.
    ASSERT_EQ(port.DtrChanges().size(), 2u);
    EXPECT_EQ(port.DtrChanges()[0].tick, 7000u);
    EXPECT_FALSE(port.DtrChanges()[0].on);
    EXPECT_EQ(port.DtrChanges()[1].tick, 7500u);
    EXPECT_TRUE(port.DtrChanges()[1].on);
    ASSERT_EQ(port.Writes().size(), 3u);
    EXPECT_EQ(port.Writes()[2].tick, 7000u);
    EXPECT_EQ(port.Writes()[2].bytes, "ATDT0312345678\r\n");

    port.Close();
    EXPECT_FALSE(port.Dtr());
    EXPECT_FALSE(port.SetDtr(true));
    // A closed port discards what is fed to it, so nothing is waiting afterwards.
    port.Feed("lost");
    EXPECT_EQ(port.BytesWaiting(), 0u);
    port.SetOpenFails(true);
    EXPECT_FALSE(port.Open("COM2", 38400));
}

TEST(SerialRigOnFake, FakeWithoutAClockFollowsTheInstalledOne)
{
    // Made before the clock is installed, so the port has to look the clock up when it records
    // something and not when it is constructed. The ticks 42 and 42 + 500 = 542 prove it.
    CommPortFake port;
    ManualClock clock(0, 42);
    ScopedClock installed(clock);
    ASSERT_TRUE(port.Open("COM1", 4800));
    port.SetDtr(false);
    clock.Advance(500);
    port.Write("+++");
    ASSERT_EQ(port.DtrChanges().size(), 1u);
    EXPECT_EQ(port.DtrChanges()[0].tick, 42u);
    ASSERT_EQ(port.Writes().size(), 1u);
    EXPECT_EQ(port.Writes()[0].tick, 542u);
}

}  // namespace
