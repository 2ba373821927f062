/*
 * Builds a small application out of test documents, views and frames and checks how commands,
 * updates, closing, timers and idle work travel through it. A command enters at the main frame and
 * is offered to the active view, its document, the child frame, the main frame and then the
 * application, stopping at the first handler; the handlers write to a shared log that the tests
 * compare. Update handlers decide the state of menu items, tool bar buttons, accelerators and
 * status panes. Closing removes documents from the application's list at once but leaves frames to
 * posted work, so tests call RunPostedCalls before they count children. The final test repeats the
 * basics for a program with a single document and its own application object.
 */
#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/postcall.h"
#include "platform/draw/dc.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/commandids.h"
#include "platform/framework/dialog.h"
#include "platform/framework/dialogbar.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/document.h"
#include "platform/framework/mdichildwnd.h"
#include "platform/framework/mdiframewnd.h"
#include "platform/framework/statusbar.h"
#include "platform/framework/timer.h"
#include "platform/framework/toolbar.h"
#include "platform/framework/view.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/tempfolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Shared by the handlers of every test class below, so a test clears it before the step whose
// entries it wants to compare.
std::vector<std::string> g_log;

constexpr unsigned ID_ALL = 32800;      // every target handles it
constexpr unsigned ID_DOC = 32801;      // document and below
constexpr unsigned ID_CHILD = 32802;    // child frame and below
constexpr unsigned ID_MAIN = 32803;     // main frame and application
constexpr unsigned ID_APP = 32804;      // application only
constexpr unsigned ID_NOBODY = 32805;   // no handler anywhere
constexpr unsigned ID_GREYED = 32806;   // the view's update handler disables it
constexpr unsigned ID_SPLIT = 32899;    // pruned from the menu
// Names a status bar pane, not a command. The view's update handler for this id supplies the
// pane's text.
constexpr unsigned ID_INDICATOR_LEVEL = 59143;

class TestDoc : public CDocument {
public:
    TestDoc()
    {
        // The title goes into the log so that a test can tell which of two open documents received
        // the command.
        MapCommand(ID_ALL, [this] { g_log.push_back("doc:" + GetTitle()); });
        MapCommand(ID_DOC, [this] { g_log.push_back("doc:" + GetTitle()); });
    }
    std::string contents;
    // Accepts contents that begin with "DOC": rfind with position 0 can match only at the start.
    // "DOC a" loads, while "junk" returns false and makes the open fail.
    bool LoadContents(const std::string& bytes) override
    {
        contents = bytes;
        return bytes.rfind("DOC", 0) == 0;
    }
    bool StoreContents(std::string* bytes) override
    {
        *bytes = contents;
        return true;
    }
};

class TestView : public CView {
public:
    // The arguments of one OnUpdate call, stored as they came. The object pointer is only compared
    // and is not followed.
    struct Hint {
        intptr_t hint;
        CObject* object;
        CView* sender;
    };
    std::vector<Hint> hints;
    int initialUpdates = 0;
    int activations = 0, deactivations = 0;
    int draws = 0;
    std::vector<unsigned> ticks;
    bool boxInPaint = false;
    // Starts true, so a new view greys ID_GREYED until a test clears the flag and the next update
    // pass picks up the change.
    bool disabled = true;
    int greyedRuns = 0;

    TestView()
    {
        MapCommand(ID_ALL, [this] { g_log.push_back("view:" + Title()); });
        MapCommand(ID_GREYED, [this] {
            ++greyedRuns;
            g_log.push_back("greyed ran");
        });
        // The check mark is set whether or not the command is enabled, so a greyed item can be
        // told from one that no handler has updated: it is greyed and checked.
        MapUpdate(ID_GREYED, [this](CCmdUI* ui) {
            ui->Enable(!disabled);
            ui->SetCheck(1);
        });
        MapUpdate(ID_INDICATOR_LEVEL, [](CCmdUI* ui) { ui->SetText(CP932("ﾚﾍﾞﾙ4:1/100万")); });
    }
    // Looks the title up at the time of the call, with "?" for a view that has no document.
    std::string Title() const { return GetDocument() ? GetDocument()->GetTitle() : "?"; }
    void OnInitialUpdate() override { ++initialUpdates; }
    void OnUpdate(CView* sender, intptr_t hint, CObject* object) override { hints.push_back({hint, object, sender}); }
    // The conditional expression picks one of the two counters itself, and the increment then
    // applies to that counter.
    void OnActivateView(bool activate, CView*, CView*) override { ++(activate ? activations : deactivations); }
    // Counts paints and, when a test asks for it, requests a message box in the middle of one, to
    // show that the box is held back until the paint is over.
    void OnDraw(CDC* dc) override
    {
        ++draws;
        CRect clip;
        dc->GetClipBox(&clip);
        if (boxInPaint)
            AfxMessageBox(CP932("この地図の定義範囲外のため移動出来ません。"), MB_ICONSTOP);
    }
    void OnTimer(unsigned id) override { ticks.push_back(id); }
};

