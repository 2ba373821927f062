#include "mapdoc/iconopen.h"

#include "platform/base/paths.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

void OpenRelatedFile(const std::string& relatedFile)
{
    UiServices& ui = TheUiServices();
    const std::string utf8 = Cp932ToUtf8(relatedFile);
    if (IsWebAddress(utf8)) {
        DesktopOpenRequest request{utf8, true, false};
        if (!ui.OpenWithDesktop(request)) {
            request.inBrowser = true;
            ui.OpenWithDesktop(request);
        }
        return;
    }
    const std::string path = StoredToNativePath(relatedFile);
    if (WouldRunWhenOpened(path)) {
        AfxMessageBox(CP932("関連ﾌｧｲﾙはﾌﾟﾛｸﾞﾗﾑとして実行されるため開けません。\n") + relatedFile, MB_ICONSTOP);
        return;
    }
    ui.OpenWithDesktop(DesktopOpenRequest{path, false, false});
}
