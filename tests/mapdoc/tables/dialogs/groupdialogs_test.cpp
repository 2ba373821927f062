/*
 * Drives the group editor and the group chooser through their controls and checks what reaches the
 * CGroup table. A test builds a dialog on a table, queues its steps with PostCall and then calls
 * DoModal, so the steps run while the dialog is modal and have to end it with OnOK or OnCancel.
 * Changes made in the editor stay there until OK, which is why the table is checked after DoModal
 * returns. RecordingUiServices takes the place of the message boxes: it keeps what was shown and
 * gives the answers queued beforehand.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "mapdoc/tables/dialogs/groupchangedlg.h"
#include "mapdoc/tables/dialogs/groupeditdlg.h"
#include "mapdoc/tables/group.h"
#include "platform/base/postcall.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"

namespace {

// The table holds five entries: the filter entry 0, the standard group 1, then "A", "B" and "C" at
// 2 to 4. Three numberings meet in these tests. The editor's list leaves out the two fixed
// entries, so row r is entry r + 2, while an object's group number is its entry less one. "B" is
// row 1, entry 3 and group 2.
class GroupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetDefaults drops earlier entries and puts back the two fixed ones, so SetUp can also be
        // called again inside a test.
        table.SetDefaults();
        table.AddGroup("A", 3, 0xEF);
        table.AddGroup("B", 5, 0xFF);
        table.AddGroup("C", 1, 0xE1);
        table.SetCurrent(2);
        // AddGroup marks the table as modified. The mark is cleared so that a later IsModified
        // tells of the dialog's work alone.
        table.SetModified(false);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int e = 0; e < table.GetCount(); ++e)
            names.push_back(table.GetName(e));
        return names;
    }
    // Chooses a list row as the user does.
    static void Choose(CGroupEditDlg& dlg, int row)
    {
        // The row is moved first and the notification sent by hand after it, so the dialog reacts
        // with the new row already current.
        dlg.Control<QListWidget>(IDC_GROUP_LIST)->setCurrentRow(row);
        dlg.Notify(IDC_GROUP_LIST, LBN_SELCHANGE);
    }
    static QListWidget* List(CGroupEditDlg& dlg) { return dlg.Control<QListWidget>(IDC_GROUP_LIST); }

    RecordingUiServices ui;
    // The scope refers to ui, so ui has to be declared before it and outlives it.
    ScopedUiServices scope{ui};
    CGroup table;
};

}  // namespace

TEST_F(GroupDialogTest, EditorShowsTheGroupsAndOkRebuildsTheTable)
{
    CGroupEditDlg dlg(table);
    PostCall([&] {
        ASSERT_EQ(List(dlg)->count(), 3);
        EXPECT_EQ(dlg.m_nSelected, 0);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_GROUP_NAME), "A");
        EXPECT_EQ(dlg.GetDlgItemInt(IDC_GROUP_LEVEL), 3);
        // "A" has the flags 0xEF, which lack the visible bit 0x10, so this box is clear while the
        // edit box is set.
        EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_GROUP_CAN_SHOW));
        EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_GROUP_CAN_EDIT));
        // Rename "A", lower its level, forbid moving.
        dlg.SetDlgItemText(IDC_GROUP_NAME, "A2");
        EXPECT_EQ(List(dlg)->item(0)->text(), "A2");  // typing shows in the list at once
        dlg.Control<QSpinBox>(IDC_GROUP_SPIN)->setValue(2);
        dlg.CheckDlgButton(IDC_GROUP_CAN_MOVE, 0);
        // Leaving the row keeps the edits of "A" in the dialog. The controls then show "C", whose
        // 0xE1 includes adding but not deleting.
        Choose(dlg, 2);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_GROUP_NAME), "C");
        EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_GROUP_CAN_ADD));
        EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_GROUP_CAN_DELETE));
        dlg.OnOK();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // OK writes the two fixed entries in front of the listed groups, so row 0 comes out as entry
    // 2.
    EXPECT_EQ(Names(), (std::vector<std::string>{CP932("全て表示"), CP932("標準"), "A2", "B", "C"}));
    // 0xEF less the move bit 0x04 gives 0xEB.
    EXPECT_EQ(table.GetFlags(2), 0xEB);  // 0xFF without visible and move
    EXPECT_EQ(table.GetLevel(2), 2);
    EXPECT_EQ(table.GetFlags(4), 0xE1);
    EXPECT_EQ(table.GetCurrent(), 2);
    EXPECT_TRUE(table.IsModified());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(GroupDialogTest, EmptyAndTakenNamesAreRefusedOnTheirEntry)
{
    // Typed names go to the control as CP932 bytes, while the messages are kept in UTF-8 and
    // converted when they are compared.
    const struct {
        const char* name;
        std::string typed;
        const char* message;
    } cases[] = {
        {"empty", "", "空のｸﾞﾙｰﾌﾟ名は登録出来ません。"},
        {"another group's", "B", "同じ名前のｸﾞﾙｰﾌﾟが既に登録済みです。"},
        {"the standard group's", CP932("標準"), "同じ名前のｸﾞﾙｰﾌﾟが既に登録済みです。"},
        {"the filter entry's", CP932("全て表示"), "同じ名前のｸﾞﾙｰﾌﾟが既に登録済みです。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        CGroupEditDlg dlg(table);
        PostCall([&] {
            dlg.SetDlgItemText(IDC_GROUP_NAME, c.typed);
            Choose(dlg, 1);  // refused: back on the entry
            EXPECT_EQ(dlg.m_nSelected, 0);
            EXPECT_EQ(List(dlg)->currentRow(), 0);
            dlg.OnOK();  // refused again: stays open
            EXPECT_TRUE(dlg.IsModalRunning());
            // A refused OK leaves the dialog running, so Cancel is needed for DoModal to return.
            dlg.OnCancel();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // One message comes from the refused change of row and one from the refused OK.
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[0].text, Utf8ToCp932(c.message));
        EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
        EXPECT_EQ(table.GetName(2), "A");
        EXPECT_FALSE(table.IsModified());
    }
}

TEST_F(GroupDialogTest, AddTakesTheFirstFreeNumberByPrefix)
{
    // Numbers 1 and 2 are taken outright and "#30" begins with "#3", so 4 is the first number
    // left.
    table.AddGroup(CP932("ｸﾞﾙｰﾌﾟ#1"), 1, 0xFF);
    table.AddGroup(CP932("ｸﾞﾙｰﾌﾟ#2"), 1, 0xFF);
    table.AddGroup(CP932("ｸﾞﾙｰﾌﾟ#30"), 1, 0xFF);  // takes 3 as a prefix
    CGroupEditDlg dlg(table);
    PostCall([&] {
        dlg.Notify(IDC_GROUP_ADD, BN_CLICKED);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_GROUP_NAME), CP932("ｸﾞﾙｰﾌﾟ#4"));
        // Rows 0 to 5 hold "A", "B", "C" and the three groups added above. The new group is row 6,
        // which OK turns into entry 8.
        EXPECT_EQ(dlg.m_nSelected, 6);
        EXPECT_EQ(dlg.GetDlgItemInt(IDC_GROUP_LEVEL), 1);
        EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_GROUP_CAN_SHOW));
        dlg.OnOK();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(table.GetCount(), 9);
    EXPECT_EQ(table.GetName(8), CP932("ｸﾞﾙｰﾌﾟ#4"));
    EXPECT_EQ(table.GetFlags(8), 0xFF);
    EXPECT_EQ(table.GetLevel(8), 1);
}

TEST_F(GroupDialogTest, DeleteAsksForHeldObjectsAndRenumbersOnlyOnOk)
{
    // Objects of groups 0 (standard), 1 ("A"), 2 ("B") twice and 3 ("C").
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        SetUp();
        ui.messages.clear();
        CGroupEditDlg dlg(table);
        // One group number is given for each object. The 2 occurs twice, which is the count named
        // in the question.
        dlg.SetObjectGroups({0, 1, 2, 2, 3});
        // Answers are used in the order they were queued: No for the first delete, Yes for the
        // second.
        ui.AnswerMessageBox(IDNO);
        ui.AnswerMessageBox(IDYES);
        PostCall([&] {
            Choose(dlg, 1);                          // "B", group 2
            dlg.Notify(IDC_GROUP_DELETE, BN_CLICKED);  // No: kept
            EXPECT_EQ(List(dlg)->count(), 3);
            dlg.Notify(IDC_GROUP_DELETE, BN_CLICKED);  // Yes
            EXPECT_EQ(List(dlg)->count(), 2);
            EXPECT_EQ(dlg.m_nSelected, 0);
            EXPECT_EQ(dlg.GetDlgItemText(IDC_GROUP_NAME), "A");
            if (ok)
                dlg.OnOK();
            else
                dlg.OnCancel();
        });
        ASSERT_EQ(dlg.DoModal(), ok ? IDOK : IDCANCEL);
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[0].text,
                  CP932("2個の情報がそのｸﾞﾙｰﾌﾟに含まれています。\nこれらの情報を｢標準｣に変更して作業を継続しますか?"));
        EXPECT_EQ(ui.messages[0].type, MB_YESNO | MB_ICONQUESTION);
        if (ok) {
            EXPECT_EQ(Names(), (std::vector<std::string>{CP932("全て表示"), CP932("標準"), "A", "C"}));
            // The current group was 2, the deleted "B", so it falls back to the standard group 0.
            // After Cancel it is still 2.
            EXPECT_EQ(table.GetCurrent(), 0);
            // "B"'s objects go to the standard group, "C"'s move down to 2.
            std::vector<int> after;
            for (int g : {0, 1, 2, 2, 3})
                after.push_back(dlg.RenumberedGroup(g));
            EXPECT_EQ(after, (std::vector<int>{0, 1, 0, 0, 2}));
        } else {
            EXPECT_EQ(table.GetCount(), 5);
            EXPECT_EQ(table.GetCurrent(), 2);
        }
    }
}

TEST_F(GroupDialogTest, DeletingTheLastGroupLeavesAnEmptyDisabledName)
{
    table.SetDefaults();
    table.AddGroup("only", 1, 0xFF);
    CGroupEditDlg dlg(table);
    PostCall([&] {
        dlg.Notify(IDC_GROUP_DELETE, BN_CLICKED);  // no objects: no question
        EXPECT_EQ(List(dlg)->count(), 0);
        EXPECT_EQ(dlg.m_nSelected, -1);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_GROUP_NAME), "");
        EXPECT_FALSE(dlg.GetDlgItem(IDC_GROUP_NAME)->isEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_GROUP_DELETE)->isEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_GROUP_CAN_ADD)->isEnabled());
        // With no group left there is no name to refuse, so OK goes through despite the empty name
        // field.
        dlg.OnOK();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(table.GetCount(), 2);

    // A table of the fixed entries only opens with a new group added.
    CGroupEditDlg fresh(table);
    PostCall([&] {
        EXPECT_EQ(List(fresh)->count(), 1);
        EXPECT_EQ(fresh.GetDlgItemText(IDC_GROUP_NAME), CP932("ｸﾞﾙｰﾌﾟ#1"));
        fresh.OnCancel();
    });
    // The group offered on opening existed in the dialog alone, so Cancel leaves the two fixed
    // entries.
    EXPECT_EQ(fresh.DoModal(), IDCANCEL);
    EXPECT_EQ(table.GetCount(), 2);
}

TEST_F(GroupDialogTest, ChangeGroupListsFromTheStandardGroupWithTheCurrentSelected)
{
    CGroupChangeDlg dlg(table);
    PostCall([&] {
        auto* combo = dlg.Control<QComboBox>(IDC_GROUP_COMBO);
        // The filter entry is left out, so a combo index is the entry less one, which equals the
        // group number. Current group 2 is index 2, and m_nResult gives its entry, 3.
        ASSERT_EQ(combo->count(), 4);
        EXPECT_EQ(combo->itemText(0), QString::fromUtf8("標準"));
        EXPECT_EQ(combo->currentIndex(), 2);
        dlg.OnOK();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nResult, 3);  // unchanged: the current group's entry

    CGroup fixed;
    fixed.SetDefaults();
    CGroupChangeDlg only(fixed);
    PostCall([&] {
        auto* combo = only.Control<QComboBox>(IDC_GROUP_COMBO);
        EXPECT_EQ(combo->count(), 1);
        only.OnCancel();
    });
    EXPECT_EQ(only.DoModal(), IDCANCEL);
}
