/*
 * Reads and writes 16- and 32-bit numbers a byte at a time, so neither the alignment of the
 * address nor the byte order of the machine matters.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

// Little-endian fields at any byte offset. The caller has checked the bounds.
inline uint16_t ReadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32LE(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift: a byte of 0x80 or more moved up 24 bits
    // would overflow a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t ReadI32LE(const uint8_t* p) { return static_cast<int32_t>(ReadU32LE(p)); }

// Appends little-endian fields.
inline void PutU16LE(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
inline void PutU32LE(std::string& out, uint32_t v)
{
    PutU16LE(out, static_cast<uint16_t>(v & 0xFFFF));
    PutU16LE(out, static_cast<uint16_t>(v >> 16));
}
inline void PutI32LE(std::string& out, int32_t v) { PutU32LE(out, static_cast<uint32_t>(v)); }
