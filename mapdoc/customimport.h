#pragma once
#include <string>

class CCustomInfoMerger;

// The import of custom information from the three file forms, chosen by the
// extension of the path (after the last dot of the file name, any case):
// ".cdb" exchange file, ".txt" or ".csv" text file, ".dbx" old file.
enum class ImportStatus {
    Ignored,    // another extension: nothing read
    NotOpened,  // the file could not be read: nothing changed
    Damaged,    // the file is damaged: nothing of it merged
    Done,
};

struct ImportResult {
    ImportStatus status = ImportStatus::Ignored;
    int merged = 0;
};

// Imports the file into theCustomInfoList. Whenever anything was read the
// views drop their selections and the frame's list is refreshed before the
// replaced objects are freed; the caller shows the message of a failure and
// refreshes its group lists and views.
ImportResult ImportCustomInfoFile(const std::string& path);

// The forms from their bytes; the exchange and old files raise
// CArchiveException on damage before merging anything.
int ImportCustomText(const std::string& bytes, CCustomInfoMerger& merger);
int ImportExchangeBytes(const std::string& bytes, CCustomInfoMerger& merger);
int ImportPastBytes(const std::string& bytes, const std::string& title, CCustomInfoMerger& merger);

// The messages of a failed import and export (CP932).
std::string ImportFailureText(ImportStatus status);
std::string ExportFailureText(const std::string& path);
