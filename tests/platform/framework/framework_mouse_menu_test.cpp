// Mouse messages as a window of the class library receives them, and popup
// menus built at run time.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/menu.h"
#include "platform/framework/wnd.h"

namespace {

// Keeps mouse messages as text, so a test compares the whole sequence, order included, in one
// expectation. Commands go to their own list and the menu test reads only those.
class MouseLog : public CWnd {
public:
    void OnLButtonDown(unsigned, CPoint p) override { log.push_back("down " + At(p)); }
    void OnLButtonUp(unsigned, CPoint p) override { log.push_back("up " + At(p)); }
    void OnLButtonDblClk(unsigned, CPoint p) override { log.push_back("dbl " + At(p)); }
    bool OnCommand(unsigned id) override
    {
        commands.push_back(id);
        return true;
    }
    static std::string At(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    std::vector<std::string> log;
    std::vector<unsigned> commands;
};

class MouseOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wnd.Attach(new QWidget));
        wnd.Widget()->resize(100, 100);
        wnd.Widget()->show();
    }
    void Send(QEvent::Type type, QPoint at, qint64 time)
    {
        // Qt reports the buttons as they stand after the event, so a release of the left button
        // carries none, while a press or double click carries the left one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), wnd.Widget()->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
        // The time is set by hand, so the gap between presses comes from the test and not from how
        // fast it runs.
        e.setTimestamp(time);
        // sendEvent delivers before it returns, so the event can live on the stack.
        QApplication::sendEvent(wnd.Widget(), &e);
    }
    MouseLog wnd;
};

TEST_F(MouseOrder, TheSecondPressOfADoubleClickIsTheDoubleClickOnly)
{
    // Qt: press, release, press, double click, release.
    Send(QEvent::MouseButtonPress, {10, 10}, 1000);
    Send(QEvent::MouseButtonRelease, {10, 10}, 1050);
    // This press comes 150 ms after the first and leaves no "down 11,10" in the log; the pair of
    // press and double click yields the one "dbl" entry.
    Send(QEvent::MouseButtonPress, {11, 10}, 1150);
    Send(QEvent::MouseButtonDblClick, {11, 10}, 1150);
    Send(QEvent::MouseButtonRelease, {11, 10}, 1200);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"down 10,10", "up 10,10", "dbl 11,10", "up 11,10"}));

    // A third quick press is a press again; slow presses are presses.
    wnd.log.clear();
    // Clearing the log does not reset the window's click state: this press still follows the
    // double click by only 150 ms.
    Send(QEvent::MouseButtonPress, {11, 10}, 1300);
    Send(QEvent::MouseButtonRelease, {11, 10}, 1350);
    Send(QEvent::MouseButtonPress, {11, 10}, 5000);
    Send(QEvent::MouseButtonRelease, {11, 10}, 5050);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"down 11,10", "up 11,10", "down 11,10", "up 11,10"}));
}

TEST_F(MouseOrder, AQuickPressWithoutADoubleClickStillArrives)
{
    Send(QEvent::MouseButtonPress, {10, 10}, 1000);
    Send(QEvent::MouseButtonRelease, {10, 10}, 1050);
    Send(QEvent::MouseButtonPress, {10, 10}, 1100);
    // No double click came after the press at 1100. Its "down" is still expected ahead of this
    // "up", so a press held back must be delivered no later than the release.
    Send(QEvent::MouseButtonRelease, {10, 10}, 1150);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"down 10,10", "up 10,10", "down 10,10", "up 10,10"}));
}

TEST(RunTimeMenu, ItemsAreEditedByCommandIdAndTheChoiceGoesToTheOwner)
{
    CMenu menu;
    menu.AppendMenu(MF_STRING, 100, "a");
    menu.AppendMenu(MF_SEPARATOR);
    CMenu* sub = menu.AppendPopup("sub");
    for (unsigned id = 200; id < 204; ++id)
        sub->AppendMenu(MF_STRING, id, "level");
    menu.AppendMenu(MF_STRING, 300, "mode 1");
    menu.AppendMenu(MF_STRING, 301, "mode 2");
    // Called on the outer menu although 202 sits in the popup: ids are looked up through submenus
    // too.
    EXPECT_TRUE(menu.SetMenuText(202, "third"));
    EXPECT_TRUE(menu.DeleteMenu(203));
    EXPECT_FALSE(menu.DeleteMenu(203));
    // The range still names 203, already deleted, and the call succeeds. The next call moves the
    // mark, so 201 ends unchecked and 202 checked.
    EXPECT_TRUE(menu.CheckMenuRadioItem(200, 203, 201));
    EXPECT_TRUE(menu.CheckMenuRadioItem(200, 203, 202));
    EXPECT_TRUE(menu.CheckMenuRadioItem(300, 301, 301));
    EXPECT_TRUE(menu.EnableMenuItem(300, false));
    ASSERT_EQ(sub->GetMenuItemCount(), 3);
    EXPECT_FALSE(menu.FindItem(201)->checked);
    EXPECT_TRUE(menu.FindItem(202)->checked);
    EXPECT_EQ(menu.FindItem(202)->text, "third");
    EXPECT_TRUE(menu.FindItem(300)->grayed);
    EXPECT_TRUE(menu.FindItem(301)->checked);
    // Positions count separators: item 100 is 0, the separator 1, the popup 2.
    EXPECT_EQ(menu.GetSubMenu(2), sub);
    // An id made now (43000) reaches the owner like any command.
    menu.AppendMenu(MF_STRING, 43000, "link");
    MouseLog owner;
    ASSERT_TRUE(owner.Attach(new QWidget));
    CPoint shownAt;
    // Plays the user's choice. It picks the last item, which is 43000 because that was appended
    // last.
    CMenu::SetTrackHandler([&shownAt](const CMenu& m, CPoint at) {
        shownAt = at;
        return m.Items().back().id;
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RIGHTBUTTON, 5, 6, &owner), 43000u);
    EXPECT_EQ(shownAt, (CPoint{5, 6}));
    EXPECT_EQ(owner.commands, std::vector<unsigned>{43000});
    // Zero means nothing was chosen, so the owner gets no second command.
    CMenu::SetTrackHandler([](const CMenu&, CPoint) { return 0u; });
    EXPECT_EQ(menu.TrackPopupMenu(0, 5, 6, &owner), 0u);
    EXPECT_EQ(owner.commands.size(), 1u);
    // The handler belongs to the class, not to this menu, and would otherwise go on answering
    // menus in later tests.
    CMenu::SetTrackHandler({});
}

}  // namespace
