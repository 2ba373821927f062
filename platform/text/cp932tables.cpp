#include "platform/text/cp932tables.h"

#include "platform/text/mbcs.h"

#include <QtGlobal>
#include <cerrno>
#include <iconv.h>
#include <vector>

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

// Every double-byte code through one conversion, each followed by a line
// feed; the conversion stops at a code CP932 lacks, which is left out.
void DecodePairs(uint16_t* pair)
{
    std::vector<unsigned char> in;
    std::vector<int> slots;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            slots.push_back(Cp932Tables::LeadIndex(static_cast<unsigned char>(lead)) * 256 + trail);
            in.insert(in.end(), {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail), 0x0A});
        }
    }
    std::vector<unsigned char> out(slots.size() * 6);
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        qFatal("iconv cannot convert from CP932 to UTF-16LE");
    char* ip = reinterpret_cast<char*>(in.data());
    char* op = reinterpret_cast<char*>(out.data());
    size_t il = in.size(), ol = out.size();
    while (il > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) || il == 0)
            break;
        if (errno != EILSEQ || il < 3)
            qFatal("CP932 table: conversion stopped");
        // Stopped at a code it lacks: leave its two bytes out.
        ip += 2;
        il -= 2;
    }
    iconv_close(cd);
    const size_t produced = out.size() - ol;
    size_t at = 0;
    for (const int slot : slots) {
        size_t end = at;
        while (end + 1 < produced && !(out[end] == 0x0A && out[end + 1] == 0x00))
            end += 2;
        if (end + 1 >= produced)
            qFatal("CP932 table: conversion out of step");
        pair[slot] = end - at == 2 ? static_cast<uint16_t>(out[at] | out[at + 1] << 8) : Cp932Tables::kNone;
        at = end + 2;
    }
}

// Every BMP unit but the surrogates through one conversion, each unit
// followed by a line feed: characters CP932 lacks are skipped, and no CP932
// code holds byte 0x0A but the line feed's own, so the output splits back
// into one piece per unit. Converting unit by unit costs a call each.
void EncodeAll(uint16_t* encode)
{
    std::vector<unsigned char> in;
    in.reserve(0x10000 * 4);
    std::vector<int> units;
    for (int u = 0; u < 0x10000; ++u) {
        if ((u >= 0xD800 && u <= 0xDFFF) || u == 0x0A)
            continue;
        units.push_back(u);
        in.insert(in.end(), {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8), 0x0A, 0x00});
    }
    encode[0x0A] = 0x0A;
    std::vector<unsigned char> out(units.size() * 3);
    iconv_t cd = iconv_open("CP932//IGNORE", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        qFatal("iconv cannot convert from UTF-16LE to CP932");
    char* ip = reinterpret_cast<char*>(in.data());
    char* op = reinterpret_cast<char*>(out.data());
    size_t il = in.size(), ol = out.size();
    while (il > 0) {
        const size_t before = il;
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) || il == 0)
            break;
        if (errno == E2BIG)
            qFatal("CP932 table: output too small");
        // A unit it stopped at without skipping: leave it out.
        if (il == before && il >= 2) {
            ip += 2;
            il -= 2;
        }
    }
    iconv_close(cd);
    const size_t produced = out.size() - ol;
    size_t at = 0;
    for (const int u : units) {
        size_t end = at;
        while (end < produced && out[end] != 0x0A)
            ++end;
        if (end >= produced)
            qFatal("CP932 table: conversion out of step");
        const size_t n = end - at;
        if (n == 1)
            encode[u] = out[at];
        else if (n == 2 && IsLeadByte(out[at]))
            encode[u] = static_cast<uint16_t>(out[at] << 8 | out[at + 1]);
        at = end + 1;
    }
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
    DecodePairs(pair);

    // iconv's choice is the canonical code where several CP932 codes decode
    // to one character (NEC and IBM rows, U+FFE2 and the like).
    for (int u = 0; u < 0x10000; ++u)
        encode[u] = kNoCode;
    EncodeAll(encode);
}

const Cp932Tables& Cp932Tables::Get()
{
    static const Cp932Tables tables;  // trivially destructible: usable from static destructors too
    return tables;
}
