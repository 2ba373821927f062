#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <fstream>
#include <iterator>

#include "gpsdriver/driversettings.h"
#include "gpsdriver/mobilefile.h"
#include "gpsdriver/ui/drivericons.h"
#include "gpsdriver/ui/gpsdriverdlg.h"
#include "gpsdriver/ui/mobilelistdlg.h"
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/framework/timer.h"
#include "platform/serial/commportfake.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/gpsdriver/gpstestlines.h"
#include "tests/support/privatebus.h"
#include "tests/support/serialrig.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr int64_t kTenAmJst = 1717203600000;  // 2024-06-01 10:00:00 +09:00
constexpr const char* kPhone = "0312345678";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The driver's window with a temporary configuration folder, a manual clock
// and recorded message boxes; COM2 is a pseudo-terminal, COM3 no device.
class DriverWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivateBus();
        ASSERT_TRUE(folder.Valid());
        ASSERT_TRUE(pty.Valid());
    }
    void WriteIni(const std::string& text) { ASSERT_TRUE(WriteFileAtomic(DriverIniPath(), text)); }
    void WriteUnits(int count)
    {
        CMobileList list;
        for (int i = 1; i <= count; ++i) {
            list.push_back(std::make_unique<CMobile>());
            list.back()->number = static_cast<uint16_t>(i);
            list.back()->name = CFormat("U%d", i);
            list.back()->phone = CFormat("031234567%d", i);
        }
        ASSERT_TRUE(SaveMobileFile(JoinPath(folder.Path(), "Mobile.dat"), list));
    }
    std::string Ini() { return ReadAll(DriverIniPath()); }
    std::string Text(CGpsDriverDlg& dlg, unsigned id) { return dlg.GetDlgItemText(id); }

    TempFolder folder;
    ScopedEnv windowsDir{"PLENNA_WINDOWS_DIR", folder.Path()};
    ManualClock clock{kTenAmJst, 100000};
    ScopedClock scopedClock{clock};
    RecordingUiServices ui;
    ScopedUiServices scopedUi{ui};
    PtyPair pty;
    ScopedEnv com2{"PLENNA_COM2", pty.SlavePath()};
    ScopedEnv com3{"PLENNA_COM3", folder.File("no-such-tty")};
};

TEST_F(DriverWindow, StartReadsSettingsAndCloseWritesThem)
{
    WriteIni("[GPS-DATA]\r\nport=1\r\nretry=3\r\n[ModemSet2]\r\nBaudRate=9600\r\nInitialCmd=ATZ\r\n"
             "[MessageBind]\r\n3=Lamp\r\n[TimeTable]\r\nBaseCycle=10\r\n");
    WriteUnits(2);
    CGpsDriverDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.Model(), 5) << "no model in the file";
    EXPECT_EQ(dlg.Control<QComboBox>(CGpsDriverDlg::IDC_MODEL)->currentIndex(), -1);
    EXPECT_EQ(dlg.Control<QComboBox>(CGpsDriverDlg::IDC_MODEL)->count(), 6);
    EXPECT_EQ(dlg.Control<QComboBox>(CGpsDriverDlg::IDC_PORT)->currentIndex(), 1);
    EXPECT_TRUE(dlg.Link().IsOpen());
    EXPECT_EQ(pty.Receive(), "ATZ\r\n") << "the port's initial command";
    EXPECT_EQ(dlg.Scheduler().retry, 3);
    EXPECT_EQ(dlg.Core().statusTexts[3], "Lamp");
    EXPECT_TRUE(dlg.GetDlgItem(CGpsDriverDlg::IDC_LIST)->isEnabled()) << "model 5 is a modem model";
    EXPECT_FALSE(dlg.IsExpanded());
    EXPECT_EQ(dlg.Widget()->height(), dlg.CollapsedHeight());
    EXPECT_LT(dlg.CollapsedHeight(), dlg.FullHeight());
    ASSERT_NE(dlg.ListWindow(), nullptr);
    EXPECT_EQ(dlg.ListWindow()->baseCycle, 10);
    const std::vector<MobileRow> rows = dlg.ListWindow()->Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][6], "10:10") << "the schedule computed at start";
    EXPECT_EQ(rows[1][6], "10:20");
    EXPECT_FALSE(dlg.ListWindow()->IsWindowVisible());

    dlg.OnClose();
    EXPECT_TRUE(dlg.Closed());
    EXPECT_FALSE(dlg.Link().IsOpen());
    EXPECT_TRUE(dlg.Core().list.empty());
    const std::string ini = Ini();
    EXPECT_NE(ini.find("[GPS-DATA]\r\nport=1\r\nretry=3\r\nmodel=5\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[ModemSet2]\r\nBaudRate=9600\r\nInitialCmd=ATZ\r\nPulseDial=0\r\nRecvMode=0\r\nOffLineMethod=0\r\n"),
              std::string::npos) << ini;
    EXPECT_NE(ini.find("[ModemSet6]"), std::string::npos);
    EXPECT_NE(ini.find("3=Lamp\r\n"), std::string::npos);
    EXPECT_NE(ini.find("BaseCycle=10"), std::string::npos);
    CMobileList saved;
    EXPECT_TRUE(LoadMobileFile(JoinPath(folder.Path(), "Mobile.dat"), saved));
    EXPECT_EQ(saved.size(), 2u);
}

