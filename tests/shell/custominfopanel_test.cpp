// The custom-information tab of the main frame's panel: its filters, the
// selection it gives the active map view, its refresh that touches only
// what changed, and the search command filling it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "mapdoc/drawrect.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/tables/group.h"
#include "platform/base/postcall.h"
#include "platform/framework/mdichildwnd.h"
#include "platform/text/cp932.h"
#include "shell/custominfolist.h"
#include "shell/custominfosearchdlg.h"
#include "shell/mainframe.h"
#include "shell/plennasystemapp.h"
#include "tests/shell/programfolderfixture.h"

namespace fs = std::filesystem;

namespace {

// Literals in this source are UTF-8, while names and messages are held in CP932, so expected texts
// are converted before comparing.
std::string U(const char* utf8) { return Utf8ToCp932(utf8); }

// Runs the real main frame with one map view and a second group, and gives the tests short ways to
// add objects, pick a filter entry and read the list. The panel refreshes through the event loop,
// so a test sees the effect of a change only after events have been processed, which Texts() and
// ChooseFilter() do.
class CustomInfoPanel : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        CopySampleMaps();
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        frame->Widget()->resize(900, 700);
        frame->Widget()->show();
        QApplication::processEvents();
        CMDIChildWnd* child = frame->MDIGetActive();
        view = child ? dynamic_cast<CPlennaProView*>(child->GetActiveView()) : nullptr;
        ASSERT_NE(view, nullptr);
        doc = view->GetDocument();
        // The panel gets a pointer to the view's own selection list, so the frame has to be told
        // through OnMapViewGone when the view is no longer there.
        frame->SetSelectionSource(view, &view->m_selection);
        // The new group becomes number 1. The combo is filled from the group table, hence the
        // refresh after it; from then on group n stands at filter entry n + 2, behind the "show
        // all" and "search result" entries.
        theGroupTable.AddGroup("second", 1, CGroup::kAll);
        frame->RefreshGroupCombo();
        list = frame->CustomInfoList()->Widget();
        filter = qobject_cast<QComboBox*>(frame->m_wndInfoPanel.GetDlgItem(IDC_GROUP_FILTER));
        ASSERT_NE(filter, nullptr);
    }
    void TearDown() override
    {
        // The result list is shared by the whole program and points at objects of this document,
        // so it is emptied before the application closes and cannot carry hits into the next test.
        theSearchResultList.RemoveAll();
        if (app.m_pMainWnd)
            Close(app);
    }
    CDrawObj* AddIcon(const std::string& name, int group = 0)
    {
        const CPoint c = view->GetCenterGeoPoint();
        auto* icon = new CIconObj(CRect{c.x, c.y, c.x, c.y});
        icon->m_name = name;
        icon->m_group = group;
        doc->AddObject(icon);
        return icon;
    }
    CDrawObj* AddFigure(const std::string& name, int group = 0)
    {
        const CPoint c = view->GetCenterGeoPoint();
        // The top is the larger y and the bottom the smaller, as y grows northwards in map
        // coordinates.
        auto* figure = new CDrawRect(CRect{c.x - 500, c.y + 500, c.x + 500, c.y - 500});
        figure->m_name = name;
        figure->m_group = group;
        doc->AddObject(figure);
        return figure;
    }
    // The texts the list shows, in its order (CP932).
    std::vector<std::string> Texts()
    {
        // Lets a pending refresh run first. Some tests call Texts() just for this and ignore what
        // it returns.
        QApplication::processEvents();
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(QStringToCp932(list->item(i)->text()));
        return out;
    }
    std::set<CObject*> ViewSelection() const
    {
        std::set<CObject*> out;
        for (POSITION pos = view->m_selection.GetHeadPosition(); pos;)
            out.insert(view->m_selection.GetNext(pos));
        return out;
    }
    // The user chooses a filter entry.
    void ChooseFilter(int index)
    {
        filter->setCurrentIndex(index);
        // Qt emits activated() for a choice by the user and not for setCurrentIndex(), so the
        // signal is sent by hand after the index is set.
        emit filter->activated(index);
        QApplication::processEvents();
    }

    CPlennaSystemApp app;
    CMainFrame* frame = nullptr;
    CPlennaProView* view = nullptr;
    CPlennaProDoc* doc = nullptr;
    QListWidget* list = nullptr;
    QComboBox* filter = nullptr;
};

