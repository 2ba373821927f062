/*
 * Runs one DDE instance, client and server at once, on a bus connection of its own. Outgoing work
 * starts in methods such as ConnectTo and Hangup; incoming calls and signals arrive in slots, are
 * checked for their sender and reach the program through Call. Both directions share the tables of
 * conversations, own services and registrations seen from others. Open must succeed before
 * anything else works. A callback may end the instance, so code that goes on after Call has to
 * look at open_ again or touch nothing that needs the bus.
 */
#include "platform/dde/ddeinstance.h"

#include "platform/dde/ddehandles.h"
#include "platform/dde/ddewire.h"
#include "platform/text/mbcs.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <algorithm>

using namespace dde_detail;

namespace {

// Applies to each server asked, not to the whole connect: three silent servers can hold the caller
// for about 9 seconds.
constexpr uint32_t kConnectTimeoutMs = 3000;
constexpr uint32_t kBusCallTimeoutMs = 3000;

}  // namespace


// The id makes the connection name distinct, so two instances in one process get separate
// connections and unique bus names. The other name merely fills connection_ with an unconnected
// object until Open replaces it.
CDdeInstance::CDdeInstance(uint32_t id, DdeCallback callback, uint32_t flags)
    : id_(id),
      callback_(std::move(callback)),
      flags_(flags),
      connectionName_(QStringLiteral("plenna-dde-%1").arg(id)),
      connection_(QStringLiteral("plenna-dde-none"))
{
}

CDdeInstance::~CDdeInstance()
{
    Close();
}

bool CDdeInstance::Open()
{
    connection_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    if (!connection_.isConnected()) {
        // Qt keeps the name even when connecting failed; it has to be given back here because
        // Close does nothing while open_ is false.
        QDBusConnection::disconnectFromBus(connectionName_);
        return false;
    }
    uniqueName_ = connection_.baseService();
    senders_ = std::make_unique<SenderCheck>(connection_);
    // Exporting the slots is what lets peers call Connect and Disconnect on this object over the
    // bus.
    if (!connection_.registerObject(kDdePath, this, QDBusConnection::ExportAllSlots)) {
        QDBusConnection::disconnectFromBus(connectionName_);
        return false;
    }
    // The empty sender name subscribes to the signal from everyone on the bus, this instance
    // included; Announced does the filtering.
    connection_.connect(QString(), kDdePath, kDdeInterface, QStringLiteral("Register"), this,
                        SLOT(OnRegisterSignal(QDBusMessage)));
    connection_.connect(QString(), kDdePath, kDdeInterface, QStringLiteral("Unregister"), this,
                        SLOT(OnUnregisterSignal(QDBusMessage)));
    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(connection_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &CDdeInstance::OnPeerGone);
    open_ = true;
    return true;
}

void CDdeInstance::Close()
{
    if (!open_)
        return;
    // Hangup removes the entry it is given, which ends the loop. This and the unregistering must
    // come while the connection is still up, since both send messages. The callback is not told of
    // these endings.
    while (!conversations_.empty())
        Hangup(conversations_.begin()->first);
    UnregisterService(nullptr);
    open_ = false;
    connection_.unregisterObject(kDdePath);
    delete watcher_;
    watcher_ = nullptr;
    QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusMessage CDdeInstance::NewCall(const QString& peer, const QString& method) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(peer, kDdePath, kDdeInterface, method);
    // A call to a peer that has left must fail, not make the bus start a program.
    call.setAutoStartService(false);
    return call;
}

HDDEDATA CDdeInstance::Call(uint32_t type, uint32_t fmt, HCONV conv, std::string_view s1,
                            std::string_view s2, HDDEDATA data, uintptr_t data1, uintptr_t data2)
{
    if (!callback_ || !open_)
        return 0;
    // Both handles are released when this method returns, so a callback that wants to use one
    // later must call DdeKeepStringHandle.
    ScopedString h1(s1);
    ScopedString h2(s2);
    // A copy: the callback may end this instance.
    DdeCallback callback = callback_;
    // The depth tells DdeUninitialize that a callback is running and that deletion must wait;
    // otherwise the decrement below would touch a destroyed object. It is a count because
    // callbacks can nest, as when one posts an advise.
    ++callDepth_;
    // An empty text is passed as handle 0, not as a handle to an empty string.
    const HDDEDATA result = callback(type, fmt, conv, s1.empty() ? 0 : h1.get(),
                                     s2.empty() ? 0 : h2.get(), data, data1, data2);
    --callDepth_;
    return result;
}

