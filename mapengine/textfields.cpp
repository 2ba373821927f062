/*
 * Splits separated text into fields and turns some of them into numbers or angles. NextField does
 * the scanning and advances the caller's pos, and the numeric readers are built on it, so
 * consecutive calls with one pos walk through a line. The angle readers compute in 64 bits and
 * wrap the result to 32.
 */
#include "mapengine/textfields.h"

#include "platform/base/numbers.h"
#include "platform/text/mbcs.h"

#include <cstring>

namespace {

bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Wraps like the 32-bit arithmetic the stored values were made with, without
// signed overflow.
int Wrap32(int64_t value)
{
    // Keeps the low 32 bits: 4294967301 becomes 5.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

std::string GetFileNamePart(std::string_view path)
{
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        start = 2;
    // A CP932 trail byte may equal '\' but never '/', so only '\' is found
    // by characters; '/' is found by bytes and so also in UTF-8 paths.
    const size_t backslash = MbcsFindLastChar(path, '\\');
    // Each separator can only move the start to the right, so "C:\maps/a.txt" gives "a.txt". A
    // path ending in a separator gives an empty name.
    if (backslash != std::string_view::npos && backslash + 1 > start)
        start = backslash + 1;
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash + 1 > start)
        start = slash + 1;
    return std::string(path.substr(start));
}

std::string NextField(const char* text, int& pos, char sep)
{
    if (!text)
        return {};
    const size_t length = strlen(text);
    if (pos < 0)
        pos = 0;
    if (static_cast<size_t>(pos) > length)
        pos = static_cast<int>(length);
    size_t begin = static_cast<size_t>(pos);
    size_t end = begin;
    // Quotes do not protect a separator: one inside them still ends the field.
    while (end < length && text[end] != sep)
        ++end;
    pos = static_cast<int>(end < length ? end + 1 : end);

    // Trimming comes before quote removal, so spaces inside the quotes survive.
    while (begin < end && IsAsciiSpace(text[begin]))
        ++begin;
    while (end > begin && IsAsciiSpace(text[end - 1]))
        --end;
    if (begin < end && text[begin] == '"')
        ++begin;
    if (begin < end && text[end - 1] == '"')
        --end;
    return std::string(text + begin, end - begin);
}

int NextFieldInt(const char* text, int& pos, char sep)
{
    return CAtoi(NextField(text, pos, sep));
}

int NextFieldDms10(const char* text, int& pos, char sep)
{
    const int64_t degrees = CAtoi(NextField(text, pos, '.'));
    const int64_t minutes = CAtoi(NextField(text, pos, '.'));
    const int64_t tenths = CAtoi(NextField(text, pos, sep));
    // "35.40.123" gives (35 * 60 + 40) * 600 + 123 = 1284123.
    return Wrap32((degrees * 60 + minutes) * 600 + tenths);
}

int NextFieldDms100(const char* text, int& pos, char sep)
{
    const int64_t degrees = CAtoi(NextField(text, pos, '.'));
    const int64_t minutes = CAtoi(NextField(text, pos, '.'));
    const int64_t seconds = CAtoi(NextField(text, pos, '.'));
    const int64_t tenths = CAtoi(NextField(text, pos, sep));
    return Wrap32((((degrees * 60 + minutes) * 60 + seconds) * 10 + tenths) * 10);
}
