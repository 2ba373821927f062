/*
 * Starts the driver unless one is already running, and keeps the program inside the main window's
 * modal loop until that window ends.
 */
#include "gpsdriver/ui/gpsdriverapp.h"

#include "gpsdriver/driversettings.h"
#include "gpsdriver/ui/gpsdriverdlg.h"
#include "platform/framework/ddewindows.h"
#include "platform/ui/uiservices.h"

CGpsDriverApp::CGpsDriverApp() : CWinApp("Sabrel") {}

bool CGpsDriverApp::ShowRunningDriver()
{
    const std::optional<ProgramWindow> running = FindProgramWindow(CGpsDriverDlg::Title());
    return running && !running->owner.isEmpty() && ShowProgramWindow(*running, WindowShow::Normal);
}

bool CGpsDriverApp::InitInstance()
{
    Enable3dControls();
    if (ShowRunningDriver())
        return false;
    PublishProgramWindows();
    SetMessageBoxCaption(m_pszAppName);
    RemoveStaleDriverTemps();
    CGpsDriverDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The dialog is a local object, so the pointer is cleared before it goes.
    m_pMainWnd = nullptr;
    return false;
}
