#include "platform/text/cp932tables.h"

#include "platform/text/mbcs.h"

#include <QtGlobal>
#include <iconv.h>

namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            qFatal("iconv cannot convert from %s to %s", from, to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts in[0..n) completely into out; returns the output length or -1.
    int Convert(const unsigned char* in, size_t n, unsigned char* out, size_t outSize)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* ip = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
        char* op = reinterpret_cast<char*>(out);
        size_t il = n, ol = outSize;
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0)
            return -1;
        return static_cast<int>(outSize - ol);
    }

private:
    iconv_t cd_;
};

// One UTF-16 unit decoded from bytes, or kNone (also for results beyond the BMP).
uint16_t DecodeOne(Iconv& cd, const unsigned char* in, size_t n)
{
    unsigned char out[8];
    if (cd.Convert(in, n, out, sizeof out) != 2)
        return Cp932Tables::kNone;
    return static_cast<uint16_t>(out[0] | out[1] << 8);
}

} // namespace

Cp932Tables::Cp932Tables()
{
    Iconv toUnicode("UTF-16LE", "CP932");
    for (int b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        single[b] = IsLeadByte(byte) ? kLead : DecodeOne(toUnicode, &byte, 1);
    }
    for (int i = 0; i < 60 * 256; ++i)
        pair[i] = kNone;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            pair[LeadIndex(bytes[0]) * 256 + trail] = DecodeOne(toUnicode, bytes, 2);
        }
    }

    // iconv's choice is the canonical code where several CP932 codes decode
    // to one character (NEC and IBM rows, U+FFE2 and the like).
    Iconv fromUnicode("CP932", "UTF-16LE");
    for (int u = 0; u < 0x10000; ++u) {
        encode[u] = kNoCode;
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const unsigned char unit[2] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8)};
        unsigned char out[8];
        const int n = fromUnicode.Convert(unit, 2, out, sizeof out);
        if (n == 1)
            encode[u] = out[0];
        else if (n == 2 && IsLeadByte(out[0]))
            encode[u] = static_cast<uint16_t>(out[0] << 8 | out[1]);
    }
}

const Cp932Tables& Cp932Tables::Get()
{
    static const Cp932Tables tables;  // trivially destructible: usable from static destructors too
    return tables;
}
