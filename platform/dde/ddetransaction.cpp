/*
 * Carries DDE transactions and advise values over the bus, both as the client that starts them and
 * as the server that answers. A client's Transact checks the request, calls the peer's slot of the
 * same name and turns the acknowledgement into a data handle or 1, either at once or through a
 * later XTYP_XACT_COMPLETE. The slot puts the request to the callback and keeps the server's
 * advise links. PostAdvise asks the callback for a value for each matching link, and SendAdvise
 * delivers it to the peer's Advise slot. Both sides share conversations_, so code that runs after
 * a callback or a wait finds its conversation again by handle.
 */
#include "platform/dde/ddeinstance.h"

#include "platform/dde/ddehandles.h"
#include "platform/dde/ddewire.h"
#include "platform/text/mbcs.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <algorithm>

using namespace dde_detail;

// Transactions and advise loops of an instance, client and server side.

namespace {

uint32_t TimeoutError(uint32_t baseType)
{
    switch (baseType) {
    case XTYP_EXECUTE: return DMLERR_EXECACKTIMEOUT;
    case XTYP_POKE: return DMLERR_POKEACKTIMEOUT;
    case XTYP_REQUEST: return DMLERR_DATAACKTIMEOUT;
    case XTYP_ADVSTART: return DMLERR_ADVACKTIMEOUT;
    // XTYP_ADVSTOP ends up here, since Transact has already refused types outside its five.
    default: return DMLERR_UNADVACKTIMEOUT;
    }
}

}  // namespace

// --- Transactions -------------------------------------------------------------

