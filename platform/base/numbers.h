#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c is
// zero or the result does not fit 32 bits (as Windows' MulDiv).
int MulDiv(int a, int b, int c);

// Truncation toward zero; NaN gives 0, values beyond the int range clamp.
int TruncToInt(double value);

// The C run-time's atoi/atol and atof in the C locale, whatever the user's
// locale: leading white space, optional sign, digits up to the first other byte.
int CAtoi(std::string_view text);
double CAtof(std::string_view text);

// printf-style formatting in the C locale.
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
