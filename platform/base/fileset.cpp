/*
 * Commits several files as a unit by recording the pending renames in a marker file.
 * AtomicFileSet::Commit finishes each temporary file, writes the marker and hands the moves to
 * FinishMoves; RecoverFileSets parses markers left in a folder and calls the same function. Once
 * the marker exists the moves only go forward, and FinishMoves can be repeated because it skips a
 * temporary file that is gone. Marker and moves hold bare names, all relative to the one folder.
 */
#include "platform/base/fileset.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/base/paths.h"

namespace {

constexpr std::string_view kMarkerMagic = "PLENNA-FILESET 1\n";
constexpr std::string_view kMarkerSuffix = ".commit";

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// lstat does not follow links, so a link that leads nowhere still counts as existing.
bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A plain name in the folder: no separator, no NUL, not "." or "..".
bool PlainName(std::string_view name)
{
    // Parsed names come from disk and are joined to the folder; a separator or ".." would let a
    // move reach outside it.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Renames the moves whose temporary file is still there, then removes the marker.
bool FinishMoves(const std::string& folder, const FileSetMoves& moves, const std::string& marker)
{
    for (const auto& [temp, target] : moves) {
        const std::string from = JoinPath(folder, temp);
        if (!Exists(from))
            continue;  // moved before the interruption
        const std::string to = JoinPath(folder, target);
        // Stopping here keeps the marker, so a later run can take up the moves that remain.
        if (!FileStepAllowed(FileStep::Rename, to) || rename(from.c_str(), to.c_str()) != 0)
            return false;
    }
    // The renames must be durable before the marker goes. Otherwise a power loss could keep the
    // removal but lose a rename, with nothing left to finish it from.
    SyncFolderOf(marker);
    if (!FileStepAllowed(FileStep::Remove, marker) || unlink(marker.c_str()) != 0)
        return false;
    // Makes the removal itself durable, so the finished set does not show up as pending again.
    SyncFolderOf(marker);
    return true;
}

}  // namespace

AtomicFileSet::AtomicFileSet(std::string folder, std::string name) : folder_(std::move(folder)), name_(std::move(name))
{
}

AtomicFileSet::~AtomicFileSet() = default;

AtomicFile* AtomicFileSet::Add(const std::string& targetPath)
{
    auto file = std::make_unique<AtomicFile>(targetPath);
    if (!file->Open())
        return nullptr;
    files_.push_back(std::move(file));
    // The vector holds pointers to the files, so this address stays valid as more are added. It
    // ends with a Commit that gets past the marker, or with the set.
    return files_.back().get();
}

bool AtomicFileSet::Commit()
{
    pending_ = false;
    if (files_.empty())
        return false;
    FileSetMoves moves;
    for (const auto& file : files_) {
        // Files finished so far still own their temporary names, so the set's destructor removes
        // them.
        if (!file->Finish())
            return false;
        moves.emplace_back(NameOf(file->TempPath()), NameOf(file->TargetPath()));
    }
    const std::string marker = JoinPath(folder_, "." + name_ + std::string(kMarkerSuffix));
    // The marker is itself written atomically, so recovery finds it complete or not at all.
    if (!WriteFileAtomic(marker, FormatFileSetMarker(moves)))
        return false;
    // From here the marker holds the temporary files.
    for (const auto& file : files_)
        file->Release();
    // After Release() the objects have no temporary name, so destroying them removes nothing that
    // the marker lists.
    files_.clear();
    if (!FinishMoves(folder_, moves, marker)) {
        pending_ = true;
        return false;
    }
    return true;
}

std::string FileSetMarkerPath(const std::string& folder, std::string_view name)
{
    return ResolvePathNoCase(JoinPath(folder, "." + std::string(name) + std::string(kMarkerSuffix)));
}

bool FileSetPending(const std::string& folder, std::string_view name)
{
    return Exists(FileSetMarkerPath(folder, name));
}

std::string FormatFileSetMarker(const FileSetMoves& moves)
{
    std::string out(kMarkerMagic);
    for (const auto& [temp, target] : moves) {
        // NUL ends each name because it is the one byte besides '/' that a file name cannot hold;
        // spaces and newlines need no escaping.
        out += temp;
        out += '\0';
        out += target;
        out += '\0';
    }
    return out;
}

bool ParseFileSetMarker(std::string_view bytes, FileSetMoves* moves)
{
    // substr shortens to what is there, so input shorter than the magic compares unequal instead
    // of throwing.
    if (bytes.substr(0, kMarkerMagic.size()) != kMarkerMagic)
        return false;
    bytes.remove_prefix(kMarkerMagic.size());
    FileSetMoves out;
    while (!bytes.empty()) {
        const size_t end1 = bytes.find('\0');
        if (end1 == std::string_view::npos)
            return false;
        // A pair cut off in the middle rejects the whole marker; *moves is assigned only after
        // every pair has passed.
        const size_t end2 = bytes.find('\0', end1 + 1);
        if (end2 == std::string_view::npos)
            return false;
        const std::string_view temp = bytes.substr(0, end1);
        const std::string_view target = bytes.substr(end1 + 1, end2 - end1 - 1);
        // Temporary files are hidden; a move never renames onto itself.
        if (!PlainName(temp) || !PlainName(target) || temp.front() != '.' || temp == target)
            return false;
        out.emplace_back(std::string(temp), std::string(target));
        bytes.remove_prefix(end2 + 1);
    }
    if (out.empty())
        return false;
    *moves = std::move(out);
    return true;
}

int RecoverFileSets(const std::string& folder)
{
    std::vector<std::string> markers;
    // Names are collected before any work, since finishing a set renames and removes entries of
    // the folder being listed.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string_view name = e->d_name;
            // At least one character must stand between the leading dot and the 7 of the suffix:
            // ".x.commit" has 9 and passes, "..commit" has 8 and does not.
            if (name.size() > kMarkerSuffix.size() + 1 && name.front() == '.' && EndsWith(name, kMarkerSuffix))
                markers.emplace_back(name);
        }
        closedir(dir);
    }
    int finished = 0;
    for (const std::string& name : markers) {
        const std::string marker = JoinPath(folder, name);
        std::string bytes;
        FileSetMoves moves;
        if (!ReadWholeFile(marker, &bytes) || !ParseFileSetMarker(bytes, &moves))
            continue;
        if (FinishMoves(folder, moves, marker))
            ++finished;
    }
    return finished;
}
