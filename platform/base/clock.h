#pragma once
#include <cstdint>

// The time source of every behaviour that depends on time. Tests install a
// ManualClock and advance it by hand.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall clock: milliseconds since 1970-01-01 UTC.
    virtual int64_t WallMs() const = 0;
    // Monotonic milliseconds, wrapping at 32 bits like GetTickCount.
    virtual uint32_t TickCount() const = 0;
};

// The installed clock (the system clock unless a test installed another).
Clock& TheClock();
// Installs clock (not owned); nullptr restores the system clock.
void SetClock(Clock* clock);

class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t wallMs = 0, uint32_t tick = 0) : wall_(wallMs), tick_(tick) {}
    int64_t WallMs() const override { return wall_; }
    uint32_t TickCount() const override { return tick_; }
    void Advance(int64_t ms) { wall_ += ms; tick_ += static_cast<uint32_t>(ms); }
    void SetWallMs(int64_t ms) { wall_ = ms; }

private:
    int64_t wall_;
    uint32_t tick_;
};

// Installs a clock for one scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { SetClock(&clock); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};
