/*
 * Holds the caller for a time while events are still served, through an installed pump or a Qt
 * event loop. A served event may start another wait, so depth_ counts the nested ones.
 */
#include "gpsdriver/modemwait.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "platform/base/clock.h"

namespace {

void RunEventLoop(uint32_t ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

void ModemWait::Wait(uint32_t ms)
{
    ++depth_;
    const uint32_t start = TheClock().TickCount();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cancelled_) {
        // Unsigned subtraction stays right when the tick count wraps past zero.
        const uint32_t passed = TheClock().TickCount() - start;
        if (passed >= ms)
            break;
        const uint32_t remaining = ms - passed;
        if (pump_) {
            pump_(remaining);
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        // Short slices let a Cancel() be noticed within about 50 ms.
        RunEventLoop(std::min<uint32_t>(remaining, 50));
    }
    // Only the outermost wait clears the flag, so one Cancel() ends all nested waits.
    if (--depth_ == 0)
        cancelled_ = false;
}
