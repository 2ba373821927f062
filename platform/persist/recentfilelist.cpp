/*
 * Keeps a fixed number of path slots in memory, with unused ones empty, and copies them to and
 * from a ProfileStore. Add and Remove change memory only; nothing is stored until WriteList is
 * called.
 */
#include "platform/persist/recentfilelist.h"

namespace {

bool SamePathNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

// At least one slot is made, because Add stores into names_[0] without a check.
CRecentFileList::CRecentFileList(int size, std::string section, std::string entryPrefix)
    : section_(std::move(section)), entryPrefix_(std::move(entryPrefix)), names_(size > 0 ? size : 1)
{
}

const std::string& CRecentFileList::operator[](int index) const
{
    // The return type is a reference, so the empty answer needs an object that outlives the call.
    static const std::string none;
    return index >= 0 && index < GetSize() ? names_[index] : none;
}

void CRecentFileList::Add(std::string_view path)
{
    if (path.empty())
        return;
    int at = 0;
    // Stops at the last slot even without a match, so that slot is the one overwritten. With A, B,
    // C, D, adding "c" stops at 2 and gives c, A, B, D; adding E gives E, A, B, C.
    while (at < GetSize() - 1 && !SamePathNoCase(names_[at], path))
        ++at;
    for (; at > 0; --at)
        names_[at] = names_[at - 1];
    names_[0] = std::string(path);
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    names_.erase(names_.begin() + index);
    // Refills the end so the list keeps its size.
    names_.emplace_back();
}

void CRecentFileList::ReadList(const ProfileStore& store)
{
    // Slots count from 0 and entry names from 1. A missing entry reads as empty and so clears its
    // slot.
    for (int i = 0; i < GetSize(); ++i)
        names_[i] = store.GetProfileString(section_, entryPrefix_ + std::to_string(i + 1), "");
}

bool CRecentFileList::WriteList(ProfileStore& store) const
{
    // Deleting first removes entries whose slots have since become empty, as the loop writes only
    // the filled ones.
    bool ok = store.DeleteProfileSection(section_);
    for (int i = 0; i < GetSize(); ++i) {
        if (!names_[i].empty())
            ok = store.WriteProfileString(section_, entryPrefix_ + std::to_string(i + 1), names_[i]) && ok;
    }
    return ok;
}
