#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class CArchive;
class CIconObj;

// The custom-information text file (".csv", ".txt"): CP932 lines, a header
// line, then one record of thirteen comma-separated columns per icon: id,
// longitude, latitude ("%d.%d.%d.%02d", quoted), icon number, group name,
// show icon and show title (T or F), title side, title, text, note (CR as
// ";;", LF dropped), related file and image path. Texts are written as they
// are: other programs read these files, so nothing is escaped.

// The header line, CR LF included.
const std::string& CustomTextHeader();

// A coordinate (1/100 arc-second) as degrees.minutes.seconds.hundredths;
// parts of a negative coordinate are negative.
std::string DottedHundredths(int32_t v);

// The record of an icon, CR LF included; the group name is that of the
// icon's table entry.
std::string IconTextRecord(const CIconObj& icon);

// The field reader of the records: blanks skipped; a quoted field runs to
// the next quote and what follows it up to and including the next comma is
// dropped; an unquoted field runs to the next comma. False at or past the
// end of the line (a line ending in a comma has no empty last field).
bool NextCsvField(std::string_view line, int* position, std::string* field);

enum class TextRecordRead {
    End,      // no line left
    Empty,    // a line without a field: nothing read into the icon
    Record,   // a line read into the icon
};

// Reads the next line into icon as the loading SerializeText does. Group
// names missing from theGroupTable are added; a group number that names no
// group, and an icon number missing from theIconLib, become 0.
TextRecordRead ReadIconTextRecord(CArchive& ar, CIconObj* icon);
// The parsing of one line (without its line end); false for a line without a field.
bool ParseIconTextRecord(std::string_view line, CIconObj* icon);
