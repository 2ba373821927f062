/*
 * Carries DDE conversations over the D-Bus session bus; one instance can be client, server or both
 * on its own named connection. Open sets up the connection, the exported slots and the signal
 * hooks, and must succeed before the callback can run. A client goes through ConnectTo and the
 * Transact that takes an HCONV; at the server, the slots turn each message into a callback and the
 * callback's result into status bits. PostAdvise pushes changed values the other way, to the
 * client's Advise slot. Both sides keep their state in conversations_, which a callback may
 * change, so code that goes on after a callback looks its conversation up again by handle.
 */
#include "platform/ddeinstance.h"

#include "platform/ddehandles.h"
#include "platform/mbcs.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <algorithm>

using namespace dde_detail;

namespace {

// Counts for each owner asked, not for the whole of ConnectTo: two owners that stay silent cost
// about 6 seconds together, on top of the call that lists them.
constexpr uint32_t kConnectTimeoutMs = 3000;
constexpr uint32_t kBusCallTimeoutMs = 3000;
// Non-text data has no limit of its own; this keeps a peer from making us hold
// more than any DDE text could need.
constexpr qsizetype kMaxDataBytes = 64 * 1024;

// Expects a type already stripped by BaseType. The default stands for XTYP_ADVSTOP, the one other
// type that the client's Transact lets through.
uint32_t TimeoutError(uint32_t baseType)
{
    switch (baseType) {
    case XTYP_EXECUTE: return DMLERR_EXECACKTIMEOUT;
    case XTYP_POKE: return DMLERR_POKEACKTIMEOUT;
    case XTYP_REQUEST: return DMLERR_DATAACKTIMEOUT;
    case XTYP_ADVSTART: return DMLERR_ADVACKTIMEOUT;
    default: return DMLERR_UNADVACKTIMEOUT;
    }
}

// Drops the flag bits so that types can be compared: XTYP_ADVSTART | XTYPF_ACKREQ becomes
// XTYP_ADVSTART. Code that needs the flags reads them from the full type.
uint32_t BaseType(uint32_t type)
{
    return type & ~(XTYPF_ACKREQ | XTYPF_NODATA);
}

// Checks a payload that arrives or leaves: texts keep to 255 bytes plus NUL.
std::optional<std::string> Payload(uint32_t baseType, uint32_t fmt, const std::string& bytes)
{
    // An execute carries a command string, so it is checked as text whatever fmt says.
    if (baseType == XTYP_EXECUTE || fmt == DDE_CF_TEXT)
        return WireText(bytes);
    // The limit itself still passes: 65536 bytes are accepted, 65537 give nullopt.
    if (static_cast<qsizetype>(bytes.size()) > kMaxDataBytes)
        return std::nullopt;
    return bytes;
}

bool ValidName(const QByteArray& name)
{
    // An empty name passes, because an execute has no item; callers that need a name test for that
    // themselves. A NUL inside is refused, since it would cut the name short wherever it is read
    // as a C string.
    return name.size() <= static_cast<qsizetype>(kDdeMaxNameBytes) && !name.contains('\0');
}

uint AckFlags(HDDEDATA result)
{
    // Keeps the acknowledgement bit, the busy bit and the low byte of the callback's result.
    // DDE_FACK | 5 goes back whole, while bits outside these are dropped.
    return static_cast<uint>(result & (DDE_FACK | DDE_FBUSY | 0xFF));
}

}  // namespace

// QDBusConnection has no default constructor, so connection_ starts under a name that stands for
// no connection until Open replaces it. The id in connectionName_ keeps several instances in one
// process on separate connections.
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
        // connectToBus hands back an existing connection of the same name, so the failed one is
        // removed; a later Open would get it again otherwise.
        QDBusConnection::disconnectFromBus(connectionName_);
        return false;
    }
    // This name tells the instance's own signals, which come back to it, from those of others.
    uniqueName_ = connection_.baseService();
    senders_ = std::make_unique<SenderCheck>(connection_);
    // Puts the object's slots on the bus, which is how peers reach Connect, Disconnect, Transact
    // and Advise.
    if (!connection_.registerObject(kDdePath, this, QDBusConnection::ExportAllSlots)) {
        QDBusConnection::disconnectFromBus(connectionName_);
        return false;
    }
    // The empty service name matches signals from every sender, so the two handlers have to filter
    // by sender themselves.
    connection_.connect(QString(), kDdePath, kDdeInterface, QStringLiteral("Register"), this,
                        SLOT(OnRegisterSignal(QDBusMessage)));
    connection_.connect(QString(), kDdePath, kDdeInterface, QStringLiteral("Unregister"), this,
                        SLOT(OnUnregisterSignal(QDBusMessage)));
    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(connection_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &CDdeInstance::OnPeerGone);
    // Set last, because the slots and signal handlers return early while it is false and so don't
    // meet a half-built instance.
    open_ = true;
    return true;
}

