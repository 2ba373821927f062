/*
 * Finds the program-wide files below the program folder and guards their loading. The style file
 * is judged by its type and size before it is read, the folder history by what lies on disk once
 * its load has given no entries. A file that fails its test is set aside and the table reset, so
 * the caller can go on after a false result too. The cleanup of temporary files goes through the
 * same folders with a fixed list of target names for each.
 */
#include "shell/programfiles.h"

#include <sys/stat.h>

#include "mapengine/pathhistory.h"
#include "mapengine/styletable.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/staletemp.h"

#include <initializer_list>
#include <string_view>

std::string ProgramFilePath(const std::string& programFolder, const std::string& relative)
{
    return ResolvePathNoCase(JoinPath(programFolder, relative));
}

std::string StyleFilePath(const std::string& programFolder)
{
    return ProgramFilePath(programFolder, "Shared/標準.sty");
}

bool LoadStyleFile(CStyleTable& table, const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    // 38 records of 188 bytes make 7144; a file of 7143 or 7145 bytes is set aside unread.
    const auto expected = static_cast<off_t>(CStyleTable::kEntryCount * CStyleTable::kFileRecordSize);
    if (!S_ISREG(st.st_mode) || st.st_size != expected) {
        SetAsideDamagedFile(path);
        table.SetDefaults();
        return false;
    }
    return table.Load(path);
}

bool LoadFolderHistory(CPathHistory& history)
{
    const std::string path = CPathHistory::HistoryFilePath();
    history.Load();
    // The load is judged by the entries it left; the file is read a second time only when there
    // are none.
    if (history.GetCount() > 0)
        return true;
    // An empty history is its u32 count 0; anything else that gave no entries
    // did not read to its end.
    std::string bytes;
    // A file that cannot be read counts as no history, not as damage, so nothing is renamed.
    if (!ReadWholeFile(path, &bytes))
        return true;
    // Exactly four zero bytes pass; five would not.
    if (bytes == std::string(4, '\0'))
        return true;
    SetAsideDamagedFile(path);
    history.RemoveAll();
    return false;
}

void RemoveStaleProgramTemps(const std::string& programFolder, const std::string& profilePath)
{
    const auto clean = [](const std::string& folder, std::initializer_list<std::string_view> names) {
        RemoveStaleTempFiles(folder, [&](std::string_view target) {
            for (std::string_view name : names)
                if (target == name)
                    return true;
            return false;
        });
    };
    // For "/a/b.ini" the folder is "/a" and its one target "b.ini"; a path without a slash is
    // skipped.
    const size_t slash = profilePath.rfind('/');
    if (slash != std::string::npos)
        clean(profilePath.substr(0, slash), {std::string_view(profilePath).substr(slash + 1)});
    clean(programFolder, {"History.dat"});
    clean(ProgramFilePath(programFolder, "Shared"), {"標準.sty", "GroupDef.dat", "IconLib.dlm", "IconLib.dlj"});
    clean(ProgramFilePath(programFolder, "Custom"), {"global.dat"});
}