class TestChild : public CMDIChildWnd {
public:
    TestChild()
    {
        MapCommand(ID_ALL, [] { g_log.push_back("child"); });
        MapCommand(ID_DOC, [] { g_log.push_back("child"); });
        MapCommand(ID_CHILD, [] { g_log.push_back("child"); });
    }
};

class TestMainFrame : public CMDIFrameWnd {
public:
    bool splitJpeg = false;
    CToolBar toolBar;
    CStatusBar statusBar;
    CDialogBar panel;
    QMenu* fileMenu = nullptr;
    QMenu* windowMenu = nullptr;

    TestMainFrame()
    {
        // ID_APP, ID_GREYED and ID_NOBODY are left out on purpose of the routing tests: the first
        // must pass through to the application, the second belongs to the view and the third has
        // no handler.
        for (unsigned id : {ID_ALL, ID_DOC, ID_CHILD, ID_MAIN})
            MapCommand(id, [] { g_log.push_back("main"); });
        MapNotify(1217, CBN_SELCHANGE, [] { g_log.push_back("log combo"); });
    }
    // Returns 0 on success and -1 when a bar cannot be created, by the Windows convention for this
    // message. The tests rely on the menus, bars and accelerator made here, so SetUp asserts that
    // LoadFrame succeeds.
    int OnCreate() override
    {
        fileMenu = AddMenu(CP932("ﾌｧｲﾙ(&F)"));
        AddMenuItem(fileMenu, ID_GREYED, "Greyed");
        AddMenuItem(fileMenu, ID_SPLIT, CP932("JPEG分割"));
        AddMenuItem(fileMenu, ID_NOBODY, "Nobody");
        AddMenuItem(fileMenu, ID_APP, "App");
        windowMenu = AddMenu(CP932("ｳｨﾝﾄﾞｳ(&W)"));
        AddMenuItem(windowMenu, ID_WINDOW_NEW, CP932("新しいｳｨﾝﾄﾞｳを開く(&N)"));
        AddMenuItem(windowMenu, ID_WINDOW_CASCADE, CP932("重ねて表示(&C)"));
        AddMenuItem(windowMenu, ID_WINDOW_TILE_HORZ, CP932("並べて表示(&T)"));
        AddMenuItem(windowMenu, ID_WINDOW_ARRANGE, CP932("ｱｲｺﾝの整列(&A)"));
        if (!toolBar.Create(this) || !statusBar.Create(this))
            return -1;
        // Uses the same ids as the menu items, so one update handler in the view governs the menu
        // item, the button and the accelerator together.
        toolBar.AddButton(ID_GREYED, QIcon(), "Greyed");
        toolBar.AddButton(ID_NOBODY, QIcon(), "Nobody");
        // Pane 0 has the id 0 and the level text is in pane 1, the index the status bar test
        // reads.
        statusBar.SetIndicators({0, ID_INDICATOR_LEVEL, ID_INDICATOR_KANA});
        if (!panel.Create(this, CBRS_ALIGN_LEFT, 155))
            return -1;
        panel.AddControl(1217, new QComboBox(panel.Content()));
        // The button's control id is also a command id, which is how a click becomes ID_MAIN at
        // the frame.
        panel.AddControl(ID_MAIN, new QPushButton(panel.Content()));
        AddAccelerator(QKeySequence(Qt::CTRL | Qt::Key_G), ID_GREYED);
        return 0;
    }
    void OnInitMenuPopup(QMenu* menu) override
    {
        CMDIFrameWnd::OnInitMenuPopup(menu);
        // Removal happens when the menu opens, not when it is built, so splitJpeg can still be set
        // after creation. The bar is redrawn only if an item was really taken out.
        if (!splitJpeg && RemoveMenuItem(ID_SPLIT))
            DrawMenuBar();
    }
};

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("PlennaSystem")
    {
        // The application handles the five routed commands too. A log with a single entry
        // therefore shows that the route stopped at the first handler and did not go on to this
        // one.
        for (unsigned id : {ID_ALL, ID_DOC, ID_CHILD, ID_MAIN, ID_APP})
            MapCommand(id, [] { g_log.push_back("app"); });
    }
    std::vector<long> idleCounts;
    // Returning true asks for another idle call. The base class comes first in the condition
    // because || would otherwise skip its work for counts 0 and 1; with count 2 only the base
    // class can ask for more.
    bool OnIdle(long count) override
    {
        idleCounts.push_back(count);
        return CWinApp::OnIdle(count) || count < 2;
    }
};

