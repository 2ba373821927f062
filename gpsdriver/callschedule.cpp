/*
 * Plans when the units of a mobile list are to be called and dials the one whose minute has come.
 * RecalcSchedule writes nextCallTime into the units, DueUnit compares those times with the current
 * minute, and CCallScheduler::Tick dials the unit found, after first settling a callee that still
 * waits for a redial. The plan lives in the units themselves, as minutes of the day or kNone.
 */
#include "gpsdriver/callschedule.h"

#include <algorithm>
#include <ctime>

#include "gpsdriver/gpsport.h"
#include "gpsdriver/phonenumber.h"
#include "platform/base/clock.h"

namespace {

constexpr uint16_t kNone = CMobile::kNoTime;

bool HasFixedTime(const CMobile& u) { return u.fixedCallTime != kNone; }

// B = 0: only a fixed call time later than the running time.
void ScheduleWithoutCycle(CMobile& u, uint16_t t)
{
    u.nextCallTime = HasFixedTime(u) && u.fixedCallTime > t ? u.fixedCallTime : kNone;
}

}  // namespace

LocalMinute CurrentLocalMinute()
{
    const time_t now = static_cast<time_t>(TheClock().WallMs() / 1000);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_min, local.tm_hour * 60 + local.tm_min};
}

// Carries the running time t from start to the end of the list, then from the front round to
// start. With three callable, polled units without fixed times, start the second, baseCycle 5 and
// now 600, the second gets 605, the third 610 and the first 615. A start not in the list leaves
// all units to the second pass.
void RecalcSchedule(CMobileList& list, const CMobile* start, int baseCycle, int nowMinuteOfDay)
{
    // Unsigned 16-bit minutes that may run past 1439 until the end.
    const uint16_t b = static_cast<uint16_t>(baseCycle);
    uint16_t t = static_cast<uint16_t>(nowMinuteOfDay);
    for (auto& u : list)
        u->nextCallTime = kNone;

    auto startAt = std::find_if(list.begin(), list.end(), [start](const auto& u) { return u.get() == start; });
    for (auto it = startAt; it != list.end(); ++it) {
        CMobile& u = **it;
        uint16_t f = t;
        // Chains through fixed times in list order: from f 600 with b 5, a unit fixed at 603 takes
        // 603 and f moves there, so a cyclic u then gets 608. With b 0 nothing passes the test.
        for (auto& v : list) {
            if (v->nextCallTime == kNone && IsCallable(v->phone) && HasFixedTime(*v) && f < v->fixedCallTime &&
                static_cast<uint16_t>(v->fixedCallTime - f) <= b) {
                v->nextCallTime = v->fixedCallTime;
                f = v->fixedCallTime;
            }
        }
        if (u.noPolling || u.nextCallTime != kNone) {
            t = f;
        } else if (!IsCallable(u.phone)) {
            // the look-ahead's advance is dropped
        } else if (b != 0) {
            u.nextCallTime = static_cast<uint16_t>(f + b);
            t = u.nextCallTime;
        } else {
            ScheduleWithoutCycle(u, t);
        }
    }

    for (auto& up : list) {
        CMobile& u = *up;
        uint16_t f = t;
        for (auto& v : list) {
            // Here the window is measured from t, not from the advancing f, and a time given
            // earlier can be replaced.
            if (HasFixedTime(*v) && t < v->fixedCallTime && static_cast<uint16_t>(v->fixedCallTime - t) <= b) {
                v->nextCallTime = v->fixedCallTime;
                f = std::max(f, v->fixedCallTime);
            }
        }
        if (u.noPolling || !IsCallable(u.phone))
            continue;  // not even the start unit ends the pass here
        if (u.nextCallTime != kNone) {
            t = f;
        } else if (b != 0) {
            u.nextCallTime = static_cast<uint16_t>(f + b);
            t = u.nextCallTime;
        } else {
            ScheduleWithoutCycle(u, t);
        }
        if (&u == start)
            break;
    }

    // Wraps times that ran past midnight: 1445 becomes 5.
    for (auto& u : list)
        if (u->nextCallTime != kNone)
            u->nextCallTime = static_cast<uint16_t>(((u->nextCallTime / 60) % 24) * 60 + u->nextCallTime % 60);
}

CMobile* DueUnit(const CMobileList& list, int nowMinuteOfDay)
{
    CMobile* due = nullptr;
    int dueAge = -1;
    for (const auto& u : list) {
        if (u->nextCallTime == kNone || u->nextCallTime >= 1440)
            continue;
        // Adding 1440 keeps the age from going negative across midnight: at minute 5 a time of
        // 1435 has age 10 and is due, while at 1435 a time of 5 has age 1430 and is still to come.
        const int age = ((nowMinuteOfDay - u->nextCallTime) % 1440 + 1440) % 1440;
        if (age >= 12 * 60)
            continue;  // still to come
        if (age >= dueAge) {
            due = u.get();
            dueAge = age;
        }
    }
    return due;
}

CMobile* NextScheduleStart(const CMobileList& list, const CMobile* unit)
{
    if (list.empty())
        return nullptr;
    auto at = std::find_if(list.begin(), list.end(), [unit](const auto& u) { return u.get() == unit; });
    if (at == list.end() || at + 1 == list.end())
        return list.front().get();
    return (at + 1)->get();
}

void CCallScheduler::Tick(int minute, int nowMinuteOfDay, CGpsPort& port, CMobileList& list, const Dial& dial,
                          const Called& called)
{
    if (minute == lastMinute)
        return;
    if (callee && (port.callState == CGpsPort::kCalling || port.callState == CGpsPort::kFailed)) {
        port.DropDtr();
        // Membership is checked before the callee is dialled again. A redial uses up a try and the
        // minute whatever dial returns; once the tries are spent, control falls through to the due
        // unit in the same tick.
        if (Contains(list, callee) && tries + 1 <= retry) {
            ++tries;
            lastMinute = minute;
            dial(callee);
            return;
        }
        callee = nullptr;
        port.callState = CGpsPort::kIdle;
    }
    CMobile* due = DueUnit(list, nowMinuteOfDay);
    // A time that the look-ahead gave a unit whose number cannot be dialled
    // is dropped, so it does not hold up the units due after it.
    while (due && !IsDialableNumber(due->phone)) {
        due->nextCallTime = kNone;
        due = DueUnit(list, nowMinuteOfDay);
    }
    if (!due)
        return;
    port.callState = CGpsPort::kIdle;
    callee = due;
    if (dial(due) != 1)
        return;  // a call is under way: tried again at the next tick
    lastMinute = minute;
    // Cleared before called runs, so a time set by that callback is kept.
    due->nextCallTime = kNone;
    tries = 0;
    called(due);
}

void CCallScheduler::UnitRemoving(const CMobile* unit)
{
    if (callee == unit)
        callee = nullptr;
}
