#pragma once
#include <string>
#include <string_view>
#include <vector>

// Drives are the mount points of the mount table, classified by file-system type.
enum class DriveKind { Fixed, Removable, CdRom, Remote };

struct MountEntry {
    std::string device;
    std::string mountPoint;  // escapes (\040 and the like) decoded
    std::string fsType;
    DriveKind kind = DriveKind::Fixed;
};

std::vector<MountEntry> ParseMountTable(std::string_view text);
// /proc/self/mounts, or the file named by PLENNA_MOUNTS_FILE.
std::vector<MountEntry> ReadMountTable();
