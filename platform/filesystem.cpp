#include "platform/filesystem.h"

#include "platform/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform {

namespace {

[[noreturn]] void fail(int number) {
    switch (number) {
    case 53: throw RuntimeError(53, QStringLiteral("File not found"));
    case 57: throw RuntimeError(57, QStringLiteral("Device I/O error"));
    case 58: throw RuntimeError(58, QStringLiteral("File already exists"));
    case 61: throw RuntimeError(61, QStringLiteral("Disk full"));
    case 70: throw RuntimeError(70, QStringLiteral("Permission denied"));
    default: throw RuntimeError(76, QStringLiteral("Path not found"));
    }
}

// Drive C: when the user names no folder: a folder of the user's own, never one that other users share.
QString privateDriveC() {
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = cache + QStringLiteral("/kobu");
    makePrivatePath(folder);
    return folder;
}

QString driveFolder(QChar letter) {
    const char upper = char(letter.toUpper().toLatin1());
    if (upper == 'A') {
        const QByteArray env = qgetenv("KOBU_DRIVE_A");
        return env.isEmpty() ? QStringLiteral("/media/floppy0") : QString::fromLocal8Bit(env);
    }
    if (upper == 'C') {
        const QByteArray env = qgetenv("KOBU_DRIVE_C");
        if (env.isEmpty()) return privateDriveC();
        // The folder the user names is made when it is missing, inside a folder that exists; nothing more
        // is made for it. (One that stands already fails the creation and stays as it is.)
        ::mkdir(env.constData(), 0700);
        return QString::fromLocal8Bit(env);
    }
    // No other drive exists here.
    return QStringLiteral("/nonexistent-drive-%1").arg(QChar::fromLatin1(upper));
}

// Whether the file at a native path is read-only for its owner (root may write anything, so the
// permission bits are asked, not the process's access rights).
bool readOnly(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return (st.st_mode & S_IWUSR) == 0;
}

// A folder's descriptor, closed when it goes.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int d) : fd(d) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The names in the folder open at `fd`, without "." and "..".
bool namesIn(int fd, std::vector<std::string>& names) {
    const int copy = ::dup(fd);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0) ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

// Works through the folder open at `fd`, depth first, without following a symbolic link: a link is an
// entry like a file. With `remove` every entry is removed; without, the walk only looks for a read-only
// file and fails on the first one. False on any failure.
bool walkFolder(int fd, bool remove) {
    std::vector<std::string> names;
    if (!namesIn(fd, names)) return false;
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISDIR(st.st_mode)) {
            const Descriptor sub(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.fd < 0 || !walkFolder(sub.fd, remove)) return false;
        } else if (!remove && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
            return false;
        }
        if (remove && ::unlinkat(fd, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0) return false;
    }
    return true;
}

} // namespace

void makePrivatePath(const QString& folder) {
    if (folder.isEmpty() || QFileInfo(folder).isDir()) return;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder) makePrivatePath(parent);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
}

Standing standingOf(const QString& windowsPath) {
    struct stat st {};
    if (::lstat(QFile::encodeName(nativePath(windowsPath)).constData(), &st) != 0) return Standing::Nothing;
    if (S_ISLNK(st.st_mode)) return Standing::SymbolicLink;
    return st.st_uid == ::geteuid() ? Standing::Own : Standing::OtherUser;
}

