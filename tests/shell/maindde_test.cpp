// The control server with the DDE test peer as the database program.

#include "shell/maindde.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "mapdoc/ddecommands.h"
#include "mapdoc/drawobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/marker.h"
#include "mapdoc/movingobjects.h"
#include "mapdoc/tables/group.h"
#include "platform/text/cp932.h"
#include "tests/support/privatebus.h"

namespace {

void ClearCustomInfo()
{
    theSearchResultList.RemoveAll();
    while (!theCustomInfoList.IsEmpty())
        static_cast<CDrawObj*>(theCustomInfoList.RemoveHead())->Remove();
    theCustomInfoModified = false;
}

class MainDdeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivateBus();
        ClearCustomInfo();
        theGroupTable.SetDefaults();
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override
    {
        server_.Stop();
        ClearCustomInfo();
        theGroupTable.SetDefaults();
    }

    CDdeCommandHost host_;
    CDdeCommands commands_{host_};
    CMainDde server_{commands_};
};

TEST_F(MainDdeTest, ConnectNeedsTheExactServiceAndTopic)
{
    BusPeer peer({"connect plennapro Control", "connect PlennaPro control", "connect PlennaPro Control"});
    ASSERT_TRUE(peer.Expect("connect failed"));
    ASSERT_TRUE(peer.Expect("connect failed"));
    ASSERT_TRUE(peer.Expect("connected"));
}

TEST_F(MainDdeTest, PokesRunBeforeTheyAreAcknowledgedAndRequestsAnswer)
{
    {
        BusPeer peer({"connect PlennaPro Control", "poke ADD 35.23.200,139.45.300,a,grp", "poke add 0.0.0,0.0.0,b",
                      "poke other x"});
        ASSERT_TRUE(peer.Expect("connected"));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(peer.Expect("result poke ok"));
        // Acknowledged only after the commands ran.
        EXPECT_EQ(theCustomInfoList.GetCount(), 2);
        EXPECT_TRUE(theCustomInfoModified);
        EXPECT_GT(theGroupTable.FindName("grp"), 1);
    }
    commands_.Published().position = CPoint{50313000, 12740000};
    commands_.Published().action = "OPEN";
    BusPeer peer({"connect PlennaPro Control", "request " + Cp932ToUtf8(CP932("緯度")), "request ACTION",
                  "request nothing", "poke delete 35.23.200,139.45.300,a"});
    ASSERT_TRUE(peer.Expect("connected"));
    ASSERT_TRUE(peer.Expect("result request 35.23.200"));
    ASSERT_TRUE(peer.Expect("result request OPEN"));
    ASSERT_TRUE(peer.Expect("result request fail 16393 0"));
    ASSERT_TRUE(peer.Expect("result poke ok"));
    ASSERT_EQ(theCustomInfoList.GetCount(), 1);
    EXPECT_EQ(static_cast<CDrawObj*>(theCustomInfoList.GetHead())->m_name, "b");
}

// A frame that connects the search program when it registers and reaches
// the database program through the same instance.
class RecordingFrame : public CDdeCommandHost, public CMainDdeHost {
public:
    bool HasActiveView() const override { return true; }
    void CenterOn(CPoint point) override { centred.push_back(point); }
    bool ExecuteAccess(const std::string& text) override { return dde.ExecuteAccess(text); }
    void OnDdeConnect(int code) override
    {
        connects.push_back(code);
        if (code == 0)
            dde.ConnectSearchProgram();
    }
    void OnDriverText(const std::string& text) override { driverTexts.push_back(text); }

    CDdeCommands commands{*this};
    CMainDde dde{commands, *this};
    std::vector<CPoint> centred;
    std::vector<int> connects;
    std::vector<std::string> driverTexts;
};

