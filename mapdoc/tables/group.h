#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/persist/archive.h"
#include "platform/persist/collections.h"

// The program-wide table of custom-information groups. Entry 0 is "全て表示"
// (no group, a list filter), entry 1 "標準" (group 0); entry e >= 1 is group
// number e - 1, so an object of group g looks up entry g + 1.
class CGroup : public CObject {
    DECLARE_SERIAL(CGroup)

public:
    enum : uint8_t {
        kAdd = 0x01,
        kDelete = 0x02,
        kMove = 0x04,
        kEdit = 0x08,
        kVisible = 0x10,
        kAll = 0xFF,  // the created entries carry 0xE0 beside the five bits
    };
    static constexpr int kAllEntry = 0;
    static constexpr int kStandardEntry = 1;

    // An entry outside the table reads as the standard entry (all flags,
    // level 1, "標準" when even that is missing).
    uint8_t GetFlags(int entry) const;
    int GetLevel(int entry) const;
    std::string GetName(int entry) const;
    // The entry an object of that group number uses: number + 1, or the
    // standard entry when the number names no entry (the object keeps it).
    int EntryOf(int groupNumber) const;

    // A number outside 0 to count - 1 (-1) changes nothing: the getter.
    int SetCurrent(int groupNumber);
    int GetCurrent() const { return m_current; }
    // An existing name (exact) returns its entry; else appends. Marks modified.
    int AddGroup(const std::string& name, int level, uint8_t flags);
    // The entry of that exact name with its flags set, or -1. Not a modification.
    int SetFlagsByName(const std::string& name, uint8_t flags);
    // The entry of that exact name, or -1.
    int FindName(const std::string& name) const;
    void RemoveAll();
    // Emptied, then "全て表示" and "標準" (level 1, all flags), group 0 current, not modified.
    void SetDefaults();

    int GetCount() const { return static_cast<int>(m_names.size()); }
    void SetModified(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }

    // Current group, names, then words of level (low byte) and complemented
    // flags (high byte). A file whose arrays differ in length keeps the shorter.
    void Serialize(CArchive& ar) override;

private:
    bool m_modified = false;
    int32_t m_current = 0;
    std::vector<uint16_t> m_levels;
    std::vector<std::string> m_names;
    std::vector<uint8_t> m_flags;
};

extern CGroup theGroupTable;
