// The database, the engine and the data control.
#include "platform/dao/internal.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dao {

Database::Database(std::shared_ptr<Connection> connection) : conn_(std::move(connection)) {}

std::shared_ptr<Recordset> Database::OpenRecordset(const QString& source) {
    return OpenRecordset(source, isBareName(source) ? Recordset::Type::Table : Recordset::Type::Dynaset);
}

std::shared_ptr<Recordset> Database::OpenRecordset(const QString& source, Recordset::Type type) {
    if (!conn_) objectClosed();
    conn_->handle();
    std::unique_ptr<Recordset::Impl> impl;
    if (isBareName(source)) {
        const QString name = bareName(source);
        const Connection::Table* def = conn_->table(name);
        if (!def) tableNotFound(name);
        impl = openTable(conn_, type, *def);
    } else {
        if (type == Recordset::Type::Table) invalidOperation();
        impl = openQuery(conn_, source);
    }
    impl->start();
    return std::make_shared<Recordset>(std::move(impl));
}

void Database::Close() {
    if (conn_) conn_->close();
    conn_.reset();
}

QString Database::Name() const {
    return conn_ ? conn_->path() : QString();
}

Database DBEngine::OpenDatabase(const QString& path) {
    return Database(std::make_shared<Connection>(nativePath(path)));
}

void DBEngine::CompactDatabase(const QString& source, const QString& destination) {
    const QString from = nativePath(source);
    const QString to = nativePath(destination);
    struct stat st {};
    if (::lstat(QFile::encodeName(to).constData(), &st) == 0 && !(S_ISREG(st.st_mode) && st.st_size == 0))
        fail(3204, QStringLiteral("Database already exists."));
    const QFileInfo target(to);
    if (!target.absoluteDir().exists())
        fail(3044, QStringLiteral("'%1' isn't a valid path.").arg(target.absolutePath()));
    Connection conn(from, true);
    try {
        Statement vacuum = conn.prepare("VACUUM INTO ?1");
        vacuum.bind(1, QVariant(to));
        vacuum.step();
    } catch (...) {
        QFile::remove(to);
        throw;
    }
}

