/*
 * Wraps an inotify descriptor that watches one folder: Open creates it, Poll empties its queue and
 * Close releases it, with fd_ at -1 while nothing is watched.
 */
#include "shell/mapfolderwatch.h"

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

CMapFolderWatch::~CMapFolderWatch() { Close(); }

bool CMapFolderWatch::Open(const std::string& folder)
{
    Close();
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        return false;
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
    if (inotify_add_watch(fd_, folder.c_str(), mask) < 0) {
        Close();
        return false;
    }
    return true;
}

void CMapFolderWatch::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool CMapFolderWatch::Poll()
{
    if (fd_ < 0)
        return false;
    bool signalled = false;
    alignas(struct inotify_event) char buffer[4096];
    // Reads until the queue is empty, so a burst of changes gives one true and the next Poll
    // starts afresh.
    for (;;) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            signalled = true;  // only name changes are asked for
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    return signalled;
}
