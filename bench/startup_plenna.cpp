// PlennaSys as its own main starts it, reporting the first paint of a map
// view with its map loaded (startuptiming.h).
#include <QApplication>

#include "bench/startuptiming.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "shell/plennasystemapp.h"
#include "shell/shellresources.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
    FirstPaintReport report([](QWidget* widget) {
        auto* view = dynamic_cast<CPlennaProView*>(CWnd::FromWidget(widget));
        return view && view->GetDocument() && view->GetDocument()->IsMapLoaded();
    });
    CPlennaSystemApp app;
    return app.Run();
}
