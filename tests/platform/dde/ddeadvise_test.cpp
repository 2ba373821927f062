/*
 * Checks the order and timing of DDE traffic: how advises are held back until acknowledged, what
 * may run during a synchronous call, and how calls time out or complete later. GpsServer makes our
 * own instance the server for the coalescing test; in most other tests the peer serves and our
 * callback is the client's. Peer commands such as hold, release, delay and hook fix the moment at
 * which something arrives. Several tests run further transactions or post work from inside a
 * callback, so the recorded order matters as much as the results.
 */
#include "platform/base/clock.h"
#include "platform/base/postcall.h"
#include "platform/dde/dde.h"
#include "tests/support/privatebus.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Our instance serves "GPS" / "Position" with one advise item whose text is value.
struct GpsServer {
    DdeRecorder dde;
    std::string value;
    GpsServer()
    {
        // The lambda keeps `this`, so a GpsServer has to stay where it was built. It is set before
        // Register, so that no client can connect while the default answers are in force.
        dde.answer = [this](const DdeEvent& e) -> HDDEDATA {
            switch (e.type) {
            case XTYP_CONNECT: return e.s2 == "GPS" && e.s1 == "Position";
            case XTYP_ADVSTART: return e.s2 == "gpinfo";
            case XTYP_ADVREQ:
                // Reads `value` at the moment of asking and adds one byte for the NUL, so "v1" is
                // sent as 3 bytes.
                return DdeCreateDataHandle(dde.inst, value.c_str(), static_cast<uint32_t>(value.size() + 1), 0, 0, e.fmt);
            case XTYP_EXECUTE: return DDE_FACK;
            default: return 0;
            }
        };
        dde.Register("GPS");
    }
    void Post(const std::string& text)
    {
        // The value must be in place before DdePostAdvise, because that call fetches the text
        // through XTYP_ADVREQ.
        value = text;
        DdePostAdvise(dde.inst, dde.Hsz("Position"), dde.Hsz("gpinfo"));
    }
};

// Picks the lines that begin with the prefix and keeps their order. "held advdata" does not begin
// with "advdata" and so stays out.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.starts_with(prefix))
            found.push_back(line);
    return found;
}

TEST(DdeAdvise, PostsWhileUnacknowledgedAreCoalescedToTheNewest)
{
    struct Case {
        const char* name;
        const char* advstart;
        std::vector<std::string> arrives;
    };
    // With acknowledgements one value is under way at a time: v1 is out, v2 to v4 are each
    // replaced by their successor, and v5 goes out once v1 is acknowledged. Without them nothing
    // is held back and all five arrive in order.
    const Case cases[] = {
        {"acknowledgement requested", "advstart gpinfo",
         {"advdata gpinfo v1", "advdata gpinfo v5"}},
        {"no acknowledgement requested", "advstart gpinfo noack",
         {"advdata gpinfo v1", "advdata gpinfo v2", "advdata gpinfo v3", "advdata gpinfo v4", "advdata gpinfo v5"}},
    };
    for (const Case& c : cases) {
        GpsServer server;
        BusPeer peer({"connect GPS Position", c.advstart, "hold advdata"});
        ASSERT_TRUE(peer.Expect("result advstart ok")) << c.name;

        server.Post("v1");
        // The peer's callback holds v1 unacknowledged; posting goes on without blocking.
        ASSERT_TRUE(peer.Expect("held advdata")) << c.name;
        // These posts are made before the release, so v1 cannot have been acknowledged between two
        // of them.
        for (const char* v : {"v2", "v3", "v4", "v5"})
            server.Post(v);
        EXPECT_EQ(server.dde.Of(XTYP_ADVREQ).size(), 5u) << "every post asks for the data";

        peer.Send("release");
        ASSERT_TRUE(peer.Expect("advdata gpinfo v5")) << c.name;
        // Lets any surplus lines after v5 come in before the exact list is compared.
        ASSERT_TRUE(peer.Sync());
        EXPECT_EQ(Starting(peer.Lines(), "advdata"), c.arrives) << c.name;
    }
}

