/*
 * Turns the mount table into a list of drives and looks on a drive for a folder that holds a
 * readable map index. ListSourceDrives filters and deduplicates the mounts, FirstCdRomDrive picks
 * an index into that same list, and ProbeMapFolder takes a root and tries fixed folder and file
 * names under it.
 */
#include "installer/sourcedrive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/base/paths.h"

namespace {

bool IsPseudoFileSystem(std::string_view type)
{
    // Types are compared exactly and case matters. A type that is not listed here, such as tmpfs,
    // counts as a drive.
    static constexpr std::string_view pseudo[] = {
        "proc",      "sysfs",    "devpts",  "devtmpfs", "cgroup",      "cgroup2",  "mqueue",   "debugfs",
        "tracefs",   "securityfs", "pstore", "bpf",      "hugetlbfs",   "configfs", "fusectl",  "autofs",
        "binfmt_misc", "rpc_pipefs", "nsfs", "efivarfs", "selinuxfs"};
    return std::find(std::begin(pseudo), std::end(pseudo), type) != std::end(pseudo);
}

bool OpensForReading(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A directory can also be opened read-only, so the open alone does not prove that the path is
    // a regular file.
    struct stat st {};
    const bool file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return file;
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

std::vector<SourceDrive> ListSourceDrives(const std::vector<MountEntry>& mounts)
{
    std::vector<SourceDrive> drives;
    for (const MountEntry& m : mounts) {
        if (m.mountPoint.empty() || IsPseudoFileSystem(m.fsType))
            continue;
        // When several file systems are mounted on one point, the first entry in the table wins
        // and supplies the kind.
        const bool seen = std::any_of(drives.begin(), drives.end(),
                                      [&](const SourceDrive& d) { return d.root == m.mountPoint; });
        if (!seen)
            drives.push_back({m.mountPoint, m.kind});
    }
    return drives;
}

int FirstCdRomDrive(const std::vector<SourceDrive>& drives)
{
    for (size_t i = 0; i < drives.size(); ++i)
        if (drives[i].kind == DriveKind::CdRom)
            return static_cast<int>(i);
    return -1;
}

const std::vector<std::string>& DriveProbeIndexNames()
{
    static const std::vector<std::string> names = {
        "関東.mix",          "Plenna3.mix",         "北海道東北.mix",      "中部.mix",
        "近畿.mix",          "中国四国九州.mix",    "Plenna4.mix",         "ﾍﾞｸﾄﾙ関東.mix",
        "ﾍﾞｸﾄﾙ北海道東北.mix", "ﾍﾞｸﾄﾙ中部.mix",     "ﾍﾞｸﾄﾙ近畿.mix",      "ﾍﾞｸﾄﾙ中国四国九州.mix"};
    return names;
}

std::string ProbeMapFolder(const std::string& root)
{
    static const char* const folders[] = {"PlennaPro/Map", "PlennaSys/Map"};
    std::string found;
    // There is no early exit, so a later hit replaces an earlier one. If 関東.mix opens in both
    // folders, PlennaSys/Map is the result unless a later name opens in PlennaPro/Map alone.
    for (const std::string& name : DriveProbeIndexNames()) {
        for (const char* folder : folders) {
            const std::optional<std::string> path = FindPathNoCase(JoinPath(JoinPath(root, folder), name));
            if (path && OpensForReading(*path)) {
                const size_t slash = path->rfind('/');
                // The folder is cut from the path that was found, so it has the spelling on disk
                // and not the one in the table above.
                found = WithSlash(path->substr(0, slash));
            }
        }
    }
    return found;
}
