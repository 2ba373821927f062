// The main program's keys and menus: the accelerator table of the main
// frame, keys pressed in a shown frame reaching the active map view, the
// menu texts, and the frame forgetting a map view that goes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapengine/dialogs/geopropaty.h"
#include "platform/base/postcall.h"
#include "platform/framework/commandids.h"
#include "platform/framework/mdichildwnd.h"
#include "platform/framework/propertysheet.h"
#include "platform/text/cp932.h"
#include "shell/mainframe.h"
#include "shell/plennasystemapp.h"
#include "tests/shell/programfolderfixture.h"

namespace fs = std::filesystem;

namespace {

// One expected row of the accelerator table. The name only labels failure messages; the key and
// the id are what the tests compare with the frame's own actions. A command may stand in several
// rows, as 57634 does for Ctrl+C and Ctrl+Insert, but a key stands in one row only.
struct Binding {
    const char* name;
    QKeyCombination key;
    unsigned id;
};

// The main accelerator table: every key with its command.
const Binding kBindings[] = {
    {"Page Down", Qt::Key_PageDown, 32895},
    {"Page Up", Qt::Key_PageUp, 32896},
    {"Up", Qt::Key_Up, 32791},
    {"Down", Qt::Key_Down, 32792},
    {"Left", Qt::Key_Left, 32793},
    {"Right", Qt::Key_Right, 32794},
    {"Shift+Left", Qt::SHIFT | Qt::Key_Left, 32907},
    {"Shift+Right", Qt::SHIFT | Qt::Key_Right, 32908},
    {"Shift+Up", Qt::SHIFT | Qt::Key_Up, 32909},
    {"Shift+Down", Qt::SHIFT | Qt::Key_Down, 32910},
    {"Home", Qt::Key_Home, 32914},
    {"Esc", Qt::Key_Escape, 32768},
    {"Delete", Qt::Key_Delete, 57632},
    {"Ctrl+A", Qt::CTRL | Qt::Key_A, 57642},
    {"Ctrl+C", Qt::CTRL | Qt::Key_C, 57634},
    {"Ctrl+Insert", Qt::CTRL | Qt::Key_Insert, 57634},
    {"Ctrl+X", Qt::CTRL | Qt::Key_X, 57635},
    {"Shift+Delete", Qt::SHIFT | Qt::Key_Delete, 57635},
    {"Ctrl+V", Qt::CTRL | Qt::Key_V, 57637},
    {"Shift+Insert", Qt::SHIFT | Qt::Key_Insert, 57637},
    {"Alt+Enter", Qt::ALT | Qt::Key_Return, 32849},
    {"Alt+Enter of the keypad", Qt::ALT | Qt::Key_Enter, 32849},
    {"Ctrl+P", Qt::CTRL | Qt::Key_P, 57607},
    {"Ctrl+Q", Qt::CTRL | Qt::Key_Q, 32899},
    {"Ctrl+I", Qt::CTRL | Qt::Key_I, 32852},
    {"Ctrl+F", Qt::CTRL | Qt::Key_F, 32851},
    {"Ctrl+N", Qt::CTRL | Qt::Key_N, 57600},
    {"Ctrl+O", Qt::CTRL | Qt::Key_O, 57601},
    {"Ctrl+S", Qt::CTRL | Qt::Key_S, 57603},
};

// Starts the whole application on a program folder with the sample maps, so a key travels through
// the real frame, its actions and the active view. The frame and view pointers are borrowed from
// the running application. The view is the one active at the start, so a test that opens or
// switches windows asks ActiveView again.
class MainFrameKeys : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        CopySampleMaps(true);
        app.SetCommandLine({});
        // A failed ASSERT here leaves SetUp and Google Test skips the test body, but TearDown
        // still runs.
        ASSERT_TRUE(app.InitInstance());
        frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        frame->Widget()->resize(900, 700);
        frame->Widget()->show();
        frame->Widget()->activateWindow();
        // Key presses are sent to the focus widget, and Qt reports one only for the active window.
        // The activation is therefore forced here and checked below, before a test relies on it.
        QApplication::setActiveWindow(frame->Widget());
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), frame->Widget());
        view = ActiveView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->GetDocument()->IsMapLoaded());
    }
    void TearDown() override
    {
        // The main window may be missing when the start failed, and then there is nothing to
        // close.
        if (app.m_pMainWnd)
            Close(app);
    }

    CPlennaProView* ActiveView() const
    {
        // Gives null both when no child window is open and when the active one shows some other
        // kind of view. The answer is looked up on each call, so it follows a change of the active
        // window.
        CMDIChildWnd* child = frame->MDIGetActive();
        return child ? dynamic_cast<CPlennaProView*>(child->GetActiveView()) : nullptr;
    }
    // A key as the user presses it: to the widget with the focus, after the
    // idle time that brings the keys' states up to date.
    void Press(QKeyCombination key)
    {
        // As the window manager gives the frame back its activation after a dialog.
        if (QApplication::activeWindow() != frame->Widget())
            QApplication::setActiveWindow(frame->Widget());
        app.RunIdle();
        // The focus is read after the frame has been activated again, because activation can
        // change it. With no focus widget, as can happen after the last map window has closed, the
        // frame itself takes the key.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame->Widget();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        QApplication::processEvents();
    }
    // The map point at the centre, level 3 (one to one).
    void Reset(CPlennaProView* v)
    {
        // The centre is the middle of the map's area, which leaves room on each side. The largest
        // move tested, 128, then meets no edge where clamping could shorten it.
        v->SetLevel(3);
        CPlennaProDoc* doc = v->GetDocument();
        const CRect& geo = doc->m_geoInfo.m_rectGeo;
        const CPoint pixel = doc->m_geoInfo.GeoToPixel((geo.left + geo.right) / 2, (geo.top + geo.bottom) / 2);
        v->m_ptCenter = pixel;
        v->ClampCenter();
    }
    std::string MenuText(unsigned id) const
    {
        // A missing item gives "(none)", which matches no expected text, so the comparison fails
        // with a readable reason instead of reading a null action.
        QAction* a = frame->FindMenuItem(id);
        return a ? QStringToCp932(a->text()) : "(none)";
    }

    CPlennaSystemApp app;
    CMainFrame* frame = nullptr;
    CPlennaProView* view = nullptr;
};

