#pragma once
#include <string>
#include <string_view>

// The decimal number in columns first to last (from 0, last included); 0 when
// first is at or beyond the end of text or last lies beyond it.
int SubstrToInt(std::string_view text, size_t first, size_t last);

// Field n of text split on separator (field 0 is the text before the first
// separator); empty when text has fewer fields. Fields are cut to 255 bytes.
std::string GetField(std::string_view text, char separator, int n);
