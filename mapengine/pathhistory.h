#pragma once
#include <string>
#include <string_view>

#include "platform/persist/archive.h"
#include "platform/persist/collections.h"
#include "platform/persist/object.h"

// Result of a data-file search.
enum DataFileFound {
    kDataFileNotFound = 0,
    kDataFileFound = 1,         // where it was, in the program's folders or on a CD or network drive
    kDataFileRemembered = 2,    // in a remembered folder or one the user chose
};

// The remembered folders of one kind of data file. A folder is a native path
// prefix ending in '/' to which a file name is appended; relative folders are
// relative to the current folder.
class CPathItem : public CObject {
    DECLARE_SERIAL(CPathItem)

public:
    CPathItem() = default;

    // key's own folder "./<key>/" and the current folder "./".
    void InitDefaults(const std::string& key);
    // The index of an equal folder, or of folder appended.
    int AddFolder(const std::string& folder);
    // Looks for the file named by path (in and out, native); ask allows the
    // remembered folders and the search dialog.
    int Search(std::string& path, bool ask);

    const std::string& GetKey() const { return m_strKey; }
    const CStringArray& GetFolders() const { return m_folders; }

    // Key, u32 folder count, folders (stored form: CP932 with '\').
    void Serialize(CArchive& ar) override;

private:
    int ScanDrives(const std::string& fileName, std::string& path) const;

    std::string m_strKey;   // CP932
    CStringArray m_folders; // native
};

// The data-file locator: finds a file that a document names by a path that
// no longer holds it, and remembers where files were found, by key, in the
// folder history file "History.dat" of the program folder.
class CPathHistory {
public:
    CPathHistory() = default;
    ~CPathHistory();
    CPathHistory(const CPathHistory&) = delete;
    CPathHistory& operator=(const CPathHistory&) = delete;

    // Reads the history file; a missing or damaged file gives an empty history.
    bool Load();
    // Writes the history file when something changed.
    bool Save();
    // path is in and out (native); a DataFileFound value.
    int FindDataFile(const std::string& key, std::string& path);

    bool IsChanged() const { return m_bChanged != 0; }
    int GetCount() const { return m_items.GetCount(); }
    const CPathItem* Find(std::string_view key) const;
    void RemoveAll();

    static std::string HistoryFilePath();

private:
    int m_bChanged = 0;
    CObList m_items{10};  // owned CPathItem
};

// The program's one locator; the application loads it at start and saves it at exit.
extern CPathHistory thePathHistory;
