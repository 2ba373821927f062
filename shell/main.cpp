#include <QApplication>

#include "shell/plennasystemapp.h"
#include "shell/shellresources.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
    CPlennaSystemApp app;
    return app.Run();
}
