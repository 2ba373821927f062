/*
 * Starts a new document with no picture held and the installer's title, and opens overview
 * pictures on request.
 */
#include "installer/ui/tessaridoc.h"

#include "platform/text/cp932.h"

bool CTessariDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    overview_.Release();
    SetTitle(CP932("ﾍﾞｸﾄﾙ図分割ｲﾝｽﾄｰﾗ V1.05"));
    return true;
}

bool CTessariDoc::OpenOverviewBitmap(const std::string& path) { return overview_.Open(path); }
