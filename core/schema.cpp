#include "core/schema.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace kobu {

// Text columns are wider than the screens' limits: the box text is stored untrimmed.
const char* const kSchemaSql = R"sql(
CREATE TABLE FILMREF (
    REF_NUMBER  INTEGER,
    PURCH_DATE  DATETIME,
    V_FORMAT    VARCHAR(255),
    F_TYPE      VARCHAR(255),
    F_NAME      VARCHAR(255),
    LEAD_ACTOR  VARCHAR(255),
    SUP_ACTOR   VARCHAR(255),
    COST        CURRENCY,
    F_IO        YESNO,
    F_OUT_DATE  DATETIME,
    BOR_NAME    VARCHAR(255),
    BOR_TEL     VARCHAR(255),
    BOR_NUMBER  INTEGER DEFAULT 0
);
CREATE TABLE BORR (
    BOR_NUMBER  INTEGER,
    BOR_NAME    VARCHAR(255),
    BOR_TEL     VARCHAR(255),
    BOR_DATE    DATETIME
);
CREATE TABLE VFORMAT (
    V_FORMAT    VARCHAR(255)
);
CREATE TABLE FTYPE (
    F_TYPE      VARCHAR(255)
);
CREATE TABLE Settings (
    USER_H      REAL,
    USER_L      REAL,
    USER_T      REAL,
    USER_W      REAL,
    P_ORIENT    YESNO
);
)sql";

void createSchema(sqlite3* db) {
    char* err = nullptr;
    // sqlite3_exec runs each statement in the string in turn. On failure, err points to a message
    // that SQLite allocated, and it is freed before the throw.
    if (sqlite3_exec(db, kSchemaSql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error("cannot create the tables: " + msg);
    }
}

const std::vector<SchemaTable>& schemaTables() {
    // Read back from a database made in memory, so the declaration above stays the only list.
    static const std::vector<SchemaTable> tables = [] {
        std::vector<SchemaTable> result;
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        createSchema(db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                           "WHERE m.type = 'table' ORDER BY m.rowid, p.cid",
                           -1, &s, nullptr);
        // Rows arrive ordered by table, then by column id, so a new SchemaTable starts whenever
        // the table name changes. For example, the rows (FILMREF, REF_NUMBER), (FILMREF,
        // PURCH_DATE), (BORR, BOR_NUMBER) give two entries with two and one columns.
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            if (result.empty() || result.back().name != table) result.push_back({table, {}});
            result.back().columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return result;
    }();
    return tables;
}

} // namespace kobu
