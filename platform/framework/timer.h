#pragma once
#include <cstdint>
#include <functional>

// Window timers by id, as SetTimer/KillTimer/WM_TIMER: a timer that came due
// several times before it was served fires once. Due times come from the
// installed clock (platform/base/clock.h). With the system clock a Qt timer wakes
// each one; while a ManualClock is installed timers fire only from
// PumpTimers(), so tests advance the clock and pump.
class TimerService {
public:
    using Fire = std::function<void(unsigned id)>;

    // Starts or restarts timer id of owner (any stable address); fire runs on
    // each tick. An interval of 0 counts as 1 ms.
    static void Set(const void* owner, unsigned id, unsigned intervalMs, Fire fire);
    static bool Kill(const void* owner, unsigned id);
    static void KillAll(const void* owner);
    static bool IsSet(const void* owner, unsigned id);
};

// Fires every timer that is due by the installed clock, each at most once.
// Returns how many fired.
int PumpTimers();
