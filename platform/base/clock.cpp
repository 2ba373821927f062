/*
 * Hands out the installed clock, or the static system clock while the pointer is null. SetClock's
 * release store pairs with the acquire load in TheClock, so a thread that sees a new clock also
 * sees it fully built.
 */
#include "platform/base/clock.h"

#include <atomic>
#include <ctime>

namespace {

class SystemClock : public Clock {
public:
    int64_t WallMs() const override
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    uint32_t TickCount() const override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
        // Keeps the low 32 bits, so after 4294967295 comes 0; an elapsed time is the unsigned
        // difference of two ticks.
        return static_cast<uint32_t>(ms);
    }
};

SystemClock theSystemClock;
std::atomic<Clock*> theInstalledClock{nullptr};

}  // namespace

Clock& TheClock()
{
    Clock* clock = theInstalledClock.load(std::memory_order_acquire);
    return clock ? *clock : theSystemClock;
}

void SetClock(Clock* clock)
{
    theInstalledClock.store(clock, std::memory_order_release);
}