// Sets up an application with one template, a main frame and two loadable files. The members are
// destroyed in reverse order, so the application goes before the folder, the message box scope and
// the recorder it may still use.
class DocViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // The fields of the template string are parted by newlines. The first is empty here, and
        // the fifth gives the extension .rxf.
        app.AddDocTemplate(MakeTemplate<CMultiDocTemplate, TestDoc, TestChild, TestView>(
            129, CP932("\n地図\n地図\n地図定義ﾌｧｲﾙ (*.rxf)\n.rxf\nPlennaSys.Document\nPlenna地図定義ﾌｧｲﾙ")));
        auto frame = std::make_unique<TestMainFrame>();
        // Keeps a plain pointer for the tests, since ownership passes to the application below. It
        // is valid only until the main frame has been closed and its posted deletion has run.
        main = frame.get();
        ASSERT_TRUE(main->LoadFrame(128));
        app.SetMainWnd(std::move(frame));
        pathA = folder.File("a.rxf");
        pathB = folder.File("b.rxf");
        ASSERT_TRUE(WriteFileAtomic(pathA, "DOC a"));
        ASSERT_TRUE(WriteFileAtomic(pathB, "DOC b"));
    }
    void TearDown() override
    {
        // Closing posts the removal of frames, so the queue is run here, while the application and
        // the recorder still exist.
        app.CloseAllDocuments(false);
        RunPostedCalls();
    }
    // Gives the first view, even when a document has several. The cast relies on the fixture's
    // template making TestView objects, and at(0) throws if the document has no view.
    static TestView* ViewOf(CDocument* doc) { return static_cast<TestView*>(doc->Views().at(0)); }

    RecordingUiServices ui;
    ScopedUiServices scope{ui};
    TempFolder folder;
    TestApp app;
    TestMainFrame* main = nullptr;
    std::string pathA, pathB;
};

TEST_F(DocViewTest, CommandsRouteViewDocumentChildMainFrameApplication)
{
    CDocument* a = app.OpenDocumentFile(pathA);
    CDocument* b = app.OpenDocumentFile(pathB);
    ASSERT_TRUE(a && b);
    // The document opened last is in front, so the commands below are expected to reach b.
    ASSERT_EQ(main->MDIGetActive(), ViewOf(b)->GetParentFrame());

    // Each row drops the nearest handler of the row before it, so the expected receiver moves one
    // step outwards, from the view to the application.
    struct {
        unsigned id;
        const char* expected;
    } cases[] = {
        {ID_ALL, "view:b.rxf"}, {ID_DOC, "doc:b.rxf"}, {ID_CHILD, "child"}, {ID_MAIN, "main"}, {ID_APP, "app"},
    };
    for (const auto& c : cases) {
        g_log.clear();
        EXPECT_TRUE(main->OnCommand(c.id)) << c.id;
        EXPECT_EQ(g_log, std::vector<std::string>{c.expected}) << c.id;
    }
    g_log.clear();
    EXPECT_FALSE(main->OnCommand(ID_NOBODY));
    EXPECT_TRUE(g_log.empty());

    // Another active child takes the commands from then on.
    static_cast<CMDIChildWnd*>(ViewOf(a)->GetParentFrame())->MDIActivate();
    g_log.clear();
    main->OnCommand(ID_ALL);
    EXPECT_EQ(g_log, std::vector<std::string>{"view:a.rxf"});
    EXPECT_EQ(ViewOf(b)->deactivations, 1);
    // a was activated once when it was opened and once more just now; b lost its activation only
    // in the second step.
    EXPECT_EQ(ViewOf(a)->activations, 2);

    // A posted command runs later, in order with other posted work.
    g_log.clear();
    main->PostCommand(ID_APP);
    PostCall([] { g_log.push_back("after"); });
    EXPECT_TRUE(g_log.empty());
    RunPostedCalls();
    EXPECT_EQ(g_log, (std::vector<std::string>{"app", "after"}));
}

TEST_F(DocViewTest, UpdateHandlersSetMenuToolBarAcceleratorAndStatusPane)
{
    CDocument* a = app.OpenDocumentFile(pathA);
    ASSERT_TRUE(a);
    QAction* item = main->FindMenuItem(ID_GREYED);
    ASSERT_TRUE(item);
    // Asks the update handlers for the items of this menu, as opening it would. An item with a
    // command handler but no update handler, such as ID_APP, comes out enabled.
    main->UpdateMenu(main->fileMenu);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(item->isChecked());
    EXPECT_FALSE(main->FindMenuItem(ID_NOBODY)->isEnabled()) << "no handler: greyed";
    EXPECT_TRUE(main->FindMenuItem(ID_APP)->isEnabled());

    main->Widget()->show();
    app.RunIdle();  // what the loop does when it goes idle
    QAction* button = main->toolBar.GetButton(main->toolBar.CommandToIndex(ID_GREYED));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(main->toolBar.GetButton(main->toolBar.CommandToIndex(ID_NOBODY))->isEnabled());
    ASSERT_EQ(main->Accelerators().size(), 1u);
    EXPECT_FALSE(main->Accelerators()[0]->isEnabled());
    EXPECT_EQ(main->statusBar.GetPaneText(1), CP932("ﾚﾍﾞﾙ4:1/100万"));

    // A disabled command does not run, whatever sends it.
    g_log.clear();
    main->Accelerators()[0]->trigger();
    // The command has a handler, yet OnCommand returns false, because the update handler is asked
    // first and its refusal counts.
    EXPECT_FALSE(main->OnCommand(ID_GREYED));
    EXPECT_TRUE(g_log.empty());

    ViewOf(a)->disabled = false;
    // Changing the flag does nothing to the button by itself; the idle pass has to ask the update
    // handlers again.
    app.RunIdle();
    EXPECT_TRUE(button->isEnabled());
    main->Accelerators()[0]->trigger();
    EXPECT_EQ(g_log, std::vector<std::string>{"greyed ran"});
}

