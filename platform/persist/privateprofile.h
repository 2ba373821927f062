#pragma once

// Windows private-profile (INI) files: CP932 text, CR LF lines.
// - "[section]" lines start sections; "key=value" lines belong to the last one;
//   lines starting with ';' are comments; a line without '=' is a key with an
//   empty value.
// - Section and key names are compared without regard to case (stepping over
//   double-byte characters); the first matching section and, in it, the first
//   matching key win.
// - Values are trimmed of blanks and lose one pair of matching quotes.
// - Integers are read as the Windows call reads them: an empty value gives
//   the default; otherwise optional sign and decimal digits up to the first
//   other character, wrapping at 32 bits (no digits: 0).
// - A write changes that one line and keeps every other byte; a missing key
//   goes after the last line of its section, a missing section at the end.
//   The file is created on first write and always rewritten atomically.

#include <optional>
#include <string>
#include <string_view>

#include "platform/persist/profilestore.h"

// Rules over an INI file's text.
std::optional<std::string> FindPrivateProfileValue(std::string_view text, std::string_view section,
                                                   std::string_view key);
// Null when section, key or value cannot be stored (line breaks, a ']' in a
// section name, a '=' in a key, an empty name).
std::optional<std::string> SetPrivateProfileValue(std::string_view text, std::string_view section,
                                                  std::string_view key, std::string_view value);
// The text without the first matching section (its header and its lines).
std::string RemovePrivateProfileSection(std::string_view text, std::string_view section);
// The integer reading of the Windows call on a found value.
unsigned PrivateProfileIntFromValue(std::string_view value, int defaultValue);

// The Windows calls on a file (a native path). The returned text holds at
// most bufferSize - 1 bytes, as the caller's buffer would, and never ends
// inside a double-byte character; a missing key gives the default without
// its trailing blanks.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::string& path, size_t bufferSize = 4096);
unsigned GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                              const std::string& path);
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path);
bool DeletePrivateProfileSection(std::string_view section, const std::string& path);

// The framework's profile of an application without a registry key: an INI
// file ("<program>.INI" in the Windows folder).
class PrivateProfile : public ProfileStore {
public:
    explicit PrivateProfile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const override;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue = {}) const override;
    bool WriteProfileInt(std::string_view section, std::string_view entry, int value) override;
    bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) override;
    bool DeleteProfileSection(std::string_view section) override;

private:
    std::string path_;
};
