/*
 * Checks the call schedule in two layers: first the functions that give units their next call
 * times and pick the due one, then CCallScheduler ticking over a port on a fake serial line. Times
 * are minutes of the day, 0 to 1439, with CMobile::kNoTime for none. The scheduler tests set
 * nextCallTime by hand instead of calling RecalcSchedule, so a failure there points at the
 * ticking. Their ticks build on each other, because the scheduler keeps its callee and try count
 * between calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpsdriver/callschedule.h"
#include "gpsdriver/gpsport.h"
#include "gpsdriver/modemside.h"
#include "platform/serial/commportfake.h"

namespace {

constexpr uint16_t kNone = CMobile::kNoTime;

// The defaults describe a polled unit without a fixed time, so {kP} is enough in a table. The
// fields are filled by position, so their order matters to every table below.
struct UnitSpec {
    const char* phone;
    uint16_t fixed = kNone;
    int noPolling = 0;
};

// Units are numbered from 1 in list order; fields that the spec does not name keep CMobile's own
// defaults.
CMobileList MakeList(const std::vector<UnitSpec>& specs)
{
    CMobileList list;
    uint16_t number = 1;
    for (const UnitSpec& s : specs) {
        auto u = std::make_unique<CMobile>();
        u->number = number++;
        u->phone = s.phone;
        u->fixedCallTime = s.fixed;
        u->noPolling = s.noPolling;
        list.push_back(std::move(u));
    }
    return list;
}

std::vector<uint16_t> NextTimes(const CMobileList& list)
{
    std::vector<uint16_t> out;
    for (const auto& u : list)
        out.push_back(u->nextCallTime);
    return out;
}

// Ten characters each, the length the schedule accepts; the table below shows one of nine getting
// no time.
constexpr const char* kP = "0312345678";
constexpr const char* kQ = "0312345679";
constexpr const char* kR = "0312345670";

struct RecalcCase {
    const char* name;
    std::vector<UnitSpec> units;
    int start;  // index of the schedule start unit, -1 none
    int baseCycle;
    int now;
    // One time for each unit, in list order whatever the start unit is.
    std::vector<uint16_t> expect;
};

TEST(CallSchedule, RecalcTable)
{
    // The cycle counts from now: at 600 with a cycle of 5 the start unit gets 605 and the next
    // ones 610 and 615. A unit that cannot be called uses up no slot, so the one after it gets
    // 610. After a fixed 607 the next unit follows at 612, not 610. Past midnight, 1433 + 10 =
    // 1443 becomes 3.
    const RecalcCase cases[] = {
        {"one every cycle from the start unit", {{kP}, {kQ}, {kR}}, 0, 5, 600, {605, 610, 615}},
        {"start moved on goes round the list", {{kP}, {kQ}, {kR}}, 1, 5, 605, {620, 610, 615}},
        {"a fixed time more than a cycle ahead waits for its look-ahead",
         {{kP}, {kQ, 607}, {kR}}, 0, 5, 600, {605, 607, 612}},
        {"a nine-character number gets no time", {{kP}, {"031234567"}, {kR}}, 0, 5, 600, {605, kNone, 610}},
        {"a number with a command character is not callable",
         {{kP}, {"0312345678;H"}, {"03123\r45678"}}, 0, 5, 600, {605, kNone, kNone}},
        {"no cycle: only fixed times later than now",
         {{kP, 500}, {kQ, 700}, {kR}}, 0, 0, 600, {kNone, 700, kNone}},
        {"no polling: called only at its fixed time",
         {{kP}, {kQ, 608, 1}, {kR, kNone, 1}}, 0, 5, 600, {605, 608, kNone}},
        {"past midnight wraps to the minute of the day", {{kP}, {kQ}}, 0, 5, 1433, {1438, 3}},
        {"no start unit: the second pass alone", {{kP}, {kQ}}, -1, 5, 600, {605, 610}},
        {"empty list", {}, -1, 5, 600, {}},
    };
    for (const RecalcCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMobileList list = MakeList(c.units);
        // The start is a pointer into the list built for this case, so it has to be looked up
        // after MakeList.
        const CMobile* start = c.start >= 0 ? list[c.start].get() : nullptr;
        RecalcSchedule(list, start, c.baseCycle, c.now);
        EXPECT_EQ(NextTimes(list), c.expect);
    }
}

TEST(CallSchedule, DueUnitTable)
{
    // Due or not depends on how far back the time lies around the clock. At minute 3 a time of
    // 1438 is 5 minutes old and due; at 1438 a time of 3 would be 1435 minutes old and counts as
    // still to come. The limit itself is excluded: 100 seen from 820 is exactly 720 minutes back
    // and not due.
    struct Case {
        const char* name;
        std::vector<uint16_t> next;
        int now;
        int expect;  // index, -1 none
    } const cases[] = {
        {"nothing set", {kNone, kNone}, 600, -1},
        {"not yet", {605}, 600, -1},
        {"exactly now", {600}, 600, 0},
        {"the earliest of those that have come", {598, 590, 605}, 600, 1},
        {"equal times: the later in the list", {590, 590}, 600, 1},
        {"just after midnight is not due just before it", {3}, 1438, -1},
        {"just before midnight is due just after it", {1438}, 3, 0},
        {"more than twelve hours back counts as still to come", {100}, 100 + 12 * 60, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMobileList list;
        for (uint16_t t : c.next) {
            list.push_back(std::make_unique<CMobile>());
            list.back()->nextCallTime = t;
        }
        CMobile* due = DueUnit(list, c.now);
        // Compares addresses, so the very unit in the list must come back, not an equal one.
        EXPECT_EQ(due, c.expect >= 0 ? list[c.expect].get() : nullptr);
    }
}

// A unit that is not in the list leads to the first one, and an empty list to null, so a start
// unit that has gone does not stop the round.
TEST(CallSchedule, NextStartGoesRound)
{
    CMobileList list = MakeList({{kP}, {kQ}, {kR}});
    CMobile other;
    EXPECT_EQ(NextScheduleStart(list, list[0].get()), list[1].get());
    EXPECT_EQ(NextScheduleStart(list, list[2].get()), list[0].get());
    EXPECT_EQ(NextScheduleStart(list, &other), list[0].get());
    EXPECT_EQ(NextScheduleStart(CMobileList{}, &other), nullptr);
}

// The scheduler over a port whose call state the test sets as the modem
// would: each case is a run of ticks with the state before each.
TEST(CallSchedule, SchedulerRedialsUpToTheRetryLimit)
{
    CommPortFake fake;
    CGpsPort port(fake);
    ASSERT_EQ(port.Open(nullptr, 1, 38400, 3), 1);
    CMobileList list = MakeList({{kP}, {kQ}});
    list[0]->nextCallTime = 600;
    list[1]->nextCallTime = 601;
    CCallScheduler scheduler;
    scheduler.retry = 2;
    std::vector<std::string> log;
    // Plays the modem accepting the call: the port goes to the calling state and 1 reports
    // success. Later ticks see only what the test puts into callState.
    auto dial = [&](CMobile* u) {
        log.push_back("dial " + u->phone);
        port.callState = CGpsPort::kCalling;
        return 1;
    };
    auto called = [&](CMobile* u) { log.push_back("called " + u->phone); };

    scheduler.Tick(0, 600, port, list, dial, called);
    EXPECT_EQ(log, (std::vector<std::string>{"dial 0312345678", "called 0312345678"}));
    // An accepted dial clears the time, otherwise the unit would be due again at the next tick.
    EXPECT_EQ(list[0]->nextCallTime, kNone);
    log.clear();
    scheduler.Tick(0, 600, port, list, dial, called);
    EXPECT_TRUE(log.empty()) << "the same minute is handled once";
    // BUSY: state 4; two redials at the next minutes, then given up for Q.
    for (int minute = 1; minute <= 3; ++minute) {
        port.callState = CGpsPort::kFailed;
        // Minutes 1 and 2 use up the two retries on the first unit. At minute 3 it is given up and
        // the second, due since 601, is dialled in the same tick. Redials do not report the unit
        // as called again, so the log holds a single such entry, for the second unit.
        scheduler.Tick(minute, 600 + minute, port, list, dial, called);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"dial 0312345678", "dial 0312345678", "dial 0312345679",
                                             "called 0312345679"}));
    EXPECT_EQ(scheduler.callee, list[1].get());
    // The count starts afresh with the new callee, which therefore has its full retries.
    EXPECT_EQ(scheduler.tries, 0);
}

TEST(CallSchedule, RefusedDialStaysDueAndRemovedCalleeIsForgotten)
{
    CommPortFake fake;
    CGpsPort port(fake);
    ASSERT_EQ(port.Open(nullptr, 1, 38400, 3), 1);
    CMobileList list = MakeList({{kP}});
    list[0]->nextCallTime = 600;
    CCallScheduler scheduler;
    int refused = 0;
    // Returning 0 means that the dial was not accepted, so the unit must keep its time and be
    // tried again even within the same minute.
    scheduler.Tick(0, 600, port, list, [&](CMobile*) { ++refused; return 0; }, [](CMobile*) {});
    scheduler.Tick(0, 600, port, list, [&](CMobile*) { ++refused; return 0; }, [](CMobile*) {});
    EXPECT_EQ(refused, 2) << "tried again at the next tick";
    EXPECT_EQ(list[0]->nextCallTime, 600);
    // The callee is a plain pointer to a unit the list owns, so the scheduler has to be told
    // before that unit is destroyed.
    scheduler.UnitRemoving(list[0].get());
    EXPECT_EQ(scheduler.callee, nullptr);
}

TEST(CallSchedule, UndialableDueUnitDoesNotHoldUpTheOthers)
{
    CommPortFake fake;
    CGpsPort port(fake);
    ASSERT_EQ(port.Open(nullptr, 1, 38400, 3), 1);
    // After a semicolon a modem would take the rest of the number as further commands, so this
    // unit must never be dialled.
    CMobileList list = MakeList({{"0312345678;ATH"}, {kQ}});
    // Being earlier than 600, this unit comes first in line. It has to lose its time and be passed
    // over within the tick that dials the other one.
    list[0]->nextCallTime = 598;  // as the second pass's look-ahead gives it
    list[1]->nextCallTime = 600;
    CCallScheduler scheduler;
    std::vector<std::string> dialled;
    scheduler.Tick(0, 600, port, list,
                   [&](CMobile* u) {
                       dialled.push_back(u->phone);
                       // The real dialling function is used here, so the bytes sent to the modem
                       // can be checked as well.
                       return CallMobile(port, list, u, 0, false);
                   },
                   [](CMobile*) {});
    EXPECT_EQ(dialled, std::vector<std::string>{kQ});
    EXPECT_EQ(list[0]->nextCallTime, kNone);
    EXPECT_EQ(fake.TakeOutput(), std::string("ATDT") + kQ + "\r\n");
}

}  // namespace
