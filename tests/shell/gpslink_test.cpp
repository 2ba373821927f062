// The main program's side of the GPS driver link: the texts it reads into
// the live list, and the conversation with a driver played by the DDE test
// peer on the private bus.
#include <gtest/gtest.h>

#include "mapdoc/markericons.h"
#include "mapdoc/movingobjects.h"
#include "platform/base/clock.h"
#include "platform/base/postcall.h"
#include "platform/text/cp932.h"
#include "shell/gpslink.h"
#include "tests/support/privatebus.h"

namespace {

class RecordingLinkHost : public CGpsLinkHost {
public:
    bool HasActiveView() const override { return view; }
    void CenterOn(int32_t x, int32_t y) override { calls.push_back("center " + Point(x, y)); }
    void CheckEntryWarning(int32_t x, int32_t y) override { calls.push_back("warning " + Point(x, y)); }
    void InvalidateObject(const CMarker& object) override
    {
        calls.push_back("invalidate " + Point(object.m_x, object.m_y));
    }
    void SearchMarkerChanged() override { calls.push_back("search marker"); }
    void MovingObjectChanged(CMarker* object, bool appended) override
    {
        calls.push_back(std::string(appended ? "appended " : "changed ") + object->m_name);
    }
    bool AutoFollow() const override { return follow; }

    static std::string Point(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

    bool view = false;
    bool follow = false;
    std::vector<std::string> calls;
};

// 2024-06-01 12:00:00 local time (TZ pinned by the test main).
const int64_t kNoonMs = int64_t(MakeTime32(2024, 6, 1, 12, 0, 0)) * 1000;

class GpsLinkTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        live.push_back(std::make_unique<CMarker>());
        live[0]->m_name = CP932("ﾃﾞﾌｫﾙﾄ移動体");
    }
    CMarker& AddUnit(const std::string& name, const std::string& phone)
    {
        live.push_back(std::make_unique<CMarker>());
        live.back()->m_name = name;
        live.back()->m_phone = phone;
        return *live.back();
    }

    ManualClock clock{kNoonMs};
    ScopedClock clockScope{clock};
    CMarkerArray live;
    RecordingLinkHost host;
    CGpsLink link{live, host};
};

TEST_F(GpsLinkTexts, PlainReceiverPositionsMoveTheDefaultObject)
{
    struct Case {
        const char* name;
        const char* text;
        int icon;
        uint16_t flags;
    };
    const Case cases[] = {
        {"Fix", "50314060:12834730:1:GPSDATA", kIconDefaultFix, kMarkerFixValid},
        {"NoFix", "50314060:12834730:0:GPSDATA", kIconDefaultNoFix, 0},
        {"OtherStateIsAFixWithTheNoFixIcon", "50314060:12834730:3:GPSDATA", kIconDefaultNoFix, kMarkerFixValid},
        {"EmptyUnitIdIsTheDefaultObject", "50314060:12834730:1://2/2024/6/1/9/5/0/0", kIconDefaultFix,
         kMarkerFixValid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        live[0]->RemoveAllDots();
        live[0]->m_label = "old";
        link.OnDriverText(c.text);
        const CMarker& object = *live[0];
        EXPECT_EQ(object.m_x, 50314060);
        EXPECT_EQ(object.m_y, 12834730);
        EXPECT_EQ(object.m_hIcon, MarkerIcon(c.icon));
        EXPECT_EQ(object.m_label, "");
        EXPECT_EQ(object.m_flags, c.flags);
        EXPECT_EQ(object.m_fixTime, kNoonMs / 1000);
        EXPECT_EQ(object.m_recvTime, 0) << "left unchanged";
        ASSERT_EQ(object.GetDotCount(), 1);
        EXPECT_EQ(object.GetDot(0)->m_flags, c.flags);
        EXPECT_EQ(live.size(), 1u);
    }
}

TEST_F(GpsLinkTexts, UnitRecordsUpdateTheFirstUnitWithThatPhone)
{
    CMarker& first = AddUnit(CP932("車両1"), "0312345678");
    CMarker& twin = AddUnit("twin", "0312345678");
    link.OnDriverText("50314060:12834730:1:" + CP932("名前") + "/0312345678/2/2024/6/1/21/35/19/0");
    EXPECT_EQ(first.m_x, 50314060);
    EXPECT_EQ(first.m_flags, kMarkerFixValid | 2);
    EXPECT_EQ(first.m_fixTime, MakeTime32(2024, 6, 1, 21, 35, 19));
    EXPECT_EQ(first.m_recvTime, kNoonMs / 1000);
    EXPECT_EQ(first.m_label, CP932("車両1") + "(21:35)");
    EXPECT_EQ(first.m_name, CP932("車両1")) << "the text's name is not taken";
    EXPECT_EQ(first.m_hIcon, MarkerIcon(kIconUnitLarge + 2));
    EXPECT_EQ(first.GetDotCount(), 1);
    EXPECT_EQ(twin.GetDotCount(), 0);
    EXPECT_EQ(live.size(), 3u);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"changed " + CP932("車両1")}));

    // The dialog changed phones meanwhile: the first unit with the phone is still the one.
    first.m_phone = "0399";
    link.OnDriverText("1:2:1:n/0312345678/2/2024/6/1/21/36/0/0");
    EXPECT_EQ(twin.GetDotCount(), 1);
    twin.m_phone = "0399";
    link.InvalidateIndex();
    link.OnDriverText("1:2:1:n/0399/2/2024/6/1/21/37/0/0");
    EXPECT_EQ(first.GetDotCount(), 2);
    EXPECT_EQ(twin.GetDotCount(), 1);
    EXPECT_EQ(live.size(), 3u);
}

