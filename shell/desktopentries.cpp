/*
 * Builds the desktop files as a list in memory, then brings a data folder into line with that
 * list. InstalledPrograms gives the program paths, DesktopFiles turns them into relative paths
 * with their bytes, and WriteDesktopEntries compares each with the disk and writes the ones that
 * differ. An empty string means "not there" along the whole way: a program not found, a path that
 * cannot be held in an Exec line and an icon that does not load each drop out of the list. The
 * main program is the gate, as without a usable path for it the list is empty and no database is
 * refreshed.
 */
#include "shell/desktopentries.h"

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"

#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// Q_INIT_RESOURCE declares a function of the global namespace, so this wrapper has to stay outside
// the unnamed namespace below.
static void InitDesktopIcons() { Q_INIT_RESOURCE(desktopicons); }

namespace {

constexpr int kToolTimeoutMs = 10000;
constexpr char kMainId[] = "org.plenna.PlennaSys";
constexpr char kDriverId[] = "org.plenna.Sabrel";
constexpr char kInstallerId[] = "org.plenna.Tessari";
constexpr char kIconFolder[] = "icons/hicolor/32x32/";

// Steps from lead byte to lead byte. n is the number of continuation bytes the lead calls for, and
// 9 marks a byte that cannot start a character, such as a stray 0x80 or the overlong leads 0xC0
// and 0xC1.
bool IsUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 0 : c >= 0xC2 && c < 0xE0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : c >= 0xF0 && c < 0xF5 ? 3 : 9;
        // s.size() - i counts the lead byte too, so n must be smaller: a lone 0xC3 at the end has
        // n = 1 and 1 byte left, and is refused before s[i + k] could run past the end.
        if (n == 9 || n >= s.size() - i)
            return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return true;
}

