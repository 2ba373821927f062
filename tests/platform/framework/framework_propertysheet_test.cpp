/*
 * Runs a property sheet's real modal loop while a posted function plays the user, then checks what
 * each page received. Pages are created only when first shown, and only created pages take part in
 * OK, Apply or Cancel. Data moves between a page's edit control and its minutes field through
 * DoDataExchange, whose range check can refuse both closing the sheet and leaving the page. The
 * recording services catch the message boxes, so a refusal does not block the loop.
 */
#include "platform/base/postcall.h"
#include "platform/framework/ddx.h"
#include "platform/framework/propertypage.h"
#include "platform/framework/propertysheet.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"

#include <QLineEdit>
#include <QTabBar>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A page that counts what reached it; its one field is minutes 0..59.
class CountingPage : public CPropertyPage {
public:
    explicit CountingPage(const char* caption) : CPropertyPage(caption) {}
    int inits = 0, applies = 0, resets = 0, actives = 0;
    int minutes = 30;
    // Set apart from inits, so a test can tell that not even the controls of an unopened page were
    // built.
    bool built = false;

    void CreateControls() override
    {
        built = true;
        AddControl(1007, new QLineEdit(Widget()));
    }
    bool OnInitDialog() override
    {
        ++inits;
        return CPropertyPage::OnInitDialog();
    }
    bool OnSetActive() override
    {
        ++actives;
        return true;
    }
    // Apply Now arrives here as well as OK, so one sheet can raise the count more than once.
    void OnOK() override { ++applies; }
    void OnCancel() override { ++resets; }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The transfer must come before the check, which looks at the value just read. The id has
        // to match the one given to AddControl.
        DDX_Text(pDX, 1007, minutes);
        DDV_MinMaxInt(pDX, minutes, 0, 59);
    }
};

class Sheet : public CPropertySheet {
public:
    Sheet() : CPropertySheet(CP932("地図のﾌﾟﾛﾊﾟﾃｨ"))
    {
        // The sheet is given the addresses of its own members, which are already constructed when
        // this body runs. The order of the calls sets the page indexes 0, 1 and 2.
        AddPage(&general);
        AddPage(&style);
        AddPage(&link);
    }
    CountingPage general{"General"};
    CountingPage style{"Style"};
    CountingPage link{"Link"};
    bool dropStyleOnCreate = false;
    int OnCreate() override
    {
        // Runs inside DoModal while the sheet is being created, so the flag must be set before
        // Run. The tab bar is expected to show the removal.
        if (dropStyleOnCreate)
            RemovePage(&style);
        return 0;
    }
    // Runs the modal loop with what the user does, posted before it starts.
    int Run(std::function<void()> user)
    {
        // DoModal returns only when the sheet closes, so the function passed in has to end by
        // closing it.
        PostCall(std::move(user));
        return DoModal();
    }
};

class PropertySheetTest : public ::testing::Test {
protected:
    RecordingUiServices ui;
    ScopedUiServices scope{ui};
    Sheet sheet;
};

