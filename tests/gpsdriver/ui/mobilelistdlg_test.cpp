/*
 * Drives the driver's unit list window, its unit dialog and the call schedule dialog without a
 * modem or real time. A fixture builds the driver window on a fake port with three units; the
 * tests call the handlers directly and read the result back from the rows, the unit list and the
 * text sent to the port. A manual clock stands in for the system's, so call times can be compared
 * as fixed text. Each test on the fixture ends with dlg.OnClose(), while the port and the clock
 * still exist.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QSpinBox>

#include "gpsdriver/ui/callscheduledlg.h"
#include "gpsdriver/ui/gpsdriverdlg.h"
#include "gpsdriver/ui/mobileinfodlg.h"
#include "gpsdriver/ui/mobilelistdlg.h"
#include "platform/base/clock.h"
#include "platform/base/numbers.h"
#include "platform/base/postcall.h"
#include "platform/serial/commportfake.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr int64_t kTenAmJst = 1717203600000;  // 2024-06-01 10:00:00 +09:00

// The list window of a driver window on a fake port, with three units.
class ListWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create());
        // Numbers run from 1 and list indexes from 0, so Unit(0) is number 1, named U1, with phone
        // 0312345671.
        for (int i = 1; i <= 3; ++i) {
            auto u = std::make_unique<CMobile>();
            u->number = static_cast<uint16_t>(i);
            u->name = CFormat("U%d", i);
            u->phone = CFormat("031234567%d", i);
            dlg.Core().AddMobile(std::move(u));
        }
        list = dlg.ListWindow();
        ASSERT_NE(list, nullptr);
    }
    // Takes an index into the core's list, not a unit number or a row. The list owns the unit
    // through a unique_ptr, so the pointer is good only while the unit stays in it.
    CMobile* Unit(int i) { return dlg.Core().list[i].get(); }
    // Copies one column in display order, which after a sort can differ from the order Unit()
    // uses.
    std::vector<std::string> Column(int c)
    {
        std::vector<std::string> out;
        for (const MobileRow& r : list->Rows())
            out.push_back(r[c]);
        return out;
    }

    // The order of these members matters: the clock and the port are built before dlg, which is
    // given a pointer to the port, and they are destroyed after it.
    TempFolder folder;
    ScopedEnv windowsDir{"PLENNA_WINDOWS_DIR", folder.Path()};
    ManualClock clock{kTenAmJst, 100000};
    ScopedClock scopedClock{clock};
    RecordingUiServices ui;
    ScopedUiServices scopedUi{ui};
    CommPortFake fake{clock};
    CGpsDriverDlg dlg{&fake};
    CMobileListDlg* list = nullptr;
};

TEST_F(ListWindow, RowsScheduleAndPolledUnitsMoveItOn)
{
    EXPECT_EQ(Column(0), (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_EQ(Column(6), (std::vector<std::string>{"--:--", "--:--", "--:--"})) << "adding does not recompute";
    list->scheduleStart = Unit(0);
    // With the clock at 10:00 and the first unit as the start, the calls fall five minutes apart:
    // 10:05, 10:10 and 10:15.
    list->RecalcSchedule();
    EXPECT_EQ(Column(6), (std::vector<std::string>{"10:05", "10:10", "10:15"}));
    clock.Advance(5 * 60000);
    Unit(0)->nextCallTime = CMobile::kNoTime;  // just called by the scheduler
    // It is 10:05 now. The start passes to the second unit and the times are worked out again from
    // there: 10:10 for it, 10:15 for the third, and the unit just polled goes to the end at 10:20.
    list->OnMobilePolled(Unit(0));
    EXPECT_EQ(list->scheduleStart, Unit(1));
    EXPECT_EQ(Column(6), (std::vector<std::string>{"10:20", "10:10", "10:15"}));
    // A unit deleted after the message was posted.
    list->PostMessage(WM_MOBILEPOLLED, 0, reinterpret_cast<intptr_t>(Unit(2)));
    // The posted message still carries this unit's address when RunPostedCalls delivers it, so the
    // handler must cope with a pointer that is no longer in the list.
    list->SelectMobile(Unit(2));
    list->OnDelete();
    RunPostedCalls();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"0001", "0002"}));
    dlg.OnClose();
}

TEST_F(ListWindow, DeleteRenumbersAndSortToggles)
{
    list->SelectMobile(Unit(1));
    list->OnDelete();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"U1", "U3"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"0001", "0002"}));
    EXPECT_EQ(list->GetSelectedMobile(), nullptr);
    // The first click on a column sorts it upwards, the next click on the same column downwards.
    list->OnColumnClick(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"U1", "U3"}));
    list->OnColumnClick(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"U3", "U1"}));
    EXPECT_EQ(dlg.Core().list[0]->name, "U1") << "sorting leaves the list order";
    dlg.OnClose();
}

TEST_F(ListWindow, ContextMenuFollowsSelectionAndModel)
{
    CMobileListDlg::MenuState s = list->ContextMenuState();
    EXPECT_FALSE(s.edit);
    EXPECT_FALSE(s.call);
    list->SelectMobile(Unit(0));
    s = list->ContextMenuState();
    EXPECT_TRUE(s.edit);
    EXPECT_TRUE(s.call);
    EXPECT_TRUE(s.callWithLamp) << "model 5";
    auto* model = dlg.Control<QComboBox>(CGpsDriverDlg::IDC_MODEL);
    // findData looks the entry up by the model number stored with it, so the order of the entries
    // does not matter.
    model->setCurrentIndex(model->findData(7));
    dlg.OnSelchangeModel();
    EXPECT_FALSE(list->ContextMenuState().callWithLamp) << "model 7";
    // Empties the port's output, so that only what the call sends is compared: the selected unit's
    // phone number.
    fake.TakeOutput();
    list->OnCall();
    EXPECT_EQ(fake.TakeOutput(), "ATDT0312345671\r\n");
    dlg.OnClose();
}

// Adding at a number already taken moves the units from it on up by one,
// and the rows show their new numbers at once.
TEST_F(ListWindow, AddAtATakenNumberRefillsTheRows)
{
    bool answered = false;
    // Queued before OnAdd, which returns only when its modal dialog is closed; the posted call
    // runs inside that dialog's loop, fills it in and closes it.
    PostCall([&] {
        auto* info = dynamic_cast<CMobileInfoDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_TRUE(info);
        answered = true;
        info->Control<QSpinBox>(CMobileInfoDlg::IDC_ORDER)->setValue(2);
        info->Control<QLineEdit>(CMobileInfoDlg::IDC_NAME)->setText("New");
        info->OnOK();
    });
    list->OnAdd();
    // An ASSERT in the lambda leaves only the lambda, so this flag tells the test body that the
    // dialog was found.
    ASSERT_TRUE(answered);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"0001", "0002", "0003", "0004"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"U1", "New", "U2", "U3"}));
    EXPECT_TRUE(dlg.ListSavePending()) << "the change goes to the file";
    dlg.OnClose();
}

// Every heading fits its column ("自動発呼" in the narrowest one).
TEST_F(ListWindow, NoHeadingIsCut)
{
    auto* rows = list->Control<QTreeWidget>(CMobileListDlg::IDC_MOBILES);
    ASSERT_NE(rows, nullptr);
    for (int i = 0; i < kMobileColumns; ++i) {
        SCOPED_TRACE(i);
        const QString heading = rows->headerItem()->text(i);
        EXPECT_GE(rows->header()->sectionSize(i), rows->header()->sectionSizeHint(i));
        EXPECT_GT(rows->header()->sectionSize(i), rows->header()->fontMetrics().horizontalAdvance(heading));
    }
    dlg.OnClose();
}

// The unit dialog checks the fixed call time before it renumbers anything.
TEST_F(ListWindow, UnitDialogValidatesBeforeRenumbering)
{
    // Fixed call times are minutes after midnight: 8 * 60 = 480 is 08:00.
    Unit(0)->fixedCallTime = 8 * 60;
    CMobileInfoDlg info(list, dlg.Core().list, Unit(2), CP932("編集"));
    info.order = 3;
    ASSERT_TRUE(info.Create());
    EXPECT_EQ(info.GetWindowText(), CP932("移動体情報(編集)"));
    info.Control<QSpinBox>(CMobileInfoDlg::IDC_ORDER)->setValue(1);
    info.CheckDlgButton(CMobileInfoDlg::IDC_TIMED, 1);
    info.Control<QSpinBox>(CMobileInfoDlg::IDC_HOUR)->setValue(8);
    // 08:01 is one minute from the first unit's 08:00 and is refused, with that time named in the
    // message; 08:03 further down is accepted.
    info.Control<QSpinBox>(CMobileInfoDlg::IDC_MINUTE)->setValue(1);
    info.OnOK();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("08:00"), std::string::npos);
    EXPECT_EQ(Unit(0)->number, 1) << "nothing renumbered on a refused OK";
    EXPECT_EQ(Unit(2)->number, 3);
    info.Control<QSpinBox>(CMobileInfoDlg::IDC_MINUTE)->setValue(3);
    info.OnOK();
    EXPECT_EQ(ui.messages.size(), 1u);
    // Moving number 3 to number 1 makes the two units trade numbers. The list itself is not
    // reordered, so Unit(0) is still the same unit.
    EXPECT_EQ(Unit(0)->number, 3);
    EXPECT_EQ(Unit(2)->number, 1);
    info.DestroyWindow();

    // Without the fixed time checked the time is not compared.
    CMobileInfoDlg other(list, dlg.Core().list, Unit(1), CP932("編集"));
    ASSERT_TRUE(other.Create());
    other.Control<QSpinBox>(CMobileInfoDlg::IDC_HOUR)->setValue(8);
    other.OnOK();
    EXPECT_EQ(ui.messages.size(), 1u);
    other.DestroyWindow();

    CMobileInfoDlg add(list, dlg.Core().list, nullptr, CP932("追加"));
    // An order past the end is cut to the first free number: with three units, 99 becomes 4.
    add.order = 99;
    ASSERT_TRUE(add.Create());
    EXPECT_EQ(add.Control<QSpinBox>(CMobileInfoDlg::IDC_ORDER)->value(), 4) << "one past the last";
    add.DestroyWindow();
    dlg.OnClose();
}

TEST(CallScheduleDlg, IntervalsByMinutes)
{
    // Only the sign of index is used: -1 marks minutes the dialog does not offer, such as 7, for
    // which it falls back to 5.
    struct Case {
        int select;
        int index;
    } const cases[] = {{0, 0}, {5, 4}, {60, 9}, {7, -1}};
    for (const Case& c : cases) {
        CCallScheduleDlg d;
        // Called before the dialog is created, so the choice has to be kept until the controls
        // exist.
        d.SelectInterval(c.select);
        ASSERT_TRUE(d.Create());
        d.OnOK();
        EXPECT_EQ(d.GetInterval(), c.index < 0 ? 5 : c.select) << c.select;
        d.DestroyWindow();
    }
}

}  // namespace
