/*
 * Holds settings in memory as sections of name and value pairs and mirrors them to one text file.
 * The constructor loads the file through Parse, which undoes the escapes that Format puts in, so
 * those two must change together. Reads go through Find and touch memory only. Writes change
 * sections_ first and end in Save, which refuses, postpones or rewrites the whole file. Three
 * flags steer it: unreadable_ blocks Save, deferred_ turns it into a mark in dirty_, and
 * FlushWrites ends that state and does the held write.
 */
#include "platform/persist/profile.h"

#include <filesystem>

#include "platform/base/files.h"
#include "platform/base/paths.h"

namespace {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names are UTF-8: only ASCII letters fold (UTF-8 bytes above 0x7F never
// stand for ASCII).
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

// The backslash is escaped whatever alsoEscaped holds, so text that already looks like an escape
// survives: \x41 is written as \x5Cx41, and Unescape gives the four characters back.
std::string Escape(std::string_view text, std::string_view alsoEscaped)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Where char is signed, UTF-8 bytes would be negative and pass for control characters
        // without this cast.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\' || alsoEscaped.find(c) != std::string_view::npos) {
            out += "\\x";
            // High four bits first, then the low four: '=' is 0x3D and becomes \x3D.
            out += digits[u >> 4];
            out += digits[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A backslash that does not begin a full \xHH stays as it is, so a hand-typed value such as
// C:\data reads unchanged. Decoded characters are not scanned again.
std::string Unescape(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The second digit sits at i + 3, so that bound is tested before anything after the
        // backslash is read.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && HexDigit(text[i + 2]) >= 0 &&
            HexDigit(text[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A whole decimal number of 32 bits (a registry double word, signed or not).
bool ParseInt(std::string_view text, int* value)
{
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    // At most ten digits pass, so total cannot exceed 9999999999 and the 64-bit sum never
    // overflows.
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t total = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        total = total * 10 + static_cast<uint64_t>(c - '0');
    }
    if (negative ? total > 0x80000000ull : total > 0xFFFFFFFFull)
        return false;
    // Signed and unsigned spellings meet in the same bits: "-1" and "4294967295" both give
    // 0xFFFFFFFF, which comes back as -1.
    uint32_t bits = static_cast<uint32_t>(negative ? 0 - total : total);
    *value = static_cast<int>(bits);
    return true;
}

}  // namespace

std::string Profile::PathFor(std::string_view maker, std::string_view application)
{
    return JoinPath(JoinPath(WindowsFolder(), maker), std::string(application) + ".ini");
}

Profile::Profile(std::string path) : path_(std::move(path))
{
    // The result is dropped here, but a failed read lives on in unreadable_ and makes later writes
    // return false.
    Load();
}

bool Profile::Load()
{
    sections_.clear();
    unreadable_ = false;
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec))
        return true;
    std::string text;
    if (!ReadWholeFile(path_, &text)) {
        unreadable_ = true;
        return false;
    }
    Parse(text);
    return true;
}

// Replaces everything held, without saving.
void Profile::Parse(std::string_view text)
{
    sections_.clear();
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        std::string_view line = text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        pos = lf == std::string_view::npos ? text.size() : lf + 1;
        // Accepts CRLF files too. A carriage return that belongs to a value is stored as \x0D, so
        // this cannot cut it off.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Tested before '=' is looked for, which is why Format escapes '[' in entry names: an
        // entry "[a" with the value "b]" would otherwise read as a section.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string name = Unescape(line.substr(1, line.size() - 2));
            // A section that appears twice continues the first one. The pointer leads into
            // sections_, so it is taken afresh after push_back, which may move the elements.
            current = nullptr;
            for (Section& s : sections_) {
                if (SameName(s.name, name))
                    current = &s;
            }
            if (!current) {
                sections_.push_back({std::move(name), {}});
                current = &sections_.back();
            }
            continue;
        }
        size_t eq = line.find('=');
        // Entries ahead of the first section and lines with an empty name are dropped.
        if (!current || eq == std::string_view::npos || eq == 0)
            continue;
        std::string entry = Unescape(line.substr(0, eq));
        std::string value = Unescape(line.substr(eq + 1));
        bool replaced = false;
        // The later of two entries with the same name wins, but keeps the place and spelling of
        // the first.
        for (auto& [name, old] : current->entries) {
            if (SameName(name, entry)) {
                old = value;
                replaced = true;
            }
        }
        if (!replaced)
            current->entries.emplace_back(std::move(entry), std::move(value));
    }
}

std::string Profile::Format() const
{
    std::string out;
    for (const Section& s : sections_) {
        // A section without entries leaves no trace in the file and is gone after the next load.
        if (s.entries.empty())
            continue;
        out += "[" + Escape(s.name, "") + "]\n";
        for (const auto& [name, value] : s.entries)
            out += Escape(name, "=[") + "=" + Escape(value, "") + "\n";
        out += "\n";
    }
    return out;
}

bool Profile::FlushWrites()
{
    // Must be cleared before Save runs, or Save would only set dirty_ again and write nothing.
    deferred_ = false;
    if (!dirty_)
        return true;
    dirty_ = false;
    return Save();
}

bool Profile::Save()
{
    // Comes before the deferral test, so a write to an unreadable profile fails at once rather
    // than at the flush.
    if (unreadable_)
        return false;
    if (deferred_) {
        dirty_ = true;
        return true;
    }
    std::error_code ec;
    // The maker's folder may not exist before the first write. The error code is not looked at;
    // the result is that of the file write alone.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    return WriteFileAtomic(path_, Format());
}

// The pointer leads into sections_ and holds only until the next write, delete or load.
const std::string* Profile::Find(std::string_view section, std::string_view entry) const
{
    for (const Section& s : sections_) {
        if (!SameName(s.name, section))
            continue;
        for (const auto& [name, value] : s.entries) {
            if (SameName(name, entry))
                return &value;
        }
    }
    return nullptr;
}

// Text that is present but not a number in range counts as missing: "12a" gives defaultValue.
int Profile::GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const
{
    const std::string* text = Find(section, entry);
    int value = defaultValue;
    if (text && ParseInt(*text, &value))
        return value;
    return defaultValue;
}

std::string Profile::GetProfileString(std::string_view section, std::string_view entry,
                                      std::string_view defaultValue) const
{
    const std::string* text = Find(section, entry);
    return text ? *text : std::string(defaultValue);
}

bool Profile::WriteProfileInt(std::string_view section, std::string_view entry, int value)
{
    return WriteProfileString(section, entry, std::to_string(value));
}

bool Profile::WriteProfileString(std::string_view section, std::string_view entry, std::string_view value)
{
    // An empty entry name could not be read back, since Parse skips a line that starts with '='.
    if (unreadable_ || section.empty() || entry.empty())
        return false;
    Section* target = nullptr;
    for (Section& s : sections_) {
        if (SameName(s.name, section))
            target = &s;
    }
    if (!target) {
        sections_.push_back({std::string(section), {}});
        target = &sections_.back();
    }
    bool found = false;
    for (auto& [name, old] : target->entries) {
        if (SameName(name, entry)) {
            old = value;
            found = true;
        }
    }
    if (!found)
        target->entries.emplace_back(std::string(entry), std::string(value));
    // The new value is already held at this point, so it stays readable even when the file write
    // fails.
    return Save();
}

bool Profile::DeleteProfileSection(std::string_view section)
{
    if (unreadable_)
        return false;
    // Deleting a section that does not exist still saves and can return true.
    std::erase_if(sections_, [&](const Section& s) { return SameName(s.name, section); });
    return Save();
}
