#include "platform/keptcopies.h"

#include "platform/filesystem.h"
#include "platform/runtime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::zip {

namespace {

QByteArray hexOrDash(const QByteArray& bytes) { return bytes.isEmpty() ? QByteArray("-") : bytes.toHex(); }
QByteArray fromHexOrDash(const QByteArray& text) { return text == "-" ? QByteArray() : QByteArray::fromHex(text); }

// The user's state folder for the program: $XDG_STATE_HOME/kobu, or ~/.local/state/kobu.
QString stateFolder() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.isEmpty() && QDir::isAbsolutePath(state)) return state + QStringLiteral("/kobu");
    return QDir::homePath() + QStringLiteral("/.local/state/kobu");
}

// A folder of the user's own, not a link, made owner-only; errno telling why when it is not.
bool ownFolder(const QString& folder) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(folder);
    if (::lstat(name.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        errno = EACCES;
        return false;
    }
    return (st.st_mode & 07777) == 0700 || ::chmod(name.constData(), 0700) == 0;
}

} // namespace

SegmentIdentity SegmentIdentity::of(const QString& path) {
    if (!QFileInfo(path).isFile()) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    SegmentIdentity id;
    id.size = f.size();
    id.head = f.read(kHeadSize);
    f.seek(std::max<std::int64_t>(0, id.size - kHeadSize));
    id.tail = f.read(kHeadSize);
    const qsizetype whole = qsizetype(std::min(kHeadSize, id.size));
    if (id.head.size() != whole || id.tail.size() != whole) return {}; // a read the medium refused
    return id;
}

QString programFolderKey(const QString& programFolder) {
    QString path = QFileInfo(programFolder).canonicalFilePath();
    if (path.isEmpty()) path = QFileInfo(programFolder).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16));
}

QString keptCopiesFolder(bool make) {
    const QString state = stateFolder();
    const QString folder = state + u'/' + programFolderKey(App::Path());
    if (make) {
        makePrivatePath(folder);
        if (!ownFolder(state) || !ownFolder(folder)) return folder;
        const QString named = folder + QStringLiteral("/folder.txt");
        if (!QFileInfo::exists(named)) {
            const QByteArray text = QFile::encodeName(QDir::toNativeSeparators(App::Path())) + '\n';
            writeDurably(named, [&](QFileDevice& out) { return out.write(text) == text.size(); });
        }
        errno = 0;
    }
    return folder;
}

EarlierCopies::EarlierCopies(const QString& archive, const QString& backup)
    : archive_(archive), medium_(QFileInfo(archive).absolutePath()), backup_(backup),
      stem_(QFileInfo(archive).completeBaseName()), suffix_(QFileInfo(archive).suffix()) {}

QString EarlierCopies::newBackupName() {
    QByteArray bytes(8, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 2);
    return QString::fromLatin1(bytes.toHex());
}

QString EarlierCopies::recordPath() const { return folder() + u'/' + stem_ + QStringLiteral("-earlier.txt"); }

QString EarlierCopies::copyPath(int number) const {
    return folder() + u'/' + stem_ + QStringLiteral("-earlier-%1.").arg(number) + suffix_;
}

// ---- the marker on the medium ---------------------------------------------------------------------

QString EarlierCopies::markerPath(const Marker& marker) const {
    return archive_ + u'.' + marker.backup + u'-' + QString::number(marker.disk) + QStringLiteral(".mark");
}

// The markers on the medium; a name that is not a regular file is not one.
QList<EarlierCopies::Marker> EarlierCopies::markers() const {
    QList<Marker> found;
    const QString prefix = QFileInfo(archive_).fileName() + u'.';
    const QDir::Filters kinds = QDir::Files | QDir::Hidden | QDir::System;
    for (const QFileInfo& f : QDir(medium_).entryInfoList({prefix + QStringLiteral("*.mark")}, kinds)) {
        if (f.isSymLink()) continue;
        const QString middle = f.fileName().mid(prefix.size()).chopped(5);
        const qsizetype dash = middle.lastIndexOf(u'-');
        bool ok = false;
        const int disk = dash > 0 ? middle.mid(dash + 1).toInt(&ok) : -1;
        if (ok && disk >= 0) found.append({middle.left(dash), disk});
    }
    return found;
}

