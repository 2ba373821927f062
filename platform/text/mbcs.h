#pragma once
#include <string>
#include <string_view>
#include <vector>

// Byte helpers that follow CP932's character rules: lead bytes 0x81-0x9F and
// 0xE0-0xFC start a two-byte character whose trail byte may equal an ASCII
// letter or '\'; half-width katakana 0xA1-0xDF are single bytes.

bool IsLeadByte(unsigned char c);
// Length in bytes (1 or 2) of the character starting at pos; a lead byte at
// the end of the text counts as one byte.
size_t CharLengthAt(std::string_view text, size_t pos);

// ASCII letters upper- or lower-cased; double-byte characters untouched.
std::string MbcsUpper(std::string_view text);
std::string MbcsLower(std::string_view text);
// <0, 0, >0 comparing without regard to ASCII case, stepping over double-byte characters.
int MbcsCompareNoCase(std::string_view a, std::string_view b);
bool MbcsEqualNoCase(std::string_view a, std::string_view b);

// Byte offset of the first match starting on a character boundary at or after from, or npos.
size_t MbcsFind(std::string_view text, std::string_view what, size_t from = 0);
size_t MbcsFindChar(std::string_view text, char c, size_t from = 0);
size_t MbcsFindLastChar(std::string_view text, char c);

// At most maxBytes bytes, never ending inside a character.
std::string MbcsCut(std::string_view text, size_t maxBytes);

// The components of a stored path split on '\' or '/' (empty components dropped,
// except a leading empty one for an absolute path is not kept either).
std::vector<std::string> SplitStoredPath(std::string_view path);
