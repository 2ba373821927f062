/*
 * Supplies the default host's status texts and antenna dialogs, and decides which host the program
 * sees: the installed one or a fallback made on first use.
 */
#include "mapdoc/mapdochost.h"

#include "mapdoc/antennadlg.h"

#include "platform/framework/document.h"
#include "platform/framework/framewnd.h"
#include "platform/framework/statusbar.h"
#include "platform/framework/winapp.h"

namespace {

CMapDocHost* installed = nullptr;

}  // namespace

void CMapDocHost::SetStatusPaneText(int pane, std::string_view text)
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!frame)
        return;
    // Without a status bar, or for a pane past its last one, the text is dropped.
    if (CStatusBar* bar = frame->GetMessageBar(); bar && pane < bar->GetCount())
        bar->SetPaneText(pane, text);
}

bool CMapDocHost::OpenAntennaAssessment(CIconObj* icon, bool transmitter)
{
    if (!icon)
        return false;
    return transmitter ? EditStation(icon) : EditAssessmentPoint(icon);
}

CMapDocHost& TheMapDocHost()
{
    static CMapDocHost fallback;
    return installed ? *installed : fallback;
}

// Just the pointer is kept, so a host must be uninstalled with nullptr before it is destroyed.
void SetMapDocHost(CMapDocHost* host) { installed = host; }

void UpdateAllDocumentViews()
{
    if (CWinApp* app = AfxGetApp())
        for (CDocument* doc : app->Documents())
            doc->UpdateAllViews(nullptr, 0, nullptr);
}
