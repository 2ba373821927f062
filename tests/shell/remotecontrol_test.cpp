// The running main program driven by the DDE test peer as the database
// program: icons placed, found, moved, opened and deleted, the published
// values read back, the program ended.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "mapdoc/ddecommands.h"
#include "mapdoc/drawobj.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/movingobjects.h"
#include "platform/framework/document.h"
#include "mapdoc/tables/group.h"
#include "platform/base/postcall.h"
#include "platform/text/cp932.h"
#include "shell/framedde.h"
#include "shell/mainframe.h"
#include "shell/plennasystemapp.h"
#include "tests/shell/programfolderfixture.h"
#include "tests/support/privatebus.h"

namespace fs = std::filesystem;

namespace {

// Starts the whole program on a private message bus and lets a BusPeer act as the database program
// that sends it commands and reads its replies. A command is acknowledged first, while refusals
// and the exit run later as posted calls, so tests wait for the peer's line and then call
// RunPostedCalls or PumpUntil. Icons live in the global theCustomInfoList, and views, search
// results and the panel refer to them. Each test starts with one map open.
class RemoteControlTest : public ProgramFolderTest {
protected:
    TempFolder data;
    // Declared after data, whose path it takes, and before app, so the variable is set for the
    // program's whole life.
    ScopedEnv dataEnv{"XDG_DATA_HOME", data.Path()};
    CPlennaSystemApp app;

    void SetUp() override
    {
        // Must come before InitInstance, so that the program offers its service on the private bus
        // and not on the user's session.
        UsePrivateBus();
        // Creates the "map" folder into which the next call copies.
        ProgramFolderTest::SetUp();
        CopySampleMaps(true);
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        ASSERT_NE(app.MainFrame(), nullptr);
        // The commands centre, select and open in the active map view, so no test can work without
        // one.
        ASSERT_NE(app.MainFrame()->m_pActiveMapView, nullptr);
    }
    void TearDown() override
    {
        // A test may have ended the program itself, so a missing window is accepted here, unlike
        // in Close; ExitInstance runs in both cases.
        if (app.m_pMainWnd)
            app.m_pMainWnd->SendMessage(WM_CLOSE);
        RunPostedCalls();
        app.ExitInstance();
    }
    static CDrawObj* Only()
    {
        // Null for no icon as well as for several, so one null check covers a failed add and a
        // doubled one.
        return theCustomInfoList.GetCount() == 1 ? static_cast<CDrawObj*>(theCustomInfoList.GetHead()) : nullptr;
    }
    static int Executes(BusPeer& peer)
    {
        // Counts over all lines the peer has received so far, including those an Expect has
        // already matched.
        const std::vector<std::string>& lines = peer.Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "execute System PlennaAction"));
    }
};

