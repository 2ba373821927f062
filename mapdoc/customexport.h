#pragma once
#include <string>

#include "mapdoc/objectlist.h"

// The export of selected custom information to an exchange or text file.
enum class ExportKind { None, Exchange, Text };

// By the last four characters of path, all lower or all upper case:
// ".cdb" the exchange file; ".csv" or ".txt" the text file when the first
// selected object is an icon; anything else nothing.
ExportKind ExportKindOf(const std::string& path, bool firstIsIcon);

// The text file of the selection: the header line, then the icons' records
// in selection order.
std::string CustomTextFileBytes(const CObjectList& selection);

// Writes the file atomically (the exchange file with theIconLib and
// theGroupTable); false when it could not be written.
bool ExportCustomInfo(const std::string& path, ExportKind kind, const CObjectList& selection);
