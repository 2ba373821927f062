/*
 * Tests each character against a fixed set; IsCallable() counts separators too, so nine digits and
 * a hyphen reach its minimum.
 */
#include "gpsdriver/phonenumber.h"

bool IsDialableNumber(std::string_view phone)
{
    for (char c : phone) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != '*' && c != '#' && c != '-' && c != ',' && c != ' ')
            return false;
    }
    return true;
}

bool IsCallable(std::string_view phone)
{
    return phone.size() >= 10 && phone.size() <= 16 && IsDialableNumber(phone);
}
