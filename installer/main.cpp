/*
 * Starts the installer; theApp is built after the QApplication and destroyed before it, and Run's
 * result is the exit code.
 */
#include <QApplication>

#include "installer/ui/installericon.h"
#include "installer/ui/tessariapp.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    EnterProgramFolder();
    QApplication::setWindowIcon(InstallerIcon());
    CTessariApp theApp;
    return theApp.Run();
}