TEST_F(GpsLinkTexts, UnknownUnitsAreAppendedWithAFreshId)
{
    CMarker& unit = AddUnit("A", "0311");
    const int32_t taken = unit.m_id;
    struct Case {
        const char* name;
        std::string idField;
        bool keepsTextId;
    };
    const Case cases[] = {
        {"DriverSendsZero", "0", false},
        {"TakenIdIsReplaced", std::to_string(taken), false},
        {"FreeIdIsKept", "777777", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string phone = "090" + std::to_string(n++);
        link.OnDriverText("1:2:0:new/" + phone + "/9/2024/6/1/8/4/0/" + c.idField);
        const CMarker& added = *live.back();
        EXPECT_EQ(added.m_phone, phone);
        EXPECT_EQ(added.m_name, "new");
        EXPECT_EQ(added.m_label, "new(08:04)");
        EXPECT_EQ(added.m_flags, 0) << "status 9 is stored as 0";
        EXPECT_EQ(added.m_hIcon, MarkerIcon(kIconUnitLarge));
        if (c.keepsTextId) {
            EXPECT_EQ(added.m_id, 777777);
        }
        for (size_t i = 0; i + 1 < live.size(); ++i)
            EXPECT_NE(live[i]->m_id, added.m_id);
        EXPECT_EQ(host.calls.back(), "appended new");
    }
    EXPECT_EQ(live.size(), 5u);
}

TEST_F(GpsLinkTexts, TheActiveViewWarnsRepaintsAndFollows)
{
    host.view = true;
    host.follow = true;
    live[0]->m_x = 5;
    live[0]->m_y = 6;
    link.OnDriverText("100:200:1:GPSDATA");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"warning 100,200", "invalidate 5,6", "invalidate 100,200",
                                                    "center 100,200", "changed " + CP932("ﾃﾞﾌｫﾙﾄ移動体")}));
}

TEST_F(GpsLinkTexts, ShowPositionSetsTheSearchMarkerOnlyWithAView)
{
    link.OnDriverText("100:200:2:" + CP932("車両1") + "(09:30)");
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(theSearchMarker.m_hIcon, nullptr);
    host.view = true;
    link.OnDriverText("100:200:2:" + CP932("車両1") + "(09:30)");
    EXPECT_EQ(theSearchMarker.m_label, CP932("車両1") + "(09:30)");
    EXPECT_EQ(theSearchMarker.m_x, 100);
    EXPECT_EQ(theSearchMarker.m_hIcon, MarkerIcon(kIconSearchMarker));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"search marker", "center 100,200"}));
    EXPECT_EQ(live[0]->GetDotCount(), 0);
    link.OnDriverText("1:2:2");
    EXPECT_EQ(theSearchMarker.m_label, "") << "a text that ends early";
    ClearMarker(theSearchMarker);
}