HDDEDATA CDdeInstance::Transact(HCONV conv, const std::string& item, uint32_t fmt, uint32_t type,
                                const std::string& data, uint32_t timeoutMs, uint32_t* result)
{
    auto it = conversations_.find(conv);
    // Only the client end starts transactions; the handle of a conversation served here gets the
    // same error as an unknown one.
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
    // An execute carries its command in the data and needs no item; the other four types must name
    // one.
    if (baseType != XTYP_EXECUTE && item.empty()) {
        lastError_ = DMLERR_INVALIDPARAMETER;
        return 0;
    }
    // Stays empty for requests and for advise starts and stops, so data passed with those types
    // does not reach the bus.
    std::string payload;
    if (baseType == XTYP_EXECUTE || baseType == XTYP_POKE) {
        std::optional<std::string> checked = Payload(baseType, fmt, data);
        if (!checked) {
            lastError_ = DMLERR_INVALIDPARAMETER;
            return 0;
        }
        payload = std::move(*checked);
    }
    Conversation& conversation = it->second;
    // An advised item is known before the answer comes, since the server's
    // first value may follow its answer at once.
    bool linkAdded = false;
    // Client links are matched by item alone, whatever the format, so a repeated start for an item
    // keeps the entry it has.
    if (baseType == XTYP_ADVSTART &&
        std::none_of(conversation.links.begin(), conversation.links.end(),
                     [&](const Link& l) { return MbcsEqualNoCase(l.item, item); })) {
        conversation.links.push_back(Link{nextLink_++, item, fmt, false, false, std::nullopt});
        linkAdded = true;
    }
    // Link ids start at 1, so 0 tells dropLink that this call added nothing and that an entry from
    // an earlier advise start must survive a failure.
    const uint64_t newLink = linkAdded ? conversation.links.back().id : 0;
    QDBusMessage call = NewCall(conversation.peer, QStringLiteral("Transact"));
    call << uint(conversation.peerConv) << uint(type) << uint(fmt) << Bytes(item) << Bytes(payload);

    // Goes by handle and link id rather than by reference, since an asynchronous answer may come
    // after the links have moved in memory or the conversation has ended.
    auto dropLink = [this, conv, newLink] {
        auto found = conversations_.find(conv);
        if (newLink && found != conversations_.end()) {
            auto& links = found->second.links;
            links.erase(std::remove_if(links.begin(), links.end(), [&](const Link& l) { return l.id == newLink; }),
                        links.end());
        }
    };
    // Applies the answer: a data handle for a request, TRUE for a positive acknowledgement.
    auto conclude = [this, conv, item, fmt, baseType, dropLink](const QDBusMessage& reply, uint32_t& status) -> HDDEDATA {
        status = 0;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            lastError_ = reply.errorName() == kNoConversationError ? DMLERR_NO_CONV_ESTABLISHED
                                                                   : DMLERR_SERVER_DIED;
            dropLink();
            return 0;
        }
        // An answer without a number reads as 0, which lacks DDE_FACK and so counts as a refusal.
        status = reply.arguments().value(0).toUInt();
        if (!(status & DDE_FACK)) {
            lastError_ = (status & DDE_FBUSY) ? DMLERR_BUSY : DMLERR_NOTPROCESSED;
            dropLink();
            return 0;
        }
        auto found = conversations_.find(conv);
        // The entry goes only once the server has agreed, so a refused or timed-out stop leaves
        // the item advised here and its values still accepted.
        if (baseType == XTYP_ADVSTOP && found != conversations_.end()) {
            auto& links = found->second.links;
            links.erase(std::remove_if(links.begin(), links.end(),
                                       [&](const Link& l) { return MbcsEqualNoCase(l.item, item); }),
                        links.end());
        }
        if (baseType != XTYP_REQUEST)
            return 1;
        // The peer's data has to keep the same limits as outgoing data. If it does not, the
        // transaction fails although status still holds the positive acknowledgement.
        std::optional<std::string> bytes = Payload(baseType, fmt, Text(reply.arguments().value(1).toByteArray()));
        if (!bytes) {
            lastError_ = DMLERR_NOTPROCESSED;
            return 0;
        }
        return NewData(std::move(*bytes), fmt, 0);
    };

    if (timeoutMs == TIMEOUT_ASYNC) {
        // The caller gets this number through result and the callback gets it as data1 of
        // XTYP_XACT_COMPLETE, which lets a program pair the two.
        const uint32_t transaction = nextAsync_++;
        auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, 0x7FFFFFFF), this);
        const std::string topic = conversation.topic;
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, conv, item, fmt, topic, transaction, conclude](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    // If the conversation or the instance has ended meanwhile, the answer is
                    // dropped and no completion is reported.
                    if (!open_ || !conversations_.count(conv))
                        return;
                    uint32_t status = 0;
                    const HDDEDATA answer = conclude(w->reply(), status);
                    Call(XTYP_XACT_COMPLETE, fmt, conv, topic, item, answer, transaction, status);
                    // conclude made the data handle, so it is released here once the callback has
                    // returned; 0 and 1 are plain results with nothing to release.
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
        dropLink();
        if (result)
            *result = 0;
        return 0;
    }
    uint32_t status = 0;
    const HDDEDATA answer = conclude(pending.reply(), status);
    if (result)
        *result = status;
    // On failure conclude has already set the error, which must not be overwritten.
    if (answer)
        lastError_ = DMLERR_NO_ERROR;
    return answer;
}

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
    // Copied because the callback may end the conversation, after which the pointer would dangle.
    const std::string topic = conversation->topic;
    switch (baseType) {
    case XTYP_EXECUTE:
    case XTYP_POKE: {
        // With this flag the poke is refused before the callback hears of it.
        if (baseType == XTYP_POKE && (flags_ & CBF_FAIL_POKES))
            return 0;
        std::optional<std::string> bytes = Payload(baseType, fmt, Text(data));
        if (!bytes)
            return 0;
        const HDDEDATA handle = NewData(std::move(*bytes), baseType == XTYP_EXECUTE ? 0 : fmt, 0);
        const HDDEDATA result = baseType == XTYP_EXECUTE
                                    ? Call(XTYP_EXECUTE, 0, conv, topic, {}, handle)
                                    : Call(XTYP_POKE, fmt, conv, topic, itemText, handle);
        ReleaseData(handle);
        // Only the acknowledgement bits and the low byte travel back. A callback that returns 1
        // instead of DDE_FACK therefore sends 1, which the client takes as not processed.
        return AckFlags(result);
    }
    case XTYP_REQUEST: {
        const HDDEDATA result = Call(XTYP_REQUEST, fmt, conv, topic, itemText, 0);
        const DataBlock* block = DataOf(result);
        if (!block)
            return 0;
        // Payload returns its own copy, so it has to run before the release, while block is still
        // valid.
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
        // The callback has run since conversation was fetched, so the entry is looked up afresh
        // before a link is added to it.
        auto it = conversations_.find(conv);
        if (it == conversations_.end())
            return 0;
        auto& links = it->second.links;
        // Server links are told apart by item and format together. One item advised in two formats
        // makes two links, while a repeat of the same pair only updates its acknowledgement flag.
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
        // The link goes before the callback is told, so a value posted from inside that callback
        // no longer reaches it. The callback's result is ignored.
        links.erase(same);
        Call(XTYP_ADVSTOP, fmt, conv, topic, itemText, 0);
        return uint(DDE_FACK);
    }
    default:
        return 0;
    }
}