bool CDdeInstance::CheckSender()
{
    // False as well for a direct C++ call, where there is no message to take a sender from.
    if (!open_ || !calledFromDBus())
        return false;
    if (senders_->Trusted(message().service()))
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the session's user"));
    return false;
}

bool CDdeInstance::IsOwnProcess(const QString& uniqueName) const
{
    // The other instances of this process live on the same thread. A synchronous wait dispatches
    // nothing, so a server among them could not answer and the wait would run out.
    return uniqueName == uniqueName_ || DdeFindInstanceByUniqueName(uniqueName) != nullptr;
}

CDdeInstance::Conversation* CDdeInstance::FromPeer(uint32_t conv, bool client)
{
    auto it = conversations_.find(conv);
    // The handle alone is not enough: this side must have the expected role and the message must
    // come from the peer of that conversation. On null the error reply is already sent, so the
    // caller just returns.
    if (it == conversations_.end() || it->second.client != client ||
        it->second.peer != message().service()) {
        sendErrorReply(kNoConversationError, QStringLiteral("no such conversation"));
        return nullptr;
    }
    return &it->second;
}

void CDdeInstance::WatchPeer(const QString& uniqueName)
{
    // One watch per name serves all conversations and registrations of that peer.
    if (!watcher_ || watcher_->watchedServices().contains(uniqueName))
        return;
    watcher_->addWatchedService(uniqueName);
    // A peer that left before the watch began is gone already.
    QDBusConnectionInterface* bus = connection_.interface();
    // Asked after the watch is in place, so a departure is seen by one or the other. The call is
    // queued so that ConnectTo can return its handle before the callback hears that the
    // conversation ended.
    if (bus && !bus->isServiceRegistered(uniqueName).value())
        QMetaObject::invokeMethod(this, [this, uniqueName] { OnPeerGone(uniqueName); },
                                  Qt::QueuedConnection);
}

// --- Services and notices ---------------------------------------------------

bool CDdeInstance::RegisterService(const std::string& service)
{
    const QString busName = ServiceBusName(service);
    if (busName.isEmpty()) {
        lastError_ = DMLERR_INVALIDPARAMETER;
        return false;
    }
    // Registering again in another letter case succeeds without a second bus request or notice.
    for (const std::string& own : services_)
        if (MbcsEqualNoCase(own, service))
            return true;
    QDBusConnectionInterface* bus = connection_.interface();
    if (!bus) {
        lastError_ = DMLERR_SYS_ERROR;
        return false;
    }
    // With queueing, several programs can offer the same service: the first owns the name and
    // later ones wait behind it, which counts as success here. ConnectTo reads that queue to find
    // them all.
    QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus->registerService(
        busName, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
        lastError_ = DMLERR_SYS_ERROR;
        return false;
    }
    services_.push_back(service);
    QDBusMessage notice = QDBusMessage::createSignal(kDdePath, kDdeInterface, QStringLiteral("Register"));
    notice << Bytes(service);
    connection_.send(notice);
    return true;
}

bool CDdeInstance::UnregisterService(const std::string* service)
{
    bool found = false;
    for (auto it = services_.begin(); it != services_.end();) {
        if (service && !MbcsEqualNoCase(*it, *service)) {
            ++it;
            continue;
        }
        found = true;
        if (QDBusConnectionInterface* bus = connection_.interface())
            bus->unregisterService(ServiceBusName(*it));
        QDBusMessage notice =
            QDBusMessage::createSignal(kDdePath, kDdeInterface, QStringLiteral("Unregister"));
        notice << Bytes(*it);
        connection_.send(notice);
        it = services_.erase(it);
    }
    if (!found && service)
        lastError_ = DMLERR_INVALIDPARAMETER;
    // Unregistering everything succeeds even when nothing was registered; a named service that is
    // not ours fails with an error.
    return found || !service;
}

