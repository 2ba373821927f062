/*
 * Keeps one process-wide list of timers keyed by owner and id, and serves them by two routes that
 * meet in Serve. Each entry's QTimer calls Serve on its timeout, and PumpTimers calls it for the
 * entries that are due. Both routes carry a serial number instead of a pointer, so an entry killed
 * or restarted in the meantime is simply not found.
 */
#include "platform/framework/timer.h"

#include "platform/base/clock.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

namespace {

struct Entry {
    const void* owner;
    unsigned id;
    unsigned interval;
    uint32_t due;
    TimerService::Fire fire;
    QTimer* qt = nullptr;
    uint64_t serial;
};

std::vector<std::unique_ptr<Entry>>& Entries()
{
    static std::vector<std::unique_ptr<Entry>> entries;
    return entries;
}

uint64_t g_serial = 0;

bool ManualTime() { return dynamic_cast<ManualClock*>(&TheClock()) != nullptr; }

// The signed difference survives the wrap of the 32-bit tick count: due 0xFFFFFFF0 and now 0x10
// differ by 32, so the entry is due. This holds while the two are less than 2^31 ticks apart.
bool IsDue(const Entry& e, uint32_t now) { return static_cast<int32_t>(now - e.due) >= 0; }

Entry* Find(const void* owner, unsigned id)
{
    for (auto& e : Entries())
        if (e->owner == owner && e->id == id)
            return e.get();
    return nullptr;
}

Entry* FindSerial(uint64_t serial)
{
    for (auto& e : Entries())
        if (e->serial == serial)
            return e.get();
    return nullptr;
}

// Takes an entry that has already left the list. The QTimer is a raw pointer, so it must be let go
// here before the entry is freed on return.
void Release(std::unique_ptr<Entry> e)
{
    if (e->qt) {
        e->qt->stop();
        QObject::disconnect(e->qt, nullptr, nullptr, nullptr);
        e->qt->deleteLater();  // its own timeout may be running
        e->qt = nullptr;
    }
}

void Serve(uint64_t serial, bool fromQt)
{
    Entry* e = FindSerial(serial);
    if (!e)
        return;
    const uint32_t now = TheClock().TickCount();
    // With a manual clock a Qt timeout counts only once that clock has reached the due time;
    // otherwise the timeout alone is enough.
    if (fromQt && ManualTime() && !IsDue(*e, now))
        return;
    if (!fromQt && !IsDue(*e, now))
        return;
    // The next due time counts from now, so missed ticks are not made up: interval 100, due 1000,
    // served at 1350 gives 1450.
    e->due = now + e->interval;
    // The handler may kill or reset this very timer.
    TimerService::Fire fire = e->fire;
    const unsigned id = e->id;
    fire(id);
}

}  // namespace

void TimerService::Set(const void* owner, unsigned id, unsigned intervalMs, Fire fire)
{
    // Keeps each owner and id pair unique in the list.
    Kill(owner, id);
    auto e = std::make_unique<Entry>();
    e->owner = owner;
    e->id = id;
    e->interval = intervalMs == 0 ? 1 : intervalMs;
    e->due = TheClock().TickCount() + e->interval;
    e->fire = std::move(fire);
    e->serial = ++g_serial;
    e->qt = new QTimer();
    e->qt->setTimerType(Qt::PreciseTimer);
    e->qt->setInterval(static_cast<int>(e->interval));
    const uint64_t serial = e->serial;
    QObject::connect(e->qt, &QTimer::timeout, [serial] { Serve(serial, true); });
    e->qt->start();
    Entries().push_back(std::move(e));
}

bool TimerService::Kill(const void* owner, unsigned id)
{
    auto& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->owner == owner && entries[i]->id == id) {
            std::unique_ptr<Entry> e = std::move(entries[i]);
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            Release(std::move(e));
            return true;
        }
    }
    return false;
}

void TimerService::KillAll(const void* owner)
{
    auto& entries = Entries();
    for (size_t i = 0; i < entries.size();) {
        if (entries[i]->owner == owner) {
            std::unique_ptr<Entry> e = std::move(entries[i]);
            // The next entry moves into slot i, so i advances only past entries that stay.
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            Release(std::move(e));
        } else {
            ++i;
        }
    }
}

bool TimerService::IsSet(const void* owner, unsigned id) { return Find(owner, id) != nullptr; }

int PumpTimers()
{
    // Serials are gathered first because a handler may add or remove entries while the loop runs.
    // A timer started by a handler waits for the next pump.
    std::vector<uint64_t> due;
    const uint32_t now = TheClock().TickCount();
    for (auto& e : Entries())
        if (IsDue(*e, now))
            due.push_back(e->serial);
    int fired = 0;
    for (uint64_t serial : due) {
        if (FindSerial(serial)) {
            Serve(serial, false);
            ++fired;
        }
    }
    return fired;
}