TEST(DdeAdvise, ASynchronousCallFromInsideACallbackWorks)
{
    DdeRecorder dde;
    std::vector<HDDEDATA> results;
    // The callback makes two synchronous executes on the very conversation that delivered the
    // advise, whose acknowledgement is still owed. The peer must serve them while it waits for
    // that, or both sides would wait for each other until the timeout.
    dde.answer = [&](const DdeEvent& e) -> HDDEDATA {
        if (e.type == XTYP_ADVDATA && e.data == "$GIVEMELIST") {
            for (const std::string text : {"$B$,0", "$E$"})
                results.push_back(dde.Transact(e.conv, XTYP_EXECUTE, {}, &text, 3000));
        }
        return e.type == XTYP_ADVDATA ? DDE_FACK : 0;
    };
    BusPeer peer({"register GPS", "serve GPS Position"});
    const HCONV conv = dde.Connect("GPS", "Position");
    ASSERT_NE(conv, 0u);
    ASSERT_EQ(dde.Transact(conv, XTYP_ADVSTART | XTYPF_ACKREQ, "gpinfo", nullptr), 1u);

    peer.Send("post Position gpinfo $GIVEMELIST");
    ASSERT_TRUE(peer.Expect("execute Position $B$,0"));
    ASSERT_TRUE(peer.Expect("execute Position $E$"));
    ASSERT_TRUE(dde.WaitFor(XTYP_ADVDATA));
    EXPECT_EQ(results, (std::vector<HDDEDATA>{1, 1}));

    // The advise was acknowledged after the callback, so the next one is not held.
    peer.Send("post Position gpinfo 1:2:1:GPSDATA");
    // The loop was started with XTYPF_ACKREQ, so this second value would never arrive if the first
    // were still counted as unacknowledged.
    ASSERT_TRUE(PumpUntil([&] { return dde.Of(XTYP_ADVDATA).size() == 2; }));
    EXPECT_EQ(dde.Of(XTYP_ADVDATA)[1].data, "1:2:1:GPSDATA");
}

// The driver link's start: an asynchronous advise start, answered by the
// server's first value, which the client answers with executes of its own.
TEST(DdeAdvise, AnAsynchronousAdviseStartIsFollowedByTheFirstValue)
{
    DdeRecorder dde;
    std::vector<HDDEDATA> results;
    dde.answer = [&](const DdeEvent& e) -> HDDEDATA {
        if (e.type != XTYP_ADVDATA)
            return 0;
        if (e.data == "$GIVEMELIST")
            for (const std::string text : {"$B$,0", "$E$"})
                results.push_back(dde.Transact(e.conv, XTYP_EXECUTE, {}, &text, 3000));
        return DDE_FACK;
    };
    BusPeer peer({"register GPS", "serve GPS Position", "onadvstart gpinfo $GIVEMELIST"});
    const HCONV conv = dde.Connect("GPS", "Position");
    ASSERT_NE(conv, 0u);
    uint32_t id = 0;
    // With TIMEOUT_ASYNC the call returns 1 as soon as the transaction is under way; the server's
    // answer comes later as XTYP_XACT_COMPLETE.
    ASSERT_EQ(dde.Transact(conv, XTYP_ADVSTART | XTYPF_ACKREQ, "gpinfo", nullptr, TIMEOUT_ASYNC, &id), 1u);
    ASSERT_TRUE(peer.Expect("execute Position $E$"));
    ASSERT_TRUE(dde.WaitFor(XTYP_ADVDATA));
    EXPECT_EQ(results, (std::vector<HDDEDATA>{1, 1}));
    // There is no wait for the completion here: it must already have been delivered, once, by the
    // time the first value has been handled.
    ASSERT_EQ(dde.Of(XTYP_XACT_COMPLETE).size(), 1u);
    EXPECT_EQ(dde.Of(XTYP_XACT_COMPLETE)[0].s2, "gpinfo");
}

TEST(DdeDispatch, TransactionsArrivingDuringASynchronousCallWaitUntilItEnds)
{
    DdeRecorder dde;
    bool waiting = false;
    bool dispatchedWhileWaiting = false;
    dde.answer = [&](const DdeEvent& e) -> HDDEDATA {
        // Once set, the flag stays set, so a single callback of whatever type during the
        // synchronous call is enough to fail the test.
        dispatchedWhileWaiting = dispatchedWhileWaiting || waiting;
        return e.type == XTYP_ADVDATA ? DDE_FACK : 0;
    };
    // Asked for "slow", the peer first advises "gpinfo" to us and answers a
    // moment later, so the advise is here well before the answer.
    BusPeer peer({"register GPS", "serve GPS Position", "answer slow slowdata", "hook slow gpinfo pushed",
                  "delay request 100"});
    const HCONV conv = dde.Connect("GPS", "Position");
    ASSERT_NE(conv, 0u);
    ASSERT_EQ(dde.Transact(conv, XTYP_ADVSTART | XTYPF_ACKREQ, "gpinfo", nullptr), 1u);

    // True just around the request, so callbacks from the advise start before it or the wait after
    // it do not count.
    waiting = true;
    const HDDEDATA answer = dde.Transact(conv, XTYP_REQUEST, "slow", nullptr);
    waiting = false;
    EXPECT_EQ(DdeDataText(answer), "slowdata");
    DdeFreeDataHandle(answer);
    // The advise was sent before the answer, so it is queued by now but must not have been
    // dispatched; the wait below delivers it.
    EXPECT_TRUE(dde.Of(XTYP_ADVDATA).empty());

    ASSERT_TRUE(dde.WaitFor(XTYP_ADVDATA));
    EXPECT_EQ(dde.Of(XTYP_ADVDATA)[0].data, "pushed");
    EXPECT_FALSE(dispatchedWhileWaiting);
}

