#pragma once
// A small host for map documents in tests: an application with a profile in
// a temporary configuration folder, an MDI main frame with the two status
// panes the views write, and the map document template whose views report
// a pointer the test sets.

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "mapdoc/childframe.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapengine/dialogs/enginedialogs.h"
#include "mapengine/dialogs/filesearchdlg.h"
#include "mapengine/pathhistory.h"
#include "mapengine/styletable.h"
#include "platform/base/files.h"
#include "platform/base/postcall.h"
#include "platform/draw/dc.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/mdichildwnd.h"
#include "platform/framework/mdiframewnd.h"
#include "platform/framework/statusbar.h"
#include "platform/framework/winapp.h"
#include "platform/persist/profile.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/tempfolder.h"

namespace maphost {

// The source tree: three folders above this file (tests/mapdoc/).
inline std::string SourceRoot()
{
    std::string path = __FILE__;
    for (int i = 0; i < 3; ++i)
        path = path.substr(0, path.find_last_of('/'));
    return path;
}

// Lists a compound file through olefile, the independent reader of the
// persistence tests; empty when it fails.
inline std::string OleDump(const std::string& path)
{
    const std::string script = SourceRoot() + "/tests/platform/persist/olefile_tool.py";
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("/usr/bin/python3", {QString::fromStdString(script), "dump", QString::fromStdString(path)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "";
    return process.readAllStandardOutput().toStdString();
}

// What the auto-scroll timer reads of the pointer, set by the test.
struct Pointer {
    bool over = false;
    bool leftDown = false;
    CPoint screen;
};
inline Pointer thePointer;

class ProbeView : public CPlennaProView {
public:
    void PaintForTest(CDC& dc) { OnPaint(dc); }

    // A window image of the test's own: started by a full paint, then kept
    // as a window is kept by scrolling: the old pixels moved, only the
    // uncovered strips painted.
    void StartWindowImage();
    QImage window;

protected:
    void ScrollContents(int dx, int dy) override;
    CPoint GetCursorScreenPos() const override { return thePointer.screen; }
    bool IsLeftButtonDown() const override { return thePointer.leftDown; }
    bool IsCursorOverView() const override { return thePointer.over; }
};

inline void PaintClip(ProbeView* view, QImage& image, const CRect& clip)
{
    CDC dc(image);
    dc.SetClipBox(clip);
    view->PaintForTest(dc);
    dc.Flush();
}

inline void ProbeView::StartWindowImage()
{
    CRect client;
    GetClientRect(&client);
    window = QImage(client.Width(), client.Height(), QImage::Format_RGB32);
    window.fill(Qt::magenta);
    PaintClip(this, window, client);
}

inline void ProbeView::ScrollContents(int dx, int dy)
{
    if (!window.isNull()) {
        const int w = window.width();
        const int h = window.height();
        QImage moved(window.size(), QImage::Format_RGB32);
        moved.fill(Qt::magenta);
        {
            QPainter painter(&moved);
            painter.drawImage(dx, dy, window);
        }
        window = moved;
        if (dx > 0)
            PaintClip(this, window, {0, 0, dx, h});
        if (dx < 0)
            PaintClip(this, window, {w + dx, 0, w, h});
        if (dy > 0)
            PaintClip(this, window, {0, 0, w, dy});
        if (dy < 0)
            PaintClip(this, window, {0, h + dy, w, h});
    }
    CPlennaProView::ScrollContents(dx, dy);
}

class MainFrame : public CMDIFrameWnd {
public:
    CStatusBar statusBar;
    int OnCreate() override
    {
        if (!statusBar.Create(this))
            return -1;
        statusBar.SetIndicators({0, 0});
        return 0;
    }
};

// The application, frame and template, with the locator and the style
// table of a program folder of the test's own.
class Host {
public:
    Host()
    {
        std::filesystem::create_directories(programDir);
        WriteFileAtomic(mountsFile, "");
        profile.Load();
        app.SetProfileStore(&profile);
        app.AddDocTemplate(
            MakeTemplate<CMultiDocTemplate, CPlennaProDoc, CChildFrame, ProbeView>(129, PlennaDocString()));
        auto made = std::make_unique<MainFrame>();
        frame = made.get();
        frame->LoadFrame(128);
        app.SetMainWnd(std::move(made));
        frame->Widget()->resize(900, 700);
        frame->Widget()->show();
        SetTheStyleTable(&styles);
        SetMapDocHost(&settings);
        InstallEngineDialogs();
        thePathHistory.RemoveAll();
        thePointer = {};
    }
    ~Host()
    {
        app.CloseAllDocuments(false);
        RunPostedCalls();
        SetMapDocHost(nullptr);
        SetTheStyleTable(nullptr);
        thePathHistory.RemoveAll();
    }

    CPlennaProDoc* Open(const std::string& path)
    {
        return dynamic_cast<CPlennaProDoc*>(app.OpenDocumentFile(path));
    }
    // The sample map of all Japan copied into root/maps; its document's path.
    std::string CopySampleMap()
    {
        const std::string source = SourceRoot() + "/data/program/map/";
        std::filesystem::create_directories(root.File("maps"));
        for (const char* ext : {".rxf", ".mix", ".md", ".md1", ".md2"})
            std::filesystem::copy_file(source + "日本全図" + ext, root.File(std::string("maps/日本全図") + ext));
        return root.File("maps/日本全図.rxf");
    }
    static ProbeView* ViewOf(CDocument* doc) { return static_cast<ProbeView*>(doc->Views().at(0)); }
    // Gives the view a client area of exactly w x h pixels.
    static void SizeView(CPlennaProView* view, int w, int h)
    {
        view->Widget()->setFixedSize(w, h);
        QApplication::processEvents();
    }
    std::string Pane(int index) const { return frame->statusBar.GetPaneText(index); }

    // A fresh full paint of the view, as a window that was just exposed.
    static QImage FreshPaint(ProbeView* view)
    {
        CRect client;
        view->GetClientRect(&client);
        QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        RenderInto(view, image, client);
        return image;
    }
    static void RenderInto(ProbeView* view, QImage& image, const CRect& clip) { PaintClip(view, image, clip); }
    // What the window shows now: its backing store.
    static QImage Shown(CPlennaProView* view)
    {
        QWidget* w = view->Widget();
        const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
        return w->screen()->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height()).toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    TempFolder root;
    std::string programDir = root.File("program");
    std::string mountsFile = root.File("mounts");
    ScopedEnv programEnv{"PLENNA_PROGRAM_DIR", programDir};
    ScopedEnv mountsEnv{"PLENNA_MOUNTS_FILE", mountsFile};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", root.File("config")};
    RecordingUiServices ui;
    ScopedUiServices uiScope{ui};
    Profile profile{root.File("config/ORVANE/PlennaSystem.ini")};
    CStyleTable styles;
    CMapDocHost settings;
    CWinApp app{"PlennaSystem"};
    MainFrame* frame = nullptr;
};

// Answers the next data-file search dialog from inside its modal loop.
inline void AnswerSearchDialog(std::function<void(CFileSearchDlg&)> answer, int tries = 1000)
{
    PostCall([answer, tries] {
        auto* dlg = dynamic_cast<CFileSearchDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        if (!dlg || !dlg->IsModalRunning() || dlg->Widget()->property("answered").toBool()) {
            if (tries > 0)
                AnswerSearchDialog(answer, tries - 1);
            else
                ADD_FAILURE() << "no search dialog came";
            return;
        }
        dlg->Widget()->setProperty("answered", true);
        answer(*dlg);
    });
}

inline void PressButton(CDialog& dlg, unsigned id)
{
    if (auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id)))
        button->click();
    else
        ADD_FAILURE() << "no button " << id;
}

inline QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace maphost
