#pragma once
#include <cstdint>
#include <functional>

#include "gpsdriver/mobilelist.h"

class CGpsPort;

// The local minute (0 to 59) and minute of the day of the installed clock.
struct LocalMinute {
    int minute = 0;
    int minuteOfDay = 0;
};
LocalMinute CurrentLocalMinute();

// Gives every unit of list its next call time (minutes of the day, or
// CMobile::kNoTime): one every baseCycle minutes from now, starting with
// start and going round the list, fixed call times taking effect when they
// fall within baseCycle minutes of the running time.
void RecalcSchedule(CMobileList& list, const CMobile* start, int baseCycle, int nowMinuteOfDay);

// The unit whose call time has come: among the units whose next call time
// lies within the last 12 hours of minutes up to now (so a time just after
// midnight is not due just before it), the earliest; among equal times the
// one later in the list. Null when none is due.
CMobile* DueUnit(const CMobileList& list, int nowMinuteOfDay);

// Where the schedule starts after unit was called or reported: the unit
// after it, or the first when it is the last or no longer in the list.
CMobile* NextScheduleStart(const CMobileList& list, const CMobile* unit);

// The per-minute scheduler of the window's timer: redials a callee that did
// not answer or failed, up to the retry limit, and dials the due unit.
class CCallScheduler {
public:
    // request 0 (scheduled call); returns 1 when the dial command was sent.
    using Dial = std::function<int(CMobile* unit)>;
    // A unit was dialled by the scheduler (the list window moves on).
    using Called = std::function<void(CMobile* unit)>;

    static constexpr int kNoMinute = 9999;

    // minute: 0 to 59 of the local time; nowMinuteOfDay: hour * 60 + minute.
    void Tick(int minute, int nowMinuteOfDay, CGpsPort& port, CMobileList& list, const Dial& dial,
              const Called& called);
    // The unit is about to be deleted.
    void UnitRemoving(const CMobile* unit);

    CMobile* callee = nullptr;
    int tries = 0;
    int retry = 5;
    int lastMinute = kNoMinute;
};
