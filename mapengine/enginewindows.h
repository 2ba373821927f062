#pragma once
#include <memory>
#include <string>

#include "mapengine/loadprogress.h"

// The windows the engine opens by itself: the progress of a load that was
// handed none, and the question where a missing data file is. The dialogs
// library installs the real ones (InstallEngineDialogs); without them a load
// shows nothing and a missing file is not asked for.
class EngineWindows {
public:
    enum class SearchAnswer { Cancel, Retry, Location };

    virtual ~EngineWindows() = default;
    virtual std::unique_ptr<LoadProgress> OpenLoadProgress() { return nullptr; }
    // Asks for the data file at path (native): Retry after OK (look again),
    // Location with *location set to the chosen file. Texts CP932.
    virtual SearchAnswer AskDataFileLocation(const std::string& /*path*/, const std::string& /*defaultExt*/,
                                             const std::string& /*filter*/, std::string* /*location*/)
    {
        return SearchAnswer::Cancel;
    }
};

EngineWindows& TheEngineWindows();
// Installs windows (not owned); nullptr restores the ones that show nothing.
void SetEngineWindows(EngineWindows* windows);
