#pragma once
#include <string_view>

// A phone number goes into the dial command: only digits, "*", "#", "-", ","
// and blanks may reach the modem, so no number can end or chain a command.
bool IsDialableNumber(std::string_view phone);
// The scheduler calls a unit only with a dialable number of 10 to 16 characters.
bool IsCallable(std::string_view phone);
