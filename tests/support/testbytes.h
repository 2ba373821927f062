#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

// Bytes written by hand: the low eight bits of each value, in order.
inline std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// v as `bytes` bytes, least significant first.
inline std::string Le(uint64_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A short string as the archive writes it: one length byte, then the bytes.
inline std::string Str(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

// The string's bytes for a decoder that reads from a pointer.
inline const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
