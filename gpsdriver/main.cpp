/*
 * Sets up the process and Qt before building CGpsDriverApp, whose Run() result becomes the exit
 * code.
 */
#include <QApplication>

#include "gpsdriver/ui/gpsdriverapp.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    QApplication qapp(argc, argv);
    EnterProgramFolder();
    CGpsDriverApp app;
    return app.Run();
}
