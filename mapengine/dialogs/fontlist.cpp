/*
 * Keeps the installed font faces and hands out fonts made from them, creating a font only when the
 * cache has no match. SelectFont remembers the font it displaced and RestoreFont puts it back, so
 * the two must be paired: a second SelectFont in between would overwrite the remembered one.
 * BeginEnum and GetNextFaceName walk the same list through one shared position.
 */
#include "mapengine/dialogs/fontlist.h"

#include <cstring>

#include "platform/draw/dc.h"

CFontList theFontList;

void CFontList::Enumerate() { SetFaces(EnumFontFaces()); }

void CFontList::SetFaces(std::vector<LOGFONT> faces)
{
    m_faces = std::move(faces);
    m_enumIndex = 0;
}

LOGFONT* CFontList::Find(const std::string& cp932Face)
{
    for (LOGFONT& f : m_faces)
        if (GetFaceName(f) == cp932Face)
            return &f;
    return nullptr;
}

const LOGFONT* CFontList::FindByFaceName(const std::string& cp932Face) const
{
    // Find changes nothing, so the cast is harmless; the entry's height, width and escapement may
    // be those set by an earlier SelectFont.
    return const_cast<CFontList*>(this)->Find(cp932Face);
}

CFont* CFontList::SelectFont(CDC* dc, const std::string& cp932Face, int size10, bool vertical)
{
    LOGFONT* face = vertical ? Find("@" + cp932Face) : nullptr;
    if (!face)
        face = Find(cp932Face);
    m_pSelectedFont = nullptr;
    if (!face || !dc)
        return nullptr;
    // 720 is 72 points per inch times ten: 10.5 points at 96 dpi gives 96 x 105 / 720 = 14. The
    // negative sign asks for character height instead of cell height.
    face->lfHeight = -(dc->GetDeviceCaps(LOGPIXELSY) * size10 / 720);
    face->lfWidth = 0;
    face->lfEscapement = vertical ? -900 : 0;
    CFont* font = nullptr;
    for (const auto& cached : m_cache) {
        LOGFONT lf;
        cached->GetLogFont(&lf);
        if (lf.lfHeight == face->lfHeight && lf.lfEscapement == face->lfEscapement &&
            std::strncmp(lf.lfFaceName, face->lfFaceName, LF_FACESIZE) == 0) {
            font = cached.get();
            break;
        }
    }
    if (!font) {
        auto created = std::make_unique<CFont>();
        if (!created->CreateFontIndirect(face))
            return nullptr;
        font = created.get();
        // Growing the vector moves only the owning pointers, so fonts handed out earlier stay
        // where they are.
        m_cache.push_back(std::move(created));
    }
    m_pOldFont = dc->SelectObject(font);
    m_pSelectedFont = font;
    return font;
}

void CFontList::RestoreFont(CDC* dc)
{
    if (m_pSelectedFont && m_pOldFont && dc)
        dc->SelectObject(m_pOldFont);
    m_pSelectedFont = nullptr;
    m_pOldFont = nullptr;
}

CSize CFontList::GetTextExtent(CDC* dc, const std::string& text) const
{
    if (!dc)
        return {};
    return dc->GetTextExtent(text.empty() ? std::string("A") : text);
}

bool CFontList::BeginEnum()
{
    m_enumIndex = 0;
    return !m_faces.empty();
}

bool CFontList::GetNextFaceName(std::string* cp932Face)
{
    if (m_enumIndex >= m_faces.size())
        return false;
    if (cp932Face)
        *cp932Face = GetFaceName(m_faces[m_enumIndex]);
    ++m_enumIndex;
    return true;
}
