#include "gpsdriver/ui/drivericons.h"

#include <QString>

// The resources of a static library are registered by hand, at global scope.
static void InitDriverIconResources() { Q_INIT_RESOURCE(drivericons); }

QIcon DriverIcon(int id)
{
    static const bool initialised = (InitDriverIconResources(), true);
    (void)initialised;
    return QIcon(QStringLiteral(":/driver/%1.png").arg(id));
}
