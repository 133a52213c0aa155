/*
 * Builds a benchmark films database with a given number of rows. It creates the program's schema
 * in a new or existing SQLite file, adds one Settings row, and fills FILMREF through one prepared
 * insert inside a single transaction. The random generator has a fixed seed, so the same row count
 * gives the same rows on each run. Any SQLite failure is thrown as std::runtime_error after the
 * statement and connection are released, and the open transaction is never committed.
 */
#include "bench/bench.h"

#include "core/schema.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

// Runs one or more SQL statements. On failure it copies SQLite's message before freeing it, so the
// exception owns its text, and it uses a fixed text when SQLite gave none.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string message = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error(message);
    }
}

// The film name joins one adjective, one noun and the row number, so the number keeps each name
// unique even when the words repeat.
const QStringList kAdjectives = {"Silent", "Crimson", "Hidden", "Last",   "Golden",   "Broken", "Distant",
                                 "Frozen", "Wild",    "Hollow", "Bright", "Restless", "Secret", "Endless"};
const QStringList kNouns = {"Harbour", "Valley", "Letter", "Summer", "Kingdom",  "Orchard", "Signal",
                            "Voyage",  "Garden", "Mirror", "Tide",   "Frontier", "Lantern", "Citadel"};
const QStringList kFirst = {"Ana",   "Boris", "Chloe", "Dario", "Elin",
                            "Farid", "Greta", "Hugo",  "Iris",  "Jonas"};
const QStringList kLast = {"Varga", "Lindqvist", "Okafor", "Moreau", "Tanaka", "Reyes", "Novak", "Brandt"};
const QStringList kFormats = {"DVD", "VHS", "Blu-ray", "VCD"};
const QStringList kGenres = {"Action", "Drama", "Comedy", "Thriller", "Western", "Documentary"};

} // namespace

// Writes films numbered 1 to rows. With rows at zero or below, only the schema and the Settings
// row are written.
void generateFilms(const QString& path, int rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can return a connection even when it fails, so that connection is closed
        // before throwing.
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + path.toStdString());
    }
    sqlite3_stmt* insert = nullptr;
    try {
        kobu::createSchema(db);
        // With synchronous off and every insert in one transaction, the file is not synced after
        // each row. Nothing is committed until after the last row.
        exec(db, "PRAGMA synchronous = OFF; BEGIN;"
                 "INSERT INTO Settings VALUES (7000, 200, 300, 9600, 0);");
        const char* sql =
            "INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, LEAD_ACTOR, "
            "SUP_ACTOR, COST, F_IO, F_OUT_DATE, BOR_NAME, BOR_TEL, BOR_NUMBER) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
        if (sqlite3_prepare_v2(db, sql, -1, &insert, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        QRandomGenerator rng(20240617);
        auto pick = [&](const QStringList& list) { return list[int(rng.bounded(quint32(list.size())))]; };
        // SQLITE_TRANSIENT makes SQLite copy the bytes. This is needed because the UTF-8 array is
        // destroyed when the lambda returns.
        auto text = [&](int index, const QString& value) {
            const QByteArray utf8 = value.toUtf8();
            sqlite3_bind_text(insert, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        const QDate first(1995, 1, 1);
        for (int i = 1; i <= rows; ++i) {
            // About one row in ten is out on loan: bounded(10) returns 0 for one of its ten
            // values.
            const bool out = rng.bounded(10) == 0;
            sqlite3_bind_int(insert, 1, i);
            // The purchase date falls 0 to 9999 days after the first date.
            text(2, first.addDays(rng.bounded(10000)).toString(QStringLiteral("yyyy-MM-dd")));
            text(3, pick(kFormats));
            text(4, pick(kGenres));
            text(5, QStringLiteral("%1 %2 %3").arg(pick(kAdjectives), pick(kNouns)).arg(i));
            text(6, pick(kFirst) + u' ' + pick(kLast));
            text(7, pick(kFirst) + u' ' + pick(kLast));
            // Cost is a whole number of cents: bounded(5000) gives 0 to 4999, so the cost runs
            // from 0.00 to 49.99.
            sqlite3_bind_double(insert, 8, double(rng.bounded(5000)) / 100.0);
            // F_IO is 0 for a film that is out and -1 for a film that is in.
            sqlite3_bind_int(insert, 9, out ? 0 : -1);
            if (out) {
                // The day runs from 01 to 28, padded to two digits.
                text(10, QStringLiteral("2024-05-%1").arg(1 + rng.bounded(28), 2, 10, QLatin1Char('0')));
                text(11, pick(kFirst) + u' ' + pick(kLast));
                // The number has four zero-padded digits, from 0000 to 9999.
                text(12, QStringLiteral("555-%1").arg(rng.bounded(10000), 4, 10, QLatin1Char('0')));
                sqlite3_bind_int(insert, 13, 1 + rng.bounded(200));
            } else {
                // Bindings survive sqlite3_reset. A film that is in must therefore clear the
                // borrower fields itself, or it would keep the previous out row's values.
                for (int k = 10; k <= 12; ++k)
                    sqlite3_bind_null(insert, k);
                sqlite3_bind_int(insert, 13, 0);
            }
            if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // Set to null so that, if COMMIT throws, the handler below does not finalize the statement
        // a second time.
        insert = nullptr;
        exec(db, "COMMIT");
    } catch (...) {
        sqlite3_finalize(insert);
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

} // namespace bench
