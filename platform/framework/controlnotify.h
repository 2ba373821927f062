#pragma once
#include <functional>

class QWidget;

// Turns a control's Qt signals into the notification codes of its WM_COMMAND:
// buttons BN_CLICKED; edits and spin boxes EN_CHANGE (programmatic changes too, as the
// Windows edit sent it); combo boxes CBN_SELCHANGE (the user's choice) and
// CBN_EDITCHANGE; list boxes LBN_SELCHANGE (the user's changes only) and
// LBN_DBLCLK.
void ConnectNotifications(QWidget* control, std::function<void(unsigned code)> notify);
