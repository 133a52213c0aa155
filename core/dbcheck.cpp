/*
 * Decides, without writing to a file, whether it can serve as the program's database.
 * CheckProgramDatabase first checks the path on the file system (link, a regular file, size). It
 * then opens a read-only, immutable connection, can run the engine's quick check, confirms each
 * required table and column, and looks for declared rules. For Use::Write it finally tests write
 * permissions. The first fault found is returned, and later steps are skipped. DeclaresRowRules
 * runs a broader yes-or-no test through the same reader, and faultText and accessRemedy turn a
 * fault into text for the user.
 */
#include "core/dbcheck.h"

#include "platform/dao.h"
#include "platform/filesystem.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace kobu {

namespace {

QString text(sqlite3_stmt* s, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)));
}

// A database file opened for reading only, as it is on disk: nothing is written, not even a journal.
class Reader {
  public:
    // The path is percent-encoded, keeping slashes, so a ? or # in it cannot end the path. mode=ro
    // opens the file read-only, and immutable=1 tells SQLite the file cannot change, so it takes
    // no locks and reads no journal. A failed open is noted as Unreadable; the destructor still
    // closes whatever handle was returned.
    explicit Reader(const QFileInfo& file) {
        const QByteArray uri =
            "file:" + QUrl::toPercentEncoding(file.absoluteFilePath(), "/") + "?mode=ro&immutable=1";
        if (sqlite3_open_v2(uri.constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                            platform::dao::fileLayer()) != SQLITE_OK)
            fault_ = DatabaseFault::Unreadable;
    }
    ~Reader() { sqlite3_close(db_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Runs the query, with `bound` as its one parameter unless it is null, calling `row` for each row.
    // False, and the fault noted, when it fails.
    bool query(const char* sql, const QString& bound, const std::function<void(sqlite3_stmt*)>& row) {
        // Once a fault is noted, every later query returns false without running.
        if (fault_) return false;
        sqlite3_stmt* s = nullptr;
        // rc ends as the last result. A failed prepare, or a step that stops on anything but
        // SQLITE_DONE, counts as a fault.
        int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            // A null QString means no parameter. An empty but non-null one is bound as empty text.
            if (!bound.isNull()) sqlite3_bind_text16(s, 1, bound.utf16(), -1, SQLITE_TRANSIENT);
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
        }
        sqlite3_finalize(s);
        // rc & 0xff takes the primary code out of an extended one, so any SQLITE_NOTADB variant is
        // reported as not a database. Every other failure counts as damage, and only the first
        // fault is kept.
        if (rc != SQLITE_DONE && !fault_)
            fault_ = (rc & 0xff) == SQLITE_NOTADB ? DatabaseFault::NotADatabase : DatabaseFault::Damaged;
        return !fault_;
    }
    DatabaseFault::Kind fault() const { return fault_; }

  private:
    sqlite3* db_ = nullptr;
    DatabaseFault::Kind fault_ = DatabaseFault::None;
};

// What keeps the program from writing, moving, replacing or deleting the file (as a delete without force,
// which refuses a file that is read-only for its owner), as this user: nothing when it can.
DatabaseFault::Kind writeFault(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return DatabaseFault::Unreadable;
    // AT_EACCESS tests with the effective ids, as an open would. A file without the owner's write
    // bit is ReadOnly whoever owns it. A file that has the bit but that this user cannot write is
    // ReadOnly when this user owns it, and OtherUser otherwise.
    if ((st.st_mode & S_IWUSR) == 0 || ::faccessat(AT_FDCWD, QFile::encodeName(file).constData(), W_OK, AT_EACCESS) != 0)
        return st.st_uid == ::geteuid() || (st.st_mode & S_IWUSR) == 0 ? DatabaseFault::ReadOnly
                                                                       : DatabaseFault::OtherUser;
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    // Moving, replacing or deleting a file needs both write and search rights on its folder.
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0) return DatabaseFault::FolderReadOnly;
    return DatabaseFault::None;
}

