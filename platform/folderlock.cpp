#include "platform/folderlock.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

FolderLock::~FolderLock() { unlock(); }

FolderLock::Result FolderLock::lock(const QString& folder) {
    const QString canonical = QDir(folder).canonicalPath();
    if (canonical.isEmpty()) return Result::Unavailable;
    if (holds(canonical)) return Result::Locked;
    unlock();
    // A descriptor of its own, closed on exec, so that no program started from here inherits the lock.
    const int fd = ::open(QFile::encodeName(canonical).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Result::Unavailable;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
    }
    fd_ = fd;
    folder_ = canonical;
    return Result::Locked;
}

void FolderLock::unlock() {
    if (fd_ < 0) return;
    ::close(fd_); // closing the only descriptor releases the lock
    fd_ = -1;
    folder_.clear();
}

bool FolderLock::holds(const QString& folder) const {
    return fd_ >= 0 && folder_ == QDir(folder).canonicalPath();
}

} // namespace platform
