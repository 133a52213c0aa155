#include "platform/filesystem.h"

#include "platform/runtime.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace platform {

namespace {

[[noreturn]] void fail(int number) {
    switch (number) {
    case 53: throw RuntimeError(53, QStringLiteral("File not found"));
    case 58: throw RuntimeError(58, QStringLiteral("File already exists"));
    case 70: throw RuntimeError(70, QStringLiteral("Permission denied"));
    default: throw RuntimeError(76, QStringLiteral("Path not found"));
    }
}

QString driveFolder(QChar letter) {
    const char upper = char(letter.toUpper().toLatin1());
    if (upper == 'A') {
        const QByteArray env = qgetenv("KOBU_DRIVE_A");
        return env.isEmpty() ? QStringLiteral("/media/floppy0") : QString::fromLocal8Bit(env);
    }
    if (upper == 'C') {
        const QByteArray env = qgetenv("KOBU_DRIVE_C");
        return env.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(env);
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

} // namespace

QString nativePath(const QString& windowsPath) {
    QString path = windowsPath;
    path.replace(u'\\', u'/');
    QString root;
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter()) {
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

bool FileSystemObject::FileExists(const QString& path) const {
    return QFileInfo(nativePath(path)).isFile();
}

void FileSystemObject::CopyFile(const QString& source, const QString& destination, bool overwrite) {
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
    // Written beside the destination and renamed over it, so a failed copy never leaves half a file.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) fail(70);
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) fail(70);
        if (n == 0) break;
        if (out.write(buffer, n) != n) fail(70);
    }
    if (!out.commit()) fail(70);
    QFile::setPermissions(to, in.permissions());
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
    if (QFileInfo::exists(to)) fail(58);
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
    if (!QDir().mkdir(folder)) fail(70);
}

void FileSystemObject::DeleteFolder(const QString& path, bool force) {
    const QString folder = nativePath(path);
    if (!QFileInfo(folder).isDir()) fail(76);
    if (!force) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (readOnly(it.next())) fail(70);
    }
    if (!QDir(folder).removeRecursively()) fail(70);
}

} // namespace platform
