// Every dialog of the driver: no label shows its mnemonic's "&".
#include <gtest/gtest.h>

#include <QLabel>
#include <functional>
#include <memory>

#include "gpsdriver/ui/callscheduledlg.h"
#include "gpsdriver/ui/driveraboutdlg.h"
#include "gpsdriver/ui/gpsdriverdlg.h"
#include "gpsdriver/ui/mobileinfodlg.h"
#include "gpsdriver/ui/mobilelistdlg.h"
#include "gpsdriver/ui/modemsetdlg.h"
#include "gpsdriver/ui/statusmessagedlg.h"
#include "platform/base/clock.h"
#include "platform/framework/labelbuddies.h"
#include "platform/serial/commportfake.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/tempfolder.h"

namespace {

::testing::AssertionResult NoAmpersandShown(CDialog& dlg)
{
    // Each text in the list is a label whose mnemonic has no control; joining them puts the
    // offending labels into the failure message.
    const QStringList shown = UnboundMnemonicLabels(dlg.Widget());
    if (shown.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << shown.join(" | ").toStdString();
}

TEST(DriverDialogLabels, EveryMnemonicHasItsControl)
{
    // The folder, clock, message recorder and fake port come before any dialog, so settings files
    // land in the temporary folder and no real port is opened. Being declared first, they also
    // outlive the main window.
    TempFolder folder;
    ScopedEnv windowsDir{"PLENNA_WINDOWS_DIR", folder.Path()};
    ManualClock clock{1717203600000, 100000};
    ScopedClock scopedClock{clock};
    RecordingUiServices ui;
    ScopedUiServices scopedUi{ui};
    CommPortFake fake{clock};
    CMobileList units;
    struct Case {
        const char* name;
        // Each dialog is made by a function, inside the loop, so that only one of the table's
        // dialogs exists at a time and a failure is reported under its name.
        std::function<std::unique_ptr<CDialog>()> make;
    } cases[] = {
        {"call schedule", [] { return std::make_unique<CCallScheduleDlg>(); }},
        {"about", [] { return std::make_unique<CDriverAboutDlg>(); }},
        {"unit", [&] { return std::make_unique<CMobileInfoDlg>(nullptr, units, nullptr, CP932("追加")); }},
        {"modem", [] { return std::make_unique<CModemSetDlg>(); }},
        {"status message",
         [] {
             auto dlg = std::make_unique<CStatusMessageDlg>();
             // The texts are set before Create, indexed by status code: 1 to 6 are the editable
             // ones, and the dashes fill slots 0 and 7.
             dlg->texts = {"-", "1", "2", "3", "4", "5", "6", "-"};
             return dlg;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDialog> dlg = c.make();
        ASSERT_TRUE(dlg->Create());
        EXPECT_TRUE(NoAmpersandShown(*dlg));
        dlg->DestroyWindow();
    }
    // The main window and its unit list.
    CGpsDriverDlg main{&fake};
    // The unit list window is reached through the main window, so the main window has to be
    // created first.
    ASSERT_TRUE(main.Create());
    EXPECT_TRUE(NoAmpersandShown(main));
    ASSERT_NE(main.ListWindow(), nullptr);
    EXPECT_TRUE(NoAmpersandShown(*main.ListWindow()));
    // The unit dialog's name label reaches the name field.
    CMobileInfoDlg unit(nullptr, units, nullptr, CP932("追加"));
    ASSERT_TRUE(unit.Create());
    // Finding no ampersand is not enough here: the label marked with N must lead to the name field
    // and not to some other control.
    for (QLabel* label : unit.Widget()->findChildren<QLabel*>())
        if (label->text().contains(QString::fromUtf8("(&N)")))
            EXPECT_EQ(label->buddy(), unit.GetDlgItem(CMobileInfoDlg::IDC_NAME));
    unit.DestroyWindow();
    // The main window is closed while the temporary folder is still in place, because closing
    // writes the settings and the unit list.
    main.OnClose();
}

}  // namespace
