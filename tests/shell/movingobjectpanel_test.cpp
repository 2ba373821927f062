// The moving-object tab of the whole main program: the log combo, the list
// view, choosing objects and logs, importing a track file, the track and
// auto-follow switches.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeWidget>
#include <filesystem>

#include "mapdoc/markericons.h"
#include "mapdoc/movingobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "platform/base/files.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/document.h"
#include "platform/text/cp932.h"
#include "shell/mainframe.h"
#include "shell/movingobjectlist.h"
#include "tests/shell/programfolderfixture.h"
#include "tests/support/testbytes.h"

namespace fs = std::filesystem;

namespace {

// Runs the whole main program in a temporary folder and works its moving-object tab by calling the
// main frame's handlers directly, then reads the results from the list, the combo and the markers.
// Each test calls Start first, which fills the pointers the test uses. Driver messages and loaded
// logs end up in the global theMovingObjects, which outlives a single test and is therefore
// emptied in TearDown. File dialogs are answered in advance through the recording UI services.
std::string U32(int64_t v) { return Bytes({int(v), int(v >> 8), int(v >> 16), int(v >> 24)}); }
// One length byte precedes the text, so "X" becomes the bytes 1 and 'X', and an empty string a
// single 0.
std::string Str(const std::string& s) { return Bytes({int(s.size())}) + s; }

class MovingObjectPanelTest : public ProgramFolderTest {
protected:
    // Returns void because the ASSERT macros need it. Anything the program should find at start,
    // such as a stored log, must be written before this call.
    void Start(bool withMap)
    {
        // The maps have to be in place before InitInstance, which opens the document that is
        // expected below.
        if (withMap)
            CopySampleMaps();
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        list = frame->MovingObjectList();
        ASSERT_NE(list, nullptr);
        if (withMap) {
            ASSERT_EQ(app.Documents().size(), 1u);
            view = dynamic_cast<CPlennaProView*>(app.Documents().front()->Views().at(0));
            ASSERT_NE(view, nullptr);
        }
    }
    void TearDown() override
    {
        // Close asserts that a main window exists, so it is left out when the start failed before
        // making one.
        if (app.m_pMainWnd)
            Close(app);
        // These lists are global: markers left here would appear as extra rows and shift the
        // indexes in the next test.
        theMovingObjects.live.clear();
        theMovingObjects.log.clear();
    }
    // The row whose name is name, -1 for none.
    int Row(const std::string& name) const
    {
        // Compares CP932 bytes, so Japanese names must be passed through CP932(). The first of
        // several equal names wins.
        for (int i = 0; i < list->RowCount(); ++i)
            if (list->Text(i, 0) == name)
                return i;
        return -1;
    }
    void ClickRow(int row)
    {
        QTreeWidget* tree = list->Widget();
        // Making the item current stands in for the mouse click. Qt signals only a change, so
        // choosing the row that is already current does nothing.
        tree->setCurrentItem(tree->topLevelItem(row));
    }

    // Whether the frame's update handler enables the command, and its check.
    std::pair<bool, int> State(unsigned id)
    {
        CTestCmdUI ui(id);
        ui.DoUpdate(frame, true);
        return {ui.m_bEnabled, ui.m_nCheck};
    }

    CPlennaSystemApp app;
    // Borrowed from the running program and set by Start; not to be used once Close has run.
    CMainFrame* frame = nullptr;
    CMovingObjectList* list = nullptr;
    // Stays null after Start(false), which opens no map.
    CPlennaProView* view = nullptr;
};

TEST_F(MovingObjectPanelTest, FirstStartShowsTheLatestStateWithTheDefaultObject)
{
    Start(false);
    QComboBox* combo = frame->LogCombo();
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(QStringToCp932(combo->itemText(0)), CP932("最新ログ"));
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->Text(0, 0), CP932("ﾃﾞﾌｫﾙﾄ移動体"));
    EXPECT_EQ(list->Text(0, 1), "--:--");
    EXPECT_EQ(list->Text(0, 2), "-");