namespace {

// Whether something stands at the path, a link that leads nowhere included.
bool standsAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// What the first 100 bytes of a database file say about its journal: a file in rollback mode (read and
// write versions 1) keeps no -wal; one in write-ahead mode (either version 2) has pages of the size given.
struct FileHeader {
    bool read = false; // a whole header was there
    bool rollback = false;
    bool writeAhead = false;
    quint32 pageSize = 0;
};

quint32 bigEndian(const QByteArray& bytes, int at, int size) {
    quint32 value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

FileHeader headerOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.read(100);
    FileHeader header;
    header.writeAhead = bytes.size() >= 20 && (bytes[18] == 2 || bytes[19] == 2);
    if (bytes.size() < 100) return header;
    const quint32 pageSize = bigEndian(bytes, 16, 2);
    header.read = true;
    header.rollback = bytes[18] == 1 && bytes[19] == 1;
    header.pageSize = pageSize == 1 ? 65536u : pageSize;
    return header;
}

// Whether the file's header says write-ahead mode.
bool inWriteAheadMode(const QString& file) { return headerOf(file).writeAhead; }

// Whether the -wal can hold changes of the file with that header: never beside a file in rollback mode;
// beside a file in write-ahead mode, unless its own header (one the engine wrote) gives pages of another
// size. A -wal too short for a header, or without the engine's mark, is one the engine reads as empty.
bool walBelongs(const QString& wal, const FileHeader& file) {
    if (!file.read) return true; // a file of no pages: the engine drops what stands beside it
    if (file.rollback) return false;
    QFile f(wal);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray bytes = f.read(32);
    if (bytes.size() < 32) return true;
    const quint32 magic = bigEndian(bytes, 0, 4);
    if (magic != 0x377f0682u && magic != 0x377f0683u) return true;
    return bigEndian(bytes, 8, 4) == file.pageSize;
}

// Moves a side file out of the engine's way, to the first free name of "<name>.stale", "<name>.stale-2",
// ..., which the engine never reads. The new name; empty when it could not be moved.
QString setAside(const QString& name) {
    for (int n = 1; n < 1000; ++n) {
        const QString aside = name + QStringLiteral(".stale") + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        if (standsAt(aside)) continue;
        return std::rename(QFile::encodeName(name).constData(), QFile::encodeName(aside).constData()) == 0 ? aside
                                                                                                           : QString();
    }
    return {};
}

bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

bool DBEngine::SettleJournal(const QString& path, QStringList* setAsideNames) {
    const QString file = nativePath(path);
    const QString journal = file + QStringLiteral("-journal");
    const QString wal = file + QStringLiteral("-wal");
    const QString shm = file + QStringLiteral("-shm");
    // The engine never makes a link: one at a side file's name is no change of the file's. It goes as the
    // link it is; what it leads to is never read or written.
    for (const QString& side : {journal, wal, shm})
        if (isLink(side) && ::unlink(QFile::encodeName(side).constData()) != 0) return false;
    // Nor is a link at the file's own name the program's file: the engine would settle what stands beside
    // the file it leads to, and write that file. It is left alone (no database is used through a link).
    if (isLink(file)) return true;
    // A -wal that cannot belong to the file - beside a file in rollback mode, or written for pages of
    // another size - holds changes of another file that had this name (the file was copied over since):
    // played into this one it would corrupt it. It is set aside with its -shm, under names that say so;
    // an empty one beside a file in rollback mode holds nothing, and goes.
    if (QFileInfo(wal).isFile() && QFileInfo(file).isFile()) {
        const FileHeader header = headerOf(file);
        if (QFileInfo(wal).size() == 0 && header.read && header.rollback) {
            if (!QFile::remove(wal)) return false;
            if (standsAt(shm)) QFile::remove(shm);
        } else if (!walBelongs(wal, header)) {
            for (const QString& side : {wal, shm}) {
                if (!QFileInfo(side).isFile()) continue;
                const QString aside = setAside(side);
                if (aside.isEmpty()) return false;
                if (setAsideNames) *setAsideNames << aside;
            }
        }
    }
    const bool writeAhead = standsAt(wal) || (QFileInfo(file).isFile() && inWriteAheadMode(file));
    if (!standsAt(journal) && !writeAhead) {
        // A -shm without its -wal is never read; it goes, so that it cannot follow the name.
        if (standsAt(shm) && QFileInfo(file).isFile()) QFile::remove(shm);
        return true;
    }
    if (!QFileInfo(file).isFile()) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, fileLayer()) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // The first read of the schema finds a journal hot and rolls it back, or reads the -wal.
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (writeAhead) useRollbackJournal(db);
    }
    sqlite3_close_v2(db);
    if (standsAt(wal) || inWriteAheadMode(file)) return false;
    if (standsAt(shm)) QFile::remove(shm);
    // A journal whose first byte is zero (an empty one included) is never played back: a write killed
    // before any page reached the file leaves its header still blank, and the file is whole.
    QFile left(journal);
    if (!standsAt(journal)) return true;
    char first = 1;
    return left.open(QIODevice::ReadOnly) && (left.size() == 0 || (left.read(&first, 1) == 1 && first == 0));
}

bool DBEngine::SettleName(const QString& path, QStringList* setAsideNames) {
    const QString file = nativePath(path);
    if (standsAt(file)) return SettleJournal(path, setAsideNames);
    bool settled = true;
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        const QString name = file + QLatin1String(companion);
        if (standsAt(name) && ::unlink(QFile::encodeName(name).constData()) != 0) settled = false;
    }
    return settled;
}

void DataControl::Refresh() {
    refreshed_ = false;
    const QString path = nativePath(DatabaseName);
    // The file is opened again when it is another one now (a new name, or the file replaced on disk).
    if (!db_.conn_ || !db_.conn_->isOpen() || db_.conn_->path() != path || !db_.conn_->sameFile(path)) {
        db_ = Database();
        db_ = DBEngine::OpenDatabase(DatabaseName);
    }
    std::shared_ptr<Recordset> fresh = db_.OpenRecordset(RecordSource, Recordset::Type::Dynaset);
    // The new set goes into the recordset already handed out; the old set is released here.
    if (rs_)
        rs_->d.swap(fresh->d);
    else
        rs_ = std::move(fresh);
    refreshed_ = true;
}

Recordset& DataControl::recordset() {
    if (!rs_ || !refreshed_) fail(91, QStringLiteral("Object variable or With block variable not set"));
    return *rs_;
}

Database DataControl::database() {
    if (!db_.conn_) fail(91, QStringLiteral("Object variable or With block variable not set"));
    return db_;
}

} // namespace platform::dao