TEST_F(RemoteControlTest, ADatabaseProgramPlacesFindsMovesOpensAndDeletesIcons)
{
    BusPeer peer({"serve MSAccess System", "register MSAccess", "connect PlennaPro Control"});
    ASSERT_TRUE(peer.Expect("connected"));
    const std::string add = "poke add 35.23.200,139.45.300,東京,db*,本文";
    peer.Send(add);
    peer.Send(add);
    ASSERT_TRUE(peer.Expect("result poke ok"));
    ASSERT_TRUE(peer.Expect("result poke ok"));
    CDrawObj* icon = Only();
    ASSERT_NE(icon, nullptr) << "the same place and title twice make one icon";
    EXPECT_EQ(icon->m_name, CP932("東京"));
    // Longitude is x: 139.45.300 is 139 degrees 45 minutes 30.0 seconds, 503130 seconds or
    // 50313000 hundredths. Latitude 35.23.200 gives 127400 seconds, so y is 12740000.
    EXPECT_EQ(icon->m_centre, (CPoint{50313000, 12740000}));
    EXPECT_GT(theGroupTable.FindName("db*"), 0);

    // A selection is sent as a sequence: clear, one line for each icon, end. Each step is
    // acknowledged before the next is sent.
    for (const char* line : {"poke select clear", "poke select 35.23.200,139.45.300,東京", "poke select end"}) {
        peer.Send(line);
        ASSERT_TRUE(peer.Expect("result poke ok"));
    }
    CMainFrame* frame = app.MainFrame();
    EXPECT_TRUE(theSearchResultList.Contains(icon));
    EXPECT_EQ(frame->m_nPanelFilter, 1);
    EXPECT_TRUE(frame->m_bPanelShown);

    // A move of an icon of a linked group only keeps its values...
    peer.Send("poke edit 35.23.200,139.45.300,東京,db*,35.24.000,139.46.000,東京駅");
    ASSERT_TRUE(peer.Expect("result poke ok"));
    EXPECT_EQ(icon->m_name, CP932("東京駅"));
    EXPECT_EQ(frame->m_nPanelFilter, 1) << "commands that add no group keep the panel's filter";
    EXPECT_EQ(icon->m_centre, (CPoint{50316000, 12744000}));
    peer.Send("request 緯度");
    peer.Send("request 経度");
    ASSERT_TRUE(peer.Expect("result request 35.24.000"));
    ASSERT_TRUE(peer.Expect("result request 139.46.000"));
    // The base for the count after opening: the move alone must not have told the database program
    // anything.
    EXPECT_EQ(Executes(peer), 0);

    // ... opening it tells the database program, once.
    icon->OnOpen(frame->m_pActiveMapView);
    ASSERT_TRUE(peer.Expect("execute System PlennaAction"));
    peer.Send("request テキスト");
    peer.Send("request action");
    ASSERT_TRUE(peer.Expect("result request 東京駅"));
    ASSERT_TRUE(peer.Expect("result request OPEN"));
    // Counted after two more requests were answered, which gives a second notification time to
    // arrive.
    EXPECT_EQ(Executes(peer), 1);

    // Selected in the map window and listed in the panel when it goes.
    SelectObjectsInView(frame->m_pActiveMapView, {icon});
    frame->FlushCustomInfoList();
    // The icon is now found by its edited place and title, no longer by those it was added with.
    peer.Send("poke delete 35.24.000,139.46.000,東京駅");
    ASSERT_TRUE(peer.Expect("result poke ok"));
    EXPECT_TRUE(theCustomInfoList.IsEmpty());
    // The object is freed by now; the pointer serves only as an address to compare and must not be
    // dereferenced.
    EXPECT_FALSE(theSearchResultList.Contains(icon));
    EXPECT_TRUE(frame->m_pActiveMapView->m_selection.IsEmpty()) << "no view keeps the freed icon";
    // Refills the panel once more, which would reach the freed icon if a list still held it.
    frame->FlushCustomInfoList();
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RemoteControlTest, APointOutsideTheMapIsRefusedAfterTheAcknowledgementAndExitEndsTheProgram)
{
    BusPeer peer({"connect PlennaPro Control", "poke move 10.00.000,10.00.000"});
    ASSERT_TRUE(peer.Expect("connected"));
    ASSERT_TRUE(peer.Expect("result poke ok"));
    // The acknowledgement does not wait for the message box; the refusal is shown only when the
    // posted calls run.
    RunPostedCalls();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, CP932("この地図の定義範囲外のため移動出来ません。"));

    peer.Send("poke exit");
    ASSERT_TRUE(peer.Expect("result poke ok"));
    // The close is posted too, so every pass runs the posted calls until the window is gone.
    ASSERT_TRUE(PumpUntil([&] {
        RunPostedCalls();
        return !app.m_pMainWnd;
    }));
}

// Positions that keep arriving outside the map while the refusal waits to
// be shown add no second one.
TEST_F(RemoteControlTest, RefusalsOfTheCallbackAreShownOnceAfterIt)
{
    CFrameDde* dde = app.MainFrame()->Dde();
    ASSERT_NE(dde, nullptr);
    // Ten degrees in both directions, 10 * 360000, far from the map of Japan.
    const CPoint outside{3600000, 3600000};
    dde->CenterOn(outside);
    dde->CenterOn(outside);
    // Nothing may be shown inside the call itself; both refusals are still waiting and become one
    // message below.
    EXPECT_TRUE(ui.messages.empty());
    RunPostedCalls();
    EXPECT_EQ(ui.messages.size(), 1u);
    dde->CenterOn(outside);
    RunPostedCalls();
    EXPECT_EQ(ui.messages.size(), 2u) << "the next one after the first was answered";
}

TEST_F(RemoteControlTest, ADoubleClickSendsThePendingDatabaseCommandOnce)
{
    BusPeer database({"serve MSAccess System", "register MSAccess", "connect PlennaPro Control",
                      "poke runmacro \"OpenForm Shops\""});
    // The macro is only stored at this point; the double click sends it.
    ASSERT_TRUE(database.Expect("result poke ok"));
    CPlennaProView* view = app.MainFrame()->m_pActiveMapView;
    view->m_bActive = true;
    view->OnLButtonDblClk(0, CPoint{100, 100});
    ASSERT_TRUE(database.Expect("execute System OpenForm Shops"));
    database.Send("request 緯度");
    // The click also publishes its own position: y of the map point under (100, 100) is the
    // latitude the peer reads.
    ASSERT_TRUE(database.Expect("result request " +
                                FormatDdeCoord(view->ClientToMap(CPoint{100, 100}).y)));
    view->OnLButtonDblClk(0, CPoint{100, 100});
    // A round trip before counting, so that a second command caused by this click would have
    // reached the peer.
    ASSERT_TRUE(database.Sync());
    EXPECT_EQ(std::count(database.Lines().begin(), database.Lines().end(), "execute System OpenForm Shops"), 1);
}

