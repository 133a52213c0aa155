#include "services/dbfiles.h"

#include "core/globals.h"
#include "platform/dao.h"
#include "platform/filesystem.h"
#include "platform/runtime.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kobu::services {

namespace {

StepListener& listener() {
    static StepListener l;
    return l;
}

// Writes the file's data, or a folder's entries, through to the disk.
void syncToDisk(const QString& nativePath) {
    const int fd = ::open(QFile::encodeName(nativePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Gives `source` the name `destination` in the same folder, replacing the file that has it, in one step.
void replaceFile(const QString& source, const QString& destination) {
    const QString from = platform::nativePath(source);
    const QString to = platform::nativePath(destination);
    syncToDisk(from);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw platform::RuntimeError(errno == EACCES || errno == EPERM ? 70 : 75,
                                     errno == EACCES || errno == EPERM ? QStringLiteral("Permission denied")
                                                                       : QStringLiteral("Path/File access error"));
    syncToDisk(QFileInfo(to).absolutePath());
}

QString text(sqlite3_stmt* s, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)));
}

} // namespace

DatabaseFault CheckProgramDatabase(const QString& path, const std::vector<kobu::SchemaTable>& required) {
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
    } else if (query("PRAGMA quick_check", {}, [&](sqlite3_stmt* s) {
                   if (text(s, 0) != QLatin1String("ok")) fault.kind = DatabaseFault::Damaged;
               })) {
        for (const kobu::SchemaTable& table : required) {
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

void SettleBeforeMoving(const QString& path) {
    if (!platform::dao::DBEngine::SettleJournal(path))
        throw platform::RuntimeError(
            75, QStringLiteral("Path/File access error: the unfinished change beside '%1' could not be undone.")
                    .arg(QDir::toNativeSeparators(platform::nativePath(path))));
}

void WriteUpgradeMark() {
    const QString mark = platform::nativePath(programFile(ZantivGlobals::kUpgradeMarkName));
    const QString work = mark + QStringLiteral("-new");
    QFile file(work);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(ZantivGlobals::kUpgradeMarkText) != ZantivGlobals::kUpgradeMarkText.size() || !file.flush())
        throw platform::RuntimeError(75, QStringLiteral("Path/File access error"));
    file.close();
    replaceFile(work, mark);
}

void RemoveUpgradeMark() {
    const QString mark = platform::nativePath(programFile(ZantivGlobals::kUpgradeMarkName));
    if (!QFile::exists(mark)) return;
    if (!QFile::remove(mark)) throw platform::RuntimeError(70, QStringLiteral("Permission denied"));
    syncToDisk(QFileInfo(mark).absolutePath());
}

QString programFile(const QString& name) { return platform::App::Path() + QStringLiteral("\\") + name; }

void setStepListener(StepListener l) { listener() = std::move(l); }

void stepDone(const char* step) {
    if (listener()) listener()(step);
}

void CompactWorkingDatabase(platform::FileSystemObject& fileSys) {
    const QString working = programFile(QStringLiteral("kobu.mdb"));
    const QString copy = programFile(QStringLiteral("kobu-b.mdb"));
    const QString compacted = programFile(QStringLiteral("kobu-c.mdb"));
    SettleBeforeMoving(working);
    fileSys.CopyFile(working, copy, true);
    stepDone("compact-copied");
    if (fileSys.FileExists(compacted)) fileSys.DeleteFile(compacted, false);
    platform::dao::DBEngine::CompactDatabase(copy, compacted);
    stepDone("compact-compacted");
    replaceFile(compacted, working);
    stepDone("compact-renamed");
    fileSys.DeleteFile(copy, false);
    stepDone("compact-done");
}

} // namespace kobu::services
