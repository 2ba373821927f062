/*
 * Constructing the struct does everything in a fixed order: Qt is started, the UI services and
 * style table are installed, the map is copied to a temporary folder, and the document is opened
 * through a template that creates the requested View type. The view is then fixed to the given
 * size and pending events are run. The doc and view pointers are valid afterwards and are not
 * deleted here.
 */
#pragma once
// The sample map of all Japan opened in a map window of a bare application,
// for the benchmarks that draw through a real view (offscreen).
#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "mapdoc/childframe.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapengine/styletable.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/mdiframewnd.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"

template <class View = CPlennaProView>
struct SampleMapWindow {
    SampleMapWindow(const char* program, int width, int height)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps referring to argc and argv.
        static int argc = 1;
        static std::string name;
        name = program;
        static char* argv[] = {name.data(), nullptr};
        qapp = std::make_unique<QApplication>(argc, argv);
        SetUiServices(&ui);
        SetTheStyleTable(&styles);
        std::string source = __FILE__;
        // Finds the data from this header's own path, so the source tree must be present at run
        // time.
        source = source.substr(0, source.rfind("/bench/")) + "/data/program/map/";
        for (const char* ext : {".rxf", ".mix", ".md", ".md1", ".md2"})
            std::filesystem::copy_file(source + "日本全図" + ext, folder.path().toStdString() + "/japan" + ext);
        app = std::make_unique<CWinApp>("PlennaSystem");
        app->AddDocTemplate(
            MakeTemplate<CMultiDocTemplate, CPlennaProDoc, CChildFrame, View>(129, PlennaDocString()));
        auto frame = std::make_unique<CMDIFrameWnd>();
        frame->LoadFrame(128);
        app->SetMainWnd(std::move(frame));
        doc = dynamic_cast<CPlennaProDoc*>(app->OpenDocumentFile(folder.path().toStdString() + "/japan.rxf"));
        view = static_cast<View*>(doc->Views().at(0));
        view->Widget()->setFixedSize(width, height);
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so app goes before the folder, styles and services,
    // and qapp goes last.
    std::unique_ptr<QApplication> qapp;
    RecordingUiServices ui;
    CStyleTable styles;
    QTemporaryDir folder;
    std::unique_ptr<CWinApp> app;
    CPlennaProDoc* doc = nullptr;
    View* view = nullptr;
};
