/*
 * Drives the whole shell in this process and checks how documents reach it from outside. One test
 * really starts the program a second time, another sends Qt drag and drop events to the main
 * window, and the last feeds words straight to the command line parser. The fixture points the
 * program at temporary folders through environment variables before the application object exists.
 * A test that runs the application sets the command line, calls InitInstance, acts, pumps posted
 * calls until the document list settles and ends with Close.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "platform/base/postcall.h"
#include "platform/framework/document.h"
#include "platform/framework/view.h"
#include "platform/ui/recordinguiservices.h"
#include "shell/appcommandlineinfo.h"
#include "shell/mainframe.h"
#include "shell/plennasystemapp.h"
#include "tests/support/privatebus.h"
#include "tests/support/tempfolder.h"

namespace fs = std::filesystem;

namespace {

// The main program running in this test, with the sample map and a second
// map ("別図") in its map folder, on this test's private bus.
class ShellOpenTest : public ::testing::Test {
protected:
    TempFolder program;
    TempFolder config;
    TempFolder data;
    // Members are built in declaration order and destroyed in reverse, so the folders above must
    // come first: their paths are read here, and they outlast the variables that name them.
    ScopedEnv programEnv{"PLENNA_PROGRAM_DIR", program.Path()};
    ScopedEnv configEnv{"PLENNA_WINDOWS_DIR", config.Path()};
    ScopedEnv dataEnv{"XDG_DATA_HOME", data.Path()};
    RecordingUiServices ui;
    ScopedUiServices uiScope{ui};

    void SetUp() override
    {
        UsePrivateBus();
        for (const char* f : {"map", "Shared", "Custom", "MobileLog", "TextLog", "MapPool"})
            fs::create_directories(program.File(f));
        // Each file of the sample set is copied twice, the second time under the new base name
        // with its own extension. "日本全図.rxf" thus also gives "別図.rxf", and the companion files
        // keep matching their map.
        for (const auto& e : fs::directory_iterator(PLENNA_SAMPLE_MAP_DIR)) {
            const std::string name = e.path().filename().string();
            // The sample map set only, not the other maps shipped beside it.
            if (name.rfind("日本全図.", 0) != 0)
                continue;
            fs::copy_file(e.path(), program.File("map/" + name));
            fs::copy_file(e.path(), program.File("map/別図" + e.path().extension().string()));
        }
    }
    std::string Other() const { return program.File("map/別図.rxf"); }
    // Compares path strings exactly, without normalising them, so callers must pass the path in
    // the form the document holds.
    static bool IsOpen(const CPlennaSystemApp& app, const std::string& path)
    {
        const std::vector<CDocument*> docs = app.Documents();
        return std::any_of(docs.begin(), docs.end(), [&](CDocument* d) { return d->GetPathName() == path; });
    }
    // Closes as a user would, then ends the application. Posted calls run before and after the Qt
    // events, because handling those events can post more calls, and ExitInstance comes only when
    // both queues have been served.
    static void Close(CPlennaSystemApp& app)
    {
        ASSERT_NE(app.m_pMainWnd, nullptr);
        app.m_pMainWnd->SendMessage(WM_CLOSE);
        RunPostedCalls();
        QCoreApplication::processEvents();
        RunPostedCalls();
        app.ExitInstance();
    }
    // A later start of the program, as the file manager starts it.
    int SecondStart(const std::string& argument)
    {
        // Returns the exit code of the second process, or a negative value that tells where it
        // went wrong: -1 not started within 10 seconds, -2 killed after running for 60 seconds, -3
        // crashed.
        QProcess second;
        // The copy is taken from the current environment at this moment, so variables set earlier
        // in this process go along to the child.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(PLENNA_PLENNASYS_PATH, {QString::fromStdString(argument)});
        if (!second.waitForStarted(10000))
            return -1;
        // This program answers the hand-over from its event loop meanwhile.
        if (!PumpUntil([&] { return second.state() == QProcess::NotRunning; }, 60000)) {
            second.kill();
            second.waitForFinished();
            return -2;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -3;
    }
};

TEST_F(ShellOpenTest, ASecondStartHandsItsDocumentToTheRunningProgramAndEnds)
{
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    ASSERT_FALSE(IsOpen(app, Other()));

    EXPECT_EQ(SecondStart(Other()), 0);
    // The child's exit does not prove that the document is open here yet, so pumping goes on until
    // it is.
    ASSERT_TRUE(PumpUntil([&] { return IsOpen(app, Other()); }));
    // The sample map opened at start and the one handed over.
    EXPECT_EQ(app.Documents().size(), 2u);

    // The file manager's URL form: the document already open comes to the
    // front and is not opened twice.
    EXPECT_EQ(SecondStart(QUrl::fromLocalFile(QString::fromStdString(Other())).toString(QUrl::FullyEncoded)
                              .toStdString()),
              0);
    // The condition is never true, so this pumps for the full 300 ms and gives a wrongly opened
    // third document time to appear before the count.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(app.Documents().size(), 2u);
    EXPECT_TRUE(ui.messages.empty());
    Close(app);
}

TEST_F(ShellOpenTest, FilesDroppedOnTheMapWindowsOpenAsDocuments)
{
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    QWidget* frame = app.m_pMainWnd->Widget();
    ASSERT_NE(frame, nullptr);
    // The events go to the native window rather than to a widget, so that Qt itself finds the
    // widget under the point, as in a real drag.
    QWindow* window = frame->windowHandle();
    ASSERT_NE(window, nullptr);
    // Over the middle of the frame, where the map window is.
    const QPoint at(frame->width() / 2, frame->height() / 2);
    ASSERT_TRUE(IsOpen(app, program.File("map/日本全図.rxf")));

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(Other()))});
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // After an accepted enter the GUI layer hands the moves on accepted.
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::CopyAction);
    move.accept();
    QCoreApplication::sendEvent(window, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Runs whatever the drop has posted before the document list is checked.
    RunPostedCalls();
    EXPECT_TRUE(IsOpen(app, Other()));
    Close(app);
}

TEST(AppCommandLine, LocalFileUrlsAreTheirPaths)
{
    struct Case {
        const char* name;
        std::string word;
        std::string file;
    };
    // The rows cover a plain path, percent decoding ("%20" becomes a space) and the two spellings
    // of a local URL, with no host and with "localhost". The byte FF is not valid UTF-8 and must
    // come through as that single byte, not as a replacement character. With any other host the
    // word stays undecoded.
    const Case cases[] = {
        {"path", "/home/u/map/a.rxf", "/home/u/map/a.rxf"},
        {"url", "file:///home/u/a%20b.rxf", "/home/u/a b.rxf"},
        {"Japanese", "file:///m/%E6%97%A5%E6%9C%AC.rxf", "/m/日本.rxf"},
        {"localhost", "file://localhost/m/a.rxf", "/m/a.rxf"},
        {"not UTF-8 kept byte for byte", "file:///m/%FF.rxf", "/m/\xff.rxf"},
        {"another host stays as given", "file://server/m/a.rxf", "file://server/m/a.rxf"},
    };
    for (const Case& c : cases) {
        // A new object for each row, so no file name or command is left from the row before.
        CAppCommandLineInfo info;
        info.ParseParam(c.word, false, true);
        EXPECT_EQ(info.m_strFileName, c.file) << c.name;
        EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen) << c.name;
    }
}

}  // namespace