TEST_F(DocViewTest, AcceleratorKeysReachTheViewOfTheActiveChild)
{
    CDocument* a = app.OpenDocumentFile(pathA);
    CDocument* b = app.OpenDocumentFile(pathB);
    ASSERT_TRUE(a && b);
    main->Widget()->show();
    QApplication::setActiveWindow(main->Widget());
    QApplication::processEvents();
    // Shortcut keys need an active window. Asserting it here keeps a platform that did not
    // activate the window from looking like a fault in the command route.
    ASSERT_EQ(QApplication::activeWindow(), main->Widget());
    // The idle pass comes before the key because a disabled accelerator ignores it, and its state
    // is only as fresh as the last update. Without a focus widget the key goes to the main window.
    auto press = [this] {
        app.RunIdle();
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : main->Widget();
        QTest::keyClick(focus, Qt::Key_G, Qt::ControlModifier);
    };
    // Greyed by the active view's update handler: the key does nothing.
    press();
    EXPECT_EQ(ViewOf(a)->greyedRuns + ViewOf(b)->greyedRuns, 0);
    // Both views are enabled so that the enabled state cannot decide the outcome: only the choice
    // of the active child can explain which counter rises.
    ViewOf(a)->disabled = false;
    ViewOf(b)->disabled = false;
    press();
    EXPECT_EQ(ViewOf(b)->greyedRuns, 1);
    EXPECT_EQ(ViewOf(a)->greyedRuns, 0);
    main->MDIActivate(dynamic_cast<CMDIChildWnd*>(ViewOf(a)->GetParentFrame()));
    QApplication::processEvents();
    press();
    EXPECT_EQ(ViewOf(a)->greyedRuns, 1);
    EXPECT_EQ(ViewOf(b)->greyedRuns, 1);
    // Focus on the child frame rather than its view: the key still goes to the view.
    ViewOf(a)->GetParentFrame()->Widget()->setFocus();
    press();
    EXPECT_EQ(ViewOf(a)->greyedRuns, 2);
}

TEST_F(DocViewTest, RecentFilesFollowTheFirstEntryOfTheMenu)
{
    app.LoadStdProfileSettings(4);
    // Marks the place of the recent file list. With an empty list the item stays, greyed;
    // otherwise the entries are built from this place on.
    QAction* mru = main->AddMenuItem(main->fileMenu, ID_FILE_MRU_FILE1, "MRU");
    main->AddMenuSeparator(main->fileMenu);
    main->UpdateMenu(main->fileMenu);
    EXPECT_FALSE(mru->isEnabled()) << "an empty list greys its place";
    app.OpenDocumentFile(pathA);
    CDocument* b = app.OpenDocumentFile(pathB);
    main->UpdateMenu(main->fileMenu);
    main->UpdateMenu(main->fileMenu);  // rebuilt, not added twice
    QStringList texts;
    for (QAction* a : main->fileMenu->actions())
        if (a->data().toUInt() >= ID_FILE_MRU_FILE1 && a->data().toUInt() <= ID_FILE_MRU_FILE16)
            texts << a->text();
    // The newest file comes first: a was opened before b, so b takes number 1 and a number 2.
    EXPECT_EQ(texts, (QStringList{"&1 " + QString::fromStdString(b->GetPathName()),
                                  "&2 " + QString::fromStdString(app.Documents()[0]->GetPathName())}));
    EXPECT_TRUE(mru->isEnabled());
    // Closes a, so that choosing it from the list has to open it again; the reopened document then
    // follows b at index 1.
    app.Documents()[0]->OnCloseDocument();
    RunPostedCalls();
    main->OnCommand(ID_FILE_MRU_FILE1 + 1);
    ASSERT_EQ(app.Documents().size(), 2u);
    EXPECT_EQ(app.Documents()[1]->GetTitle(), "a.rxf");
}

TEST_F(DocViewTest, DialogBarControlsTalkToTheFrame)
{
    auto* combo = qobject_cast<QComboBox*>(main->panel.GetDlgItem(1217));
    ASSERT_TRUE(combo);
    // Emits the signal Qt sends when the user picks an entry, since setting the index by code
    // would not count as a pick. The empty combo box is enough for that.
    combo->activated(0);
    qobject_cast<QPushButton*>(main->panel.GetDlgItem(ID_MAIN))->click();
    EXPECT_EQ(g_log, (std::vector<std::string>{"log combo", "main"}));
}

TEST_F(DocViewTest, MenuItemRemovedWhenTheMenuOpens)
{
    ASSERT_TRUE(main->FindMenuItem(ID_SPLIT));
    main->UpdateMenu(main->fileMenu);
    EXPECT_EQ(main->FindMenuItem(ID_SPLIT), nullptr);
    // The menu was built with four items and has lost one.
    EXPECT_EQ(main->fileMenu->actions().size(), 3);
    main->UpdateMenu(main->fileMenu);  // opening again is harmless
    EXPECT_EQ(main->fileMenu->actions().size(), 3);
}

