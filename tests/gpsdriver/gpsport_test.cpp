/*
 * Tests CGpsPort from the bytes on the line up to the calls on its sink and modem side. One group
 * runs over a real pseudo-terminal with a scripted receiver and covers splitting into lines,
 * parsing and sending. The other uses a fake port, where the chosen speed and the DTR changes can
 * be read back. In both, time moves only when the test advances the clock, and received data is
 * handled only inside Poll, so each step has an exact expected list of events.
 */
#include <gtest/gtest.h>

#include "gpsdriver/gpsport.h"
#include "platform/base/clock.h"
#include "platform/serial/commportfake.h"
#include "platform/serial/serialport.h"
#include "platform/text/cp932.h"
#include "tests/gpsdriver/gpsparsecases.h"
#include "tests/gpsdriver/gpstestlines.h"
#include "tests/support/serialrig.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr int64_t kNoonUtc = 1717243200000;
const std::string kGll = "$GPGLL,3539.123,N,13945.678,E,123519,A";

// Turns each callback into a string so that records and status texts stay in one sequence. The
// last record is also kept whole for tests that compare its fields.
class RecordingSink : public GpsPortSink {
public:
    void OnGpsData(int valid, GpsRecord& record) override
    {
        events.push_back(CFormatEvent(valid, record));
        last = record;
        lastValid = valid;
    }
    void OnStatusText(const std::string& text) override { events.push_back("text " + text); }
    static std::string CFormatEvent(int valid, const GpsRecord& r)
    {
        // Longitude comes before latitude, both in hundredths of a second, so 139 45 40.6 shows as
        // 50314060.
        return "record " + std::to_string(valid) + " " + std::to_string(r.Longitude()) + " " +
               std::to_string(r.Latitude()) + " nofix " + std::to_string(r.noFix);
    }
    // Hands over the events and empties the log, so each check sees only what came since the last
    // one.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
    GpsRecord last;
    // -1 means no record has arrived yet, which differs from both 0 and 1.
    int lastValid = -1;
};

const std::string kReceiving = "text " + CP932("受信中...");
const std::string kGllRecord = "record 1 50314060 12834730 nofix 0";

// The link on "COM1", a pseudo-terminal with the scripted receiver at its far
// end, and a clock advanced by hand one 250 ms poll at a time.
class GpsPortOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops here when no pseudo-terminal could be made, since opening the port would then fail
        // for an unrelated reason.
        ASSERT_TRUE(pty.Valid());
        ASSERT_EQ(link.Open(&sink, 1, 38400, 0), 1);
    }
    std::vector<std::string> AfterPoll()
    {
        // The order matters: the clock makes the next part of the script due, Pump writes it, and
        // Poll reads it. Polling before pumping would show each part one step late.
        clock.Advance(250);
        receiver.Pump();
        link.Poll();
        return sink.Take();
    }

    // Members are built in this order because each needs earlier ones: the environment entry needs
    // the terminal's path, the link needs the serial port, and the receiver needs both terminal
    // and clock.
    ManualClock clock{kNoonUtc, 100000};
    ScopedClock scoped{clock};
    PtyPair pty;
    ScopedEnv com1{"PLENNA_COM1", pty.SlavePath()};
    SerialPort serial;
    CGpsPort link{serial};
    RecordingSink sink;
    ScriptedReceiver receiver{pty, clock};
};

TEST_F(GpsPortOnPty, LinesSplitAcrossPolls)
{
    // Each pause is as long as one poll, so each part between pauses arrives in a poll of its own.
    // The last two parts have no pause between them and are divided only by the read limit.
    receiver.Bytes(kGll + "\r").Pause(250).Bytes("\n").Pause(250)
        .Bytes("abc\ndef").Pause(250).Bytes("\r\n\r\n").Pause(250)
        .Bytes(std::string(2048, 'x')).Bytes("y" + kGll + "\r\n");
    EXPECT_EQ(AfterPoll(), std::vector<std::string>{}) << "the CR alone ends no line";
    EXPECT_EQ(AfterPoll(), (std::vector<std::string>{kReceiving, kGllRecord}));
    EXPECT_EQ(AfterPoll(), std::vector<std::string>{}) << "a lone LF stays in the line";
    // Not a position: shown as the status text; the empty line is ignored.
    EXPECT_EQ(AfterPoll(), (std::vector<std::string>{"text abc\ndef"}));
    // A poll reads at most 2048 bytes; the 2049th byte of a line empties it and is dropped.
    EXPECT_EQ(AfterPoll(), std::vector<std::string>{});
    EXPECT_EQ(AfterPoll(), (std::vector<std::string>{kReceiving, kGllRecord}));
    // The same sentence was accepted twice with the time 123519, which makes one repeat. The lines
    // between them did not touch the count.
    EXPECT_EQ(link.nmea.repeat, 1);
}

