/*
 * Checks a DDE library that runs over the D-Bus session bus, from string handles and bus names up
 * to connects, transactions and access by user. A DdeRecorder is an instance inside the test
 * process that records its callbacks as events and answers them through `answer` or its defaults.
 * A BusPeer is the other side, steered by text commands and judged by the lines it prints.
 * Typically one side registers, the other connects and makes transactions, and the test compares
 * return values, last errors, events and peer lines. Before checking that something did not
 * happen, tests often call Sync so that the peer's earlier output has come in.
 */
#include "platform/dde/dde.h"
#include "platform/dde/ddebus.h"
#include "platform/text/cp932.h"
#include "tests/support/privatebus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(DdeNames, StringHandlesCompareWithoutAsciiCaseStepOverDoubleBytes)
{
    DdeRecorder dde;
    ASSERT_EQ(dde.initResult, DMLERR_NO_ERROR);
    struct Case {
        const char* name;
        std::string a;
        std::string b;
        bool equal;
    };
    const Case cases[] = {
        {"ascii case ignored", "gpinfo", "GPINFO", true},
        {"different words", "gpinfo", "formd", false},
        // 0x83 0x41 and 0x83 0x61 are two katakana; their trail bytes look like 'A' and 'a'.
        {"trail bytes are not letters", "\x83\x41", "\x83\x61", false},
        {"japanese item", CP932("経度"), CP932("経度"), true},
        {"japanese items differ", CP932("経度"), CP932("緯度"), false},
    };
    // Zero from the compare means equal, as with strcmp, so each row reduces it to a bool; the
    // sign for unequal handles is left unchecked.
    for (const Case& c : cases)
        EXPECT_EQ(DdeCmpStringHandles(dde.Hsz(c.a), dde.Hsz(c.b)) == 0, c.equal) << c.name;
}

TEST(DdeNames, StringHandlesKeepSpellingAndLimit)
{
    DdeRecorder dde;
    const HSZ hsz = dde.Hsz("PlennaPro");
    EXPECT_EQ(DdeQueryString(dde.inst, hsz), "PlennaPro");
    // 255 bytes is the longest string a handle can be made for; one byte more gives handle 0, not
    // a shortened string.
    EXPECT_NE(dde.Hsz(std::string(255, 'a')), 0u);
    EXPECT_EQ(dde.Hsz(std::string(256, 'a')), 0u);

    // A buffer of 4 holds 3 bytes: "ab" and the lead byte would cut the katakana.
    const HSZ mixed = dde.Hsz("ab\x83\x41");
    // The fill contains no NUL, so EXPECT_STREQ holds only if the call ended the string itself.
    // The returned 2 counts the copied bytes without that NUL.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(DdeQueryString(dde.inst, mixed, buffer, sizeof buffer), 2u);
    EXPECT_STREQ(buffer, "ab");
    // With no buffer the call just measures: two letters and the two katakana bytes make 4, again
    // without the NUL.
    EXPECT_EQ(DdeQueryString(dde.inst, mixed, nullptr, 0), 4u);
}

TEST(DdeNames, ServiceBusNames)
{
    struct Case {
        std::string service;
        const char* busName;
    };
    // ASCII letters are lowered and digits kept; the other bytes in these rows become `_` and two
    // hex digits, so "A_B 1" gives a, _5f, b, _20, 1. The underscore is escaped as well, or a
    // literal "_20" would share its name with a space. The katakana's 0x41 is escaped and not
    // lowered to `a`, because it is a trail byte. An empty or overlong service gets an empty bus
    // name.
    const Case cases[] = {
        {"GPS", "org.plenna.dde.s_gps"},
        {"gps", "org.plenna.dde.s_gps"},
        {"PlennaPro", "org.plenna.dde.s_plennapro"},
        {"MSAccess", "org.plenna.dde.s_msaccess"},
        {"A_B 1", "org.plenna.dde.s_a_5fb_201"},
        {"\x83\x41", "org.plenna.dde.s__83_41"},
        {"", ""},
        {std::string(80, '.'), ""},  // 17 + 3 * 80 characters: over the bus's 255
    };
    for (const Case& c : cases)
        EXPECT_EQ(dde_detail::ServiceBusName(c.service).toStdString(), c.busName) << c.service;
}

