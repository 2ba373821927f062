#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/files.h"

// Files that belong together, committed as a whole: each is written and
// synced under a temporary name, then a marker listing the moves is written
// ("." + set name + ".commit" in the folder), the files are renamed over
// their targets and the marker is removed. A kill before the marker leaves
// the old set (and stale temporary files), one after it leaves the marker,
// from which RecoverFileSets finishes the moves.
class AtomicFileSet {
public:
    // All files of the set live in folder (native, without a trailing '/').
    AtomicFileSet(std::string folder, std::string name);
    ~AtomicFileSet();  // discards the temporary files unless committed
    AtomicFileSet(const AtomicFileSet&) = delete;
    AtomicFileSet& operator=(const AtomicFileSet&) = delete;

    // A new file of the set at targetPath (in the folder), opened; null when
    // its temporary file cannot be created.
    AtomicFile* Add(const std::string& targetPath);
    // Syncs every file, writes the marker, renames, removes the marker.
    // False before the marker leaves the old set; false after it leaves the
    // marker for RecoverFileSets (PendingAfterFailure() tells which).
    bool Commit();
    bool PendingAfterFailure() const { return pending_; }

private:
    std::string folder_;
    std::string name_;
    std::vector<std::unique_ptr<AtomicFile>> files_;
    bool pending_ = false;
};

// The marker of a set (found without regard to case when it exists).
std::string FileSetMarkerPath(const std::string& folder, std::string_view name);
// True when a commit of the set was interrupted: its files may be a mix.
bool FileSetPending(const std::string& folder, std::string_view name);

// A marker's moves: (temporary name, target name) in the marker's folder.
// False for bytes that are not a sound marker.
using FileSetMoves = std::vector<std::pair<std::string, std::string>>;
bool ParseFileSetMarker(std::string_view bytes, FileSetMoves* moves);
std::string FormatFileSetMarker(const FileSetMoves& moves);

// Finishes every interrupted commit in folder: renames the temporary files
// that are still there and removes the marker. Returns the sets finished;
// a marker that cannot be read or finished stays.
int RecoverFileSets(const std::string& folder);
