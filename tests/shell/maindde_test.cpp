// The control server with the DDE test peer as the database program.

#include "shell/maindde.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "mapdoc/ddecommands.h"
#include "mapdoc/drawobj.h"
#include "mapdoc/mapobjects.h"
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

TEST_F(MainDdeTest, OtherUsersCannotReachTheServer)
{
    dde_detail::SetTrustedUid(getuid() + 1);
    BusPeer peer({"connect PlennaPro Control"});
    const bool refused = peer.Expect("connect failed");
    dde_detail::SetTrustedUid(getuid());
    EXPECT_TRUE(refused);
}

}  // namespace
