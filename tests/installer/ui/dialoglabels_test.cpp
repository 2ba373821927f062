// Every dialog of the installer: no label shows its mnemonic's "&".
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <memory>

#include "installer/ui/cutrangedlg.h"
#include "installer/ui/installeraboutdlg.h"
#include "installer/ui/installprogressdlg.h"
#include "installer/ui/sourcedrivedlg.h"
#include "platform/framework/labelbuddies.h"
#include "platform/ui/recordinguiservices.h"

namespace {

// A QLabel treats "&" as a shortcut only when it has a buddy; without one the character is drawn
// as text. The buddies are looked up on the created widgets, so each dialog must be created before
// it is checked.
TEST(InstallerDialogLabels, EveryMnemonicHasItsControl)
{
    RecordingUiServices ui;
    ScopedUiServices scoped{ui};
    // Factories delay construction until the loop reaches a case, so one dialog exists at a time
    // and all are built while the recording services are in place.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CDialog>()> make;
    } cases[] = {
        {"cut range", [] { return std::make_unique<CCutRangeDlg>(CRect{}); }},
        {"source drive", [] { return std::make_unique<CSourceDriveDlg>(); }},
        {"about", [] { return std::make_unique<CInstallerAboutDlg>(); }},
        {"progress", [] { return std::make_unique<CInstallProgressDlg>(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDialog> dlg = c.make();
        ASSERT_TRUE(dlg->Create());
        // The list of offending labels is put together only when the check fails, to name them in
        // the message.
        EXPECT_TRUE(UnboundMnemonicLabels(dlg->Widget()).isEmpty())
            << UnboundMnemonicLabels(dlg->Widget()).join(" | ").toStdString();
        dlg->DestroyWindow();
    }
    // The range dialog's keys reach their fields.
    CCutRangeDlg range(CRect{});
    ASSERT_TRUE(range.Create());
    for (QLabel* label : range.Widget()->findChildren<QLabel*>()) {
        // The key in the text identifies the label, and the comparison is by widget pointer, so a
        // buddy that is merely some other field fails.
        if (label->text().contains(QString::fromUtf8("(&N)")))
            EXPECT_EQ(label->buddy(), range.GetDlgItem(IDC_DEFINITION_NAME));
        else if (label->text().contains(QString::fromUtf8("(&L)")))
            EXPECT_EQ(label->buddy(), range.GetDlgItem(IDC_EDGE_FIRST));
    }
    range.DestroyWindow();
}

}  // namespace
