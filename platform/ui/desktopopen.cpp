/*
 * Judges what a target is before it is opened, and opens nothing on the desktop itself.
 * IsWebAddress looks at the text alone; WouldRunWhenOpened tries the name first and turns to the
 * file system when no extension matches.
 */
#include "platform/ui/desktopopen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Called after stat has shown a regular file, since opening a pipe here could block. A file that
// cannot be opened, or is shorter than two bytes, gives false.
bool StartsWithShebang(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char head[2] = {};
    const size_t got = std::fread(head, 1, 2, file);
    std::fclose(file);
    return got == 2 && head[0] == '#' && head[1] == '!';
}

}  // namespace

bool IsWebAddress(std::string_view target)
{
    const std::string lower = Lower(target.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

bool WouldRunWhenOpened(const std::string& nativePath)
{
    static constexpr std::string_view kRunning[] = {
        ".exe", ".com", ".bat", ".cmd", ".scr", ".pif", ".lnk", ".vbs", ".vbe", ".js",  ".jse", ".wsf",
        ".wsh", ".msi", ".msp", ".cpl", ".hta", ".ps1", ".jar", ".desktop", ".appimage", ".sh", ".run"};
    const size_t slash = nativePath.find_last_of("/\\");
    const std::string name = Lower(slash == std::string::npos ? nativePath : nativePath.substr(slash + 1));
    // Trailing dots and spaces are dropped by Windows: "a.exe." runs as well.
    const std::string trimmed = name.substr(0, name.find_last_not_of(". ") + 1);
    // A name of dots and spaces alone trims to nothing, since npos + 1 is 0, and matches no
    // extension.
    for (std::string_view ext : kRunning)
        if (trimmed.size() > ext.size() && trimmed.compare(trimmed.size() - ext.size(), ext.size(), ext) == 0)
            return true;
    // stat follows symbolic links, so a link is judged by its target. Directories leave here,
    // before their search bits could pass for execute bits.
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return true;
    return StartsWithShebang(nativePath);
}
