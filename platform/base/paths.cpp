/*
 * Translates between stored paths (code page 932, backslashes) and native ones (UTF-8, slashes),
 * finds files without regard to ASCII case, and locates the program, launch and settings folders.
 * FindPathNoCase and ResolvePathNoCase share Walk, which follows a path as far as it exists; the
 * first then demands a full match, while the second appends the rest as written.
 * EnterProgramFolder changes the working directory and keeps the previous one, on which
 * LaunchRelativePath depends.
 */
#include "platform/base/paths.h"

#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

char AsciiLower(char c)
{
    // Only A to Z change, so the bytes of multi-byte UTF-8 characters compare exactly and the
    // user's locale plays no part.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualAsciiNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The parts are views into path, which must outlive them. Empty parts are dropped: "//a/b/" gives
// "a" and "b".
std::vector<std::string_view> Components(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < path.size()) {
        const size_t slash = path.find('/', i);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > i)
            parts.push_back(path.substr(i, end - i));
        i = end + 1;
    }
    return parts;
}

// The entry of folder matching name without regard to ASCII case; the first
// in byte order when several do, so the choice does not depend on the listing.
std::optional<std::string> FindEntryNoCase(const std::string& folder, std::string_view name)
{
    // An empty folder is the start of a relative path, hence the current folder.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        if (EqualAsciiNoCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    closedir(dir);
    return best;
}

std::string Append(const std::string& base, std::string_view name)
{
    if (base.empty())
        return std::string(name);
    if (base.back() == '/')
        return base + std::string(name);
    return base + "/" + std::string(name);
}

// Walks path component by component; stops at the first component that does
// not exist, giving the matched prefix and the index of that component.
std::string Walk(std::string_view nativePath, size_t* unmatched, std::vector<std::string_view>* partsOut)
{
    // Components drops the leading slash, so it is put back here; a relative path starts out
    // empty.
    std::string current = (!nativePath.empty() && nativePath.front() == '/') ? "/" : "";
    const std::vector<std::string_view> parts = Components(nativePath);
    size_t i = 0;
    for (; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        const std::string exact = Append(current, part);
        // The exact spelling wins over other matches and saves listing the folder. "." and ".."
        // are taken over without a test.
        if (part == "." || part == ".." || Exists(exact)) {
            current = exact;
            continue;
        }
        const std::optional<std::string> found = FindEntryNoCase(current, part);
        // With only "/data" on disk, "/Data/New/x" stops here at index 1 with current at "/data".
        if (!found)
            break;
        current = Append(current, *found);
    }
    *unmatched = i;
    *partsOut = parts;
    return current;
}

std::string HomeFolder()
{
    // An empty HOME counts as unset; the user database comes next and the root last.
    if (const char* home = getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

}  // namespace

std::string StoredToNativePath(std::string_view stored)
{
    // Separators are found by characters: a trail byte may equal '\'.
    std::string slashed(stored);
    // In code page 932 the bytes 95 5C are one character, though 5C alone is a backslash. Stepping
    // by character leaves such a byte alone, and the swap has to come before the conversion to
    // UTF-8.
    for (size_t i = 0; i < slashed.size(); i += CharLengthAt(slashed, i))
        if (slashed[i] == '\\')
            slashed[i] = '/';
    return Cp932ToUtf8(slashed);
}

std::string NativeToStoredPath(std::string_view native)
{
    std::string slashed(native);
    // A plain byte replacement is enough here: in UTF-8 the byte of '/' never occurs inside a
    // longer character.
    std::replace(slashed.begin(), slashed.end(), '/', '\\');
    return Utf8ToCp932(slashed);
}

std::string JoinPath(std::string_view a, std::string_view b)
{
    // Slashes at the joint are reduced to one, but a lone "/" is kept as the root: "/a//" and "/b"
    // give "/a/b". A leading slash in b does not make it absolute.
    while (!a.empty() && a.back() == '/' && a.size() > 1)
        a.remove_suffix(1);
    while (!b.empty() && b.front() == '/')
        b.remove_prefix(1);
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    std::string out(a);
    if (out.back() != '/')
        out += '/';
    out += b;
    return out;
}

std::optional<std::string> FindPathNoCase(std::string_view nativePath)
{
    if (nativePath.empty())
        return std::nullopt;
    size_t unmatched = 0;
    std::vector<std::string_view> parts;
    std::string found = Walk(nativePath, &unmatched, &parts);
    // One missing component means the path does not exist, so the matched prefix is of no use to
    // the caller.
    if (unmatched < parts.size())
        return std::nullopt;
    if (found.empty())
        found = ".";
    return found;
}

std::string ResolvePathNoCase(std::string_view nativePath)
{
    size_t unmatched = 0;
    std::vector<std::string_view> parts;
    std::string path = Walk(nativePath, &unmatched, &parts);
    // The missing rest keeps the caller's spelling, so a new file lands in the existing folder:
    // with "/data" on disk, "/Data/New/x" gives "/data/New/x".
    for (size_t i = unmatched; i < parts.size(); ++i)
        path = Append(path, parts[i]);
    // Components has dropped the final slash; it is restored for callers that pass a folder in
    // that form.
    if (!nativePath.empty() && nativePath.back() == '/' && !path.empty() && path.back() != '/')
        path += '/';
    return path;
}

std::string ProgramFolder()
{
    if (const char* dir = getenv("PLENNA_PROGRAM_DIR"); dir && *dir)
        return dir;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating NUL, so the length comes from its result.
    std::string exe(buffer.data(), static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : exe.substr(0, slash);
}

namespace {

std::optional<std::string>& LaunchFolderSlot()
{
    // Empty until EnterProgramFolder has succeeded with a known working directory.
    static std::optional<std::string> folder;
    return folder;
}

std::string CurrentFolder()
{
    std::vector<char> buffer(PATH_MAX + 1);
    return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

}  // namespace

bool EnterProgramFolder()
{
    // Must be read before chdir, which replaces it.
    const std::string launch = CurrentFolder();
    const std::string program = ProgramFolder();
    if (chdir(program.c_str()) != 0)
        return false;
    // Only the first launch folder is kept; on a second call the working directory may already be
    // the program's.
    if (!launch.empty() && !LaunchFolderSlot())
        LaunchFolderSlot() = launch;
    return true;
}

std::optional<std::string> LaunchFolder() { return LaunchFolderSlot(); }

std::string LaunchRelativePath(std::string_view path)
{
    const std::optional<std::string>& launch = LaunchFolderSlot();
    // Without a recorded launch folder a relative path is returned unchanged and keeps its meaning
    // against the current folder.
    if (path.empty() || path[0] == '/' || !launch)
        return std::string(path);
    return JoinPath(*launch, path);
}

std::string WindowsFolder()
{
    // The override comes first and may be relative, unlike the XDG folder below it.
    if (const char* dir = getenv("PLENNA_WINDOWS_DIR"); dir && *dir)
        return dir;
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    return JoinPath(HomeFolder(), ".config");
}
