#include <QApplication>

#include "shell/plennasystemapp.h"
#include "platform/base/process.h"
#include "shell/shellresources.h"

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    QApplication qapp(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
    CPlennaSystemApp app;
    return app.Run();
}
