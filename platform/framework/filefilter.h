#pragma once
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

// One entry of the class library's filter string
// "desc|*.a; *.b|desc|*.*||": its description and its patterns.
struct FileFilter {
    std::string description;            // CP932, trimmed
    std::vector<std::string> patterns;  // trimmed, empty ones dropped
};

// The entries in order; a trailing description without patterns is dropped.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

// A Qt name filter "desc (pattern pattern)" whose patterns match without
// regard to ASCII case ("*.rxf" becomes "*.[rR][xX][fF]"), as the names did on
// Windows. A description's own trailing "(...)" is left out so the dialog,
// which hides the pattern part, shows the description as written.
QString QtNameFilter(const FileFilter& filter);
QStringList QtNameFilters(std::string_view filter);

// A pattern made case-insensitive for Qt's wildcard matching.
std::string CaseFoldPattern(std::string_view pattern);

// Whether a file name matches a pattern of the filter (* and ? wildcards,
// ASCII case ignored, "*.*" matches every name).
bool MatchesFilterPattern(std::string_view name, std::string_view pattern);
