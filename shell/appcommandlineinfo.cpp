/*
 * Picks the program's own words out of the command line and leaves the remaining ones to the base
 * class, after turning local file URLs into plain paths.
 */
#include "shell/appcommandlineinfo.h"

#include "platform/base/numbers.h"
#include "platform/text/mbcs.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <string>

namespace {

// A local file:// URL as its path (percent escapes decoded byte for byte);
// anything else unchanged.
std::string LocalPathOfUrl(std::string_view word)
{
    if (word.size() < 5 || !MbcsEqualNoCase(word.substr(0, 5), "file:"))
        return std::string(word);
    const QUrl url(QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile() || !(url.host().isEmpty() || url.host() == "localhost"))
        return std::string(word);
    // Decoding works on bytes, so a name that is not valid UTF-8 survives: %83%5C becomes exactly
    // 0x83 0x5C.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return path.isEmpty() ? std::string(word) : path.toStdString();
}

}  // namespace

void CAppCommandLineInfo::ParseParam(std::string_view word, bool flag, bool last)
{
    if (!flag) {
        const std::string path = LocalPathOfUrl(word);
        if (path != word) {
            CCommandLineInfo::ParseParam(path, flag, last);
            return;
        }
    }
    const std::string upper = MbcsUpper(word);
    // The flag is not consulted, so these words work in any letter case, with or without a switch
    // character.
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
        // "imcache=max" gives -1, which AboutCachePages reads as no limit; "IMCACHE=20" gives 20.
        m_nCachePages = rest == "MAX" ? -1 : CAtoi(rest);
    }
    CCommandLineInfo::ParseParam(word, flag, last);
}
