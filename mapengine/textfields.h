#pragma once
#include <string>
#include <string_view>

// Readers of comma- or dot-separated texts (track logs, DDE commands). Texts
// are NUL-terminated CP932; pos is a byte position, moved past each field.

// The file name and extension of a path ('\' or '/'), without drive and folder.
std::string GetFileNamePart(std::string_view path);

// The next field up to sep or the end of text, white space trimmed, then one
// leading and one trailing double quote removed. At the end of the text the
// field is empty and pos stays at the end.
std::string NextField(const char* text, int& pos, char sep);
// atoi of the next field.
int NextFieldInt(const char* text, int& pos, char sep);
// "deg.min.tenthsOfSeconds" up to sep: an angle in 1/10 arc-second.
int NextFieldDms10(const char* text, int& pos, char sep);
// "deg.min.sec.tenths" up to sep: map coordinates in 1/100 arc-second.
int NextFieldDms100(const char* text, int& pos, char sep);
