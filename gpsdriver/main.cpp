#include <QApplication>

#include "gpsdriver/ui/gpsdriverapp.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    CGpsDriverApp app;
    return app.Run();
}