void CDdeInstance::Notify(uint32_t type, const Registration& registration)
{
    if ((type == XTYP_REGISTER && (flags_ & CBF_SKIP_REGISTRATIONS)) ||
        (type == XTYP_UNREGISTER && (flags_ & CBF_SKIP_UNREGISTRATIONS)))
        return;
    // Service "Calc" of owner ":1.42" gives "Calc(:1.42)", which tells apart two programs offering
    // the same service.
    const std::string instanceName =
        registration.service + "(" + registration.owner.toStdString() + ")";
    Call(type, 0, 0, registration.service, instanceName, 0);
}

std::optional<CDdeInstance::Registration> CDdeInstance::Announced(const QDBusMessage& message) const
{
    const QString sender = message.service();
    // The bus also delivers our own signals to us; dropping them keeps an instance from being
    // notified of its own services.
    if (!open_ || sender == uniqueName_ || !senders_->Trusted(sender))
        return std::nullopt;
    const QByteArray service = message.arguments().value(0).toByteArray();
    if (service.isEmpty() || !ValidName(service))
        return std::nullopt;
    return Registration{sender, Text(service)};
}

void CDdeInstance::OnRegisterSignal(const QDBusMessage& message)
{
    const std::optional<Registration> registration = Announced(message);
    if (!registration)
        return;
    // Recorded even when the flags suppress the notice, so that OnPeerGone can clean up. Notify
    // comes last because its callback may end the instance.
    registrations_.push_back(*registration);
    WatchPeer(registration->owner);
    Notify(XTYP_REGISTER, *registration);
}

void CDdeInstance::OnUnregisterSignal(const QDBusMessage& message)
{
    const std::optional<Registration> registration = Announced(message);
    if (!registration)
        return;
    auto it = std::find_if(registrations_.begin(), registrations_.end(), [&](const Registration& r) {
        // The owner must match too, since several programs may have announced the same service.
        return r.owner == registration->owner && MbcsEqualNoCase(r.service, registration->service);
    });
    if (it != registrations_.end())
        registrations_.erase(it);
    // Sent even if no entry was found, as for a service registered before this instance opened.
    Notify(XTYP_UNREGISTER, *registration);
}

void CDdeInstance::OnPeerGone(const QString& uniqueName)
{
    if (!open_)
        return;
    if (watcher_)
        watcher_->removeWatchedService(uniqueName);
    // The handles are collected first, because ending a conversation erases from the map and runs
    // a callback that may change it further. A handle that such a callback has already ended is
    // passed over by EndConversation.
    std::vector<HCONV> ended;
    for (const auto& [handle, conversation] : conversations_)
        if (conversation.peer == uniqueName)
            ended.push_back(handle);
    for (HCONV conv : ended)
        EndConversation(conv, true);
    std::vector<Registration> gone;
    for (auto it = registrations_.begin(); it != registrations_.end();) {
        if (it->owner == uniqueName) {
            gone.push_back(*it);
            it = registrations_.erase(it);
        } else {
            ++it;
        }
    }
    // Works on copies for the same reason. If a callback closes the instance, Call returns at once
    // for the rest.
    for (const Registration& registration : gone)
        Notify(XTYP_UNREGISTER, registration);
}

// --- Conversations ------------------------------------------------------------

