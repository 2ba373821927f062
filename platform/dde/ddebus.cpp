/*
 * Holds the helpers between DDE and the bus: service names become bus names, byte strings change
 * between the standard and Qt types, senders are checked by user id, and a pending call is polled
 * against the program's clock. A caller gives the bus the long limit from BusTimeout and then lets
 * WaitForReply enforce the real one.
 */
#include "platform/dde/ddebus.h"

#include "platform/base/clock.h"
#include "platform/dde/dde.h"
#include "platform/text/mbcs.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <atomic>
#include <sched.h>
#include <unistd.h>

namespace dde_detail {
namespace {

std::atomic<uint32_t> trustedUid{static_cast<uint32_t>(getuid())};

}  // namespace

void SetTrustedUid(uint32_t uid)
{
    trustedUid = uid;
}

uint32_t TrustedUid()
{
    return trustedUid;
}

QString ServiceBusName(std::string_view service)
{
    static const QString prefix = QStringLiteral("org.plenna.dde.s_");
    if (service.empty())
        return {};
    static const char hex[] = "0123456789abcdef";
    QString name = prefix;
    // A space becomes "_20" and an underscore "_5f", so "My Srv" ends in "my_20srv" and two
    // services share a name only if they are equal after lower-casing.
    for (unsigned char c : MbcsLower(service)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name += QChar(c);
        } else {
            name += QChar('_');
            name += QChar(hex[c >> 4]);
            name += QChar(hex[c & 15]);
        }
    }
    // The prefix takes 17 characters, which leaves 238 plain ones or 79 escaped bytes.
    if (name.size() > 255)
        return {};
    return name;
}

QByteArray Bytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Text(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool SenderCheck::Trusted(const QString& sender)
{
    if (sender.isEmpty())
        return false;
    // A bus does not reuse unique names, so the answer can be kept. A failed lookup is kept as
    // false, and SetTrustedUid does not change answers already stored.
    auto it = known_.find(sender);
    if (it != known_.end())
        return it.value();
    QDBusConnectionInterface* bus = connection_.interface();
    bool trusted = false;
    if (bus) {
        QDBusReply<uint> uid = bus->serviceUid(sender);
        trusted = uid.isValid() && uid.value() == TrustedUid();
    }
    known_.insert(sender, trusted);
    return trusted;
}

bool WaitForReply(const QDBusPendingCall& call, uint32_t timeoutMs)
{
    // The reply is taken in by Qt's bus thread, so polling needs no event loop
    // here; spin briefly first, a round trip is a fraction of a millisecond.
    const uint32_t start = TheClock().TickCount();
    for (int round = 0; !call.isFinished(); ++round) {
        // Looks once more on expiry, so a reply that came in just now still counts; a time-out of
        // 0 is a single check.
        if (TheClock().TickCount() - start >= timeoutMs)
            return call.isFinished();
        if (round < 200)
            sched_yield();
        else
            usleep(round < 1000 ? 20 : 500);
    }
    return true;
}

int BusTimeout(uint32_t timeoutMs)
{
    // Longer than ours, so the clock decides; bounded by what the bus accepts.
    const uint64_t ms = static_cast<uint64_t>(timeoutMs) + 60000;
    // 3000 becomes 63000; the sum is made in 64 bits, so 0xFFFFFFFF does not wrap but is capped.
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
}

}  // namespace dde_detail
