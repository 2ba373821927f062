/*
 * Reads and edits INI files as whole texts. A call loads the file through ReadIni, the text
 * functions split it into lines and locate section and key by position, and a write splices the
 * new bytes between slices of the old text before WriteIni replaces the file. Nothing is cached
 * between calls, so each call on a file works from a fresh read. PrivateProfile adds the path and
 * passes its calls on to the same functions.
 */
#include "platform/persist/privateprofile.h"

#include <filesystem>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/text/mbcs.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Blanks are ASCII; no CP932 trail byte equals one, so cutting bytes is safe.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

struct Line {
    size_t begin;  // first byte
    size_t end;    // past the last byte before the line break
    size_t next;   // first byte of the next line
};

enum class Kind { blank, comment, section, key };

// The views point into the text that was parsed, so that text must outlive them.
struct Parsed {
    Kind kind;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
};

// The lines cover the text without gaps, each next being the following begin, which lets callers
// cut and rejoin it exactly. "a=1\r\nb" gives {0, 3, 5} and {5, 6, 6}. A final line break does not
// produce an extra empty line.
std::vector<Line> SplitLines(std::string_view text)
{
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        size_t next = lf == std::string_view::npos ? text.size() : lf + 1;
        size_t end = lf == std::string_view::npos ? text.size() : lf;
        if (end > pos && text[end - 1] == '\r')
            --end;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

Parsed ParseLine(std::string_view line)
{
    std::string_view s = Trim(line);
    if (s.empty())
        return {Kind::blank, {}, {}};
    if (s.front() == ';')
        return {Kind::comment, {}, {}};
    if (s.front() == '[') {
        s.remove_prefix(1);
        // Without a ']' the rest of the line becomes the name; anything after a ']' is ignored.
        size_t close = s.find(']');
        return {Kind::section, Trim(s.substr(0, close)), {}};
    }
    size_t eq = s.find('=');
    if (eq == std::string_view::npos)
        return {Kind::key, s, {}};
    // Only the first '=' separates, so "a=b=c" is key "a" with value "b=c".
    return {Kind::key, Trim(s.substr(0, eq)), Trim(s.substr(eq + 1))};
}

// Where the first matching section lies: its header line and the line past
// its last line (the next header or the end).
struct SectionSpan {
    size_t header = 0;
    size_t stop = 0;
    bool found = false;
};

SectionSpan FindSection(std::string_view text, const std::vector<Line>& lines, std::string_view section)
{
    SectionSpan span;
    for (size_t i = 0; i < lines.size(); ++i) {
        Parsed p = ParseLine(text.substr(lines[i].begin, lines[i].end - lines[i].begin));
        if (p.kind != Kind::section)
            continue;
        // Any later header ends the span, even one with the same name, so keys under a repeated
        // section are not seen.
        if (span.found) {
            span.stop = i;
            return span;
        }
        if (MbcsEqualNoCase(p.name, section)) {
            span.header = i;
            span.found = true;
        }
    }
    span.stop = lines.size();
    return span;
}

std::string_view LineText(std::string_view text, const Line& line)
{
    return text.substr(line.begin, line.end - line.begin);
}

std::string_view Unquote(std::string_view value)
{
    // The size test keeps a value that is a single quote character from matching itself as a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// A missing file reads as empty; false only for a file that is there but
// cannot be read, which a write must then leave alone.
bool ReadIni(const std::string& path, std::string* text)
{
    text->clear();
    auto found = FindPathNoCase(path);
    return !found || ReadWholeFile(*found, text);
}

// For plain reads the failure result is dropped; a missing file gives empty text, and so the
// caller's default.
std::string ReadIni(const std::string& path)
{
    std::string text;
    ReadIni(path, &text);
    return text;
}

bool WriteIni(const std::string& path, const std::string& text)
{
    // An existing file is found without regard to case and replaced under its own spelling, so no
    // second file appears beside it.
    std::string target = FindPathNoCase(path).value_or(ResolvePathNoCase(path));
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    // The error code is not looked at; the result comes from WriteFileAtomic alone.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    return WriteFileAtomic(target, text);
}

}  // namespace

std::optional<std::string> FindPrivateProfileValue(std::string_view text, std::string_view section,
                                                   std::string_view key)
{
    section = Trim(section);
    key = Trim(key);
    std::vector<Line> lines = SplitLines(text);
    SectionSpan span = FindSection(text, lines, section);
    if (!span.found)
        return std::nullopt;
    for (size_t i = span.header + 1; i < span.stop; ++i) {
        Parsed p = ParseLine(LineText(text, lines[i]));
        if (p.kind == Kind::key && MbcsEqualNoCase(p.name, key))
            return std::string(Unquote(p.value));
    }
    return std::nullopt;
}

std::optional<std::string> SetPrivateProfileValue(std::string_view text, std::string_view section,
                                                  std::string_view key, std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    // Each refused form would read back as something else: a line break would add lines, a ']' or
    // '=' would end the name early, and a leading '[' or ';' would turn the key into a header or a
    // comment.
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';')
        return std::nullopt;

    std::vector<Line> lines = SplitLines(text);
    SectionSpan span = FindSection(text, lines, section);
    std::string out;
    if (!span.found) {
        out.assign(text);
        // Without this the new header would be joined to an unfinished last line.
        if (!out.empty() && out.back() != '\n')
            out += "\r\n";
        out.append("[").append(section).append("]\r\n");
        out.append(key).append("=").append(value).append("\r\n");
        return out;
    }

    // Starting at the header puts the first key of an empty section directly below it.
    size_t last = span.header;
    for (size_t i = span.header + 1; i < span.stop; ++i) {
        Parsed p = ParseLine(LineText(text, lines[i]));
        if (p.kind == Kind::key && MbcsEqualNoCase(p.name, key)) {
            // The name keeps the file's spelling, while blanks around it go: "  Key = 1" set to 2
            // becomes "Key=2". As end lies before the line break, the line keeps the break it had.
            out.assign(text.substr(0, lines[i].begin));
            out.append(p.name).append("=").append(value);
            out.append(text.substr(lines[i].end));
            return out;
        }
        if (p.kind != Kind::blank)
            last = i;
    }
    // After the section's last non-blank line, so a blank separator stays.
    const Line& after = lines[last];
    out.assign(text.substr(0, after.next));
    // The line can be the file's last and lack a line break, which the new key needs in front of
    // it.
    if (after.next == 0 || text[after.next - 1] != '\n')
        out += "\r\n";
    out.append(key).append("=").append(value).append("\r\n");
    out.append(text.substr(after.next));
    return out;
}

