// Mouse input of the map view: the edit modes, the tools driven by mouse
// events as the window receives them, the selection and its commands, and
// the popup menu. After every drag the window must look as a fresh paint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "mapdoc/drawpoly.h"
#include "mapdoc/drawrect.h"
#include "mapdoc/drawtool.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/iconpropsheet.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/objproperty.h"
#include "mapdoc/objpropsheet.h"
#include "mapdoc/polytool.h"
#include "mapdoc/rectops.h"
#include "mapdoc/tables/dialogs/groupchangedlg.h"
#include "mapdoc/tables/group.h"
#include "mapengine/dialogs/colorpopup.h"
#include "mapengine/dialogs/fontlist.h"
#include "mapengine/dialogs/patternpicker.h"
#include "platform/base/postcall.h"
#include "platform/framework/commandids.h"
#include "platform/framework/menu.h"
#include "platform/text/cp932.h"
#include "tests/mapdoc/objectview.h"

namespace {

using namespace maphost;

// A host that records what the view asks of the main frame.
class FrameHost : public CMapDocHost {
public:
    // Keeps the text of pane 0 and drops what goes to other panes, so status holds the latest
    // message of that one pane. A test must read it before the next mouse event overwrites it.
    void SetStatusPaneText(int pane, std::string_view text) override
    {
        if (pane == 0)
            status = std::string(text);
    }
    // The action is recorded before the answer is worked out, so a refused request shows up in
    // actions as well. The answer is yes when the test has set databaseReachable and the view
    // passed a point; with the default setting the view is told no and has to do the work itself.
    bool NotifyAccessAction(std::string_view action, const CPoint* point) override
    {
        actions.push_back(std::string(action));
        return databaseReachable && point;
    }
    void ShowFigureToolBar(bool show) override { figureBar = show; }
    void ShowCustomInfoBar(bool show) override { infoBar = show; }
    std::string status;
    std::vector<std::string> actions;
    bool databaseReachable = false;
    bool figureBar = false;
    bool infoBar = false;
};

// Fixture that turns test steps into Qt mouse events on a real map view and records the menus,
// status texts and actions that come back. The object list, the group table, the font list and the
// current tool are program-wide, so whatever a test leaves in them would reach the next test;
// TearDown puts them back.
class ViewInput : public ObjectViewTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the lines below already use its view and its host
        // window.
        ObjectViewTest::SetUp();
        SetMapDocHost(&frameHost);
        theGroupTable.SetDefaults();
        LOGFONT gothic;
        SetFaceName(gothic, CP932("ＭＳ ゴシック"));
        // With one known face in the list, the tests do not depend on the fonts installed on the
        // machine.
        theFontList.SetFaces({gothic});
        view->SetLevel(5);
        host.frame->SetActiveView(view);
        // A fatal failure in SetUp makes gtest skip the test body, so no mouse test runs against
        // an inactive view.
        ASSERT_TRUE(view->m_bActive);
        // Takes the place of a menu on the screen: it notes the contents and the position, then
        // returns menuAnswer as if the user had chosen that command. Zero stands for a menu closed
        // without a choice. The handler captures this fixture, so it must be taken out again
        // before the fixture is destroyed.
        CMenu::SetTrackHandler([this](const CMenu& menu, CPoint at) {
            menus.push_back(Describe(menu));
            menuPoints.push_back(at);
            return menuAnswer;
        });
        Settle();
    }
    // Order matters here. The mouse is released and the edit cancelled while the objects still
    // exist, then the selection and the measuring range are emptied, and the map objects go last,
    // so that neither the tools nor the selection refer to an object that has been removed.
    void TearDown() override
    {
        CMenu::SetTrackHandler({});
        CWnd::ReleaseCapture();
        view->OnCommand(ID_CANCEL_EDIT);
        view->m_selection.RemoveAll();
        view->SetMeasureObject(nullptr);
        // RemoveHead unlinks the object before Remove is called on it, so the loop shortens the
        // list by itself and ends when it is empty.
        while (!theCustomInfoList.IsEmpty())
            static_cast<CDrawObj*>(theCustomInfoList.RemoveHead())->Remove();
        theSearchResultList.RemoveAll();
        theCurrentShape = kToolSelect;
        theGroupTable.SetDefaults();
        theFontList.SetFaces({});
        // frameHost is a member of this fixture, so its address must not stay registered once the
        // test is over.
        SetMapDocHost(&host.settings);
    }

    // Mouse events as the window system sends them; a new press counts as
    // a double click only within the double-click time of the last one.
    void Send(QEvent::Type type, CPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods = Qt::NoModifier, int after = 1000)
    {
        // The clock moves before the event is stamped, so after is the gap since the previous
        // event in milliseconds. The default of 1000 keeps two plain clicks from counting as a
        // double click. As Qt defines it, buttons is the state after the event: a press includes
        // its own button, a release no longer does.
        now += after;
        const QPointF local(at.x, at.y);
        QMouseEvent e(type, local, view->Widget()->mapToGlobal(local), button, buttons, mods);
        e.setTimestamp(now);
        // sendEvent runs the handlers before it returns, so a test can check the result on its
        // next line, and the event may live on the stack. It also means that a click which opens a
        // modal dialog does not return until that dialog closes.
        QApplication::sendEvent(view->Widget(), &e);
    }
    void Press(CPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier, int after = 1000)
    {
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods, after);
    }
    void Release(CPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods, 10);
    }
    // Qt gives no button for a move, only the set of buttons held down. Pass held as false for the
    // movement between the clicks of a polygon, where the mouse travels with nothing pressed.
    void Move(CPoint at, bool held = true)
    {
        Send(QEvent::MouseMove, at, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier, 10);
    }
    void Click(CPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Press(at, mods);
        Release(at, mods);
    }
    // A drag in steps from a to b.
    void Drag(CPoint a, CPoint b, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Press(a, mods);
        // Multiplying before dividing makes the last step land exactly on b. From (60, 50) to
        // (120, 90) the moves go to (75, 60), (90, 70), (105, 80) and (120, 90), so the release
        // comes where the last move already was.
        for (int i = 1; i <= 4; ++i)
            Move({a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4});
        Release(b, mods);
    }
    // The second click of a double click as Qt sends it: a press, the
    // double click, a release.
    void DoubleClick(CPoint at)
    {
        // With the first press at time t, the release follows at t+10, the second press at t+60,
        // the double click at t+60 as well, and the last release at t+70. The view therefore sees
        // the second press before it learns that it was a double click.
        Press(at);
        Release(at);
        Press(at, Qt::NoModifier, 50);
        Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 0);
        Release(at);
    }
    void RightClick(CPoint at)
    {
        Send(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        // Taken between press and release, this count lets a test prove that the menu did not come
        // up on the press already. menus keeps growing during a test, so the count is a total, not
        // the menus of this click alone.
        pressMenus = menus.size();
        Send(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier, 10);
    }
    void Settle()
    {
        // The second round handles what the first one queued, such as repaints asked for while
        // other events were being processed.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Whether the window, as its invalidations left it, equals a fresh paint.
    ::testing::AssertionResult ShowsFreshPaint()
    {
        // Pending repaints have to be done first, or the shown image would still lack what the
        // view has invalidated. The sizes are compared before the pixels because both images are
        // read with the coordinates of the fresh one. The first pixel that differs, row by row, is
        // named in the failure.
        Settle();
        const QImage shown = Host::Shown(view);
        const QImage fresh = Host::FreshPaint(view);
        if (shown.size() != fresh.size())
            return ::testing::AssertionFailure() << "window size differs";
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
        return ::testing::AssertionSuccess();
    }
    // Writes a menu as one line to search in. An item becomes its id, a star if checked, a tilde
    // if greyed, an equals sign, its text and a bar; a submenu stands in square brackets. A
    // checked and greyed item 32819 starts with "32819*~=", so a search for "32819=" matches the
    // item just in its plain state.
    static std::string Describe(const CMenu& menu)
    {
        std::string out;
        for (const CMenu::Item& item : menu.Items()) {
            if (item.separator)
                out += "-|";
            else if (item.popup)
                out += "[" + Describe(*item.popup) + "]|";
            else
                out += std::to_string(item.id) + (item.checked ? "*" : "") + (item.grayed ? "~" : "") + "=" +
                       item.text + "|";
        }
        return out;
    }
    // Objects are added at the tail, so this is the newest one, including a figure still being
    // drawn. It is null when the list is empty.
    CDrawObj* Last() const
    {
        return theCustomInfoList.IsEmpty() ? nullptr : static_cast<CDrawObj*>(theCustomInfoList.GetTail());
    }
    // Normalizing puts the smaller coordinate at left and top whatever order m_position keeps its
    // corners in. The tests rely on that when they take right and bottom as the place of the
    // bottom-right handle.
    CRect ClientBox(const CDrawObj* obj) const { return NormalizedRect(view->MapToClientRect(obj->m_position)); }
    // The mode comes first because changing it also picks a tool of its own, which would replace
    // one chosen earlier. A failed assertion here leaves this helper but not the test that called
    // it.
    void FigureTool(unsigned id)
    {
        ASSERT_TRUE(view->OnCommand(ID_MODE_FIGURE));
        ASSERT_TRUE(view->OnCommand(id));
    }
    // A figure of the program-wide list at a client box.
    CDrawRect* AddRect(const CRect& client)
    {
        // The figure goes straight into the document without a tool, so it is neither selected nor
        // reported as drawn. It stays in the program-wide list until a test or TearDown removes
        // it.
        auto* r = new CDrawRect(view->ClientToMapRect(client));
        doc->AddObject(r);
        return r;
    }
    CIconObj* AddIcon(CPoint client)
    {
        const CPoint m = view->ClientToMap(client);
        // An icon is placed by a point, so the rectangle given has no width and no height.
        auto* icon = new CIconObj(CRect{m.x, m.y, m.x, m.y});
        doc->AddObject(icon);
        return icon;
    }
    int Count() const { return theCustomInfoList.GetCount(); }

    FrameHost frameHost;
    qint64 now = 100000;
    std::vector<std::string> menus;
    std::vector<CPoint> menuPoints;
    size_t pressMenus = 0;
    unsigned menuAnswer = 0;
};

// Going from client to map coordinates and back can round an edge to the neighbouring pixel, so
// edges are compared one by one with a tolerance, which itself still counts as near.
bool Near(const CRect& a, const CRect& b, int tolerance = 1)
{
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
           std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

std::string Text(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(ViewInput, DrawingEachFigureByMouseGivesItsObjectWhereTheMouseWent)
{
    struct Case {
        const char* name;
        unsigned command;
        int shape;
        int drawShape;
        uint16_t flags;
        const char* objectName;
        CRect expected;  // client box after a drag from (60, 50) to (120, 90)
    };
    // The rectangle and the line span the drag from corner to corner. The ellipse takes the press
    // as its centre: the mouse went 60 across and 40 down from (60, 50), so the box reaches as far
    // the other way, to (0, 10), and ends at (120, 90).
    const Case cases[] = {
        {"rectangle", ID_TOOL_RECT, kToolRect, kShapeRectangle, 0x83, "*矩形ｵﾌﾞｼﾞｪｸﾄ", {60, 50, 120, 90}},
        {"line", ID_TOOL_LINE, kToolLine, kShapeLine, 0x81, "*直線ｵﾌﾞｼﾞｪｸﾄ", {60, 50, 120, 90}},
        {"ellipse", ID_TOOL_ELLIPSE, kToolEllipse, kShapeEllipse, 0x83, "*楕円ｵﾌﾞｼﾞｪｸﾄ", {0, 10, 120, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FigureTool(c.command);
        ASSERT_EQ(theCurrentShape, c.shape);
        // The figures of earlier cases stay in the list, so the count is compared with its value
        // before the drag and not with a fixed number.
        const int before = Count();
        Drag({60, 50}, {120, 90});
        ASSERT_EQ(Count(), before + 1);
        auto* r = dynamic_cast<CDrawRect*>(Last());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->m_shape, c.drawShape);
        EXPECT_EQ(r->m_flags, c.flags);
        EXPECT_EQ(r->m_name, Utf8ToCp932(c.objectName));
        EXPECT_TRUE(Near(ClientBox(r), c.expected, 2)) << Text(ClientBox(r));
        // Exactly one selected object also shows that the new figure replaced the one selected in
        // the case before.
        EXPECT_EQ(view->m_selection.GetCount(), 1);
        EXPECT_TRUE(view->IsSelected(r));
        EXPECT_EQ(theCurrentShape, c.shape) << "the tool stays after a drag";
        EXPECT_TRUE(frameHost.figureBar) << "the figure tools stay at hand";
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        EXPECT_TRUE(ShowsFreshPaint());
    }
    // The line runs from the press to the release.
    auto* line = dynamic_cast<CDrawRect*>(theCustomInfoList.GetAt(theCustomInfoList.FindIndex(1)));
    // FindIndex counts from zero and the cases are drawn in order, so index 1 is the line.
    ASSERT_NE(line, nullptr);
    // Handles count from 1. The rectangles here are just a way to compare two points at once: the
    // first handle as left and top, the second as right and bottom. Either end may be handle 1, so
    // both orders pass; a line along the other diagonal would fail both.
    EXPECT_TRUE(Near(CRect{view->MapToClient(line->GetHandle(1)).x, view->MapToClient(line->GetHandle(1)).y,
                           view->MapToClient(line->GetHandle(2)).x, view->MapToClient(line->GetHandle(2)).y},
                     {120, 90, 60, 50}, 1) ||
                Near(CRect{view->MapToClient(line->GetHandle(1)).x, view->MapToClient(line->GetHandle(1)).y,
                           view->MapToClient(line->GetHandle(2)).x, view->MapToClient(line->GetHandle(2)).y},
                     {60, 50, 120, 90}, 1));
}

TEST_F(ViewInput, StretchingShowsTheSizeAndALineItsLength)
{
    FigureTool(ID_TOOL_RECT);
    Press({60, 50});
    Move({100, 80});
    // The button is still down here, as the size belongs to the status text shown during the drag.
    // The text begins with the position and the size follows it in brackets.
    EXPECT_NE(frameHost.status.find(CP932(" (横=")), std::string::npos) << frameHost.status;
    EXPECT_NE(frameHost.status.find(CP932("km/縦=")), std::string::npos);
    // Searching backwards from position 0 can match at the very start only, so this checks that
    // the status begins with the longitude.
    EXPECT_EQ(frameHost.status.rfind(CP932("東経"), 0), 0u);
    Release({100, 80});
    FigureTool(ID_TOOL_LINE);
    Press({60, 50});
    Move({100, 80});
    // A line has no width or height to show, so that label must be missing while a length in
    // kilometres closes the bracket.
    EXPECT_EQ(frameHost.status.find(CP932("横=")), std::string::npos) << frameHost.status;
    EXPECT_NE(frameHost.status.find("km)"), std::string::npos);
    Release({100, 80});
}

TEST_F(ViewInput, AClickWithoutMovementCreatesNothingAndSelectsWhatLiesThere)
{
    CDrawRect* under = AddRect({40, 40, 80, 80});
    FigureTool(ID_TOOL_RECT);
    Click({60, 60});
    // The one object is the rectangle placed beforehand. In contrast to a drag, after which the
    // tool stays, this click also puts the selecting tool back, as the check below shows.
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(view->IsSelected(under));
    EXPECT_EQ(theCurrentShape, kToolSelect);
    EXPECT_TRUE(ShowsFreshPaint());

    // The measuring tool: a drag makes the range, a click removes it, the tool stays.
    ASSERT_TRUE(view->OnCommand(ID_MODE_NORMAL));
    EXPECT_EQ(theCurrentShape, kToolMeasure);
    EXPECT_TRUE(view->m_selection.IsEmpty());
    Drag({20, 20}, {70, 60});
    ASSERT_NE(view->m_pMeasureObj, nullptr);
    EXPECT_EQ(view->m_pMeasureObj->GetKind(), kDrawMeasure);
    // The range is selected although it is not in the object list, so the selection can hold
    // something that a walk through the map objects does not find.
    EXPECT_TRUE(view->IsSelected(view->m_pMeasureObj));
    EXPECT_FALSE(view->IsSelected(under));
    EXPECT_EQ(Count(), 1) << "the range is not a map object";
    EXPECT_TRUE(ShowsFreshPaint());
    Click({100, 100});
    EXPECT_EQ(view->m_pMeasureObj, nullptr);
    EXPECT_EQ(theCurrentShape, kToolMeasure);
    EXPECT_TRUE(ShowsFreshPaint());
}

TEST_F(ViewInput, SelectToolClicksBandsMovesAndResizes)
{
    CDrawRect* a = AddRect({30, 30, 60, 60});
    CDrawRect* b = AddRect({100, 80, 140, 110});
    ASSERT_TRUE(view->OnCommand(ID_MODE_FIGURE));
    // The point lies inside the first rectangle; the later click at (120, 95) lies in the second,
    // and (180, 20) lies outside both.
    Click({45, 45});
    EXPECT_TRUE(view->IsSelected(a));
    EXPECT_EQ(view->m_selection.GetCount(), 1);
    Click({120, 95}, Qt::ShiftModifier);
    EXPECT_EQ(view->m_selection.GetCount(), 2) << "Shift adds";
    Click({180, 20});
    EXPECT_TRUE(view->m_selection.IsEmpty()) << "empty map clears";
    EXPECT_TRUE(ShowsFreshPaint());

    // The band selects what it meets and leaves no frame behind.
    Press({20, 20});
    Move({90, 70});
    // The band is drawn by a repaint, so the queued events are handled before the test asks for
    // it. At (90, 70) it encloses the first rectangle but does not yet reach the second, which
    // begins at x 100.
    Settle();
    EXPECT_TRUE(view->m_overlay.IsShown("band"));
    EXPECT_NE(frameHost.status.find(CP932("(横=")), std::string::npos);
    // Now the band covers both rectangles, and the selection follows from where the button is let
    // go.
    Move({150, 120});
    Release({150, 120});
    EXPECT_FALSE(view->m_overlay.IsShown("band"));
    EXPECT_EQ(view->m_selection.GetCount(), 2);
    EXPECT_TRUE(ShowsFreshPaint());

    // Moving both by a drag inside one.
    const CRect aBefore = ClientBox(a), bBefore = ClientBox(b);
    // The press falls on an object that is already selected, so both stay selected and move
    // together by 10 to the right and 10 up. The first box goes from (30, 30, 60, 60) to about
    // (40, 20, 70, 50).
    Drag({45, 45}, {55, 35});
    EXPECT_TRUE(Near(ClientBox(a), OffsetRect(aBefore, 10, -10))) << Text(ClientBox(a));
    EXPECT_TRUE(Near(ClientBox(b), OffsetRect(bBefore, 10, -10))) << Text(ClientBox(b));
    // The host is asked about the move and answers no by default, yet the objects have moved: the
    // map takes the change itself when the database does not.
    EXPECT_EQ(frameHost.actions.back(), "MOVE");
    EXPECT_TRUE(ShowsFreshPaint());

    // Resizing one by its bottom-right handle.
    Click({180, 20});
    Click({50, 45});
    ASSERT_EQ(view->m_selection.GetCount(), 1);
    // The handle is looked for where the box really is after the move, since rounding may have
    // shifted an edge by a pixel from the computed place.
    const CRect box = ClientBox(a);
    Drag({box.right, box.bottom}, {box.right + 20, box.bottom + 15});
    EXPECT_TRUE(Near(ClientBox(a), CRect{box.left, box.top, box.right + 20, box.bottom + 15})) << Text(ClientBox(a));
    EXPECT_TRUE(ShowsFreshPaint());
}

TEST_F(ViewInput, ShiftAndCtrlOnAPolygonHandleInsertAndDeleteAPoint)
{
    // The polygon starts from an empty rectangle and grows point by point. AddPoint takes map
    // coordinates, so the client positions are converted first.
    auto* poly = new CDrawPoly(CRect{});
    for (CPoint p : {CPoint{40, 40}, CPoint{120, 40}, CPoint{80, 110}})
        poly->AddPoint(view->ClientToMap(p), view);
    doc->AddObject(poly);
    ASSERT_TRUE(view->OnCommand(ID_MODE_FIGURE));
    view->Select(poly);
    // Handles count from 1, so this is the second point, near (120, 40). Its place is worked out
    // once and used for both clicks, since inserting a point there leaves a handle under the
    // mouse.
    const CPoint second = view->MapToClient(poly->GetHandle(2));
    Click(second, Qt::ShiftModifier);
    EXPECT_EQ(poly->m_count, 4);
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << "no drag";
    // The insertion is complete with the press. Were the select mode still set, the next mouse
    // move would be taken as dragging a handle.
    EXPECT_EQ(theSelectMode, kSelectNone);
    // Ctrl on a handle must be tested before Ctrl on an object, which clones the selection. A
    // wrong order would show as a second object in the list.
    Click(second, Qt::ControlModifier);
    EXPECT_EQ(poly->m_count, 3);
    EXPECT_EQ(view->m_selection.GetCount(), 1) << "nothing cloned";
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(ShowsFreshPaint());
}

TEST_F(ViewInput, CtrlClickOnAnObjectClonesTheSelection)
{
    AddRect({30, 30, 60, 60});
    ASSERT_TRUE(view->OnCommand(ID_MODE_FIGURE));
    Click({45, 45}, Qt::ControlModifier);
    EXPECT_EQ(Count(), 2);
}

TEST_F(ViewInput, APolygonOfTheClickedPointsEndedByDoubleClickRightClickOrTheFirstPoint)
{
    // Reads the first m_count points in drawing order and converts them, so the expected values
    // can be written as the places clicked.
    auto clientPoints = [this](const CDrawPoly* p) {
        std::vector<CPoint> out;
        for (int i = 0; i < p->m_count; ++i)
            out.push_back(view->MapToClient(p->Points()[i]));
        return out;
    };
    // Order and number both count: the same points from another start, or with one repeated at the
    // end, do not pass.
    auto near = [](const std::vector<CPoint>& got, const std::vector<CPoint>& want) {
        if (got.size() != want.size())
            return false;
        for (size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i].x - want[i].x) > 1 || std::abs(got[i].y - want[i].y) > 1)
                return false;
        return true;
    };
    // Click, move, click, move, double click.
    FigureTool(ID_TOOL_POLYGON);
    Click({40, 40});
    EXPECT_EQ(CWnd::GetCapture(), view) << "held between clicks";
    // No button is held here. The capture kept since the first click is what lets the view go on
    // following the mouse.
    Move({120, 40}, false);
    Click({120, 40});
    Move({80, 110}, false);
    // The two presses and the double click all fall on one place, yet the finished polygon must
    // hold (80, 110) once. Three points in the result prove that the repeated press leaves no
    // extra one.
    DoubleClick({80, 110});
    auto* p = dynamic_cast<CDrawPoly*>(Last());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_polyKind, kPolyPolygon);
    EXPECT_EQ(p->m_name, CP932("*多角形ｵﾌﾞｼﾞｪｸﾄ"));
    EXPECT_TRUE(near(clientPoints(p), {{40, 40}, {120, 40}, {80, 110}})) << p->m_count;
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // A polygon tool gives way to the selecting tool when its figure is finished, whereas the
    // rectangle, line and ellipse tools stay.
    EXPECT_EQ(theCurrentShape, kToolSelect);
    EXPECT_TRUE(ShowsFreshPaint());

    // A polyline ended by a right click, no popup while drawing is left out.
    FigureTool(ID_TOOL_POLYLINE);
    Click({30, 120});
    Move({90, 130}, false);
    Click({90, 130});
    Move({150, 100}, false);
    // Just two points were set with the left button; the place of the right click becomes the
    // third, which is why the count below is 3.
    RightClick({150, 100});
    auto* line = dynamic_cast<CDrawPoly*>(Last());
    // The newest object must differ from the polygon before, or the checks would read the old
    // figure.
    ASSERT_NE(line, p);
    EXPECT_EQ(line->m_polyKind, kPolyPolyline);
    EXPECT_EQ(line->m_count, 3);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(theCurrentShape, kToolSelect);
    EXPECT_TRUE(ShowsFreshPaint());

    // A route closed on its first point: the follower is dropped.
    FigureTool(ID_TOOL_ROUTE);
    Click({20, 20});
    Move({60, 20}, false);
    Click({60, 20});
    Move({60, 60}, false);
    Click({60, 60});
    Move({20, 20}, false);
    // The fourth click falls on the starting point and closes the route without adding to it: four
    // clicks give three points.
    Click({20, 20});
    auto* route = dynamic_cast<CDrawPoly*>(Last());
    EXPECT_EQ(route->m_polyKind, kPolyRoute);
    EXPECT_EQ(route->m_flags, 0x85);
    EXPECT_TRUE(near(clientPoints(route), {{20, 20}, {60, 20}, {60, 60}})) << route->m_count;
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_TRUE(ShowsFreshPaint());

    // Closed on its first point at once: too few points, discarded.
    FigureTool(ID_TOOL_POLYGON);
    const int before = Count();
    Click({100, 100});
    Click({100, 100});
    // A figure is in the object list from its first click on, so an unchanged count means that the
    // second click has taken it out again.
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// The tool keeps a pointer to the figure under construction. When that figure is removed from
// elsewhere, the tool must let go of the pointer and of the mouse, or the next move would work on
// a removed object.
TEST_F(ViewInput, AFigureRemovedWhileDrawnEndsTheConstruction)
{
    FigureTool(ID_TOOL_POLYGON);
    Click({40, 40});
    auto* p = dynamic_cast<CDrawPoly*>(Last());
    ASSERT_NE(p, nullptr);
    // The object is taken out of the document before Remove is called on it. From then on p must
    // not be used.
    doc->RemoveObject(p);
    p->Remove();
    auto* tool = dynamic_cast<CPolyTool*>(CDrawTool::FindTool(kToolPolygon));
    EXPECT_EQ(tool->m_pDrawObj, nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Move({80, 80}, false);
    Click({80, 80});
    // The list was empty after the removal, so one object means that this click began a figure of
    // its own and did not continue the old one.
    EXPECT_EQ(Count(), 1) << "a new construction";
}

TEST_F(ViewInput, LosingTheActivationWhileDrawingEndsItAsARightClick)
{
    FigureTool(ID_TOOL_POLYLINE);
    Click({40, 40});
    Move({100, 60}, false);
    Click({100, 60});
    ASSERT_EQ(CWnd::GetCapture(), view);
    // The arguments are whether the view becomes active, the view being activated and the one
    // losing the activation. Null in the middle means that no other view takes over.
    view->OnActivateView(false, nullptr, view);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(dynamic_cast<CPolyTool*>(CDrawTool::FindTool(kToolPolyline))->m_pDrawObj, nullptr);
    EXPECT_EQ(theCurrentShape, kToolSelect);
    view->OnActivateView(true, view, nullptr);

    // A band under way is taken away too.
    Press({20, 20});
    Move({80, 80});
    // The button is still down and no release has come, so the band can vanish only through the
    // loss of activation.
    view->OnActivateView(false, nullptr, view);
    EXPECT_FALSE(view->m_overlay.IsShown("band"));
    view->OnActivateView(true, view, nullptr);
    EXPECT_TRUE(ShowsFreshPaint());
}

TEST_F(ViewInput, OneKindOfObjectIsSelectedAtATime)
{
    CDrawRect* figure = AddRect({30, 30, 60, 60});
    CIconObj* icon = AddIcon({120, 100});
    ASSERT_TRUE(view->OnCommand(ID_MODE_INFO));
    EXPECT_EQ(theCurrentShape, kToolIconSelect);
    EXPECT_TRUE(frameHost.infoBar);
    view->Select(icon);
    EXPECT_TRUE(view->IsSelected(icon));
    // The second argument asks to add to the selection, but an icon and a figure cannot be
    // selected together. The view changes to figure mode and the icon drops out, which leaves one
    // object instead of two.
    view->Select(figure, true);
    EXPECT_EQ(view->m_nEditMode, kEditFigure);
    EXPECT_TRUE(frameHost.figureBar);
    EXPECT_FALSE(frameHost.infoBar);
    EXPECT_EQ(view->m_selection.GetCount(), 1);
    EXPECT_TRUE(view->IsSelected(figure));
    EXPECT_FALSE(view->IsSelected(icon));

    // A band in figure mode takes figures only.
    Drag({10, 10}, {190, 140});
    // The band encloses the icon as well, so a count of 1 comes from the mode and not from the
    // position.
    EXPECT_EQ(view->m_selection.GetCount(), 1);
    EXPECT_TRUE(view->IsSelected(figure));
    // Select all by mode.
    ASSERT_TRUE(view->OnCommand(ID_EDIT_SELECT_ALL));
    EXPECT_EQ(view->m_selection.GetCount(), 1);
    EXPECT_TRUE(view->IsSelected(figure));
    ASSERT_TRUE(view->OnCommand(ID_MODE_INFO));
    EXPECT_TRUE(view->m_selection.IsEmpty());
    ASSERT_TRUE(view->OnCommand(ID_EDIT_SELECT_ALL));
    EXPECT_EQ(view->m_selection.GetCount(), 1);
    EXPECT_TRUE(view->IsSelected(icon));
    // Normal mode: nothing selected, select all and delete greyed.
    ASSERT_TRUE(view->OnCommand(ID_MODE_NORMAL));
    EXPECT_TRUE(view->m_selection.IsEmpty());
    // OnCommand returns false for a command that is greyed at the moment, and the tests use that
    // as the check for greying.
    EXPECT_FALSE(view->OnCommand(ID_EDIT_SELECT_ALL));
    EXPECT_TRUE(ShowsFreshPaint());
}

TEST_F(ViewInput, DeleteRemovesWhatItsGroupsAllowAndShowsProgressAboveFifty)
{
    // Taking one off the value AddGroup returns gives the index used by m_group, SetCurrent and
    // the group combo boxes. The mask leaves all rights of the group except deleting.
    const int locked = theGroupTable.AddGroup("locked", 1, CGroup::kAll & ~CGroup::kDelete) - 1;
    CDrawRect* keep = AddRect({30, 30, 60, 60});
    keep->m_group = locked;
    CDrawRect* go = AddRect({100, 80, 140, 110});
    ASSERT_TRUE(view->OnCommand(ID_MODE_FIGURE));
    ASSERT_TRUE(view->OnCommand(ID_EDIT_SELECT_ALL));
    ASSERT_EQ(view->m_selection.GetCount(), 2);
    ASSERT_TRUE(view->OnCommand(ID_EDIT_CLEAR));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Last(), keep);
    // The selection is emptied even though the protected figure is still on the map.
    EXPECT_TRUE(view->m_selection.IsEmpty());
    // One message stands for the whole command; it is not repeated for each object that was kept.
    ASSERT_EQ(host.ui.messages.size(), 1u);
    EXPECT_EQ(host.ui.messages[0].text,
              CP932("削除が許可されていないｸﾞﾙｰﾌﾟに属している\r\nｶｽﾀﾑ情報ｵﾌﾞｼﾞｪｸﾄが選択に含まれていましたが\r\n"
                    "これらは削除されませんでした。"));
    EXPECT_TRUE(host.ui.progress.empty());
    EXPECT_TRUE(ShowsFreshPaint());
    (void)go;

    // The two sizes lie on either side of the limit: 50 objects are deleted without a progress
    // window, 51 with one.
    for (int n : {50, 51}) {
        SCOPED_TRACE(n);
        host.ui.progress.clear();
        keep->m_group = 0;
        // Counting starts at 1 because keep is already on the map: n - 1 new figures and keep make
        // n. Its group was set back to 0 above so that it can be deleted too.
        for (int i = 1; i < n; ++i)
            AddRect({10 + i, 10, 20 + i, 20});
        ASSERT_TRUE(view->OnCommand(ID_EDIT_SELECT_ALL));
        ASSERT_EQ(view->m_selection.GetCount(), n);
        ASSERT_TRUE(view->OnCommand(ID_EDIT_CLEAR));
        EXPECT_EQ(Count(), 0);
        if (n == 50) {
            EXPECT_TRUE(host.ui.progress.empty());
        } else {
            ASSERT_EQ(host.ui.progress.size(), 1u);
            EXPECT_EQ(host.ui.progress[0].text, CP932("ｵﾌﾞｼﾞｪｸﾄを削除中..."));
            EXPECT_EQ(host.ui.progress[0].upper, n);
            // Position equal to the upper limit shows that the progress ran to its end, and the
            // check after it that the window was closed.
            EXPECT_EQ(host.ui.progress[0].pos, n);
            EXPECT_FALSE(host.ui.progress[0].open);
        }
        // The deletion has also taken keep, so the next round needs a new figure before it sets
        // the group again.
        keep = AddRect({30, 30, 60, 60});
    }
}

TEST_F(ViewInput, GroupsWithoutTheAddFlagRefuseEveryNewObject)
{
    const int closed = theGroupTable.AddGroup("closed", 1, CGroup::kAll & ~CGroup::kAdd) - 1;
    theGroupTable.SetCurrent(closed);
    const char* refusal = "追加の許可されていないｸﾞﾙｰﾌﾟが選択されています。";
    struct Case {
        const char* name;
        unsigned mode;
        unsigned tool;
    };
    const Case cases[] = {{"rectangle", ID_MODE_FIGURE, ID_TOOL_RECT},
                          {"line", ID_MODE_FIGURE, ID_TOOL_LINE},
                          {"polygon", ID_MODE_FIGURE, ID_TOOL_POLYGON},
                          {"route", ID_MODE_FIGURE, ID_TOOL_ROUTE},
                          {"icon", ID_MODE_INFO, ID_INFO_PLACE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ui.messages.clear();
        ASSERT_TRUE(view->OnCommand(c.mode));
        ASSERT_TRUE(view->OnCommand(c.tool));
        // The polygon and route tools are driven by a drag as well, because the refusal has to
        // come with the press. The moves and the release that follow must neither start a figure
        // nor bring a second message.
        Drag({50, 50}, {90, 90});
        EXPECT_EQ(Count(), 0);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        ASSERT_EQ(host.ui.messages.size(), 1u);
        EXPECT_EQ(host.ui.messages[0].text, Utf8ToCp932(refusal));
    }
    // The measuring range is no object of a group.
    ASSERT_TRUE(view->OnCommand(ID_MODE_NORMAL));
    host.ui.messages.clear();
    Drag({50, 50}, {90, 90});
    EXPECT_EQ(host.ui.messages.size(), 1u);
}

// Presses OK in the icon's property sheet once it is open.
void AcceptIconSheet(bool* came, int tries = 1000)
{
    // Must be called before the click that opens the sheet: that click does not return while the
    // sheet is open, and the posted call runs inside the sheet's own event loop. If no sheet is
    // there yet, the call posts itself again with one try less, and after the last try it reports
    // a failure instead of going on forever. The flag behind came has to outlive these calls.
    PostCall([came, tries] {
        auto* sheet = dynamic_cast<CIconPropSheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        if (!sheet) {
            if (tries > 0)
                AcceptIconSheet(came, tries - 1);
            else
                ADD_FAILURE() << "no icon sheet came";
            return;
        }
        *came = true;
        sheet->PressButton(PSBTN_OK);
    });
}

TEST_F(ViewInput, TheIconToolPlacesAnIconAndStays)
{
    ASSERT_TRUE(view->OnCommand(ID_MODE_INFO));
    ASSERT_TRUE(view->OnCommand(ID_INFO_PLACE));
    bool sheetCame = false;
    AcceptIconSheet(&sheetCame);
    Click({100, 80});
    EXPECT_TRUE(sheetCame) << "the new icon's sheet opens at once";
    auto* icon = dynamic_cast<CIconObj*>(Last());
    ASSERT_NE(icon, nullptr);
    // The centre is compared exactly, with no tolerance, because both sides come from the same
    // single conversion of the clicked point.
    EXPECT_EQ(icon->m_centre, view->ClientToMap({100, 80}));
    EXPECT_TRUE(view->IsSelected(icon));
    EXPECT_EQ(theCurrentShape, kToolIcon);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_TRUE(ShowsFreshPaint());

    // A group linked to the database: the database program adds it.
    theGroupTable.SetCurrent(theGroupTable.AddGroup("linked*", 1, CGroup::kAll) - 1);
    // The host now answers yes to a request that carries a point, which tells the view that the
    // database program has taken over the new icon.
    frameHost.databaseReachable = true;
    Click({60, 60});
    // The count stays at the one icon placed before: the view asked for "ADD" and created nothing
    // itself. No sheet is awaited for this click either.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(frameHost.actions.back(), "ADD");
}

TEST_F(ViewInput, ThePopupComesOnTheReleaseWithLevelsModesAndLinks)
{
    const CRect all = doc->m_geoInfo.m_rectGeo;
    const CPoint m = view->ClientToMap({100, 75});
    // In map coordinates y grows upwards, so the top is the larger value. This rectangle reaches
    // 1000 units to each side of the clicked point and the next link covers the whole map, so both
    // links must be offered.
    doc->m_geoInfo.AddLink(host.root.File("maps/north.rxf"), CRect{m.x - 1000, m.y + 1000, m.x + 1000, m.y - 1000});
    doc->m_geoInfo.AddLink(host.root.File("maps/wide.rxf"), all);
    ASSERT_TRUE(view->OnCommand(ID_MODE_FIGURE));
    RightClick({100, 75});
    ASSERT_EQ(pressMenus, 0u) << "nothing on the press";
    ASSERT_EQ(menus.size(), 1u);
    CPoint screen{100, 75};
    // The menu is placed in screen coordinates, so the client point is converted in place before
    // it is compared.
    view->ClientToScreen(&screen);
    EXPECT_EQ(menuPoints[0], screen);
    EXPECT_EQ(view->m_ptAnchor, screen);
    const std::string& menu = menus[0];
    // Cut, copy, paste; the levels of the raster map with the current one
    // marked; the figure mode marked; the links after one separator.
    EXPECT_EQ(menu.rfind("57635=", 0), 0u) << menu;
    EXPECT_EQ(menu.find("32789="), std::string::npos) << "gone with the highest level 8";
    EXPECT_NE(menu.find(CP932("32849=ﾌﾟﾛﾊﾟﾃｨ(&O)...")), std::string::npos);
    EXPECT_NE(menu.find("32785*="), std::string::npos) << "level 6 marked";
    EXPECT_NE(menu.find("32823*="), std::string::npos);
    EXPECT_EQ(menu.find("32819*="), std::string::npos);
    // Links are numbered from 43000 in the order they were added and show the file name without
    // its folder. Comparing the tail of the menu also proves that nothing comes after them.
    const std::string links = "-|43000=" + CP932("ﾘﾝｸ:") + "north.rxf|43001=" + CP932("ﾘﾝｸ:") + "wide.rxf|";
    EXPECT_EQ(menu.substr(menu.size() - links.size()), links) << menu;
    EXPECT_EQ(theCurrentShape, kToolSelect);
}

TEST_F(ViewInput, ChoosingALinkOpensThatMapCentredOnTheClickedPlace)
{
    // A second map document to link to.
    const std::string target = host.root.File("docs/b.rxf");
    {
        // The document lives in a block of its own, so it is gone before the link is followed and
        // just the saved file remains. The link then has to open that file.
        CPlennaProDoc other;
        ASSERT_TRUE(other.m_geoInfo.SetFile(doc->m_geoInfo.m_strPath));
        other.m_geoInfo.m_strPath = doc->m_geoInfo.m_strPath;
        other.m_geoInfo.m_rectGeo = kGeo;
        ASSERT_TRUE(other.OnSaveDocument(target));
    }
    const CPoint m = view->ClientToMap({100, 75});
    doc->m_geoInfo.AddLink(host.root.File("docs/none.rxf"), kGeo);
    doc->m_geoInfo.AddLink(target, kGeo);
    // The first link names a file that this test never makes, and the answer picks the second one.
    // Opening the right map therefore shows that the command id is matched to its own link.
    menuAnswer = ID_LINK_FIRST + 1;
    RightClick({100, 75});
    CPlennaProDoc* opened = nullptr;
    // The opened document is the one in the application's list that is not the fixture's own.
    for (CDocument* d : host.app.Documents())
        if (d != doc)
            opened = dynamic_cast<CPlennaProDoc*>(d);
    ASSERT_NE(opened, nullptr);
    // The request holds map coordinates, not pixels, so the same place is centred in the other
    // map.
    EXPECT_EQ(opened->m_ptCenterRequest, m);
    EXPECT_TRUE(host.ui.messages.empty());
}

TEST_F(ViewInput, ADoubleClickOnEmptyMapInNormalModeOverNoLinkDoesNothing)
{
    ASSERT_TRUE(view->OnCommand(ID_MODE_NORMAL));
    DoubleClick({100, 75});
    EXPECT_EQ(host.app.Documents().size(), 1u);
    EXPECT_TRUE(host.ui.messages.empty());
    EXPECT_TRUE(ShowsFreshPaint());
}

TEST_F(ViewInput, EscCancelsTheEditAndTheShapeFollowsTheMode)
{
    FigureTool(ID_TOOL_RECT);
    Press({40, 40});
    Move({80, 80});
    ASSERT_EQ(CWnd::GetCapture(), view);
    ASSERT_TRUE(view->OnCommand(ID_CANCEL_EDIT));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(theCurrentShape, kToolSelect);
    // The button was still down when the edit was cancelled, so its release arrives late, with the
    // capture and the tool already gone.
    Release({80, 80});

    // A polygon under way is forgotten as drawn so far.
    FigureTool(ID_TOOL_POLYGON);
    Click({40, 100});
    Move({90, 100}, false);
    Click({90, 100});
    auto* p = dynamic_cast<CDrawPoly*>(Last());
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(view->OnCommand(ID_CANCEL_EDIT));
    EXPECT_EQ(dynamic_cast<CPolyTool*>(CDrawTool::FindTool(kToolPolygon))->m_pDrawObj, nullptr);
    // Cancelling takes the figure away from the tool but not from the map: it remains the newest
    // object with the points set so far.
    EXPECT_EQ(Last(), p);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    ASSERT_TRUE(view->OnCommand(ID_MODE_INFO));
    // The tool is set directly, without its command, to show that cancelling returns to the
    // selecting tool of the current mode: the icon one here, the measuring tool in normal mode.
    theCurrentShape = kToolIcon;
    ASSERT_TRUE(view->OnCommand(ID_CANCEL_EDIT));
    EXPECT_EQ(theCurrentShape, kToolIconSelect);
    ASSERT_TRUE(view->OnCommand(ID_MODE_NORMAL));
    ASSERT_TRUE(view->OnCommand(ID_CANCEL_EDIT));
    EXPECT_EQ(theCurrentShape, kToolMeasure);
    EXPECT_TRUE(ShowsFreshPaint());
}

TEST_F(ViewInput, ARefusalWhileAPolygonIsDrawnReleasesTheMouseFirst)
{
    FigureTool(ID_TOOL_POLYLINE);
    Click({40, 40});
    Move({90, 60}, false);
    Click({90, 60});
    ASSERT_EQ(CWnd::GetCapture(), view);
    // The group loses the right to add while the polyline is half drawn, so the refusal meets a
    // tool that already holds a figure and the mouse.
    theGroupTable.SetCurrent(theGroupTable.AddGroup("closed", 1, CGroup::kAll & ~CGroup::kAdd) - 1);
    Click({120, 90});
    ASSERT_EQ(host.ui.messages.size(), 1u);
    // A message box needs the mouse for its own button, so the capture has to be given up before
    // it appears.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(dynamic_cast<CPolyTool*>(CDrawTool::FindTool(kToolPolyline))->m_pDrawObj, nullptr);
    EXPECT_EQ(Count(), 1) << "what was drawn stays";
    EXPECT_TRUE(ShowsFreshPaint());
}

TEST_F(ViewInput, LeavingNormalModeDropsTheMeasuringRange)
{
    ASSERT_TRUE(view->OnCommand(ID_MODE_NORMAL));
    Drag({20, 20}, {90, 80});
    ASSERT_NE(view->m_pMeasureObj, nullptr);
    // The measuring range is selected at this point, yet the delete command must not reach it.
    // Changing the mode is what removes it.
    EXPECT_FALSE(view->OnCommand(ID_EDIT_CLEAR)) << "delete is greyed in normal mode";
    ASSERT_NE(view->m_pMeasureObj, nullptr);
    ASSERT_TRUE(view->OnCommand(ID_MODE_FIGURE));
    EXPECT_EQ(view->m_pMeasureObj, nullptr);
    EXPECT_TRUE(ShowsFreshPaint());
}

TEST_F(ViewInput, TheEntryWarningIsTheTopmostObjectsFlag)
{
    CDrawRect* below = AddRect({20, 20, 120, 120});
    // Sets the flag that the entry check reads. The point (50, 50) lies in both rectangles and
    // (100, 100) in the lower one alone, while (180, 140) lies in neither and so gives no warning.
    below->m_flags |= 0x10;
    const CPoint inner = view->ClientToMap({50, 50});
    EXPECT_TRUE(view->CheckEntryWarning(inner));
    AddRect({40, 40, 60, 60});
    EXPECT_FALSE(view->CheckEntryWarning(inner)) << "only the topmost counts";
    EXPECT_TRUE(view->CheckEntryWarning(view->ClientToMap({100, 100})));
    EXPECT_FALSE(view->CheckEntryWarning(view->ClientToMap({180, 140})));
}

TEST_F(ViewInput, ADoubleClickOnALinkUsesTheOpenDocumentOfThatName)
{
    const std::string path = host.root.File("docs/b.rxf");
    {
        CPlennaProDoc other;
        ASSERT_TRUE(other.m_geoInfo.SetFile(doc->m_geoInfo.m_strPath));
        other.m_geoInfo.m_strPath = doc->m_geoInfo.m_strPath;
        other.m_geoInfo.m_rectGeo = kGeo;
        ASSERT_TRUE(other.OnSaveDocument(path));
    }
    CPlennaProDoc* b = host.Open(path);
    ASSERT_NE(b, nullptr);
    Settle();
    // Opening the second document brings its window to the front, so the first has to be activated
    // again before its view is sent mouse events.
    host.frame->MDIActivate(dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()));
    Settle();
    ASSERT_TRUE(view->m_bActive);
    // The link names another folder: the open document of that name is taken.
    doc->m_geoInfo.AddLink(host.root.File("elsewhere/B.RXF"), kGeo);
    ASSERT_TRUE(view->OnCommand(ID_MODE_NORMAL));
    const CPoint m = view->ClientToMap({100, 75});
    DoubleClick({100, 75});
    EXPECT_EQ(b->m_ptCenterRequest, m);
    // Still two documents: the link led to the one already open, although both the folder and the
    // letter case of its name differ.
    EXPECT_EQ(host.app.Documents().size(), 2u);
    EXPECT_TRUE(host.ui.messages.empty());
    EXPECT_FALSE(doc->IsModified());
}

// Runs what the user does in the next modal sheet of type Sheet, then cancels it if still open.
template <class Sheet>
void InSheet(std::function<void(Sheet&)> user, bool* came, int tries = 1000)
{
    // Like the icon sheet helper, this must be queued before the action that opens the sheet. The
    // user function is copied into each posted call, so a temporary lambda may be passed in,
    // whereas came is a bare pointer and must stay valid until the sheet has closed.
    PostCall([user, came, tries] {
        auto* sheet = dynamic_cast<Sheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        if (!sheet) {
            if (tries > 0)
                InSheet<Sheet>(user, came, tries - 1);
            else
                ADD_FAILURE() << "no sheet came";
            return;
        }
        *came = true;
        user(*sheet);
        sheet->PressButton(PSBTN_CANCEL);
    });
}

TEST_F(ViewInput, SeveralObjectsAreEditedTogetherAsTheirGroupsAllow)
{
    const int roads = theGroupTable.AddGroup("roads", 1, CGroup::kAll) - 1;
    CDrawRect* a = AddRect({30, 30, 60, 60});
    CDrawRect* b = AddRect({100, 80, 140, 110});
    ASSERT_TRUE(view->OnCommand(ID_MODE_FIGURE));
    ASSERT_TRUE(view->OnCommand(ID_EDIT_SELECT_ALL));
    // A double click on one of several selected opens their common sheet.
    bool came = false;
    InSheet<CObjPropSheet>(
        [roads](CObjPropSheet& s) {
            EXPECT_EQ(s.m_workCopy.m_name, CP932("複数図形です"));
            EXPECT_EQ(s.m_workCopy.m_flags, 0x03);
            EXPECT_FALSE(s.m_generalPage.GetDlgItem(CObjProperty::IDC_NAME)->isEnabled());
            // The entries of the combo box follow the group table, so the group index serves as
            // the row to choose.
            s.m_generalPage.Control<QComboBox>(CObjProperty::IDC_GROUP)->setCurrentIndex(roads);
            s.PressButton(PSBTN_OK);
        },
        &came);
    DoubleClick({45, 45});
    EXPECT_TRUE(came);
    for (CDrawRect* r : {a, b}) {
        EXPECT_EQ(r->m_group, roads);
        EXPECT_NE(r->m_name, CP932("複数図形です"));
    }
    EXPECT_TRUE(ShowsFreshPaint());

    // Icons: the custom-information sheet in its several-icons form (its
    // write-back, groups without the edit flag included, is tested with it).
    AddIcon({40, 100});
    AddIcon({120, 40});
    ASSERT_TRUE(view->OnCommand(ID_MODE_INFO));
    ASSERT_TRUE(view->OnCommand(ID_EDIT_SELECT_ALL));
    ASSERT_EQ(view->m_selection.GetCount(), 2);
    // The flag is still true from the first sheet and would hide a second sheet that never came.
    came = false;
    InSheet<CIconPropSheet>([](CIconPropSheet& s) { EXPECT_TRUE(s.m_bMultiple); }, &came);
    ASSERT_TRUE(view->OnCommand(ID_MAP_PROPERTIES));
    EXPECT_TRUE(came);
}

// Clicks a cell of the picker that is open by then.
void ChooseCell(unsigned cell, int tries = 1000)
{
    PostCall([cell, tries] {
        auto* picker = dynamic_cast<CPickerPopup*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        // The picker may be the active widget before its modal loop has started, so the click
        // waits for both.
        if (!picker || !picker->IsModalRunning()) {
            if (tries > 0)
                ChooseCell(cell, tries - 1);
            else
                ADD_FAILURE() << "no picker came";
            return;
        }
        const QWidget* w = picker->GetDlgItem(cell);
        // The handler is called directly with the middle of the cell. The geometry of a widget is
        // relative to its parent, so no screen position is needed.
        picker->OnLButtonDown(MK_LBUTTON, {w->geometry().center().x(), w->geometry().center().y()});
    });
}

TEST_F(ViewInput, PickersSetTheDefaultAndEverySelectedFigure)
{
    CDrawRect* a = AddRect({30, 30, 60, 60});
    CDrawRect* b = AddRect({100, 80, 140, 110});
    ASSERT_TRUE(view->OnCommand(ID_MODE_FIGURE));
    ASSERT_TRUE(view->OnCommand(ID_EDIT_SELECT_ALL));
    // Placing the figures above may have set this mark, so it is cleared to show that the picker
    // sets it by itself.
    theCustomInfoModified = false;
    ChooseCell(1093);  // pattern 5
    ASSERT_TRUE(view->OnCommand(ID_FILL_PATTERN));
    EXPECT_EQ(frameHost.m_nFillPattern, 5);
    EXPECT_EQ(a->m_fillPattern, 5);
    EXPECT_EQ(b->m_fillPattern, 5);
    EXPECT_TRUE(theCustomInfoModified);
    ChooseCell(1091);  // red
    ASSERT_TRUE(view->OnCommand(ID_LINE_COLOR));
    EXPECT_EQ(frameHost.m_crLineColor, 0xFF0000u);
    EXPECT_EQ(a->m_lineColor, 0xFF0000u);
    EXPECT_EQ(b->m_lineColor, 0xFF0000u);
    EXPECT_TRUE(ShowsFreshPaint());
}

TEST_F(ViewInput, GroupChangeMovesTheSelectedIconsToTheChosenGroup)
{
    const int target = theGroupTable.AddGroup("target", 1, CGroup::kAll) - 1;
    CIconObj* first = AddIcon({40, 100});
    CIconObj* second = AddIcon({120, 40});
    ASSERT_TRUE(view->OnCommand(ID_MODE_INFO));
    view->Select(first);
    // The command needs at least two icons, so it is refused here and no dialog opens.
    EXPECT_FALSE(view->OnCommand(ID_GROUP_CHANGE)) << "greyed with one icon";
    view->Select(second, true);
    // Posted before the command because the dialog runs modally inside it: the call chooses the
    // group and presses OK while OnCommand is still waiting. A failed assertion ends this function
    // but not the test.
    PostCall([target] {
        auto* dlg = dynamic_cast<CGroupChangeDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(dlg, nullptr);
        qobject_cast<QComboBox*>(dlg->GetDlgItem(IDC_GROUP_COMBO))->setCurrentIndex(target);
        PressButton(*dlg, IDOK);
    });
    ASSERT_TRUE(view->OnCommand(ID_GROUP_CHANGE));
    EXPECT_EQ(first->m_group, target);
    EXPECT_EQ(second->m_group, target);
}

TEST_F(ViewInput, WithoutAMapThePopupHasNoLevelsAndGreyModes)
{
    host.app.OnFileNew();
    CPlennaProDoc* blank = nullptr;
    for (CDocument* d : host.app.Documents())
        if (d != doc)
            blank = dynamic_cast<CPlennaProDoc*>(d);
    ASSERT_NE(blank, nullptr);
    ASSERT_FALSE(blank->IsMapLoaded());
    auto* other = Host::ViewOf(blank);
    CPoint screen{30, 30};
    other->ClientToScreen(&screen);
    // The menu is asked for directly, with a screen position, and no right click is sent to this
    // second view.
    other->OnContextMenu(screen);
    ASSERT_EQ(menus.size(), 1u);
    const std::string& menu = menus[0];
    for (unsigned id = ID_LEVEL_FIRST; id <= ID_MAP_REDEFINE; ++id)
        EXPECT_EQ(menu.find(std::to_string(id) + "="), std::string::npos) << id << " " << menu;
    // The star and the tilde together mean that normal mode is current but cannot be chosen; the
    // other two modes are greyed and unmarked.
    EXPECT_NE(menu.find("32819*~="), std::string::npos) << menu;
    EXPECT_NE(menu.find("32820~="), std::string::npos);
    EXPECT_NE(menu.find("32823~="), std::string::npos);
    EXPECT_EQ(menu.find(CP932("ﾘﾝｸ:")), std::string::npos);
}

TEST_F(ViewInput, LabelsOfRoutesAndIconsLeaveNothingBehindWhenDragged)
{
    // The route is built by hand with a line three wide. Its line and labels reach beyond the bare
    // points, so the area invalidated during a drag has to include them, or old pixels would
    // remain.
    auto* route = new CDrawPoly(CRect{});
    route->m_polyKind = kPolyRoute;
    for (CPoint p : {CPoint{30, 30}, CPoint{110, 40}, CPoint{70, 100}})
        route->AddPoint(view->ClientToMap(p), view);
    route->m_lineWidth = 3;
    doc->AddObject(route);
    ASSERT_TRUE(view->OnCommand(ID_MODE_FIGURE));
    view->Select(route);
    Settle();
    // A vertex dragged, then the whole route.
    const CPoint vertex = view->MapToClient(route->GetHandle(2));
    Drag(vertex, {vertex.x + 40, vertex.y + 30});
    EXPECT_TRUE(ShowsFreshPaint());
    // The first handle of a route moves all of it, while the handle dragged before moved one
    // point.
    const CPoint first = view->MapToClient(route->GetHandle(1));
    Drag(first, {first.x + 15, first.y + 20});
    EXPECT_TRUE(ShowsFreshPaint());

    CIconObj* icon = AddIcon({60, 60});
    icon->m_name = CP932("とても長い表題の情報");
    // The name is set directly on the object, so the stored extent still fits the old text.
    // Emptying it makes the icon measure itself again with the long title.
    icon->m_extentCache = CRect{};
    ASSERT_TRUE(view->OnCommand(ID_MODE_INFO));
    Settle();
    const CPoint before = icon->m_centre;
    Drag({60, 58}, {120, 110});
    EXPECT_TRUE(view->IsSelected(icon));
    EXPECT_NE(icon->m_centre, before);
    EXPECT_TRUE(ShowsFreshPaint());
    // A click on empty map takes the selection marks away, and they too must leave nothing behind.
    Click({190, 10});
    EXPECT_TRUE(ShowsFreshPaint());
}

}  // namespace
