/*
 * Starts the installer and supplies the source map folder to the rest of the program. InitInstance
 * asks for the drive before it adds the document template and runs the shell command, because the
 * view reads the folder through SourceMapFolder in its first update. Cancelling the drive dialog
 * ends InitInstance with false before the template is added.
 */
#include "installer/ui/tessariapp.h"

#include "installer/installfolder.h"
#include "installer/ui/installeraboutdlg.h"
#include "installer/ui/mainframe.h"
#include "installer/ui/sourcedrivedlg.h"
#include "installer/ui/tessaridoc.h"
#include "installer/ui/tessariview.h"
#include "platform/framework/commandids.h"
#include "platform/framework/commandlineinfo.h"
#include "platform/framework/doctemplate.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

CTessariApp::CTessariApp() : CWinApp("Tessari")
{
    MapCommand(ID_APP_ABOUT, &CTessariApp::OnAppAbout);
}

bool CTessariApp::AskSourceDrive()
{
    CSourceDriveDlg dlg;
    if (dlg.DoModal() != IDOK)
        return false;
    m_strMapFolder = dlg.GetMapFolder();
    return true;
}

bool CTessariApp::InitInstance()
{
    SetMessageBoxCaption(CP932("Tessari"));
    TidyInstallFolder(InstallMapFolder());
    LoadStdProfileSettings(4);
    if (!AskSourceDrive())
        return false;
    AddDocTemplate(MakeTemplate<CSingleDocTemplate, CTessariDoc, CMainFrame, CTessariView>(
        128, CP932("Tessari\n\nTessar\n\n\nTessari.Document\nTessar Document")));
    CCommandLineInfo info;
    // args_ has a value only after SetCommandLine, and even an empty list then replaces the
    // default arguments.
    if (args_)
        ParseCommandLine(info, *args_);
    else
        ParseCommandLine(info);
    return ProcessShellCommand(info) && m_pMainWnd != nullptr;
}

void CTessariApp::OnAppAbout()
{
    CInstallerAboutDlg dlg;
    dlg.DoModal();
}

std::string SourceMapFolder()
{
    auto* app = dynamic_cast<CTessariApp*>(AfxGetApp());
    return app ? app->m_strMapFolder : std::string();
}
