#pragma once
#include <string>

// What the program learns of its GPS driver and companions at start: the
// driver's version record (read, never run) and "VlUtil" beside the program.
struct DriverProbe {
    bool gpsUsable = false;  // the driver's internal name is "SABREL"
    int edition = 0;         // 1: the driver's special build is "HALVERIN"
};

// Reads "Quorel" when it exists in the program folder, otherwise "Sabrel";
// a missing file, record, translation or value leaves the defaults.
DriverProbe ProbeDriver(const std::string& programFolder);
// Edition 2: the companion "VlUtil" exists in the program folder.
bool HasVelmoCompanion(const std::string& programFolder);
