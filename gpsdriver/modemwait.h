#pragma once
#include <cstdint>
#include <functional>

// The link's waits for the modem (2000, 1500 and 500 ms) as time that passes
// with the event loop running: D-Bus texts and the window are served
// meanwhile, while Busy() tells the window's timer to leave the link and the
// scheduler alone until the wait is over.
class ModemWait {
public:
    // Runs the event loop for up to ms of real time; tests install one that
    // advances a manual clock and pumps its timers instead.
    using Pump = std::function<void(uint32_t remainingMs)>;

    // Returns when the tick count has moved on by ms (the real time bounds it,
    // so a clock that does not move cannot hold the link for ever).
    void Wait(uint32_t ms);
    bool Busy() const { return depth_ > 0; }
    // Ends the waits under way at once (the window needs the line).
    void Cancel()
    {
        if (depth_ > 0)
            cancelled_ = true;
    }
    void SetPump(Pump pump) { pump_ = std::move(pump); }

private:
    int depth_ = 0;
    bool cancelled_ = false;
    Pump pump_;
};