// Tells peers first and takes the connection down last, as the Disconnect and Unregister messages
// still need it. The callback is not run for conversations ended here.
void CDdeInstance::Close()
{
    if (!open_)
        return;
    // Hangup erases the entry, so the loop starts again from the first one instead of keeping an
    // iterator.
    while (!conversations_.empty())
        Hangup(conversations_.begin()->first);
    UnregisterService(nullptr);
    // From here on, late replies and queued peer notices find open_ false and do nothing.
    open_ = false;
    connection_.unregisterObject(kDdePath);
    delete watcher_;
    watcher_ = nullptr;
    QDBusConnection::disconnectFromBus(connectionName_);
}

QDBusMessage CDdeInstance::NewCall(const QString& peer, const QString& method) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(peer, kDdePath, kDdeInterface, method);
    // A call to a name that nobody owns fails instead of making the bus start a program for it.
    call.setAutoStartService(false);
    return call;
}

// Single way into the user's callback. Without a callback or after Close it returns 0, which
// callers take as a refusal. An empty string is passed as handle 0, and the string handles are
// held by locals that outlast the callback.
HDDEDATA CDdeInstance::Call(uint32_t type, uint32_t fmt, HCONV conv, std::string_view s1,
                            std::string_view s2, HDDEDATA data, uintptr_t data1, uintptr_t data2)
{
    if (!callback_ || !open_)
        return 0;
    ScopedString h1(s1);
    ScopedString h2(s2);
    // A copy: the callback may end this instance.
    DdeCallback callback = callback_;
    // Counts nesting: a callback that sets off another one before it returns makes this 2.
    ++callDepth_;
    const HDDEDATA result = callback(type, fmt, conv, s1.empty() ? 0 : h1.get(),
                                     s2.empty() ? 0 : h2.get(), data, data1, data2);
    --callDepth_;
    return result;
}

// Gate at the top of the slots. calledFromDBus is tested first because message() has no meaning in
// a plain C++ call. Once an error reply is sent, Qt no longer sends the slot's return value, so
// the 0 that callers return then stays local.
bool CDdeInstance::CheckSender()
{
    if (!open_ || !calledFromDBus())
        return false;
    if (senders_->Trusted(message().service()))
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the session's user"));
    return false;
}

// Also true for other instances in this process; ConnectTo passes over such owners, so it makes no
// conversation between two of them.
bool CDdeInstance::IsOwnProcess(const QString& uniqueName) const
{
    return uniqueName == uniqueName_ || DdeFindInstanceByUniqueName(uniqueName) != nullptr;
}

// The handle must exist, have the expected role and belong to the sender of the current message.
// The pointer leads into conversations_, so it must not be used after a callback, which may end
// the conversation.
CDdeInstance::Conversation* CDdeInstance::FromPeer(uint32_t conv, bool client)
{
    auto it = conversations_.find(conv);
    if (it == conversations_.end() || it->second.client != client ||
        it->second.peer != message().service()) {
        sendErrorReply(kNoConversationError, QStringLiteral("no such conversation"));
        return nullptr;
    }
    return &it->second;
}