TEST_F(CustomInfoPanel, FiltersListTheRightItems)
{
    CDrawObj* a = AddIcon("a");
    AddIcon("", 1);
    AddFigure("f");
    AddIcon("b", 1);
    ASSERT_EQ(filter->count(), 4);
    EXPECT_EQ(QStringToCp932(filter->itemText(0)), U("全て表示"));
    EXPECT_EQ(QStringToCp932(filter->itemText(1)), U("検索の結果"));
    EXPECT_EQ(QStringToCp932(filter->itemText(2)), U("標準"));
    const std::string unnamed = U("*名称未登録");
    const std::vector<std::string> all = Texts();
    // Compared as a set, since the order has its own check below. An object without a name shows a
    // placeholder, and a figure's name stands in brackets.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), (std::set<std::string>{"a", unnamed, "[f]", "b"}));
    // The order is that of the Unicode strings, not of the CP932 bytes, so both sides are
    // converted before they are compared.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const std::string& x, const std::string& y) {
        return Cp932ToQString(x) < Cp932ToQString(y);
    }));

    ChooseFilter(2);
    // '[' is 5B and 'a' is 61, so the figure comes first; in the next check '*' (2A) puts the
    // unnamed icon before "b".
    EXPECT_EQ(Texts(), (std::vector<std::string>{"[f]", "a"}));
    ChooseFilter(3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{unnamed, "b"}));
    // Objects added under a group filter: only those of the group come.
    AddIcon("c", 1);
    AddIcon("d", 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{unnamed, "b", "c"}));
    ChooseFilter(0);
    // Four objects from the start plus "c" and "d": "d" was left out under the group filter but
    // was not lost.
    EXPECT_EQ(Texts().size(), 6u);

    // A search result chosen by hand is shown; another entry ends the search.
    theSearchResultList.AddTail(a);
    ChooseFilter(1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(theSearchResultList.GetCount(), 1);
    ChooseFilter(0);
    EXPECT_TRUE(theSearchResultList.IsEmpty());
    EXPECT_EQ(Texts().size(), 6u);
    ChooseFilter(1);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(CustomInfoPanel, ThreeSelectedItemsSelectExactlyThoseObjects)
{
    std::vector<CDrawObj*> objects;
    for (const char* name : {"p", "q", "r", "s"})
        objects.push_back(AddIcon(name));
    // The rows selected below exist only once the posted refresh has filled the list.
    Texts();
    std::vector<std::vector<CDrawObj*>> given;
    // Replaces the frame's hook with one that records each call and still does the real selecting,
    // so both the number of calls and their effect can be checked.
    frame->m_selectInView = [&given](CPlennaProView* v, const std::vector<CDrawObj*>& chosen) {
        given.push_back(chosen);
        SelectObjectsInView(v, chosen);
    };
    {
        // Each setSelected() would otherwise emit a selection change and run the handler on a
        // half-made selection. With signals blocked, the one direct call below stands for the
        // finished choice. NoUpdate moves the current row without altering what is selected.
        const QSignalBlocker block(list);
        for (int i : {0, 2, 3})
            list->item(i)->setSelected(true);
        list->setCurrentItem(list->item(2), QItemSelectionModel::NoUpdate);
    }
    frame->OnCustomInfoSelChange();
    // The names p, q, r, s are already in sorted order, so row i shows objects[i].
    const std::vector<CDrawObj*> chosen{objects[0], objects[2], objects[3]};
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0], chosen);
    EXPECT_EQ(ViewSelection(), (std::set<CObject*>(chosen.begin(), chosen.end())));
    EXPECT_TRUE(ui.messages.empty());

    // The view's selection reported back marks exactly its items.
    view->m_selection.RemoveAll();
    view->m_selection.AddTail(objects[1]);
    // Changing the view's list does not mark anything by itself; handing the source over again
    // makes the panel read it.
    frame->SetSelectionSource(view, &view->m_selection);
    std::vector<int> marked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            marked.push_back(i);
    EXPECT_EQ(marked, (std::vector<int>{1}));

    // Without a map window: the message, nothing selected.
    frame->OnMapViewGone(view);
    given.clear();
    frame->OnCustomInfoSelChange();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, U("地図ウィンドウが有りません。"));
    EXPECT_TRUE(given.empty());
}

