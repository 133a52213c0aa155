// The tables of the video library database, as the sample database is delivered with them.
#pragma once

#include <QString>

struct sqlite3;

namespace kobu {

// Column kinds are spelled so that the engine layer can tell number, date, yes/no and text apart
// from the declared type; the file stays an ordinary SQLite database.
extern const char* const kSchemaSql;

// Creates the five tables in an empty database. Throws std::runtime_error on failure.
void createSchema(sqlite3* db);

} // namespace kobu