// The window menu's list items after the commands: texts and check marks.
std::vector<std::pair<QString, bool>> WindowList(QMenu* menu)
{
    std::vector<std::pair<QString, bool>> out;
    // An action's data holds its command id, so entries of the child list are told from ordinary
    // commands by ids from AFX_IDM_FIRST_MDICHILD upwards.
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->data().toUInt() >= AFX_IDM_FIRST_MDICHILD)
            out.emplace_back(a->text(), a->isChecked());
    return out;
}

// Starts at the origin because sub-window geometry is relative to the viewport, so the two can be
// compared directly.
QRect AreaRect(CMDIFrameWnd* frame) { return QRect(QPoint(0, 0), frame->MdiArea()->viewport()->size()); }

TEST_F(DocViewTest, WindowMenuListsTheChildrenAndRunsTheWindowCommands)
{
    main->UpdateMenu(main->windowMenu);
    EXPECT_FALSE(main->FindMenuItem(ID_WINDOW_CASCADE)->isEnabled()) << "no child: nothing to arrange";
    EXPECT_FALSE(main->FindMenuItem(ID_WINDOW_NEW)->isEnabled());
    EXPECT_TRUE(WindowList(main->windowMenu).empty());

    main->Widget()->resize(800, 600);
    main->Widget()->show();
    CDocument* a = app.OpenDocumentFile(pathA);
    CDocument* b = app.OpenDocumentFile(pathB);
    ASSERT_TRUE(a && b);
    main->UpdateMenu(main->windowMenu);
    main->UpdateMenu(main->windowMenu);  // rebuilt, not added twice
    for (unsigned id : {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE})
        EXPECT_TRUE(main->FindMenuItem(id)->isEnabled()) << id;
    using List = std::vector<std::pair<QString, bool>>;
    // Numbers follow the order of opening, and the check mark shows the active child.
    EXPECT_EQ(WindowList(main->windowMenu), (List{{"&1 a.rxf", false}, {"&2 b.rxf", true}}));

    // A list item activates its child.
    main->FindMenuItem(AFX_IDM_FIRST_MDICHILD)->trigger();
    EXPECT_EQ(main->MDIGetActive(), ViewOf(a)->GetParentFrame());
    main->UpdateMenu(main->windowMenu);
    EXPECT_EQ(WindowList(main->windowMenu), (List{{"&1 a.rxf", true}, {"&2 b.rxf", false}}));

    // A second window on the active document numbers both of its frames.
    main->FindMenuItem(ID_WINDOW_NEW)->trigger();
    // Two children from the files and one more from the new window command, which gave a its
    // second view without opening another document.
    ASSERT_EQ(main->Children().size(), 3u);
    ASSERT_EQ(a->Views().size(), 2u);
    main->UpdateMenu(main->windowMenu);
    EXPECT_EQ(WindowList(main->windowMenu),
              (List{{"&1 a.rxf:1", false}, {"&2 b.rxf", false}, {"&3 a.rxf:2", true}}));

    // Tiled: inside the area, no two overlapping, the area covered.
    main->FindMenuItem(ID_WINDOW_TILE_HORZ)->trigger();
    const QRect area = AreaRect(main);
    int covered = 0;
    std::vector<QRect> tiles;
    for (CMDIChildWnd* c : main->Children()) {
        const QRect g = c->SubWindow()->geometry();
        EXPECT_TRUE(area.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        for (const QRect& other : tiles)
            EXPECT_FALSE(other.intersects(g));
        tiles.push_back(g);
        covered += g.width() * g.height();
    }
    // The tiles lie inside the area and do not overlap, so a sum of their sizes equal to the whole
    // area leaves no room for a gap.
    EXPECT_EQ(covered, area.width() * area.height());

    // Cascaded: each one a title bar further down and right, inside the area.
    main->FindMenuItem(ID_WINDOW_CASCADE)->trigger();
    const std::vector<CMDIChildWnd*> children = main->Children();
    const int step = main->CascadeStep();
    for (size_t i = 0; i < children.size(); ++i) {
        const QRect g = children[i]->SubWindow()->geometry();
        // The offset grows with the position in Children(): the third window, i = 2, starts at
        // twice the step in both directions.
        EXPECT_EQ(g.topLeft(), QPoint(step, step) * static_cast<int>(i)) << i;
        EXPECT_TRUE(area.contains(g)) << i;
    }

    // Minimized children line up along the bottom.
    for (CMDIChildWnd* c : children)
        c->ShowWindow(SW_MINIMIZE);
    main->FindMenuItem(ID_WINDOW_ARRANGE)->trigger();
    int x = 0;
    for (CMDIChildWnd* c : children) {
        const QRect g = c->SubWindow()->geometry();
        // x is the sum of the widths so far, so each minimized child has to begin exactly where
        // the one before it ended.
        EXPECT_EQ(g.left(), x);
        EXPECT_EQ(g.bottom(), area.bottom());
        x += g.width();
    }
}

TEST_F(DocViewTest, NewChildrenOpenInsideTheVisibleAreaCascadedFromThePreviousOne)
{
    main->Widget()->resize(640, 480);
    main->Widget()->show();
    const int step = main->CascadeStep();
    QPoint expected(0, 0);
    bool wrapped = false;
    // Twelve windows are meant to be more than one diagonal run can hold at this size; the check
    // after the loop fails if no wrap took place.
    for (int i = 0; i < 12; ++i) {
        const std::string path = folder.File("m" + std::to_string(i) + ".rxf");
        // Distinct names are needed, because opening a path that is already open returns the
        // existing document and makes no new child.
        ASSERT_TRUE(WriteFileAtomic(path, "DOC m"));
        CDocument* doc = app.OpenDocumentFile(path);
        ASSERT_TRUE(doc);
        const QRect g = ViewOf(doc)->GetParentFrame()->Widget()->geometry();
        EXPECT_TRUE(AreaRect(main).contains(g)) << i << ": " << g.x() << "," << g.y() << " " << g.width() << "x"
                                                << g.height();
        if (i > 0 && g.topLeft() == QPoint(0, 0))
            wrapped = true;
        else
            EXPECT_EQ(g.topLeft(), expected) << i;
        // Worked out from where the window really is, so after a return to the corner the next one
        // is expected one step from there.
        expected = g.topLeft() + QPoint(step, step);
    }
    EXPECT_TRUE(wrapped) << "back to the corner when the next would leave the area";
}

TEST_F(DocViewTest, OpeningTheSamePathTwiceReturnsTheOpenDocument)
{
    CDocument* a = app.OpenDocumentFile(pathA);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetTitle(), "a.rxf");
    EXPECT_EQ(static_cast<TestDoc*>(a)->contents, "DOC a");
    EXPECT_EQ(ViewOf(a)->initialUpdates, 1);
    CDocument* b = app.OpenDocumentFile(pathB);
    EXPECT_NE(a, b);
    // The same file written in another way: the extra "/./" must not lead to a second document.
    EXPECT_EQ(app.OpenDocumentFile(folder.Path() + "/./a.rxf"), a);
    EXPECT_EQ(app.Documents().size(), 2u);
    EXPECT_EQ(main->Children().size(), 2u);
    EXPECT_EQ(main->MDIGetActive(), ViewOf(a)->GetParentFrame()) << "the open one comes to the front";
}

