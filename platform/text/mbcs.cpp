/*
 * Walks CP932 text one character at a time, so that a trail byte is not taken for an ASCII letter,
 * a separator or the start of a match. IsLeadByte classifies a byte, CharLengthAt turns that into
 * a step of one or two bytes, and the other functions advance by that step. Searches start at
 * offset 0 because a byte seen alone may be a trail byte as well as a character of its own. No
 * state is kept between calls.
 */
#include "platform/text/mbcs.h"

#include <cstring>

namespace {

unsigned char Byte(std::string_view text, size_t i) { return static_cast<unsigned char>(text[i]); }

unsigned char AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
unsigned char AsciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// Folding replaces bytes in place, so the result has the length of the input. In 83 41 the second
// byte equals 'A' but belongs to a two-byte character, and the step of 2 passes over it.
template <typename Fold>
std::string FoldCase(std::string_view text, Fold fold)
{
    std::string out(text);
    for (size_t i = 0; i < out.size();) {
        const size_t len = CharLengthAt(out, i);
        if (len == 1)
            out[i] = static_cast<char>(fold(static_cast<unsigned char>(out[i])));
        i += len;
    }
    return out;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

} // namespace

bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// pos must be below text.size(), as the byte is read unchecked. The trail byte is not examined: a
// lead byte followed by any byte counts as two.
size_t CharLengthAt(std::string_view text, size_t pos)
{
    return IsLeadByte(Byte(text, pos)) && pos + 1 < text.size() ? 2 : 1;
}

std::string MbcsUpper(std::string_view text) { return FoldCase(text, AsciiUpper); }
std::string MbcsLower(std::string_view text) { return FoldCase(text, AsciiLower); }

int MbcsCompareNoCase(std::string_view a, std::string_view b)
{
    // While the texts agree, their character boundaries agree too, so one
    // index steps both; only single-byte characters are folded.
    size_t i = 0;
    while (i < a.size() && i < b.size()) {
        const size_t len = CharLengthAt(a, i);
        // The bound on b matters when b ends in a lone lead byte: for 83 41 against 83 the lead
        // bytes agree, the loop stops, and the lengths decide, giving 1.
        for (size_t k = 0; k < len && i + k < b.size(); ++k) {
            unsigned char ca = Byte(a, i + k);
            unsigned char cb = Byte(b, i + k);
            if (len == 1 && CharLengthAt(b, i) == 1) {
                ca = AsciiLower(ca);
                cb = AsciiLower(cb);
            }
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        i += len;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool MbcsEqualNoCase(std::string_view a, std::string_view b)
{
    // Folding keeps lengths, so texts of different size cannot be equal and need no walk.
    return a.size() == b.size() && MbcsCompareNoCase(a, b) == 0;
}

size_t MbcsFind(std::string_view text, std::string_view what, size_t from)
{
    // An empty what matches at from itself, without a check that from is a character boundary.
    if (what.empty())
        return from <= text.size() ? from : std::string_view::npos;
    // The walk begins at 0 even for a large from, which may point into the middle of a character.
    // The size test comes before memcmp to keep the comparison inside text.
    for (size_t i = 0; i < text.size(); i += CharLengthAt(text, i)) {
        if (i < from || text.size() - i < what.size() || std::memcmp(text.data() + i, what.data(), what.size()) != 0)
            continue;
        // The match must end on a boundary too (what may end in a lone lead byte).
        size_t end = i;
        // Searching for the lone byte 83 in 83 41 matches at 0, but the walk moves end to 2
        // instead of 1, so the match is rejected.
        while (end < i + what.size())
            end += CharLengthAt(text, end);
        if (end == i + what.size())
            return i;
    }
    return std::string_view::npos;
}

size_t MbcsFindChar(std::string_view text, char c, size_t from)
{
    for (size_t i = 0; i < text.size(); i += CharLengthAt(text, i)) {
        if (i >= from && text[i] == c)
            return i;
    }
    return std::string_view::npos;
}

size_t MbcsFindLastChar(std::string_view text, char c)
{
    size_t found = std::string_view::npos;
    // Scanning backwards would not do: in 83 5C the last byte equals '\' but is a trail byte.
    for (size_t i = 0; i < text.size(); i += CharLengthAt(text, i)) {
        if (text[i] == c)
            found = i;
    }
    return found;
}

std::string MbcsCut(std::string_view text, size_t maxBytes)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t len = CharLengthAt(text, end);
        // With two double-byte characters and maxBytes 3, the second would end at 4, so the cut
        // falls at 2.
        if (end + len > maxBytes)
            break;
        end += len;
    }
    return std::string(text.substr(0, end));
}

std::vector<std::string> SplitStoredPath(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    size_t i = 0;
    while (i < path.size()) {
        const size_t len = CharLengthAt(path, i);
        // A trail byte 5C arrives with len 2 and does not split. "/a//b" gives "a" and "b", as a
        // part is stored just when i has moved past start.
        if (len == 1 && IsSeparator(path[i])) {
            if (i > start)
                parts.emplace_back(path.substr(start, i - start));
            start = i + 1;
        }
        i += len;
    }
    if (path.size() > start)
        parts.emplace_back(path.substr(start));
    return parts;
}
