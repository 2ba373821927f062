#pragma once

// The framework's recent-file list: the newest first, entries "File1" to
// "File<n>" in the section "Recent File List" of the application's profile.

#include <string>
#include <string_view>
#include <vector>

#include "platform/persist/profilestore.h"

class CRecentFileList {
public:
    explicit CRecentFileList(int size = 4, std::string section = "Recent File List", std::string entryPrefix = "File");

    int GetSize() const { return static_cast<int>(names_.size()); }
    // Empty for an unused place or an index outside the list.
    const std::string& operator[](int index) const;

    // Puts path first; an entry naming the same file (without regard to
    // ASCII case) moves up, otherwise the oldest entry drops out.
    void Add(std::string_view path);
    void Remove(int index);

    void ReadList(const ProfileStore& store);
    // Replaces the section with the entries in use.
    bool WriteList(ProfileStore& store) const;

private:
    std::string section_;
    std::string entryPrefix_;
    std::vector<std::string> names_;
};
