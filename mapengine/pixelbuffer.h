#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Picture buffers of the codecs: zeroed when allocated, owned by the caller.
struct PixelFree {
    void operator()(uint8_t* p) const { std::free(p); }
};
using PixelBuffer = std::unique_ptr<uint8_t[], PixelFree>;

// No picture buffer grows beyond what the programs' 32-bit process could hold.
constexpr size_t kMaxPixelBytes = size_t{1} << 31;

// a * b * c bytes, or 0 when a factor is not positive or the product passes kMaxPixelBytes.
size_t PixelBytes(int64_t a, int64_t b, int64_t c = 1);

// A zeroed buffer of the given size; null for 0 bytes, beyond kMaxPixelBytes or when memory is short.
PixelBuffer AllocPixels(size_t bytes);
