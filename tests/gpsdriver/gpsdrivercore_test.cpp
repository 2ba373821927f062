/*
 * Feeds CGpsDriverCore with DDE commands and hand-filled GPS records, then compares everything it
 * sends out with expected lists of strings. Commands enter through Execute and change the unit
 * list, while records enter through OnGpsData and end as published position texts. The two
 * recording classes stand in for the outside world and keep calls in order, so both the content
 * and the sequence are checked. Each test starts with a new core and an empty list, and some clear
 * a log halfway so that setup calls do not count.
 */
#include <gtest/gtest.h>

#include "gpsdriver/gpsdrivercore.h"
#include "platform/base/clock.h"
#include "platform/text/cp932.h"

namespace {

constexpr int64_t kNoonUtc = 1717243200000;

class RecordingPublisher : public ItemPublisher {
public:
    void Publish(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// All hooks write to one log, so the order between different hooks can be checked. The unit's name
// is copied during the call, because a unit passed to UnitRemoving may be gone by the time the log
// is compared.
class RecordingHooks : public DriverHooks {
public:
    void ShowConfig() override { calls.push_back("ShowConfig"); }
    void EditMobile(CMobile* unit) override { calls.push_back("Edit " + unit->name); }
    void RecalcSchedule() override { calls.push_back("RecalcSchedule"); }
    void RefillList() override { calls.push_back("RefillList"); }
    void AppendRow(CMobile* unit) override { calls.push_back("AppendRow " + unit->name); }
    void UnitRemoving(CMobile* unit) override { calls.push_back("Removing " + unit->name); }
    void MobilePolled(CMobile* unit) override { calls.push_back("Polled " + unit->name); }
    void CloseDriver() override { calls.push_back("Close"); }
    std::vector<std::string> calls;
};

class DriverCoreTest : public ::testing::Test {
protected:
    DriverCoreTest() : scoped_(clock_), core_(publisher_, hooks_) {}

    // The core gets the code worked out from the text and also the whole text, from which it still
    // has to read the fields after the command.
    void Execute(const std::string& text) { core_.OnDdeCommand(ExecuteCode(text), text); }
    // Joins number and name, so one comparison covers order, numbering and names together.
    std::vector<std::string> Numbered() const
    {
        std::vector<std::string> out;
        for (const auto& u : core_.list)
            out.push_back(std::to_string(u->number) + " " + u->name);
        return out;
    }
    // A valid position at 35 39 07.3 N, 139 45 40.6 E.
    static GpsRecord Record(const std::string& unitId, int status = 3, int noFix = 0)
    {
        // The fields are filled directly, without the parser. In hundredths of a second the
        // position is (139*3600 + 45*60 + 40.6) * 100 = 50314060 and (35*3600 + 39*60 + 7.3) * 100
        // = 12834730, the numbers the published texts show.
        GpsRecord r;
        r.latDeg = 35, r.latMin = 39, r.latSec = 7, r.latTenth = 3;
        r.lonDeg = 139, r.lonMin = 45, r.lonSec = 40, r.lonTenth = 6;
        r.year = 2024, r.month = 6, r.day = 1, r.hour = 21, r.minute = 35, r.second = 19;
        r.unitId = unitId;
        r.status = status;
        r.noFix = static_cast<int16_t>(noFix);
        r.hasPosition = true;
        return r;
    }

    // The declaration order matters: members are built from top to bottom, so the manual clock is
    // in force and the publisher and hooks exist before the core takes references to them. The
    // core is destroyed first for the same reason.
    ManualClock clock_{kNoonUtc};
    ScopedClock scoped_;
    RecordingPublisher publisher_;
    RecordingHooks hooks_;
    CGpsDriverCore core_;
};

TEST_F(DriverCoreTest, AdviseStartAsksForTheList)
{
    core_.OnDdeCommand(kDdeAdviseStart, "");
    EXPECT_EQ(publisher_.texts, (std::vector<std::string>{"$GIVEMELIST"}));
}

TEST_F(DriverCoreTest, ListReplyReplacesTheListWithItsNumbering)
{
    Execute("$A$,1,Old1,0311");
    Execute("$A$,2,Old2,0312");
    // These values are set by hand so that the later checks can tell a carried-over unit from a
    // newly made one, which would not have them.
    core_.list[1]->statusText = "2:2";
    core_.list[1]->fixedCallTime = 480;
    core_.list[1]->noPolling = 1;
    hooks_.calls.clear();

    // With two old units, New1 gets 0 + 2 + 1 = 3, Old2 keeps 2, and New3 gets 2 + 2 + 1 = 5
    // because Old2 counts as staged. Numbers can therefore have gaps and need not rise along the
    // list.
    Execute("$B$,3");
    Execute("$M$,11,New1,0321");
    Execute("$M$,12,Old2,0312");
    Execute("$M$,13,New3,0323");
    EXPECT_EQ(core_.list.size(), 2u) << "staged units wait for $E$";
    Execute("$E$");
    // New units: staged so far + 2 + 1; a unit matching an old one by name and
    // phone keeps its number, status text, fixed call time and no-polling flag.
    EXPECT_EQ(Numbered(), (std::vector<std::string>{"3 New1", "2 Old2", "5 New3"}));
    EXPECT_EQ(core_.list[1]->clientId, 12);
    EXPECT_EQ(core_.list[1]->statusText, "2:2");
    EXPECT_EQ(core_.list[1]->fixedCallTime, 480);
    EXPECT_EQ(core_.list[1]->noPolling, 1);
    EXPECT_TRUE(core_.staging.empty());
    // Old2 is announced as removed as well, although its number and state live on in the new list.
    // The schedule is recalculated once, after the last removal.
    EXPECT_EQ(hooks_.calls, (std::vector<std::string>{"Removing Old1", "Removing Old2", "RecalcSchedule"}));

    // $B$ drops what was staged before.
    Execute("$B$,1");
    // X must leave no trace: Y gets 0 staged + 3 listed + 1 = 4, where a surviving X would have
    // made it 5.
    Execute("$M$,21,X,1");
    Execute("$B$,1");
    Execute("$M$,22,Y,2");
    Execute("$E$");
    EXPECT_EQ(Numbered(), (std::vector<std::string>{"4 Y"}));
}

TEST_F(DriverCoreTest, ChangesByClientId)
{
    Execute("$A$,7,A,0311");
    Execute("$A$,8,B,0312");
    Execute("$A$,9,C,0313");
    // The 8 is the client id, not the unit's number, which is 2 here. Both name and phone are
    // replaced in place.
    Execute("$C$,8,B2,0399");
    EXPECT_EQ(core_.list[1]->name, "B2");
    EXPECT_EQ(core_.list[1]->phone, "0399");
    Execute("$P$,9");
    // Removing closes the gap, so C moves from number 3 to 2. The hook still sees the name B2, so
    // it runs while the unit exists.
    Execute("$X$,8");
    EXPECT_EQ(Numbered(), (std::vector<std::string>{"1 A", "2 C"}));
    // Unknown client ids change nothing.
    Execute("$X$,99");
    Execute("$C$,99,Z,1");
    Execute("$P$,99");
    EXPECT_EQ(Numbered(), (std::vector<std::string>{"1 A", "2 C"}));
    EXPECT_EQ(hooks_.calls, (std::vector<std::string>{"AppendRow A", "AppendRow B", "AppendRow C", "RecalcSchedule",
                                                      "Edit C", "Removing B2", "RefillList"}));
}

TEST_F(DriverCoreTest, ConfigAndUnknownExecutes)
{
    Execute("Config");
    // A command the core does not know ends in CloseDriver just as Close does, which is why the
    // log holds Close twice.
    Execute("$Q$,1");
    Execute("Close");
    EXPECT_EQ(hooks_.calls, (std::vector<std::string>{"ShowConfig", "Close", "Close"}));
}

TEST_F(DriverCoreTest, PositionsArePublishedInTheirForms)
{
    // Model 0 publishes the position without a datum shift, so the expected numbers follow
    // directly from the record's degrees, minutes and seconds.
    core_.model = 0;
    Execute("$A$,1," + CP932("車両1") + ",0312345678");
    hooks_.calls.clear();

    GpsRecord unit = Record("0312345678");
    ASSERT_TRUE(core_.OnGpsData(1, unit));
    // With noFix set the record is still accepted and published, and only the third field turns
    // from 1 to 0.
    GpsRecord lost = Record("0312345678", 3, 1);
    ASSERT_TRUE(core_.OnGpsData(1, lost));
    GpsRecord plain = Record("");
    ASSERT_TRUE(core_.OnGpsData(1, plain));
    // A unit id that matches no phone in the list gives the same anonymous GPSDATA text as an
    // empty id, and neither reaches the MobilePolled hook.
    GpsRecord stranger = Record("0999");
    ASSERT_TRUE(core_.OnGpsData(1, stranger));
    const std::string tail = "/0312345678/3/2024/6/1/21/35/19/0";
    EXPECT_EQ(publisher_.texts, (std::vector<std::string>{
                                    "50314060:12834730:1:" + CP932("車両1") + tail,
                                    "50314060:12834730:0:" + CP932("車両1") + tail,
                                    "50314060:12834730:1:GPSDATA",
                                    "50314060:12834730:1:GPSDATA",
                                }));
    CMobile& reported = *core_.list[0];
    EXPECT_EQ(reported.statusText, "3:3");
    // The time is kept as minutes since midnight, so 21:35 becomes 1295.
    EXPECT_EQ(reported.lastCommTime, 21 * 60 + 35);
    ASSERT_NE(reported.GetLatestPoint(), nullptr);
    EXPECT_EQ(reported.GetLatestPoint()->longitude, 50314060);
    EXPECT_EQ(hooks_.calls, (std::vector<std::string>{"Polled " + CP932("車両1"), "Polled " + CP932("車両1")}));

    publisher_.texts.clear();
    // A waiting record and a record passed with valid 0 are both refused, and nothing is published
    // for either.
    GpsRecord waiting;
    waiting.waiting = 1;
    EXPECT_FALSE(core_.OnGpsData(0, waiting));
    GpsRecord invalid = Record("");
    EXPECT_FALSE(core_.OnGpsData(0, invalid));
    EXPECT_TRUE(publisher_.texts.empty());

    // The stored point is published again with 2 as the third field and its time in brackets after
    // the name. A unit without points gives false instead.
    ASSERT_TRUE(core_.OnMoveToLatest(&reported));
    EXPECT_EQ(publisher_.texts.back(), "50314060:12834730:2:" + CP932("車両1") + "(21:35)");
    CMobile pointless;
    EXPECT_FALSE(core_.OnMoveToLatest(&pointless));
}

TEST_F(DriverCoreTest, ModelsDecideTheDatumShift)
{
    struct Case {
        int model;
        int datumFlag;
        bool shifted;
    };
    // Only model 2 is tried with both flags, since there the record's own datum flag decides.
    // Models 1, 3 and 5 shift even with the flag at 0.
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {2, 0, false}, {2, 1, true}, {3, 0, true},
                          {4, 0, false}, {5, 0, true}, {6, 0, false}, {7, 0, false}, {8, 0, false}};
    for (const Case& c : cases) {
        // The trace number joins both inputs, so 21 means model 2 with flag 1.
        SCOPED_TRACE(c.model * 10 + c.datumFlag);
        core_.model = c.model;
        // Every case needs a new record, because OnGpsData writes the shifted position back into
        // it and a reused one would carry the shift into the next case.
        GpsRecord r = Record("");
        r.datum = c.datumFlag;
        ASSERT_TRUE(core_.OnGpsData(1, r));
        bool shifted = publisher_.texts.back() != "50314060:12834730:1:GPSDATA";
        EXPECT_EQ(shifted, c.shifted);
        // The record shows the published position.
        EXPECT_EQ(publisher_.texts.back(), GpsDataText(r.Longitude(), r.Latitude(), 1));
    }
}

}  // namespace
