#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Windows program names ("Sabrel.exe") map to the same name without ".exe".
// A program is found in the program folder first, then on PATH, never in the
// current folder, and is started with an argument list, never through a shell.

std::optional<std::string> FindProgram(std::string_view windowsName);
// Starts the program detached; false when it is not found or cannot start.
bool StartProgram(std::string_view windowsName, const std::vector<std::string>& args = {});

// A file-size limit makes a write fail (EFBIG) instead of killing the
// program, so the failure is reported and the old file kept. Programs call
// it first in main; started programs get the default back.
void IgnoreFileSizeSignal();

// A system tool on PATH alone (absolute entries only; the program folder is not searched).
std::optional<std::string> FindOnPath(std::string_view name);
// Runs program (an absolute path) with args and waits at most timeoutMs for it;
// its output is discarded. The exit status, or -1 when it did not start, crashed
// or was killed at the time-out.
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& args, int timeoutMs);
