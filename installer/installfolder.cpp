#include "installer/installfolder.h"

#include "platform/base/paths.h"
#include "platform/text/cp932.h"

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
