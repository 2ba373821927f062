/*
 * Checks timers against a clock that moves only when the test advances it. Callbacks run inside
 * PumpTimers, which returns how many fired, so each test sets a timer, advances the clock and
 * pumps. Timers are registered per owner and id.
 */
#include "platform/base/clock.h"
#include "platform/framework/timer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class TimerTest : public ::testing::Test {
protected:
    ManualClock clock{0, 1000};
    ScopedClock scope{clock};
    // Only the address matters, as the key of the timers. TearDown removes them because their
    // callbacks capture the fixture.
    int owner = 0;
    std::vector<unsigned> fired;
    void TearDown() override { TimerService::KillAll(&owner); }
};

TEST_F(TimerTest, TimersFireByTheInstalledClock)
{
    TimerService::Set(&owner, 1, 100, [this](unsigned id) { fired.push_back(id); });
    TimerService::Set(&owner, 2, 250, [this](unsigned id) { fired.push_back(id); });
    EXPECT_EQ(PumpTimers(), 0);
    clock.Advance(99);
    EXPECT_EQ(PumpTimers(), 0);
    clock.Advance(1);
    EXPECT_EQ(PumpTimers(), 1);
    // Now at 250: timer 1 is due again since 200 and timer 2 just now, which gives 1, 1, 2.
    clock.Advance(150);
    PumpTimers();
    EXPECT_EQ(fired, (std::vector<unsigned>{1, 1, 2}));
}

TEST_F(TimerTest, OverdueTimerFiresOnceAndKillStopsIt)
{
    TimerService::Set(&owner, 7, 100, [this](unsigned id) { fired.push_back(id); });
    clock.Advance(1000);
    EXPECT_EQ(PumpTimers(), 1) << "ten missed ticks coalesce into one";
    EXPECT_TRUE(TimerService::Kill(&owner, 7));
    EXPECT_FALSE(TimerService::Kill(&owner, 7));
    clock.Advance(1000);
    EXPECT_EQ(PumpTimers(), 0);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerTest, HandlerMayKillOrResetItsTimer)
{
    TimerService::Set(&owner, 1, 100, [this](unsigned id) {
        fired.push_back(id);
        // The timer is killed from within its own callback, which then still uses its capture, so
        // the callable must stay alive until it returns.
        TimerService::Kill(&owner, 1);
        TimerService::Set(&owner, 3, 50, [this](unsigned id3) { fired.push_back(id3); });
    });
    clock.Advance(100);
    PumpTimers();
    clock.Advance(50);
    PumpTimers();
    EXPECT_EQ(fired, (std::vector<unsigned>{1, 3}));
    EXPECT_FALSE(TimerService::IsSet(&owner, 1));
    EXPECT_TRUE(TimerService::IsSet(&owner, 3));
}

TEST_F(TimerTest, TickCounterWrapsAround)
{
    // 0xFFFFFFF0 + 0x20 wraps to 0x10. A plain comparison of ticks would call the timer due at
    // once; it must wait the full 0x20.
    ManualClock wrap{0, 0xFFFFFFF0u};
    ScopedClock s{wrap};
    TimerService::Set(&owner, 1, 0x20, [this](unsigned id) { fired.push_back(id); });
    wrap.Advance(0x1F);
    EXPECT_EQ(PumpTimers(), 0);
    wrap.Advance(1);
    EXPECT_EQ(PumpTimers(), 1);
}

}  // namespace