std::string Resource(const char* name)
{
    // The icons must be registered before the lookup, or the ":/" path would not open and the icon
    // would be left out.
    InitDesktopIcons();
    QFile f(QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Puts the fields in as they are, so exec must already be escaped by DesktopExecProgram.
// Categories bring their own closing ';', while the MIME type gets it here.
std::string Launcher(const std::string& name, const std::string& exec, const std::string& icon,
                     const std::string& categories, const std::string& mimeType)
{
    std::string text = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nIcon=" + icon +
                       "\nTerminal=false\nCategories=" + categories + "\n";
    if (!mimeType.empty())
        text += "MimeType=" + mimeType + ";\n";
    return text;
}

std::string MimePackage()
{
    // The map document and the map definition file share the extension; the
    // compound-file magic ranks below the generic compound type, so only the
    // extension claims a compound file for us.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"") +
           kDocumentMimeType +
           "\">\n"
           "    <comment>Plenna地図定義ﾌｧｲﾙ</comment>\n"
           "    <glob pattern=\"*.rxf\"/>\n"
           "    <magic priority=\"60\">\n"
           "      <match type=\"string\" offset=\"0\" value=\"RXFMODE2\"/>\n"
           "    </magic>\n"
           "    <magic priority=\"40\">\n"
           "      <match type=\"string\" offset=\"0\" value=\"\\320\\317\\021\\340\\241\\261\\032\\341\"/>\n"
           "    </magic>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// A file that is missing or cannot be read counts as different, so the caller tries to write it.
bool SameContents(const std::string& path, const std::string& bytes)
{
    std::string old;
    return ReadWholeFile(path, &old) && old == bytes;
}

bool IsExecutable(const std::string& path)
{
    // The regular-file test is needed because a folder also passes access(X_OK) when it may be
    // entered.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string Found(const std::string& folder, const char* name)
{
    const auto path = FindPathNoCase(JoinPath(folder, name));
    return path && IsExecutable(*path) ? *path : std::string();
}

bool Exists(const std::string& path)
{
    // With the error_code overload a failed lookup gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// False covers a tool that is not on the PATH as well as one that did not end with 0.
bool Refresh(const char* tool, const std::string& folder)
{
    const std::optional<std::string> program = FindOnPath(tool);
    return program && RunProgramAndWait(*program, {folder}, kToolTimeoutMs) == 0;
}

}  // namespace

std::string DesktopDataHome()
{
    if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return xdg;
    // With HOME unset or relative too, the result is "/.local/share", so the function gives an
    // absolute path in each case.
    const char* home = getenv("HOME");
    return JoinPath(home && home[0] == '/' ? home : "/", ".local/share");
}

DesktopPrograms InstalledPrograms(const std::string& programFolder)
{
    // The values fill DesktopPrograms by position, so their order must match the order of its
    // members.
    return {Found(programFolder, "PlennaSys"), Found(programFolder, "Sabrel"), Found(programFolder, "Tessari")};
}

// Escapes in two passes, since the value is first a quoted argument and then a string. For /a$b%c
// the first pass gives "/a\$b%%c" and the second "/a\\$b%%c"; a single backslash in the path ends
// up as four.
std::string DesktopExecProgram(std::string_view nativePath)
{
    if (nativePath.empty() || nativePath.front() != '/' || !IsUtf8(nativePath))
        return {};
    // Quoted as an argument: '"', '`', '$' and '\' take a backslash...
    std::string quoted = "\"";
    for (char c : nativePath) {
        // A line break in the path would end the Exec line early, so control characters refuse the
        // whole path.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return {};
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';  // a literal '%' is "%%"
        quoted += c;
    }
    quoted += '"';
    // ...then the value is a string, whose backslashes are doubled.
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

std::vector<DesktopFile> DesktopFiles(const DesktopPrograms& programs)
{
    std::vector<DesktopFile> files;
    const std::string mainExec = DesktopExecProgram(programs.plennaSys);
    if (mainExec.empty())
        return files;
    const std::string mainIcon = Resource(":/desktop/PlennaSys.png");
    const std::string driverIcon = Resource(":/desktop/Sabrel.png");
    files.push_back({"mime/packages/" + std::string(kMainId) + ".xml", MimePackage()});
    // " %f" is added after the escaping, so its '%' stays a field code, which the desktop replaces
    // with the file to open. The icon name kMainId matches the PNG listed under apps/ below.
    files.push_back({"applications/" + std::string(kMainId) + ".desktop",
                     Launcher("地図と移動体の管理システム", mainExec + " %f", kMainId, "Education;Geography;",
                              kDocumentMimeType)});
    if (const std::string exec = DesktopExecProgram(programs.sabrel); !exec.empty())
        files.push_back({"applications/" + std::string(kDriverId) + ".desktop",
                         Launcher("GPS/移動体管理ドライバ", exec, kDriverId, "Utility;", {})});
    // This launcher names an icon of the desktop's theme, so no PNG is listed for it.
    if (const std::string exec = DesktopExecProgram(programs.tessari); !exec.empty())
        files.push_back({"applications/" + std::string(kInstallerId) + ".desktop",
                         Launcher("地図分割インストーラ", exec, "system-software-install", "Utility;", {})});
    if (!mainIcon.empty()) {
        files.push_back({kIconFolder + std::string("apps/") + kMainId + ".png", mainIcon});
        // The document icon is looked up by the MIME type with '/' turned into '-', so this name
        // must change together with kDocumentMimeType.
        files.push_back({kIconFolder + std::string("mimetypes/application-x-plennasys-document.png"), mainIcon});
    }
    if (!driverIcon.empty() && !programs.sabrel.empty())
        files.push_back({kIconFolder + std::string("apps/") + kDriverId + ".png", driverIcon});
    return files;
}

DesktopEntriesReport WriteDesktopEntries(const std::string& dataHome, const DesktopPrograms& programs)
{
    DesktopEntriesReport report;
    bool mimeChanged = false;
    bool launchersChanged = false;
    for (const DesktopFile& file : DesktopFiles(programs)) {
        const std::string path = JoinPath(dataHome, file.path);
        if (SameContents(path, file.bytes))
            continue;
        std::error_code ec;
        // The error is not looked at here: if the folder could not be made, the write below fails
        // and the file lands in report.failed.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (!WriteFileAtomic(path, file.bytes)) {
            report.failed.push_back(file.path);
            continue;
        }
        report.written.push_back(file.path);
        // rfind with position 0 tests for a prefix. Icons match neither prefix, so a changed icon
        // alone starts no refresh, and a failed write never gets this far.
        if (file.path.rfind("mime/", 0) == 0)
            mimeChanged = true;
        else if (file.path.rfind("applications/", 0) == 0)
            launchersChanged = true;
    }
    if (programs.plennaSys.empty() || DesktopExecProgram(programs.plennaSys).empty())
        return report;
    // A database that was never built is built too (the tool may have come later).
    const std::string mime = JoinPath(dataHome, "mime");
    const std::string applications = JoinPath(dataHome, "applications");
    // mimeRefreshed stays false when no refresh was needed as well as when the tool failed, so
    // false alone is not an error.
    if (mimeChanged || !Exists(JoinPath(mime, "mime.cache")))
        report.mimeRefreshed = Refresh("update-mime-database", mime);
    if (launchersChanged || !Exists(JoinPath(applications, "mimeinfo.cache")))
        report.launchersRefreshed = Refresh("update-desktop-database", applications);
    return report;
}
