// The database, the engine and the data control.
#include "platform/dao/internal.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// Whether the file's header says write-ahead mode (its read and write versions 2).
bool inWriteAheadMode(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(18)) return false;
    const QByteArray versions = f.read(2);
    return versions.size() == 2 && (versions[0] == 2 || versions[1] == 2);
}

// Whether something stands at the path, a link that leads nowhere included.
bool standsAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

bool DBEngine::SettleJournal(const QString& path) {
    const QString file = nativePath(path);
    const QString journal = file + QStringLiteral("-journal");
    const QString wal = file + QStringLiteral("-wal");
    const QString shm = file + QStringLiteral("-shm");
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

bool DBEngine::SettleName(const QString& path) {
    const QString file = nativePath(path);
    if (standsAt(file)) return SettleJournal(path);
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