TEST_F(RemoteControlTest, ExitDuringAModalDialogWaitsForItsEnd)
{
    BusPeer peer({"connect PlennaPro Control"});
    ASSERT_TRUE(peer.Expect("connected"));
    QDialog dialog;  // no parent: the closing frame would delete it
    bool keptDuringDialog = false;
    // Fires inside the event loop of dialog.exec(), which is the only way to send the exit while
    // the dialog is open.
    QTimer::singleShot(0, &dialog, [&] {
        peer.Send("poke exit");
        const bool acknowledged = peer.Expect("result poke ok");
        // The condition is never true, so this pumps for the full time and gives the exit every
        // chance to run too early.
        PumpUntil([] { return false; }, 500);
        RunPostedCalls();
        // Stored and checked after exec(), together with the acknowledgement: the peer gets its
        // reply at once although the exit waits.
        keptDuringDialog = acknowledged && app.m_pMainWnd && app.m_pMainWnd->IsWindow();
        // Without this exec() would not return and the test would hang.
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(keptDuringDialog);
    ASSERT_TRUE(PumpUntil([&] {
        RunPostedCalls();
        return !app.m_pMainWnd;
    })) << "the kept exit runs once the dialog has ended";
}

// The user cancels the close at a document's save prompt: the program runs
// on with everything the close had begun to end.
TEST_F(RemoteControlTest, ACancelledCloseKeepsTheServiceTheMovingObjectsAndTheTimer)
{
    app.OnFileNew();  // untitled: its changes are asked about
    ASSERT_EQ(app.Documents().size(), 2u);
    CDocument* doc = app.Documents().back();
    doc->SetModifiedFlag(true);
    // Queued before WM_CLOSE, because the save prompt appears while that message is handled.
    ui.AnswerMessageBox(IDCANCEL);
    app.m_pMainWnd->SendMessage(WM_CLOSE);
    RunPostedCalls();
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr) << "the window stays";
    EXPECT_FALSE(theMovingObjects.live.empty()) << "the default moving object is back";
    EXPECT_NE(frame->m_nTimer, 0u);
    EXPECT_FALSE(frame->MapListPaths().empty());
    // A new connection shows that the service can still be reached, not merely that an old link
    // survived.
    BusPeer peer({"connect PlennaPro Control"});
    EXPECT_TRUE(peer.Expect("connected"));
    // TearDown closes the window again; an unmodified document lets that close pass without
    // another prompt.
    doc->SetModifiedFlag(false);
}

TEST_F(RemoteControlTest, TheSearchProgramIsShownStartedFromTheProgramFolderOrReported)
{
    CMainFrame* frame = app.MainFrame();
    // Keeps a search program installed elsewhere on the path from being started, yet leaves the
    // folders in which the script below finds touch.
    ScopedEnv path{"PATH", "/usr/bin:/bin"};
    frame->OnDataFinder();
    ASSERT_EQ(ui.messages.size(), 1u) << "nothing to start";
    EXPECT_EQ(ui.messages[0].text, CP932("検索ﾌﾟﾛｸﾞﾗﾑ(Nardex)を起動出来ません。"));

    const std::string started = program.File("started");
    const std::string script = program.File("Nardex");
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_TRUE(f);
        // The script leaves a file behind as the sign that it was run.
        std::fprintf(f, "#!/bin/sh\ntouch '%s'\n", started.c_str());
        // Closed before the start, so the contents are on disk and the file is no longer open for
        // writing.
        std::fclose(f);
        fs::permissions(script, fs::perms::owner_all);
    }
    frame->OnDataFinder();
    // The process runs beside the test, so its file may appear only some time after the handler
    // returns.
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(started); }));
    // Removed so that its absence below proves that no second start took place.
    fs::remove(started);

    // The peer poses as the running search program by its window title; the handler must then show
    // that window instead.
    BusPeer running({"window ﾅｰﾃﾞｯｸｽ"});
    ASSERT_TRUE(running.Expect("ready"));
    frame->OnDataFinder();
    ASSERT_TRUE(running.Expect("shown ﾅｰﾃﾞｯｸｽ"));
    EXPECT_FALSE(fs::exists(started)) << "a running search program is not started again";
    // Still the one message from the first case: neither starting nor showing the program reports
    // anything.
    EXPECT_EQ(ui.messages.size(), 1u);
}

}  // namespace
