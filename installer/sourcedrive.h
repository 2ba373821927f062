#pragma once
#include <string>
#include <vector>

#include "platform/base/mounts.h"

// The drives the source drive dialog lists and the probe of a drive for the
// system CD's map folder.

struct SourceDrive {
    std::string root;  // native mount point
    DriveKind kind = DriveKind::Fixed;
};

// The mount points that are drives (file systems that hold files, not the
// kernel's pseudo file systems), each once, in mount-table order.
std::vector<SourceDrive> ListSourceDrives(const std::vector<MountEntry>& mounts);
// Index of the first CD-ROM drive, or -1.
int FirstCdRomDrive(const std::vector<SourceDrive>& drives);

// The index names the drive probe tries, in order (native UTF-8).
const std::vector<std::string>& DriveProbeIndexNames();
// Tries every index name under root + "PlennaPro/Map/" and then
// "PlennaSys/Map/" (found without regard to ASCII case); the folder of the
// last index that opens for reading, ending in '/', or empty when none opens.
std::string ProbeMapFolder(const std::string& root);
