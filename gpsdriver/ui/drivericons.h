#pragma once
#include <QIcon>

// The driver's icons (drawn by tools/drivericons): 128 the program, 131 the
// notification area, 142 invalid data, 143 fix, 144 waiting, 145 lost.
enum DriverIconId {
    kIconApp = 128,
    kIconTray = 131,
    kIconInvalid = 142,
    kIconFix = 143,
    kIconWaiting = 144,
    kIconLost = 145,
};
QIcon DriverIcon(int id);
