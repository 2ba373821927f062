/*
 * Wraps a read-only descriptor of a regular file and reads exact byte ranges from it. Open records
 * the size once, and ReadAt leaves no file position behind, so reads can come in any order.
 */
#include "installer/sourcefile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CSourceFile::Open(const std::string& path)
{
    // Closing first means that a failed Open leaves the object closed, not on its former file.
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
}

void CSourceFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool CSourceFile::ReadAt(uint64_t offset, void* buffer, size_t length) const
{
    if (fd_ < 0)
        return false;
    auto* p = static_cast<char*>(buffer);
    while (length > 0) {
        // pread may return fewer bytes than asked, so the loop goes on from where it stopped. Zero
        // means end of file and fails the call, with the buffer possibly partly filled.
        const ssize_t got = ::pread(fd_, p, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        offset += static_cast<uint64_t>(got);
        length -= static_cast<size_t>(got);
    }
    return true;
}
