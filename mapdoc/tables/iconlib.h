#pragma once
#include <string>
#include <vector>

#include "mapdoc/tables/iconrecord.h"
#include "platform/persist/archive.h"

// The program-wide icon library: icons by number in the order added; 0 to 15
// are the standard set. Its archive form is the icon count (int32) and one
// record per icon (iconrecord.h).
class CIconLib : public CObject {
    DECLARE_SERIAL(CIconLib)

public:
    // Appends the icon as the next number; the new count. A null icon adds nothing (0).
    int Add(const CIcon& icon);
    // Appends a record as it is (its picture already derived).
    int Add(const CIconRecord& record);
    // An ".ico" file through our reader (icofile.h); 0 when it does not load.
    int AddFromFile(const std::string& path);
    // Null for a number below 0 or not below the count.
    const CIcon* GetIcon(int number) const;
    const CIconRecord* GetRecord(int number) const;
    int GetCount() const { return static_cast<int>(m_icons.size()); }
    void RemoveAll();

    void SetModified(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }

    // Loading appends to what the library holds; a damaged record raises
    // CArchiveException and leaves the icons read before it.
    void Serialize(CArchive& ar) override;

private:
    bool m_modified = false;
    std::vector<CIconRecord> m_icons;
};

extern CIconLib theIconLib;

// The standard icons of an edition (icon resources 252 to 269, or 380 to 424
// in edition 2), drawn by tools/customicons.
constexpr int kStandardIconsFirst = 252, kStandardIconsCount = 18;
constexpr int kStandardIconsFirst2 = 380, kStandardIconsCount2 = 45;
CIcon LoadCustomIconResource(int resourceId);
// Appends the edition's standard set in resource order.
void AddStandardIcons(CIconLib& library, int edition);