TEST_F(DriverWindow, PortThatCannotBeOpenedFallsBack)
{
    WriteIni("[GPS-DATA]\r\nport=1\r\nmodel=0\r\n");
    CGpsDriverDlg dlg;
    ASSERT_TRUE(dlg.Create());
    auto* port = dlg.Control<QComboBox>(CGpsDriverDlg::IDC_PORT);
    port->setCurrentIndex(2);
    dlg.OnSelchangePort();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, CP932("ポートが開けません"));
    EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(port->currentIndex(), 1);
    EXPECT_EQ(dlg.PortIndex(), 1);
    EXPECT_TRUE(dlg.Link().IsOpen()) << "COM2 opened again";
    dlg.OnClose();
    EXPECT_NE(Ini().find("port=1\r\n"), std::string::npos);
}

TEST_F(DriverWindow, ModelThatCannotBeOpenedFallsBack)
{
    CommPortFake fake(clock);
    CGpsDriverDlg dlg(&fake);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(fake.TakeOutput(), "ATE0V1\r\n");
    auto* model = dlg.Control<QComboBox>(CGpsDriverDlg::IDC_MODEL);
    fake.SetOpenFails(true);
    model->setCurrentIndex(model->findData(0));
    dlg.OnSelchangeModel();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, CP932("ポートが開けません"));
    EXPECT_EQ(model->currentIndex(), -1) << "model 5 has no item";
    EXPECT_EQ(dlg.Model(), 5);
    fake.SetOpenFails(false);
    model->setCurrentIndex(model->findData(0));
    dlg.OnSelchangeModel();
    EXPECT_EQ(dlg.Model(), 0);
    EXPECT_EQ(fake.Baud(), 4800);
    EXPECT_EQ(dlg.GetDlgItemText(CGpsDriverDlg::IDC_STATUS), CP932("機種=0"));
    EXPECT_FALSE(dlg.GetDlgItem(CGpsDriverDlg::IDC_MODEM)->isEnabled());
    fake.TakeOutput();
    model->setCurrentIndex(model->findData(3));
    dlg.OnSelchangeModel();
    EXPECT_EQ(fake.TakeOutput(), "ATE0V1\r\n");
    EXPECT_TRUE(dlg.GetDlgItem(CGpsDriverDlg::IDC_MODEM)->isEnabled());
    dlg.OnClose();
    EXPECT_NE(Ini().find("model=3\r\n"), std::string::npos);
}

TEST_F(DriverWindow, CollapseExpandAndMinimise)
{
    CommPortFake fake(clock);
    CGpsDriverDlg dlg(&fake);
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    dlg.OnSettings();
    EXPECT_TRUE(dlg.IsExpanded());
    EXPECT_EQ(dlg.Widget()->height(), dlg.FullHeight());
    EXPECT_TRUE(dlg.GetDlgItem(CGpsDriverDlg::IDC_MODEL)->isEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(CGpsDriverDlg::IDC_SEPARATOR)->isHidden());
    dlg.OnCancel();
    EXPECT_FALSE(dlg.IsExpanded());
    EXPECT_FALSE(dlg.GetDlgItem(CGpsDriverDlg::IDC_PORT)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(CGpsDriverDlg::IDC_SEPARATOR)->isHidden());
    dlg.OnOK();
    EXPECT_TRUE(dlg.IsExpanded()) << "Enter expands";
    dlg.OnOK();
    EXPECT_TRUE(dlg.IsExpanded()) << "and does nothing else";
    dlg.OnCancel();
    dlg.OnCancel();
    // No notification area offscreen: minimised, not hidden.
    EXPECT_FALSE(dlg.InTray());
    EXPECT_TRUE(dlg.IsIconic());
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.OnTrayNotify();
    EXPECT_FALSE(dlg.IsIconic());
    dlg.OnClose();
}

