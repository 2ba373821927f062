#include <QApplication>

#include "gpsdriver/ui/gpsdriverapp.h"
#include "platform/base/paths.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    EnterProgramFolder();
    CGpsDriverApp app;
    return app.Run();
}
