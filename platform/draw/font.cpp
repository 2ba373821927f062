/*
 * Turns LOGFONT records into Qt fonts and lists the installed faces in the same record form. Names
 * stay CP932 bytes inside the record, and ResolveFaceName maps them to a Qt family through one
 * alias table. Both create calls of CFont end in ResolveFont; its const result is replaced, not
 * edited, so a holder of the earlier shared pointer keeps its font. EnumFontFaces walks the same
 * table, so the names it lists can be resolved again.
 */
#include "platform/draw/font.h"

#include "platform/base/numbers.h"
#include "platform/draw/dc.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct FaceAlias {
    // Held by reference, so the string must live as long as the static table.
    const std::string& windowsFace;
    const char* family;
};

const std::vector<FaceAlias>& Aliases()
{
    static const std::vector<FaceAlias> aliases = {
        {CP932("ＭＳ ゴシック"), "IPAGothic"},
        {CP932("ＭＳ Ｐゴシック"), "IPAPGothic"},
        {CP932("ＭＳ 明朝"), "IPAMincho"},
        {CP932("ＭＳ Ｐ明朝"), "IPAPMincho"},
    };
    return aliases;
}

// Pixel sizes beyond this come only from damaged records.
constexpr int kMaxPixelSize = 4096;
constexpr int kDefaultCellHeight = 16;

// Measures the face at 100 pixels and scales from that. If ascent plus descent is 120 there, a
// cell of 16 gives 1600 / 120 + 0.5, cut to 13.
int EmForCellHeight(const QFont& font, int cellHeight)
{
    QFont probe(font);
    probe.setPixelSize(100);
    QFontMetricsF metrics(probe);
    const qreal cell = metrics.ascent() + metrics.descent();
    // A face without usable metrics would divide by zero; the cell height then serves as the em
    // size.
    if (cell <= 0)
        return cellHeight;
    return std::max(1, static_cast<int>(cellHeight * 100.0 / cell + 0.5));
}

}  // namespace

void SetFaceName(LOGFONT& font, const std::string& cp932Face)
{
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    // At most 31 bytes are copied over 32 zeroed ones, so the name stays NUL-terminated.
    const std::string cut = MbcsCut(cp932Face, LF_FACESIZE - 1);
    std::memcpy(font.lfFaceName, cut.data(), cut.size());
}

std::string GetFaceName(const LOGFONT& font)
{
    // A stored name may fill all 32 bytes without a NUL; the whole field is then the name.
    const char* end = static_cast<const char*>(std::memchr(font.lfFaceName, 0, LF_FACESIZE));
    return std::string(font.lfFaceName, end ? end : font.lfFaceName + LF_FACESIZE);
}

QString ResolveFaceName(const std::string& cp932Face)
{
    // The table holds plain names only, so the "@" must go before the comparison.
    const std::string base = !cp932Face.empty() && cp932Face[0] == '@' ? cp932Face.substr(1) : cp932Face;
    for (const FaceAlias& alias : Aliases()) {
        if (alias.windowsFace == base)
            return QString::fromLatin1(alias.family);
    }
    return Cp932ToQString(base);
}

std::shared_ptr<const ResolvedFont> ResolveFont(const LOGFONT& logFont)
{
    auto resolved = std::make_shared<ResolvedFont>();
    resolved->logFont = logFont;
    const std::string face = GetFaceName(logFont);
    resolved->verticalFace = !face.empty() && face[0] == '@';

    QFont font(ResolveFaceName(face));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setKerning(false);
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    // Weight 0 leaves QFont's own default in place.
    if (logFont.lfWeight > 0)
        font.setWeight(QFont::Weight(std::clamp<int32_t>(logFont.lfWeight, 1, 1000)));
    int pixels;
    // The limit is tested before the sign is changed, because negating the lowest int32_t
    // overflows.
    if (logFont.lfHeight < 0)
        pixels = logFont.lfHeight < -kMaxPixelSize ? kMaxPixelSize : -logFont.lfHeight;
    else
        pixels = EmForCellHeight(font, std::min(logFont.lfHeight == 0 ? kDefaultCellHeight : logFont.lfHeight,
                                                kMaxPixelSize));
    font.setPixelSize(std::clamp(pixels, 1, kMaxPixelSize));
    resolved->qfont = font;
    return resolved;
}

bool CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    if (!logFont)
        return false;
    m_font = ResolveFont(*logFont);
    return true;
}

bool CFont::CreatePointFont(int pointSize10, const std::string& cp932Face, CDC* dc)
{
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    LOGFONT lf;
    // 90 tenths at 96 dpi give 90 * 96 / 720 = 12, stored as -12 so that ResolveFont takes it as a
    // character height.
    lf.lfHeight = -std::abs(MulDiv(pointSize10, dpi, 720));  // rounded, as the class library does
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(lf, cp932Face);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* logFont) const
{
    if (!logFont || !m_font)
        return 0;
    *logFont = m_font->logFont;
    return static_cast<int>(sizeof(LOGFONT));
}

std::vector<LOGFONT> EnumFontFaces()
{
    std::vector<LOGFONT> faces;
    auto add = [&faces](const std::string& face) {
        LOGFONT lf;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        SetFaceName(lf, face);
        faces.push_back(lf);
    };
    for (const FaceAlias& alias : Aliases()) {
        add(alias.windowsFace);
        add(std::string(1, '@').append(alias.windowsFace));
    }
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (!QFontDatabase::isScalable(family) || QFontDatabase::isPrivateFamily(family))
            continue;
        // Alias families are already listed under their Windows names.
        bool alias = false;
        for (const FaceAlias& a : Aliases())
            alias = alias || family == QLatin1String(a.family);
        bool lossless = false;
        // A name that CP932 cannot hold, or that exceeds 31 bytes, would not resolve back to its
        // family; a leading "@" would be taken for the vertical mark.
        const std::string face = Utf8ToCp932(family.toStdString(), &lossless);
        if (alias || !lossless || face.empty() || face.size() >= LF_FACESIZE || face[0] == '@')
            continue;
        add(face);
    }
    return faces;
}
