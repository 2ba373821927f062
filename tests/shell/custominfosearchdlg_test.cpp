// The custom-information search dialog: what it shows on opening, what its
// controls enable, and a radius that is no number.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <functional>

#include "mapdoc/iconobj.h"
#include "mapdoc/objectlist.h"
#include "mapdoc/searchresultlist.h"
#include "mapdoc/tables/group.h"
#include "platform/base/postcall.h"
#include "platform/framework/labelbuddies.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "shell/custominfosearchdlg.h"

namespace {

// Drives the dialog on lists of its own, without starting the application. Icon b is put in group
// 1 so that choosing a group can be told from finding everything.
class SearchDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        groups.SetDefaults();
        groups.AddGroup("one", 1, CGroup::kAll);
        groups.AddGroup("two", 1, CGroup::kAll);
        a.m_name = "alpha";
        b.m_name = "beta";
        b.m_group = 1;
        objects.AddTail(&a);
        objects.AddTail(&b);
        dlg.SetLists(&objects, &result, &groups);
    }
    // Runs the dialog with what the user does inside it; its result.
    int Run(std::function<void(CCustomInfoSearchDlg&)> user)
    {
        // Posted before DoModal(), so it runs in the dialog's loop. The inner call is posted after
        // the user's part and finds the dialog closed if OnOK() ended it. A failed assertion in
        // the user's part returns only from there, so the cancel is still posted.
        PostCall([this, user] {
            ASSERT_TRUE(dlg.IsModalRunning());
            user(dlg);
            // A dialog the user left open is cancelled, so that no test hangs.
            PostCall([this] {
                if (dlg.IsModalRunning())
                    dlg.OnCancel();
            });
        });
        const int result = dlg.DoModal();
        // If the dialog closed before the inner call had its turn, that call is still waiting.
        // Running it here keeps it from cancelling the dialog of the next Run().
        RunPostedCalls();
        return result;
    }
    bool Enabled(unsigned id) { return dlg.GetDlgItem(id)->isEnabled(); }

    RecordingUiServices ui;
    ScopedUiServices uiScope{ui};
    CGroup groups;
    CIconObj a, b;
    CObjectList objects;
    CSearchResultList result;
    // Declared last and so destroyed first, while the lists it was given pointers to still exist.
    CCustomInfoSearchDlg dlg;
};

TEST_F(SearchDialog, OpensWithItsGroupsAndRemembersTheChosenOne)
{
    dlg.SetCenter(100, 200);
    EXPECT_EQ(Run([this](CCustomInfoSearchDlg& d) {
                  auto* combo = d.Control<QComboBox>(IDC_SEARCH_GROUP);
                  // "All", the standard group, "one" and "two": group n stands at entry n + 1, so
                  // entry 3 below is group 2, which holds neither icon.
                  ASSERT_EQ(combo->count(), 4);
                  EXPECT_EQ(QStringToCp932(combo->itemText(0)), Utf8ToCp932("全て"));
                  EXPECT_EQ(QStringToCp932(combo->itemText(1)), Utf8ToCp932("標準"));
                  EXPECT_EQ(combo->currentIndex(), 0);
                  EXPECT_TRUE(d.IsDlgButtonChecked(IDC_SEARCH_ALL_KINDS));
                  EXPECT_TRUE(Enabled(IDC_SEARCH_BY_DISTANCE));
                  // The distance box can be ticked, as there is a centre, but the radius stays
                  // locked until it is.
                  EXPECT_FALSE(Enabled(IDC_SEARCH_RADIUS));
                  combo->setCurrentIndex(3);  // group 2: none of them
                  d.OnOK();
              }),
              IDOK);
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(dlg.m_nGroupIndex, 3);

    // Next time: the group again, the kind back to all, and without a map
    // window no distance.
    dlg.m_nKind = 2;
    // A centre of 0, 0 stands for having no map window.
    dlg.SetCenter(0, 0);
    EXPECT_EQ(Run([this](CCustomInfoSearchDlg& d) {
                  EXPECT_EQ(d.Control<QComboBox>(IDC_SEARCH_GROUP)->currentIndex(), 3);
                  EXPECT_TRUE(d.IsDlgButtonChecked(IDC_SEARCH_ALL_KINDS));
                  EXPECT_FALSE(Enabled(IDC_SEARCH_BY_DISTANCE));
                  // Entry 2 is group 1, which holds b alone.
                  d.Control<QComboBox>(IDC_SEARCH_GROUP)->setCurrentIndex(2);
                  d.OnOK();
              }),
              IDOK);
    ASSERT_EQ(result.GetCount(), 1);
    EXPECT_TRUE(result.Contains(&b));
}

TEST_F(SearchDialog, EveryLabelHandsItsKeyToAControl)
{
    dlg.SetCenter(100, 200);
    Run([](CCustomInfoSearchDlg& d) {
        // A label with a mnemonic but no buddy control would have a shortcut that leads nowhere; a
        // failure prints the texts of such labels.
        EXPECT_TRUE(UnboundMnemonicLabels(d.Widget()).isEmpty())
            << UnboundMnemonicLabels(d.Widget()).join(" | ").toStdString();
    });
}

TEST_F(SearchDialog, TheDistanceBoxAndTheKindEnableTheirFields)
{
    dlg.SetCenter(100, 200);
    Run([this](CCustomInfoSearchDlg& d) {
        // click() goes through the button's signals as a user's click does, which is what enables
        // and disables the fields.
        auto click = [&d](unsigned id) { d.Control<QAbstractButton>(id)->click(); };
        click(IDC_SEARCH_BY_DISTANCE);
        EXPECT_TRUE(Enabled(IDC_SEARCH_RADIUS));
        click(IDC_SEARCH_FIGURES_ONLY);
        EXPECT_FALSE(Enabled(IDC_SEARCH_TEXT));
        EXPECT_FALSE(Enabled(IDC_SEARCH_NOTE));
        click(IDC_SEARCH_ICONS_ONLY);
        EXPECT_TRUE(Enabled(IDC_SEARCH_TEXT));
        EXPECT_TRUE(Enabled(IDC_SEARCH_NOTE));
        click(IDC_SEARCH_BY_DISTANCE);
        EXPECT_FALSE(Enabled(IDC_SEARCH_RADIUS));
    });
}

TEST_F(SearchDialog, ARadiusThatIsNoNumberKeepsTheDialogAndTheResult)
{
    // Put in beforehand, so that the check at the end can tell an untouched result from one
    // emptied by the refused search.
    result.AddTail(&a);
    dlg.SetCenter(100, 200);
    Run([this](CCustomInfoSearchDlg& d) {
        // The distance box is not ticked, yet the text is still read and refused.
        d.Control<QLineEdit>(IDC_SEARCH_RADIUS)->setText(QStringLiteral("abc"));
        d.OnOK();
        // OnOK() returned without closing. Run() cancels the dialog afterwards, and that must not
        // change the result either.
        EXPECT_TRUE(d.IsModalRunning());
    });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, Utf8ToCp932("数値を入力してください。"));
    ASSERT_EQ(result.GetCount(), 1);
    EXPECT_TRUE(result.Contains(&a));
}

}  // namespace