void CDdeInstance::WatchPeer(const QString& uniqueName)
{
    // Several conversations and registrations of one peer share a single watch.
    if (!watcher_ || watcher_->watchedServices().contains(uniqueName))
        return;
    watcher_->addWatchedService(uniqueName);
    // A peer that left before the watch began is gone already.
    QDBusConnectionInterface* bus = connection_.interface();
    // Queued rather than called directly: OnPeerGone erases conversations and runs callbacks,
    // while the caller may still be about to return the new handle.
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
    // Registering a name again, in whatever case, succeeds without a second notice.
    for (const std::string& own : services_)
        if (MbcsEqualNoCase(own, service))
            return true;
    QDBusConnectionInterface* bus = connection_.interface();
    if (!bus) {
        lastError_ = DMLERR_SYS_ERROR;
        return false;
    }
    // Queueing lets several servers offer the same service: the later ones wait behind the owner
    // and still count as registered. ConnectTo finds them through ListQueuedOwners.
    QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus->registerService(
        busName, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
        lastError_ = DMLERR_SYS_ERROR;
        return false;
    }
    services_.push_back(service);
    // Sent after the bus name and services_ are in place, so a peer that connects as soon as it
    // hears the notice is not turned away.
    QDBusMessage notice = QDBusMessage::createSignal(kDdePath, kDdeInterface, QStringLiteral("Register"));
    notice << Bytes(service);
    connection_.send(notice);
    return true;
}

// A null service removes all of them and succeeds even if there were none. A named service that is
// not registered gives false and DMLERR_INVALIDPARAMETER.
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
    return found || !service;
}

void CDdeInstance::Notify(uint32_t type, const Registration& registration)
{
    // The flags silence the callback alone; the callers have already updated registrations_.
    if ((type == XTYP_REGISTER && (flags_ & CBF_SKIP_REGISTRATIONS)) ||
        (type == XTYP_UNREGISTER && (flags_ & CBF_SKIP_UNREGISTRATIONS)))
        return;
    // Adds the owner so that servers sharing a name can be told apart: service "Sales" owned by
    // ":1.42" becomes "Sales(:1.42)".
    const std::string instanceName =
        registration.service + "(" + registration.owner.toStdString() + ")";
    Call(type, 0, 0, registration.service, instanceName, 0);
}

void CDdeInstance::OnRegisterSignal(const QDBusMessage& message)
{
    const QString sender = message.service();
    if (!open_ || sender == uniqueName_ || !senders_->Trusted(sender))
        return;
    const QByteArray service = message.arguments().value(0).toByteArray();
    if (service.isEmpty() || !ValidName(service))
        return;
    Registration registration{sender, Text(service)};
    // Remembered so that OnPeerGone can report the service as unregistered when its owner leaves
    // without saying so. The callback comes last, as it may close this instance.
    registrations_.push_back(registration);
    WatchPeer(sender);
    Notify(XTYP_REGISTER, registration);
}

void CDdeInstance::OnUnregisterSignal(const QDBusMessage& message)
{
    const QString sender = message.service();
    if (!open_ || sender == uniqueName_ || !senders_->Trusted(sender))
        return;
    const QByteArray service = message.arguments().value(0).toByteArray();
    if (service.isEmpty() || !ValidName(service))
        return;
    Registration registration{sender, Text(service)};
    auto it = std::find_if(registrations_.begin(), registrations_.end(), [&](const Registration& r) {
        return r.owner == sender && MbcsEqualNoCase(r.service, registration.service);
    });
    // The notice is passed on even without a matching entry, for example for a service registered
    // before this instance opened.
    if (it != registrations_.end())
        registrations_.erase(it);
    Notify(XTYP_UNREGISTER, registration);
}

