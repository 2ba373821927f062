#pragma once
#include <QString>
#include <optional>
#include <string>
#include <string_view>

// The top-level windows of the programs, found by title and shown over the
// session bus (in place of finding another program's window by its title).
// Titles are CP932 and compared without regard to ASCII case.

enum class WindowShow {
    Normal,   // restored from minimised or hidden, raised and activated
    Restore,  // as Normal
    Show,     // shown and raised in its current state
};

struct ProgramWindow {
    QString owner;  // bus name of the program that has it; empty for this program
    std::string title;
};

// Makes this program's top-level windows (hidden ones too) findable by the
// other programs of the session's user. Call once after the QApplication exists.
bool PublishProgramWindows();
// This program's windows first, then those of the other programs.
std::optional<ProgramWindow> FindProgramWindow(std::string_view title);
bool ShowProgramWindow(const ProgramWindow& window, WindowShow how);