    // A unit that only the driver knows gets a row of its own.
    frame->OnDdeCommand(1, "1:2:1:x/0399/3/2024/6/1/8/4/0/0");
    ASSERT_EQ(list->RowCount(), 2);
    // The fields 8 and 4 of the message give "8:04": the minute is padded to two digits, the hour
    // is not.
    EXPECT_EQ(list->Text(Row("x"), 1), "8:04");
    EXPECT_EQ(list->Text(Row("x"), 2), "3");
}

TEST_F(MovingObjectPanelTest, ChoosingARowCentresTheMapOnItAndEnlargesItsIcon)
{
    Start(true);
    const CPoint centre = view->GetCenterGeoPoint();
    // Coordinates count hundredths of an arc second, 360000 to the degree, so 200000 lies about
    // 0.56 degrees to the east.
    const CPoint east{centre.x + 200000, centre.y};
    frame->OnDdeCommand(1, std::to_string(east.x) + ":" + std::to_string(east.y) + ":1:A/01/2/2024/6/1/8/4/0/0");
    // The default object keeps index 0 and the reported unit is appended as 1; the selection
    // checks below rely on this order.
    ASSERT_EQ(theMovingObjects.live.size(), 2u);
    CMarker& unit = *theMovingObjects.live[1];
    CMarker& fallback = *theMovingObjects.live[0];
    // Switched off first, so that the check for 1 below proves that choosing a row turned it on.
    frame->m_bShowPlot = 0;
    ClickRow(Row("A"));
    EXPECT_EQ(frame->m_nSelectedObject, 1);
    EXPECT_EQ(unit.m_selected, 1);
    // The offset 2 comes from the third field of "A/01/2"; selection changes only the base from
    // small to large.
    EXPECT_EQ(unit.m_hIcon, MarkerIcon(kIconUnitLarge + 2));
    EXPECT_EQ(frame->m_bShowPlot, 1) << "choosing shows the tracks";
    // Kept for the second half, where the centre must still be this point. Only the change is
    // checked here, not an arrival exactly at east.
    const CPoint moved = view->GetViewCenterGeo();
    EXPECT_NE(moved, centre);

    // The default object at (0, 0) is chosen without moving the map.
    ClickRow(Row(CP932("ﾃﾞﾌｫﾙﾄ移動体")));
    EXPECT_EQ(frame->m_nSelectedObject, 0);
    EXPECT_EQ(unit.m_selected, 0);
    EXPECT_EQ(unit.m_hIcon, MarkerIcon(kIconUnitSmall + 2));
    EXPECT_EQ(fallback.m_selected, 1);
    EXPECT_EQ(view->GetViewCenterGeo(), moved);
}

