// The main frame's DDE: the instance with the control server, the search
// program and the database program.
#include "platform/base/process.h"
#include "platform/framework/ddewindows.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"
#include "shell/framedde.h"
#include "shell/mainframe.h"

bool CMainFrame::InitDde()
{
    auto dde = std::make_unique<CFrameDde>(*this);
    if (!dde->Start())
        return false;
    m_pDde = std::move(dde);
    // A search program or a driver already running is connected now; one
    // started later is connected when it registers.
    OnDdeConnect(0);
    OnDdeConnect(1);
    return true;
}

void CMainFrame::CloseDde() { m_pDde.reset(); }

int CMainFrame::OnDdeConnect(int code)
{
    if (!m_pDde)
        return -1;
    switch (code) {
    case 0: return m_pDde->Dde().ConnectSearchProgram() ? 0 : -1;
    case 1: return ConnectGpsDriver();
    default: return -1;
    }
}

void CMainFrame::OnDdeCommand(int code, const std::string& text)
{
    if (!m_pDde)
        return;
    if (code == kDdeDriverText) {
        OnGpsDriverText(text);
        return;
    }
    m_pDde->Commands().OnDdeCommand(code, text);
    m_pDde->OnCommandRun();
}

void CMainFrame::OnDdeDisconnect(uint32_t conv) { OnGpsDriverDisconnect(conv); }

bool CMainFrame::SendAccessCommand(CPoint mapPoint)
{
    return m_pDde && m_pDde->Commands().SendAccessCommand(mapPoint);
}

bool CMainFrame::NotifyAccessAction(std::string_view action, const CPoint* point, const std::string* text,
                                    const CPoint* second)
{
    return m_pDde && m_pDde->Commands().NotifyAccessAction(action, point, text, second);
}

void CMainFrame::OnDataFinder()
{
    if (const std::optional<ProgramWindow> window = FindProgramWindow(CP932("ﾅｰﾃﾞｯｸｽ"))) {
        ShowProgramWindow(*window, WindowShow::Restore);
        return;
    }
    // Found in the program folder, then on PATH; its results arrive once it
    // has registered its service.
    if (!StartProgram("Nardex.exe"))
        AfxMessageBox(CP932("検索ﾌﾟﾛｸﾞﾗﾑ(Nardex)を起動出来ません。"), MB_ICONEXCLAMATION);
}

int CMainFrame::SetListHold(int release)
{
    const int previous = m_bListRefreshHold;
    m_bListRefreshHold = release ? 1 : 0;
    if (!previous && m_bListRefreshHold) {
        RefreshCustomInfoList();
        FlushCustomInfoList();
    }
    return previous;
}