TEST_F(GpsLinkTexts, MalformedAndEarlyTextsAreHarmless)
{
    for (const char* text : {"", "abc", ":::", "1:2:1:/", "$GIVEMELIS"}) {
        SCOPED_TRACE(text);
        link.OnDriverText(text);
    }
    EXPECT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->GetDotCount(), 5);
    live.clear();
    link.OnDriverText("1:2:1:GPSDATA");
    link.OnDriverText("1:2:1:x/0311/1/2024/6/1/8/4/0/0");
    EXPECT_TRUE(live.empty()) << "texts before the lists exist are ignored";
}

TEST(GpsLinkTextsOut, ExecuteStrings)
{
    CMarker object;
    object.m_id = 12;
    object.m_name = CP932("車両");
    object.m_phone = "0399";
    EXPECT_EQ(gpslink::ListBeginText(2), "$B$,2");
    EXPECT_EQ(gpslink::ListMemberText(object), "$M$,12," + CP932("車両") + ",0399");
    EXPECT_EQ(gpslink::OperationText(0, object), "$X$,12");
    EXPECT_EQ(gpslink::OperationText(1, object), "$A$,12," + CP932("車両") + ",0399");
    EXPECT_EQ(gpslink::OperationText(2, object), "$C$,12," + CP932("車両") + ",0399");
    EXPECT_EQ(gpslink::OperationText(3, object), "$P$,12");
    EXPECT_EQ(gpslink::OperationText(4, object), "");
}

// The link on an instance of this process whose callback hands advise data
// and disconnects to it, as the main frame's does; the peer plays the driver.
class GpsLinkConversation : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivateBus();
        live.push_back(std::make_unique<CMarker>());
        auto callback = [this](uint32_t type, uint32_t, HCONV conv, HSZ, HSZ hsz2, HDDEDATA data, uintptr_t,
                               uintptr_t) -> HDDEDATA {
            switch (type) {
            case XTYP_ADVDATA:
                if (DdeQueryString(inst, hsz2) != "gpinfo")
                    return DDE_FNOTPROCESSED;
                received.push_back(DdeDataText(data));
                if (duringAdvise)
                    duringAdvise(DdeDataText(data));
                link.OnDriverText(DdeDataText(data));
                return DDE_FACK;
            case XTYP_DISCONNECT:
                link.OnDisconnect(conv);
                return 0;
            default:
                return 0;
            }
        };
        ASSERT_EQ(DdeInitialize(&inst, callback, APPCLASS_STANDARD), DMLERR_NO_ERROR);
        link.Attach(inst);
    }
    void TearDown() override
    {
        link.Attach(0);
        DdeUninitialize(inst);
    }
    CMarker& AddUnit(int32_t id, const std::string& name, const std::string& phone)
    {
        live.push_back(std::make_unique<CMarker>());
        live.back()->m_id = id;
        live.back()->m_name = name;
        live.back()->m_phone = phone;
        return *live.back();
    }
    static std::vector<std::string> DriverScript()
    {
        return {"serve GPS Position", "onadvstart gpinfo $GIVEMELIST", "register GPS"};
    }

    uint32_t inst = 0;
    CMarkerArray live;
    RecordingLinkHost host;
    CGpsLink link{live, host};
    std::vector<std::string> received;
    // Runs inside the callback, before the acknowledgement goes out.
    std::function<void(const std::string&)> duringAdvise;
};

TEST_F(GpsLinkConversation, WithoutADriverNothingConnects)
{
    EXPECT_EQ(link.Connect(), -1);
    EXPECT_FALSE(link.Connected());
    EXPECT_FALSE(link.Execute("Config"));
}

