// The backup's cases: the zip component writing the database onto drive A: and the unzip component
// extracting it again, with progress raised as on the screen; the floor deflates and inflates the same
// file in memory with zlib.
#include "bench/bench.h"

#include "platform/runtime.h"
#include "platform/zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zlib.h>

namespace bench {

namespace {

// One temporary folder stands in for both drives for the whole run, with subfolders a and c named
// in KOBU_DRIVE_A and KOBU_DRIVE_C; the static lambda runs on the first call only, so later calls
// return the same folder without touching the environment again.
QTemporaryDir& drives() {
    static QTemporaryDir dir;
    static const bool ready = [] {
        QDir(dir.path()).mkpath(QStringLiteral("a"));
        QDir(dir.path()).mkpath(QStringLiteral("c"));
        qputenv("KOBU_DRIVE_A", QFile::encodeName(dir.filePath(QStringLiteral("a"))));
        qputenv("KOBU_DRIVE_C", QFile::encodeName(dir.filePath(QStringLiteral("c"))));
        return true;
    }();
    (void)ready;
    return dir;
}

quint64 backup(Fixture& f) {
    // Called before any property is set, so the drive variables are already in place when the
    // control is given an A: path.
    drives();
    QObject owner;
    platform::zip::ZipControl zip(&owner);
    quint64 events = 0;
    // Each Event10 is counted; the case returns the database's size only when at least one event
    // arrived and the archive exists, otherwise 0. For a 1048576-byte database both sides then
    // return 1048576, the same as the floor.
    QObject::connect(&zip, &platform::zip::Component::Event10, &owner,
                     [&](QString&, std::int32_t&, std::int32_t&) { ++events; });
    zip.set(1, QStringLiteral("A:\\kobudb.qdz"));
    zip.set(2, QDir::toNativeSeparators(f.path));
    zip.set(23, true);
    zip.set(40, std::int16_t(4));
    return events > 0 && QFile::exists(drives().filePath(QStringLiteral("a/kobudb.qdz"))) ? quint64(QFileInfo(f.path).size()) : 0;
}

quint64 restore(Fixture& f) {
    // Restoring needs an archive, so if no backup has run yet one is made first, inside this run's
    // time.
    if (!QFile::exists(drives().filePath(QStringLiteral("a/kobudb.qdz")))) backup(f);
    QObject owner;
    platform::zip::UnzipControl unzip(&owner);
    // The earlier extraction is removed so the size read at the end comes from this run; if
    // nothing is extracted, the missing file's size is 0.
    QFile::remove(drives().filePath(QStringLiteral("c/kobu.mdb")));
    unzip.set(1, QStringLiteral("a:\\kobudb.qdz"));
    unzip.set(34, std::int16_t(1));
    unzip.set(4, QStringLiteral("c:\\"));
    unzip.set(2, QStringLiteral("kobu.mdb"));
    unzip.set(34, std::int16_t(8));
    return quint64(QFile(drives().filePath(QStringLiteral("c/kobu.mdb"))).size());
}

// Shared by the two floors: the deflate floor refills it on every run, and the inflate floor packs
// it once if it is still empty.
QByteArray g_packed;

quint64 deflateFloor(Fixture& f) {
    QFile in(f.path);
    in.open(QIODevice::ReadOnly);
    const QByteArray data = in.readAll();
    // compressBound gives the largest possible packed size; the buffer is cut down to the real
    // size once compress2 has set it.
    uLongf size = compressBound(uLong(data.size()));
    g_packed.resize(qsizetype(size));
    compress2(reinterpret_cast<Bytef*>(g_packed.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), Z_DEFAULT_COMPRESSION);
    g_packed.resize(qsizetype(size));
    return quint64(data.size());
}

quint64 inflateFloor(Fixture& f) {
    const qint64 size = QFileInfo(f.path).size();
    if (g_packed.isEmpty()) deflateFloor(f);
    // The output buffer is as long as the database file, and uncompress lowers length to the bytes
    // it actually wrote.
    QByteArray out(size, '\0');
    uLongf length = uLongf(size);
    uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(g_packed.constData()),
               uLong(g_packed.size()));
    // The floor also writes its result to drive C:, so both sides pay for a file write; the
    // returned length matches restore's size when both succeed.
    QFile o(drives().filePath(QStringLiteral("c/floor.mdb")));
    o.open(QIODevice::WriteOnly);
    o.write(out.constData(), qint64(length));
    return quint64(length);
}

const Register backupCase{{QStringLiteral("backup to drive A: (zip component)"), backup, deflateFloor}};
const Register restoreCase{{QStringLiteral("restore from drive A: (unzip component)"), restore, inflateFloor}};

} // namespace

} // namespace bench