uint CDdeInstance::TransactOnce(const QByteArray& service, const QByteArray& topic, uint type, uint fmt,
                                const QByteArray& item, const QByteArray& data, QByteArray& reply)
{
    const uint32_t baseType = BaseType(type);
    // Advise loops are refused because the conversation ends with this call and could not deliver
    // later values.
    if (baseType != XTYP_EXECUTE && baseType != XTYP_POKE && baseType != XTYP_REQUEST)
        return 0;
    // Connect checks the sender and asks the callback, as for any client.
    const uint conv = Connect(service, topic, 0);
    if (!conv)
        return 0;
    const uint ack = Transact(conv, type, fmt, item, data, reply);
    // Runs whether or not the transaction was acknowledged, so the temporary conversation does not
    // outlive the call; reply is already filled by then.
    EndConversation(conv, true);
    return ack;
}

// --- Advise -------------------------------------------------------------------

bool CDdeInstance::PostAdvise(const std::string& topic, const std::string& item)
{
    struct Target {
        HCONV conv;
        uint64_t link;
        uint32_t fmt;
        std::string item;
    };
    // The targets are copied out first because each callback may add or end conversations and
    // links, which would invalidate the iterators of a walk over conversations_.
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
        // The callback learns how many links are still to come: with three targets it gets 2, 1
        // and 0, so 0 marks the last.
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
    return true;
}

void CDdeInstance::SendAdvise(HCONV conv, uint64_t linkId, std::string bytes)
{
    auto it = conversations_.find(conv);
    if (!open_ || it == conversations_.end())
        return;
    auto link = std::find_if(it->second.links.begin(), it->second.links.end(),
                             [&](const Link& l) { return l.id == linkId; });
    if (link == it->second.links.end())
        return;
    // With value A sent and unacknowledged, B is held, C then replaces B, and the acknowledgement
    // of A sends C; B is never delivered.
    if (link->awaitingAck) {
        link->held = std::move(bytes);  // only the newest value waits
        return;
    }
    QDBusMessage call = NewCall(it->second.peer, QStringLiteral("Advise"));
    call << uint(it->second.peerConv) << uint(link->fmt) << Bytes(link->item) << Bytes(bytes);
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, 0x7FFFFFFF), this);
    // A link that did not ask for acknowledgements stays free, so its values go out one after
    // another without waiting.
    link->awaitingAck = link->ackRequested;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, conv, linkId](QDBusPendingCallWatcher* w) {
                // The signal also comes for an error reply, and the status is not read, so a
                // refused value counts as answered just like an accepted one.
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
    // Has to be cleared before SendAdvise runs, which would otherwise put the held value straight
    // back instead of sending it.
    link->awaitingAck = false;
    if (link->held) {
        std::string bytes = std::move(*link->held);
        link->held.reset();
        SendAdvise(conv, linkId, std::move(bytes));
    }
}

uint CDdeInstance::Advise(uint conv, uint fmt, const QByteArray& item, const QByteArray& data)
{
    if (!CheckSender())
        return 0;
    Conversation* conversation = FromPeer(conv, true);
    if (!conversation || !ValidName(item))
        return 0;
    const std::string itemText = Text(item);
    // A value is taken for an advised item in whatever format it comes; values for other items are
    // refused without asking the callback.
    const bool advised = std::any_of(conversation->links.begin(), conversation->links.end(),
                                     [&](const Link& l) { return MbcsEqualNoCase(l.item, itemText); });
    if (!advised)
        return 0;
    std::optional<std::string> bytes = Payload(XTYP_ADVDATA, fmt, Text(data));
    if (!bytes)
        return 0;
    const std::string topic = conversation->topic;
    const HDDEDATA handle = NewData(std::move(*bytes), fmt, 0);
    const HDDEDATA result = Call(XTYP_ADVDATA, fmt, conv, topic, itemText, handle);
    // The handle made for the incoming value is released after the callback, whatever it returned.
    ReleaseData(handle);
    return AckFlags(result);
}