TEST_F(MainFrameKeys, TheFrameBindsEachKeyToItsCommand)
{
    // Keyed by the key and not by the command, since two keys may share one command while one key
    // must not have two.
    std::map<int, unsigned> bound;
    for (QAction* a : frame->Accelerators()) {
        // Only the first shortcut of an action is read, so a second one would go unnoticed without
        // this check.
        ASSERT_EQ(a->shortcuts().size(), 1);
        const int key = a->shortcut()[0].toCombined();
        EXPECT_EQ(bound.count(key), 0u) << "bound twice: " << a->shortcut().toString().toStdString();
        bound[key] = a->data().toUInt();
    }
    for (const Binding& b : kBindings) {
        // The count is checked before the lookup because operator[] would add a missing key with
        // the id 0 and so change the size compared below.
        ASSERT_EQ(bound.count(b.key.toCombined()), 1u) << b.name;
        EXPECT_EQ(bound[b.key.toCombined()], b.id) << b.name;
    }
    // Every expected key has been found by now and the expected keys all differ, so equal sizes
    // mean that the frame binds no further key.
    EXPECT_EQ(bound.size(), std::size(kBindings));
    // The cut-out item names Ctrl+E, which no key binds.
    EXPECT_EQ(bound.count((Qt::CTRL | Qt::Key_E).toCombined()), 0u);
}

TEST_F(MainFrameKeys, KeysPressedInTheFrameMoveAndZoomTheActiveMapView)
{
    // The level is the one expected after the key, and the move is the expected change of
    // m_ptCenter. Shift halves a step: Left moves by -128 and Shift+Left by -64, Up by -96 and
    // Shift+Up by -48.
    struct Case {
        const char* name;
        QKeyCombination key;
        int level;  // from level 3
        CSize move;
    } cases[] = {
        {"Page Down", Qt::Key_PageDown, 4, {0, 0}},
        {"Page Up", Qt::Key_PageUp, 2, {0, 0}},
        {"Up", Qt::Key_Up, 3, {0, -96}},
        {"Down", Qt::Key_Down, 3, {0, 96}},
        {"Left", Qt::Key_Left, 3, {-128, 0}},
        {"Right", Qt::Key_Right, 3, {128, 0}},
        {"Shift+Left", Qt::SHIFT | Qt::Key_Left, 3, {-64, 0}},
        {"Shift+Right", Qt::SHIFT | Qt::Key_Right, 3, {64, 0}},
        {"Shift+Up", Qt::SHIFT | Qt::Key_Up, 3, {0, -48}},
        {"Shift+Down", Qt::SHIFT | Qt::Key_Down, 3, {0, 48}},
    };
    // With the map view's window focused, and with the focus on its frame.
    for (bool viewFocused : {true, false}) {
        if (viewFocused)
            view->Widget()->setFocus();
        else
            frame->MDIGetActive()->Widget()->setFocus();
        QApplication::processEvents();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (viewFocused ? " in the view" : " in its frame"));
            // Each case starts again from level 3 at the middle of the map, so neither a zoom nor
            // a move carries over into the next one.
            Reset(view);
            const CPoint before = view->m_ptCenter;
            Press(c.key);
            EXPECT_EQ(view->m_nLevel, c.level);
            // The centre is compared only where the level stays at 3. The zero moves of the Page
            // keys are placeholders that are never checked.
            if (c.level == 3) {
                EXPECT_EQ(view->m_ptCenter, (CPoint{before.x + c.move.cx, before.y + c.move.cy}));
            }
        }
    }
    // At the last level Page Down is greyed and changes nothing.
    view->SetLevel(8);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(view->m_nLevel, 8);
}

