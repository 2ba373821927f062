#include "platform/base/postcall.h"
#include "platform/draw/dc.h"
#include "platform/framework/commandids.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/document.h"
#include "platform/framework/framewnd.h"
#include "platform/framework/view.h"
#include "platform/framework/winapp.h"
#include "platform/ui/printinfo.h"
#include "platform/ui/recordinguiservices.h"

#include <QPageLayout>
#include <gtest/gtest.h>

namespace {

class PrintView : public CView {
public:
    // Static, so a test can set these without reaching the view that the template creates. They
    // outlive a test, which is why SetUp resets them.
    static inline unsigned maxPage = 0;
    static inline bool refuse = false;
    std::vector<std::pair<bool, int>> draws;  // printing, dpi
    std::vector<CRect> pages;
    int begins = 0, ends = 0;

    bool OnPreparePrinting(CPrintInfo* info) override
    {
        if (refuse)
            return false;
        // Zero leaves the page count unset, the case in which a single page is printed.
        if (maxPage)
            info->SetMaxPage(maxPage);
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { ++begins; }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++ends; }
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        pages.push_back(info->m_rectDraw);
        // The base class is relied on to call OnDraw; the tests count those draws, so leaving this
        // call out would break them.
        CView::OnPrint(dc, info);
    }
    void OnDraw(CDC* dc) override
    {
        draws.push_back({dc->IsPrinting(), dc->GetDeviceCaps(LOGPIXELSY)});
        dc->Rectangle(100, 100, 600, 400);
    }
};

class SdiFrame : public CFrameWnd {};

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrintView::maxPage = 0;
        PrintView::refuse = false;
        // "Map", the part after the newline, is the title the print job is expected to carry.
        app.AddDocTemplate(MakeTemplate<CSingleDocTemplate, CDocument, SdiFrame, PrintView>(128, "\nMap"));
        app.OnFileNew();
        frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
        ASSERT_TRUE(frame);
        view = static_cast<PrintView*>(frame->GetActiveView());
    }
    void TearDown() override
    {
        if (app.m_pMainWnd)
            app.m_pMainWnd->SendMessage(WM_CLOSE);
        // Runs what closing the window has posted while the application and services still exist;
        // the members are destroyed only after TearDown.
        RunPostedCalls();
    }
    RecordingUiServices ui;
    // Declared before app, so it is destroyed after it and the recording services stay installed
    // while the application is torn down.
    ScopedUiServices scope{ui};
    CWinApp app{"PlennaSystem"};
    CFrameWnd* frame = nullptr;
    PrintView* view = nullptr;
};

TEST_F(PrintTest, PrintCommandRunsThePrintLoopOnThePrinter)
{
    PrintView::maxPage = 2;
    app.m_printerSettings = {DMORIENT_LANDSCAPE, DMPAPER_A4};
    EXPECT_TRUE(frame->OnCommand(ID_FILE_PRINT));
    EXPECT_EQ(ui.printDialogs, 1);
    ASSERT_EQ(ui.prints.size(), 1u);
    EXPECT_EQ(ui.prints[0].pages, 2);
    EXPECT_EQ(ui.prints[0].title, "Map");
    EXPECT_EQ(ui.prints[0].settings, app.m_printerSettings);
    // rfind from position 0 can match only at the start, so this is a prefix test for the PDF
    // signature.
    EXPECT_EQ(ui.prints[0].pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(view->begins, 1);
    EXPECT_EQ(view->ends, 1);
    ASSERT_EQ(view->draws.size(), 2u);
    EXPECT_TRUE(view->draws[0].first);
    EXPECT_EQ(view->draws[0].second, 600);
    // A4 landscape at 600 dots per inch.
    ASSERT_EQ(view->pages.size(), 2u);
    // A4 is 297 by 210 mm: 297 / 25.4 * 600 is about 7016 and 210 / 25.4 * 600 about 4961. The
    // tolerance leaves room for rounding.
    EXPECT_NEAR(view->pages[0].Width(), 7016, 5);
    EXPECT_NEAR(view->pages[0].Height(), 4961, 5);
}

TEST_F(PrintTest, UnknownPageCountPrintsOnePageAndDirectSkipsTheDialog)
{
    frame->OnCommand(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(ui.printDialogs, 0);
    ASSERT_EQ(ui.prints.size(), 1u);
    EXPECT_TRUE(ui.prints[0].direct);
    EXPECT_EQ(ui.prints[0].pages, 1);
    EXPECT_EQ(view->draws.size(), 1u);
}

TEST_F(PrintTest, CancelRefusalAndNoPrinterPrintNothing)
{
    // Three separate reasons to stop: the dialog is cancelled, the view refuses in
    // OnPreparePrinting, and no printer is installed. The refusal is lifted before the last one,
    // so that the missing printer alone is tested.
    ui.AnswerPrintDialog(false);
    frame->OnCommand(ID_FILE_PRINT);
    PrintView::refuse = true;
    frame->OnCommand(ID_FILE_PRINT);
    PrintView::refuse = false;
    ui.printerInstalled = false;
    frame->OnCommand(ID_FILE_PRINT);
    frame->OnCommand(ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(ui.prints.empty());
    EXPECT_TRUE(view->draws.empty());
    PrinterSettings defaults;
    EXPECT_FALSE(app.GetPrinterDeviceDefaults(&defaults));
}

TEST_F(PrintTest, PreviewDrawsThePagesAndSetupChangesTheSettings)
{
    frame->OnCommand(ID_FILE_PRINT_PREVIEW);
    ASSERT_EQ(ui.prints.size(), 1u);
    EXPECT_TRUE(ui.prints[0].preview);
    EXPECT_EQ(view->draws.size(), 1u);

    frame->OnCommand(ID_FILE_PRINT_SETUP);  // unanswered: cancelled
    EXPECT_EQ(app.m_printerSettings, PrinterSettings{});
    ui.AnswerPrintSetup(PrinterSettings{DMORIENT_LANDSCAPE, DMPAPER_A3});
    frame->OnCommand(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(app.m_printerSettings, (PrinterSettings{DMORIENT_LANDSCAPE, DMPAPER_A3}));
    // The defaults are read back through the application, so they must reflect what the setup
    // dialog stored.
    PrinterSettings defaults;
    ASSERT_TRUE(app.GetPrinterDeviceDefaults(&defaults));
    EXPECT_EQ(defaults.paper, DMPAPER_A3);
}

TEST(PrinterSettingsTest, PaperCodesRoundTripThroughPageLayouts)
{
    for (int paper : {DMPAPER_LETTER, DMPAPER_LEGAL, DMPAPER_A3, DMPAPER_A4, DMPAPER_A5, DMPAPER_B4, DMPAPER_B5})
        for (int orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
            const PrinterSettings s{orientation, paper};
            EXPECT_EQ(SettingsOf(PageLayoutOf(s)), s) << paper << " " << orientation;
        }
    // An unknown paper code falls back to A4, so this one does not round-trip.
    EXPECT_EQ(SettingsOf(PageLayoutOf({DMORIENT_PORTRAIT, 999})).paper, DMPAPER_A4);
}

}  // namespace
