// An exclusive lock on a folder, held for as long as the process holds it and released by the system
// when the process ends, however it ends. It writes nothing: the folder itself is locked.
#pragma once

#include <QString>

namespace platform {

class FolderLock {
  public:
    enum class Result {
        Locked,       // this lock now holds the folder
        HeldElsewhere, // another lock (another process, or another FolderLock) holds it
        Unavailable,  // the folder cannot be locked (it cannot be opened, or its file system has no locks)
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on `folder` without waiting; a lock held before on another folder is released first.
    Result lock(const QString& folder);
    void unlock();
    bool holds(const QString& folder) const;

  private:
    int fd_ = -1;
    QString folder_;
};

} // namespace platform
