// The moving-object day logs, the template, the hourly work of edition 1
// and imported track files, on a program folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "mapdoc/markerlog.h"
#include "platform/base/files.h"
#include "platform/text/cp932.h"
#include "shell/movingobjectlogs.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testbytes.h"

namespace fs = std::filesystem;

namespace {

// Opened as binary so that the bytes and the CR LF pairs arrive unchanged. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Four bytes, the lowest first: 0x01020304 is stored as 04 03 02 01.
std::string U32(uint32_t v) { return Bytes({int(v), int(v >> 8), int(v >> 16), int(v >> 24)}); }
// One byte of length and then the text. The length counts bytes, not characters, and this form
// serves short texts only.
std::string Str(const std::string& s) { return Bytes({int(s.size())}) + s; }

class MovingObjectLogsTest : public ::testing::Test {
protected:
    CMovingObjectLogs& Logs(int edition)
    {
        // A further call stands for a new start of the program: the folder and the lists stay,
        // while the former logs object is destroyed. A reference from an earlier call must not be
        // used afterwards.
        logs = std::make_unique<CMovingObjectLogs>(lists, folder.Path(), edition);
        return *logs;
    }
    // A unit with one point at (x, y).
    CMarker& AddUnit(const std::string& name, int32_t x, int32_t y, Time32 t)
    {
        // Each object is allocated on its own, so the returned reference survives a growing list.
        // It ends when the object is removed, as Shutdown does by emptying the live list.
        lists.live.push_back(std::make_unique<CMarker>());
        CMarker& m = *lists.live.back();
        m.m_name = name;
        m.m_phone = "0311";
        m.m_x = x;
        m.m_y = y;
        m.m_fixTime = m.m_recvTime = t;
        m.m_flags = kMarkerFixValid | 1;
        m.AddCurrentAsDot();
        return m;
    }
    int Lines(const std::string& path) const
    {
        const std::string text = ReadAll(path);
        int n = 0;
        // Counts CR LF pairs, so a last line without an end would not be counted. Moving on by 2
        // steps over the pair just found.
        for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
            ++n;
        return n;
    }

    // The folder and the lists are declared before the logs that work on them, so they are
    // destroyed after them.
    TempFolder folder;
    CMovingObjectLists lists;
    std::unique_ptr<CMovingObjectLogs> logs;
};

TEST_F(MovingObjectLogsTest, FirstStartMakesTheFoldersAndTheDefaultObject)
{
    CMovingObjectLogs& l = Logs(1);
    l.Init(MakeTime32(2024, 6, 1, 9, 0, 0));
    EXPECT_TRUE(fs::is_directory(folder.File("MobileLog")));
    EXPECT_TRUE(fs::is_directory(folder.File("TextLog")));
    EXPECT_TRUE(l.ListLogs().empty());
    ASSERT_EQ(lists.live.size(), 1u);
    EXPECT_EQ(lists.live[0]->m_name, CP932("ﾃﾞﾌｫﾙﾄ移動体"));
    EXPECT_EQ(lists.live[0]->m_phone, "");
    EXPECT_EQ(lists.live[0]->GetDotCount(), 0);
    EXPECT_EQ(lists.live[0]->m_selected, 0);
    // The second start uses the same lists, in which the default object already stands.
    Logs(0).Init(MakeTime32(2024, 6, 1, 9, 0, 0));
    EXPECT_EQ(lists.live.size(), 1u) << "the live list is loaded anew, not appended to";
}

TEST_F(MovingObjectLogsTest, TheComboListsStoredLogsButTodaysAndTheTemplate)
{
    fs::create_directories(folder.File("MobileLog"));
    for (const char* name : {"log2000_01_02.mbd", "mylog.mbd", "template.mbd", "log2024_06_01.mbd", "other.txt"})
        ASSERT_TRUE(WriteFileAtomic(folder.File(std::string("MobileLog/") + name), U32(0)));
    CMovingObjectLogs& l = Logs(0);
    // The date given to Init decides which log is today's and is left out of the list; on another
    // day log2024_06_01 would not be that file.
    l.Init(MakeTime32(2024, 6, 1, 9, 0, 0));
    const std::vector<LogComboEntry> entries = l.ListLogs();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, CP932("2000年1月2日のログ"));
    EXPECT_EQ(entries[0].file, "log2000_01_02.mbd");
    EXPECT_EQ(entries[1].text, "mylog");
    EXPECT_EQ(entries[1].file, "mylog.mbd");
    // This name has 11 characters, while the form with two digits for month and day has 13. It is
    // therefore shown as it is.
    EXPECT_EQ(LogEntryText("log2000_1_2"), "log2000_1_2") << "13 characters only";
}