TEST(MainDdeRoles, SearchResultsAndDriverTextsArriveAsAdviseData)
{
    UsePrivateBus();
    RecordingFrame frame;
    ASSERT_TRUE(frame.dde.Start());
    BusPeer peer({"serve NARDEX Position", "register NARDEX"});
    ASSERT_TRUE(PumpUntil([&] { return frame.dde.SearchConversation() != 0; }));
    EXPECT_EQ(frame.connects, std::vector<int>{0});
    ASSERT_TRUE(peer.Expect("advstart formd"));

    peer.Send("post Position formd 12740000:50313000:1 -" + Cp932ToUtf8(CP932("東京駅")));
    ASSERT_TRUE(PumpUntil([&] { return !frame.centred.empty(); }));
    EXPECT_EQ(frame.centred.front(), (CPoint{12740000, 50313000}));
    EXPECT_EQ(theSearchMarker.m_label, CP932("東京駅"));

    // The driver's item goes to the frame, whatever the conversation; any
    // other item is not processed.
    for (const char* name : {"gpinfo", "other"}) {
        const HSZ item = DdeCreateStringHandle(frame.dde.Instance(), name);
        ASSERT_TRUE(DdeClientTransaction(nullptr, 0, frame.dde.SearchConversation(), item, DDE_CF_TEXT,
                                         XTYP_ADVSTART | XTYPF_ACKREQ, 3000, nullptr));
        DdeFreeStringHandle(frame.dde.Instance(), item);
    }
    peer.Send("post Position gpinfo 1:2:3:GPSDATA");
    peer.Send("post Position other 1:2");
    ASSERT_TRUE(PumpUntil([&] { return !frame.driverTexts.empty(); }));
    EXPECT_EQ(frame.driverTexts, std::vector<std::string>{"1:2:3:GPSDATA"});
    EXPECT_EQ(frame.centred.size(), 1u);

    // The program ending clears the conversation.
    peer.Kill();
    ASSERT_TRUE(PumpUntil([&] { return frame.dde.SearchConversation() == 0; }));
}

TEST(MainDdeRoles, KeepThenMoveSendsOnePlennaActionAndTheDatabaseReadsBothPoints)
{
    UsePrivateBus();
    RecordingFrame frame;
    ASSERT_TRUE(frame.dde.Start());
    // Without the database program nothing is sent.
    const CPoint moved{50313000, 12740000};
    EXPECT_FALSE(frame.commands.NotifyAccessAction("OPEN", &moved, nullptr, nullptr));

    BusPeer database({"serve MSAccess System", "register MSAccess"});
    ASSERT_TRUE(PumpUntil([&] {
        return std::find(frame.connects.begin(), frame.connects.end(), 2) != frame.connects.end();
    }));
    const CPoint old{50312000, 12739000};
    const std::string title = "a";
    EXPECT_TRUE(frame.commands.NotifyAccessAction("KEEP", &moved, &title, &old));
    EXPECT_TRUE(frame.commands.NotifyAccessAction("MOVE", nullptr, nullptr, nullptr));
    ASSERT_TRUE(database.Expect("connect MSAccess System accepted"));
    ASSERT_TRUE(database.Expect("execute System PlennaAction"));

    BusPeer reader({"connect PlennaPro Control", "request " + Cp932ToUtf8(CP932("緯度")),
                    "request " + Cp932ToUtf8(CP932("緯度２")), "request " + Cp932ToUtf8(CP932("緯度２")),
                    "request " + Cp932ToUtf8(CP932("経度２")), "request action"});
    ASSERT_TRUE(reader.Expect("connected"));
    ASSERT_TRUE(reader.Expect("result request 35.23.200"));
    ASSERT_TRUE(reader.Expect("result request 35.23.100"));
    ASSERT_TRUE(reader.Expect("result request 0.00.000"));
    ASSERT_TRUE(reader.Expect("result request 139.45.200"));
    ASSERT_TRUE(reader.Expect("result request MOVE"));
    // A second MOVE without a new KEEP sends nothing.
    EXPECT_FALSE(frame.commands.NotifyAccessAction("MOVE", nullptr, nullptr, nullptr));
    ASSERT_TRUE(database.Sync());
    for (const std::string& line : database.Unread())
        EXPECT_EQ(line.rfind("execute System", 0), std::string::npos) << line;
}

TEST_F(MainDdeTest, OtherUsersCannotReachTheServer)
{
    dde_detail::SetTrustedUid(getuid() + 1);
    BusPeer peer({"connect PlennaPro Control"});
    const bool refused = peer.Expect("connect failed");
    dde_detail::SetTrustedUid(getuid());
    EXPECT_TRUE(refused);
}

}  // namespace