// Turns the loss of a peer into the notices an orderly exit would give: XTYP_DISCONNECT for its
// conversations, then XTYP_UNREGISTER for its services.
void CDdeInstance::OnPeerGone(const QString& uniqueName)
{
    if (!open_)
        return;
    if (watcher_)
        watcher_->removeWatchedService(uniqueName);
    // Handles are gathered first because EndConversation erases from the map and runs a callback
    // that may erase more. A handle that is gone by its turn is skipped there.
    std::vector<HCONV> ended;
    for (const auto& [handle, conversation] : conversations_)
        if (conversation.peer == uniqueName)
            ended.push_back(handle);
    for (HCONV conv : ended)
        EndConversation(conv, true);
    // The entries leave registrations_ before the first callback, so changes made by a callback
    // cannot upset this loop.
    std::vector<Registration> gone;
    for (auto it = registrations_.begin(); it != registrations_.end();) {
        if (it->owner == uniqueName) {
            gone.push_back(*it);
            it = registrations_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Registration& registration : gone)
        Notify(XTYP_UNREGISTER, registration);
}

// --- Conversations ------------------------------------------------------------

HCONV CDdeInstance::ConnectTo(const std::string& service, const std::string& topic)
{
    // Asks the servers that share the service name one after another, and keeps the first that
    // answers with a nonzero handle.
    const QString busName = ServiceBusName(service);
    if (busName.isEmpty() || topic.empty()) {
        lastError_ = DMLERR_INVALIDPARAMETER;
        return 0;
    }
    // Returns the owner of the name and those queued behind it; asking for the owner alone would
    // miss the other servers.
    QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListQueuedOwners"));
    list << busName;
    const QDBusMessage owners = connection_.call(list, QDBus::Block, kBusCallTimeoutMs);
    // Preset for the failing exits below; success overwrites it.
    lastError_ = DMLERR_NO_CONV_ESTABLISHED;
    if (owners.type() != QDBusMessage::ReplyMessage)
        return 0;
    for (const QString& owner : owners.arguments().value(0).toStringList()) {
        if (IsOwnProcess(owner) || !senders_->Trusted(owner))
            continue;
        // Made before the call because the server needs it: it is the number the server's later
        // Advise and Disconnect calls carry.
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
        // A server refuses by answering 0, and the search moves on to the next owner.
        if (reply.type() != QDBusMessage::ReplyMessage || serverConv == 0)
            continue;
        Conversation conversation;
        conversation.handle = handle;
        conversation.client = true;
        conversation.peer = owner;
        // Each side has its own handle. If this side made 7 and the server answered 12, calls to
        // the server carry 12 and its calls back carry 7.
        conversation.peerConv = serverConv;
        conversation.service = service;
        conversation.topic = topic;
        conversations_[handle] = std::move(conversation);
        // Comes after the entry is stored, so that a queued OnPeerGone finds it.
        WatchPeer(owner);
        lastError_ = DMLERR_NO_ERROR;
        return handle;
    }
    return 0;
}

// Ends a conversation from this side: the peer is told without waiting for an answer, and the
// local callback is not, since the end was asked for here.
bool CDdeInstance::Hangup(HCONV conv)
{
    auto it = conversations_.find(conv);
    if (it == conversations_.end())
        return false;
    QDBusMessage bye = NewCall(it->second.peer, QStringLiteral("Disconnect"));
    bye << uint(it->second.peerConv);
    connection_.send(bye);
    EndConversation(conv, false);
    return true;
}

void CDdeInstance::EndConversation(HCONV conv, bool tellCallback)
{
    // Erased before the callback, so the handle is already invalid inside it, and a second end of
    // the same conversation brings no second XTYP_DISCONNECT.
    if (conversations_.erase(conv) && tellCallback)
        Call(XTYP_DISCONNECT, 0, conv, {}, {}, 0);
}

// Server side of ConnectTo. It answers 0 to refuse, or the handle the client must put on its later
// calls.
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
    // The callback gets the topic first and the service second. open_ is tested again because the
    // callback may have closed the instance.
    if (!Call(XTYP_CONNECT, 0, 0, topicText, serviceText, 0, 0, 0) || !open_)
        return 0;
    const HCONV handle = NewConversationHandle(id_);
    Conversation conversation;
    conversation.handle = handle;
    conversation.peer = peer;
    conversation.peerConv = clientConv;
    conversation.service = serviceText;
    conversation.topic = topicText;
    conversations_[handle] = std::move(conversation);
    WatchPeer(peer);
    return handle;
}

void CDdeInstance::Disconnect(uint conv)
{
    if (!CheckSender())
        return;
    // An unknown handle is passed over without an error: when both sides hang up at once, each
    // message finds its conversation already gone.
    auto it = conversations_.find(conv);
    if (it != conversations_.end() && it->second.peer == message().service())
        EndConversation(conv, true);
}

// --- Transactions -------------------------------------------------------------