TEST_F(DocViewTest, FailedOpenLeavesNoDocumentOrFrame)
{
    const std::string bad = folder.File("bad.rxf");
    ASSERT_TRUE(WriteFileAtomic(bad, "junk"));
    EXPECT_EQ(app.OpenDocumentFile(bad), nullptr);
    EXPECT_EQ(app.OpenDocumentFile(folder.File("missing.rxf")), nullptr);
    // Frames of failed opens may still be waiting to be deleted in posted work, so the queue is
    // run before the children are counted.
    RunPostedCalls();
    EXPECT_TRUE(app.Documents().empty());
    EXPECT_TRUE(main->Children().empty());
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(DocViewTest, UpdateAllViewsCarriesHintsAndCloseCycle)
{
    CDocument* a = app.OpenDocumentFile(pathA);
    CDocument* b = app.OpenDocumentFile(pathB);
    ASSERT_TRUE(a && b);
    TestView* va = ViewOf(a);
    TestView* vb = ViewOf(b);
    // Serves only as a recognisable address to compare. It does not point to a CObject, so no view
    // may follow it.
    auto* object = reinterpret_cast<CObject*>(&g_log);
    a->UpdateAllViews(nullptr, 7, nullptr);
    // va is the only view of a and is also the sender, so this call reaches nobody and its hint
    // count stays at 1.
    a->UpdateAllViews(va, 1, object);  // the sender itself is left out
    b->UpdateAllViews(nullptr, 8, object);
    ASSERT_EQ(va->hints.size(), 1u);
    EXPECT_EQ(va->hints[0].hint, 7);
    ASSERT_EQ(vb->hints.size(), 1u);
    EXPECT_EQ(vb->hints[0].hint, 8);
    EXPECT_EQ(vb->hints[0].object, object);

    // Closing a modified document asks; No closes without saving.
    b->SetModifiedFlag();
    // The answer has to be set before the close, because the question is asked and answered inside
    // the command.
    ui.AnswerMessageBox(IDNO);
    EXPECT_TRUE(main->OnCommand(ID_FILE_CLOSE));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(app.Documents(), std::vector<CDocument*>{a});
    // The document has already left the list above; its frame goes only when the posted calls run.
    RunPostedCalls();
    EXPECT_EQ(main->Children().size(), 1u);
    EXPECT_EQ(main->MDIGetActive(), va->GetParentFrame());

    // Cancel keeps the document.
    a->SetModifiedFlag();
    ui.AnswerMessageBox(IDCANCEL);
    main->OnCommand(ID_FILE_CLOSE);
    EXPECT_EQ(app.Documents().size(), 1u);
    // Clears the flag so that the next close asks nothing, as no further answer has been set.
    a->SetModifiedFlag(false);

    // Closing its only child frame closes the document.
    va->GetParentFrame()->SendMessage(WM_CLOSE);
    EXPECT_TRUE(app.Documents().empty());
    RunPostedCalls();
    EXPECT_TRUE(main->Children().empty());
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    g_log.clear();
    // With no child left there is no view or document on the route, so the main frame's own
    // handler takes the command.
    main->OnCommand(ID_DOC);
    EXPECT_EQ(g_log, std::vector<std::string>{"main"});
}

TEST_F(DocViewTest, YesOnCloseSavesTheDocumentFirst)
{
    auto* a = static_cast<TestDoc*>(app.OpenDocumentFile(pathA));
    ASSERT_TRUE(a);
    a->contents = "DOC edited";
    a->SetModifiedFlag();
    ui.AnswerMessageBox(IDYES);
    main->OnCommand(ID_FILE_CLOSE);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(pathA, &bytes));
    // Reads the file itself, so the test shows that the edit reached the disk and not just the
    // document.
    EXPECT_EQ(bytes, "DOC edited");
    EXPECT_TRUE(app.Documents().empty());
}

