#include "shell/appcommandlineinfo.h"

#include "platform/base/numbers.h"
#include "platform/text/mbcs.h"

void CAppCommandLineInfo::ParseParam(std::string_view word, bool flag, bool last)
{
    const std::string upper = MbcsUpper(word);
    if (upper == "EXTMAPDRAW") {
        m_bExtMapDraw = 1;
        return;
    }
    if (upper == "MAKESPEG") {
        m_bMakeSpeg = 1;
        return;
    }
    if (upper == "VELMO") {
        m_bCustomer = 1;
        return;
    }
    if (upper.compare(0, 8, "IMCACHE=") == 0) {
        std::string_view rest = std::string_view(upper).substr(8);
        m_nCachePages = rest == "MAX" ? -1 : CAtoi(rest);
    }
    CCommandLineInfo::ParseParam(word, flag, last);
}
