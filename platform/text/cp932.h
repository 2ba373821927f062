#pragma once
#include <QString>
#include <string>
#include <string_view>

// CP932 (Windows Shift-JIS) <-> Unicode, through tables built once.
// Every 8-bit text the programs store, send or compare is CP932; conversion to
// Unicode happens only at the Qt boundary. A byte that does not decode maps to
// U+DC80 + byte (as Python's surrogateescape), so converting back yields the
// original bytes again.

QString Cp932ToQString(std::string_view cp932);
std::string QStringToCp932(const QString& text);

// A byte that does not decode is written as itself (not valid UTF-8, as
// Python's surrogateescape writes file names); Utf8ToCp932 keeps any byte that
// is not valid UTF-8 as it is, so such bytes survive the round trip too.
std::string Cp932ToUtf8(std::string_view cp932);
// Characters CP932 cannot hold become '?'; *lossless (when given) tells whether any did.
std::string Utf8ToCp932(std::string_view utf8, bool* lossless = nullptr);

// The CP932 form of a UTF-8 literal, converted once per call site:
//   const std::string& title = CP932("地図");
#define CP932(utf8_literal)                                                  \
    ([]() -> const std::string& {                                            \
        static const std::string converted = Utf8ToCp932(utf8_literal);      \
        return converted;                                                    \
    }())