TEST(DdeInstance, ReportsFailureWithoutABus)
{
    // The unusable address goes into the peer's environment, so this process keeps its own bus.
    // The peer has to stay up after the failed init in order to print the error code.
    BusPeer peer({"init"}, {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"});
    ASSERT_TRUE(peer.Started());
    EXPECT_TRUE(peer.Expect("init failed " + std::to_string(DMLERR_SYS_ERROR)));
}

TEST(DdeNotices, RegisterAndUnregisterReachOtherInstances)
{
    DdeRecorder dde;
    // A second instance in this process that opted out of both notices. It lives through the whole
    // test and is checked at the end, when both kinds have gone round.
    DdeRecorder quiet(CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS);
    BusPeer peer;
    ASSERT_TRUE(peer.Started());

    peer.Send("register Gps");
    ASSERT_TRUE(peer.Expect("register ok"));
    ASSERT_TRUE(dde.WaitFor(XTYP_REGISTER, "Gps"));  // the registrant's own spelling
    // The second string is the registrant's instance-specific name, which begins with the service
    // name and a parenthesis. It lets a client tell apart several instances that offer the same
    // service.
    EXPECT_NE(dde.Of(XTYP_REGISTER)[0].s2.find("Gps("), std::string::npos);

    // The spelling differs from the registration on purpose: names match without case, yet the
    // notice must carry the registered "Gps", so the instance has to remember it.
    peer.Send("unregister GPS");
    ASSERT_TRUE(peer.Expect("unregister ok"));
    ASSERT_TRUE(dde.WaitFor(XTYP_UNREGISTER, "Gps"));

    ASSERT_TRUE(dde.Register("PlennaPro"));
    EXPECT_TRUE(peer.Expect("notice register PlennaPro"));
    // The absence checks follow only after the peer has shown the notice for PlennaPro, so they
    // cannot pass just because no notice had been sent yet.
    EXPECT_TRUE(peer.Sync());
    for (const DdeEvent& e : dde.events)
        EXPECT_NE(e.s1, "PlennaPro") << "an instance hears of its own registration";
    EXPECT_TRUE(quiet.Of(XTYP_REGISTER).empty());
    EXPECT_TRUE(quiet.Of(XTYP_UNREGISTER).empty());
}

TEST(DdeNotices, APeerThatDiesUnregisters)
{
    DdeRecorder dde;
    BusPeer peer;
    peer.Send("serve GPS Position");
    peer.Send("register GPS");
    // Connecting before the registration is known could fail simply because no server exists yet.
    ASSERT_TRUE(dde.WaitFor(XTYP_REGISTER, "GPS"));
    const HCONV conv = dde.Connect("GPS", "Position");
    ASSERT_NE(conv, 0u);

    // A killed peer sends neither an unregister nor a disconnect, so both notices below have to be
    // derived from its loss.
    peer.Kill();
    ASSERT_TRUE(dde.WaitFor(XTYP_UNREGISTER, "GPS"));
    ASSERT_TRUE(dde.WaitFor(XTYP_DISCONNECT));
    EXPECT_EQ(dde.Of(XTYP_DISCONNECT)[0].conv, conv);
    const std::string text = "Config";
    // The handle ended with the disconnect notice, so the call fails with "no conversation" and
    // not with a timeout.
    EXPECT_EQ(dde.Transact(conv, XTYP_EXECUTE, {}, &text), 0u);
    EXPECT_EQ(DdeGetLastError(dde.inst), DMLERR_NO_CONV_ESTABLISHED);
}

TEST(DdeConnect, TheCallbackJudgesTheExactServiceAndTopic)
{
    DdeRecorder dde;
    BusPeer peer({"register GPS", "serve GPS Position"});
    ASSERT_TRUE(peer.Started());
    struct Case {
        const char* service;
        const char* topic;
        const char* peerSees;  // nullptr: no server is asked
    };
    // "gps" maps to the same bus name as "GPS", so the server is found and asked, but its callback
    // sees the client's exact spelling and refuses. NARDEX is registered by nobody, so there is no
    // line to expect. The client gets the same error either way.
    const Case cases[] = {
        {"GPS", "Position", "connect GPS Position accepted"},
        {"gps", "Position", "connect gps Position refused"},
        {"GPS", "position", "connect GPS position refused"},
        {"NARDEX", "Position", nullptr},
    };
    for (const Case& c : cases) {
        const HCONV conv = dde.Connect(c.service, c.topic);
        const bool accepted = c.peerSees && std::string(c.peerSees).ends_with("accepted");
        EXPECT_EQ(conv != 0, accepted) << c.service << " " << c.topic;
        if (!accepted) {
            EXPECT_EQ(DdeGetLastError(dde.inst), DMLERR_NO_CONV_ESTABLISHED);
        }
        if (c.peerSees) {
            EXPECT_TRUE(peer.Expect(c.peerSees)) << c.peerSees;
        }
        // Ends the accepted conversation so that the next row starts without one.
        if (conv)
            DdeDisconnect(conv);
    }
}

TEST(DdeConnect, TheFirstServerThatAcceptsWins)
{
    DdeRecorder dde;
    BusPeer first({"register GPS", "serve GPS Other"});
    BusPeer second({"register GPS", "serve GPS Position"});
    ASSERT_TRUE(first.Started() && second.Started());
    // Both peers register GPS, but just the second serves this topic. The connect has to go on
    // after a refusal, and the first peer's "refused" line proves that it really was asked.
    const HCONV conv = dde.Connect("GPS", "Position");
    ASSERT_NE(conv, 0u);
    EXPECT_TRUE(first.Expect("connect GPS Position refused"));
    EXPECT_TRUE(second.Expect("connect GPS Position accepted"));
    const std::string text = "Config";
    // The execute shows which peer holds the conversation: its line must turn up in the second
    // peer's output.
    EXPECT_EQ(dde.Transact(conv, XTYP_EXECUTE, {}, &text), 1u);
    EXPECT_TRUE(second.Expect("execute Position Config"));
}

TEST(DdeConnect, DisconnectsReachThePartnerAndHandlesAreNotReused)
{
    DdeRecorder dde;
    ASSERT_TRUE(dde.Register("PlennaPro"));
    BusPeer peer({"register GPS", "serve GPS Position"});

    const HCONV first = dde.Connect("GPS", "Position");
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(DdeDisconnect(first));
    EXPECT_TRUE(peer.Expect("disconnect"));
    // The handle was used up by the first disconnect, so repeating it reports failure instead of
    // ending something else.
    EXPECT_FALSE(DdeDisconnect(first));
    const HCONV second = dde.Connect("GPS", "Position");
    EXPECT_NE(second, 0u);
    // With a fresh number for the new conversation, a caller still holding the old handle cannot
    // reach the new one by mistake.
    EXPECT_NE(second, first);

    // The peer as client of our server ends the conversation.
    peer.Send("connect PlennaPro Control");
    ASSERT_TRUE(peer.Expect("connected"));
    ASSERT_TRUE(dde.WaitFor(XTYP_CONNECT));
    peer.Send("disconnect");
    ASSERT_TRUE(dde.WaitFor(XTYP_DISCONNECT));
    // Two conversations with the same peer are open here, one in each direction. The notice must
    // name the one the peer opened, not `second`.
    EXPECT_NE(dde.Of(XTYP_DISCONNECT)[0].conv, second);
}

// Client transactions against the peer's server: its callback's result is the answer.
TEST(DdeTransactions, AcknowledgementsAreTheServerCallbacksResults)
{
    DdeRecorder dde;
    BusPeer peer({"register GPS", "serve GPS Position", "answer gpinfo 1:2:1:GPSDATA"});
    const HCONV conv = dde.Connect("GPS", "Position");
    ASSERT_NE(conv, 0u);
    struct Case {
        const char* name;
        const char* setup;
        uint32_t type;
        const char* item;
        const char* text;
        HDDEDATA result;  // 1: TRUE; 2: data
        uint32_t status;
        uint32_t error;
        const char* peerSees;
    };
    // The peer was given its answer under "gpinfo" and the request asks for "GPINFO", so the item
    // is found without regard to case while the peer still prints it as sent. A busy server and
    // one that did not process the call both give result 0; status and last error tell them apart.
    const Case cases[] = {
        {"execute accepted", "ack execute fack", XTYP_EXECUTE, "", "$E$", 1, DDE_FACK, 0, "execute Position $E$"},
        {"execute busy", "ack execute busy", XTYP_EXECUTE, "", "$E$", 0, DDE_FBUSY, DMLERR_BUSY, "execute Position $E$"},
        {"execute not processed", "ack execute nack", XTYP_EXECUTE, "", "x", 0, 0, DMLERR_NOTPROCESSED, "execute Position x"},
        {"poke accepted", "ack poke fack", XTYP_POKE, "move", "35.23.200,139.0.0", 1, DDE_FACK, 0, "poke move 35.23.200,139.0.0"},
        {"request answered", "echo", XTYP_REQUEST, "GPINFO", nullptr, 2, DDE_FACK, 0, "request GPINFO"},
        {"request of an unknown item", "echo", XTYP_REQUEST, "other", nullptr, 0, 0, DMLERR_NOTPROCESSED, "request other"},
        {"advise start", "echo", XTYP_ADVSTART | XTYPF_ACKREQ, "gpinfo", nullptr, 1, DDE_FACK, 0, "advstart gpinfo"},
        {"advise stop", "echo", XTYP_ADVSTOP, "gpinfo", nullptr, 1, DDE_FACK, 0, "advstop gpinfo"},
    };
    for (const Case& c : cases) {
        peer.Send(c.setup);
        // The peer must have taken in the new setting before the transaction starts, or the
        // callback might still answer as the previous row told it to.
        ASSERT_TRUE(peer.Sync());
        const std::string text = c.text ? c.text : "";
        // A start value that no row expects. With the Windows values 0x8000 for DDE_FACK and
        // 0x4000 for DDE_FBUSY, 0xDEAD has both bits set, so a status that was never written fails
        // the comparison.
        uint32_t status = 0xDEAD;
        const HDDEDATA result = dde.Transact(conv, c.type, c.item, c.text ? &text : nullptr, 3000, &status);
        // Taken right after the transaction, so that a later DDE call cannot replace it.
        const uint32_t error = DdeGetLastError(dde.inst);
        EXPECT_TRUE(peer.Expect(c.peerSees)) << c.name;
        EXPECT_EQ(status & (DDE_FACK | DDE_FBUSY), c.status) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // A data handle has no predictable number, so its contents are compared instead: 13
        // characters and the NUL make the 14 bytes. The client owns the handle and frees it.
        if (c.result == 2) {
            EXPECT_EQ(DdeDataText(result), "1:2:1:GPSDATA") << c.name;
            EXPECT_EQ(DdeGetData(result, nullptr, 0), 14u) << "the NUL is counted";
            DdeFreeDataHandle(result);
        } else {
            EXPECT_EQ(result, c.result) << c.name;
        }
    }
}

TEST(DdeTransactions, ExecuteIsAcknowledgedOnlyAfterTheCallbackReturned)
{
    DdeRecorder dde;
    // The delay holds the callback back, so an acknowledgement sent on arrival would reach us well
    // before "execute-return" is printed.
    BusPeer peer({"register GPS", "serve GPS Position", "delay execute 300"});
    const HCONV conv = dde.Connect("GPS", "Position");
    ASSERT_NE(conv, 0u);
    const std::string text = "$B$,0";
    ASSERT_EQ(dde.Transact(conv, XTYP_EXECUTE, {}, &text), 1u);
    // The peer printed this just before its callback returned, so by now it is in the pipe.
    const std::vector<std::string> unread = peer.Unread();
    EXPECT_NE(std::find(unread.begin(), unread.end(), "execute-return"), unread.end());
}

TEST(DdeTransactions, OurServersCallbackAnswersThePeer)
{
    DdeRecorder dde;
    ASSERT_TRUE(dde.Register("PlennaPro"));
    // In a connect s1 is the topic and s2 the service; in a poke or request s2 is the item. A
    // comparison returned as HDDEDATA becomes 1 to accept and 0 to refuse.
    dde.answer = [&](const DdeEvent& e) -> HDDEDATA {
        switch (e.type) {
        case XTYP_CONNECT: return e.s2 == "PlennaPro" && e.s1 == "Control";
        case XTYP_POKE: return e.s2 == "busy" ? DDE_FBUSY : DDE_FACK;
        case XTYP_REQUEST: {
            const std::string text = "35.23.200";
            // The size includes the NUL: "35.23.200" has 9 characters, so 10 bytes. Passing e.fmt
            // back answers in the format that was asked for.
            return DdeCreateDataHandle(dde.inst, text.c_str(), 10, 0, 0, e.fmt);
        }
        default: return 0;
        }
    };
    // Commands and printed lines are UTF-8, but the callback must receive the item as CP932 bytes,
    // which is why the expected value below is CP932.
    BusPeer peer({"connect PlennaPro Control", "poke busy x", "poke exit x", "request " + Cp932ToUtf8(CP932("緯度"))});
    EXPECT_TRUE(peer.Expect("connected"));
    EXPECT_TRUE(peer.Expect("result poke fail " + std::to_string(DMLERR_BUSY) + " " + std::to_string(DDE_FBUSY)));
    EXPECT_TRUE(peer.Expect("result poke ok"));
    EXPECT_TRUE(peer.Expect("result request 35.23.200"));
    ASSERT_EQ(dde.Of(XTYP_REQUEST).size(), 1u);
    EXPECT_EQ(dde.Of(XTYP_REQUEST)[0].s2, CP932("緯度"));
    // Index 1 is the second poke, "exit"; the busy one was recorded too. The recorded data comes
    // without its NUL.
    EXPECT_EQ(dde.Of(XTYP_POKE)[1].data, "x");
}

TEST(DdeTransactions, PokesAreRefusedWhenTheInstanceSaysSo)
{
    DdeRecorder dde;
    // The init command comes first because refusing pokes is set when the instance is created,
    // before it registers anything.
    BusPeer peer({"init failpokes", "register GPS", "serve GPS Position"});
    const HCONV conv = dde.Connect("GPS", "Position");
    ASSERT_NE(conv, 0u);
    const std::string text = "x";
    EXPECT_EQ(dde.Transact(conv, XTYP_POKE, "gpinfo", &text), 0u);
    EXPECT_EQ(DdeGetLastError(dde.inst), DMLERR_NOTPROCESSED);
    // Gathers what the peer has printed so far; without it a late "poke" line could be missed and
    // the check would pass too easily.
    ASSERT_TRUE(peer.Sync());
    for (const std::string& line : peer.Lines())
        EXPECT_FALSE(line.starts_with("poke")) << "the callback saw a refused poke";
}

// A text is at most 255 bytes and its NUL; a longer one is refused whole.
TEST(DdeTransactions, TextsOverTheLimitAreRefusedNotCut)
{
    DdeRecorder dde;
    BusPeer peer({"register GPS", "serve GPS Position"});
    const HCONV conv = dde.Connect("GPS", "Position");
    ASSERT_NE(conv, 0u);
    // The limit counts bytes, not characters: 127 katakana are 254 bytes, so one more letter fits
    // at 255, while a 128th katakana makes 256 and is refused.
    const std::string kana = "\x83\x41";  // one double-byte character
    std::string kana127;
    for (int i = 0; i < 127; ++i)
        kana127 += kana;
    struct Case {
        const char* name;
        std::string text;
        bool sent;
    };
    const Case cases[] = {
        {"255 bytes", std::string(255, 'a'), true},
        {"256 bytes", std::string(256, 'a'), false},
        {"127 double-byte characters and one byte", kana127 + "a", true},
        {"128 double-byte characters", kana127 + kana, false},
    };
    for (const Case& c : cases) {
        for (uint32_t type : {XTYP_EXECUTE, XTYP_POKE}) {
            const HDDEDATA result = dde.Transact(conv, type, type == XTYP_POKE ? "move" : "", &c.text);
            EXPECT_EQ(result != 0, c.sent) << c.name;
            if (!c.sent) {
                EXPECT_EQ(DdeGetLastError(dde.inst), DMLERR_INVALIDPARAMETER) << c.name;
            }
            const std::string seen = (type == XTYP_POKE ? "poke move " : "execute Position ") + Cp932ToUtf8(c.text);
            ASSERT_TRUE(peer.Sync());
            const auto& lines = peer.Lines();
            // Lines are kept over the whole test and each row's text is different, so the count
            // also notices a text that was delivered twice.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), seen), c.sent ? 1 : 0) << c.name;
        }
    }
    // The same limit holds when a handle is made directly: 256 bytes and the NUL are 257, and the
    // result is handle 0.
    EXPECT_EQ(DdeCreateDataHandle(dde.inst, std::string(256, 'a').c_str(), 257, 0, 0, DDE_CF_TEXT), 0u);

    // A server whose answer is too long answers nothing.
    peer.Send("answer long " + std::string(256, 'b'));
    ASSERT_TRUE(peer.Sync());
    EXPECT_EQ(dde.Transact(conv, XTYP_REQUEST, "long", nullptr), 0u);
}

// What arrives from the bus is checked before any callback sees it.
TEST(DdeTransactions, DamagedCallsFromTheBusNeverReachTheCallback)
{
    DdeRecorder dde;
    ASSERT_TRUE(dde.Register("PlennaPro"));
    // The call is asynchronous because the instance that must reply lives in this same process;
    // pumping lets it run while we wait.
    const auto send = [](QDBusConnection bus, const QDBusMessage& message) {
        QDBusPendingCall pending = bus.asyncCall(message);
        EXPECT_TRUE(PumpUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Calls go straight to the connection that owns the service's bus name. Building the messages
    // by hand bypasses the client functions, which would refuse an overlong text before sending
    // it.
    const QString owner = bus.interface()->serviceOwner(dde_detail::ServiceBusName("PlennaPro")).value();
    const auto method = [&](const char* name) {
        return QDBusMessage::createMethodCall(owner, dde_detail::kDdePath, dde_detail::kDdeInterface, name);
    };
    // The reply's first argument is the conversation number that later calls must pass. A reply
    // without a number there turns into 0 and stops the test.
    const uint conv = send(bus, method("Connect") << QByteArray("PlennaPro") << QByteArray("Control") << 77u)
                          .arguments().value(0).toUInt();
    ASSERT_NE(conv, 0u);

    struct Case {
        const char* name;
        uint32_t type;
        QByteArray item;
        QByteArray data;
        bool accepted;
    };
    // QByteArray("x", 2) takes the literal's NUL along, so the data in the item and type rows is
    // well formed and just the named part is at fault. A text of 255 bytes without a NUL still
    // fits once one is added.
    const Case cases[] = {
        {"execute of 256 bytes and NUL", XTYP_EXECUTE, "", QByteArray(256, 'a') + '\0', false},
        {"execute of 256 bytes without NUL", XTYP_EXECUTE, "", QByteArray(256, 'a'), false},
        {"execute of 255 bytes without NUL gets one", XTYP_EXECUTE, "", QByteArray(255, 'e'), true},
        {"poke of 300 bytes", XTYP_POKE, "move", QByteArray(300, 'p'), false},
        {"item of 256 bytes", XTYP_POKE, QByteArray(256, 'i'), QByteArray("x", 2), false},
        {"unknown transaction", 0x1234, "move", QByteArray("x", 2), false},
    };
    for (const Case& c : cases) {
        const QDBusMessage reply = send(bus, method("Transact") << conv << uint(c.type) << uint(DDE_CF_TEXT)
                                                                << c.item << c.data);
        // A refused transaction is still an ordinary reply, with DDE_FACK missing from its status.
        // A bus error is kept for a conversation the caller does not have, as further down.
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.name;
        EXPECT_EQ((reply.arguments().value(0).toUInt() & DDE_FACK) != 0, c.accepted) << c.name;
    }
    ASSERT_EQ(dde.Of(XTYP_EXECUTE).size(), 1u);
    EXPECT_EQ(dde.Of(XTYP_EXECUTE)[0].data, std::string(255, 'e'));
    EXPECT_TRUE(dde.Of(XTYP_POKE).empty());

    // Another connection cannot use that conversation.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "dde-test-other");
    // The text is one the conversation's owner could have sent, so the refusal can come only from
    // the caller being a different connection.
    const QDBusMessage refused = send(other, method("Transact") << conv << uint(XTYP_EXECUTE) << 0u
                                                                << QByteArray() << QByteArray("Close", 6));
    EXPECT_EQ(refused.errorName(), dde_detail::kNoConversationError);
    EXPECT_EQ(dde.Of(XTYP_EXECUTE).size(), 1u);
    // Qt keeps a named connection until it is dropped by name; a later connectToBus with this name
    // would otherwise get the old one.
    QDBusConnection::disconnectFromBus("dde-test-other");
}

TEST(DdeTransactions, OneCallTransactionsConnectTransactAndDisconnect)
{
    DdeRecorder dde;
    ASSERT_TRUE(dde.Register("PlennaPro"));
    // Everything except a connect or request gets DDE_FACK, advise starts included. A 0 for an
    // advise start therefore comes from the instance and not from this callback.
    dde.answer = [](const DdeEvent& e) -> HDDEDATA {
        if (e.type == XTYP_CONNECT)
            return e.s1 == "Control";
        if (e.type == XTYP_REQUEST)
            return 0;
        return DDE_FACK;
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString owner = bus.interface()->serviceOwner(dde_detail::ServiceBusName("PlennaPro")).value();
    // Makes one TransactOnce call and returns the status from the reply. An error reply would also
    // come out as 0, so the callers look at the recorded events as well.
    const auto once = [&](const char* topic, uint32_t type, const char* item, const QByteArray& data) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(owner, dde_detail::kDdePath, dde_detail::kDdeInterface, "TransactOnce");
        call << QByteArray("PlennaPro") << QByteArray(topic) << uint(type) << uint(DDE_CF_TEXT) << QByteArray(item)
             << data;
        QDBusPendingCall pending = bus.asyncCall(call);
        EXPECT_TRUE(PumpUntil([&] { return pending.isFinished(); }));
        return pending.reply().arguments().value(0).toUInt();
    };
    EXPECT_EQ(once("Control", XTYP_POKE, "add", QByteArray("1,2", 4)), uint(DDE_FACK));
    ASSERT_EQ(dde.Of(XTYP_POKE).size(), 1u);
    EXPECT_EQ(dde.Of(XTYP_POKE)[0].data, "1,2");
    ASSERT_EQ(dde.Of(XTYP_DISCONNECT).size(), 1u) << "the conversation ends with the call";

    // The callback still judges the topic; advise loops need a conversation.
    EXPECT_EQ(once("Other", XTYP_POKE, "add", QByteArray("x", 2)), 0u);
    EXPECT_EQ(once("Control", XTYP_ADVSTART, "gpinfo", QByteArray()), 0u);
    // Still the one poke from the first call: the refused topic ended that call at the connect,
    // before its poke could be delivered.
    EXPECT_EQ(dde.Of(XTYP_POKE).size(), 1u);
    EXPECT_TRUE(dde.Of(XTYP_ADVSTART).empty());
}

TEST(DdeAccess, OnlyTheTrustedUserReachesTheInstance)
{
    // Set to a user other than ours before the instance exists, so the peer, which runs under our
    // own user, counts as a stranger.
    dde_detail::SetTrustedUid(getuid() + 1);
    DdeRecorder dde;
    ASSERT_TRUE(dde.Register("PlennaPro"));
    BusPeer peer({"register GPS", "connect PlennaPro Control"});
    EXPECT_TRUE(peer.Expect("connect failed"));
    EXPECT_TRUE(peer.Sync());
    // Its server is not asked either.
    EXPECT_EQ(dde.Connect("GPS", "Position"), 0u);
    // The setting belongs to the whole process, so it is put back before the test ends; later
    // tests would otherwise shut out their own peers.
    dde_detail::SetTrustedUid(getuid());
    EXPECT_TRUE(dde.Of(XTYP_CONNECT).empty());
    EXPECT_TRUE(dde.Of(XTYP_REGISTER).empty());
    const auto& lines = peer.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("connect GPS"); }), 0);
}

}  // namespace