TEST_F(PropertySheetTest, CancelReachesOnlyCreatedPages)
{
    const int result = sheet.Run([&] {
        EXPECT_TRUE(sheet.general.IsCreated());
        EXPECT_FALSE(sheet.style.IsCreated());
        EXPECT_TRUE(sheet.PressButton(PSBTN_CANCEL));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(sheet.general.inits, 1);
    EXPECT_EQ(sheet.general.resets, 1);
    for (CountingPage* p : {&sheet.style, &sheet.link}) {
        EXPECT_FALSE(p->built) << p->Caption();
        EXPECT_EQ(p->inits, 0) << p->Caption();
        EXPECT_EQ(p->resets, 0) << p->Caption();
        EXPECT_EQ(p->applies, 0) << p->Caption();
    }
}

TEST_F(PropertySheetTest, OkValidatesTheCurrentPageThenReachesOnlyCreatedPages)
{
    sheet.link.minutes = 12;
    const int result = sheet.Run([&] {
        // Opens the third page and skips the second, which leaves style uncreated for the checks
        // after the loop.
        ASSERT_TRUE(sheet.SetActivePage(2));
        EXPECT_TRUE(sheet.link.IsCreated());
        EXPECT_EQ(sheet.link.GetDlgItemText(1007), "12") << "a created page shows its fields";
        sheet.link.SetDlgItemText(1007, "45");
        // OK reads "45" into link.minutes before the pages get OnOK. The general page is no longer
        // current but was created, so it is applied too.
        EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(sheet.general.applies, 1);
    EXPECT_EQ(sheet.link.applies, 1);
    EXPECT_EQ(sheet.link.minutes, 45);
    EXPECT_EQ(sheet.style.applies, 0);
    EXPECT_EQ(sheet.style.inits, 0);
    EXPECT_EQ(sheet.style.minutes, 30) << "an unopened page writes nothing back";
}

TEST_F(PropertySheetTest, RangeFailureKeepsTheSheetOpenWithTheRangeMessage)
{
    bool stayed = false;
    const int result = sheet.Run([&] {
        sheet.general.SetDlgItemText(1007, "75");
        EXPECT_FALSE(sheet.PressButton(PSBTN_OK));
        // Leaving the page is refused the same way.
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_FALSE(sheet.style.IsCreated());
        stayed = true;
        sheet.general.SetDlgItemText(1007, "59");
        EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, IDOK);
    // One message for the refused OK and one for the refused page change; the OK with 59 adds
    // none.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, CP932("0 から 59 までの整数を入力してください。"));
    EXPECT_EQ(sheet.general.minutes, 59);
    EXPECT_EQ(sheet.general.applies, 1);
}

TEST_F(PropertySheetTest, TabClicksCreatePagesOnceAndRefuseToLeaveABadPage)
{
    sheet.Run([&] {
        auto* tabs = sheet.Widget()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        // Changing the index makes the tab bar emit the same signal as a click, so the sheet's own
        // handler runs.
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
        EXPECT_EQ(sheet.style.inits, 1);
        // Shown twice, in the order 1, 0, 1, but initialised only on the first visit.
        EXPECT_EQ(sheet.style.actives, 2);
        sheet.style.SetDlgItemText(1007, "x");
        tabs->setCurrentIndex(2);
        // The bar has already moved to 2 when it signals the change, so the sheet must set it back
        // to 1 after the refusal.
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_FALSE(sheet.link.IsCreated());
        sheet.style.SetDlgItemText(1007, "1");
        sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.style.resets, 1);
    EXPECT_EQ(sheet.link.resets, 0);
}

TEST_F(PropertySheetTest, CancelToCloseAndApply)
{
    const int result = sheet.Run([&] {
        EXPECT_FALSE(sheet.IsApplyEnabled());
        sheet.general.SetModified();
        EXPECT_TRUE(sheet.IsApplyEnabled());
        EXPECT_TRUE(sheet.PressButton(PSBTN_APPLYNOW));
        EXPECT_EQ(sheet.general.applies, 1);
        EXPECT_FALSE(sheet.IsApplyEnabled());
        sheet.CancelToClose();
        // After CancelToClose the Cancel button does nothing and the sheet stays open, so OnClose
        // has to end the loop.
        EXPECT_FALSE(sheet.PressButton(PSBTN_CANCEL));
        sheet.OnClose();  // the title bar's close now closes
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(sheet.general.resets, 0);
    // One from Apply Now and one from the close, which now counts as OK; that is also why the
    // result is IDOK and nothing was reset.
    EXPECT_EQ(sheet.general.applies, 2);
}

TEST_F(PropertySheetTest, PageRemovedWhenTheSheetIsCreated)
{
    sheet.dropStyleOnCreate = true;
    sheet.Run([&] {
        EXPECT_EQ(sheet.GetPageCount(), 2);
        EXPECT_EQ(sheet.Widget()->findChild<QTabBar*>()->count(), 2);
        // With style gone, link has moved up from index 2 to 1.
        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_TRUE(sheet.link.IsCreated());
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(sheet.style.inits, 0);
    EXPECT_EQ(sheet.link.applies, 1);
}

}  // namespace
