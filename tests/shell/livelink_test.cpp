// The live link from end to end: the whole main program in this process,
// the real driver started by it from the program folder, a scripted
// receiver on a pseudo-terminal as the driver's COM1, all on this test's
// private bus.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mapdoc/markericons.h"
#include "mapdoc/movingobjects.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/dde/ddebus.h"
#include "platform/text/cp932.h"
#include "shell/gpslink.h"
#include "shell/mainframe.h"
#include "shell/movingobjectdialog.h"
#include "shell/movingobjectlist.h"
#include "tests/gpsdriver/gpstestlines.h"
#include "tests/shell/programfolderfixture.h"
#include "tests/support/privatebus.h"
#include "tests/support/serialrig.h"
#include "tests/support/testbytes.h"

namespace fs = std::filesystem;

namespace {

// The wall clock by hand; the tick count is real, so the link's time-outs still run.
class HandClock : public Clock {
public:
    explicit HandClock(int64_t wallMs) : wall_(wallMs) {}
    int64_t WallMs() const override { return wall_; }
    uint32_t TickCount() const override
    {
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
    void Advance(int64_t ms) { wall_ += ms; }

private:
    int64_t wall_;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ".mbd" forms, written from the file format.
std::string U16(int v) { return Bytes({v, v >> 8}); }
std::string U32(int64_t v) { return Bytes({int(v), int(v >> 8), int(v >> 16), int(v >> 24)}); }
std::string Str(const std::string& s) { return Bytes({int(s.size())}) + s; }
struct Point {
    int32_t x, y;
    Time32 fix, recv;
    int flags;
};
std::string PointBytes(const Point& p) { return U32(p.x) + U32(p.y) + U32(p.fix) + U32(p.recv) + U16(0) + U16(p.flags); }
std::string Record(const std::string& name, const std::string& phone, const std::string& label, const Point& at,
                   const std::vector<Point>& points)
{
    std::string out = Str(name) + Str(phone) + Str(label) + PointBytes(at) + U32(int64_t(points.size()));
    for (const Point& p : points)
        out += PointBytes(p);
    return out;
}

// "$GPMEM": a unit's record with date, time (UTC), position, unit id and status.
std::string Mem(const std::string& time, const std::string& lat, const std::string& lon, const std::string& unit,
                int status)
{
    return "$GPMEM," + time + "," + lat + ",N," + lon + ",E,,,," + unit + "," + std::to_string(status) +
           ",20240601\r\n";
}
std::string Gll(const std::string& lat, const std::string& lon)
{
    return WithChecksum("$GPGLL," + lat + ",N," + lon + ",E,123519,A") + "\r\n";
}

class LiveLinkTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        UsePrivateBus();
        ASSERT_TRUE(pty.Valid());
        fs::create_symlink(PLENNA_SABREL_PATH, program.File("Sabrel"));
        fs::create_directories(config.File("ORVANE"));
        ASSERT_TRUE(WriteFileAtomic(config.File("ORVANE/Sabrel.INI"), "[GPS-DATA]\r\nport=0\r\nmodel=0\r\n"));
        // Yesterday's live list without tracks: the default object and one unit.
        ASSERT_TRUE(WriteFileAtomic(program.File("MobileLog/template.mbd"),
                                    U32(2) + Record(kDefault, "", "", {}, {}) + Record(kUnit, kPhone, "", {}, {})));
    }
    void TearDown() override
    {
        // A driver left running by a failed test ends with it.
        if (driverPid > 0 && kill(driverPid, 0) == 0)
            kill(driverPid, SIGKILL);
        theMovingObjects.live.clear();
        theMovingObjects.log.clear();
    }
    CMarker& Live(size_t i) { return *theMovingObjects.live.at(i); }
    // Runs a dialog on the frame's live list, modeless, as the user would.
    void WithDialog(CMainFrame* frame, int mode, int index, const std::function<void(CMovingObjectDialog&)>& use)
    {
        CMovingObjectDialog dlg(frame, frame->MovingObjectDialogHost());
        dlg.m_mode = mode;
        dlg.m_pList = &theMovingObjects.live;
        dlg.m_index = index;
        ASSERT_TRUE(dlg.Create());
        use(dlg);
        dlg.DestroyWindow();
    }

    const std::string kDefault = CP932("ﾃﾞﾌｫﾙﾄ移動体");
    const std::string kUnit = CP932("車両1");
    const std::string kPhone = "0312345678";
    const Time32 kStart = MakeTime32(2024, 6, 1, 21, 40, 0);
    HandClock clock{int64_t(kStart) * 1000};
    ScopedClock clockScope{clock};
    PtyPair pty;
    ScopedEnv com1{"PLENNA_COM1", pty.SlavePath()};
    ScopedEnv asan{"ASAN_OPTIONS", std::string(getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "") +
                                       ":detect_leaks=0"};
    pid_t driverPid = 0;
};

TEST_F(LiveLinkTest, ThePositionsOfTheRealDriverMoveTheObjectsAndTheDayIsLogged)
{
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->m_bGpsUsable, 1) << "the driver's version record qualifies";
    CGpsLink* link = frame->GpsLink();
    ASSERT_FALSE(link->Connected());
    ASSERT_EQ(theMovingObjects.live.size(), 2u);

    // The menu starts the driver from the program folder; it registers, the
    // frame connects and answers its list request.
    frame->OnCommand(32858);
    ASSERT_TRUE(PumpUntil([&] { return link->ListReplies() == 1; }));
    driverPid = static_cast<pid_t>(
        QDBusConnection::sessionBus().interface()->servicePid(dde_detail::ServiceBusName("GPS")).value());
    EXPECT_GT(driverPid, 0);

