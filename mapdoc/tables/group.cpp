/*
 * Keeps the groups in three parallel vectors (names, levels, flags) that share the entry index, so
 * whatever adds or removes an entry must do it in all three. The getters never fail: they fall
 * back to the standard entry, then to constants. Serialize packs level and flags into one word per
 * entry.
 */
#include "mapdoc/tables/group.h"

#include "platform/text/cp932.h"

IMPLEMENT_SERIAL(CGroup, CObject, 0)

CGroup theGroupTable;

namespace {

bool Valid(int entry, int count) { return entry >= 0 && entry < count; }

}  // namespace

uint8_t CGroup::GetFlags(int entry) const
{
    if (Valid(entry, GetCount()))
        return m_flags[entry];
    return Valid(kStandardEntry, GetCount()) ? m_flags[kStandardEntry] : uint8_t(kAll);
}

int CGroup::GetLevel(int entry) const
{
    if (Valid(entry, GetCount()))
        return m_levels[entry] & 0xFF;
    return Valid(kStandardEntry, GetCount()) ? (m_levels[kStandardEntry] & 0xFF) : 1;
}

std::string CGroup::GetName(int entry) const
{
    if (Valid(entry, GetCount()))
        return m_names[entry];
    return Valid(kStandardEntry, GetCount()) ? m_names[kStandardEntry] : CP932("標準");
}

int CGroup::EntryOf(int groupNumber) const
{
    // The last group number is count - 2, since entry 0 has none: with 4 entries, group 2 gives
    // entry 3 and group 3 falls back to entry 1.
    if (groupNumber >= 0 && groupNumber < GetCount() - 1)
        return groupNumber + 1;
    return kStandardEntry;
}

int CGroup::SetCurrent(int groupNumber)
{
    const int previous = m_current;
    if (groupNumber >= 0 && groupNumber < GetCount()) {
        if (groupNumber != m_current)
            m_modified = true;
        m_current = groupNumber;
    }
    return previous;
}

int CGroup::FindName(const std::string& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_names[i] == name)
            return i;
    return -1;
}

// When the name is already there, its level and flags stay as they are and the passed ones are
// dropped.
int CGroup::AddGroup(const std::string& name, int level, uint8_t flags)
{
    const int found = FindName(name);
    if (found >= 0)
        return found;
    m_names.push_back(name);
    m_levels.push_back(static_cast<uint16_t>(level & 0xFF));
    m_flags.push_back(flags);
    m_modified = true;
    return GetCount() - 1;
}

int CGroup::SetFlagsByName(const std::string& name, uint8_t flags)
{
    const int found = FindName(name);
    if (found >= 0)
        m_flags[found] = flags;
    return found;
}

// The current group number is left alone; SetDefaults and loading set it themselves.
void CGroup::RemoveAll()
{
    m_names.clear();
    m_levels.clear();
    m_flags.clear();
    m_modified = true;
}

void CGroup::SetDefaults()
{
    RemoveAll();
    AddGroup(CP932("全て表示"), 1, kAll);
    AddGroup(CP932("標準"), 1, kAll);
    m_current = 0;
    // Comes last because RemoveAll and AddGroup both set the flag.
    m_modified = false;
}

void CGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_current;
        CStringArray names;
        for (const std::string& name : m_names)
            names.Add(name);
        names.Serialize(ar);
        CWordArray words;
        for (int i = 0; i < GetCount(); ++i) {
            m_levels[i] &= 0xFF;
            // Level 1 with all flags is stored as 0x0001, and level 1 with flags 0x1F as 0xE001.
            // The complement makes a zero high byte mean that everything is allowed.
            words.Add(static_cast<uint16_t>(m_levels[i] | (static_cast<uint8_t>(~m_flags[i]) << 8)));
        }
        words.Serialize(ar);
    } else {
        // The archive is read into locals in the order it was written; the members change only
        // afterwards, so an exception while reading leaves the old table whole.
        int32_t current = 0;
        ar >> current;
        CStringArray names;
        names.Serialize(ar);
        CWordArray words;
        words.Serialize(ar);
        const size_t count = std::min(names.Items().size(), words.Items().size());
        m_current = current;
        m_names.assign(names.Items().begin(), names.Items().begin() + count);
        m_levels.clear();
        m_flags.clear();
        for (size_t i = 0; i < count; ++i) {
            const uint16_t word = words.Items()[i];
            m_levels.push_back(word & 0xFF);
            m_flags.push_back(static_cast<uint8_t>(~(word >> 8)));
        }
    }
    m_modified = false;
}
