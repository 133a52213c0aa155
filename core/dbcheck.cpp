#include "core/dbcheck.h"

#include "platform/filesystem.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

#include <functional>

namespace kobu {

namespace {

QString text(sqlite3_stmt* s, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)));
}

} // namespace

DatabaseFault CheckProgramDatabase(const QString& path, const std::vector<SchemaTable>& required, PageCheck pages) {
    const QFileInfo file(platform::nativePath(path));
    if (!file.isFile() || !file.isReadable()) return {DatabaseFault::Unreadable, {}, {}};
    if (file.size() == 0) return {DatabaseFault::NotADatabase, {}, {}};

    const QByteArray uri =
        "file:" + QUrl::toPercentEncoding(file.absoluteFilePath(), "/") + "?mode=ro&immutable=1";
    sqlite3* db = nullptr;
    DatabaseFault fault;
    auto query = [&](const char* sql, const QString& bound, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            if (!bound.isNull()) sqlite3_bind_text16(s, 1, bound.utf16(), -1, SQLITE_TRANSIENT);
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) row(s);
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE && !fault)
            fault.kind = (rc & 0xff) == SQLITE_NOTADB ? DatabaseFault::NotADatabase : DatabaseFault::Damaged;
        return !fault;
    };
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        fault.kind = DatabaseFault::Unreadable;
    } else if (pages == PageCheck::Skip || query("PRAGMA quick_check", {}, [&](sqlite3_stmt* s) {
                   if (text(s, 0) != QLatin1String("ok")) fault.kind = DatabaseFault::Damaged;
               })) {
        for (const SchemaTable& table : required) {
            QStringList columns;
            bool found = false;
            if (!query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", table.name,
                       [&](sqlite3_stmt*) { found = true; }) ||
                !query("SELECT upper(name) FROM pragma_table_info(?1)", table.name,
                       [&](sqlite3_stmt* s) { columns << text(s, 0); }))
                break;
            if (!found) {
                fault = {DatabaseFault::MissingTable, table.name, {}};
                break;
            }
            for (const QString& column : table.columns)
                if (!columns.contains(column.toUpper())) {
                    fault = {DatabaseFault::MissingColumn, table.name, column};
                    break;
                }
            if (fault) break;
        }
    }
    sqlite3_close(db);
    return fault;
}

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
    case DatabaseFault::None:
        break;
    }
    return {};
}

} // namespace kobu