// A clock that runs fast while a helper thread drives it.
class RunningClock : public Clock {
public:
    int64_t WallMs() const override { return tick_; }
    uint32_t TickCount() const override { return tick_; }
    uint32_t Now() const { return tick_; }
    // Adds 50 ticks about every millisecond, so a 3000 ms timeout passes after 60 steps, in a
    // fraction of a real second. Run works once per object: stop_ is never cleared, and starting
    // over a thread that is still joinable would end the program.
    void Run()
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                tick_ += 50;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    // May be called repeatedly, as the test and the destructor both do; joinable() is false after
    // the first join.
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // The thread uses this object's members, and destroying a joinable std::thread terminates the
    // program, so it is joined first.
    ~RunningClock() override { Stop(); }

private:
    // Atomic because the helper thread writes it while the test thread reads it through the Clock
    // functions.
    std::atomic<uint32_t> tick_{1000};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(DdeTransactions, TimesOutByTheClockAndDropsTheLateReply)
{
    DdeRecorder dde;
    BusPeer peer({"register GPS", "serve GPS Position", "answer slow LATE", "answer fresh FRESH", "hold request"});
    const HCONV conv = dde.Connect("GPS", "Position");
    ASSERT_NE(conv, 0u);

    RunningClock clock;
    uint32_t before = 0;
    uint32_t after = 0;
    HDDEDATA late = 0;
    {
        // The clock is declared outside this block and so outlives its installation. `before` is
        // read before the thread starts, so the difference covers the whole wait.
        ScopedClock installed(clock);
        before = clock.Now();
        clock.Run();
        late = dde.Transact(conv, XTYP_REQUEST, "slow", nullptr, 3000);
        clock.Stop();
        after = clock.Now();
    }
    EXPECT_EQ(late, 0u);
    EXPECT_EQ(DdeGetLastError(dde.inst), DMLERR_DATAACKTIMEOUT);
    // Unsigned subtraction gives the elapsed ticks even if the counter wraps.
    EXPECT_GE(after - before, 3000u);
    // Shows that the request did reach the peer and is unanswered there, so a reply really is
    // still to come.
    ASSERT_TRUE(peer.Expect("held request"));

    // The held request is answered now; that answer must not become the next one's.
    peer.Send("release");
    const HDDEDATA fresh = dde.Transact(conv, XTYP_REQUEST, "fresh", nullptr, 3000);
    EXPECT_EQ(DdeDataText(fresh), "FRESH");
    DdeFreeDataHandle(fresh);
    ASSERT_TRUE(peer.Sync());
    // The peer's registration is the one kind of event expected here; a late reply passed on as a
    // completion would show up as another type.
    for (const DdeEvent& e : dde.events)
        EXPECT_EQ(e.type, XTYP_REGISTER) << "the late reply reached the callback";
}

TEST(DdeTransactions, AsynchronousTransactionsCompleteThroughTheCallback)
{
    DdeRecorder dde;
    BusPeer peer({"register MSAccess", "serve MSAccess System"});
    const HCONV conv = dde.Connect("MSAccess", "System");
    ASSERT_NE(conv, 0u);
    const std::string text = "PlennaAction";
    uint32_t id = 0;
    // The 1 says just that the execute was started. The nonzero id names the transaction, and its
    // outcome arrives through the callback.
    EXPECT_EQ(dde.Transact(conv, XTYP_EXECUTE, {}, &text, TIMEOUT_ASYNC, &id), 1u);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(peer.Expect("execute System PlennaAction"));
    ASSERT_TRUE(dde.WaitFor(XTYP_XACT_COMPLETE));
    EXPECT_EQ(dde.Of(XTYP_XACT_COMPLETE)[0].conv, conv);
}

// Posted work runs after the callback returned, before the next transaction.
TEST(DdeDispatch, PostedWorkRunsAfterTheCallbackAndBeforeTheNextTransaction)
{
    DdeRecorder dde;
    ASSERT_TRUE(dde.Register("GPS"));
    std::vector<std::string> log;
    dde.answer = [&](const DdeEvent& e) -> HDDEDATA {
        if (e.type == XTYP_CONNECT)
            return 1;
        if (e.type != XTYP_EXECUTE)
            return 0;
        log.push_back("callback " + e.data);
        // The text is captured by copy because the event is passed by reference and the work runs
        // after the callback has returned.
        PostCall([&log, text = e.data] { log.push_back("posted " + text); });
        log.push_back("return " + e.data);
        return DDE_FACK;
    };
    BusPeer peer({"connect GPS Position", "execute $B$,1", "execute $E$"});
    ASSERT_TRUE(peer.Expect("result execute ok"));
    // The same line is awaited twice, once for each execute, since Expect moves on past a line it
    // has matched.
    ASSERT_TRUE(peer.Expect("result execute ok"));
    // The last posted work may run after the second acknowledgement has gone out, so the log is
    // awaited: two executes with three entries each.
    ASSERT_TRUE(PumpUntil([&] { return log.size() == 6; }));
    EXPECT_EQ(log, (std::vector<std::string>{"callback $B$,1", "return $B$,1", "posted $B$,1",
                                             "callback $E$", "return $E$", "posted $E$"}));
}

}  // namespace
