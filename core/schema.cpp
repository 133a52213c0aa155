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
    if (sqlite3_exec(db, kSchemaSql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw std::runtime_error("cannot create the tables: " + msg);
    }
}

} // namespace kobu
