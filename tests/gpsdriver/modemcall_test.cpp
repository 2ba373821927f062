/*
 * Runs whole phone calls against a scripted modem, from dialling through received records to
 * hang-up, in simulated time. A tick advances the clock, lets the modem answer, polls the link and
 * runs the scheduler, which dials through CallMobile. Records reach Texts, which counts them and
 * passes them to the core, whose published text comes back to Texts. Waits inside the link also
 * advance the clock and pump the modem; without that a hang-up would wait for time that never
 * passes. A single DTR test builds its own set on a fake port.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gpsdriver/callschedule.h"
#include "gpsdriver/gpsdrivercore.h"
#include "gpsdriver/gpsport.h"
#include "gpsdriver/modemside.h"
#include "gpsdriver/modemwait.h"
#include "platform/base/clock.h"
#include "platform/base/numbers.h"
#include "platform/serial/commportfake.h"
#include "platform/serial/serialport.h"
#include "platform/text/cp932.h"
#include "tests/gpsdriver/gpstestlines.h"
#include "tests/support/serialrig.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr int64_t kTenAmJst = 1717203600000;  // 2024-06-01 10:00:00 +09:00
constexpr const char* kPhone = "0312345678";

// The sentence time is UTC, so 0100 is 10:00 in Tokyo, the minute at which the calls are
// scheduled.
std::string UnitGga(int second, const char* unit = kPhone)
{
    return WithChecksum(CFormat("$GPGGA,0100%02d,3539.123,N,13945.678,E,1,08,0.9,545.4,M,46.9,M,,%s,3", second, unit));
}
std::string UnitMem(int second)
{
    return CFormat("$GPMEM,0050%02d,3539.123,N,13945.678,E,,,,%s,5,20240601", second, kPhone);
}

class Texts : public ItemPublisher, public GpsPortSink {
public:
    // Takes a reference to the pointer because core and sink need each other: this object is built
    // first, while the pointer is null, and sees the core once SetUp assigns it. With a null
    // pointer records are counted but not forwarded.
    explicit Texts(CGpsDriverCore*& core) : core_(core) {}
    void Publish(const std::string& text) override { published.push_back(text); }
    void OnGpsData(int valid, GpsRecord& record) override
    {
        ++records;
        if (valid && !record.waiting)
            ++positions;
        if (core_)
            core_->OnGpsData(valid, record);
    }
    void OnStatusText(const std::string& text) override
    {
        if (text != CP932("受信中..."))
            status.push_back(text);
    }
    bool Showed(const std::string& text) const { return std::count(status.begin(), status.end(), text) > 0; }
    std::vector<std::string> published;
    std::vector<std::string> status;
    int records = 0;
    int positions = 0;

private:
    CGpsDriverCore*& core_;
};

// A modem model on COM1, a pseudo-terminal with the scripted Hayes modem at
// its far end; the link's waits advance the manual clock and pump the modem.
class ModemCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.Valid());
        link.SetModemSide(&side);
        link.SetWaiter([this](uint32_t ms) { wait.Wait(ms); });
        wait.SetPump([this](uint32_t remaining) {
            ++pumpsWhileBusy;
            // Time moves at most 50 ms per pump, so the modem gets its turn many times within one
            // long wait.
            clock.Advance(std::min<uint32_t>(remaining, 50));
            modem.Pump();
        });
        modem.SetGuardMs(1000);
        auto unit = std::make_unique<CMobile>();
        unit->number = 1;
        unit->name = "P";
        unit->phone = kPhone;
        core.list.push_back(std::move(unit));
        corePtr = &core;
        ASSERT_EQ(link.Open(&texts, 1, 38400, 5), 1);
        // Turns echo off and word result codes on. It is the first entry in modem.Commands(), so a
        // dial command has index 1.
        link.Send("ATE0V1\r\n");
        Step();
    }
    CMobile* Unit() { return core.list.front().get(); }
    // One 250 ms tick of the window's timer: poll, then the scheduler.
    void Step()
    {
        // The modem is pumped before the poll so that its answer can be read in the same tick, and
        // the scheduler then sees the resulting call state.
        clock.Advance(250);
        modem.Pump();
        link.Poll();
        LocalMinute now = CurrentLocalMinute();
        scheduler.Tick(now.minute, now.minuteOfDay, link, core.list,
                       [this](CMobile* u) { return CallMobile(link, core.list, u, 0, false); },
                       [this](CMobile* u) { called.push_back(u->phone); });
    }
    void StepFor(int64_t ms)
    {
        // Counts ticks, not clock time: a hang-up inside a tick moves the clock further than 250
        // ms.
        for (int64_t t = 0; t < ms; t += 250)
            Step();
    }
    int Dials() const
    {
        const auto& c = modem.Commands();
        return static_cast<int>(std::count(c.begin(), c.end(), std::string("ATDT") + kPhone));
    }

    // Declaration order matters: the clock precedes its scope, the pseudo-terminal precedes the
    // variable naming its path, and texts precedes the core that refers to it. The clock starts at
    // 09:59:59, one second short of the scheduled minute.
    ManualClock clock{kTenAmJst - 1000, 100000};
    ScopedClock scoped{clock};
    PtyPair pty;
    ScopedEnv com1{"PLENNA_COM1", pty.SlavePath()};
    SerialPort serial;
    CGpsPort link{serial};
    CModemSide side;
    ModemWait wait;
    ScriptedModem modem{pty, clock};
    CGpsDriverCore* corePtr = nullptr;
    Texts texts{corePtr};
    DriverHooks hooks;
    CGpsDriverCore core{texts, hooks};
    CCallScheduler scheduler;
    std::vector<std::string> called;
    int pumpsWhileBusy = 0;
};

TEST_F(ModemCall, ScheduledCallConnectsPublishesAndHangsUp)
{
    core.model = 3;
    Unit()->nextCallTime = 600;
    // The answer comes after 3000 ms, so the link is still calling after the first second of
    // ticks.
    modem.SetCall(kPhone, {"CONNECT 9600", 3000, {UnitGga(1)}});
    StepFor(1000);
    EXPECT_EQ(called, std::vector<std::string>{kPhone});
    EXPECT_EQ(Unit()->nextCallTime, CMobile::kNoTime);
    EXPECT_EQ(link.callState, CGpsPort::kCalling);
    StepFor(10000);
    const std::vector<std::string> commands = modem.Commands();
    EXPECT_EQ(commands, (std::vector<std::string>{"ATE0V1", std::string("ATDT") + kPhone, "ATH0"}));
    EXPECT_EQ(modem.RemoteLines(), std::vector<std::string>{"%"}) << "the position request without the lamp";
    ASSERT_EQ(texts.published.size(), 1u);
    EXPECT_NE(texts.published[0].find(":P/"), std::string::npos) << texts.published[0];
    EXPECT_EQ(Unit()->lastCommTime, 600);
    EXPECT_TRUE(texts.Showed(CP932("接続しました。")));
    EXPECT_TRUE(texts.Showed(CP932("切断処理中...")));
    EXPECT_TRUE(texts.Showed(CP932("切断終了")));
    EXPECT_EQ(link.callState, CGpsPort::kCompleted);
    EXPECT_EQ(link.callFlags, 0);
    EXPECT_EQ(modem.GetState(), ScriptedModem::State::Command);
    // At no more than 50 ms a pump, 3500 ms of waiting needs at least 70 pumps.
    EXPECT_GE(pumpsWhileBusy, 3500 / 50) << "the hang-up's waits passed through the pump";
    StepFor(60000);
    EXPECT_EQ(Dials(), 1) << "a completed call is not redialled";
}

TEST_F(ModemCall, LampCallAsksWithTheLampVariant)
{
    modem.SetCall(kPhone, {"CONNECT", 0, {UnitGga(2)}});
    // Mode 2 dials by pulse with ATDP; modes 0 and 1 give ATDT, tone.
    EXPECT_EQ(CallMobile(link, core.list, Unit(), 2, true), 1);
    EXPECT_EQ(CallMobile(link, core.list, Unit(), 1, true), 0) << "refused while a call is under way";
    StepFor(1000);
    EXPECT_EQ(modem.Commands()[1], std::string("ATDP") + kPhone);
    EXPECT_EQ(modem.RemoteLines(), std::vector<std::string>{"&"}) << "model 5 asks with \"&\"";
    EXPECT_TRUE(scheduler.callee == nullptr) << "a manual call is never the callee";
}

TEST_F(ModemCall, NumberWithCommandCharactersNeverReachesTheModem)
{
    // A semicolon would end the dial command and let H1 follow, and a carriage return would start
    // a new command line. Refusal leaves the link free, so the accepted number below can be
    // dialled at once.
    for (const char* phone : {"0312345678;H1", "031234\r\nATH", "03-1234-5678X"}) {
        Unit()->phone = phone;
        EXPECT_EQ(CallMobile(link, core.list, Unit(), 1, false), 0) << phone;
    }
    Unit()->phone = "03-1234-5678,,*#";
    EXPECT_EQ(CallMobile(link, core.list, Unit(), 1, false), 1);
    StepFor(500);
    EXPECT_EQ(modem.Commands().back(), "ATDT03-1234-5678,,*#");
}

TEST_F(ModemCall, BusyIsRedialledUpToTheRetryLimit)
{
    scheduler.retry = 2;
    Unit()->nextCallTime = 600;
    modem.SetCall(kPhone, {"BUSY", 500, {}});
    // The line answers BUSY after 500 ms; five minutes leave time for a fourth dial, which must
    // not come.
    StepFor(5 * 60000);
    EXPECT_EQ(Dials(), 3) << "the first call and two redials";
    EXPECT_TRUE(texts.Showed("BUSY"));
    EXPECT_EQ(link.callState, CGpsPort::kIdle);
    EXPECT_EQ(scheduler.callee, nullptr);
}

struct MemoryCase {
    const char* name;
    int ordinaryBefore;
    int memory;
    int ordinaryAfter;
    int delivered;  // records the window saw before the hang-up stopped them
};

TEST_F(ModemCall, MemoryReceiveHangsUpAfterTheDumpOrTheSeventhRecord)
{
    // Six ordinary records stay below the limit of seven, so the dump is still received: 6 + 3 and
    // the one record that ends it make 10, and the last is not delivered. Without a dump the
    // seventh of nine stops the call.
    const MemoryCase cases[] = {
        {"dump, then an ordinary record ends it", 6, 3, 2, 10},
        {"seven ordinary records without a dump", 9, 0, 0, 7},
    };
    // One call after the other on the same open line: each call counts its
    // own ordinary records.
    link.recvMode = 1;
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        texts.records = 0;
        texts.status.clear();
        std::vector<std::string> lines;
        int second = 0;
        for (int i = 0; i < c.ordinaryBefore; ++i)
            lines.push_back(UnitGga(second++));
        for (int i = 0; i < c.memory; ++i)
            lines.push_back(UnitMem(second++));
        for (int i = 0; i < c.ordinaryAfter; ++i)
            lines.push_back(UnitGga(second++));
        modem.SetCall(kPhone, {"CONNECT", 0, lines});
        ASSERT_EQ(CallMobile(link, core.list, Unit(), 1, false), 1);
        StepFor(8000);
        EXPECT_EQ(texts.records, c.delivered);
        EXPECT_EQ(texts.Showed(CP932("メモリ受信中...")), c.memory > 0);
        EXPECT_TRUE(texts.Showed(CP932("切断終了")));
        EXPECT_EQ(link.callState, CGpsPort::kCompleted);
    }
}

TEST_F(ModemCall, NoCarrierWhileConnectedFailsWithoutHangUpCommands)
{
    modem.SetCall(kPhone, {"CONNECT", 0, {}});
    ASSERT_EQ(CallMobile(link, core.list, Unit(), 1, false), 1);
    StepFor(1000);
    EXPECT_EQ(link.callState, CGpsPort::kConnected);
    modem.RemoteHangUp();
    StepFor(500);
    EXPECT_EQ(link.callState, CGpsPort::kFailed);
    EXPECT_EQ(link.callFlags, 0);
    // The two are the setup command and the dial; the carrier is already gone, so no ATH0 is sent.
    EXPECT_EQ(modem.Commands().size(), 2u);
}

TEST_F(ModemCall, SilentCallIsHungUpByForceButAnIdleLineIsNot)
{
    StepFor(130000);
    EXPECT_FALSE(texts.Showed(CP932("強制処理中...")));
    EXPECT_EQ(pumpsWhileBusy, 0) << "no wait on an idle line";
    EXPECT_EQ(texts.records, 1) << "the waiting record after 30 s, once";
    modem.SetCall(kPhone, {"CONNECT", 0, {}});
    ASSERT_EQ(CallMobile(link, core.list, Unit(), 1, false), 1);
    // Fewer ticks than the idle stretch above, yet a connected line without data is cut within
    // them.
    StepFor(125000);
    EXPECT_TRUE(texts.Showed(CP932("強制処理中...")));
    EXPECT_EQ(link.callState, CGpsPort::kFailed);
}

// Hang-up by DTR on a line that shows DTR: the modem's NO CARRIER after our
// own hang-up completes the call, and the unit is not dialled again.
TEST(ModemCallDtr, OwnHangUpByDtrCompletesTheCall)
{
    ManualClock clock{kTenAmJst - 1000, 100000};
    ScopedClock scoped{clock};
    CommPortFake fake(clock);
    FakeLine line(fake);
    ScriptedModem modem(line, clock);
    CGpsPort link(fake);
    CModemSide side;
    link.SetModemSide(&side);
    link.SetWaiter([&](uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 50) {
            clock.Advance(50);
            modem.Pump();
        }
    });
    CGpsDriverCore* none = nullptr;
    Texts texts{none};
    ASSERT_EQ(link.Open(&texts, 1, 38400, 5), 1);
    link.offLineMethod = 1;
    CMobileList list;
    list.push_back(std::make_unique<CMobile>());
    list.back()->phone = kPhone;
    list.back()->nextCallTime = 600;
    modem.SetCall(kPhone, {"CONNECT", 0, {UnitGga(4)}});
    CCallScheduler scheduler;
    int dials = 0;
    // 960 ticks of 250 ms are four minutes, long enough for a redial to show as a second dial.
    for (int i = 0; i < 4 * 60 * 4; ++i) {
        clock.Advance(250);
        modem.Pump();
        link.Poll();
        const LocalMinute now = CurrentLocalMinute();
        scheduler.Tick(now.minute, now.minuteOfDay, link, list,
                       [&](CMobile* u) {
                           ++dials;
                           return CallMobile(link, list, u, 0, false);
                       },
                       [](CMobile*) {});
    }
    EXPECT_EQ(dials, 1);
    EXPECT_EQ(texts.positions, 1);
    // The loss of carrier that fails a call in NoCarrierWhileConnectedFailsWithoutHangUpCommands
    // ends this one as completed, since the link itself had begun the hang-up.
    EXPECT_TRUE(texts.Showed("NO CARRIER"));
    EXPECT_EQ(link.callState, CGpsPort::kCompleted);
    bool dropped = false;
    for (const CommPortFake::DtrChange& c : fake.DtrChanges())
        dropped = dropped || !c.on;
    EXPECT_TRUE(dropped);
}

TEST_F(ModemCall, CallJustAfterMidnightIsNotMadeBeforeIt)
{
    clock.SetWallMs(kTenAmJst + (13 * 60 + 57) * 60000LL);  // 23:57
    auto q = std::make_unique<CMobile>();
    q->number = 2;
    q->phone = "0312345679";
    core.list.push_back(std::move(q));
    // Five minutes after 23:57 is minute 1442, which wraps to 2; the next unit follows five
    // minutes later at 7.
    RecalcSchedule(core.list, Unit(), 5, CurrentLocalMinute().minuteOfDay);
    EXPECT_EQ(Unit()->nextCallTime, 2);
    EXPECT_EQ(core.list[1]->nextCallTime, 7);
    modem.SetCall(kPhone, {"CONNECT", 0, {UnitGga(3)}});
    StepFor(4 * 60000);  // to 00:01
    // Minute 2 is numerically below 1437, so a plain comparison would take it as overdue and dial
    // before midnight.
    EXPECT_TRUE(called.empty());
    StepFor(60000);
    EXPECT_EQ(called, std::vector<std::string>{kPhone});
}

}  // namespace
