// The connection to a database file and its cached statements.
#include "platform/dao/internal.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace platform::dao {

namespace {

// A file that is not a database is refused before the engine touches it, so it stays as it was.
void checkDatabaseFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) fileNotFound(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) cannotOpen(path);
    static const QByteArray header("SQLite format 3", 16); // with its closing zero
    // A file shorter than 100 bytes cannot hold the engine's file header, so it is refused just
    // like one whose first 16 bytes differ from the header.
    if (file.size() < 100 || file.read(16) != header) unrecognizedFormat(path);
}

// Identifies a file by device and inode rather than by path. ok stays false when stat fails, so a
// failed lookup never counts as the same file.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool ok = false;
};

FileId fileId(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, true};
}

} // namespace

bool useRollbackJournal(sqlite3* db) {
    const auto mode = [db](const char* pragma) {
        sqlite3_stmt* s = nullptr;
        QByteArray result;
        if (sqlite3_prepare_v2(db, pragma, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            result = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))).toLower();
        sqlite3_finalize(s);
        return result;
    };
    return mode("PRAGMA journal_mode") != "wal" || mode("PRAGMA journal_mode=DELETE") == "delete";
}

// Every step runs in this order: the file check, the open, the busy timeout, the memory map, a
// schema read, the journal switch and the registration of the SQL functions. Any throw after the
// open closes the handle and rethrows the same error. The file's identity is recorded and
// joinWorkspace is called only when all of these succeeded.
Connection::Connection(const QString& path, bool readOnly) : path_(path) {
    checkDatabaseFile(path);
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, fileLayer());
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle behind even when it fails, so the handle is closed
        // before cannotOpen throws.
        sqlite3_close(db_);
        db_ = nullptr;
        cannotOpen(path);
    }
    try {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Pages are read through a memory map of the file: a walk copies no page. Writes still go
        // through the journal and the file, as without the map.
        sqlite3_exec(db_, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
        {
            // Reads the schema: a damaged file fails here.
            Statement check = prepare("SELECT count(*) FROM sqlite_master");
            check.step();
        }
        // Rollback journal only: every committed change is in the file itself, so a plain copy of the
        // file holds it. (A file that cannot be returned to it is read-only or held by another program
        // now; the first write says so.)
        if (!readOnly) useRollbackJournal(db_);
        // Registered before any query runs, so SQL built by criterionSql can call kSameText and
        // kYesNo. kSameText yields 1 or 0, and 0 whenever either argument is NULL.
        sqlite3_create_function_v2(db_, kSameText, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, sameTextFunction, nullptr, nullptr, nullptr);
        // Lets SQL order text through compareText, so sorts agree with compareCaseBlindUtf8.
        sqlite3_create_collation_v2(db_, kTextOrder, SQLITE_UTF8, nullptr, textOrderCollation, nullptr);
        sqlite3_create_function_v2(db_, kYesNo, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   yesNoFunction, nullptr, nullptr, nullptr);
        // Registered as an aggregate: it has a step and a final callback and no scalar callback.
        sqlite3_create_function_v2(db_, kLowestFree, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, nullptr, lowestFreeStep, lowestFreeFinal, nullptr);
    } catch (...) {
        close();
        throw;
    }
    const FileId id = fileId(path);
    device_ = id.device;
    inode_ = id.inode;
    joinWorkspace(this);
}

// Only cached statements are finalized here. sqlite3_close_v2 keeps the handle alive until any
// other statements of the connection are finalized too.
void Connection::close() {
    leaveWorkspace(this);
    for (auto& [sql, cached] : statements_)
        sqlite3_finalize(cached->stmt);
    statements_.clear();
    tables_.clear();
    textOrdered.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Gives false when stat fails, or when the path now leads to another file, such as one copied over
// the old name. DataControl::Refresh reopens the database in that case.
bool Connection::sameFile(const QString& path) const {
    const FileId id = fileId(path);
    return id.ok && id.device == device_ && id.inode == inode_;
}

// The cache is keyed by the exact SQL bytes. A cached statement that is free is lent out and
// marked busy. If the cached one is busy, as in a nested use of the same SQL, a separate uncached
// statement with no busy flag is returned. Otherwise a new statement is prepared, cached and
// marked busy. A failed prepare is finalized and then raised.
Connection::Statement Connection::prepare(const QByteArray& sql) {
    sqlite3* db = handle();
    std::string key(sql.constData(), size_t(sql.size()));
    auto it = statements_.find(key);
    if (it != statements_.end() && !it->second->busy) {
        it->second->busy = true;
        return Statement(this, it->second->stmt, &it->second->busy);
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise(rc);
    }
    if (it != statements_.end()) return Statement(this, stmt, nullptr); // the cached one is in use
    auto cached = std::make_unique<Cached>();
    cached->stmt = stmt;
    cached->busy = true;
    // Taken before the move: the Cached object is owned through a unique_ptr, so its address, and
    // this pointer, stay the same inside the map.
    bool* busy = &cached->busy;
    statements_.emplace(std::move(key), std::move(cached));
    return Statement(this, stmt, busy);
}

// Only the primary code, the low 8 bits, is matched. For example, SQLITE_IOERR_READ, 266, masks to
// 10, which is SQLITE_IOERR, and gives 3043. Each branch throws, so no case falls into the next.
void Connection::raise(int rc) const {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        fail(3218, QStringLiteral("Could not update; currently locked."));
    case SQLITE_READONLY:
        readOnlySet();
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        unrecognizedFormat(path_);
    case SQLITE_FULL:
        fail(3026, QStringLiteral("Not enough space on disk."));
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        fail(3043, QStringLiteral("Disk or network error."));
    default:
        fail(3000, QStringLiteral("Reserved error (%1); there is no message for this error.")
                       .arg(db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::number(rc)));
    }
}

// Cached under the case-folded name, so "Orders" and "ORDERS" share one entry. The NOCASE lookup
// returns the spelling stored in the schema. A name that is not found is not cached, so a table
// created later is found on the next call.
const Connection::Table* Connection::table(const QString& name) {
    const QString key = name.toCaseFolded();
    if (auto it = tables_.find(key); it != tables_.end()) return &it->second;
    QString stored;
    {
        Statement find =
            prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        find.bind(1, QVariant(name));
        if (!find.step()) return nullptr;
        stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find.get(), 0)));
    }
    Table t;
    t.name = stored;
    t.quoted = quoted(stored);
    Statement info = prepare("PRAGMA table_info(" + t.quoted + ")");
    while (info.step()) {
        const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2));
        Field f;
        f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
        f.kind = kindOf(declared);
        f.maxLength = f.kind == Kind::Text ? maxLengthOf(declared) : 0;
        f.column = quoted(f.name);
        if (!info.isNull(4))
            f.defaultSql = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 4)));
        t.fields.push_back(std::move(f));
    }
    return &tables_.emplace(key, std::move(t)).first->second;
}

// data_version changes when another connection commits, and total_changes64 counts this
// connection's own changes, so the pair differs after a change from either side.
std::pair<qint64, qint64> Connection::changeStamp() {
    Statement version = prepare("PRAGMA data_version");
    version.step();
    return {version.int64(0), sqlite3_total_changes64(handle())};
}

} // namespace platform::dao
