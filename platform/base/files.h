#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A read-only memory mapping of a whole file. Readers index only below Size().
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Open(const std::string& nativePath);
    void Close();
    bool IsOpen() const { return data_ != nullptr || open_; }
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // True when [offset, offset + length) lies inside the mapping.
    bool Contains(size_t offset, size_t length) const { return offset <= size_ && length <= size_ - offset; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool open_ = false;  // an empty file maps to no bytes but is open
};

// Fault injection for tests: called before each step of a file write (the
// temporary file's creation, each write, the sync, each rename and removal);
// a hook that returns false makes that step fail. None by default.
enum class FileStep { Create, Write, Sync, Rename, Remove };
using FileStepHook = std::function<bool(FileStep step, const std::string& path)>;
void SetFileStepHook(FileStepHook hook);
// Runs the hook for a step (true when there is none).
bool FileStepAllowed(FileStep step, const std::string& path);

// Writes a file through a temporary file in the same folder, renamed over the
// old one only when complete. Until Commit() nothing changes on disk. The
// temporary file is ".<name>.<pid>.XXXXXX": the writer's process id tells
// whether an interrupted write's file is stale (staletemp.h).
class AtomicFile {
public:
    explicit AtomicFile(std::string nativePath);
    ~AtomicFile();  // discards the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open();
    bool Write(const void* data, size_t length);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Flushes, syncs and renames over the target; false leaves the old file.
    bool Commit();
    const std::string& TargetPath() const { return path_; }

    // For a set of files committed together (fileset.h): syncs and closes
    // the complete temporary file without renaming it; false discards it.
    bool Finish();
    const std::string& TempPath() const { return tempPath_; }
    // The temporary file is no longer this object's (it is not removed).
    void Release() { tempPath_.clear(); }

private:
    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    bool failed_ = false;
};

// The whole file in one atomic rewrite.
bool WriteFileAtomic(const std::string& nativePath, std::string_view bytes);
// The whole file, or false when it cannot be read.
bool ReadWholeFile(const std::string& nativePath, std::string* bytes);
// Makes the renames and removals in the folder holding path durable.
void SyncFolderOf(const std::string& path);
// Renames from to to only when to does not exist (never replaces a file).
bool RenameNoReplace(const std::string& from, const std::string& to);
// Renames a damaged file aside ("<name>.bad", "<name>.bad2", ...), never over
// another file; the new name, or "" when it could not be moved.
std::string SetAsideDamagedFile(const std::string& path);
