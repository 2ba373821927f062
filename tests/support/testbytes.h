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

// The string's bytes for a decoder that reads from a pointer.
inline const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
