#pragma once
#include <optional>
#include <string>
#include <string_view>

// Paths in memory are native: UTF-8 with '/'. A stored path is CP932 with
// '\' (or '/') as the files keep it.

std::string StoredToNativePath(std::string_view stored);
std::string NativeToStoredPath(std::string_view native);

// a + "/" + b with exactly one separator between them.
std::string JoinPath(std::string_view a, std::string_view b);

// The existing file or folder whose components match path's without regard to
// ASCII case ("map" finds "Map", "x.rxf" finds "X.RXF"); an exact match wins.
std::optional<std::string> FindPathNoCase(std::string_view nativePath);
// Like FindPathNoCase, but where a component does not exist the rest is kept
// as spelled: the path to create a new file or folder under.
std::string ResolvePathNoCase(std::string_view nativePath);

// The folder of the running executable; PLENNA_PROGRAM_DIR overrides it.
std::string ProgramFolder();
// Makes the program folder the current folder, as a desktop shortcut starts a
// program in its folder; the folder the program was started from is kept for
// the paths its command line names. False when the folder cannot be entered.
bool EnterProgramFolder();
// The folder the program was started from (set by EnterProgramFolder).
std::optional<std::string> LaunchFolder();
// A path named on the command line: relative ones are taken from the launch
// folder; unchanged when absolute or when the program stayed where it started.
std::string LaunchRelativePath(std::string_view path);

// The user's configuration folder standing in for the Windows directory:
// PLENNA_WINDOWS_DIR, else $XDG_CONFIG_HOME, else ~/.config.
std::string WindowsFolder();
