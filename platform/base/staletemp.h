#pragma once
#include <functional>
#include <string>
#include <string_view>

// Temporary files of interrupted atomic writes (".<name>.<pid>.XXXXXX",
// files.h) whose writer is no longer running: the process id is not in use
// (a live process of any user keeps its files, so does one that reuses the
// id). Files that a pending file set's marker lists (fileset.h) are kept for
// its recovery, and so is every file of a folder with a marker that cannot
// be read.
//
// Removes the stale temporary files in folder whose target name ours accepts
// (the program's own files); returns how many went.
int RemoveStaleTempFiles(const std::string& folder, const std::function<bool(std::string_view target)>& ours);

// The target name and writer of a temporary file's name; false for a name
// that is not of the form.
bool ParseTempFileName(std::string_view name, std::string* target, long* pid);
