// The database engine's cases: the screens' list load and their FindFirst searches.
#include "bench/bench.h"

#include <QStringList>

#include <sqlite3.h>

namespace bench {

namespace {

using platform::dao::Recordset;

// Steps a raw statement with its text bound as ?1 once per given value; adds the first row's text length.
quint64 rawFirstRows(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*, size_t)>& bind,
                     size_t count) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    quint64 sum = 0;
    for (size_t i = 0; i < count; ++i) {
        bind(s, i);
        if (sqlite3_step(s) == SQLITE_ROW) {
            sqlite3_column_text(s, 0);
            sum += quint64(sqlite3_column_bytes(s, 0));
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    return sum;
}

// Refreshes the data control, then searches for each criterion; adds the found names' lengths.
quint64 findEach(Fixture& f, const QStringList& criteria) {
    f.data.Refresh();
    Recordset& rs = f.data.recordset();
    quint64 sum = 0;
    for (const QString& c : criteria) {
        rs.FindFirst(c);
        if (!rs.NoMatch()) sum += quint64(rs.field(QStringLiteral("F_NAME")).toString().size());
    }
    return sum;
}

// The list load: refresh, move to the last row for the count, then read every name from the first row.
const Register walk{{QStringLiteral("Refresh + walk reading F_NAME"),
                     [](Fixture& f) -> quint64 {
                         f.data.Refresh();
                         Recordset& rs = f.data.recordset();
                         quint64 sum = 0;
                         if (rs.RecordCount() == 0) return sum;
                         rs.MoveLast();
                         const long n = rs.RecordCount();
                         rs.MoveFirst();
                         for (long i = 0; i < n; ++i) {
                             sum += quint64(rs.field(QStringLiteral("F_NAME")).toString().size()) + 1;
                             rs.MoveNext();
                         }
                         return sum;
                     },
                     [](Fixture& f) -> quint64 {
                         sqlite3_stmt* s = nullptr;
                         sqlite3_prepare_v2(f.raw, "SELECT F_NAME FROM FILMREF", -1, &s, nullptr);
                         quint64 sum = 0;
                         while (sqlite3_step(s) == SQLITE_ROW) {
                             sqlite3_column_text(s, 0);
                             sum += quint64(sqlite3_column_bytes(s, 0)) + 1;
                         }
                         sqlite3_finalize(s);
                         return sum;
                     }}};

// A freshly refreshed data control searched by number, at a few places spread over the table.
const Register findNumber{
    {QStringLiteral("FindFirst REF_NUMBER = n (5 spread)"),
     [](Fixture& f) -> quint64 {
         QStringList criteria;
         for (int ref : f.refNumbers)
             criteria << QStringLiteral("REF_NUMBER = %1").arg(ref);
         return findEach(f, criteria);
     },
     [](Fixture& f) -> quint64 {
         return rawFirstRows(
             f.raw, "SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = ?1",
             [&](sqlite3_stmt* s, size_t i) { sqlite3_bind_int(s, 1, f.refNumbers[i]); },
             f.refNumbers.size());
     }}};

// The same by name, typed in another case (the floor compares ASCII without regard to case).
const Register findName{
    {QStringLiteral("FindFirst F_NAME = 'NAME' (5 spread)"),
     [](Fixture& f) -> quint64 {
         QStringList criteria;
         for (const QString& name : f.names) // the click's form: the name quoted, then a blank
             criteria << QStringLiteral("F_NAME = '") + name.toUpper().replace(u'\'', QStringLiteral("''")) +
                             QStringLiteral("' ");
         return findEach(f, criteria);
     },
     [](Fixture& f) -> quint64 {
         std::vector<QByteArray> upper;
         for (const QString& name : f.names)
             upper.push_back(name.toUpper().toUtf8());
         return rawFirstRows(
             f.raw, "SELECT F_NAME FROM FILMREF WHERE F_NAME = ?1 COLLATE NOCASE",
             [&](sqlite3_stmt* s, size_t i) {
                 sqlite3_bind_text(s, 1, upper[i].constData(), int(upper[i].size()), SQLITE_STATIC);
             },
             upper.size());
     }}};

} // namespace

} // namespace bench
