/*
 * Exercises the driver's smaller dialogs, the unit list window and the icons by calling their
 * handlers directly, without user input. Dialog values go in through public members before Create
 * and are read back after OK. The list window belongs to the main window, so its tests create that
 * window over a fake port and a temporary folder, and close it at the end so that its files are
 * written.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "gpsdriver/ui/drivericons.h"
#include "gpsdriver/ui/gpsdriverdlg.h"
#include "gpsdriver/ui/mobilelistdlg.h"
#include "gpsdriver/ui/modemsetdlg.h"
#include "gpsdriver/ui/statusmessagedlg.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/base/postcall.h"
#include "platform/persist/privateprofile.h"
#include "platform/serial/commportfake.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/tempfolder.h"

namespace {

// Leaving a code stores its edited text, and stepping wraps at both ends: from 1 back to 6, then
// forward to 1 and 2. OK stores the text still on display, so both edits survive while slots 0 and
// 7 stay untouched.
TEST(StatusMessageDlg, StepsRoundCodesOneToSixAndKeepsEdits)
{
    CStatusMessageDlg dlg;
    dlg.texts = {"-", "1", "2", "3", "4", "5", "6", "-"};
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.Code(), 1);
    dlg.SetDlgItemText(CStatusMessageDlg::IDC_TEXT, "one");
    dlg.OnPrev();
    EXPECT_EQ(dlg.Code(), 6);
    dlg.OnNext();
    dlg.OnNext();
    EXPECT_EQ(dlg.Code(), 2);
    dlg.SetDlgItemText(CStatusMessageDlg::IDC_TEXT, CP932("二"));
    dlg.OnOK();
    EXPECT_EQ(dlg.texts, (std::vector<std::string>{"-", "one", CP932("二"), "3", "4", "5", "6", "-"}));
    dlg.DestroyWindow();
}

TEST(ModemSetDlg, SpeedNotListedShowsTheFirstItem)
{
    CModemSetDlg dlg;
    // 4800 has no item in the speed list, so the first item, 9600, is shown. OK reads the speed
    // back from the list, which means that confirming the dialog without touching it changes 4800
    // to 9600.
    dlg.speed = 4800;
    dlg.retry = 10;
    dlg.initialCmd = "ATZ";
    dlg.caption = CP932("ﾓﾃﾞﾑの設定(ﾎﾟｰﾄ2)");
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetWindowText(), CP932("ﾓﾃﾞﾑの設定(ﾎﾟｰﾄ2)"));
    EXPECT_EQ(dlg.Control<QComboBox>(CModemSetDlg::IDC_SPEED)->currentText(), "9600");
    dlg.CheckDlgButton(CModemSetDlg::IDC_OFFLINE, 1);
    dlg.OnOK();
    EXPECT_EQ(dlg.speed, 9600);
    EXPECT_EQ(dlg.retry, 10);
    EXPECT_EQ(dlg.offLineMethod, 1);
    EXPECT_EQ(dlg.initialCmd, "ATZ");
    dlg.DestroyWindow();
}

// The members are built from top to bottom: the folder before the variable that names it, the
// clock before the fake port that uses it, and the main window last, when everything it reads is
// in place.
class ListWindowFiles : public ::testing::Test {
protected:
    TempFolder folder;
    ScopedEnv windowsDir{"PLENNA_WINDOWS_DIR", folder.Path()};
    ManualClock clock{1717203600000, 100000};
    ScopedClock scopedClock{clock};
    RecordingUiServices ui;
    ScopedUiServices scopedUi{ui};
    CommPortFake fake{clock};
    CGpsDriverDlg dlg{&fake};
};

TEST_F(ListWindowFiles, ListButtonShowsAndOkHidesIt)
{
    ASSERT_TRUE(dlg.Create());
    CMobileListDlg* list = dlg.ListWindow();
    dlg.OnList();
    EXPECT_TRUE(list->IsWindowVisible());
    list->baseCycle = 15;
    list->OnOK();
    // The main window learns of the OK through a posted call, so the queue has to run before the
    // next press of the list button can show the window again.
    RunPostedCalls();
    EXPECT_FALSE(list->IsWindowVisible());
    dlg.OnList();
    EXPECT_TRUE(list->IsWindowVisible()) << "the shown flag was cleared";
    dlg.OnClose();
    // The default of 5 differs from the 15 set above, so a missing entry cannot pass for a saved
    // one.
    EXPECT_EQ(GetPrivateProfileInt("TimeTable", "BaseCycle", 5, DriverIniPath()), 15u);
}

TEST_F(ListWindowFiles, TrackLogByTheChosenName)
{
    ASSERT_TRUE(dlg.Create());
    auto unit = std::make_unique<CMobile>();
    unit->number = 1;
    unit->phone = "0312345678";
    CTrackPoint point;
    point.longitude = 50314060;
    point.latitude = 12834730;
    unit->SetLatestPoint(point);
    dlg.Core().AddMobile(std::move(unit));
    CMobileListDlg* list = dlg.ListWindow();
    // The answer to the file dialog must be queued before the handler runs, since the handler asks
    // for it at once. The proposed name comes from the manual clock's date, 2024-06-01.
    ui.AnswerFileDialog(folder.File("day.PLX"));
    list->OnLogWrite();
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].initialName, "log2024_06_01.plx");
    EXPECT_FALSE(ui.fileDialogs[0].open);
    // The file is looked up without regard to case, so the test accepts whatever case the written
    // name has, and reads back under the name found on disk.
    const std::optional<std::string> written = FindPathNoCase(folder.File("day.PLX"));
    ASSERT_TRUE(written);
    // The points are removed first, so the single point counted after the reading can only have
    // come from the file.
    dlg.Core().list.front()->RemoveAllPoints();
    ui.AnswerFileDialog(*written);
    list->OnLogRead();
    ASSERT_EQ(dlg.Core().list.front()->GetPointCount(), 1);
    EXPECT_EQ(dlg.Core().list.front()->GetLatestPoint()->latitude, 12834730);
    dlg.OnClose();
}

}  // namespace

TEST(DriverIcons, EveryIconIsThere)
{
    for (int id : {kIconApp, kIconTray, kIconInvalid, kIconFix, kIconWaiting, kIconLost})
        EXPECT_FALSE(DriverIcon(id).pixmap(32, 32).isNull()) << id;
    // An unknown id gives an empty icon, which shows that the loop above does not pass on some
    // fallback picture.
    EXPECT_TRUE(DriverIcon(1).pixmap(32, 32).isNull());
}
