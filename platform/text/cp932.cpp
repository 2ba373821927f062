#include "platform/text/cp932.h"

#include "platform/text/cp932tables.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

bool IsEscape(char32_t u) { return u >= 0xDC80 && u <= 0xDCFF; }

// Calls out(unit) for each UTF-16 unit of the CP932 text. A byte that does not
// decode becomes its escape; for a lead byte whose pair does not decode, a
// second byte of 0x80 or more is escaped with it, so the text is stepped
// exactly as the byte helpers step it.
template <typename Out>
void Decode(std::string_view in, Out out)
{
    const Cp932Tables& t = Cp932Tables::Get();
    const uint16_t* const single = t.single;
    const uint16_t* const pair = t.pair;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data());
    const unsigned char* const end = p + in.size();
    while (p < end) {
        const unsigned char b = *p++;
        const uint16_t v = single[b];
        if (v < Cp932Tables::kNone) {
            out(char16_t(v));
        } else if (v == Cp932Tables::kNone) {
            out(char16_t(kEscapeBase + b));
        } else if (p == end) {
            out(char16_t(kEscapeBase + b));  // a lead byte at the end
        } else {
            const unsigned char trail = *p;
            const uint16_t w = pair[Cp932Tables::LeadIndex(b) * 256 + trail];
            if (w != Cp932Tables::kNone) {
                out(char16_t(w));
                ++p;
            } else {
                out(char16_t(kEscapeBase + b));
                if (trail >= 0x80) {
                    out(char16_t(kEscapeBase + trail));
                    ++p;
                }
            }
        }
    }
}

// Appends the CP932 form of one code point.
void Encode(const Cp932Tables& t, char32_t u, std::string& out, bool& lossless)
{
    if (u < 0x80) {
        out += char(u);
        return;
    }
    if (IsEscape(u)) {
        out += char(u - kEscapeBase);
        return;
    }
    const uint16_t code = u < 0x10000 ? t.encode[u] : Cp932Tables::kNoCode;
    if (code == Cp932Tables::kNoCode) {
        out += '?';
        lossless = false;
    } else if (code < 0x100) {
        out += char(code);
    } else {
        out += char(code >> 8);
        out += char(code & 0xFF);
    }
}

void AppendUtf8(std::string& out, char32_t u)
{
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | u >> 6);
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xE0 | u >> 12);
        out += char(0x80 | (u >> 6 & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// One code point of strict UTF-8 at text[i], advancing i; a byte that does not
// start a well-formed sequence (overlong, surrogate, beyond U+10FFFF, cut off)
// comes back as its escape and advances i by one.
char32_t NextUtf8(std::string_view text, size_t& i)
{
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int extra = 0;
    char32_t u = 0;
    char32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1, u = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2, u = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3, u = b & 0x07, min = 0x10000;
    }
    bool ok = extra != 0 && text.size() - i > size_t(extra);
    for (int k = 1; ok && k <= extra; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80)
            ok = false;
        else
            u = u << 6 | (c & 0x3F);
    }
    if (ok && u >= min && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF)) {
        i += 1 + extra;
        return u;
    }
    ++i;
    return kEscapeBase + b;
}

} // namespace

QString Cp932ToQString(std::string_view cp932)
{
    QString text(qsizetype(cp932.size()), Qt::Uninitialized);
    char16_t* begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* p = begin;
    Decode(cp932, [&p](char16_t u) { *p++ = u; });
    text.truncate(qsizetype(p - begin));
    return text;
}

std::string QStringToCp932(const QString& text)
{
    const Cp932Tables& t = Cp932Tables::Get();
    std::string out;
    out.reserve(size_t(text.size()) * 2);
    bool lossless = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            Encode(t, QChar::surrogateToUcs4(char16_t(u), text[i + 1].unicode()), out, lossless);
            ++i;
        } else if (QChar::isSurrogate(u) && !IsEscape(u)) {
            Encode(t, 0x10000, out, lossless);  // a lone surrogate: no character
        } else {
            Encode(t, u, out, lossless);
        }
    }
    return out;
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    Decode(cp932, [&out](char16_t u) {
        if (IsEscape(u))
            out += char(u - kEscapeBase);  // the original byte, as Python's surrogateescape writes it
        else
            AppendUtf8(out, u);
    });
    return out;
}

std::string Utf8ToCp932(std::string_view utf8, bool* lossless)
{
    const Cp932Tables& t = Cp932Tables::Get();
    std::string out;
    out.reserve(utf8.size());
    bool ok = true;
    for (size_t i = 0; i < utf8.size();)
        Encode(t, NextUtf8(utf8, i), out, ok);
    if (lossless)
        *lossless = ok;
    return out;
}