TEST_F(CustomInfoPanel, RefreshTouchesOnlyWhatChanged)
{
    CDrawObj* a = AddIcon("a");
    CDrawObj* b = AddIcon("b");
    Texts();
    CCustomInfoList* info = frame->CustomInfoList();
    // The item pointers are kept to show later that a refresh updates items in place: a list
    // rebuilt from scratch would have new ones.
    QListWidgetItem* itemA = info->ItemOf(a);
    QListWidgetItem* itemB = info->ItemOf(b);
    ASSERT_NE(itemA, nullptr);
    // Read now because the item goes away with its object. An id can still be looked up
    // afterwards, where a kept object pointer might no longer be valid.
    const uint64_t idB = itemB->data(Qt::UserRole).toULongLong();

    // Many additions are asked for one by one; the list changes once.
    for (int i = 0; i < 500; ++i)
        AddIcon("n" + std::to_string(1000 + i));
    EXPECT_EQ(list->count(), 2) << "before the event loop turns";
    EXPECT_EQ(Texts().size(), 502u);
    EXPECT_EQ(info->ItemOf(a), itemA) << "an unchanged item stays";

    a->m_name = "zz";
    // Writing to m_name tells nobody, so the refresh has to be asked for.
    frame->RefreshCustomInfoList();
    Texts();
    EXPECT_EQ(info->ItemOf(a), itemA);
    EXPECT_EQ(itemA->text(), QStringLiteral("zz"));
    EXPECT_EQ(list->item(list->count() - 1), itemA) << "renamed into its sorted place";
    AddIcon("c");
    EXPECT_EQ(Texts()[1], "c") << "a new item in its place: b, c, n1000...";

    // A removed object: its item goes and its id resolves to nothing.
    doc->RemoveObject(b);
    b->Remove();
    // 502 items and "c" make 503, and the removal of b brings the list back to 502.
    EXPECT_EQ(Texts().size(), 502u);
    EXPECT_EQ(info->ObjectOfId(idB), nullptr);
    EXPECT_EQ(info->ItemOf(a), itemA);

    // The list hold suspends the refresh.
    frame->m_bListRefreshHold = 0;
    AddIcon("held");
    EXPECT_EQ(Texts().size(), 502u);
    frame->m_bListRefreshHold = 1;
    frame->RefreshCustomInfoList();
    EXPECT_EQ(Texts().size(), 503u);
}

TEST_F(CustomInfoPanel, TheSearchCommandShowsItsResultInThePanel)
{
    CDrawObj* tower = AddIcon(U("東京タワー"));
    AddIcon(U("名古屋城"));
    AddFigure(U("東京の範囲"), 1);
    Texts();
    bool ran = false;
    // The command blocks in a modal dialog, so the user's part is posted beforehand and runs
    // inside the dialog's own event loop.
    PostCall([&ran] {
        auto* dlg = dynamic_cast<CCustomInfoSearchDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(dlg, nullptr);
        ran = true;
        dlg->Control<QLineEdit>(IDC_SEARCH_TITLE)->setText(Cp932ToQString(U("東京")));
        dlg->CheckDlgButton(IDC_SEARCH_ALL_KINDS, 0);
        dlg->CheckDlgButton(IDC_SEARCH_ICONS_ONLY, 1);
        dlg->OnOK();
    });
    frame->OnSearchCustomInfo();
    // A failed assertion inside the posted call leaves only that call; the flag tells the test
    // whether the dialog was really reached.
    ASSERT_TRUE(ran);
    // Two names contain 東京, but one of them is a figure and the search is limited to icons, so the
    // tower alone is left.
    EXPECT_EQ(theSearchResultList.GetCount(), 1);
    EXPECT_TRUE(theSearchResultList.Contains(tower));
    EXPECT_EQ(filter->currentIndex(), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{U("東京タワー")}));
    EXPECT_TRUE(frame->m_bPanelShown);
    // A new object while a search is on joins the result and the list; a
    // removed one leaves both.
    CDrawObj* added = AddIcon("new");
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_FALSE(theSearchResultList.AddTail(added)) << "a hit is held once";
    doc->RemoveObject(added);
    added->Remove();
    EXPECT_FALSE(theSearchResultList.Contains(added));
    EXPECT_EQ(Texts(), (std::vector<std::string>{U("東京タワー")}));

    frame->OnClearSearchResult();
    EXPECT_TRUE(theSearchResultList.IsEmpty());
    EXPECT_TRUE(Texts().empty()) << "the filter still shows the (empty) result";
}

}  // namespace
