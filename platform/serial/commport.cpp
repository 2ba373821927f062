/*
 * Checks line speeds and turns Windows port names into device paths, so that implementations of
 * CommPort can accept and refuse the same ones.
 */
#include "platform/serial/commport.h"

#include <cstdlib>

bool IsSupportedBaud(int baud)
{
    switch (baud) {
    case 4800:
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
        return true;
    default:
        return false;
    }
}

std::string CommDevicePath(std::string_view name)
{
    // Leaves one to three digits after "COM", so n stays below 1000 and cannot overflow.
    if (name.size() < 4 || name.size() > 6)
        return {};
    for (size_t i = 0; i < 3; ++i) {
        // Setting bit 0x20 turns an ASCII capital into its small letter.
        if ((name[i] | 0x20) != "com"[i])
            return {};
    }
    std::string_view digits = name.substr(3);
    // Also rules out COM0, which keeps n - 1 from going negative below.
    if (digits[0] == '0')
        return {};
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return {};
        n = n * 10 + (c - '0');
    }
    if (n > 256)
        return {};
    std::string key = "PLENNA_COM" + std::to_string(n);
    if (const char* device = getenv(key.c_str()); device && *device)
        return device;
    // Windows counts ports from 1 and these devices from 0: COM10 becomes /dev/ttyS9.
    return "/dev/ttyS" + std::to_string(n - 1);
}
