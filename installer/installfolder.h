#pragma once
#include <string>

#include "platform/ui/uiservices.h"

// The folder "Map" beside the installer (found without regard to case): where
// the main program lists its maps, and where a new set goes by default.
std::string InstallMapFolder();

// At start: finishes the map sets whose replacement was interrupted in
// folder and removes the installer's stale temporary files there.
void TidyInstallFolder(const std::string& folder);

// The file dialog both install commands show: the definition file to write,
// "ﾍﾞｸﾄﾙ.RXF" in folder by default.
FileDialogRequest InstallFileDialog(const std::string& folder);
