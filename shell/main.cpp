/*
 * Prepares the process and Qt, then runs the application object, whose result becomes the exit
 * code.
 */
#include <QApplication>

#include "shell/plennasystemapp.h"
#include "platform/base/process.h"
#include "shell/shellresources.h"
#include "platform/base/paths.h"

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    QApplication qapp(argc, argv);
    EnterProgramFolder();
    QApplication::setWindowIcon(ProgramIcon());
    CPlennaSystemApp app;
    return app.Run();
}
