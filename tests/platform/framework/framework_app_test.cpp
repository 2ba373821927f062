/*
 * Drives the application framework from the command line to a scrolled view. Words are parsed into
 * a CCommandLineInfo, which ProcessShellCommand then carries out through the registered document
 * template, creating the document, the frame and its view. A template therefore has to be added
 * before the command is processed. The tests that open a window replace the user interface
 * services for their duration and end by closing the main window and running the posted calls.
 */
#include "platform/base/files.h"
#include "platform/base/postcall.h"
#include "platform/draw/dc.h"
#include "platform/framework/commandlineinfo.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/document.h"
#include "platform/framework/framewnd.h"
#include "platform/framework/qttranslations.h"
#include "platform/framework/scrollview.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/tempfolder.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A program's own words ride along the framework's.
class AppCommandLineInfo : public CCommandLineInfo {
public:
    int cachePages = 10;
    void ParseParam(std::string_view word, bool flag, bool last) override
    {
        // rfind with position 0 tests for a prefix, and substr(8) skips the eight characters of
        // "IMCACHE=". Returning here keeps the base class from taking the word for a file name.
        // The string copy supplies the terminator that atoi needs and a string_view lacks.
        if (!flag && word.rfind("IMCACHE=", 0) == 0) {
            cachePages = std::atoi(std::string(word.substr(8)).c_str());
            return;
        }
        CCommandLineInfo::ParseParam(word, flag, last);
    }
};

TEST(CommandLineTest, WordsAndSwitches)
{
    // A leading slash alone does not make a switch: "/p" is one, but "/m/a.rxf" is a path and
    // becomes the document.
    struct {
        const char* name;
        std::vector<std::string> args;
        CCommandLineInfo::ShellCommand command;
        const char* file;
        bool splash;
        int cache;
    } cases[] = {
        {"nothing", {}, CCommandLineInfo::FileNew, "", true, 10},
        {"a document", {"/m/a.rxf"}, CCommandLineInfo::FileOpen, "/m/a.rxf", true, 10},
        {"a relative document", {"m/a.rxf"}, CCommandLineInfo::FileOpen, "m/a.rxf", true, 10},
        {"print", {"/p", "/m/a.rxf"}, CCommandLineInfo::FilePrint, "/m/a.rxf", true, 10},
        {"dde", {"-dde"}, CCommandLineInfo::FileDDE, "", true, 10},
        {"embedding", {"/Embedding"}, CCommandLineInfo::FileNew, "", false, 10},
        {"own word", {"IMCACHE=25", "/m/b.rxf"}, CCommandLineInfo::FileOpen, "/m/b.rxf", true, 25},
    };
    CWinApp app("PlennaSystem");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, since parsing adds to what the object already holds.
        AppCommandLineInfo info;
        app.ParseCommandLine(info, c.args);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_bShowSplash, c.splash);
        EXPECT_EQ(info.cachePages, c.cache);
    }
}

TEST(QtTranslationsTest, QtsOwnButtonsAndDialogsSpeakJapanese)
{
    ASSERT_TRUE(InstallQtTranslations());
    EXPECT_TRUE(InstallQtTranslations()) << "once is enough";
    // Built after the installation, because the buttons take their texts when they are created.
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("キャンセル"));
    EXPECT_TRUE(box.button(QDialogButtonBox::Open)->text().contains(QString::fromUtf8("開く")))
        << box.button(QDialogButtonBox::Open)->text().toStdString();
    // translate() returns the source text when it finds no translation, so a different result
    // proves that one is loaded.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

class Overview : public CScrollView {
public:
    // Starts at a value that no expected scroll position gives, so a missing OnDraw call is
    // noticed.
    CPoint drawnOrigin{-1, -1};
    void OnDraw(CDC* dc) override
    {
        // The context is moved by the scroll position: view (0, 0) lands there.
        drawnOrigin = dc->GetViewportOrg();
    }
};

class SdiFrame : public CFrameWnd {};

TEST(ScrollViewTest, ScrollPositionMovesTheContext)
{
    RecordingUiServices ui;
    ScopedUiServices scope{ui};
    CWinApp app("Tessari");
    app.AddDocTemplate(MakeTemplate<CSingleDocTemplate, CDocument, SdiFrame, Overview>(128, "Tessari"));
    // Left unparsed, it keeps the default command FileNew, which opens an empty document with its
    // frame and view.
    CCommandLineInfo info;
    ASSERT_TRUE(app.ProcessShellCommand(info));
    auto* frame = dynamic_cast<CFrameWnd*>(app.m_pMainWnd);
    ASSERT_TRUE(frame);
    auto* view = static_cast<Overview*>(frame->GetActiveView());
    frame->Widget()->resize(300, 200);
    frame->Widget()->show();
    QCoreApplication::processEvents();
    view->SetScrollSizes(MM_TEXT, {1888, 1698});
    // Without explicit sizes a page is a tenth of the area and a line a tenth of a page, rounded
    // down: 1888 gives 188 and then 18.
    EXPECT_EQ(view->GetPageSize(), (CSize{188, 169}));
    EXPECT_EQ(view->GetLineSize(), (CSize{18, 16}));
    view->ScrollToPosition({100, 40});
    EXPECT_EQ(view->GetScrollPosition(), (CPoint{100, 40}));
    view->ScrollToPosition({100000, -5});  // kept inside the area
    const CPoint p = view->GetScrollPosition();
    CRect client;
    view->GetClientRect(&client);
    // The furthest position still fills the window, so it is the area's width less the client
    // width.
    EXPECT_EQ(p.x, 1888 - client.Width());
    EXPECT_EQ(p.y, 0);
    view->ScrollToPosition({100, 40});
    // repaint() paints before it returns, so drawnOrigin is current in the next line.
    view->Widget()->repaint();
    EXPECT_EQ(view->drawnOrigin, (CPoint{-100, -40}));
    frame->SendMessage(WM_CLOSE);
    // Runs any posted calls now, while the application and the services still exist.
    RunPostedCalls();
}

TEST(ShellCommandTest, OpensTheNamedDocumentOrFails)
{
    RecordingUiServices ui;
    ScopedUiServices scope{ui};
    TempFolder folder;
    const std::string path = folder.File("x.dat");
    ASSERT_TRUE(WriteFileAtomic(path, "x"));
    CWinApp app("Tessari");
    app.AddDocTemplate(MakeTemplate<CSingleDocTemplate, CDocument, SdiFrame, Overview>(128, "Tessari"));
    CCommandLineInfo missing;
    app.ParseCommandLine(missing, {folder.File("none.dat")});
    EXPECT_FALSE(app.ProcessShellCommand(missing));
    CCommandLineInfo named;
    app.ParseCommandLine(named, {path});
    ASSERT_TRUE(app.ProcessShellCommand(named));
    // Exactly one document also shows that the failed attempt before left none behind.
    ASSERT_EQ(app.Documents().size(), 1u);
    EXPECT_EQ(app.Documents()[0]->GetPathName(), path);
    app.m_pMainWnd->SendMessage(WM_CLOSE);
    RunPostedCalls();
}

}  // namespace
