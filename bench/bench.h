// The benchmark's parts: a generated films database per size, and a registry of named cases, each with
// our operation and the same work done with the raw SQLite C API or straight through Qt (the floor).
#pragma once

#include "platform/dao.h"

#include <QString>

#include <functional>
#include <vector>

struct sqlite3;

namespace bench {

// One generated films database and what both sides keep open on it between runs, as the program does.
struct Fixture {
    int rows = 0;
    QString path; // <program folder>/kobu.mdb
    sqlite3* raw = nullptr;          // the floor's connection
    platform::dao::DataControl data; // ours: a screen's data control on FILMREF
    std::vector<int> refNumbers;     // a few reference numbers spread over the table
    std::vector<QString> names;      // the films' names at those places
};

// A row of the results table. Each side returns a checksum of what it read, so that both are seen to do
// the same work.
struct Case {
    QString name;
    std::function<quint64(Fixture&)> ours;
    std::function<quint64(Fixture&)> floor;
};

std::vector<Case>& registry();

// What a case module keeps for a fixture (a screen, say) is let go here before the database is removed.
std::vector<std::function<void(Fixture&)>>& releasers();

// Adds a case at start-up: static bench::Register r{{"name", ours, floor}};
struct Register {
    explicit Register(Case c) { registry().push_back(std::move(c)); }
};

// Writes a films database of `rows` invented films at `path` (a new file), in one transaction.
void generateFilms(const QString& path, int rows);

} // namespace bench