TEST_F(MainFrameKeys, KeysGoToTheViewOfTheActiveWindow)
{
    CPlennaProView* first = view;
    frame->OnCommand(ID_WINDOW_NEW);
    QApplication::processEvents();
    // The new window is expected to be the active one, so the view found now must differ from the
    // first.
    CPlennaProView* second = ActiveView();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    Reset(first);
    Reset(second);
    Press(Qt::Key_PageDown);
    // Both views were at level 3. Page Down takes only the active one to 4, which shows that the
    // key does not reach both.
    EXPECT_EQ(second->m_nLevel, 4);
    EXPECT_EQ(first->m_nLevel, 3);
    first->GetParentFrame()->ActivateFrame(-1);
    frame->MDIActivate(dynamic_cast<CMDIChildWnd*>(first->GetParentFrame()));
    QApplication::processEvents();
    // The switch is confirmed before the next key; otherwise a wrong level below could not be told
    // from a failed activation.
    ASSERT_EQ(ActiveView(), first);
    Press(Qt::Key_PageUp);
    EXPECT_EQ(first->m_nLevel, 2);
    // The second view keeps its 4 while the first goes from 3 to 2, so keys follow the activation
    // and not the order in which the windows were opened.
    EXPECT_EQ(second->m_nLevel, 4);
}

TEST_F(MainFrameKeys, AltEnterOpensTheMapPropertiesWithNothingSelected)
{
    for (const QKeyCombination key : {Qt::ALT | Qt::Key_Return, Qt::ALT | Qt::Key_Enter}) {
        // This value stays when the posted call finds no sheet. An ASSERT inside the lambda leaves
        // only the lambda, so the comparison of the title after the key press fails as well.
        std::string title = "(no sheet)";
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // The call is posted before the key because the sheet is modal: Press does not return
        // while it is open. The call runs inside the sheet's own event loop, takes the title and
        // cancels the sheet, which lets Press come back.
        PostCall([&title] {
            auto* sheet = dynamic_cast<CGeoPropaty*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            ASSERT_NE(sheet, nullptr);
            title = sheet->GetWindowText();
            EXPECT_TRUE(sheet->PressButton(PSBTN_CANCEL));
        });
        Press(key);
        // If the key opened no sheet, the call may still be waiting. It holds a reference to
        // title, so it has to run before this round of the loop ends.
        RunPostedCalls();
        EXPECT_EQ(title, CP932("地図のﾌﾟﾛﾊﾟﾃｨ"));
    }
}

