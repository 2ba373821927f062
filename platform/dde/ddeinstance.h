#pragma once
#include "platform/dde/dde.h"
#include "platform/dde/ddebus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDBusServiceWatcher;

// One DDE instance: its own connection to the session bus, exporting the DDE
// object that servers and clients call (see README). The exported slots are the
// wire protocol; the public functions are what the Dde* calls use.
class CDdeInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.plenna.Dde")

public:
    CDdeInstance(uint32_t id, DdeCallback callback, uint32_t flags);
    ~CDdeInstance() override;

    bool Open();
    void Close();
    uint32_t Id() const { return id_; }
    uint32_t LastError() const { return lastError_; }
    bool InCallback() const { return callDepth_ > 0; }
    void SetError(uint32_t error) { lastError_ = error; }
    QString UniqueName() const { return uniqueName_; }

    bool RegisterService(const std::string& service);
    bool UnregisterService(const std::string* service);  // nullptr: all
    HCONV ConnectTo(const std::string& service, const std::string& topic);
    bool Hangup(HCONV conv);
    bool OwnsConversation(HCONV conv) const { return conversations_.count(conv) > 0; }
    HDDEDATA Transact(HCONV conv, const std::string& item, uint32_t fmt, uint32_t type,
                      const std::string& data, uint32_t timeoutMs, uint32_t* result);
    bool PostAdvise(const std::string& topic, const std::string& item);

public slots:
    // The wire protocol, called by other instances over the bus.
    uint Connect(const QByteArray& service, const QByteArray& topic, uint clientConv);
    uint Transact(uint conv, uint type, uint fmt, const QByteArray& item, const QByteArray& data,
                  QByteArray& reply);
    uint Advise(uint conv, uint fmt, const QByteArray& item, const QByteArray& data);
    Q_NOREPLY void Disconnect(uint conv);
    // One execute, poke or request in a conversation of its own, for tools
    // that make each bus call from a new connection (busctl, gdbus).
    uint TransactOnce(const QByteArray& service, const QByteArray& topic, uint type, uint fmt,
                      const QByteArray& item, const QByteArray& data, QByteArray& reply);

private slots:
    void OnRegisterSignal(const QDBusMessage& message);
    void OnUnregisterSignal(const QDBusMessage& message);
    void OnPeerGone(const QString& uniqueName);

private:
    struct Link {
        uint64_t id = 0;
        std::string item;
        uint32_t fmt = 0;
        bool ackRequested = false;
        bool awaitingAck = false;
        std::optional<std::string> held;
    };
    struct Conversation {
        HCONV handle = 0;
        bool client = false;
        QString peer;
        uint32_t peerConv = 0;
        std::string service;
        std::string topic;
        std::vector<Link> links;  // server: advise links; client: advised items
    };
    struct Registration {
        QString owner;
        std::string service;
    };

    HDDEDATA Call(uint32_t type, uint32_t fmt, HCONV conv, std::string_view s1,
                  std::string_view s2, HDDEDATA data, uintptr_t data1 = 0, uintptr_t data2 = 0);
    bool CheckSender();
    Conversation* FromPeer(uint32_t conv, bool client);
    void WatchPeer(const QString& uniqueName);
    void Notify(uint32_t type, const Registration& registration);
    // The announcement of a trusted other peer with a valid service name.
    std::optional<Registration> Announced(const QDBusMessage& message) const;
    void SendAdvise(HCONV conv, uint64_t linkId, std::string bytes);
    void AdviseAcknowledged(HCONV conv, uint64_t linkId);
    // Keeps the conversation under its handle and watches its peer.
    void AddConversation(Conversation conversation);
    void EndConversation(HCONV conv, bool tellCallback);
    QDBusMessage NewCall(const QString& peer, const QString& method) const;
    bool IsOwnProcess(const QString& uniqueName) const;

    uint32_t id_;
    DdeCallback callback_;
    uint32_t flags_;
    uint32_t lastError_ = DMLERR_NO_ERROR;
    QString connectionName_;
    QDBusConnection connection_;
    QString uniqueName_;
    std::unique_ptr<dde_detail::SenderCheck> senders_;
    QDBusServiceWatcher* watcher_ = nullptr;
    std::vector<std::string> services_;          // registered by this instance
    std::vector<Registration> registrations_;    // announced by others
    std::map<HCONV, Conversation> conversations_;
    uint64_t nextLink_ = 1;
    uint32_t nextAsync_ = 1;
    bool open_ = false;
    int callDepth_ = 0;
};

// The live instances of this process.
CDdeInstance* DdeFindInstance(uint32_t inst);
CDdeInstance* DdeFindConversationOwner(HCONV conv);
CDdeInstance* DdeFindInstanceByUniqueName(const QString& uniqueName);