TEST_F(MovingObjectPanelTest, StoredAndImportedLogsAreChosenInTheCombo)
{
    // Written before Start because the combo is filled while the program starts. The record holds
    // a count of 1 and one object named "X".
    ASSERT_TRUE(WriteFileAtomic(program.File("MobileLog/log2000_01_02.mbd"),
                                U32(1) + Str("X") + Str("") + Str("") + std::string(20, '\0') + U32(0)));
    Start(false);
    QComboBox* combo = frame->LogCombo();
    ASSERT_EQ(combo->count(), 2);
    // The entry text is made from the file name: log2000_01_02 loses its leading zeros and becomes
    // 2000, 1, 2.
    EXPECT_EQ(QStringToCp932(combo->itemText(1)), CP932("2000年1月2日のログ"));
    frame->OnSelchangeLogCombo(1);
    EXPECT_EQ(theMovingObjects.shown, 1);
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->Text(0, 0), "X");
    frame->OnSelchangeLogCombo(0);
    EXPECT_EQ(list->Text(0, 0), CP932("ﾃﾞﾌｫﾙﾄ移動体"));

    const std::string trip = program.File("trip.csv");
    ASSERT_TRUE(WriteFileAtomic(
        trip, "1,\"139.41.30.5\",\"35.39.29.1\",3,\"A\",T,T,0,\"1#10:05\",2000/1/2_10:05:00,0/0/0_0:0:0,\"090\"\r\n"));
    // The first run adds entry 2 behind the latest state and the stored log; the second must find
    // that entry and leave the count at 3.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Queued before the handler runs, since the handler asks for the file at once; each run
        // needs its own answer.
        ui.AnswerFileDialog(trip);
        frame->OnLoadTrackFile();
        ASSERT_EQ(combo->count(), 3) << "the same import selects its entry again";
        EXPECT_EQ(combo->currentIndex(), 2);
        EXPECT_EQ(combo->itemText(2).toStdString(), "trip");
        EXPECT_EQ(theMovingObjects.shown, 2);
        ASSERT_EQ(list->RowCount(), 1);
        EXPECT_EQ(list->Text(0, 0), "A");
    }
    EXPECT_EQ(ui.fileDialogs.back().initialName, "textlog.csv");
    // The import is also kept as a stored log, named after the track file.
    EXPECT_TRUE(fs::exists(program.File("MobileLog/trip.mbd")));

    // The shown list's tracks are saved as a text log under the name the user gives.
    const std::string saved = program.File("saved.csv");
    ui.AnswerFileDialog(saved);
    frame->OnSaveTrackFile();
    EXPECT_FALSE(ui.fileDialogs.back().open);
    EXPECT_EQ(ui.fileDialogs.back().initialName.substr(0, 3), "log");
    std::string text;
    ASSERT_TRUE(ReadWholeFile(saved, &text));
    EXPECT_EQ(text.substr(0, 2), "1,");
    EXPECT_NE(text.find("\"A\""), std::string::npos);
}

TEST_F(MovingObjectPanelTest, CommandsFollowTheDriverTheLinkAndTheLists)
{
    Start(false);
    // Set by hand, so that the result does not depend on a driver being present.
    frame->m_bGpsUsable = 0;
    for (unsigned id : {32858u, 32859u, 32860u, 32861u, 32892u, 32893u, 32894u})
        EXPECT_FALSE(State(id).first) << id << " needs a usable driver";
    frame->m_bGpsUsable = 1;
    EXPECT_TRUE(State(32858).first) << "no conversation: the driver can be started";
    EXPECT_FALSE(State(32859).first);
    EXPECT_FALSE(State(32860).first);
    EXPECT_TRUE(State(32892).first) << "erasing tracks in the standard edition";
    EXPECT_FALSE(State(32906).first) << "no object chosen";
    EXPECT_TRUE(State(32904).first);
    // Start leaves one live object, so the loop adds 9999 and stops exactly at the limit where the
    // command goes off.
    while (theMovingObjects.live.size() < 10000)
        theMovingObjects.live.push_back(std::make_unique<CMarker>());
    EXPECT_FALSE(State(32904).first) << "10000 live objects";
    // Frees the added markers and keeps the default object; the list is then refilled to match
    // before TearDown closes the window.
    theMovingObjects.live.resize(1);
    frame->FillMovingObjectList();
}

TEST_F(MovingObjectPanelTest, TrackDisplayAndAutoFollowSwitchEachOther)
{
    Start(false);
    frame->m_bShowPlot = 0;
    frame->m_bAutoMove = 0;
    // Following needs the tracks, so switching it on turns both flags from 0 to 1.
    frame->OnAutoFollow();
    EXPECT_EQ(frame->m_bAutoMove, 1);
    EXPECT_EQ(frame->m_bShowPlot, 1);
    // The reverse direction: hiding the tracks ends the following too, so it never stays on alone
    // here.
    frame->OnViewTrack();
    EXPECT_EQ(frame->m_bShowPlot, 0);
    EXPECT_EQ(frame->m_bAutoMove, 0);
}

}  // namespace
