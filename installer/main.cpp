#include <QApplication>

#include "installer/ui/tessariapp.h"
#include "platform/base/process.h"

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    CTessariApp theApp;
    return theApp.Run();
}
