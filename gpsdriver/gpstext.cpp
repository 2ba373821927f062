/*
 * Cuts numbers and separated fields out of a line by position, answering 0 or an empty string when
 * the position is not there.
 */
#include "gpsdriver/gpstext.h"

#include "platform/base/numbers.h"
#include "platform/text/mbcs.h"

namespace {

constexpr size_t kFieldBytes = 255;

// The bounds of field n, or false.
bool FieldBounds(std::string_view text, char separator, int n, size_t* begin, size_t* end)
{
    if (n < 0)
        return false;
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        size_t next = text.find(separator, start);
        if (next == std::string_view::npos)
            return false;
        start = next + 1;
    }
    // The last field has no separator after it and runs to the end. In "a,,b" field 1 exists but
    // is empty.
    size_t stop = text.find(separator, start);
    *begin = start;
    *end = stop == std::string_view::npos ? text.size() : stop;
    return true;
}

}  // namespace

int SubstrToInt(std::string_view text, size_t first, size_t last)
{
    // A number only partly inside the text gives 0, not its leading digits.
    if (first >= text.size() || last >= text.size() || last < first)
        return 0;
    return CAtoi(text.substr(first, last - first + 1));
}

std::string GetField(std::string_view text, char separator, int n)
{
    size_t begin = 0, end = 0;
    if (!FieldBounds(text, separator, n, &begin, &end))
        return {};
    return MbcsCut(text.substr(begin, end - begin), kFieldBytes);
}
