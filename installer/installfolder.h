#pragma once
#include <string>

#include "platform/ui/uiservices.h"

// The folder "Map" beside the installer (found without regard to case): where
// the main program lists its maps, and where a new set goes by default.
std::string InstallMapFolder();

// The file dialog both install commands show: the definition file to write,
// "ﾍﾞｸﾄﾙ.RXF" in folder by default.
FileDialogRequest InstallFileDialog(const std::string& folder);
