#pragma once
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QHash>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

// How DDE meets the session bus: names, paths, the access check and the wait
// of a synchronous call.
namespace dde_detail {

inline const QString kDdePath = QStringLiteral("/org/plenna/dde");
inline const QString kDdeInterface = QStringLiteral("org.plenna.Dde");
inline const QString kNoConversationError = QStringLiteral("org.plenna.Dde.Error.NoConversation");

// The well-known bus name of a DDE service: "org.plenna.dde.s_" and the service
// with ASCII letters lower-cased (double-byte characters stepped over), each
// byte other than a-z and 0-9 written as "_" and two hex digits. Empty when the
// service is empty or the name would exceed the bus's 255 characters.
QString ServiceBusName(std::string_view service);

QByteArray Bytes(std::string_view text);
std::string Text(const QByteArray& bytes);

// Whether the sender of incoming messages runs as the trusted user, asked of
// the bus once per unique name.
class SenderCheck {
public:
    explicit SenderCheck(QDBusConnection connection) : connection_(std::move(connection)) {}
    bool Trusted(const QString& sender);

private:
    QDBusConnection connection_;
    QHash<QString, bool> known_;
};

// Waits for a reply without dispatching anything else (incoming calls stay
// queued in order). False when the clock says timeoutMs passed first.
bool WaitForReply(const QDBusPendingCall& call, uint32_t timeoutMs);

// The bus time-out to give a call that we time out by the clock ourselves.
int BusTimeout(uint32_t timeoutMs);

}  // namespace dde_detail
