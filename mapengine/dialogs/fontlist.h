#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/draw/font.h"

class CDC;

// The program-wide list of installed non-raster faces with a cache of the
// fonts created from them. A font is selected into a context by face, size in
// tenths of a point and orientation (the "@" face when there is one, else the
// face turned by -900). The list keeps no pointer to a context: restoring and
// measuring take the context the font was selected into.
class CFontList {
public:
    // The installed faces (EnumFontFaces).
    void Enumerate();
    // The faces given instead (tests, a fixed list).
    void SetFaces(std::vector<LOGFONT> faces);
    int GetFaceCount() const { return static_cast<int>(m_faces.size()); }

    // Selects the font into dc; null (and dc unchanged) when the face is not
    // in the list.
    CFont* SelectFont(CDC* dc, const std::string& cp932Face, int size10, bool vertical);
    // Selects the previous font back into dc, the context of the last SelectFont.
    void RestoreFont(CDC* dc);
    // The extent of the text in dc; an empty text is measured as "A".
    CSize GetTextExtent(CDC* dc, const std::string& text) const;

    bool BeginEnum();
    bool GetNextFaceName(std::string* cp932Face);
    // Exact, case-sensitive; null when missing.
    const LOGFONT* FindByFaceName(const std::string& cp932Face) const;

    int CachedCount() const { return static_cast<int>(m_cache.size()); }
    CFont* SelectedFont() const { return m_pSelectedFont; }

private:
    LOGFONT* Find(const std::string& cp932Face);

    std::vector<LOGFONT> m_faces;
    CFont* m_pSelectedFont = nullptr;
    CFont* m_pOldFont = nullptr;
    std::vector<std::unique_ptr<CFont>> m_cache;
    size_t m_enumIndex = 0;
};

extern CFontList theFontList;
