/*
 * Drives the driver's whole main window: start, settings, port and model changes, received fixes,
 * bus commands, modem waits, and saving. Time is a manual clock, so nothing moves until a test
 * advances it and runs the timers; the serial side is either a fake port or a pseudo-terminal with
 * a scripted partner. While the link waits for the modem, a pump function set by the test advances
 * the clock and can let other events in. Closing the window writes the settings and the unit list,
 * which many tests then read back from the temporary folder.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QScreen>
#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <filesystem>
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
#include "platform/base/postcall.h"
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

// Reads in binary so that the CR LF line ends can be compared exactly. A file that cannot be
// opened gives an empty string.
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
    // The driver's folder does not exist in a fresh temporary folder, so it is made before the
    // file is written. This must run before the window is created, which is when the settings are
    // read.
    void WriteIni(const std::string& text)
    {
        std::filesystem::create_directories(DriverFolder());
        ASSERT_TRUE(WriteFileAtomic(DriverIniPath(), text));
    }
    // Makes units numbered from 1, with the names U1, U2 and so on and the phones 0312345671,
    // 0312345672 and so on. The count must stay below 10 to keep the phones at ten digits.
    void WriteUnits(int count)
    {
        CMobileList list;
        for (int i = 1; i <= count; ++i) {
            list.push_back(std::make_unique<CMobile>());
            list.back()->number = static_cast<uint16_t>(i);
            list.back()->name = CFormat("U%d", i);
            list.back()->phone = CFormat("031234567%d", i);
        }
        std::filesystem::create_directories(DriverFolder());
        ASSERT_TRUE(SaveMobileFile(MobileDat(), list));
    }
    std::string MobileDat() { return folder.File("ORVANE/Mobile.dat"); }
    std::string Ini() { return ReadAll(DriverIniPath()); }
    std::string Text(CGpsDriverDlg& dlg, unsigned id) { return dlg.GetDlgItemText(id); }

    // The order of these members is needed: the later ones use the folder's path and the clock,
    // and destruction in reverse restores the environment before the folder goes. A window made in
    // a test body is destroyed before all of them.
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
    // The port entry is an index from 0 while the modem sections count from 1, so port=1 means
    // COM2 and takes its settings from ModemSet2.
    WriteIni("[GPS-DATA]\r\nport=1\r\nretry=3\r\n[ModemSet2]\r\nBaudRate=9600\r\nInitialCmd=ATZ\r\n"
             "[MessageBind]\r\n3=Lamp\r\n[TimeTable]\r\nBaseCycle=10\r\n");
    WriteUnits(2);
    CGpsDriverDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.Model(), 5) << "no model in the file";
    // Model 5 is the default but has no item among the six, so the box shows no selection although
    // a model is in force.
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
    // With a base cycle of 10 minutes and a start at 10:00, the units get successive slots: 10:00
    // + 10 = 10:10 for the first and 10:00 + 20 = 10:20 for the second.
    EXPECT_EQ(rows[0][6], "10:10") << "the schedule computed at start";
    EXPECT_EQ(rows[1][6], "10:20");
    EXPECT_FALSE(dlg.ListWindow()->IsWindowVisible());

    dlg.OnClose();
    EXPECT_TRUE(dlg.Closed());
    EXPECT_FALSE(dlg.Link().IsOpen());
    EXPECT_TRUE(dlg.Core().list.empty());
    // Closing writes complete sections: the default model and the modem values absent from the
    // input appear beside those that were read. A section is written for the sixth port too,
    // although only the second was in the file.
    const std::string ini = Ini();
    EXPECT_NE(ini.find("[GPS-DATA]\r\nport=1\r\nretry=3\r\nmodel=5\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[ModemSet2]\r\nBaudRate=9600\r\nInitialCmd=ATZ\r\nPulseDial=0\r\nRecvMode=0\r\nOffLineMethod=0\r\n"),
              std::string::npos) << ini;
    EXPECT_NE(ini.find("[ModemSet6]"), std::string::npos);
    EXPECT_NE(ini.find("3=Lamp\r\n"), std::string::npos);
    EXPECT_NE(ini.find("BaseCycle=10"), std::string::npos);
    CMobileList saved;
    EXPECT_TRUE(LoadMobileFile(MobileDat(), saved));
    EXPECT_EQ(saved.size(), 2u);
    // Both files in the system's own folder, none straight in the configuration folder.
    EXPECT_EQ(DriverIniPath().substr(0, folder.File("ORVANE/").size()), folder.File("ORVANE/"));
    EXPECT_TRUE(std::filesystem::exists(DriverIniPath()));
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DriverWindow, PortThatCannotBeOpenedFallsBack)
{
    WriteIni("[GPS-DATA]\r\nport=1\r\nmodel=0\r\n");
    CGpsDriverDlg dlg;
    ASSERT_TRUE(dlg.Create());
    auto* port = dlg.Control<QComboBox>(CGpsDriverDlg::IDC_PORT);
    // Index 2 is COM3, whose path in this fixture names no existing device, so the opening fails.
    // The box, the port index and the open link must all return to COM2, and the failed choice
    // must not reach the settings file.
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
    // Opening the port for a modem model sends the initial command. Taking the output empties it,
    // so the later checks see only what a new opening sends.
    EXPECT_EQ(fake.TakeOutput(), "ATE0V1\r\n");
    auto* model = dlg.Control<QComboBox>(CGpsDriverDlg::IDC_MODEL);
    fake.SetOpenFails(true);
    // Items are found by their data, the model number, since an item's position in the box need
    // not equal it.
    model->setCurrentIndex(model->findData(0));
    dlg.OnSelchangeModel();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, CP932("ポートが開けません"));
    EXPECT_EQ(model->currentIndex(), -1) << "model 5 has no item";
    EXPECT_EQ(dlg.Model(), 5);
    // The same choice now succeeds, which shows that the failed attempt left the window usable.
    // Model 0 is no modem model: it runs at 4800 baud and its modem settings button is disabled.
    fake.SetOpenFails(false);
    model->setCurrentIndex(model->findData(0));
    dlg.OnSelchangeModel();
    EXPECT_EQ(dlg.Model(), 0);
    EXPECT_EQ(fake.Baud(), 4800);
    EXPECT_EQ(dlg.GetDlgItemText(CGpsDriverDlg::IDC_STATUS), CP932("機種=0"));
    EXPECT_FALSE(dlg.GetDlgItem(CGpsDriverDlg::IDC_MODEM)->isEnabled());
    // Output from the change to model 0 is dropped, so the command found next must come from the
    // change to model 3.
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
    // Cancel goes one step at a time: an expanded window collapses, and only a collapsed one is
    // minimised. Controls in the collapsed area are disabled as well, so they cannot be reached by
    // keyboard while out of sight.
    dlg.OnCancel();
    EXPECT_FALSE(dlg.IsExpanded());
    EXPECT_FALSE(dlg.GetDlgItem(CGpsDriverDlg::IDC_PORT)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(CGpsDriverDlg::IDC_SEPARATOR)->isHidden());
    dlg.OnOK();
    EXPECT_TRUE(dlg.IsExpanded()) << "Enter expands";
    dlg.OnOK();
    EXPECT_TRUE(dlg.IsExpanded()) << "and does nothing else";
    // The first call collapses the window and the second minimises it.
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
    // The fix detail is appended only when the status text says that data is being received, so
    // that text is set before the record arrives.
    dlg.OnGpsData(1, r);
    EXPECT_EQ(dlg.GetDlgItemText(CGpsDriverDlg::IDC_STATUS), CP932("受信中...(捕捉)"));
    EXPECT_EQ(dlg.StatusIcon(), kIconFix);
    EXPECT_EQ(dlg.GetDlgItemText(CGpsDriverDlg::IDC_GPSTIME), "2024/6/1 21:05:09") << "the full year";
    // Each of the two characters takes two bytes in CP932, hence the four bytes compared.
    EXPECT_EQ(dlg.GetDlgItemText(CGpsDriverDlg::IDC_POSITION).substr(0, 4), CP932("東経"));
    // The record has no unit id, so the item text ends in GPSDATA, which is seven characters long.
    EXPECT_EQ(dlg.Server().ItemText().substr(dlg.Server().ItemText().size() - 7), "GPSDATA");
    dlg.OnStatusText(CP932("受信中..."));
    EXPECT_EQ(dlg.GetDlgItemText(CGpsDriverDlg::IDC_STATUS), CP932("受信中...(捕捉)")) << "the detail stays";
    // With a status other than receiving, a record leaves the text alone and changes only the
    // icon.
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
    // The reply to the execute does not prove that the window has acted on it, so the test runs
    // events until it has.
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
    // Without a settings file the window opens the first port, so the scripted modem sits on COM1
    // here and not on the fixture's COM2.
    PtyPair line;
    ASSERT_TRUE(line.Valid());
    ScopedEnv com1("PLENNA_COM1", line.SlavePath());
    WriteUnits(1);
    CGpsDriverDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ScriptedModem modem(line, clock);
    // The sentence's last field before the checksum carries the unit's phone, which matches the U1
    // made above. The fix completes the call and so leads to the hang-up.
    const std::string gga =
        WithChecksum("$GPGGA,010001,3539.123,N,13945.678,E,1,08,0.9,545.4,M,46.9,M,,0312345671,3");
    modem.SetCall("0312345671", {"CONNECT", 0, {gga}});
    BusPeer peer({"connect GPS Position"});
    ASSERT_TRUE(peer.Expect("connected"));

    bool sent = false;
    bool readWhileBusy = false;
    // The link calls this again and again during a wait with the time remaining. Each call must
    // advance the clock, here by at most 50 ms, or the wait would never end.
    dlg.Waits().SetPump([&](uint32_t remaining) {
        clock.Advance(std::min<uint32_t>(remaining, 50));
        modem.Pump();
        // The delete is sent once, from inside the first wait, so it cannot have been served
        // before the hang-up began.
        if (!sent) {
            peer.Send("execute $X$,0");
            sent = true;
        }
        // The peer is another process and needs real time, while the manual clock stands still.
        // The real clock therefore limits this loop to 10 seconds, so a bus that is not served
        // fails the test and does not hang it.
        const auto safety = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!dlg.Core().list.empty() && std::chrono::steady_clock::now() < safety)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        // Timers run inside the wait on purpose: the link's own timer may fire here but must not
        // read the port. If it did, the modem's OK would be taken early and the hang-up's final
        // status would show before the wait was over.
        PumpTimers();
        if (dlg.GetDlgItemText(CGpsDriverDlg::IDC_STATUS) == CP932("切断終了"))
            readWhileBusy = true;
    });
    // The call is given a pointer to a unit that the peer deletes during the hang-up, so the link
    // has to finish the call without that unit.
    ASSERT_EQ(dlg.OnCallMobile(1, dlg.Core().list.front().get()), 1);
    // At most 40 steps of 250 ms, or 10 seconds of manual time, are allowed outside the waits.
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

// A receiver that talks all the time: a fix every second, each at another
// latitude, after the given first lines.
void TalkAllTheTime(ScriptedReceiver& receiver, std::initializer_list<const char*> first = {})
{
    for (const char* line : first)
        receiver.Sentence(line);
    // Fix i has the latitude minutes i % 60, so neighbouring fixes differ: 35 00.123, then 35
    // 01.123. After 60 fixes the positions repeat. The script lasts 120 seconds of the manual
    // clock.
    for (int i = 0; i < 120; ++i)
        receiver.Sentence(WithChecksum(CFormat("$GPGLL,35%02d.123,N,13945.678,E,1235%02d,A", i % 60, i % 60))).Pause(1000);
}

// The default model 5 treats the port as a modem line; a receiver on it,
// with no call under way, is shown fix after fix and never makes the link wait.
TEST_F(DriverWindow, ReceiverTalkingAllTheTimeOnModelFiveKeepsTheWindowLive)
{
    WriteIni("[GPS-DATA]\r\nport=1\r\n");
    CGpsDriverDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ASSERT_EQ(dlg.Model(), 5);
    ScriptedReceiver receiver(pty, clock);
    TalkAllTheTime(receiver);
    std::vector<std::string> positions;
    bool waited = false;
    // The pump still advances the clock, so an unexpected wait ends and is reported by the flag
    // instead of blocking the test.
    dlg.Waits().SetPump([&](uint32_t remaining) {
        waited = true;
        clock.Advance(std::min<uint32_t>(remaining, 50));
    });
    // 40 steps of 250 ms make 10 seconds, enough for about ten fixes at one a second. Requiring
    // eight shown positions leaves room for the first and last ones.
    for (int i = 0; i < 40; ++i) {
        clock.Advance(250);
        receiver.Pump();
        PumpTimers();
        const std::string shown = Text(dlg, CGpsDriverDlg::IDC_POSITION);
        // Only changes are stored, so a position that stands still adds nothing to the count.
        if (!shown.empty() && (positions.empty() || positions.back() != shown))
            positions.push_back(shown);
    }
    EXPECT_FALSE(waited);
    EXPECT_GE(positions.size(), 8u) << "the shown position follows the receiver";
    EXPECT_EQ(Text(dlg, CGpsDriverDlg::IDC_STATUS), CP932("受信中...(捕捉)"));
    // After ten seconds of steady traffic the model can still be changed, and the link leaves
    // modem mode.
    auto* model = dlg.Control<QComboBox>(CGpsDriverDlg::IDC_MODEL);
    model->setCurrentIndex(model->findData(0));
    dlg.OnSelchangeModel();
    EXPECT_EQ(dlg.Model(), 0);
    EXPECT_EQ(model->currentData().toInt(), 0);
    EXPECT_EQ(dlg.Link().modemMode, 0);
    dlg.OnClose();
    EXPECT_NE(Ini().find("model=0\r\n"), std::string::npos);
}

// A call under way whose unit talks all the time: each fix starts the
// hang-up's waits. A change of model or port and Close are served during a
// wait, within a second of the clock.
TEST_F(DriverWindow, ModemWaitServesModelPortAndClose)
{
    PtyPair other;
    ASSERT_TRUE(other.Valid());
    ScopedEnv com1("PLENNA_COM1", other.SlavePath());
    struct Case {
        const char* name;
        std::function<void(CGpsDriverDlg&)> act;
        std::function<bool(CGpsDriverDlg&)> done;
    };
    // Each case pairs an action with a test for its completion. The action runs inside a modem
    // wait, so a handler that only notes the request for later is accepted if it is carried out in
    // time.
    const Case cases[] = {
        {"Model",
         [](CGpsDriverDlg& dlg) {
             auto* model = dlg.Control<QComboBox>(CGpsDriverDlg::IDC_MODEL);
             model->setCurrentIndex(model->findData(0));
             dlg.OnSelchangeModel();
         },
         [](CGpsDriverDlg& dlg) { return dlg.Model() == 0; }},
        {"Port",
         [](CGpsDriverDlg& dlg) {
             dlg.Control<QComboBox>(CGpsDriverDlg::IDC_PORT)->setCurrentIndex(0);
             dlg.OnSelchangePort();
         },
         [](CGpsDriverDlg& dlg) { return dlg.PortIndex() == 0; }},
        {"Close", [](CGpsDriverDlg& dlg) { dlg.OnClose(); }, [](CGpsDriverDlg& dlg) { return dlg.Closed(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written anew for each case, because closing the previous window saved its
        // changed model or port.
        WriteIni("[GPS-DATA]\r\nport=1\r\n");
        CGpsDriverDlg dlg;
        ASSERT_TRUE(dlg.Create());
        ScriptedReceiver receiver(pty, clock);
        // CONNECT makes the link take the line as a call under way although nothing was dialled.
        // The first fix after it then starts the hang-up and its waits.
        TalkAllTheTime(receiver, {"CONNECT"});
        std::optional<uint32_t> askedAt;
        dlg.Waits().SetPump([&](uint32_t remaining) {
            clock.Advance(std::min<uint32_t>(remaining, 50));
            receiver.Pump();
            QCoreApplication::processEvents();
            if (!askedAt) {
                // The time is stored before the action runs. The action may itself wait and enter
                // this pump again, and the stored time keeps it from being started a second time.
                askedAt = clock.TickCount();
                c.act(dlg);
            }
        });
        for (int i = 0; i < 40 && !c.done(dlg); ++i) {
            clock.Advance(250);
            receiver.Pump();
            PumpTimers();
        }
        ASSERT_TRUE(askedAt.has_value()) << "the fix after CONNECT started the hang-up's wait";
        EXPECT_TRUE(c.done(dlg));
        // A second is well below the 3.5 s of a full hang-up wait, so the request has to cut the
        // wait short and not merely follow it.
        EXPECT_LT(clock.TickCount() - *askedAt, 1000u);
        EXPECT_TRUE(ui.messages.empty());
        if (std::string(c.name) == "Model") {
            // No longer a modem line: every fix is shown again.
            EXPECT_EQ(dlg.Link().modemMode, 0);
            const std::string before = Text(dlg, CGpsDriverDlg::IDC_POSITION);
            // Twelve steps of 250 ms are 3 seconds, in which about three fixes arrive, each at
            // another latitude.
            for (int i = 0; i < 12; ++i) {
                clock.Advance(250);
                receiver.Pump();
                PumpTimers();
            }
            EXPECT_NE(Text(dlg, CGpsDriverDlg::IDC_POSITION), before);
            EXPECT_FALSE(dlg.LinkBusy());
        }
        dlg.OnClose();
        // Whatever the closed window left in the pseudo-terminal is read away, so the next case
        // does not begin with it.
        pty.Receive();
    }
}

// Expanding the settings area keeps the window on the available screen.
TEST_F(DriverWindow, ExpandingStaysOnTheScreen)
{
    CommPortFake fake(clock);
    CGpsDriverDlg dlg(&fake);
    ASSERT_TRUE(dlg.Create());
    dlg.ShowWindow(SW_SHOW);
    QWidget* w = dlg.Widget();
    const QRect area = w->screen()->availableGeometry();
    // Puts the collapsed window's lower edge on the bottom of the area. QRect's bottom is the last
    // row inside, so 1 is added: with a bottom of 599 and a height of 100 the top is 500.
    // Expanding from here must push the window upward.
    w->move(area.left() + 10, area.bottom() + 1 - dlg.CollapsedHeight());
    dlg.OnSettings();
    ASSERT_TRUE(dlg.IsExpanded());
    EXPECT_EQ(w->height(), dlg.FullHeight());
    EXPECT_LE(w->frameGeometry().bottom(), area.bottom());
    EXPECT_GE(w->frameGeometry().top(), area.top());
    EXPECT_EQ(w->frameGeometry().left(), area.left() + 10) << "moved only as far as needed";
    dlg.OnClose();
}

// A damaged list file is set aside before anything overwrites it, the user
// is told once, and the units read before the damage are kept and saved.
TEST_F(DriverWindow, DamagedListFileIsSetAsideAndTold)
{
    WriteUnits(2);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(MobileDat(), &bytes));
    // Cutting three bytes from the end damages the second unit only; the first can still be read.
    const std::string damaged = bytes.substr(0, bytes.size() - 3);
    // One case leaves .bad2 free, so the damaged file is moved there. The other takes .bad and
    // .bad2 to .bad99, so no name is left and the file has to stay where it is.
    struct Case {
        const char* name;
        int taken;            // ".bad" names already in use
        const char* asideTo;  // null: it cannot be moved
    } const cases[] = {{"FirstFreeName", 1, ".bad2"}, {"NoFreeName", 99, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        ASSERT_TRUE(WriteFileAtomic(MobileDat(), damaged));
        for (int n = 1; n <= c.taken; ++n)
            ASSERT_TRUE(WriteFileAtomic(MobileDat() + (n == 1 ? ".bad" : ".bad" + std::to_string(n)), "old"));
        CGpsDriverDlg dlg;
        ASSERT_TRUE(dlg.Create());
        // The message is posted at start and appears only when the queue runs.
        RunPostedCalls();
        EXPECT_EQ(dlg.Core().list.size(), 1u) << "the unit read before the damage";
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        std::string aside;
        if (c.asideTo) {
            ASSERT_TRUE(ReadWholeFile(MobileDat() + c.asideTo, &aside));
            EXPECT_EQ(aside, damaged);
            EXPECT_NE(ui.messages[0].text.find(Utf8ToCp932(MobileDat() + c.asideTo)), std::string::npos);
            dlg.OnClose();
            EXPECT_EQ(ui.messages.size(), 1u) << "told once";
            CMobileList saved;
            EXPECT_TRUE(LoadMobileFile(MobileDat(), saved));
            EXPECT_EQ(saved.size(), 1u);
        } else {
            // Adding a unit makes a save due, and running the timer after the delay gives the
            // window a chance to write. With the damaged file still in place it must not, neither
            // then nor at close.
            dlg.Core().OnDdeCommand(kDdeAdd, "$A$,7,N,0312345670");
            clock.Advance(CGpsDriverDlg::kSaveDelayMs);
            PumpTimers();
            dlg.OnClose();
            ASSERT_TRUE(ReadWholeFile(MobileDat(), &aside));
            EXPECT_EQ(aside, damaged) << "never overwritten";
            ASSERT_EQ(ui.messages.size(), 2u) << "the failed rewrites are told at close only";
            EXPECT_NE(ui.messages.back().text.find(Utf8ToCp932(MobileDat())), std::string::npos);
        }
        // Both cases share one folder, so the names in use are removed before the next case sets
        // up its own.
        for (int n = 1; n <= 99; ++n)
            std::filesystem::remove(MobileDat() + (n == 1 ? ".bad" : ".bad" + std::to_string(n)));
    }
}

// Each change of the list reaches the file, a burst of them in one write;
// a kill after it loses nothing.
TEST_F(DriverWindow, ListChangesAreWrittenOnceAfterABurst)
{
    WriteUnits(1);
    CommPortFake fake(clock);
    CGpsDriverDlg dlg(&fake);
    ASSERT_TRUE(dlg.Create());
    std::string before;
    ASSERT_TRUE(ReadWholeFile(MobileDat(), &before));
    CGpsDriverCore& core = dlg.Core();
    // The burst turns U1 into U1, A, B, then renames the unit with client id 7 to AA, then deletes
    // index 0, which is U1. AA and B remain.
    core.OnDdeCommand(kDdeAdd, "$A$,7,A,0312345677");
    core.OnDdeCommand(kDdeAdd, "$A$,8,B,0312345678");
    core.OnDdeCommand(kDdeChange, "$C$,7,AA,0312345670");
    core.OnDdeCommand(kDdeDelete, "$X$,0");
    EXPECT_TRUE(dlg.ListSavePending());
    // The clock stops 250 ms short of the delay, when the file must be unchanged; the next 250 ms
    // complete it.
    clock.Advance(CGpsDriverDlg::kSaveDelayMs - 250);
    PumpTimers();
    EXPECT_EQ(ReadAll(MobileDat()), before) << "not yet: the burst may go on";
    struct stat first {};
    clock.Advance(250);
    PumpTimers();
    EXPECT_FALSE(dlg.ListSavePending());
    ASSERT_EQ(stat(MobileDat().c_str(), &first), 0);
    CMobileList saved;
    ASSERT_TRUE(LoadMobileFile(MobileDat(), saved));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]->name, "AA");
    EXPECT_EQ(saved[1]->name, "B");
    // Five more delays pass without a change. A replacing write would put a new file under the
    // name, so the same inode number shows that the file was not written again.
    clock.Advance(5 * CGpsDriverDlg::kSaveDelayMs);
    PumpTimers();
    struct stat again {};
    ASSERT_EQ(stat(MobileDat().c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, first.st_ino) << "one write for the burst";
    EXPECT_TRUE(ui.messages.empty());
    dlg.OnClose();
}

// With files limited to a few bytes every write at close fails: one message
// names both files, and both keep their old contents.
TEST_F(DriverWindow, FailedWritesAtCloseAreToldOnceAndKeepTheOldFiles)
{
    WriteIni("[GPS-DATA]\r\nport=1\r\nretry=3\r\n");
    WriteUnits(3);
    CommPortFake fake(clock);
    CGpsDriverDlg dlg(&fake);
    ASSERT_TRUE(dlg.Create());
    const std::string oldIni = Ini();
    const std::string oldList = ReadAll(MobileDat());
    // A change to the list is pending, so closing has the unit list to write as well as the
    // settings.
    dlg.Core().OnDdeCommand(kDdeAdd, "$A$,7,N,0312345670");
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write past the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write returns an error instead, and the window can report it.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, to 16 bytes, because a process may raise that again up to
    // the untouched hard limit.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    dlg.OnClose();
    // The limit and the signal handler are restored before any check, so that a failing check
    // cannot leave them in force for later tests or cut off output written to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(dlg.Closed());
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages[0].text;
    EXPECT_EQ(text.find(CP932("次のﾌｧｲﾙを保存できませんでした。")), 0u) << Cp932ToUtf8(text);
    EXPECT_NE(text.find(Utf8ToCp932(DriverIniPath())), std::string::npos);
    EXPECT_NE(text.find(Utf8ToCp932(MobileDat())), std::string::npos);
    // The first and last places where the path is found must be the same, so the settings file is
    // listed once however many of its writes failed.
    EXPECT_EQ(text.find(Utf8ToCp932(DriverIniPath())), text.rfind(Utf8ToCp932(DriverIniPath()))) << "named once";
    EXPECT_EQ(Ini(), oldIni);
    EXPECT_EQ(ReadAll(MobileDat()), oldList);
}

}  // namespace