std::string RemovePrivateProfileSection(std::string_view text, std::string_view section)
{
    std::vector<Line> lines = SplitLines(text);
    SectionSpan span = FindSection(text, lines, Trim(section));
    if (!span.found)
        return std::string(text);
    size_t from = lines[span.header].begin;
    // Blank lines and comments before the next header belong to the removed section and go with
    // it.
    size_t to = span.stop < lines.size() ? lines[span.stop].begin : text.size();
    return std::string(text.substr(0, from)).append(text.substr(to));
}

unsigned PrivateProfileIntFromValue(std::string_view value, int defaultValue)
{
    // Only an empty value gives the default; text without leading digits, such as "abc", gives 0.
    if (value.empty())
        return static_cast<unsigned>(defaultValue);
    size_t i = 0;
    while (i < value.size() && static_cast<unsigned char>(value[i]) <= ' ')
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    // Unsigned arithmetic makes overflow wrap in a defined way: "4294967297" gives 1, and "-5"
    // gives 4294967291, which GetProfileInt turns back into -5.
    uint32_t total = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        total = total * 10u + static_cast<uint32_t>(value[i] - '0');
    return negative ? 0u - total : total;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    const std::string& path, size_t bufferSize)
{
    // Also keeps bufferSize - 1 below from wrapping to a huge limit.
    if (bufferSize == 0)
        return {};
    std::optional<std::string> value = FindPrivateProfileValue(ReadIni(path), section, key);
    if (!value) {
        // Only spaces are dropped from the default, not tabs.
        while (!defaultValue.empty() && defaultValue.back() == ' ')
            defaultValue.remove_suffix(1);
        value = std::string(defaultValue);
    }
    return MbcsCut(*value, bufferSize - 1);
}

unsigned GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                              const std::string& path)
{
    // The Windows call reads the value into a 30-character buffer first.
    std::string value = GetPrivateProfileString(section, key, "", path, 30);
    return PrivateProfileIntFromValue(value, defaultValue);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path)
{
    std::string old;
    // Going on with empty text here would replace an unreadable file by one holding just the new
    // key.
    if (!ReadIni(path, &old))
        return false;
    std::optional<std::string> text = SetPrivateProfileValue(old, section, key, value);
    // A refused name or value leaves the file untouched, as WriteIni is then not called.
    return text && WriteIni(path, *text);
}

bool DeletePrivateProfileSection(std::string_view section, const std::string& path)
{
    std::string text;
    if (!ReadIni(path, &text))
        return false;
    std::string changed = RemovePrivateProfileSection(text, section);
    // A section that is not there counts as success without a write, so deleting from a missing
    // file does not create it.
    return changed == text || WriteIni(path, changed);
}

int PrivateProfile::GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const
{
    return static_cast<int>(GetPrivateProfileInt(section, entry, defaultValue, path_));
}

std::string PrivateProfile::GetProfileString(std::string_view section, std::string_view entry,
                                             std::string_view defaultValue) const
{
    return GetPrivateProfileString(section, entry, defaultValue, path_);
}

bool PrivateProfile::WriteProfileInt(std::string_view section, std::string_view entry, int value)
{
    // Written as signed decimal text, which GetProfileInt reads back to the same number, negative
    // ones included.
    return WritePrivateProfileString(section, entry, std::to_string(value), path_);
}

bool PrivateProfile::WriteProfileString(std::string_view section, std::string_view entry, std::string_view value)
{
    return WritePrivateProfileString(section, entry, value, path_);
}

bool PrivateProfile::DeleteProfileSection(std::string_view section)
{
    return DeletePrivateProfileSection(section, path_);
}
