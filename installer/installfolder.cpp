/*
 * Settles where map sets are installed, what the file dialog proposes, and which leftovers are
 * cleared from that folder at start.
 */
#include "installer/installfolder.h"

#include <cctype>
#include <string_view>

#include "platform/base/fileset.h"
#include "platform/base/paths.h"
#include "platform/base/staletemp.h"
#include "platform/text/cp932.h"

namespace {

// The names the writer gives files: a set's five files and its marker.
bool IsInstallerFileName(std::string_view name)
{
    for (std::string_view ext : {".md", ".md1", ".md2", ".mix", ".rxf", ".commit"}) {
        // A name that is nothing but an extension, such as ".mix", does not count. The comparison
        // ignores case, so "A.RXF" matches.
        if (name.size() <= ext.size())
            continue;
        const std::string_view tail = name.substr(name.size() - ext.size());
        bool same = true;
        for (size_t i = 0; i < ext.size(); ++i)
            same = same && std::tolower(static_cast<unsigned char>(tail[i])) == ext[i];
        if (same)
            return true;
    }
    return false;
}

}  // namespace

std::string InstallMapFolder() { return ResolvePathNoCase(JoinPath(ProgramFolder(), "Map")); }

FileDialogRequest InstallFileDialog(const std::string& folder)
{
    FileDialogRequest r;
    r.open = true;
    r.defaultExt = "RXF";
    r.initialName = JoinPath(folder, "ﾍﾞｸﾄﾙ.RXF");
    r.filter = CP932("地図定義ﾌｧｲﾙ (*.RXF) | *.RXF||");
    r.flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_LONGNAMES;
    return r;
}

void TidyInstallFolder(const std::string& folder)
{
    // Recovery must run first: an interrupted set may still need its written files, which the
    // removal of stale temporary files could otherwise take away.
    RecoverFileSets(folder);
    RemoveStaleTempFiles(folder, IsInstallerFileName);
}