HCONV CDdeInstance::ConnectTo(const std::string& service, const std::string& topic)
{
    const QString busName = ServiceBusName(service);
    if (busName.isEmpty() || topic.empty()) {
        lastError_ = DMLERR_INVALIDPARAMETER;
        return 0;
    }
    // Lists the owner of the name and those queued behind it, where GetNameOwner would give just
    // the first.
    QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListQueuedOwners"));
    list << busName;
    const QDBusMessage owners = connection_.call(list, QDBus::Block, kBusCallTimeoutMs);
    // Set before the attempts, so each failing path below reports it; a successful connect
    // replaces it.
    lastError_ = DMLERR_NO_CONV_ESTABLISHED;
    if (owners.type() != QDBusMessage::ReplyMessage)
        return 0;
    for (const QString& owner : owners.arguments().value(0).toStringList()) {
        if (IsOwnProcess(owner) || !senders_->Trusted(owner))
            continue;
        // Drawn before the server is asked, because the server stores this number as the peer's
        // handle. A refusal leaves a gap in the numbers.
        const HCONV handle = NewConversationHandle(id_);
        QDBusMessage call = NewCall(owner, QStringLiteral("Connect"));
        call << Bytes(service) << Bytes(topic) << uint(handle);
        QDBusPendingCall pending = connection_.asyncCall(call, BusTimeout(kConnectTimeoutMs));
        if (!WaitForReply(pending, kConnectTimeoutMs)) {
            // A server that accepts after all is told that nobody is there.
            auto* late = new QDBusPendingCallWatcher(pending, this);
            connect(late, &QDBusPendingCallWatcher::finished, this, [this, owner](QDBusPendingCallWatcher* w) {
                const QDBusMessage reply = w->reply();
                const uint serverConv = reply.arguments().value(0).toUInt();
                if (open_ && reply.type() == QDBusMessage::ReplyMessage && serverConv) {
                    QDBusMessage bye = NewCall(owner, QStringLiteral("Disconnect"));
                    bye << serverConv;
                    connection_.send(bye);
                }
                w->deleteLater();
            });
            continue;
        }
        const QDBusMessage reply = pending.reply();
        const uint serverConv = reply.arguments().value(0).toUInt();
        // 0 is the server's refusal and leads to the next owner in the queue.
        if (reply.type() != QDBusMessage::ReplyMessage || serverConv == 0)
            continue;
        // Recorded before events are dispatched again, so the server's first message already finds
        // the conversation.
        AddConversation({handle, true, owner, serverConv, service, topic, {}});
        lastError_ = DMLERR_NO_ERROR;
        return handle;
    }
    return 0;
}

bool CDdeInstance::Hangup(HCONV conv)
{
    auto it = conversations_.find(conv);
    if (it == conversations_.end())
        return false;
    QDBusMessage bye = NewCall(it->second.peer, QStringLiteral("Disconnect"));
    // Each side has its own handle for the conversation; the message carries the one the peer
    // knows.
    bye << uint(it->second.peerConv);
    connection_.send(bye);
    // The side that hangs up gets no XTYP_DISCONNECT; the peer's callback does.
    EndConversation(conv, false);
    return true;
}

void CDdeInstance::AddConversation(Conversation conversation)
{
    // Copied first, because the next statement moves the conversation away.
    const QString peer = conversation.peer;
    conversations_[conversation.handle] = std::move(conversation);
    WatchPeer(peer);
}

void CDdeInstance::EndConversation(HCONV conv, bool tellCallback)
{
    // Erased before the callback runs, so a DdeDisconnect from inside it finds nothing and the end
    // is reported once.
    if (conversations_.erase(conv) && tellCallback)
        Call(XTYP_DISCONNECT, 0, conv, {}, {}, 0);
}

uint CDdeInstance::Connect(const QByteArray& service, const QByteArray& topic, uint clientConv)
{
    if (!CheckSender())
        return 0;
    if (service.isEmpty() || topic.isEmpty() || !ValidName(service) || !ValidName(topic) ||
        (flags_ & APPCMD_CLIENTONLY))
        return 0;
    const std::string serviceText = Text(service);
    const std::string topicText = Text(topic);
    const bool ours = std::any_of(services_.begin(), services_.end(), [&](const std::string& own) {
        return MbcsEqualNoCase(own, serviceText);
    });
    if (!ours)
        return 0;
    const QString peer = message().service();
    // The topic goes in hsz1 and the service in hsz2. open_ is read again because the callback may
    // have ended the instance while accepting, and then no conversation may be added.
    if (!Call(XTYP_CONNECT, 0, 0, topicText, serviceText, 0, 0, 0) || !open_)
        return 0;
    const HCONV handle = NewConversationHandle(id_);
    AddConversation({handle, false, peer, clientConv, serviceText, topicText, {}});
    return handle;
}

void CDdeInstance::Disconnect(uint conv)
{
    if (!CheckSender())
        return;
    auto it = conversations_.find(conv);
    // An unknown handle is ignored without an error: when both sides hang up at once, each message
    // arrives after the other side has removed its entry.
    if (it != conversations_.end() && it->second.peer == message().service())
        EndConversation(conv, true);
}