HDDEDATA CDdeInstance::Transact(HCONV conv, const std::string& item, uint32_t fmt, uint32_t type,
                                const std::string& data, uint32_t timeoutMs, uint32_t* result)
{
    // Only a conversation opened from this side can start a transaction; a server's handle is
    // refused as if it did not exist.
    auto it = conversations_.find(conv);
    if (it == conversations_.end() || !it->second.client) {
        lastError_ = DMLERR_NO_CONV_ESTABLISHED;
        return 0;
    }
    const uint32_t baseType = BaseType(type);
    if (baseType != XTYP_EXECUTE && baseType != XTYP_POKE && baseType != XTYP_REQUEST &&
        baseType != XTYP_ADVSTART && baseType != XTYP_ADVSTOP) {
        lastError_ = DMLERR_INVALIDPARAMETER;
        return 0;
    }
    if (baseType != XTYP_EXECUTE && item.empty()) {
        lastError_ = DMLERR_INVALIDPARAMETER;
        return 0;
    }
    std::string payload;
    // The other types send an empty payload, whatever data holds.
    if (baseType == XTYP_EXECUTE || baseType == XTYP_POKE) {
        std::optional<std::string> checked = Payload(baseType, fmt, data);
        if (!checked) {
            lastError_ = DMLERR_INVALIDPARAMETER;
            return 0;
        }
        payload = std::move(*checked);
    }
    const Conversation& conversation = it->second;
    QDBusMessage call = NewCall(conversation.peer, QStringLiteral("Transact"));
    // The type goes out with its flags, because the server reads XTYPF_ACKREQ from it.
    call << uint(conversation.peerConv) << uint(type) << uint(fmt) << Bytes(item) << Bytes(payload);

    // Applies the answer: a data handle for a request, TRUE for a positive acknowledgement.
    auto conclude = [this, conv, item, fmt, baseType](const QDBusMessage& reply, uint32_t& status) -> HDDEDATA {
        status = 0;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // The error sent by the peer's FromPeer means it no longer knows the conversation;
            // other errors count as a lost server.
            lastError_ = reply.errorName() == kNoConversationError ? DMLERR_NO_CONV_ESTABLISHED
                                                                   : DMLERR_SERVER_DIED;
            return 0;
        }
        status = reply.arguments().value(0).toUInt();
        if (!(status & DDE_FACK)) {
            lastError_ = (status & DDE_FBUSY) ? DMLERR_BUSY : DMLERR_NOTPROCESSED;
            return 0;
        }
        // Looked up afresh, as the conversation may have ended while the reply was on its way.
        auto found = conversations_.find(conv);
        if (baseType == XTYP_ADVSTART && found != conversations_.end()) {
            auto& links = found->second.links;
            // The client keeps one entry per item whatever the format, since its Advise slot
            // matches by item name alone.
            if (std::none_of(links.begin(), links.end(), [&](const Link& l) { return MbcsEqualNoCase(l.item, item); }))
                links.push_back(Link{nextLink_++, item, fmt, false, false, std::nullopt});
        } else if (baseType == XTYP_ADVSTOP && found != conversations_.end()) {
            auto& links = found->second.links;
            links.erase(std::remove_if(links.begin(), links.end(),
                                       [&](const Link& l) { return MbcsEqualNoCase(l.item, item); }),
                        links.end());
        }
        if (baseType != XTYP_REQUEST)
            return 1;
        std::optional<std::string> bytes = Payload(baseType, fmt, Text(reply.arguments().value(1).toByteArray()));
        if (!bytes) {
            lastError_ = DMLERR_NOTPROCESSED;
            return 0;
        }
        return NewData(std::move(*bytes), fmt, 0);
    };

    // Returns 1 at once with a transaction number in result; the outcome arrives later as
    // XTYP_XACT_COMPLETE. The lambda holds copies of what it needs, because this call has returned
    // by then.
    if (timeoutMs == TIMEOUT_ASYNC) {
        const uint32_t transaction = nextAsync_++;
        auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, 0x7FFFFFFF), this);
        const std::string topic = conversation.topic;
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, conv, item, fmt, topic, transaction, conclude](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    // A conversation that ended in the meantime gets no completion callback.
                    if (!open_ || !conversations_.count(conv))
                        return;
                    uint32_t status = 0;
                    const HDDEDATA answer = conclude(w->reply(), status);
                    Call(XTYP_XACT_COMPLETE, fmt, conv, topic, item, answer, transaction, status);
                    // 0 and 1 are plain results; a larger value is a data handle, lent to the
                    // callback and released here.
                    if (answer > 1)
                        ReleaseData(answer);
                });
        if (result)
            *result = transaction;
        lastError_ = DMLERR_NO_ERROR;
        return 1;
    }

    QDBusPendingCall pending = connection_.asyncCall(call, BusTimeout(timeoutMs));
    if (!WaitForReply(pending, timeoutMs)) {
        // The pending call goes with this scope, so a late reply is dropped.
        lastError_ = TimeoutError(baseType);
        if (result)
            *result = 0;
        return 0;
    }
    uint32_t status = 0;
    const HDDEDATA answer = conclude(pending.reply(), status);
    // In a synchronous call result receives the server's status bits, and 0 after a timeout.
    if (result)
        *result = status;
    // On failure conclude has already set the fitting error, which must stay.
    if (answer)
        lastError_ = DMLERR_NO_ERROR;
    return answer;
}

