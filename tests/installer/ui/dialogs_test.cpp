/*
 * Drives the installer's dialogs and its start-up without a user. For a modal dialog the user's
 * part is queued with PostCall before DoModal, because DoModal blocks and its loop runs the queued
 * call; that call has to end in an accepted OK or a Cancel, or DoModal does not return. Message
 * boxes and file dialogs go to a recording service, so answers are queued beforehand and texts are
 * checked afterwards. Dialog text is CP932 while the literals are UTF-8, hence the conversions
 * around the comparisons.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>
#include <fstream>

#include "installer/ui/cutrangedlg.h"
#include "installer/ui/installprogressdlg.h"
#include "installer/ui/sourcedrivedlg.h"
#include "installer/ui/tessariapp.h"
#include "platform/base/postcall.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/tempfolder.h"

namespace {

class DialogsTest : public ::testing::Test {
protected:
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& m : ui_.messages)
            texts.push_back(Cp932ToUtf8(m.text));
        return texts;
    }
    RecordingUiServices ui_;
    // Declared after ui_, so it is destroyed first and the recorder outlives its time as the
    // active service.
    ScopedUiServices scoped_{ui_};
};

TEST_F(DialogsTest, SourceDriveDialogSelectsTheCdAndFindsItsMapFolder)
{
    TempFolder cd, other, tables;
    std::filesystem::create_directories(cd.File("PlennaPro/Map"));
    std::ofstream(cd.File("PlennaPro/Map/Plenna4.mix")) << "x";
    // Three mounts, of which two are expected in the list: proc is left out, the ext4 disk becomes
    // row 0 and the iso9660 disc row 1.
    std::ofstream(tables.File("mounts")) << "proc /proc proc rw 0 0\n/dev/sda1 " << other.Path()
                                         << " ext4 rw 0 0\n/dev/sr0 " << cd.Path() << " iso9660 ro 0 0\n";
    ScopedEnv env("PLENNA_MOUNTS_FILE", tables.File("mounts"));
    CSourceDriveDlg dlg;
    // Capturing by reference works because the call runs inside DoModal, while the dialog and the
    // folders still exist.
    PostCall([&] {
        auto* list = dlg.Control<QComboBox>(IDC_DRIVE_LIST);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 2);
        EXPECT_EQ(list->currentIndex(), 1) << "the first CD-ROM drive";
        // The other drive holds no map: refused, and the dialog stays.
        list->setCurrentIndex(0);
        dlg.OnOK();
        EXPECT_TRUE(dlg.IsModalRunning());
        EXPECT_EQ(Cp932ToUtf8(dlg.GetDlgItemText(IDC_DRIVE_STATUS)), "必要なﾌｧｲﾙが見付かりません");
        // Only the refused OK may leave a message, so the OK after this has to pass silently for
        // the one-entry comparison below to hold.
        list->setCurrentIndex(1);
        dlg.OnOK();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetMapFolder(), cd.File("PlennaPro/Map/"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"正しいドライブを指定して下さい。"});
    EXPECT_EQ(ui_.messages[0].type, MB_ICONSTOP);
}

TEST_F(DialogsTest, WithoutACdNoDriveIsSelectedAndOkIsRefused)
{
    TempFolder tables, disk;
    std::ofstream(tables.File("mounts")) << "/dev/sda1 " << disk.Path() << " ext4 rw 0 0\n";
    ScopedEnv env("PLENNA_MOUNTS_FILE", tables.File("mounts"));
    CSourceDriveDlg dlg;
    PostCall([&] {
        EXPECT_EQ(dlg.Control<QComboBox>(IDC_DRIVE_LIST)->currentIndex(), -1);
        dlg.OnOK();
        EXPECT_TRUE(dlg.IsModalRunning());
        // The refused OK leaves the loop running; Cancel lets DoModal return.
        dlg.OnCancel();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Messages(), std::vector<std::string>{"正しいドライブを指定して下さい。"});
}

// A cancelled drive dialog ends the program before any window.
class NoDriveApp : public CTessariApp {
protected:
    bool AskSourceDrive() override { return false; }
};

TEST_F(DialogsTest, ACancelledDriveDialogEndsTheProgram)
{
    NoDriveApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(ui_.messages.empty());
}

// A drive that the test gives.
class GivenDriveApp : public CTessariApp {
public:
    std::string folder;

protected:
    bool AskSourceDrive() override
    {
        // InitInstance gets its folder through this call, so folder must be filled beforehand,
        // closing slash included, as in the path the drive dialog returns.
        m_strMapFolder = folder;
        return true;
    }
};

TEST_F(DialogsTest, StartUpCarriesTheCommandLineOut)
{
    TempFolder cd;
    {
        GivenDriveApp app;
        app.folder = cd.Path() + "/";
        app.SetCommandLine({cd.File("missing.dat")});
        EXPECT_FALSE(app.InitInstance()) << "a named document that does not open ends the program";
        EXPECT_FALSE(ui_.messages.empty());
        // The failed start may or may not leave a frame. One that exists is destroyed by hand, and
        // posted work runs before this application goes and the second one is built.
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        RunPostedCalls();
    }
    GivenDriveApp app;
    app.folder = cd.Path() + "/";
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance()) << "nothing named: a new document";
    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.Documents().size(), 1u);
    // The frame opens in the middle of the screen.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = app.m_pMainWnd->Widget()->geometry();
    // QRect::center() rounds down: a width of 640 starting at 0 gives 319. Two pixels of slack
    // absorb that for both rectangles.
    EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 2);
    EXPECT_LE(std::abs(frame.center().y() - available.center().y()), 2);
    app.m_pMainWnd->SendMessage(WM_CLOSE);
    RunPostedCalls();
}

TEST_F(DialogsTest, RangeDialogSplitsAndJoinsTheEdges)
{
    // 139°07'30" E, 35°05'00" N, 139°15'00" E, 35°00'00" N, with hundredths that the fields drop.
    CCutRangeDlg dlg(CRect{50085055, 12630000, 50130000, 12600099});
    PostCall([&] {
        // The edges go west, north, east, south, with degrees, minutes and seconds for each. West
        // 50085055 is 500850.55 seconds, which gives 139, 7, 30 and loses the .55.
        const int expected[12] = {139, 7, 30, 35, 5, 0, 139, 15, 0, 35, 0, 0};
        for (unsigned i = 0; i < 12; ++i)
            EXPECT_EQ(dlg.GetDlgItemInt(IDC_EDGE_FIRST + i), expected[i]) << i;
        EXPECT_EQ(dlg.GetDlgItemText(IDC_DEFINITION_NAME), "");
        // A field that is not a number keeps the dialog open.
        dlg.SetDlgItemText(IDC_EDGE_FIRST + 4, "x");
        dlg.OnOK();
        EXPECT_TRUE(dlg.IsModalRunning());
        // Field 4 holds the minutes of the north edge: 35°10'00" is 126600 seconds, hence the top
        // of 12660000 below. The west edge loses its 55 hundredths although it was not edited,
        // because the range is rebuilt from the fields.
        dlg.SetDlgItemInt(IDC_EDGE_FIRST + 4, 10);
        dlg.SetDlgItemText(IDC_DEFINITION_NAME, CP932("/tmp/範囲.RXF"));
        dlg.OnOK();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Range(), (CRect{50085000, 12660000, 50130000, 12600000}));
    EXPECT_EQ(dlg.m_strFileName, CP932("/tmp/範囲.RXF"));
    EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(DialogsTest, RangeDialogBrowsesInTheProgramsMapFolder)
{
    TempFolder program;
    // Made in capitals, and the initial name below is expected in capitals; the view's test makes
    // "map" and expects "map". The spelling found on disk has to be followed.
    std::filesystem::create_directories(program.File("MAP"));
    ScopedEnv env("PLENNA_PROGRAM_DIR", program.Path());
    ui_.AnswerFileDialog("/media/maps/関東.RXF");
    CCutRangeDlg dlg(CRect{});
    PostCall([&] {
        dlg.OnCommand(IDC_BROWSE);
        EXPECT_EQ(Cp932ToUtf8(dlg.GetDlgItemText(IDC_DEFINITION_NAME)), "/media/maps/関東.RXF");
        dlg.OnCancel();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(ui_.fileDialogs.size(), 1u);
    EXPECT_EQ(ui_.fileDialogs[0].initialName, program.File("MAP/ﾍﾞｸﾄﾙ.RXF"));
    EXPECT_EQ(ui_.fileDialogs[0].flags, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_LONGNAMES);
}

TEST_F(DialogsTest, ProgressDialogStopOnlyAsksToAbort)
{
    CInstallProgressDlg dlg(nullptr);
    ASSERT_TRUE(dlg.Create());
    dlg.SetPhaseText(CP932("ﾍﾞｸﾄﾙﾃﾞｰﾀﾌｧｲﾙ作成中..."));
    dlg.SetFileText("/x/a.md");
    dlg.SetRange(10);
    dlg.SetPos(4);
    EXPECT_EQ(Cp932ToUtf8(dlg.GetDlgItemText(IDC_INSTALL_PHASE)), "ﾍﾞｸﾄﾙﾃﾞｰﾀﾌｧｲﾙ作成中...");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_INSTALL_FILE), "/x/a.md");
    // Neither handler may close this modeless dialog. The code that created it has to look at
    // AbortRequested() and take the window down itself.
    dlg.OnOK();
    dlg.OnCancel();
    EXPECT_TRUE(dlg.AbortRequested());
    EXPECT_TRUE(dlg.IsWindow());
    EXPECT_TRUE(dlg.IsWindowVisible());
}

}  // namespace