TEST_F(DocViewTest, ObjectEditedByAModalDialogMayBeGoneWhenItReturns)
{
    CDocument* a = app.OpenDocumentFile(pathA);
    ASSERT_TRUE(a);
    // The watch can be asked whether the document still exists without touching it, which the
    // plain pointer a cannot do once the document is closed.
    const Lifeline::Watch watch = a->Track();
    CDialog dlg(main);
    // Something the loop runs (a D-Bus text, a timer) closes the document.
    PostCall([&] {
        a->OnCloseDocument();
        // Ending the dialog is posted from inside the first call, so the loop goes on past the
        // close of the document before DoModal returns.
        PostCall([&] { dlg.EndDialog(IDOK); });
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    RunPostedCalls();
    EXPECT_FALSE(watch.Alive()) << "the write-back must see that its document went";
}

TEST_F(DocViewTest, WindowPlacementRoundTripsAsNumbers)
{
    WINDOWPLACEMENT wp;
    wp.showCmd = SW_SHOWNORMAL;
    // Left, top, right and bottom, so the window is 400 wide and 300 high.
    wp.rcNormalPosition = {10, 20, 410, 320};
    ASSERT_TRUE(main->SetWindowPlacement(wp));
    main->ShowWindow(SW_SHOW);
    WINDOWPLACEMENT back;
    ASSERT_TRUE(main->GetWindowPlacement(&back));
    EXPECT_EQ(back.showCmd, static_cast<unsigned>(SW_SHOWNORMAL));
    EXPECT_EQ(back.rcNormalPosition, wp.rcNormalPosition);
    main->ShowWindow(SW_SHOWMAXIMIZED);
    ASSERT_TRUE(main->GetWindowPlacement(&back));
    EXPECT_EQ(back.showCmd, static_cast<unsigned>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(back.rcNormalPosition, wp.rcNormalPosition) << "the normal rectangle survives maximizing";
}

TEST_F(DocViewTest, ClosingTheMainFrameAsksEveryDocumentThenEndsIt)
{
    CDocument* a = app.OpenDocumentFile(pathA);
    CDocument* b = app.OpenDocumentFile(pathB);
    ASSERT_TRUE(a && b);
    // Only b is modified, so a close attempt asks one question, and the two attempts below leave
    // two messages.
    b->SetModifiedFlag();
    ui.AnswerMessageBox(IDCANCEL);
    main->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(app.Documents().size(), 2u) << "Cancel keeps everything open";
    EXPECT_EQ(app.m_pMainWnd, main);

    ui.AnswerMessageBox(IDNO);
    main->SendMessage(WM_CLOSE);
    EXPECT_TRUE(app.Documents().empty());
    // The application lets go of the frame at once, but the object itself lasts until the posted
    // calls run. After that main must not be used.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(ui.messages.size(), 2u);
    RunPostedCalls();  // the frame and its children go
}

TEST_F(DocViewTest, MessageBoxAskedDuringAPaintIsShownAfterIt)
{
    CDocument* a = app.OpenDocumentFile(pathA);
    ASSERT_TRUE(a);
    TestView* v = ViewOf(a);
    v->boxInPaint = true;
    main->Widget()->resize(320, 240);
    main->Widget()->show();
    QCoreApplication::processEvents();  // lays the windows out and exposes them
    ASSERT_TRUE(v->Widget()->isVisible());
    ASSERT_GT(v->Widget()->width(), 0);
    ASSERT_GT(v->Widget()->height(), 0);
    // grab() paints synchronously, so OnDraw has run by the next line. The recorder must still be
    // empty then, since a box shown here would open a nested loop inside the paint.
    v->Widget()->grab();  // paints the view now
    EXPECT_GE(v->draws, 1);
    EXPECT_TRUE(ui.messages.empty());
    RunPostedCalls();
    // At least one and not exactly one, because the earlier event processing may already have
    // painted the view and asked as well.
    ASSERT_GE(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, CP932("この地図の定義範囲外のため移動出来ません。"));
}

TEST_F(DocViewTest, WindowTimersFollowTheClockAndEndWithTheWindow)
{
    ManualClock clock(0, 5000);
    // Puts the manual clock in force for this test, so timers fall due only when the test advances
    // it and no real waiting is needed.
    ScopedClock scoped(clock);
    CDocument* a = app.OpenDocumentFile(pathA);
    TestView* v = ViewOf(a);
    v->SetTimer(1, 100);
    clock.Advance(100);
    PumpTimers();
    EXPECT_EQ(v->ticks, std::vector<unsigned>{1});
    a->OnCloseDocument();
    // Five periods of 100 pass, so a timer that had outlived its window would be due and
    // PumpTimers would not return 0.
    clock.Advance(500);
    EXPECT_EQ(PumpTimers(), 0) << "a destroyed window's timers are gone";
}

TEST_F(DocViewTest, SentMessagesRunNowPostedOnesLaterAndNotAfterTheWindowWent)
{
    class Target : public CWnd {
    public:
        std::vector<intptr_t> got;
        Target()
        {
            // Stores the second parameter to show order and arrival. The returned 1 is what
            // SendMessage hands back to its caller.
            MapMessage(WM_USER + 51, [this](uintptr_t, intptr_t l) {
                got.push_back(l);
                return intptr_t{1};
            });
        }
    };
    auto t = std::make_unique<Target>();
    ASSERT_TRUE(t->Attach(new QWidget));
    EXPECT_EQ(t->SendMessage(WM_USER + 51, 0, 10), 1);
    t->PostMessage(WM_USER + 51, 0, 11);
    t->PostMessage(WM_USER + 51, 0, 12);
    EXPECT_EQ(t->got, std::vector<intptr_t>{10});
    RunPostedCalls();
    EXPECT_EQ(t->got, (std::vector<intptr_t>{10, 11, 12}));
    t->PostMessage(WM_USER + 51, 0, 13);
    // The target is deleted with a message still in the queue, so delivery has to notice that and
    // drop the message without touching the object.
    t.reset();
    RunPostedCalls();  // dropped, no crash
}

TEST_F(DocViewTest, IdleWorkRunsWhenTheLoopEmpties)
{
    // An empty timer gives the loop one event to handle, after which it can become idle and start
    // counting from 0.
    QTimer::singleShot(0, [] {});
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_GE(app.idleCounts.size(), 3u);
    EXPECT_EQ(app.idleCounts[0], 0);
    EXPECT_EQ(app.idleCounts[2], 2) << "idle work goes on while OnIdle asks for more";
    const size_t before = app.idleCounts.size();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Once OnIdle has stopped asking, turning the loop without new events must not start another
    // round of idle calls.
    EXPECT_EQ(app.idleCounts.size(), before) << "no events, no further idle work";
}

// The single-document program: the template makes the main frame on first use
// and reuses it and the document afterwards.
class SdiFrame : public CFrameWnd {};
class SdiDoc : public CDocument {
public:
    // Counts calls for a new document, so the test can tell File New from opening a file, which
    // must not raise it.
    int news = 0;
    bool OnNewDocument() override
    {
        ++news;
        return CDocument::OnNewDocument();
    }
};

TEST(SingleDocTest, OneFrameOneDocumentAndCloseEndsTheFrame)
{
    RecordingUiServices ui;
    ScopedUiServices scope{ui};
    TempFolder folder;
    const std::string path = folder.File("x.rxf");
    ASSERT_TRUE(WriteFileAtomic(path, "DOC"));
    {
        // Lives in an inner block so that it is gone before the check on AfxGetApp() at the end,
        // while the recorder and the folder still exist.
        CWinApp app("Tessari");
        app.AddDocTemplate(MakeTemplate<CSingleDocTemplate, SdiDoc, SdiFrame, TestView>(
            128, "Tessari\n\nTessar\n\n\nTessari.Document\nTessar Document"));
        app.OnFileNew();
        auto* frame = dynamic_cast<SdiFrame*>(app.m_pMainWnd);
        ASSERT_TRUE(frame);
        ASSERT_EQ(app.Documents().size(), 1u);
        CDocument* doc = app.Documents()[0];
        EXPECT_EQ(doc->GetTitle(), CP932("無題")) << "the document name field is empty";
        EXPECT_EQ(frame->GetActiveDocument(), doc);
        EXPECT_EQ(frame->GetWindowText(), CP932("無題") + " - Tessari");
        EXPECT_EQ(app.OpenDocumentFile(path), doc) << "the one document is reused";
        EXPECT_EQ(app.m_pMainWnd, frame);
        // One initial update came from the new document and one from opening the file; the view
        // itself stayed the same.
        EXPECT_EQ(static_cast<TestView*>(doc->Views()[0])->initialUpdates, 2);
        app.OnFileNew();
        EXPECT_EQ(static_cast<SdiDoc*>(doc)->news, 2);

        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_TRUE(app.Documents().empty());
        // Lets the posted deletion of the frame run while the application object still exists.
        RunPostedCalls();
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