bool syncToDisk(const QString& nativePath) {
    const int fd = ::open(QFile::encodeName(nativePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

Replaced replaceDurably(const QString& from, const QString& to) {
    if (!syncToDisk(from) || std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return {Replace::Failed};
    return {syncToDisk(QFileInfo(to).absolutePath()) ? Replace::Done : Replace::Unconfirmed};
}

namespace {

// Gives the file open at `fd` the owner and group of `st`, as far as the process may: the owner only
// root; otherwise the group alone, when it is one of the user's. Then the mode `mode`, which a change of
// owner may have cut (set-id bits).
bool shareOwner(int fd, const struct stat& st, mode_t mode) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(fd, uid_t(-1), st.st_gid);
    return ::fchmod(fd, mode) == 0;
}

} // namespace

bool takeOwnership(const QString& from, const QString& to) {
    struct stat st {};
    if (::lstat(QFile::encodeName(from).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = shareOwner(fd, st, st.st_mode & 07777);
    ::close(fd);
    return done;
}

QString workFileOf(const QString& target) { return target + QStringLiteral(".new"); }

int createExclusively(const QString& path, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Whatever stands in the way goes first; a folder does not, and makes the creation fail.
    if (::lstat(name.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(name.constData()) != 0) return -1;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    // The mode as asked, whatever the process's umask.
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(name.constData());
        errno = error;
        return -1;
    }
    return fd;
}

void removeLeftWorkFile(const QString& target) {
    // A file or a link, never followed; a folder of that name is not a work file and fails the unlink.
    ::unlink(QFile::encodeName(workFileOf(target)).constData());
}

DurableFile::DurableFile(const QString& target, mode_t mode, Owner owner)
    : target_(target), work_(workFileOf(target)), mode_(mode), owner_(owner) {}

DurableFile::~DurableFile() { abandon(); }

bool DurableFile::create() {
    const int fd = createExclusively(work_, mode_);
    if (fd < 0) return false;
    created_ = true;
    struct stat st {};
    if (owner_ == Owner::OfTarget && ::lstat(QFile::encodeName(target_).constData(), &st) == 0 &&
        S_ISREG(st.st_mode) && !shareOwner(fd, st, mode_)) {
        const int error = errno;
        ::close(fd);
        abandon();
        errno = error;
        return false;
    }
    if (!open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        abandon();
        errno = EIO;
        return false;
    }
    return true;
}

Replaced DurableFile::commit() {
    const auto giveUp = [this](int error) {
        abandon();
        errno = error;
        return Replaced{Replace::Failed};
    };
    if (!created_ || !isOpen()) return giveUp(EBADF);
    errno = 0;
    if (!flush()) return giveUp(errno ? errno : EIO);
    if (::fsync(handle()) != 0 && errno != EINVAL && errno != EROFS) return giveUp(errno);
    close();
    if (error() != QFileDevice::NoError) return giveUp(EIO);
    if (std::rename(QFile::encodeName(work_).constData(), QFile::encodeName(target_).constData()) != 0)
        return giveUp(errno);
    created_ = false;
    return {syncToDisk(QFileInfo(target_).absolutePath()) ? Replace::Done : Replace::Unconfirmed};
}

void DurableFile::abandon() {
    if (isOpen()) close();
    if (created_) ::unlink(QFile::encodeName(work_).constData());
    created_ = false;
}

Replaced writeDurably(const QString& target, const std::function<bool(QFileDevice&)>& fill, mode_t mode,
                      Owner owner) {
    DurableFile file(target, mode, owner);
    if (!file.create()) return {};
    errno = 0;
    if (!fill(file)) {
        const int error = errno ? errno : EIO;
        file.abandon();
        errno = error;
        return {};
    }
    return file.commit();
}

bool copyAll(QIODevice& from, QIODevice& to) {
    std::vector<char> buffer(1 << 18);
    for (;;) {
        const qint64 n = from.read(buffer.data(), qint64(buffer.size()));
        if (n <= 0) return n == 0;
        if (to.write(buffer.data(), n) != n) return false;
    }
}

namespace {

// Translates `path` (a Windows path) name by name, starting from the folder `root` of this machine (none:
// from the root or the current folder, as the path says).
QString translated(QString path, QString root) {
    path.replace(u'\\', u'/');
    if (root.isEmpty() && path.size() >= 2 && path[1] == u':' && path[0].isLetter()) {
        root = driveFolder(path[0]);
        path = path.mid(2);
    }
    const bool absolute = !root.isEmpty() || path.startsWith(u'/');
    QString result = root.isEmpty() ? (absolute ? QStringLiteral("/") : QString()) : root;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QString base = result.isEmpty() ? QStringLiteral(".") : result;
        QString name = part;
        if (part != QLatin1String(".") && part != QLatin1String("..") &&
            !QFileInfo::exists(base + u'/' + part)) {
            QDir dir(base);
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                      QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    break;
                }
            }
        }
        if (result.isEmpty())
            result = name;
        else if (result.endsWith(u'/'))
            result += name;
        else
            result += u'/' + name;
    }
    return result.isEmpty() ? (absolute ? QStringLiteral("/") : QStringLiteral(".")) : result;
}

} // namespace

QString nativePath(const QString& windowsPath) {
    // The program's own paths begin with the folder it runs from, which is a path of this machine
    // already: it stays exactly as it is (a "\" or a ":" in one of its names included), and only the
    // names after it are translated.
    const QString folder = App::Path();
    if (!folder.isEmpty() && windowsPath.startsWith(folder) &&
        (windowsPath.size() == folder.size() || windowsPath[folder.size()] == u'\\' ||
         windowsPath[folder.size()] == u'/'))
        return translated(windowsPath.mid(folder.size()), folder);
    return translated(windowsPath, QString());
}

bool FileSystemObject::FileExists(const QString& path) const {
    return QFileInfo(nativePath(path)).isFile();
}

Replace FileSystemObject::CopyFile(const QString& source, const QString& destination, bool overwrite) {
    const QString from = nativePath(source);
    // A destination ending in a separator is a folder: the copy keeps the source's name there.
    const bool intoFolder = destination.endsWith(u'\\') || destination.endsWith(u'/');
    const QString to = intoFolder ? nativePath(destination + QFileInfo(from).fileName()) : nativePath(destination);
    if (!QFileInfo(from).isFile()) fail(53);
    const QFileInfo target(to);
    if (target.exists()) {
        if (!overwrite) fail(58);
        if (target.isDir() || readOnly(to)) fail(70);
    }
    if (!QFileInfo(target.absolutePath()).isDir()) fail(76);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) fail(70);
    struct stat st {};
    const mode_t mode = ::fstat(in.handle(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    // Written beside the destination and renamed over it, so a failed copy never leaves half a file. A
    // disk that is full, or that fails to read, write or sync, is said as such.
    const Replaced copied = writeDurably(to, [&](QFileDevice& out) { return copyAll(in, out); }, mode, Owner::OfTarget);
    if (!copied.inPlace()) fail(errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? 61 : errno == EIO ? 57 : 70);
    return copied.outcome;
}

void FileSystemObject::DeleteFile(const QString& path, bool force) {
    const QString file = nativePath(path);
    const QFileInfo info(file);
    if (!info.isFile()) fail(53);
    if (readOnly(file)) {
        if (!force) fail(70);
        QFile::setPermissions(file, info.permissions() | QFileDevice::WriteOwner);
    }
    if (!QFile::remove(file)) fail(70);
}

void FileSystemObject::MoveFile(const QString& source, const QString& destination) {
    const QString from = nativePath(source);
    const QString to = nativePath(destination);
    if (!QFileInfo(from).isFile()) fail(53);
    struct stat st {};
    if (::lstat(QFile::encodeName(to).constData(), &st) == 0) fail(58); // a link that leads nowhere too
    if (!QFileInfo(QFileInfo(to).absolutePath()).isDir()) fail(76);
    if (!QFile::rename(from, to)) fail(70);
}

bool FileSystemObject::FolderExists(const QString& path) const {
    return QFileInfo(nativePath(path)).isDir();
}

void FileSystemObject::CreateFolder(const QString& path) {
    const QString folder = nativePath(path);
    if (QFileInfo::exists(folder)) fail(58);
    if (!QFileInfo(QFileInfo(folder).absolutePath()).isDir()) fail(76);
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) fail(errno == EEXIST ? 58 : 70);
}

void FileSystemObject::DeleteFolder(const QString& path, bool force) {
    const QString folder = nativePath(path);
    struct stat st {};
    const QByteArray name = QFile::encodeName(QFileInfo(folder).fileName());
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0) fail(76);
    if (S_ISLNK(st.st_mode)) fail(70); // the folder it points to is not ours to empty
    if (!S_ISDIR(st.st_mode)) fail(76);
    // Opened by name inside its parent, refusing a link, so that what is emptied is the folder just looked at.
    const Descriptor parent(::open(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd < 0) fail(70);
    {
        const Descriptor self(::openat(parent.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (self.fd < 0) fail(70);
        // Without force a read-only file inside stops the removal before anything is deleted.
        if (!force && !walkFolder(self.fd, false)) fail(70);
        if (!walkFolder(self.fd, true)) fail(70);
    }
    if (::unlinkat(parent.fd, name.constData(), AT_REMOVEDIR) != 0) fail(70);
}

} // namespace platform
