// The workspace's transactions. Each level is a savepoint on every database taking part; the outermost
// one holds the engine's transaction, so nothing of it reaches the file before the last CommitTrans.
#include "platform/dao/internal.h"

#include <algorithm>
#include <map>
#include <vector>

namespace platform::dao {

namespace {

// The open connections, with the depth of the workspace transaction each one takes part in.
std::map<Connection*, int>& openConnections() {
    static std::map<Connection*, int> open;
    return open;
}
int g_depth = 0;

constexpr char kSavepoint[] = "SAVEPOINT kobu_workspace";
constexpr char kRelease[] = "RELEASE kobu_workspace";
constexpr char kRollbackTo[] = "ROLLBACK TO kobu_workspace";

[[noreturn]] void noTransaction() {
    fail(3034,
         QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction."));
}

void run(Connection& conn, const char* sql) {
    Connection::Statement s = conn.prepare(QByteArray(sql));
    s.step();
}

std::vector<Connection*> inTransaction() {
    std::vector<Connection*> taking;
    for (const auto& [conn, depth] : openConnections())
        if (depth > 0) taking.push_back(conn);
    return taking;
}

// Ends one level on every database inside a transaction.
void endLevel(std::initializer_list<const char*> statements) {
    if (g_depth == 0) noTransaction();
    for (Connection* conn : inTransaction()) {
        for (const char* sql : statements) run(*conn, sql);
        --openConnections()[conn];
    }
    --g_depth;
}

} // namespace

void joinWorkspace(Connection* conn) { openConnections().emplace(conn, 0); }

void leaveWorkspace(Connection* conn) {
    auto& open = openConnections();
    open.erase(conn);
    // The workspace's transaction ends with the last database that took part in it.
    if (std::none_of(open.begin(), open.end(), [](const auto& entry) { return entry.second > 0; })) g_depth = 0;
}

void Workspace::BeginTrans() {
    for (auto& [conn, depth] : openConnections()) {
        run(*conn, kSavepoint);
        ++depth;
    }
    ++g_depth;
}

void Workspace::CommitTrans() { endLevel({kRelease}); }

void Workspace::Rollback() { endLevel({kRollbackTo, kRelease}); }

} // namespace platform::dao
