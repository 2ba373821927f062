#pragma once
#include <string>

#include "platform/base/files.h"  // SetAsideDamagedFile

class CPathHistory;
class CStyleTable;

// The program-wide files under the program folder, read at start and
// written at exit. A file that exists but is damaged is set aside (renamed
// "<name>.bad", "<name>.bad2", ...) and the defaults are used, so that the
// next exit writes a sound file without losing the damaged one.

// Native path of a file below the program folder, found without regard to case.
std::string ProgramFilePath(const std::string& programFolder, const std::string& relative);
// "Shared/標準.sty".
std::string StyleFilePath(const std::string& programFolder);

// The style file: 38 records of 188 bytes. A missing file keeps the table's
// defaults; a file of another size is set aside. True when the file was read.
bool LoadStyleFile(CStyleTable& table, const std::string& path);
// The folder history "History.dat": a file that does not read to its end is
// set aside and the history starts empty. True unless it was set aside.
bool LoadFolderHistory(CPathHistory& history);

// At start: removes the stale temporary files of the program's interrupted
// writes (staletemp.h) beside the profile and the program-wide files.
void RemoveStaleProgramTemps(const std::string& programFolder, const std::string& profilePath);
