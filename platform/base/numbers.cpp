/*
 * Number conversions with fixed results at the edges of the int range and in any user locale. The
 * integer functions compute in 64 bits and then clamp or reject; CAtof and CFormat use one shared
 * "C" locale, so the decimal separator is a point.
 */
#include "platform/base/numbers.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocale()
{
    // Created at the first call and kept until the process ends, so callers must not free it.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t divisor = c;
    // Division truncates, so a remainder of at least half the divisor moves the quotient one away
    // from zero: 7 * 1 / 2 gives 3 remainder 1, then 4. The direction comes from the operands'
    // signs, as the quotient may be 0: -1 * 1 / 2 becomes -1.
    int64_t quotient = product / divisor;
    const int64_t remainder = product % divisor;
    // |remainder| < |divisor| <= 2^31, so doubling it stays in range.
    if (2 * std::llabs(remainder) >= std::llabs(divisor))
        quotient += ((product < 0) != (divisor < 0)) ? -1 : 1;
    // -1 can also be a true result, so callers cannot tell an error from it by the value alone.
    if (quotient > INT_MAX || quotient < INT_MIN)
        return -1;
    return static_cast<int>(quotient);
}

int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // The limits lie one beyond the int range because the fraction is dropped: 2147483647.5 still
    // converts, to 2147483647. Converting anything further out would be undefined.
    if (!(value < 2147483648.0))
        return INT_MAX;
    if (!(value > -2147483649.0))
        return INT_MIN;
    return static_cast<int>(value);
}

int CAtoi(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap of 2147483648 is the magnitude of INT_MIN, so "-2147483648" comes out exact, and
        // the next multiplication by 10 cannot overflow 64 bits.
        if (value > static_cast<int64_t>(INT_MAX) + 1)
            value = static_cast<int64_t>(INT_MAX) + 1;  // saturate; clamped below
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double CAtof(std::string_view text)
{
    // Only the decimal form the run-time library knew: no hex, inf or nan.
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is taken only when a digit follows, so "2e" and "2e+" are read as 2.
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    // strtod_l needs a terminating NUL, which a view does not promise.
    const std::string number(text.substr(start, i - start));
    return strtod_l(number.c_str(), nullptr, CLocale());
}

std::string CFormat(const char* format, ...)
{
    // uselocale changes the calling thread only; the old locale is put back before returning.
    const locale_t old = uselocale(CLocale());
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    std::string out;
    const int length = std::vsnprintf(nullptr, 0, format, args);
    if (length > 0) {
        out.resize(static_cast<size_t>(length));
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    va_end(args);
    uselocale(old);
    return out;
}
