#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

// Builders of receiver lines for the tests, written from the line formats.

// line + "*hh", the XOR of the bytes after the "$".
inline std::string WithChecksum(const std::string& line)
{
    unsigned char sum = 0;
    for (size_t i = 1; i < line.size(); ++i)
        sum ^= static_cast<unsigned char>(line[i]);
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    return line + "*" + hex;
}

// A fixed-column record: spaces of the given length with texts at columns.
inline std::string Columns(size_t length, std::initializer_list<std::pair<size_t, std::string>> at)
{
    std::string line(length, ' ');
    for (const auto& [column, text] : at) {
        if (line.size() < column + text.size())
            line.resize(column + text.size(), ' ');
        line.replace(column, text.size(), text);
    }
    return line;
}

// A receiver record of model 2 at 35 39 07.3 N, 139 45 40.6 E, 2024-06-01
// 12:35:19 UTC; hemisphere letters and the datum letter as given.
inline std::string ReceiverRecord(char ns = 'N', char ew = 'E', char datum = 'B', const char* yy = "24")
{
    return Columns(108, {{0, "SONY"}, {6, yy}, {8, "0601"}, {13, "123519"}, {19, std::string(1, ns)},
                         {20, "3539073"}, {27, std::string(1, ew)}, {28, "13945406"},
                         {62, std::string(1, datum)}});
}
