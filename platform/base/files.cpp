/*
 * Reads files by mapping or copying them whole, and replaces them by writing a hidden neighbour
 * that is synced and then renamed over the target. A writer calls Open, Write and Commit in that
 * order; Commit runs Finish, renames, and then syncs the folder. Two members carry the state: fd_
 * >= 0 means the temporary file is still being written, and a non-empty tempPath_ means this
 * object must remove it. The fault hook is asked before creation, writing, sync and rename, and a
 * refusal takes the same path as a real error.
 */
#include "platform/base/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A bare name gives "." and a file in the root gives "/", so the result can be opened or joined as
// it is; "/a/b" gives "/a".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename lives in the folder's entries, so the folder needs its own fsync to survive a power
// loss. Errors are ignored: the rename has already happened by then.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The process umask, read without changing it (umask() would race with threads).
mode_t CurrentUmask()
{
    std::string status;
    if (ReadWholeFile("/proc/self/status", &status)) {
        // The leading newline ties the match to the start of a line. The 7 characters of the key
        // are skipped, and strtoul passes the tab and reads the rest as octal.
        const size_t at = status.find("\nUmask:");
        if (at != std::string::npos)
            return static_cast<mode_t>(strtoul(status.c_str() + at + 7, nullptr, 8) & 0777);
    }
    return 022;
}

FileStepHook& TheFileStepHook()
{
    // Built on first use, so it is ready even when called during static initialisation.
    static FileStepHook hook;
    return hook;
}

}  // namespace

void SetFileStepHook(FileStepHook hook)
{
    TheFileStepHook() = std::move(hook);
}

bool FileStepAllowed(FileStep step, const std::string& path)
{
    const FileStepHook& hook = TheFileStepHook();
    return !hook || hook(step, path);
}

MappedFile::~MappedFile()
{
    Close();
}

// The source is left closed with a null pointer, so its destructor does not unmap memory that now
// belongs here.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      open_(std::exchange(other.open_, false))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    // Without this test a self-move would unmap the data it is meant to keep.
    if (this != &other) {
        Close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        open_ = std::exchange(other.open_, false);
    }
    return *this;
}

bool MappedFile::Open(const std::string& nativePath)
{
    // The old mapping goes first, so a failed Open leaves the object closed, not on the previous
    // file.
    Close();
    const int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // open() also succeeds on folders and devices, whose st_size is not a length to map.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<unsigned long long>(st.st_size) > SIZE_MAX) {
        close(fd);
        return false;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    // mmap refuses a length of 0, so an empty file keeps a null data_ and is known as open by
    // open_ alone.
    if (size > 0) {
        void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            close(fd);
            return false;
        }
        data_ = static_cast<const uint8_t*>(p);
    }
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    size_ = size;
    open_ = true;
    return true;
}

void MappedFile::Close()
{
    if (data_)
        munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

AtomicFile::AtomicFile(std::string nativePath) : path_(std::move(nativePath)) {}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0)
        close(fd_);
    if (!tempPath_.empty())
        unlink(tempPath_.c_str());
}

bool AtomicFile::Open()
{
    if (fd_ >= 0 || path_.empty())
        return false;
    // Replacing a symbolic link rewrites the file it points to.
    struct stat st;
    if (lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // path_ becomes the resolved file, so the temporary file is created in that file's folder.
        // If the link leads nowhere, realpath fails and path_ stays as given.
        if (char* real = realpath(path_.c_str(), nullptr)) {
            path_ = real;
            free(real);
        }
    }
    const size_t slash = path_.rfind('/');
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    // It must be in the target's folder because rename cannot cross file systems. For "/d/a.txt"
    // and process 42 the pattern is "/d/.a.txt.42.XXXXXX".
    std::string pattern = FolderOf(path_) + "/." + name + "." + std::to_string(getpid()) + ".XXXXXX";
    if (!FileStepAllowed(FileStep::Create, path_))
        return false;
    // mkostemp puts the chosen letters into pattern itself, which is why tempPath_ is taken from
    // it afterwards.
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        return false;
    tempPath_ = pattern;
    // The new file keeps the old one's permissions, or gets the usual ones.
    const mode_t mode = stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    // mkostemp creates the file for its owner only. fchmod does not apply the umask, so the
    // default is masked by hand: 0666 with umask 022 gives 0644.
    fchmod(fd_, mode);
    failed_ = false;
    return true;
}

bool AtomicFile::Write(const void* data, size_t length)
{
    // A failure sticks: later writes are refused and Finish discards the file, so contents with a
    // gap never reach the target.
    if (fd_ < 0 || failed_)
        return false;
    if (!FileStepAllowed(FileStep::Write, tempPath_)) {
        failed_ = true;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        // write may take fewer bytes than asked; the loop continues with the rest and repeats a
        // call that a signal interrupted.
        const ssize_t n = write(fd_, p, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed_ = true;
            return false;
        }
        p += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFile::Finish()
{
    if (fd_ < 0)
        return false;
    bool ok = !failed_ && FileStepAllowed(FileStep::Sync, tempPath_) && fsync(fd_) == 0;
    // close stands on the left of && so that the descriptor is closed even when the sync has
    // failed.
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    if (!ok) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    return ok;
}

bool AtomicFile::Commit()
{
    if (!Finish())
        return false;
    if (!FileStepAllowed(FileStep::Rename, path_) || rename(tempPath_.c_str(), path_.c_str()) != 0) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    // The temporary name no longer exists; clearing it keeps the destructor from unlinking it.
    tempPath_.clear();
    SyncFolder(FolderOf(path_));
    return true;
}

void SyncFolderOf(const std::string& path)
{
    SyncFolder(FolderOf(path));
}

bool WriteFileAtomic(const std::string& nativePath, std::string_view bytes)
{
    AtomicFile file(nativePath);
    return file.Open() && file.Write(bytes) && file.Commit();
}

bool ReadWholeFile(const std::string& nativePath, std::string* bytes)
{
    if (!bytes)
        return false;
    const int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string out;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(static_cast<size_t>(st.st_size));
    // Read to the end: files in /proc report a size of 0.
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        // Collected in out and moved to *bytes only at the end, so a failed read leaves the
        // caller's string unchanged.
        out.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    *bytes = std::move(out);
    return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    // The kernel tests for the target and renames in one step, so no other process can create it
    // in between.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Other errors, such as EEXIST for a taken name, are final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // File systems without the flag: link() refuses an existing target too.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    // Both names refer to the file at this point. If the old one cannot be removed, the new one is
    // dropped, so the file stays where it was.
    if (unlink(from.c_str()) != 0) {
        unlink(to.c_str());
        return false;
    }
    return true;
}

std::string SetAsideDamagedFile(const std::string& path)
{
    // Tries ".bad", ".bad2" and so on to ".bad99", going on only while the name just tried is
    // taken.
    for (int n = 1; n < 100; ++n) {
        std::string target = path + (n == 1 ? ".bad" : ".bad" + std::to_string(n));
        if (RenameNoReplace(path, target))
            return target;
        struct stat st;
        if (stat(target.c_str(), &st) != 0)
            return {};  // the rename failed for another reason than a taken name
    }
    return {};
}