EarlierCopies::Marker EarlierCopies::marker() const {
    const QList<Marker> found = markers();
    return found.size() == 1 ? found.first() : Marker{};
}

bool EarlierCopies::mark(int disk) {
    // An empty file: it takes no block, and so fits on a disk that an earlier backup filled to the last.
    for (const Marker& other : markers()) QFile::remove(markerPath(other));
    const int fd = createExclusively(markerPath({backup_, disk}), 0644);
    if (fd < 0) return false;
    ::close(fd);
    return syncToDisk(medium_);
}

bool EarlierCopies::markInPlaceOfArchive(int disk) {
    const QByteArray marker = QFile::encodeName(markerPath({backup_, disk}));
    if (std::rename(QFile::encodeName(archive_).constData(), marker.constData()) != 0) return false;
    // Emptied as the file it is: a link is never followed.
    const int fd = ::open(marker.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return syncToDisk(medium_);
}

bool EarlierCopies::markedByThisBackup() const { return !backup_.isEmpty() && marker().backup == backup_; }

void EarlierCopies::unmark() {
    if (!markedByThisBackup()) return;
    QFile::remove(markerPath(marker()));
    syncToDisk(medium_);
}

// ---- the record ------------------------------------------------------------------------------------

EarlierCopies::Record EarlierCopies::read() const {
    Record record;
    QFile f(recordPath());
    if (!f.open(QIODevice::ReadOnly)) return record;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> p = line.trimmed().split(' ');
        if (p.size() == 7 && p[0] == "copy" && p[1].toInt() > 0)
            record.entries.append({p[1].toInt(), QString::fromLatin1(p[2]), p[3].toInt(), p[4].toLongLong(),
                                   fromHexOrDash(p[5]), p[6] == "1"});
        else if (p.size() == 6 && p[0] == "last")
            record.last = {QString::fromLatin1(p[1]), p[2].toInt(),
                           {p[3].toLongLong(), fromHexOrDash(p[4]), fromHexOrDash(p[5])}};
    }
    return record;
}

bool EarlierCopies::write(const Record& record) const {
    if (record.entries.isEmpty()) return !QFileInfo::exists(recordPath()) || QFile::remove(recordPath());
    QByteArray text;
    for (const Entry& e : record.entries)
        text += "copy " + QByteArray::number(e.number) + ' ' + e.backup.toLatin1() + ' ' + QByteArray::number(e.disk) +
                ' ' + QByteArray::number(e.size) + ' ' + hexOrDash(e.head) + ' ' + (e.placed ? '1' : '0') + '\n';
    if (!record.last.backup.isEmpty())
        text += "last " + record.last.backup.toLatin1() + ' ' + QByteArray::number(record.last.disk) + ' ' +
                QByteArray::number(record.last.segment.size) + ' ' + hexOrDash(record.last.segment.head) + ' ' +
                hexOrDash(record.last.segment.tail) + '\n';
    return writeDurably(recordPath(), [&](QFileDevice& out) { return out.write(text) == text.size(); });
}

int EarlierCopies::keep(int disk) {
    keptCopiesFolder(true);
    if (errno != 0) return 0;
    Record record = read();
    int number = 1;
    for (const Entry& e : record.entries) number = std::max(number, e.number + 1);
    QFile from(archive_);
    if (!from.open(QIODevice::ReadOnly)) return 0;
    if (!writeDurably(copyPath(number), [&](QFileDevice& out) { return copyAll(from, out); })) return 0;
    record.entries.append(Entry{number, backup_, disk, -1, {}, false});
    if (!write(record)) {
        const int error = errno;
        QFile::remove(copyPath(number));
        errno = error;
        return 0;
    }
    return number;
}

bool EarlierCopies::setSegment(int number, std::int64_t size, const QByteArray& head) {
    Record record = read();
    for (Entry& e : record.entries)
        if (e.number == number) {
            e.size = size;
            e.head = head;
        }
    return write(record);
}

void EarlierCopies::setPlaced(int number) {
    Record record = read();
    for (Entry& e : record.entries)
        if (e.number == number) e.placed = true;
    // Should the record keep the entry unplaced, the segment still finds it by its size and head.
    write(record);
}