TEST_F(MovingObjectLogsTest, ShutdownWritesTheDayLogOnlyWithPointsAndAlwaysTheTemplate)
{
    const Time32 day = MakeTime32(2024, 6, 1, 9, 0, 0);
    CMovingObjectLogs& l = Logs(0);
    l.Init(day);
    // A value whose four bytes differ shows both that the reception time is kept in the template
    // and in which order its bytes are written.
    lists.live[0]->m_recvTime = 0x01020304;
    l.Shutdown();
    // The default object is the only one and has no points, so no day log is written.
    EXPECT_FALSE(fs::exists(folder.File("MobileLog/log2024_06_01.mbd")));
    EXPECT_TRUE(lists.live.empty());
    // Count 1; name, phone, label; x, y, positioning time 0; reception time kept; reserved, flags; no points.
    const std::string expected = U32(1) + Str(CP932("ﾃﾞﾌｫﾙﾄ移動体")) + Str("") + Str("") + U32(0) + U32(0) + U32(0) +
                                 U32(0x01020304) + Bytes({0, 0, 0, 0}) + U32(0);
    EXPECT_EQ(ReadAll(folder.File("MobileLog/template.mbd")), expected);

    // The template is the live list of the next start when today's log is missing.
    Logs(0).Init(day);
    // The object comes from the template this time, so it carries the reception time set above.
    // The expected bytes can therefore be used again below.
    ASSERT_EQ(lists.live.size(), 1u);
    AddUnit("A", 360000, 720000, day + 60);
    logs->Shutdown();
    const std::string log = ReadAll(folder.File("MobileLog/log2024_06_01.mbd"));
    // The object's current values come first, then the number of points, then each point in the
    // same layout without texts. The 9 is kMarkerFixValid | 1 with its low byte first.
    const std::string unit = Str("A") + Str("0311") + Str("") + U32(360000) + U32(720000) + U32(day + 60) +
                             U32(day + 60) + Bytes({0, 0, 9, 0}) + U32(1) + U32(360000) + U32(720000) +
                             U32(day + 60) + U32(day + 60) + Bytes({0, 0, 9, 0});
    // The first four bytes of the template are its own count of 1. They are dropped and the count
    // of 2 is put in front.
    EXPECT_EQ(log, U32(2) + expected.substr(4) + unit);
}

TEST_F(MovingObjectLogsTest, HourlyWorkRunsOnceEachHourEvenWhenMinuteZeroIsMissed)
{
    const Time32 start = MakeTime32(2024, 6, 1, 10, 30, 0);
    CMovingObjectLogs& l = Logs(1);
    l.Init(start);
    AddUnit("A", 1, 2, start);
    std::vector<std::string> status;
    const auto record = [&](const std::string& s) { status.push_back(s); };
    // 10:31 is still in the hour in which the logs were started, so nothing is saved.
    EXPECT_FALSE(l.OnTimer(start + 60, record));
    EXPECT_TRUE(status.empty()) << "the hour of the start has run";
    // The work hangs on the change of the hour and not on minute 0, so 11:01 still triggers it.
    // The result is false because the day is the same.
    EXPECT_FALSE(l.OnTimer(MakeTime32(2024, 6, 1, 11, 1, 0), record)) << "a busy minute 0";
    EXPECT_EQ(status, (std::vector<std::string>{CP932("自動保存実行中"), CP932("自動保存終了")}));
    EXPECT_TRUE(fs::exists(folder.File("MobileLog/log2024_06_01.mbd")));
    // One line for the unit's only point; the default object has no points and adds none.
    EXPECT_EQ(Lines(folder.File("TextLog/log2024_06_01.csv")), 1);
    EXPECT_FALSE(l.OnTimer(MakeTime32(2024, 6, 1, 11, 2, 0), record));
    EXPECT_EQ(status.size(), 2u);

    CMovingObjectLogs& other = Logs(0);
    other.Init(start);
    // Midnight would bring both a new hour and a new day, yet edition 0 does neither work and
    // reports no new day.
    EXPECT_FALSE(other.OnTimer(MakeTime32(2024, 6, 2, 0, 0, 0), record));
    EXPECT_EQ(status.size(), 2u) << "only edition 1";
}

