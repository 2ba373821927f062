/*
 * Turns filter strings of the form "description|patterns|...||" into Qt name filters, and matches
 * file names against single patterns. ParseFileFilter splits the CP932 string into descriptions
 * and pattern lists, and QtNameFilter rewrites each of them for Qt. Letter case is ignored in both
 * uses: by bracket pairs in the patterns given to Qt, and by lowering both sides in
 * MatchesFilterPattern.
 */
#include "platform/framework/filefilter.h"

#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

#include <cctype>

namespace {

std::string Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return std::string(s.substr(b, e - b));
}

std::vector<std::string_view> Split(std::string_view s, char sep)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The index runs one past the end so that the last part is added too. "a||" gives "a" and two
    // empty parts, and an empty string gives one empty part. The parts point into s and are valid
    // only as long as its text is.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The description without a trailing parenthesised part, which Qt would take
// for its own pattern list.
std::string_view WithoutPatternPart(std::string_view d)
{
    // "Text (*.txt)" becomes "Text". When nothing would remain, as with "(*.txt)", the description
    // is returned whole.
    std::string_view t = d;
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    if (t.empty() || t.back() != ')')
        return d;
    const size_t open = t.rfind('(');
    if (open == std::string_view::npos)
        return d;
    std::string_view head = t.substr(0, open);
    while (!head.empty() && head.back() == ' ')
        head.remove_suffix(1);
    return head.empty() ? d : head;
}

// Matches '*' and '?' without recursion by remembering only the latest '*'. On a mismatch that
// star takes one more byte and matching resumes after it. For "abcb" and "a*b" the star first
// takes nothing, fails at "c", then grows to "bc" so that the final "b" fits.
bool Match(std::string_view n, std::string_view p)
{
    size_t ni = 0, pi = 0, starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++ni;
            ++pi;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter)
{
    std::vector<FileFilter> out;
    const std::vector<std::string_view> parts = Split(filter, '|');
    // Parts are taken in pairs, and a last part without a partner is ignored. "Text|*.txt||"
    // splits into four parts: one filter and the empty pair that ends the loop.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;  // the "||" that ends the string
        FileFilter f;
        f.description = Trim(parts[i]);
        for (std::string_view p : Split(parts[i + 1], ';')) {
            std::string t = Trim(p);
            if (!t.empty())
                f.patterns.push_back(std::move(t));
        }
        if (!f.patterns.empty())
            out.push_back(std::move(f));
    }
    return out;
}

std::string CaseFoldPattern(std::string_view pattern)
{
    // By Windows custom "*.*" means every file, even one without a dot, which a literal match
    // would leave out.
    if (pattern == "*.*")
        return "*";
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        const size_t len = CharLengthAt(pattern, i);
        const char c = pattern[i];
        // The second byte of a CP932 character can have the value of an ASCII letter. Such
        // characters are copied whole, as brackets put inside would break them.
        if (len > 1) {
            out.append(pattern.substr(i, len));
        } else if (IsAsciiLetter(c)) {
            const char lo = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Qt's patterns can be case sensitive, so each letter becomes a pair: "*.txt" turns
            // into "*.[tT][xX][tT]".
            out += '[';
            out += lo;
            out += up;
            out += ']';
        } else {
            out += c;
        }
        i += len;
    }
    return out;
}

QString QtNameFilter(const FileFilter& filter)
{
    QString patterns;
    for (const std::string& p : filter.patterns) {
        if (!patterns.isEmpty())
            patterns += ' ';
        patterns += Cp932ToQString(CaseFoldPattern(p));
    }
    // Qt reads the patterns from the parentheses, separated by spaces, so the description's own
    // pattern part has to go first.
    return Cp932ToQString(WithoutPatternPart(filter.description)) + QStringLiteral(" (") + patterns + ')';
}

QStringList QtNameFilters(std::string_view filter)
{
    QStringList out;
    for (const FileFilter& f : ParseFileFilter(filter))
        out << QtNameFilter(f);
    return out;
}

bool MatchesFilterPattern(std::string_view name, std::string_view pattern)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    return Match(MbcsLower(name), MbcsLower(pattern));
}
