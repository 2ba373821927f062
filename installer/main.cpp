#include <QApplication>

#include "installer/ui/tessariapp.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CTessariApp theApp;
    return theApp.Run();
}