TEST_F(MovingObjectLogsTest, ANewDayAtMidnightSavesTheOldDayAndRestartsTheTracks)
{
    const Time32 evening = MakeTime32(2024, 6, 1, 23, 0, 0);
    CMovingObjectLogs& l = Logs(1);
    l.Init(evening);
    CMarker& unit = AddUnit("A", 1, 2, evening);
    // The unit now has two points, (1, 2) and (3, 2), which is the track the old day's files have
    // to hold.
    unit.m_x = 3;
    unit.AddCurrentAsDot();
    // The hour 23 counts as done since the start, so this call does nothing. A null status
    // callback is accepted.
    EXPECT_FALSE(l.OnTimer(MakeTime32(2024, 6, 1, 23, 59, 0), nullptr));
    // True tells the caller that a new day has begun and the tracks were restarted.
    EXPECT_TRUE(l.OnTimer(MakeTime32(2024, 6, 2, 0, 0, 0), nullptr));
    EXPECT_EQ(Lines(folder.File("TextLog/log2024_06_01.csv")), 2) << "the old day under its own name";
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(folder.File("MobileLog/log2024_06_01.mbd"), &bytes));
    CMarkerArray old;
    LoadMovingObjectLog(folder.File("MobileLog/log2024_06_01.mbd"), &old, false);
    // The default object is stored too, so the unit stands at index 1.
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[1]->GetDotCount(), 2);
    EXPECT_EQ(DayLogTitle(l.LogDay()), "log2024_06_02");
    EXPECT_EQ(unit.GetDotCount(), 1);
    // The restarted track begins at the unit's latest position, not at its first point of the old
    // day.
    EXPECT_EQ(unit.GetDot(0)->m_x, 3);
    EXPECT_EQ(lists.live[0]->GetDotCount(), 1) << "every object restarts at its position";
    // The new day's text log is written in the same call, after the restart: one line for the
    // default object and one for the unit.
    EXPECT_EQ(Lines(folder.File("TextLog/log2024_06_02.csv")), 2) << "one point per object";
}

TEST_F(MovingObjectLogsTest, ImportedTrackFilesCollectObjectsByName)
{
    CMovingObjectLogs& l = Logs(0);
    l.Init(MakeTime32(2024, 6, 1, 9, 0, 0));
    // Three rows for two names. The rows of A are not next to each other, so they must be joined
    // by name and not by sequence.
    const std::string text =
        "1,\"139.41.30.5\",\"35.39.29.1\",3,\"A\",T,T,0,\"1#10:05\",2000/1/2_10:05:00,0/0/0_0:0:0,\"090\"\r\n"
        "1,\"139.41.30.6\",\"35.39.29.1\",1,\"B\",T,F,0,\"1#10:06\",2000/1/2_10:06:00,0/0/0_0:0:0,\"080\"\r\n"
        "2,\"139.41.30.7\",\"35.39.29.1\",2,\"A\",T,T,0,\"2#10:07\",2000/1/2_10:07:00,0/0/0_0:0:0,\"091\"\r\n";
    ASSERT_TRUE(WriteFileAtomic(folder.File("trip.csv"), text));
    EXPECT_EQ(l.ImportTrackFile(folder.File("trip.csv")), "trip");
    CMarkerArray read;
    LoadMovingObjectLog(folder.File("MobileLog/trip.mbd"), &read, false);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->m_name, "A");
    // The phone and the flags are those of A's last row, which replaces the earlier "090" and 3 by
    // "091" and 2. The points of both rows are kept.
    EXPECT_EQ(read[0]->m_phone, "091");
    EXPECT_EQ(read[0]->GetDotCount(), 2);
    EXPECT_EQ(read[0]->m_flags, kMarkerFixValid | 2);
    EXPECT_EQ(read[1]->GetDotCount(), 1);
    EXPECT_EQ(l.ImportTrackFile(folder.File("missing.csv")), "");
    ASSERT_TRUE(WriteFileAtomic(folder.File("empty.csv"), ""));
    // An empty result means that nothing was imported, and no log file is left behind for it.
    EXPECT_EQ(l.ImportTrackFile(folder.File("empty.csv")), "");
    EXPECT_FALSE(fs::exists(folder.File("MobileLog/empty.mbd")));
}

TEST_F(MovingObjectLogsTest, ADamagedDayLogIsSetAsideAndNotOverwritten)
{
    fs::create_directories(folder.File("MobileLog"));
    // The count promises three objects, but the data ends after the first name, so loading must
    // fail part of the way.
    const std::string damaged = U32(3) + Str("A");
    ASSERT_TRUE(WriteFileAtomic(folder.File("MobileLog/log2024_06_01.mbd"), damaged));
    CMovingObjectLogs& l = Logs(0);
    l.Init(MakeTime32(2024, 6, 1, 9, 0, 0));
    ASSERT_EQ(lists.live.size(), 1u);
    // An object with a point makes Shutdown write the day log under the very name that the damaged
    // file had.
    AddUnit("B", 1, 2, MakeTime32(2024, 6, 1, 9, 0, 0));
    l.Shutdown();
    bool aside = false;
    // Looks for the old bytes in whatever file of the folder holds them, so the test does not
    // depend on the name chosen for the file set aside.
    for (const auto& e : fs::directory_iterator(folder.File("MobileLog")))
        aside = aside || ReadAll(e.path().string()) == damaged;
    EXPECT_TRUE(aside);
}

}  // namespace