// What the file declares beyond the program's tables that would act on the program's writes: a trigger
// (on any table), or for one of the tables a check, a strict table or a table without row ids. An index
// or a view changes nothing the program writes, and is welcome.
DatabaseFault extraRule(Reader& db, const std::vector<SchemaTable>& tables) {
    DatabaseFault fault;
    // Only the first trigger, in name order, is reported.
    db.query("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name LIMIT 1", {},
             [&](sqlite3_stmt* s) { fault = {DatabaseFault::ExtraRule, text(s, 0), QStringLiteral("trigger")}; });
    // Matches CHECK as a whole word in any case, followed by an opening parenthesis. The
    // expression is static, so it is compiled once.
    static const QRegularExpression check(QStringLiteral("\\bCHECK\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const SchemaTable& table : tables) {
        // The first table with a rule wins; later tables are not queried.
        if (fault) break;
        db.query("SELECT name, wr, strict, (SELECT sql FROM sqlite_master WHERE type = 'table' AND name = t.name) "
                 "FROM pragma_table_list AS t WHERE t.schema = 'main' AND t.type = 'table' AND t.name = ?1 COLLATE NOCASE",
                 table.name, [&](sqlite3_stmt* s) {
                     // The order sets precedence: a table both strict and with a check is reported
                     // as strict.
                     const QString what = sqlite3_column_int(s, 1) ? QStringLiteral("without rowid")
                                          : sqlite3_column_int(s, 2) ? QStringLiteral("strict")
                                          : check.match(text(s, 3)).hasMatch() ? QStringLiteral("check")
                                                                               : QString();
                     if (!what.isEmpty()) fault = {DatabaseFault::ExtraRule, text(s, 0), what};
                 });
    }
    return fault;
}

} // namespace

