// The erase and the upgrade's record copy, run through their windows on a copy of the films database.
// Both sides start with the same file copies, which are part of their times.
#include "bench/bench.h"

#include "core/sampledb.h"
#include "core/screens.h"
#include "lending/register.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/runtime.h"
#include "services/dbfiles.h"
#include "services/register.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace bench {

namespace {

// A work folder beside the fixture's database, emptied.
QString workFolder(const Fixture& f, const char* name) {
    // The folder is emptied on every run because QFile::copy does not overwrite an existing file,
    // and VACUUM INTO needs a target that does not exist yet.
    const QString folder = QFileInfo(f.path).absolutePath() + QStringLiteral("/") + QLatin1String(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// The windows registered, both questions answered Yes (other cases may have put in responders of their
// own since the last run).
void registerWindows() {
    // Screens are registered once per process, but the responder and end hook are set again on
    // every call.
    static const bool registered = [] {
        kobu::lending::registerScreens();
        kobu::services::registerScreens();
        return true;
    }();
    (void)registered;
    platform::setMsgBoxResponder([](const platform::MsgBoxCall&) { return int(platform::vbYes); });
    platform::Form::setProgramEndHook([] {});
}

// Neither the form nor the button is checked for null, so the window must already be loaded and
// must contain a button with that object name.
void click(const char* window, const char* button) {
    platform::Form* form = kobu::screens::loaded(QString::fromLatin1(window));
    form->findChild<platform::CommandButton*>(QString::fromLatin1(button))->click();
}

void closeWindows() {
    for (const char* name : {"frmDelete", "frmFilmRef"})
        if (auto* form = kobu::screens::loaded(QString::fromLatin1(name))) form->Unload();
    // The posted deferred deletions are delivered here, so forms scheduled for deletion are gone
    // before the next run shows them again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Errors are ignored; the row counts returned are what show whether both sides did the work.
void exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Counts the rows the step reports as done.
struct StepCounter {
    explicit StepCounter(const char* step) {
        // The lambda keeps this, so the destructor clears the listener to keep calls from reaching
        // a counter that no longer exists.
        kobu::services::setStepListener([this, step](const char* done) {
            if (qstrcmp(done, step) == 0) ++rows;
        });
    }
    ~StepCounter() { kobu::services::setStepListener({}); }
    quint64 rows = 0;
};

const Register erase{
    {QStringLiteral("Erase all records + compaction (frmDelete)"),
     [](Fixture& f) -> quint64 {
         registerWindows();
         const QString folder = workFolder(f, "erase");
         QFile::copy(f.path, folder + QStringLiteral("/kobu.mdb"));
         // Points the program at the copy, so the window erases the copy and never the fixture's
         // database.
         platform::App::setPath(folder);
         StepCounter deleted("erase-row");
         kobu::screens::show(QStringLiteral("frmDelete"));
         click("frmDelete", "cmdDelete");
         closeWindows();
         // The number of rows reported erased; it matches the floor's count of row ids when every
         // row is reported once.
         return deleted.rows;
     },
     [](Fixture& f) -> quint64 {
         // One row at a time by its key, in one transaction, then the compaction as a clean copy.
         const QString folder = workFolder(f, "erase");
         const QString path = folder + QStringLiteral("/kobu.mdb");
         QFile::copy(f.path, path);
         sqlite3* db = nullptr;
         sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
         exec(db, "BEGIN");
         sqlite3_stmt* keys = nullptr;
         sqlite3_prepare_v2(db, "SELECT rowid FROM FILMREF ORDER BY rowid", -1, &keys, nullptr);
         sqlite3_stmt* del = nullptr;
         sqlite3_prepare_v2(db, "DELETE FROM FILMREF WHERE rowid = ?1", -1, &del, nullptr);
         // All keys are read and the select is finalized before any delete runs, so no row is
         // deleted while the select is still stepping over the same table.
         std::vector<qint64> rowids;
         while (sqlite3_step(keys) == SQLITE_ROW) rowids.push_back(sqlite3_column_int64(keys, 0));
         sqlite3_finalize(keys);
         for (qint64 r : rowids) {
             sqlite3_bind_int64(del, 1, r);
             sqlite3_step(del);
             sqlite3_reset(del);
         }
         sqlite3_finalize(del);
         exec(db, "COMMIT");
         // The compaction writes a fresh copy next to the database, and that copy then replaces
         // the original; the connection is closed first so the file can be removed.
         const QByteArray target = QFile::encodeName(folder + QStringLiteral("/kobu-c.mdb"));
         sqlite3_stmt* vacuum = nullptr;
         sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &vacuum, nullptr);
         sqlite3_bind_text(vacuum, 1, target.constData(), -1, SQLITE_TRANSIENT);
         sqlite3_step(vacuum);
         sqlite3_finalize(vacuum);
         sqlite3_close(db);
         QFile::remove(path);
         QFile::rename(QString::fromLocal8Bit(target), path);
         return quint64(rowids.size());
     }}};

const Register upgradeCopy{
    {QStringLiteral("Upgrade: copy of the earlier records (step 3)"),
     [](Fixture& f) -> quint64 {
         registerWindows();
         const QString folder = workFolder(f, "upgrade");
         // The fixture becomes the earlier database, kobuo.mdb, and an empty kobu.mdb is written
         // beside it as the target.
         QFile::copy(f.path, folder + QStringLiteral("/kobuo.mdb"));
         kobu::writeEmptyDatabase(folder + QStringLiteral("/kobu.mdb"));
         platform::App::setPath(folder);
         // kobuo.mdb beside kobu.mdb alone: step 2 has nothing to move, step 3 copies.
         kobu::screens::show(QStringLiteral("frmUpgrade1"));
         // Created only after the window is shown, so it counts rows copied by the two clicks
         // alone.
         StepCounter copied("upgrade-copy-row");
         click("frmUpgrade1", "cmdContinue");
         click("frmUpgrade1", "cmdContinue");
         // The form is deleted outright rather than unloaded, so nothing of it carries over to the
         // next run.
         delete kobu::screens::loaded(QStringLiteral("frmUpgrade1"));
         return copied.rows;
     },
     [](Fixture& f) -> quint64 {
         // Every row read and inserted by its fields, in one transaction.
         const QString folder = workFolder(f, "upgrade");
         QFile::copy(f.path, folder + QStringLiteral("/kobuo.mdb"));
         const QString target = folder + QStringLiteral("/kobu.mdb");
         kobu::writeEmptyDatabase(target);
         sqlite3 *from = nullptr, *to = nullptr;
         sqlite3_open_v2(QFile::encodeName(folder + QStringLiteral("/kobuo.mdb")).constData(), &from,
                         SQLITE_OPEN_READONLY, nullptr);
         sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
         exec(to, "BEGIN");
         // Both statements use this one column list, so column i of the select feeds parameter i +
         // 1 of the insert.
         const char* const columns = "REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, LEAD_ACTOR, SUP_ACTOR, "
                                     "COST, F_IO, F_OUT_DATE, BOR_NAME, BOR_TEL, BOR_NUMBER";
         sqlite3_stmt* read = nullptr;
         sqlite3_prepare_v2(from, (QByteArray("SELECT ") + columns + " FROM FILMREF").constData(), -1, &read,
                            nullptr);
         sqlite3_stmt* write = nullptr;
         sqlite3_prepare_v2(to,
                            (QByteArray("INSERT INTO FILMREF (") + columns +
                             ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)")
                                .constData(),
                            -1, &write, nullptr);
         quint64 rows = 0;
         while (sqlite3_step(read) == SQLITE_ROW) {
             // sqlite3_bind_value binds each value with the storage type it was read with, so no
             // field is converted to text on the way.
             for (int i = 0; i < 13; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
             sqlite3_step(write);
             sqlite3_reset(write);
             ++rows;
         }
         sqlite3_finalize(read);
         sqlite3_finalize(write);
         // The commit ends the single transaction opened before the copy; rows counts every step,
         // even one whose insert fails.
         exec(to, "COMMIT");
         sqlite3_close(from);
         sqlite3_close(to);
         return rows;
     }}};

} // namespace

} // namespace bench
