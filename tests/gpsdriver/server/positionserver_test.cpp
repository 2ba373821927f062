/*
 * Runs the driver's DDE server and core inside the test program and drives them from a peer
 * process over a private bus. The peer's execute texts reach the core through the server's
 * callback; the core then changes its unit list or calls the hooks, which only record names. In
 * the other direction, positions given to the core come back to the peer as advise data. Because
 * the peer answers asynchronously, the tests wait for its output lines or pump events until the
 * expected state appears.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "gpsdriver/gpsdrivercore.h"
#include "gpsdriver/server/positionserver.h"
#include "platform/base/clock.h"
#include "platform/text/cp932.h"
#include "tests/support/privatebus.h"

namespace {

class RecordingHooks : public DriverHooks {
public:
    void ShowConfig() override { calls.push_back("ShowConfig"); }
    void RecalcSchedule() override { calls.push_back("RecalcSchedule"); }
    void CloseDriver() override { calls.push_back("Close"); }
    std::vector<std::string> calls;
};

// The driver's server and core in this process, the DDE test peer as the
// main program in another, on this test program's private bus.
class PositionServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivateBus();
        ASSERT_TRUE(server.Start());
    }

    // A valid position at 35 39 07.3 N, 139 45 40.6 E.
    static GpsRecord Record(const std::string& unitId)
    {
        GpsRecord r;
        r.latDeg = 35, r.latMin = 39, r.latSec = 7, r.latTenth = 3;
        r.lonDeg = 139, r.lonMin = 45, r.lonSec = 40, r.lonTenth = 6;
        r.year = 2024, r.month = 6, r.day = 1, r.hour = 21, r.minute = 35, r.second = 19;
        r.unitId = unitId;
        r.status = 2;
        r.hasPosition = true;
        return r;
    }

    // Declaration order matters: the core is built last, from the server and the hooks, and is
    // destroyed first. The server's callback names the core before it exists, which works because
    // the lambda reads it only when a command arrives.
    RecordingHooks hooks;
    CPositionServer server{[this](DdeCode code, const std::string& text) { core.OnDdeCommand(code, text); }};
    CGpsDriverCore core{server, hooks};
};

TEST_F(PositionServerTest, ConnectNeedsTheExactServiceAndTopic)
{
    BusPeer peer({"connect gps Position", "connect GPS position", "connect GPS Position"});
    ASSERT_TRUE(peer.Expect("connect failed"));
    ASSERT_TRUE(peer.Expect("connect failed"));
    ASSERT_TRUE(peer.Expect("connected"));
}

TEST_F(PositionServerTest, AdviseStartAsksForTheListAndTheReplyReplacesIt)
{
    core.model = 0;
    BusPeer peer({"connect GPS Position", "request gpinfo", "advstart other", "advstart gpinfo"});
    ASSERT_TRUE(peer.Expect("connected"));
    ASSERT_TRUE(peer.Expect("result request ")) << "empty before the first advise start";
    ASSERT_TRUE(peer.Expect("result advstart fail 16393 0")) << "only gpinfo";
    ASSERT_TRUE(peer.Expect("result advstart ok"));
    ASSERT_TRUE(peer.Expect("advdata gpinfo $GIVEMELIST"));

    // The list arrives as a begin line with the count 2, one line per unit with client id, name
    // and phone, and an end line. Names travel as UTF-8 and are stored as CP932. The schedule is
    // recalculated once for the whole list.
    for (const std::string& text : {std::string("$B$,2"), "$M$,11," + Cp932ToUtf8(CP932("車両1")) + ",0312345678",
                                    std::string("$M$,12,B,0399"), std::string("$E$")})
        peer.Send("execute " + text);
    ASSERT_TRUE(peer.Sync());
    ASSERT_TRUE(PumpUntil([&] { return core.list.size() == 2; }));
    EXPECT_EQ(core.list[0]->number, 1);
    EXPECT_EQ(core.list[0]->name, CP932("車両1"));
    EXPECT_EQ(core.list[0]->clientId, 11);
    EXPECT_EQ(core.list[1]->number, 2);
    EXPECT_EQ(core.list[1]->phone, "0399");
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"RecalcSchedule"}));

    // The unit id equals the first unit's phone, so the text carries that unit's name and details.
    // Coordinates are hundredths of an arc second, longitude first: (139*3600 + 45*60 + 40.6) *
    // 100 = 50314060 and (35*3600 + 39*60 + 7.3) * 100 = 12834730.
    GpsRecord unit = Record("0312345678");
    ASSERT_TRUE(core.OnGpsData(1, unit));
    ASSERT_TRUE(peer.Expect("advdata gpinfo 50314060:12834730:1:" + Cp932ToUtf8(CP932("車両1")) +
                            "/0312345678/2/2024/6/1/21/35/19/0"));
    // Without a unit id the item ends in plain GPSDATA, and a later request returns the last
    // advised text.
    GpsRecord plain = Record("");
    ASSERT_TRUE(core.OnGpsData(1, plain));
    ASSERT_TRUE(peer.Expect("advdata gpinfo 50314060:12834730:1:GPSDATA"));
    peer.Send("request gpinfo");
    ASSERT_TRUE(peer.Expect("result request 50314060:12834730:1:GPSDATA"));
}

TEST_F(PositionServerTest, ConfigShowsAndUnknownExecutesClose)
{
    BusPeer peer({"connect GPS Position", "execute Config", "execute $Z$,1", "execute Close"});
    ASSERT_TRUE(peer.Expect("connected"));
    ASSERT_TRUE(peer.Sync());
    ASSERT_TRUE(PumpUntil([&] { return hooks.calls.size() == 3; }));
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"ShowConfig", "Close", "Close"}));
}

TEST_F(PositionServerTest, PokesAreRefused)
{
    BusPeer peer({"connect GPS Position", "poke gpinfo x"});
    ASSERT_TRUE(peer.Expect("connected"));
    ASSERT_TRUE(peer.Sync());
    // The result is searched for by prefix among all the peer's lines, so the test does not depend
    // on the error numbers after it.
    bool refused = false;
    for (const std::string& line : peer.Lines())
        refused = refused || line.rfind("result poke fail", 0) == 0;
    EXPECT_TRUE(refused);
}

TEST_F(PositionServerTest, OtherUsersCannotReachTheServer)
{
    // The peer runs under the test's own user, so expecting a uid one higher makes it look like
    // another user. The result is kept in a variable and checked only after the uid is restored;
    // an early return would leave the later tests refused.
    dde_detail::SetTrustedUid(getuid() + 1);
    BusPeer peer({"connect GPS Position"});
    bool refused = peer.Expect("connect failed");
    dde_detail::SetTrustedUid(getuid());
    EXPECT_TRUE(refused);
}

}  // namespace