TEST_F(DriverWindow, RecordsShowTheirStateOnlyAfterReceiving)
{
    CommPortFake fake(clock);
    CGpsDriverDlg dlg(&fake);
    ASSERT_TRUE(dlg.Create());
    GpsRecord r;
    r.latDeg = 35, r.latMin = 39, r.latSec = 7, r.latTenth = 3;
    r.lonDeg = 139, r.lonMin = 45, r.lonSec = 40, r.lonTenth = 6;
    r.year = 2024, r.month = 6, r.day = 1, r.hour = 21, r.minute = 5, r.second = 9;
    r.hasPosition = true;
    dlg.OnStatusText(CP932("受信中..."));
    dlg.OnGpsData(1, r);
    EXPECT_EQ(dlg.GetDlgItemText(CGpsDriverDlg::IDC_STATUS), CP932("受信中...(捕捉)"));
    EXPECT_EQ(dlg.StatusIcon(), kIconFix);
    EXPECT_EQ(dlg.GetDlgItemText(CGpsDriverDlg::IDC_GPSTIME), "2024/6/1 21:05:09") << "the full year";
    EXPECT_EQ(dlg.GetDlgItemText(CGpsDriverDlg::IDC_POSITION).substr(0, 4), CP932("東経"));
    EXPECT_EQ(dlg.Server().ItemText().substr(dlg.Server().ItemText().size() - 7), "GPSDATA");
    dlg.OnStatusText(CP932("受信中..."));
    EXPECT_EQ(dlg.GetDlgItemText(CGpsDriverDlg::IDC_STATUS), CP932("受信中...(捕捉)")) << "the detail stays";
    dlg.OnStatusText("BUSY");
    GpsRecord waiting;
    waiting.waiting = 1;
    dlg.OnGpsData(0, waiting);
    EXPECT_EQ(dlg.GetDlgItemText(CGpsDriverDlg::IDC_STATUS), "BUSY");
    EXPECT_EQ(dlg.StatusIcon(), kIconWaiting) << "the icon is set in every case";
    dlg.OnClose();
}

TEST_F(DriverWindow, ConfigFromTheMainProgramShowsTheWindow)
{
    CommPortFake fake(clock);
    CGpsDriverDlg dlg(&fake);
    ASSERT_TRUE(dlg.Create());
    ASSERT_TRUE(dlg.Server().Running());
    EXPECT_FALSE(dlg.IsWindowVisible());
    BusPeer peer({"connect GPS Position", "execute Config"});
    ASSERT_TRUE(peer.Expect("connected"));
    ASSERT_TRUE(peer.Expect("result execute ok"));
    EXPECT_TRUE(PumpUntil([&] { return dlg.IsWindowVisible() && dlg.IsExpanded(); }));
    peer.Send("execute Close");
    ASSERT_TRUE(peer.Expect("result execute ok"));
    EXPECT_TRUE(PumpUntil([&] { return dlg.Closed(); }));
    EXPECT_NE(Ini().find("[GPS-DATA]"), std::string::npos);
}

// A hang-up waits 3.5 s for the modem: the main program's executes are
// served meanwhile, while the link and the scheduler wait.
TEST_F(DriverWindow, HangUpWaitKeepsTheBusGoingButNotTheLink)
{
    PtyPair line;
    ASSERT_TRUE(line.Valid());
    ScopedEnv com1("PLENNA_COM1", line.SlavePath());
    WriteUnits(1);
    CGpsDriverDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ScriptedModem modem(line, clock);
    const std::string gga =
        WithChecksum("$GPGGA,010001,3539.123,N,13945.678,E,1,08,0.9,545.4,M,46.9,M,,0312345671,3");
    modem.SetCall("0312345671", {"CONNECT", 0, {gga}});
    BusPeer peer({"connect GPS Position"});
    ASSERT_TRUE(peer.Expect("connected"));

    bool sent = false;
    bool readWhileBusy = false;
    dlg.Waits().SetPump([&](uint32_t remaining) {
        clock.Advance(std::min<uint32_t>(remaining, 50));
        modem.Pump();
        if (!sent) {
            peer.Send("execute $X$,0");
            sent = true;
        }
        const auto safety = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!dlg.Core().list.empty() && std::chrono::steady_clock::now() < safety)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        PumpTimers();
        if (dlg.GetDlgItemText(CGpsDriverDlg::IDC_STATUS) == CP932("切断終了"))
            readWhileBusy = true;
    });
    ASSERT_EQ(dlg.OnCallMobile(1, dlg.Core().list.front().get()), 1);
    for (int i = 0; i < 40 && dlg.Link().callState != CGpsPort::kCompleted; ++i) {
        clock.Advance(250);
        modem.Pump();
        PumpTimers();
    }
    EXPECT_TRUE(sent);
    EXPECT_TRUE(dlg.Core().list.empty()) << "the delete arrived during the wait";
    EXPECT_FALSE(readWhileBusy) << "the modem's OK waited for the end of the wait";
    EXPECT_EQ(dlg.Link().callState, CGpsPort::kCompleted);
    ASSERT_TRUE(peer.Expect("result execute ok"));
    dlg.OnClose();
}

}  // namespace