TEST_F(GpsLinkConversation, TheListRequestIsAnsweredExactly)
{
    struct Case {
        const char* name;
        int units;
        std::vector<std::string> executes;
    };
    const std::vector<Case> cases = {
        {"DefaultObjectOnly", 0, {"$B$,0", "$E$"}},
        {"TwoUnits",
         2,
         {"$B$,2", "$M$,11," + Cp932ToUtf8(CP932("車両1")) + ",0312345678", "$M$,12,B,0399", "$E$"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        live.resize(1);
        if (c.units) {
            AddUnit(11, CP932("車両1"), "0312345678");
            AddUnit(12, "B", "0399");
        }
        BusPeer driver(DriverScript());
        ASSERT_TRUE(driver.Expect("register ok"));
        ASSERT_EQ(link.Connect(), 0);
        EXPECT_TRUE(link.Connected());
        ASSERT_TRUE(driver.Expect("advstart gpinfo"));
        for (const std::string& text : c.executes)
            ASSERT_TRUE(driver.Expect("execute Position " + text));
        ASSERT_TRUE(driver.Sync());
        int executes = 0;
        for (const std::string& line : driver.Lines())
            executes += line.rfind("execute Position", 0) == 0;
        EXPECT_EQ(executes, static_cast<int>(c.executes.size()));
        EXPECT_EQ(received, (std::vector<std::string>{"$GIVEMELIST"}));
        received.clear();
        link.Disconnect();
        ASSERT_TRUE(driver.Expect("advstop gpinfo"));
    }
}

TEST_F(GpsLinkConversation, ChangesReachTheDriverAndItsDisconnectIsNoticed)
{
    AddUnit(21, "A", "0311");
    BusPeer driver(DriverScript());
    ASSERT_TRUE(driver.Expect("register ok"));
    ASSERT_EQ(link.Connect(), 0);
    ASSERT_TRUE(driver.Expect("execute Position $E$"));
    link.SendToGpsDriver(1, 21);
    link.SendToGpsDriver(2, 21);
    link.SendToGpsDriver(3, 21);
    link.SendToGpsDriver(0, 21);
    link.SendToGpsDriver(1, 999);  // no live object has it
    link.SendToGpsDriver(7, 21);
    EXPECT_TRUE(link.Execute("Config"));
    ASSERT_TRUE(driver.Expect("execute Position $A$,21,A,0311"));
    ASSERT_TRUE(driver.Expect("execute Position $C$,21,A,0311"));
    ASSERT_TRUE(driver.Expect("execute Position $P$,21"));
    ASSERT_TRUE(driver.Expect("execute Position $X$,21"));
    ASSERT_TRUE(driver.Expect("execute Position Config"));
    ASSERT_TRUE(driver.Sync());
    EXPECT_TRUE(driver.Unread().empty() || driver.Unread().front().rfind("execute", 0) != 0);
    driver.Send("exit");  // a driver that ends disconnects
    ASSERT_TRUE(PumpUntil([&] { return !link.Connected(); }));
}

TEST_F(GpsLinkConversation, ASecondConnectClosesTheReplacedConversation)
{
    BusPeer driver(DriverScript());
    ASSERT_TRUE(driver.Expect("register ok"));
    ASSERT_EQ(link.Connect(), 0);
    ASSERT_TRUE(driver.Expect("execute Position $E$"));
    const HCONV first = link.Conversation();
    ASSERT_EQ(link.Connect(), 0);
    EXPECT_NE(link.Conversation(), first);
    ASSERT_TRUE(driver.Expect("disconnect"));
    ASSERT_TRUE(driver.Expect("execute Position $E$"));
    driver.Send("post Position gpinfo 1:2:1:GPSDATA");
    ASSERT_TRUE(PumpUntil([&] { return live[0]->GetDotCount() > 0; }));
    ASSERT_TRUE(driver.Sync());
    RunPostedCalls();
    EXPECT_EQ(live[0]->GetDotCount(), 1) << "one advise loop, one point";
}

TEST_F(GpsLinkConversation, AHeldAcknowledgementCoalescesToTheNewestPosition)
{
    BusPeer driver(DriverScript());
    ASSERT_TRUE(driver.Expect("register ok"));
    ASSERT_EQ(link.Connect(), 0);
    ASSERT_TRUE(driver.Expect("execute Position $E$"));
    received.clear();
    // While the first position is unacknowledged the driver posts two more.
    duringAdvise = [&](const std::string& text) {
        if (text != "1:1:1:GPSDATA")
            return;
        driver.Send("post Position gpinfo 2:2:1:GPSDATA");
        driver.Send("post Position gpinfo 3:3:1:GPSDATA");
        ASSERT_TRUE(driver.Sync());
    };
    driver.Send("post Position gpinfo 1:1:1:GPSDATA");
    ASSERT_TRUE(PumpUntil([&] { return live[0]->m_x == 3; }));
    ASSERT_TRUE(driver.Sync());
    EXPECT_EQ(received, (std::vector<std::string>{"1:1:1:GPSDATA", "3:3:1:GPSDATA"}));
    EXPECT_EQ(live[0]->GetDotCount(), 2);
}

}  // namespace
