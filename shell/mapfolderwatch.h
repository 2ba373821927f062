#pragma once
#include <string>

// A change notification on one folder (not its sub-folders) for changes of
// file names: a file created, deleted or renamed signals it; a change of a
// file's contents does not. Polled without waiting.
class CMapFolderWatch {
public:
    CMapFolderWatch() = default;
    ~CMapFolderWatch();
    CMapFolderWatch(const CMapFolderWatch&) = delete;
    CMapFolderWatch& operator=(const CMapFolderWatch&) = delete;

    // False when the folder cannot be watched (it does not exist).
    bool Open(const std::string& folder);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Whether a file name changed since the last poll; re-arms the watch.
    bool Poll();

private:
    int fd_ = -1;
};