// Every form of the parser's table, written by the scripted receiver with
// its CR LF and read by one poll.
TEST_F(GpsPortOnPty, EverySentenceAndRecordForm)
{
    for (const gpscases::ParseCase& c : gpscases::Cases()) {
        SCOPED_TRACE(c.name);
        // Opening again sets the row's model and also clears the remembered time, so equal times
        // in neighbouring rows do not add up as repeats.
        ASSERT_EQ(link.Open(&sink, 1, 38400, c.model), 1);
        receiver.Sentence(c.line);
        std::vector<std::string> events = AfterPoll();
        if (c.expect.ret == 0) {
            // A line that gives no position is shown unchanged as status text, even when it looks
            // like a sentence but has a wrong checksum.
            EXPECT_EQ(events, (std::vector<std::string>{"text " + c.line}));
            continue;
        }
        // The receiving text comes before the record, and invalid positions produce both events
        // too.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0], kReceiving);
        gpscases::ExpectRecord(c, sink.lastValid, sink.last);
    }
}

TEST_F(GpsPortOnPty, PositionSetsTheLastDataTimeAndInvalidDoesNot)
{
    receiver.Sentence(WithChecksum("$GPGGA,123519,9039.123,N,13945.678,E,1,08,0.9,545.4,M,46.9,M,,"))
        .Pause(250).Sentence(kGll).Pause(250).Sentence("$GPRMC,,A,3539.123,N,13945.678,E");
    // Open has set this to tick 100000. The invalid record in the first poll is delivered but
    // leaves it alone, and the valid one in the second poll moves it to 100500.
    uint32_t opened = link.lastDataTime;
    EXPECT_EQ(AfterPoll(), (std::vector<std::string>{kReceiving, "record 0 50314060 32634730 nofix 1"}));
    EXPECT_EQ(link.lastDataTime, opened);
    EXPECT_EQ(AfterPoll(), (std::vector<std::string>{kReceiving, kGllRecord}));
    EXPECT_EQ(link.lastDataTime, clock.TickCount());
    EXPECT_EQ(AfterPoll(), (std::vector<std::string>{"text $GPRMC,,A,3539.123,N,13945.678,E"}));
}

TEST_F(GpsPortOnPty, SendingMarksCallsAndWrites)
{
    // The return value counts the bytes written, line end included: 4 + 10 + 2 = 16.
    EXPECT_EQ(link.Send("ATDT0312345678\r\n"), 16u);
    EXPECT_EQ(link.callFlags, CGpsPort::kDialling);
    EXPECT_EQ(link.callState, CGpsPort::kCalling);
    EXPECT_EQ(pty.Receive(), "ATDT0312345678\r\n");
    EXPECT_EQ(link.Send("ATA\r\n"), 5u);
    // Answering adds its flag and does not clear the dialling one, so both stay set.
    EXPECT_EQ(link.callFlags, CGpsPort::kDialling | CGpsPort::kAnswering);
    EXPECT_EQ(sink.Take(), (std::vector<std::string>{"text " + CP932("発信処理中..."), "text " + CP932("着信処理中...")}));
    link.Close();
    // On a closed port Send reports 0 bytes. The Poll after it has nothing to check and only has
    // to return.
    EXPECT_EQ(link.Send("AT\r\n"), 0u);
    link.Poll();
}

