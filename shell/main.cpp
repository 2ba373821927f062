#include <QApplication>

#include "shell/plennasystemapp.h"
#include "shell/shellresources.h"
#include "platform/base/paths.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    EnterProgramFolder();
    QApplication::setWindowIcon(ProgramIcon());
    CPlennaSystemApp app;
    return app.Run();
}