// Server side of a transaction. The return value is the status and reply the data, which the
// client reads as arguments 0 and 1; a plain 0 there means not processed.
uint CDdeInstance::Transact(uint conv, uint type, uint fmt, const QByteArray& item,
                            const QByteArray& data, QByteArray& reply)
{
    if (!CheckSender())
        return 0;
    Conversation* conversation = FromPeer(conv, false);
    if (!conversation)
        return 0;
    if (!ValidName(item))
        return 0;
    const uint32_t baseType = BaseType(type);
    const std::string itemText = Text(item);
    // Copied because the callback may end the conversation that the pointer leads to.
    const std::string topic = conversation->topic;
    switch (baseType) {
    case XTYP_EXECUTE:
    case XTYP_POKE: {
        // Refused without running the callback.
        if (baseType == XTYP_POKE && (flags_ & CBF_FAIL_POKES))
            return 0;
        std::optional<std::string> bytes = Payload(baseType, fmt, Text(data));
        if (!bytes)
            return 0;
        // The callback borrows this handle; it is released as soon as the callback returns.
        const HDDEDATA handle = NewData(std::move(*bytes), baseType == XTYP_EXECUTE ? 0 : fmt, 0);
        const HDDEDATA result = baseType == XTYP_EXECUTE
                                    ? Call(XTYP_EXECUTE, 0, conv, topic, {}, handle)
                                    : Call(XTYP_POKE, fmt, conv, topic, itemText, handle);
        ReleaseData(handle);
        return AckFlags(result);
    }
    case XTYP_REQUEST: {
        const HDDEDATA result = Call(XTYP_REQUEST, fmt, conv, topic, itemText, 0);
        const DataBlock* block = DataOf(result);
        if (!block)
            return 0;
        // Payload makes its own copy of the bytes, so it has to run before the block is released.
        std::optional<std::string> bytes = Payload(baseType, fmt, block->bytes);
        ReleaseData(result);
        if (!bytes)
            return 0;
        reply = Bytes(*bytes);
        return uint(DDE_FACK);
    }
    case XTYP_ADVSTART: {
        if (itemText.empty() || !Call(XTYP_ADVSTART, fmt, conv, topic, itemText, 0))
            return 0;
        // The callback may have ended the conversation after agreeing, so the earlier pointer is
        // not used here.
        auto it = conversations_.find(conv);
        if (it == conversations_.end())
            return 0;
        auto& links = it->second.links;
        auto same = std::find_if(links.begin(), links.end(), [&](const Link& l) {
            return l.fmt == fmt && MbcsEqualNoCase(l.item, itemText);
        });
        if (same == links.end())
            links.push_back(Link{nextLink_++, itemText, fmt, (type & XTYPF_ACKREQ) != 0, false, std::nullopt});
        else
            same->ackRequested = (type & XTYPF_ACKREQ) != 0;
        return uint(DDE_FACK);
    }
    case XTYP_ADVSTOP: {
        auto& links = conversation->links;
        auto same = std::find_if(links.begin(), links.end(), [&](const Link& l) {
            return l.fmt == fmt && MbcsEqualNoCase(l.item, itemText);
        });
        if (same == links.end())
            return 0;
        // Removed before the callback, after which the reference to the links might no longer be
        // valid.
        links.erase(same);
        Call(XTYP_ADVSTOP, fmt, conv, topic, itemText, 0);
        return uint(DDE_FACK);
    }
    default:
        return 0;
    }
}

// --- Advise -------------------------------------------------------------------

