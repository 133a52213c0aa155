// The tables of the video library database, as the sample database is delivered with them.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace kobu {

// Column kinds are spelled so that the engine layer can tell number, date, yes/no and text apart
// from the declared type; the file stays an ordinary SQLite database.
extern const char* const kSchemaSql;

// Creates the five tables in an empty database. Throws std::runtime_error on failure.
void createSchema(sqlite3* db);

// One table and the columns the program reads and writes in it, in their declared order.
struct SchemaTable {
    QString name;
    QStringList columns;
};
// The five tables as kSchemaSql declares them: FILMREF, BORR, VFORMAT, FTYPE, Settings.
const std::vector<SchemaTable>& schemaTables();

} // namespace kobu