TEST(GpsPort, ModelsChooseSpeedAndModemMode)
{
    ManualClock clock(kNoonUtc, 5000);
    ScopedClock scoped(clock);
    struct Case {
        int model;
        int baud;
        int modem;
    };
    // 38400 is asked for in each case, yet models 0, 1, 6 and 12 run at 4800 and model 2 at 9600.
    // The models from 3 upwards in this table use modem mode.
    const Case cases[] = {{0, 4800, 0}, {1, 4800, 0}, {2, 9600, 0}, {3, 38400, 1}, {4, 38400, 1},
                          {5, 38400, 1}, {6, 4800, 1}, {7, 38400, 1}, {12, 4800, 1}};
    CommPortFake fake(clock);
    CGpsPort link(fake);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // Leftovers of an earlier call are planted before each Open, so the checks below prove
        // that Open resets them and do not just see initial values.
        link.callFlags = 7;
        link.nmea.timeText = "123519";
        ASSERT_EQ(link.Open(nullptr, 2, 38400, c.model), 1);
        EXPECT_EQ(fake.Name(), "COM2");
        EXPECT_EQ(fake.Baud(), c.baud);
        EXPECT_EQ(link.modemMode, c.modem);
        EXPECT_EQ(link.callFlags, 0);
        EXPECT_EQ(link.callState, CGpsPort::kIdle);
        EXPECT_EQ(link.lastDataTime, 5000u);
        EXPECT_EQ(link.nmea.timeText, "");
    }
    // A failed Open must not leave the idle state of the previous successful one, so the state has
    // to change to not open.
    fake.SetOpenFails(true);
    EXPECT_EQ(link.Open(nullptr, 2, 38400, 0), 0);
    EXPECT_EQ(link.callState, CGpsPort::kNotOpen);
    EXPECT_FALSE(link.IsOpen());
}

TEST(GpsPort, DropDtrHangsUpForHalfASecond)
{
    ManualClock clock(kNoonUtc, 1000);
    ScopedClock scoped(clock);
    CommPortFake fake(clock);
    CGpsPort link(fake);
    // The waiter replaces a real delay by moving the clock, which keeps the test fast and makes
    // the gap exactly 500 ticks.
    link.SetWaiter([&](uint32_t ms) { clock.Advance(ms); });
    ASSERT_EQ(link.Open(nullptr, 1, 9600, 3), 1);
    link.DropDtr();
    EXPECT_TRUE(fake.DtrChanges().empty()) << "no call flag: nothing happens";
    // A call flag is what makes DropDtr act. The count is set to 3 so that its reset can be seen.
    link.callFlags = CGpsPort::kAnswering;
    link.ordinaryCount = 3;
    link.DropDtr();
    ASSERT_EQ(fake.DtrChanges().size(), 2u);
    EXPECT_FALSE(fake.DtrChanges()[0].on);
    EXPECT_TRUE(fake.DtrChanges()[1].on);
    EXPECT_EQ(fake.DtrChanges()[1].tick - fake.DtrChanges()[0].tick, 500u);
    EXPECT_EQ(link.callFlags, 0);
    EXPECT_EQ(link.ordinaryCount, 0);
}

// Logs what the link tells the modem side, with the parser's memory flag read during the call
// because the next line may change it.
class RecordingModem : public GpsModemSide {
public:
    void OnResultLine(CGpsPort&, const std::string& line) override { calls.push_back("line " + line); }
    void AfterPosition(CGpsPort&, const CGpsParser& parser, const GpsRecord&) override
    {
        calls.push_back("position memory " + std::to_string(parser.IsMemoryRecord()));
    }
    void CheckTimeouts(CGpsPort&) override { calls.push_back("timeouts"); }
    std::vector<std::string> calls;
};

TEST(GpsPort, ModemSideSeesLinesPositionsAndEveryPoll)
{
    ManualClock clock(kNoonUtc, 1000);
    ScopedClock scoped(clock);
    CommPortFake fake(clock);
    CGpsPort link(fake);
    RecordingSink sink;
    RecordingModem modem;
    link.SetModemSide(&modem);
    ASSERT_EQ(link.Open(&sink, 1, 9600, 5), 1);
    // Three lines arrive in one poll, but the timeout check appears once, after the last of them,
    // so it belongs to the poll and not to the line.
    fake.Feed("CONNECT 9600\r\n" + kGll + "\r\n$GPMEM,123520,3539.123,N,13945.678,E,,,,031,1,20240601\r\n");
    link.Poll();
    EXPECT_EQ(modem.calls, (std::vector<std::string>{"line CONNECT 9600", "position memory 0", "position memory 1",
                                                     "timeouts"}));
    EXPECT_EQ(sink.Take().size(), 4u);
    // With a hang-up pending a modem line delivers no records, but the modem side still hears of them.
    link.callFlags = CGpsPort::kHangUpPending;
    modem.calls.clear();
    fake.Feed("$GPGLL,3539.123,N,13945.678,E,123521,A\r\n");
    link.Poll();
    EXPECT_TRUE(sink.Take().empty());
    EXPECT_EQ(modem.calls, (std::vector<std::string>{"position memory 0", "timeouts"}));
}

}  // namespace
