#pragma once
#include "platform/framework/winapp.h"

// The driver's application: runs the main window as a modal dialog and ends
// with it. A second start asks the running driver to show its window and ends.
class CGpsDriverApp : public CWinApp {
public:
    CGpsDriverApp();
    bool InitInstance() override;

    // Shows the window of a driver that already runs; false when none does.
    static bool ShowRunningDriver();
};