bool CDdeInstance::PostAdvise(const std::string& topic, const std::string& item)
{
    // A snapshot of one link. It holds handles and ids, not pointers, because the callbacks below
    // may end conversations or links.
    struct Target {
        HCONV conv;
        uint64_t link;
        uint32_t fmt;
        std::string item;
    };
    std::vector<Target> targets;
    for (const auto& [handle, conversation] : conversations_) {
        if (conversation.client || !MbcsEqualNoCase(conversation.topic, topic))
            continue;
        for (const Link& link : conversation.links)
            if (MbcsEqualNoCase(link.item, item))
                targets.push_back(Target{handle, link.id, link.fmt, link.item});
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        const Target& target = targets[i];
        // Passes the number of targets still to come, so three links give 2, 1 and 0. A result
        // without a data block skips that link, and the others still get their turn.
        const HDDEDATA result = Call(XTYP_ADVREQ, target.fmt, target.conv, topic, target.item, 0,
                                     targets.size() - i - 1, 0);
        const DataBlock* block = DataOf(result);
        if (!block)
            continue;
        std::optional<std::string> bytes = Payload(XTYP_ADVREQ, target.fmt, block->bytes);
        ReleaseData(result);
        if (bytes)
            SendAdvise(target.conv, target.link, std::move(*bytes));
    }
    // True even when no link matched or the callback gave no data.
    return true;
}

void CDdeInstance::SendAdvise(HCONV conv, uint64_t linkId, std::string bytes)
{
    auto it = conversations_.find(conv);
    if (!open_ || it == conversations_.end())
        return;
    // Found by id rather than item: a link stopped and started again has a new id, so data or an
    // acknowledgement meant for the old one does not touch it.
    auto link = std::find_if(it->second.links.begin(), it->second.links.end(),
                             [&](const Link& l) { return l.id == linkId; });
    if (link == it->second.links.end())
        return;
    // With values A, B and C posted before A is acknowledged, A goes out, B is held, and C
    // replaces B and is sent next.
    if (link->awaitingAck) {
        link->held = std::move(bytes);  // only the newest value waits
        return;
    }
    QDBusMessage call = NewCall(it->second.peer, QStringLiteral("Advise"));
    call << uint(it->second.peerConv) << uint(link->fmt) << Bytes(link->item) << Bytes(bytes);
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, 0x7FFFFFFF), this);
    link->awaitingAck = link->ackRequested;
    // The watcher also finishes when the call fails, so a peer's error reply counts as an
    // acknowledgement here.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, conv, linkId](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                AdviseAcknowledged(conv, linkId);
            });
}

void CDdeInstance::AdviseAcknowledged(HCONV conv, uint64_t linkId)
{
    auto it = conversations_.find(conv);
    if (!open_ || it == conversations_.end())
        return;
    auto link = std::find_if(it->second.links.begin(), it->second.links.end(),
                             [&](const Link& l) { return l.id == linkId; });
    if (link == it->second.links.end() || !link->ackRequested)
        return;
    // Cleared before SendAdvise runs, which would otherwise put the value straight back on hold.
    link->awaitingAck = false;
    if (link->held) {
        std::string bytes = std::move(*link->held);
        link->held.reset();
        SendAdvise(conv, linkId, std::move(bytes));
    }
}

// Client side of SendAdvise; its reply is what the server takes as the acknowledgement.
uint CDdeInstance::Advise(uint conv, uint fmt, const QByteArray& item, const QByteArray& data)
{
    if (!CheckSender())
        return 0;
    Conversation* conversation = FromPeer(conv, true);
    if (!conversation || !ValidName(item))
        return 0;
    const std::string itemText = Text(item);
    // Data for an item with no advise link in this conversation is answered with 0, without
    // running the callback.
    const bool advised = std::any_of(conversation->links.begin(), conversation->links.end(),
                                     [&](const Link& l) { return MbcsEqualNoCase(l.item, itemText); });
    if (!advised)
        return 0;
    std::optional<std::string> bytes = Payload(XTYP_ADVDATA, fmt, Text(data));
    if (!bytes)
        return 0;
    // Copied before the callback, which may end the conversation.
    const std::string topic = conversation->topic;
    const HDDEDATA handle = NewData(std::move(*bytes), fmt, 0);
    const HDDEDATA result = Call(XTYP_ADVDATA, fmt, conv, topic, itemText, handle);
    ReleaseData(handle);
    return AckFlags(result);
}
