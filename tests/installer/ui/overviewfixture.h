#pragma once
#include <cstdint>
#include <string>

// An 8-bit BMP written field by field: the top half of each column white,
// the bottom half black, with a two-colour table.

namespace bmpfixture {
inline void U16(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void U32(std::string& s, uint32_t v)
{
    U16(s, v & 0xFFFF);
    U16(s, v >> 16);
}
}  // namespace bmpfixture

inline std::string TwoColourBmp(int32_t width, int32_t height)
{
    using namespace bmpfixture;
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    std::string s = "BM";
    U32(s, 14 + 40 + 8 + stride * static_cast<uint32_t>(height));
    U32(s, 0);
    U32(s, 14 + 40 + 8);
    U32(s, 40);
    U32(s, static_cast<uint32_t>(width));
    U32(s, static_cast<uint32_t>(height));
    U16(s, 1);
    U16(s, 8);
    U32(s, 0);
    U32(s, 0);
    U32(s, 0);
    U32(s, 0);
    U32(s, 2);
    U32(s, 0);
    s += std::string("\xFF\xFF\xFF\0\0\0\0\0", 8);  // 0 white, 1 black
    for (int32_t row = 0; row < height; ++row) {  // bottom row first
        const char index = row < height / 2 ? 1 : 0;
        s += std::string(static_cast<size_t>(width), index);
        s += std::string(stride - static_cast<uint32_t>(width), '\0');
    }
    return s;
}
