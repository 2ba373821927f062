#pragma once
#include <string>
#include <string_view>
#include <vector>

// The user's desktop entries of the three programs: a launcher for each, the
// map document's MIME type with the main program as its application, and the
// icons, under the user's data folder. Written only when missing or
// different, each file atomically; then the desktop's MIME and launcher
// databases are refreshed by their tools when installed.

inline constexpr char kDocumentMimeType[] = "application/x-plennasys-document";

// The programs' executables (native paths); an empty path gets no launcher.
struct DesktopPrograms {
    std::string plennaSys;
    std::string sabrel;
    std::string tessari;
};

struct DesktopEntriesReport {
    std::vector<std::string> written;  // paths relative to the data folder
    std::vector<std::string> failed;   // could not be written
    bool mimeRefreshed = false;
    bool launchersRefreshed = false;
};

// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string DesktopDataHome();
// The three programs in the program folder (found without regard to case,
// executables only).
DesktopPrograms InstalledPrograms(const std::string& programFolder);
// The Exec value that runs the program: the path quoted as the desktop entry
// rules want it, and the value escaped as a desktop entry string. Empty for a
// path a desktop entry cannot hold (not absolute, not UTF-8, control characters).
std::string DesktopExecProgram(std::string_view nativePath);
// What the files hold: path relative to the data folder and contents.
struct DesktopFile {
    std::string path;
    std::string bytes;
};
std::vector<DesktopFile> DesktopFiles(const DesktopPrograms& programs);
// Writes what is missing or different under dataHome and refreshes the
// databases of what changed. Nothing without the main program.
DesktopEntriesReport WriteDesktopEntries(const std::string& dataHome, const DesktopPrograms& programs);