TEST_F(MainFrameKeys, MenusShowTheirTextsAndTheKeysThatWork)
{
    struct Item {
        unsigned id;
        const char* text;
    } items[] = {
        {32789, "地図の正規化..."},
        {32852, "ｶｽﾀﾑ情報を検索(&I)...\tCtrl+I"},
        {32853, "検索結果をｸﾘｱ(&C)"},
        {32851, "施設･町名を検索(&P)..."},
        {32854, "ｶｽﾀﾑ情報のｲﾝﾎﾟｰﾄ(&I)..."},
        {32856, "ｶｽﾀﾑ情報のｴｸｽﾎﾟｰﾄ(&E)..."},
        {32819, "一般(&N)"},
        {32823, "図形記入(&G)"},
        {32820, "ｶｽﾀﾑ情報(&I)"},
        {32858, "GPSﾄﾞﾗｲﾊﾞ起動(&W)"},
        {32859, "GPSﾄﾞﾗｲﾊﾞ終了(&X)"},
        {32860, "GPSﾌﾟﾛﾊﾟﾃｨ(&P)..."},
        {32861, "位置の自動更新(&A)"},
        {32891, "軌跡の表示(&V)"},
        {32892, "軌跡の消去(&C)"},
        {32893, "軌跡の保存(&S)..."},
        {32894, "軌跡の読み込み(&L)..."},
        {32904, "移動体情報の追加(&N)..."},
        {32906, "移動体情報の編集(&M)..."},
    };
    for (const Item& item : items)
        EXPECT_EQ(MenuText(item.id), Utf8ToCp932(item.text)) << item.id;
    // The menus of the search and the interface commands.
    auto titleOf = [this](unsigned id) {
        // The menu is found through the action's QObject parent, so this works for items that
        // their menu owns.
        QAction* a = frame->FindMenuItem(id);
        auto* menu = a ? qobject_cast<QMenu*>(a->parent()) : nullptr;
        return menu ? QStringToCp932(menu->title()) : std::string("(none)");
    };
    EXPECT_EQ(titleOf(32852), CP932("検索(S)"));
    EXPECT_EQ(titleOf(32858), CP932("ｲﾝﾀﾌｪｰｽ(&I)"));
    EXPECT_EQ(titleOf(32891), CP932("ｲﾝﾀﾌｪｰｽ(&I)"));

    // A key shown after a tab is the key of that command, except the
    // cut-out item's Ctrl+E, which nothing binds.
    std::map<int, unsigned> bound;
    for (QAction* a : frame->Accelerators())
        bound[a->shortcut()[0].toCombined()] = a->data().toUInt();
    int shown = 0;
    for (QAction* menuAction : frame->MenuBar()->actions()) {
        QMenu* menu = menuAction->menu();
        // An entry of the menu bar without a menu would be a null pointer in the loop below.
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            const QString text = a->text();
            const qsizetype tab = text.indexOf('\t');
            // Only the items directly in a menu of the bar are looked at. Separators, sub-menus
            // and items without a tab name no key.
            if (a->isSeparator() || a->menu() || tab < 0)
                continue;
            ++shown;
            const unsigned id = a->data().toUInt();
            const QString keyText = text.mid(tab + 1);
            // The part after the tab is the key's name: "...(&I)...\tCtrl+I" gives Ctrl+I. A
            // menu's "Del" is turned into "Delete" before it is parsed.
            const QKeySequence key = QKeySequence::fromString(keyText == "Del" ? "Delete" : keyText);
            ASSERT_EQ(key.count(), 1) << keyText.toStdString();
            // The cut-out item is still counted in shown, but its key must be absent from the
            // table instead of leading back to the item.
            if (id == ID_MAP_CUTOUT) {
                EXPECT_EQ(keyText, "Ctrl+E");
                EXPECT_EQ(bound.count(key[0].toCombined()), 0u);
                continue;
            }
            EXPECT_EQ(bound.count(key[0].toCombined()), 1u) << keyText.toStdString();
            EXPECT_EQ(bound[key[0].toCombined()], id) << keyText.toStdString();
        }
    }
    // Guards against a loop that passes because it found no key texts to check.
    EXPECT_GE(shown, 11);
}

TEST_F(MainFrameKeys, ClosingTheMapWindowLeavesTheFrameNoPointerToItsView)
{
    frame->OnCommand(ID_WINDOW_NEW);
    QApplication::processEvents();
    CPlennaProView* second = ActiveView();
    ASSERT_NE(second, view);
    ASSERT_EQ(frame->m_pActiveMapView, second);
    // Closing the active window: the other one's view takes its place.
    second->GetParentFrame()->SendMessage(WM_CLOSE);
    // Closing may finish in posted calls and queued events, so both are worked off before the
    // frame's pointer is read.
    RunPostedCalls();
    QApplication::processEvents();
    EXPECT_EQ(frame->m_pActiveMapView, view);
    // The last one: none is left.
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    // The fixture's view pointer is not used again from here on, as its window has been closed.
    RunPostedCalls();
    QApplication::processEvents();
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    EXPECT_EQ(frame->m_pActiveMapView, nullptr);
    EXPECT_EQ(frame->m_pActiveSelection, nullptr);
    // Keys with no map window do nothing.
    Press(Qt::Key_PageDown);
    // No call is posted to cancel a sheet this time, so one opened by mistake would keep Press
    // from returning.
    Press(Qt::ALT | Qt::Key_Return);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
