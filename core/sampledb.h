// Builds the sample database delivered with the program (kobu120.mdb): the five tables, the Settings row
// and 250 invented films with the formats, genres and borrowers they use.
#pragma once

#include <QString>

namespace kobu {

struct SampleOptions {
    int films = 250;
    int borrowers = 12;
};

// Writes a new database file at `path` (a native path). An existing file is refused, never overwritten.
// Throws std::runtime_error on failure.
void writeSampleDatabase(const QString& path, const SampleOptions& options = {});

// Writes a database with the tables and the Settings row only (no films, borrowers, formats or genres).
void writeEmptyDatabase(const QString& path);

} // namespace kobu
