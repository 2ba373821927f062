#pragma once
#include <string>
#include <string_view>

#include "platform/persist/profilestore.h"

// An INI file's text held in memory: reads and writes follow the rules of
// the private-profile calls, and Commit() rewrites the file once,
// atomically, so that a set of settings written together reaches the disk
// whole or not at all.
class IniBatch : public ProfileStore {
public:
    // Reads the file's text now (a missing file is empty).
    explicit IniBatch(std::string path);

    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const override;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue = {}) const override;
    bool WriteProfileInt(std::string_view section, std::string_view entry, int value) override;
    bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) override;
    bool DeleteProfileSection(std::string_view section) override;

    // Writes the text when it changed; false (the file as it was) when it
    // cannot, or when the file was there but could not be read.
    bool Commit();

private:
    std::string path_;
    std::string text_;
    bool readable_ = true;
    bool changed_ = false;
};
