/*
 * Sizes and allocates zeroed picture buffers, dividing the limit instead of multiplying the
 * factors so that the check itself cannot overflow.
 */
#include "mapengine/pixelbuffer.h"

size_t PixelBytes(int64_t a, int64_t b, int64_t c)
{
    if (a <= 0 || b <= 0 || c <= 0)
        return 0;
    const uint64_t limit = kMaxPixelBytes;
    if (uint64_t(a) > limit || uint64_t(b) > limit / uint64_t(a))
        return 0;
    const uint64_t ab = uint64_t(a) * uint64_t(b);
    // ab is at least 1 here, so the division is defined.
    if (uint64_t(c) > limit / ab)
        return 0;
    return size_t(ab * uint64_t(c));
}

PixelBuffer AllocPixels(size_t bytes)
{
    if (bytes == 0 || bytes > kMaxPixelBytes)
        return nullptr;
    return PixelBuffer(static_cast<uint8_t*>(std::calloc(bytes, 1)));
}
