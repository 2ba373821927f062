/*
 * Cleans a folder of temporary files whose writing process is gone. The names are listed first,
 * then the markers among them are read to learn which files a pending set still needs, and only
 * then is anything deleted. A file goes only if its name parses, no marker lists it, the caller
 * claims its target and its writer is not running.
 */
#include "platform/base/staletemp.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <vector>

#include "platform/base/fileset.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace {

bool WriterRunning(long pid)
{
    if (pid == static_cast<long>(getpid()))
        return true;
    // Only "no such process" counts as gone; a process of another user answers EPERM.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

bool IsMarkerName(std::string_view name)
{
    constexpr std::string_view suffix = ".commit";
    // At least one character must stand between the leading dot and the suffix, so ".commit"
    // itself is no marker.
    return name.size() > suffix.size() + 1 && name.front() == '.' &&
           name.substr(name.size() - suffix.size()) == suffix;
}

}  // namespace

bool ParseTempFileName(std::string_view name, std::string* target, long* pid)
{
    // "." target "." digits "." six characters of mkstemp's alphabet
    constexpr size_t kRandom = 6;
    if (name.size() < 1 + 1 + 1 + 1 + 1 + kRandom || name.front() != '.')
        return false;
    const size_t lastDot = name.size() - kRandom - 1;
    if (name[lastDot] != '.')
        return false;
    for (char c : name.substr(lastDot + 1)) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum)
            return false;
    }
    // The target may contain dots, so the name is taken apart from the right. In
    // ".a.rxf.123.Ab3dE9" lastDot is 10 and pidDot 6, which gives the target "a.rxf" and the pid
    // 123. A pidDot below 2 would mean an empty target, and nine digits at most keep the value
    // within a 32-bit pid.
    const size_t pidDot = name.rfind('.', lastDot - 1);
    if (pidDot == std::string_view::npos || pidDot < 2 || lastDot - pidDot - 1 == 0 || lastDot - pidDot - 1 > 9)
        return false;
    long value = 0;
    for (char c : name.substr(pidDot + 1, lastDot - pidDot - 1)) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // Zero must not get through: kill with pid 0 addresses the caller's whole process group.
    if (value <= 0)
        return false;
    *target = std::string(name.substr(1, pidDot - 1));
    *pid = value;
    return true;
}

int RemoveStaleTempFiles(const std::string& folder, const std::function<bool(std::string_view target)>& ours)
{
    // A folder that cannot be opened leaves this empty, and the result is 0.
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir))
            names.emplace_back(e->d_name);
        closedir(dir);
    }
    std::set<std::string> listed;
    for (const std::string& name : names) {
        if (!IsMarkerName(name))
            continue;
        std::string bytes;
        FileSetMoves moves;
        if (!ReadWholeFile(JoinPath(folder, name), &bytes) || !ParseFileSetMarker(bytes, &moves))
            return 0;  // cannot tell which files a pending set needs
        for (const auto& move : moves)
            listed.insert(move.first);
    }
    int removed = 0;
    for (const std::string& name : names) {
        std::string target;
        long pid = 0;
        if (!ParseTempFileName(name, &target, &pid) || listed.count(name) || !ours(target) || WriterRunning(pid))
            continue;
        if (unlink(JoinPath(folder, name).c_str()) == 0)
            ++removed;
    }
    return removed;
}
