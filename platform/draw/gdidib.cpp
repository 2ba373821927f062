/*
 * Computes a bitmap row's byte length in 64 bits; 3 pixels at 24 bits take 12 bytes.
 */
#include "platform/draw/gdidib.h"

uint32_t DibStride(int32_t width, unsigned bitCount)
{
    if (width <= 0 || bitCount == 0 || bitCount > 32)
        return 0;
    const uint64_t bits = static_cast<uint64_t>(width) * bitCount;
    const uint64_t stride = ((bits + 31) / 32) * 4;
    return stride > 0x7FFFFFFF ? 0 : static_cast<uint32_t>(stride);
}
