#pragma once
#include "platform/draw/gdiobject.h"

#include <QFont>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int LF_FACESIZE = 32;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t SHIFTJIS_CHARSET = 128;

// The font record as the programs store it (60 bytes, little-endian i32s).
// lfFaceName holds CP932 bytes, NUL-terminated. lfHeight < 0 is the character
// height in pixels, > 0 the cell height, 0 a default size. lfEscapement is in
// tenths of a degree counter-clockwise; -900 makes text run downward.
struct LOGFONT {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
static_assert(sizeof(LOGFONT) == 60, "LOGFONT is stored byte for byte");

// Copies a CP932 face name into lfFaceName, cut at a character boundary.
void SetFaceName(LOGFONT& font, const std::string& cp932Face);
std::string GetFaceName(const LOGFONT& font);

// What a created font draws with. The face names the programs store (the
// Windows Japanese faces, with or without a leading "@") resolve to the IPA
// faces here only; the LOGFONT keeps the stored name.
struct ResolvedFont {
    LOGFONT logFont;
    QFont qfont;
    // An "@" face: full-width characters stand upright in text that runs
    // downward; half-width ones lie along the run.
    bool verticalFace = false;
};

class CFont : public CGdiObject {
public:
    CFont() = default;

    bool CreateFontIndirect(const LOGFONT* logFont);
    // Size in tenths of a point at the context's vertical resolution (96 when
    // null), rounded to the nearest pixel.
    bool CreatePointFont(int pointSize10, const std::string& cp932Face, class CDC* dc = nullptr);

    Kind GetKind() const override { return Kind::Font; }
    bool IsCreated() const override { return m_font != nullptr; }
    void DeleteObject() override { m_font.reset(); }

    int GetLogFont(LOGFONT* logFont) const;
    const std::shared_ptr<const ResolvedFont>& Resolved() const { return m_font; }

private:
    std::shared_ptr<const ResolvedFont> m_font;
};

// The family Qt uses for a stored face name (CP932), "@" stripped.
QString ResolveFaceName(const std::string& cp932Face);
std::shared_ptr<const ResolvedFont> ResolveFont(const LOGFONT& logFont);

// The installed scalable faces as the system would list them: the four
// Windows Japanese faces (standing for the IPA faces) and their "@" forms,
// then every other scalable family. Weight 400, character set 1, height 0.
std::vector<LOGFONT> EnumFontFaces();
