#pragma once
#include <string>
#include <string_view>

// What the desktop is asked to open: a native file path or an address,
// handed over as one argument (never through a shell). With inBrowser the
// web browser is started on the address instead of the desktop's handler.
struct DesktopOpenRequest {
    std::string target;  // UTF-8
    bool address = false;
    bool inBrowser = false;
};

// An "http:" or "https:" address (scheme without regard to case).
bool IsWebAddress(std::string_view target);
// Whether opening the file would run it rather than show it: the executable
// bit on a file, a script ("#!"), a ".desktop" entry, or a Windows program
// or script by its extension (".exe", ".com", ".bat", ".cmd", ".scr", ".pif",
// ".lnk", ".vbs", ".js", ".msi", ...), compared without regard to case.
bool WouldRunWhenOpened(const std::string& nativePath);