bool EarlierCopies::setLast(int disk, const SegmentIdentity& last) {
    Record record = read();
    if (record.entries.isEmpty()) return true;
    record.last = disk < 0 ? Last{} : Last{backup_, disk, last};
    return write(record);
}

PutBack EarlierCopies::putBack() {
    PutBack result;
    Record record = read();
    // A copy that is no longer there is named once, and its line goes.
    for (qsizetype i = record.entries.size() - 1; i >= 0; --i)
        if (!QFileInfo(copyPath(record.entries[i].number)).isFile()) {
            result.gone.prepend(QDir::toNativeSeparators(copyPath(record.entries[i].number)));
            record.entries.removeAt(i);
        }
    if (!result.gone.isEmpty()) write(record);
    if (record.entries.isEmpty() || !QFileInfo(QFileInfo(archive_).absolutePath()).isDir()) return result;

    // Only the disk whose marker names a line of the record.
    const Marker marked = marker();
    if (marked.backup.isEmpty()) return result;
    const QFileInfo on(archive_);
    if (on.exists() && !on.isFile()) return result;
    const SegmentIdentity there = SegmentIdentity::of(archive_);
    if (on.exists() && there.size < 0) return result; // an archive that cannot be read tells nothing
    if (marked.backup == record.last.backup && marked.disk == record.last.disk) {
        // The last segment of that backup in place: its set is complete.
        if (there == record.last.segment) {
            EarlierCopies(archive_, marked.backup).clear();
            return result;
        }
        // The disk that was to take the last segment does not hold it: the set never was, and every
        // disk of it may take its copy back.
        record.last = {};
        if (!write(record)) return result;
        const bool kept = std::any_of(record.entries.begin(), record.entries.end(), [&](const Entry& e) {
            return e.backup == marked.backup && e.disk == marked.disk;
        });
        if (!kept) {
            // It kept its earlier archive: it is as it was once the backup's work file and marker go.
            removeLeftWorkFile(archive_);
            QFile::remove(markerPath(marked));
            syncToDisk(medium_);
            return result;
        }
    }
    qsizetype found = -1;
    for (qsizetype i = 0; i < record.entries.size(); ++i)
        if (record.entries[i].backup == marked.backup && record.entries[i].disk == marked.disk)
            found = i;
    if (found < 0) return result;
    const Entry entry = record.entries[found];
    // The set of that backup may be complete: a segment of it stays where it is.
    if (record.last.backup == entry.backup) return result;
    const bool left = there.size >= 0 ? entry.size == there.size && entry.head == there.head : !entry.placed;
    if (!left) return result;

    const QString copy = copyPath(entry.number);
    result.copy = copy;
    const auto failed = [&] {
        result.outcome = PutBack::Failed;
        return result;
    };
    // Until the copy is back the medium holds no archive: the line says so, so that a run killed
    // meanwhile finds it again.
    record.entries[found].size = -1;
    record.entries[found].head.clear();
    record.entries[found].placed = false;
    if (!write(record)) return failed();
    if (on.exists() && !QFile::remove(archive_)) return failed();
    removeLeftWorkFile(archive_); // a killed backup's segment takes room the copy needs
    // The marker itself takes the copy and then the archive's name: the put-back needs no file of its own
    // on the medium (a disk whose last free inode the marker took), and until the rename the marker is
    // still there to find the disk again.
    const QString work = markerPath(marked);
    QFile from(copy), into;
    const int fd = ::open(QFile::encodeName(work).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !into.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) ::close(fd);
        return failed();
    }
    if (!from.open(QIODevice::ReadOnly) || !copyAll(from, into) || !into.flush()) return failed();
    into.close();
    if (!replaceDurably(work, archive_)) return failed();
    record.entries.removeAt(found);
    write(record);
    QFile::remove(copy);
    result.outcome = PutBack::Done;
    return result;
}

void EarlierCopies::clear() {
    const QString kept = folder();
    write({});
    const QStringList copies =
        QDir(kept).entryList({stem_ + QStringLiteral("-earlier-*.") + suffix_}, QDir::Files | QDir::Hidden);
    for (const QString& name : copies) QFile::remove(QDir(kept).filePath(name));
    syncToDisk(kept);
    unmark();
}

} // namespace platform::zip