DatabaseFault CheckProgramDatabase(const QString& path, const std::vector<SchemaTable>& required, PageCheck pages,
                                   Use use) {
    const QString native = platform::nativePath(path);
    struct stat st {};
    // lstat looks at the path itself, so a link is caught before QFileInfo, which follows links,
    // sees only the target.
    if (use == Use::Write && ::lstat(QFile::encodeName(native).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return {DatabaseFault::Link, {}, {}};
    const QFileInfo file(native);
    if (!file.isFile() || !file.isReadable()) return {DatabaseFault::Unreadable, {}, {}};
    // A zero-length file would open in SQLite as a new, empty database, so it is refused here.
    if (file.size() == 0) return {DatabaseFault::NotADatabase, {}, {}};

    Reader db(file);
    DatabaseFault fault;
    // quick_check returns the single row "ok" when the file is intact; any other row marks damage.
    if (pages == PageCheck::Run)
        db.query("PRAGMA quick_check", {}, [&](sqlite3_stmt* s) {
            if (text(s, 0) != QLatin1String("ok")) fault.kind = DatabaseFault::Damaged;
        });
    for (const SchemaTable& table : required) {
        if (fault || db.fault()) break;
        QStringList columns;
        bool found = false;
        // The column query runs even when the table is missing. A failed query breaks the loop,
        // and the reader's fault is picked up after it.
        if (!db.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", table.name,
                      [&](sqlite3_stmt*) { found = true; }) ||
            !db.query("SELECT upper(name) FROM pragma_table_info(?1)", table.name,
                      [&](sqlite3_stmt* s) { columns << text(s, 0); }))
            break;
        if (!found) {
            fault = {DatabaseFault::MissingTable, table.name, {}};
            break;
        }
        // Only the first missing column of the table is reported.
        for (const QString& column : table.columns)
            if (!columns.contains(column.toUpper())) {
                fault = {DatabaseFault::MissingColumn, table.name, column};
                break;
            }
    }
    // Rules are looked for only in a file that is readable and complete. A reader fault from any
    // step, extraRule's included, becomes the result next, and write permissions are tested last.
    if (!fault && !db.fault()) fault = extraRule(db, required);
    if (!fault && db.fault()) fault.kind = db.fault();
    if (!fault && use == Use::Write) fault.kind = writeFault(native);
    return fault;
}

bool DeclaresRowRules(const QString& path, const std::vector<SchemaTable>& tables) {
    const QFileInfo file(platform::nativePath(path));
    // A path that is not a regular file answers true, as a file the reader cannot read does below.
    if (!file.isFile()) return true;
    Reader db(file);
    bool declared = false;
    // Any count above zero sets declared, and it stays set for the rest of the queries.
    const auto any = [&](sqlite3_stmt* s) { declared = declared || sqlite3_column_int(s, 0) != 0; };
    db.query("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'", {}, any);
    for (const SchemaTable& table : tables) {
        // Any column that is NOT NULL, part of the primary key, or hidden counts as a rule.
        db.query("SELECT count(*) FROM pragma_table_xinfo(?1) WHERE \"notnull\" OR pk OR hidden", table.name, any);
        // Every unique index counts, including those SQLite creates for UNIQUE or primary key
        // constraints.
        db.query("SELECT count(*) FROM pragma_index_list(?1) WHERE \"unique\"", table.name, any);
        // This is a plain text search: CHECK or STRICT anywhere in the CREATE text counts, even
        // inside a name or a default value.
        db.query("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE AND "
                 "(upper(sql) LIKE '%CHECK%' OR upper(sql) LIKE '%STRICT%')",
                 table.name, any);
    }
    // A reader fault also answers true, so an unreadable file is treated as declaring rules.
    return declared || db.fault();
}

// Returns an empty text for None.
QString faultText(const DatabaseFault& fault) {
    switch (fault.kind) {
    case DatabaseFault::Unreadable:
        return QStringLiteral("The file can not be read.");
    case DatabaseFault::NotADatabase:
        return QStringLiteral("The file is empty or is not a database.");
    case DatabaseFault::Damaged:
        return QStringLiteral("The file is damaged.");
    case DatabaseFault::MissingTable:
        return QStringLiteral("It is not a Zantiv Video Library database: it has no table %1.").arg(fault.table);
    case DatabaseFault::MissingColumn:
        return QStringLiteral("It is not a Zantiv Video Library database: its table %1 has no field %2.")
            .arg(fault.table, fault.column);
    case DatabaseFault::ExtraRule: {
        // column says which rule was found. Anything other than "trigger", "check" or "strict"
        // reads as a table without row ids.
        const QString declared = fault.column == QLatin1String("trigger")
                                     ? QStringLiteral("it declares the trigger %1").arg(fault.table)
                                 : fault.column == QLatin1String("check")
                                     ? QStringLiteral("its table %1 declares a check").arg(fault.table)
                                 : fault.column == QLatin1String("strict")
                                     ? QStringLiteral("its table %1 is declared strict").arg(fault.table)
                                     : QStringLiteral("its table %1 is declared without row ids").arg(fault.table);
        return QStringLiteral("It is not a Zantiv Video Library database: %1.").arg(declared);
    }
    case DatabaseFault::Link:
        return QStringLiteral("It is a link to another file, not a file of its own in the folder.");
    case DatabaseFault::ReadOnly:
        return QStringLiteral("The file is read-only.");
    case DatabaseFault::OtherUser:
        return QStringLiteral("The file belongs to another user and can not be written.");
    case DatabaseFault::FolderReadOnly:
        return QStringLiteral("The folder it is in can not be written.");
    case DatabaseFault::None:
        break;
    }
    return {};
}

// Only Link has its own advice; every other kind gets the write-permission advice.
QString accessRemedy(const DatabaseFault& fault) {
    return fault.kind == DatabaseFault::Link
               ? QStringLiteral("Put the file itself in the program folder in place of the link,")
               : QStringLiteral("Make sure the program folder and the file can be written,");
}

} // namespace kobu