    // A record of the unit that the list reply named comes back in the unit form.
    pty.Send(Mem("123519", "3539.123", "13945.678", kPhone, 5));
    ASSERT_TRUE(PumpUntil([&] { return Live(1).GetDotCount() == 1; }));
    const Time32 unitFix = MakeTime32(2024, 6, 1, 21, 35, 19);
    EXPECT_EQ(Live(1).m_label, kUnit + "(21:35)");
    EXPECT_EQ(Live(1).m_flags, kMarkerFixValid | 5);
    EXPECT_EQ(Live(1).m_fixTime, unitFix);
    EXPECT_EQ(Live(1).m_hIcon, MarkerIcon(kIconUnitLarge + 5));
    EXPECT_EQ(Live(0).GetDotCount(), 0);

    // A plain receiver's position moves the default object.
    clock.Advance(1000);
    pty.Send(Gll("3539.123", "13945.678"));
    ASSERT_TRUE(PumpUntil([&] { return Live(0).GetDotCount() == 1; }));
    EXPECT_EQ(Live(0).m_x, 50314060);
    EXPECT_EQ(Live(0).m_y, 12834730);
    EXPECT_EQ(Live(0).m_hIcon, MarkerIcon(kIconDefaultFix));
    // Rows by name: the unit, then the default object.
    EXPECT_EQ(frame->MovingObjectList()->Text(0, 1), "21:35");
    EXPECT_EQ(frame->MovingObjectList()->Text(1, 1), "21:40") << "the list view follows";
    EXPECT_EQ(frame->MovingObjectList()->Text(1, 2), "0");

    // Three positions read at once: the first goes out, the next waits for
    // its acknowledgement and is replaced by the newest.
    clock.Advance(1000);
    pty.Send(Gll("3539.250", "13945.250") + Gll("3539.500", "13945.500") + Gll("3539.750", "13945.750"));
    ASSERT_TRUE(PumpUntil([&] { return Live(0).m_y == 12838500; }));
    EXPECT_EQ(Live(0).GetDotCount(), 3);
    EXPECT_EQ(Live(0).GetDot(1)->m_y, 12835500);

    // The dialog's add, change, extended information and delete reach the driver.
    clock.Advance(1000);
    WithDialog(frame, CMovingObjectDialog::kAdd, 2, [&](CMovingObjectDialog& dlg) {
        dlg.SetDlgItemText(CMovingObjectDialog::IDC_NAME, CP932("新車"));
        dlg.SetDlgItemText(CMovingObjectDialog::IDC_PHONE, "0399");
        dlg.OnAdd();
    });
    ASSERT_EQ(theMovingObjects.live.size(), 3u);
    pty.Send(Mem("123600", "3539.500", "13945.500", "0399", 2));
    ASSERT_TRUE(PumpUntil([&] { return Live(2).GetDotCount() == 1; }));
    EXPECT_EQ(Live(2).m_label, CP932("新車(21:36)"));
    EXPECT_EQ(theMovingObjects.live.size(), 3u) << "known to the driver: not a new unit";

    WithDialog(frame, CMovingObjectDialog::kLiveList, 2, [&](CMovingObjectDialog& dlg) {
        dlg.SetDlgItemText(CMovingObjectDialog::IDC_PHONE, "0388");
        dlg.OnExtInfo();
        dlg.OnNext();
    });
    pty.Send(Mem("123700", "3539.250", "13945.250", "0388", 1));
    ASSERT_TRUE(PumpUntil([&] { return Live(2).GetDotCount() == 2; }));
    EXPECT_EQ(Live(2).m_flags, kMarkerFixValid | 1);

    WithDialog(frame, CMovingObjectDialog::kLiveList, 2, [&](CMovingObjectDialog& dlg) {
        ui.AnswerMessageBox(IDYES);
        dlg.OnDelete();
    });
    ASSERT_EQ(theMovingObjects.live.size(), 2u);
    clock.Advance(1000);
    pty.Send(Mem("123800", "3539.750", "13945.750", "0388", 1));
    ASSERT_TRUE(PumpUntil([&] { return Live(0).GetDotCount() == 4; })) << "unknown to the driver: a plain position";
    EXPECT_EQ(theMovingObjects.live.size(), 2u);

    // "Close" ends the driver; its disconnect reaches the link.
    frame->OnCommand(32859);
    ASSERT_TRUE(PumpUntil([&] { return !link->Connected(); }));
    ASSERT_TRUE(PumpUntil([&] { return kill(driverPid, 0) != 0; }));

    Close(app);
    const Time32 t1 = kStart + 1;
    const Time32 t2 = kStart + 2;
    const Time32 t4 = kStart + 4;
    // The dialog's last visits highlighted (0x20) the point each object showed,
    // and choosing the unit labelled it with its reception time.
    const Point unitAt{50314060, 12834730, unitFix, kStart, 0x0D};
    const Point unitShown{50314060, 12834730, unitFix, kStart, 0x2D};
    const std::string unitLabel = kUnit + "(21:40)";
    EXPECT_EQ(ReadAll(program.File("MobileLog/log2024_06_01.mbd")),
              U32(2) +
                  Record(kDefault, "", "", {50314500, 12838500, t4, 0, 8},
                         {{50314060, 12834730, t1, 0, 8}, {50311500, 12835500, t2, 0, 8},
                          {50314500, 12838500, t2, 0, 0x28}, {50314500, 12838500, t4, 0, 8}}) +
                  Record(kUnit, kPhone, unitLabel, unitAt, {unitShown}));
    EXPECT_EQ(ReadAll(program.File("MobileLog/template.mbd")),
              U32(2) + Record(kDefault, "", "", {}, {}) + Record(kUnit, kPhone, unitLabel, {0, 0, 0, kStart, 0}, {}));
}

}  // namespace
