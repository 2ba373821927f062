#pragma once
#include <cstdint>

// The CP932 code tables, built from the C library's iconv "CP932" on first use
// (thread-safe) and kept for the life of the program.
struct Cp932Tables {
    static constexpr uint16_t kNone = 0xFFFE;  // no character (a non-character in Unicode)
    static constexpr uint16_t kLead = 0xFFFF;  // in single[]: a lead byte
    static constexpr uint16_t kNoCode = 0xFFFF; // in encode[]: CP932 cannot hold it

    // Lead bytes 0x81-0x9F and 0xE0-0xFC as 0..59.
    static constexpr int LeadIndex(unsigned char lead) { return lead < 0xA0 ? lead - 0x81 : lead - 0xE0 + 31; }

    uint16_t single[256];        // byte -> UTF-16 unit, kLead or kNone
    uint16_t pair[60 * 256];     // [LeadIndex(lead) * 256 + trail] -> UTF-16 unit or kNone
    uint16_t encode[0x10000];    // BMP unit -> byte (0x00-0xFF) or lead << 8 | trail, or kNoCode

    static const Cp932Tables& Get();

private:
    Cp932Tables();
};
