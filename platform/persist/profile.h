#pragma once

// The main program's registry profile: sections of named integers and
// strings, as the registry held them under the maker and application keys.
// Kept in an INI-style UTF-8 file of our own ("<configuration folder>/
// <maker>/<application>.ini"); a section may be a whole path with '/'.
// Section and entry names are compared without regard to ASCII case, as
// registry keys were. Every write goes to the file at once, atomically,
// except while writes are deferred (shutdown): then the changes are held and
// written by one atomic rewrite.
//
// File form: "[section]" and "entry=value" lines, LF; in names and values a
// backslash, the control characters and (in entry names) '=' and '[' are
// written as "\xHH", so any text reads back as it was written.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/persist/profilestore.h"

class Profile : public ProfileStore {
public:
    static std::string PathFor(std::string_view maker, std::string_view application);

    explicit Profile(std::string path);

    // Reads the file; a missing one is an empty profile. False only for a
    // file that exists but cannot be read (it is then never overwritten).
    bool Load();
    const std::string& Path() const { return path_; }

    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const override;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue = {}) const override;
    bool WriteProfileInt(std::string_view section, std::string_view entry, int value) override;
    bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) override;
    bool DeleteProfileSection(std::string_view section) override;

    // From now on writes change the values held only...
    void DeferWrites() { deferred_ = true; }
    // ...until this writes them, when anything changed, in one rewrite and
    // writes go to the file at once again. False when that write failed (the
    // old file stays; the values are still held).
    bool FlushWrites();
    bool WritesDeferred() const { return deferred_; }

    // The file's text for the values held.
    std::string Format() const;
    // Values from a file's text (lines that are not of the form are skipped).
    void Parse(std::string_view text);

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };

    const std::string* Find(std::string_view section, std::string_view entry) const;
    bool Save();

    std::string path_;
    std::vector<Section> sections_;
    bool unreadable_ = false;
    bool deferred_ = false;
    bool dirty_ = false;  // changed while deferred
};
