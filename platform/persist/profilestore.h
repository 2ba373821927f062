#pragma once

// What the application's profile functions need of a settings store. The
// main program's registry profile (profile.h) and a private INI file
// (privateprofile.h) both offer it; texts are in the store's own encoding
// (UTF-8 for the profile, CP932 for INI files).

#include <string>
#include <string_view>

class ProfileStore {
public:
    virtual ~ProfileStore() = default;

    virtual int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const = 0;
    virtual std::string GetProfileString(std::string_view section, std::string_view entry,
                                         std::string_view defaultValue = {}) const = 0;
    // False when the value could not be stored.
    virtual bool WriteProfileInt(std::string_view section, std::string_view entry, int value) = 0;
    virtual bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) = 0;
    virtual bool DeleteProfileSection(std::string_view section) = 0;
};
