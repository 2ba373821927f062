/*
 * Supplies the engine with real dialogs for load progress and for a missing data file, and turns
 * the outcome of the search dialog into the engine's answer.
 */
#include "mapengine/dialogs/enginedialogs.h"

#include "mapengine/dialogs/filesearchdlg.h"
#include "mapengine/dialogs/loadprogressdlg.h"
#include "mapengine/enginewindows.h"
#include "platform/ui/uiservices.h"

namespace {

class EngineDialogs : public EngineWindows {
public:
    std::unique_ptr<LoadProgress> OpenLoadProgress() override { return std::make_unique<CLoadProgressDlg>(); }

    SearchAnswer AskDataFileLocation(const std::string& path, const std::string& defaultExt,
                                     const std::string& filter, std::string* location) override
    {
        CFileSearchDlg dlg;
        dlg.SetSearch(path, defaultExt, filter);
        if (dlg.DoModal() != IDOK)
            return SearchAnswer::Cancel;
        // Both ways of accepting end with IDOK, so only this flag separates a retry from a chosen
        // location.
        if (dlg.IsRetry() != 0)
            return SearchAnswer::Retry;
        *location = dlg.GetLocation();
        return SearchAnswer::Location;
    }
};

}  // namespace

void InstallEngineDialogs()
{
    static EngineDialogs dialogs;
    SetEngineWindows(&dialogs);
}
