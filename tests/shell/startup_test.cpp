/*
 * Runs the real application object through start and exit in a temporary program folder and checks
 * what it opens, shows, loads and writes. The usual path is to prepare files or profile values,
 * call SetCommandLine and InitInstance, act on the frame, call Close and then read back the
 * profile and the data files. State passes between two starts only through those files, which is
 * why many tests hold the first application in an inner block. The recording UI services stand in
 * for message boxes and the print dialog, and RecordingStore for the program-wide tables. Hooks on
 * the file steps and a file size limit make writes at exit countable or make them fail.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapengine/styletable.h"
#include "platform/base/files.h"
#include "platform/base/postcall.h"
#include "platform/draw/font.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/commandids.h"
#include "platform/framework/document.h"
#include "platform/persist/profile.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "mapengine/dialogs/filesearchdlg.h"
#include "platform/framework/labelbuddies.h"
#include "shell/aboutdlg.h"
#include "shell/mainframe.h"
#include "shell/plennasystemapp.h"
#include "shell/programwidestore.h"
#include "shell/splashdlg.h"
#include "shell/windowpos.h"
#include "tests/shell/programfolderfixture.h"
#include "tests/support/deadprocess.h"
#include "tests/support/tempfolder.h"

namespace fs = std::filesystem;

namespace {

// A program-wide table that records what start-up and shutdown did with it.
class RecordingStore : public ProgramWideStore {
public:
    // Holds one entry for each call, in call order: "clear", "defaults", "load name" or "save
    // name". Only the file name is kept, so expected logs don't depend on the temporary folder.
    std::vector<std::string> log;
    // Set by a test to make the table look edited. Save leaves it as it is.
    bool modified = false;
    std::string contents;  // what the loaded file held, or "defaults"

    void Clear() override
    {
        contents.clear();
        log.push_back("clear");
    }
    // The call is logged before the file is read, so failed attempts show up in the log as well.
    // contents changes only on success; after CannotOpen or Damaged it keeps what Clear or
    // SetDefaults put there.
    LoadResult Load(const std::string& path) override
    {
        log.push_back("load " + fs::path(path).filename().string());
        std::string bytes;
        if (!ReadWholeFile(path, &bytes))
            return CannotOpen;
        // A file holding exactly this word plays the part of a damaged one.
        if (bytes == "damaged")
            return Damaged;
        contents = bytes;
        return Loaded;
    }
    void SetDefaults() override
    {
        contents = "defaults";
        log.push_back("defaults");
    }
    bool IsModified() const override { return modified; }
    // Writes a fixed text instead of contents and passes on whether the write worked, so a failing
    // disk reaches the caller as it would from a real table.
    bool Save(const std::string& path) override
    {
        log.push_back("save " + fs::path(path).filename().string());
        return WriteFileAtomic(path, "saved");
    }
};

// Adds access to the profile and the list of open documents. The folders, the recorded UI,
// CopySampleMaps and Close are not declared here but come with the base fixture.
class StartupTest : public ProgramFolderTest {
protected:
    std::string SamplePath() const { return program.File("map/日本全図.rxf"); }
    std::string ProfilePath() const { return config.File("ORVANE/PlennaSystem.ini"); }
    // Makes a new Profile object at each call, so a test looks at the file and not at an object
    // the application has been using.
    Profile ReadProfile() const { return Profile(ProfilePath()); }
    void WriteProfile(const char* section, const char* key, const std::string& value)
    {
        Profile p(ProfilePath());
        p.WriteProfileString(section, key, value);
    }
    // Keeps the order of the application's list. A new, unsaved document appears as an empty
    // string.
    static std::vector<std::string> OpenPaths(const CPlennaSystemApp& app)
    {
        std::vector<std::string> paths;
        for (CDocument* d : app.Documents())
            paths.push_back(d->GetPathName());
        return paths;
    }
};

// isHidden tells whether the bar itself was hidden, whatever its parent's state; isVisible would
// also be false for a bar whose parent window is not on screen. A bar without a widget counts as
// not shown.
bool Shown(const CControlBar& bar) { return bar.Widget() && !bar.Widget()->isHidden(); }

TEST_F(StartupTest, FreshStartOpensTheSampleMapWithTheDefaultBarsAndWritesTheProfileAtExit)
{
    CopySampleMaps(true);
    {
        // The inner block destroys the application before the profile is read, so the checks below
        // see only what has reached the disk.
        CPlennaSystemApp app;
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(OpenPaths(app), std::vector<std::string>{SamplePath()});
        CMainFrame* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(Shown(frame->m_wndToolBar));
        EXPECT_TRUE(Shown(frame->m_wndModeBar));
        EXPECT_TRUE(Shown(frame->m_wndStatusBar));
        EXPECT_FALSE(Shown(frame->m_wndFigureBar));
        EXPECT_FALSE(Shown(frame->m_wndCustomInfoBar));
        EXPECT_FALSE(Shown(frame->m_wndInfoPanel));
        auto* panel = qobject_cast<QToolBar*>(frame->m_wndInfoPanel.Widget());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->allowedAreas(), Qt::LeftToolBarArea | Qt::RightToolBarArea);
        EXPECT_EQ(frame->m_bShowPlot, 1);
        EXPECT_EQ(frame->m_bAutoMove, 1);
        EXPECT_TRUE(app.m_host.m_bShowLinkFrame);
        EXPECT_TRUE(app.m_host.m_bAutoScroll);
        EXPECT_EQ(app.m_nEdition, 0);
        EXPECT_EQ(app.m_bGpsUsable, 0);
        EXPECT_EQ(app.m_nCachePages, 10);
        EXPECT_EQ(&TheStyleTable(), app.StyleTable());
        EXPECT_EQ(app.Splash(), nullptr);  // gone once the document is open
        ASSERT_EQ(frame->m_wndStatusBar.GetCount(), 6);
        EXPECT_EQ(frame->m_wndStatusBar.GetItemID(1), ID_INDICATOR_LEVEL);
        EXPECT_EQ(frame->MapListPaths(), std::vector<std::string>{SamplePath()});
        EXPECT_TRUE(ui.messages.empty());
        // The default font of new information is "ＭＳ ゴシック" when installed, else empty.
        bool installed = false;
        for (const LOGFONT& lf : EnumFontFaces())
            installed = installed || GetFaceName(lf) == CP932("ＭＳ ゴシック");
        EXPECT_EQ(GetFaceName(app.m_defaultFont), installed ? CP932("ＭＳ ゴシック") : std::string());
        Close(app);
    }
    Profile p = ReadProfile();
    struct Key {
        const char* section;
        const char* key;
        int value;
    } keys[] = {
        {"Setting", "ShowPlot", 1},     {"Setting", "AutoMove", 1},       {"Setting", "ShowToolBar", 1},
        {"Setting", "ShowModeBar", 1},  {"Setting", "ShowStatusBar", 1},  {"Setting", "ShowCustomlist", 0},
        {"Setting", "ShowLinkFrame", 1}, {"Setting", "OpenMiximized", 0}, {"Setting", "compress", 95},
        {"Printer", "leftmargin", 3500}, {"Printer", "topmargin", 3500},  {"Printer", "rightmargin", 3000},
        {"Printer", "bottommargin", 3000}, {"Printer", "Orientation", 1}, {"Printer", "Paper", 9},
    };
    // The fallback -99 is none of the expected values, so a key that was never written fails here
    // instead of passing as a default.
    for (const Key& k : keys)
        EXPECT_EQ(p.GetProfileInt(k.section, k.key, -99), k.value) << k.section << "/" << k.key;
    // A map definition file does not become the remembered start document.
    EXPECT_EQ(p.GetProfileString("Initialize", "FirstOpenFile", "none"), "none");
    // The stored text must parse, and a window closed in its normal state has flags 0.
    WINDOWPLACEMENT wp;
    EXPECT_TRUE(ParseWindowPos(p.GetProfileString("Setting", "WindowPos"), &wp));
    EXPECT_EQ(wp.flags, 0u);
    // Shutdown saved the style table.
    EXPECT_EQ(fs::file_size(program.File("Shared/標準.sty")), 38u * 188u);
}

TEST_F(StartupTest, StartDocumentChoice)
{
    CopySampleMaps(true);
    // A second copy of the whole sample set.
    fs::create_directories(program.File("other"));
    // Copies every file of the set, not just the ".rxf", so that the second map has its companions
    // beside it and can really open.
    for (const auto& e : fs::directory_iterator(program.File("map")))
        fs::copy_file(e.path(), program.File("other/" + e.path().filename().string()));
    const std::string other = program.File("other/日本全図.rxf");
    // The sample map is present in all three cases. It must open in none of them by itself: a
    // remembered path replaces it, even when that file is gone, and a path on the command line
    // goes before the remembered one.
    struct Case {
        const char* name;
        std::string remembered;  // "" none
        std::vector<std::string> args;
        std::vector<std::string> opened;  // "" a new empty document
    } cases[] = {
        {"remembered and present", other, {}, {other}},
        {"remembered but gone: a new document, not the sample", program.File("gone.rxf"), {}, {""}},
        {"named on the command line: the remembered one stays closed", other, {SamplePath()}, {SamplePath()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before wrote a profile at its exit, and its remembered path must not reach this
        // one. Removing a file that doesn't exist is not an error.
        fs::remove(ProfilePath());
        if (!c.remembered.empty()) {
            WriteProfile("Initialize", "FirstOpenFile", c.remembered);
        }
        {
            CPlennaSystemApp app;
            app.SetCommandLine(c.args);
            ASSERT_TRUE(app.InitInstance());
            EXPECT_EQ(OpenPaths(app), c.opened);
            Close(app);
        }
        // The remembered path is written back, even one that did not open.
        if (!c.remembered.empty()) {
            EXPECT_EQ(ReadProfile().GetProfileString("Initialize", "FirstOpenFile"), c.remembered);
        }
    }
}

TEST_F(StartupTest, ARememberedStartDocumentThatFailsToOpenGivesANewDocument)
{
    // Here the file exists but its content is no map, so the failure comes while opening and not
    // from a check for presence. The result is the same as for a missing file: a new document, and
    // the program goes on.
    const std::string bad = program.File("bad.rxf");
    ASSERT_TRUE(WriteFileAtomic(bad, "not a map document at all"));
    WriteProfile("Initialize", "FirstOpenFile", bad);
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(OpenPaths(app), std::vector<std::string>{""});
    Close(app);
}

TEST_F(StartupTest, ANamedDocumentThatFailsToOpenEndsTheProgram)
{
    CPlennaSystemApp app;
    app.SetCommandLine({program.File("missing.rxf")});
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.Splash(), nullptr);
    // The frame may or may not exist after a failed start, hence the test. If it does, it is
    // destroyed directly and its posted calls run before ExitInstance.
    if (app.m_pMainWnd) {
        app.m_pMainWnd->DestroyWindow();
        RunPostedCalls();
    }
    app.ExitInstance();
    // Even a start that failed writes the profile at exit. The fallback is -1, so 95 can only come
    // from the file.
    EXPECT_EQ(ReadProfile().GetProfileInt("Setting", "compress", -1), 95);
}

TEST_F(StartupTest, DisplaySettingsAndPlacementComeBackAtTheNextStart)
{
    {
        CPlennaSystemApp app;
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        // Each command toggles. From the defaults the tool bar goes off, the information panel
        // comes on and the link frame goes off, so all three end up different from a fresh start
        // and prove that they were stored.
        frame->OnCommand(ID_VIEW_TOOLBAR);
        frame->OnCommand(ID_VIEW_INFOPANEL);
        frame->OnCommand(ID_VIEW_LINKFRAME);
        EXPECT_FALSE(Shown(frame->m_wndToolBar));
        EXPECT_TRUE(Shown(frame->m_wndInfoPanel));
        // Asks the frame for the menu state of the command, as an opening menu would, and keeps
        // the answer in m_nCheck.
        CTestCmdUI check(ID_VIEW_TOOLBAR);
        check.DoUpdate(frame, true);
        EXPECT_EQ(check.m_nCheck, 0);
        // Both values differ from the defaults 1 and 9, so finding them again can't be chance.
        app.m_printerSettings.orientation = 2;
        app.m_printerSettings.paper = 8;
        frame->MoveWindow(40, 50, 700, 500);
        Close(app);
    }
    // The stored values are checked on their own before the second start, which tells a failure in
    // writing from one in reading.
    Profile p = ReadProfile();
    EXPECT_EQ(p.GetProfileInt("Setting", "ShowToolBar", -1), 0);
    EXPECT_EQ(p.GetProfileInt("Setting", "ShowCustomlist", -1), 1);
    EXPECT_EQ(p.GetProfileInt("Setting", "ShowLinkFrame", -1), 0);
    EXPECT_EQ(p.GetProfileInt("Printer", "Orientation", -1), 2);
    EXPECT_EQ(p.GetProfileInt("Printer", "Paper", -1), 8);
    {
        CPlennaSystemApp app;
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        EXPECT_FALSE(Shown(frame->m_wndToolBar));
        EXPECT_TRUE(Shown(frame->m_wndInfoPanel));
        EXPECT_TRUE(Shown(frame->m_wndModeBar));
        EXPECT_FALSE(app.m_host.m_bShowLinkFrame);
        EXPECT_EQ(app.m_printerSettings.orientation, 2);
        EXPECT_EQ(app.m_printerSettings.paper, 8);
        WINDOWPLACEMENT wp;
        ASSERT_TRUE(frame->GetWindowPlacement(&wp));
        // Only the size is compared after the restart, not the position 40, 50.
        EXPECT_EQ(wp.rcNormalPosition.Width(), 700);
        EXPECT_EQ(wp.rcNormalPosition.Height(), 500);
        Close(app);
    }
}

TEST_F(StartupTest, BarsHiddenOtherwiseThanByTheirCommandsKeepMenuAndProfileRight)
{
    {
        CPlennaSystemApp app;
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        EXPECT_EQ(frame->Widget()->contextMenuPolicy(), Qt::PreventContextMenu) << "no bar menu of Qt's own";
        // Hidden otherwise than by its command: the menu and the command follow.
        frame->m_wndModeBar.ToolBar()->setVisible(false);
        ASSERT_FALSE(Shown(frame->m_wndModeBar));
        CTestCmdUI check(ID_VIEW_MODEBAR);
        check.DoUpdate(frame, true);
        EXPECT_EQ(check.m_nCheck, 0);
        // The command has to toggle from the bar's real state. Working from a stale flag, it would
        // hide a bar that is already hidden and the next check would fail.
        frame->OnCommand(ID_VIEW_MODEBAR);
        EXPECT_TRUE(Shown(frame->m_wndModeBar)) << "the command shows the hidden bar";
        // These two stay hidden until the close, so the profile must take 0 for them from the
        // widgets, and 1 for the mode bar brought back by its command.
        frame->m_wndToolBar.ToolBar()->setVisible(false);
        frame->m_wndStatusBar.Widget()->setVisible(false);
        Close(app);
    }
    Profile p = ReadProfile();
    EXPECT_EQ(p.GetProfileInt("Setting", "ShowToolBar", -1), 0);
    EXPECT_EQ(p.GetProfileInt("Setting", "ShowModeBar", -1), 1);
    EXPECT_EQ(p.GetProfileInt("Setting", "ShowStatusBar", -1), 0);
}

TEST_F(StartupTest, ClosingMaximisedOrMinimisedRestoresMaximised)
{
    // Both ways of closing must lead to the same next start: a window closed while minimised comes
    // back maximised, not as an icon.
    for (int show : {SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED}) {
        SCOPED_TRACE(show);
        fs::remove(ProfilePath());
        {
            CPlennaSystemApp app;
            app.SetCommandLine({});
            ASSERT_TRUE(app.InitInstance());
            app.MainFrame()->ShowWindow(show);
            // Lets the window system's state change reach the frame before the placement is stored
            // at close.
            QCoreApplication::processEvents();
            Close(app);
        }
        WINDOWPLACEMENT wp;
        ASSERT_TRUE(ParseWindowPos(ReadProfile().GetProfileString("Setting", "WindowPos"), &wp));
        // A normal close stores 0 here, as the fresh start test shows. The 2 is what goes with a
        // maximised window at the next start.
        EXPECT_EQ(wp.flags, 2u);
        CPlennaSystemApp app;
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        EXPECT_FALSE(app.MainFrame()->IsIconic());
        EXPECT_TRUE(app.MainFrame()->IsZoomed());
        Close(app);
    }
}

TEST_F(StartupTest, PrintSetupAndAutoScrollCommands)
{
    {
        CPlennaSystemApp app;
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        // Without a printer the command must stop at the message. The orientation still being 1
        // shows that no setup was taken over.
        ui.printerInstalled = false;
        frame->OnCommand(ID_FILE_PRINT_SETUP);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, CP932("ﾌﾟﾘﾝﾀｰが正しくｲﾝｽﾄｰﾙされていません。"));
        EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
        EXPECT_EQ(app.m_printerSettings.orientation, 1);
        ui.printerInstalled = true;
        PrinterSettings chosen;
        chosen.orientation = 2;
        chosen.paper = 12;
        // The answer has to be in place before the command runs, because the recorded dialog
        // replies at once. The margins go left, top, right, bottom.
        ui.AnswerPrintSetup(chosen, PageMargins{1000, 1100, 1200, 1300});
        frame->OnCommand(ID_FILE_PRINT_SETUP);
        EXPECT_EQ(app.m_printerSettings.paper, 12);
        // One entry, although the command has run twice: without a printer the margins were never
        // shown.
        ASSERT_EQ(ui.setupMarginsShown.size(), 1u);
        EXPECT_EQ(ui.setupMarginsShown[0], (PageMargins{3500, 3500, 3000, 3000})) << "filled with the defaults";
        EXPECT_EQ(app.m_printer.leftMargin, 1000);
        EXPECT_EQ(app.m_printer.bottomMargin, 1300);
        EXPECT_EQ(app.m_host.m_printMargins, (PageMargins{1000, 1100, 1200, 1300})) << "the page the views print";
        // A cancelled dialog changes nothing.
        ui.AnswerPrintSetup(std::nullopt, PageMargins{1, 2, 3, 4});
        frame->OnCommand(ID_FILE_PRINT_SETUP);
        EXPECT_EQ(app.m_printer.leftMargin, 1000);

        EXPECT_TRUE(app.m_host.m_bAutoScroll);
        CTestCmdUI check(ID_AUTO_SCROLL);
        check.DoUpdate(frame, true);
        EXPECT_EQ(check.m_nCheck, 1);
        // Toggles from on to off. The same check object is then updated again to show that the
        // menu follows.
        frame->OnCommand(ID_AUTO_SCROLL);
        EXPECT_FALSE(app.m_host.m_bAutoScroll);
        check.DoUpdate(frame, true);
        EXPECT_EQ(check.m_nCheck, 0);
        Close(app);
    }
    // A second start on the profile just written. Settings and margins must be back both in the
    // application and in the copy the map windows print with.
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.m_printerSettings.orientation, 2);
    EXPECT_EQ(app.m_printerSettings.paper, 12);
    EXPECT_EQ(app.m_printer.leftMargin, 1000);
    EXPECT_EQ(app.m_printer.topMargin, 1100);
    EXPECT_EQ(app.m_printer.rightMargin, 1200);
    EXPECT_EQ(app.m_printer.bottomMargin, 1300);
    EXPECT_EQ(app.m_host.m_printMargins, (PageMargins{1000, 1100, 1200, 1300})) << "from the profile";
    // Only the margins offered to the dialog matter here, so the answer brings plain settings and
    // no margins.
    ui.AnswerPrintSetup(PrinterSettings{}, std::nullopt);
    app.MainFrame()->OnCommand(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(ui.setupMarginsShown.back(), (PageMargins{1000, 1100, 1200, 1300})) << "the profile's margins shown";
    Close(app);
}

TEST_F(StartupTest, StoredPlacementIsClampedAndNeverMinimised)
{
    // The last four numbers are left, top, right and bottom of a window far off the screen: 5600 -
    // 5000 gives the width 600 and 4400 - 4000 the height 400. The second number is 2, the Win32
    // value of SW_SHOWMINIMIZED, which the start must not follow.
    WriteProfile("Setting", "WindowPos", "0,2,-1,-1,-1,-1,5000,4000,5600,4400");
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    EXPECT_FALSE(frame->IsIconic());
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(frame->GetWindowPlacement(&wp));
    const CRect& r = wp.rcNormalPosition;
    EXPECT_EQ(r.Width(), 600);
    EXPECT_EQ(r.Height(), 400);
    // CRect's right and bottom lie one past the last pixel, while QRect's are the last pixel
    // itself, hence the + 1. The window must be moved and not shrunk, as the size checks above
    // demand.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(r.right, screen.right() + 1);
    EXPECT_LE(r.bottom, screen.bottom() + 1);
    Close(app);
}

TEST_F(StartupTest, EditionAndSwitchesPruneTheMenu)
{
    // velmo says whether a file "VlUtil" lies in the program folder, which alone makes edition 2
    // here. The switches are given once with "-" and once with "/", and "IMCACHE=MAX" shows as -1
    // pages instead of the usual 10.
    struct Case {
        const char* name;
        bool velmo;
        std::vector<std::string> args;
        int edition;
        bool splitItem, cutOutItem;
        int cachePages;
        bool extDraw;
    } cases[] = {
        {"standard", false, {}, 0, false, false, 10, false},
        {"split-JPEG switch", false, {"-MAKESPEG", "-IMCACHE=MAX"}, 0, true, false, -1, false},
        {"edition 2", true, {"/EXTMAPDRAW"}, 2, false, true, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the file of an earlier case, so that each row decides its own edition.
        fs::remove(program.File("VlUtil"));
        if (c.velmo) {
            ASSERT_TRUE(WriteFileAtomic(program.File("VlUtil"), "x"));
        }
        CPlennaSystemApp app;
        app.SetCommandLine(c.args);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.m_nEdition, c.edition);
        EXPECT_EQ(app.m_host.m_nEdition, c.edition) << "the map windows know the edition";
        EXPECT_EQ(app.m_nCachePages, c.cachePages);
        EXPECT_EQ(app.m_bExtMapDraw != 0, c.extDraw);
        EXPECT_EQ(app.StyleTable()->ExtendedDrawing(), c.extDraw);
        CMainFrame* frame = app.MainFrame();
        // The split item is still there before the menu is first updated, and its parent is the
        // map menu that has to be pruned.
        QAction* split = frame->FindMenuItem(ID_SPLIT_JPEG);
        ASSERT_NE(split, nullptr);
        auto* mapMenu = qobject_cast<QMenu*>(split->parent());
        ASSERT_NE(mapMenu, nullptr);
        // Pruning happens in this update. Both items are looked up again afterwards, since the
        // pointer taken before may belong to an item that has been removed.
        frame->UpdateMenu(mapMenu);
        EXPECT_EQ(frame->FindMenuItem(ID_SPLIT_JPEG) != nullptr, c.splitItem);
        EXPECT_EQ(frame->FindMenuItem(ID_MAP_CUTOUT) != nullptr, c.cutOutItem);
        Close(app);
    }
}

TEST_F(StartupTest, DriverProbeAtStart)
{
    // The probe is put into the program folder under the name the start looks for. Its presence
    // gives edition 1 and a usable GPS, and the frame must hold the same GPS value as the
    // application.
    fs::copy_file(std::string(PLENNA_PROBE_DIR) + "/probe_halverin", program.File("Sabrel"));
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.m_bGpsUsable, 1);
    EXPECT_EQ(app.m_nEdition, 1);
    EXPECT_EQ(app.MainFrame()->m_bGpsUsable, 1);
    CAboutDlg about;
    about.Fill(app, 64ull * 1024 * 1024);
    // The expected texts, spelling and the space at the end included, are exactly what the dialog
    // shows.
    EXPECT_EQ(about.m_strExtension, "HALVERIN Extention ");
    EXPECT_EQ(about.m_strCache, "SPEG Cache avail to 10 pages");
    EXPECT_EQ(about.m_strVersion, CP932("PlennaSystem 移動体管理 Version 1.2.5.0"));
    ASSERT_TRUE(about.Create(nullptr));
    // Fill only sets the members. As in MFC, UpdateData with false carries them into the controls,
    // which exist only after Create.
    about.UpdateData(false);
    EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_EXTENSION), "HALVERIN Extention ");
    about.DestroyWindow();
    Close(app);
}

TEST_F(StartupTest, SplashShowsThePictureOfTheEdition)
{
    for (int edition : {0, 1, 2}) {
        SCOPED_TRACE(edition);
        CSplashDlg splash;
        ASSERT_TRUE(splash.Create(edition));
        // Every edition other than 1 and 2 falls through to the standard picture.
        const unsigned shown = edition == 1 ? IDC_SPLASH_PICTURE_EDITION1
                               : edition == 2 ? IDC_SPLASH_PICTURE_EDITION2
                                              : IDC_SPLASH_PICTURE_STANDARD;
        for (unsigned id : {IDC_SPLASH_PICTURE_EDITION1, IDC_SPLASH_PICTURE_EDITION2, IDC_SPLASH_PICTURE_STANDARD}) {
            // Exactly one of the three controls may be visible, so each is checked and not just
            // the expected one.
            EXPECT_EQ(!splash.GetDlgItem(id)->isHidden(), id == shown) << id;
            // Only the shown picture is decoded, at the picture's size.
            auto* label = splash.Control<QLabel>(id);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->pixmap().isNull(), id != shown) << id;
            if (id == shown)
                EXPECT_EQ(label->pixmap().size(), QSize(418, 200));
        }
        auto* text = splash.Control<QPlainTextEdit>(IDC_SPLASH_TEXT);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->toPlainText().startsWith(QString::fromUtf8("PlennaSystem バージョン 1.2.5.0")));
        splash.DestroyWindow();
        // Runs what destroying the dialog has posted before the next one is created.
        RunPostedCalls();
    }
}

TEST_F(StartupTest, NoLabelOfTheProgramsDialogsShowsItsAmpersand)
{
    // Never started: the application object is only needed to fill the dialog.
    CPlennaSystemApp app;
    CAboutDlg about;
    about.Fill(app, 64ull * 1024 * 1024);
    ASSERT_TRUE(about.Create());
    // A QLabel without a buddy shows its "&" as it is instead of underlining the letter. The list
    // names such labels and must be empty; on failure their texts are printed.
    EXPECT_TRUE(UnboundMnemonicLabels(about.Widget()).isEmpty())
        << UnboundMnemonicLabels(about.Widget()).join(" | ").toStdString();
    about.DestroyWindow();
    CSplashDlg splash;
    ASSERT_TRUE(splash.Create(0));
    EXPECT_TRUE(UnboundMnemonicLabels(splash.Widget()).isEmpty());
    splash.DestroyWindow();
    CFileSearchDlg search;
    ASSERT_TRUE(search.Create());
    EXPECT_TRUE(UnboundMnemonicLabels(search.Widget()).isEmpty())
        << UnboundMnemonicLabels(search.Widget()).join(" | ").toStdString();
    search.DestroyWindow();
    RunPostedCalls();
}

TEST_F(StartupTest, MapFolderNameChangesRefreshTheListAtTheNextIdle)
{
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    // No sample maps were copied, so the list starts empty.
    EXPECT_TRUE(frame->MapListPaths().empty());
    // The list goes by file name, so a file holding only "x" is enough. The extension counts in
    // capitals too, and "b.txt" must stay out.
    ASSERT_TRUE(WriteFileAtomic(program.File("map/A.RXF"), "x"));
    ASSERT_TRUE(WriteFileAtomic(program.File("map/b.txt"), "x"));
    EXPECT_TRUE(frame->MapListPaths().empty());  // nothing before the idle work
    app.RunIdle();
    EXPECT_EQ(frame->MapListPaths(), std::vector<std::string>{program.File("map/A.RXF")});
    // The folder holds as many files as before, so the refresh has to notice changed names and not
    // just a changed count.
    fs::rename(program.File("map/A.RXF"), program.File("map/C.rxf"));
    app.RunIdle();
    EXPECT_EQ(frame->MapListPaths(), std::vector<std::string>{program.File("map/C.rxf")});
    fs::remove(program.File("map/C.rxf"));
    app.RunIdle();
    EXPECT_TRUE(frame->MapListPaths().empty());
    Close(app);
}

TEST_F(StartupTest, ProgramWideTablesLoadInOrderWithTheirFallbacksAndSaveWhenChanged)
{
    // Each table gets a different kind of start: an icon file under its old name, a damaged group
    // table, and objects only in the older "Custom.dat" without a "global.dat".
    ASSERT_TRUE(WriteFileAtomic(program.File("Shared/IconLib.dat"), "old icons"));
    ASSERT_TRUE(WriteFileAtomic(program.File("Shared/GroupDef.dat"), "damaged"));
    ASSERT_TRUE(WriteFileAtomic(program.File("Custom/Custom.dat"), "older objects"));
    // Declared outside the block because the application works on these very objects and they must
    // outlive it; their logs are read after it is gone.
    RecordingStore icons, groups, objects;
    {
        CPlennaSystemApp app;
        app.SetCommandLine({});
        // InitInstance does the loading, so the tables must be handed over before it.
        app.SetIconLibrary(&icons);
        app.SetGroupTable(&groups);
        app.SetProgramWideObjects(&objects);
        ASSERT_TRUE(app.InitInstance());
        // The old icon file took the ".dlm" name and was loaded.
        EXPECT_EQ(icons.contents, "old icons");
        EXPECT_FALSE(fs::exists(program.File("Shared/IconLib.dat")));
        EXPECT_TRUE(fs::exists(program.File("Shared/IconLib.dlm")));
        EXPECT_EQ(app.StandardIconCount(), 18);
        // A damaged group table is set aside and the defaults used.
        EXPECT_EQ(groups.contents, "defaults");
        EXPECT_TRUE(fs::exists(program.File("Shared/GroupDef.dat.bad")));
        EXPECT_EQ(objects.contents, "older objects");
        // "global.dat" is tried first and can't be opened, so the table is cleared again and the
        // older file read.
        EXPECT_EQ(objects.log, (std::vector<std::string>{"clear", "load global.dat", "clear", "load Custom.dat"}));
        // Only these two are marked as changed. The icons stay unmarked, to show that an unchanged
        // table isn't saved.
        objects.modified = true;
        groups.modified = true;
        Close(app);
    }
    // Exit saves a changed table first and clears it afterwards, so the save is the last entry but
    // one. In the other order an empty table would be written.
    EXPECT_EQ(objects.log.back(), "clear");
    EXPECT_EQ(objects.log[objects.log.size() - 2], "save global.dat");
    EXPECT_EQ(groups.log[groups.log.size() - 2], "save GroupDef.dat");
    EXPECT_EQ(icons.log.back(), "clear");  // unchanged: not written
    EXPECT_EQ(std::count(icons.log.begin(), icons.log.end(), "save IconLib.dlm"), 0);

    // Edition 2 reads its own file; a missing one gives the 45 standard icons.
    ASSERT_TRUE(WriteFileAtomic(program.File("VlUtil"), "x"));
    RecordingStore icons2;
    CPlennaSystemApp app;
    app.SetCommandLine({});
    app.SetIconLibrary(&icons2);
    ASSERT_TRUE(app.InitInstance());
    // The load finds no file and the defaults follow. A missing file is not set aside, unlike a
    // damaged one.
    EXPECT_EQ(icons2.log, (std::vector<std::string>{"clear", "clear", "load IconLib.dlj", "defaults"}));
    EXPECT_EQ(app.StandardIconCount(), 45);
    Close(app);
}

TEST_F(StartupTest, DamagedStyleFileIsSetAsideAndASoundOneWrittenAtExit)
{
    // 500 bytes is far from the full 7144, so the file can't be taken as a style table.
    ASSERT_TRUE(WriteFileAtomic(program.File("Shared/標準.sty"), std::string(500, '\x7F')));
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    // A table built here holds the standard values. An entry equal to it shows that nothing of the
    // damaged bytes was taken over.
    CStyleTable defaults;
    EXPECT_EQ(app.StyleTable()->Entry(3).color, defaults.Entry(3).color);
    // Still 500 bytes: the damaged file was kept whole under the new name.
    EXPECT_EQ(fs::file_size(program.File("Shared/標準.sty.bad")), 500u);
    Close(app);
    EXPECT_EQ(fs::file_size(program.File("Shared/標準.sty")), 38u * 188u);
}

TEST_F(StartupTest, AFailedWriteAtExitKeepsTheOldFile)
{
    // Starts from a valid file with one recognisable colour, so the old content can be told from
    // both the defaults and the later change.
    CStyleTable edited;
    edited.Entry(0).color = 0x00ABCDEF;
    ASSERT_TRUE(edited.Save(program.File("Shared/標準.sty")));
    std::string before;
    ASSERT_TRUE(ReadWholeFile(program.File("Shared/標準.sty"), &before));
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.StyleTable()->Entry(0).color, 0x00ABCDEFu);
    // The new colour makes what is in memory differ from the file, so a write that went through
    // would be noticed.
    app.StyleTable()->Entry(0).color = 0x11;
    // Files cannot grow beyond 1000 bytes now, whatever the rights: the
    // style file (7144 bytes) cannot be written.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, a write beyond the limit fails
    // with an error that the program can handle.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, since an unprivileged process could
    // not raise it again afterwards.
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Close(app);
    // The limit holds for the whole process, so it is lifted before anything else, the tests after
    // this one included, writes a file.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(program.File("Shared/標準.sty"), &after));
    EXPECT_EQ(after, before);
}

TEST_F(StartupTest, TheProfileIsRewrittenOnceAtExit)
{
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    // A value other than the default 95, so the profile has something new to take at exit.
    app.m_nSplitQuality = 80;
    int profileRewrites = 0;
    int profileSyncs = 0;
    const std::string profile = ProfilePath();
    // The hook only counts and lets each step go on by returning true. A profile write goes to a
    // temporary file ".PlennaSystem.ini." with a suffix and is then renamed onto the profile, so
    // the sync is recognised by the temporary name and the rename by the final path. Each
    // comparison adds 0 or 1.
    SetFileStepHook([&](FileStep step, const std::string& path) {
        profileRewrites += step == FileStep::Rename && path == profile;
        profileSyncs += step == FileStep::Sync && path.find("/.PlennaSystem.ini.") != std::string::npos;
        return true;
    });
    Close(app);
    // The hook refers to local variables of this test and must be gone before they are.
    SetFileStepHook(nullptr);
    EXPECT_EQ(profileRewrites, 1);
    EXPECT_EQ(profileSyncs, 1);
    // What the frame wrote on close and the application at exit, together.
    const Profile written = ReadProfile();
    EXPECT_EQ(written.GetProfileInt("Setting", "compress", 0), 80);
    EXPECT_NE(written.GetProfileString("Setting", "WindowPos"), "");
    EXPECT_EQ(written.GetProfileInt("Setting", "ShowToolBar", -1), 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(StartupTest, TheMapWindowsSplitQualityIsTheApplications)
{
    WriteProfile("Setting", "compress", "70");
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    // Checks both directions: 70 goes from the profile through the application to the map windows,
    // and 60 set there comes back to the application and is stored at exit.
    EXPECT_EQ(app.m_host.GetSplitQuality(), 70);
    app.m_host.SetSplitQuality(60);
    EXPECT_EQ(app.m_nSplitQuality, 60);
    Close(app);
    EXPECT_EQ(ReadProfile().GetProfileInt("Setting", "compress", 0), 60);
}

TEST_F(StartupTest, FailedWritesAtExitAreReportedOnceAndTheOldFilesStay)
{
    // Real files with known content are laid down first, so that "unchanged" below means more than
    // "missing".
    WriteProfile("Setting", "compress", "70");
    CStyleTable edited;
    edited.Entry(0).color = 0x00ABCDEF;
    ASSERT_TRUE(edited.Save(program.File("Shared/標準.sty")));
    ASSERT_TRUE(WriteFileAtomic(program.File("Custom/global.dat"), "old objects"));
    std::string profileBefore, styleBefore;
    ASSERT_TRUE(ReadWholeFile(ProfilePath(), &profileBefore));
    ASSERT_TRUE(ReadWholeFile(program.File("Shared/標準.sty"), &styleBefore));

    RecordingStore objects;
    CPlennaSystemApp app;
    app.SetCommandLine({});
    app.SetProgramWideObjects(&objects);
    ASSERT_TRUE(app.InitInstance());
    // Together with the objects marked as changed below, this gives the exit new data that differs
    // from the files, the quality being 80 against the stored 70.
    app.m_nSplitQuality = 80;
    objects.modified = true;
    // The disk is full: no write goes through.
    SetFileStepHook([](FileStep step, const std::string&) { return step != FileStep::Write; });
    Close(app);
    SetFileStepHook(nullptr);

    // Five files fail, but there is one message that lists them all. It must come after the last
    // write, because the profile stands at its end.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(Cp932ToUtf8(ui.messages[0].text),
              "次のﾌｧｲﾙに書き込めませんでした.\n元のﾌｧｲﾙはそのまま残っています.\n\n" +
                  program.File("MobileLog/template.mbd") + "\n" + program.File("Shared/標準.sty") + "\n" + program.File("Custom/global.dat") + "\n" +
                  program.File("Shared/IconLib.dlm") + "\n" + ProfilePath())
        << "the icon library made from the defaults at start is written at exit too";
    // This file did not exist before, so a failed write must not leave an empty or partial one
    // behind.
    EXPECT_FALSE(fs::exists(program.File("Shared/IconLib.dlm")));
    std::string after;
    ASSERT_TRUE(ReadWholeFile(ProfilePath(), &after));
    EXPECT_EQ(after, profileBefore);
    ASSERT_TRUE(ReadWholeFile(program.File("Shared/標準.sty"), &after));
    EXPECT_EQ(after, styleBefore);
    ASSERT_TRUE(ReadWholeFile(program.File("Custom/global.dat"), &after));
    EXPECT_EQ(after, "old objects");
    // Temporary files have names that begin with a dot, so none may be left anywhere below the
    // program folder.
    for (const auto& e : fs::recursive_directory_iterator(program.Path()))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

TEST_F(StartupTest, StaleTemporaryFilesOfInterruptedWritesAreRemovedAtStart)
{
    // The number in the middle of a temporary name is the id of the process that wrote it, and it
    // decides whether the file is a leftover.
    const std::string dead = std::to_string(DeadProcessId());  // a writer that is gone
    const std::string live = std::to_string(getpid());
    fs::create_directories(config.File("ORVANE"));
    // Files of a process that is gone, for names the program writes in the profile folder, the
    // program folder, "Shared" and "Custom".
    const std::vector<std::string> stale = {config.File("ORVANE/.PlennaSystem.ini." + dead + ".a1B2c3"),
                                            program.File(".History.dat." + dead + ".a1B2c3"),
                                            program.File("Shared/.GroupDef.dat." + dead + ".a1B2c3"),
                                            program.File("Custom/.global.dat." + dead + ".a1B2c3")};
    // These must survive for two different reasons. The first belongs to a process that is still
    // running, this one, and may be in use. The other two have a dead writer, but "Mobile.dat" and
    // "notes.txt" are not among the names cleaned there.
    const std::vector<std::string> kept = {config.File("ORVANE/.PlennaSystem.ini." + live + ".a1B2c3"),
                                           program.File(".Mobile.dat." + dead + ".a1B2c3"),
                                           program.File("Shared/.notes.txt." + dead + ".a1B2c3")};
    for (const auto& list : {stale, kept})
        for (const std::string& path : list)
            ASSERT_TRUE(WriteFileAtomic(path, "partial"));
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    for (const std::string& path : stale)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
    Close(app);
}

}  // namespace
