// The workspace's transactions: changes reach the file at the outermost commit, or never; levels nest;
// closing a database inside one rolls it back.
#include "platform/dao.h"
#include "platform/runtime.h"
#include "support/runtimeerrors.h"

#include <QTemporaryDir>
#include <functional>
#include <QtTest>

#include <sqlite3.h>

using namespace platform;
using namespace platform::dao;
using testing::errorOf;

// Before each test function, init makes a fresh SQLite file whose BORR table holds three rows.
class TransactionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString path;

    // The rows as another program reading the file sees them.
    int storedRows() {
        sqlite3* db = nullptr;
        // A separate read-only connection is opened, so the count shows only what has reached the
        // file and not what the workspace still holds in a transaction.
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM BORR", -1, &s, nullptr);
        // -1 stands for a failed step, so it never matches an expected count.
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    }
    static void addRow(Database& db, int number) {
        auto rs = db.OpenRecordset(QStringLiteral("BORR"));
        rs->AddNew();
        rs->setField(QStringLiteral("BOR_NUMBER"), number);
        rs->Update();
    }
    static void deleteAll(Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("BORR"));
        // Rows are deleted one at a time, moving to the next after each delete until the end of
        // the recordset.
        while (!rs->Eof()) {
            rs->Delete();
            rs->MoveNext();
        }
    }

  private slots:
    void init() {
        // Replacing the pointer removes the previous folder, so no test sees another test's
        // changes.
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("kobu.mdb"));
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE BORR (BOR_NUMBER INTEGER, BOR_NAME VARCHAR(255));"
                     "INSERT INTO BORR (BOR_NUMBER) VALUES (1), (2), (3);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    void commitWritesEverythingAtOnce() {
        Database db = DBEngine::OpenDatabase(path);
        Workspace::BeginTrans();
        deleteAll(db);
        addRow(db, 9);
        QCOMPARE(storedRows(), 3); // nothing reached the file yet
        Workspace::CommitTrans();
        QCOMPARE(storedRows(), 1);
    }

    void rollbackAndCloseDiscard_data() {
        QTest::addColumn<bool>("close");
        QTest::newRow("Rollback") << false;
        QTest::newRow("Close inside the transaction") << true;
    }
    void rollbackAndCloseDiscard() {
        QFETCH(bool, close);
        Database db = DBEngine::OpenDatabase(path);
        Workspace::BeginTrans();
        deleteAll(db);
        if (close)
            db.Close();
        else
            Workspace::Rollback();
        // Closing the database inside the transaction discards the deletions just as Rollback
        // does.
        QCOMPARE(storedRows(), 3);
        // The workspace holds no transaction any more.
        QCOMPARE(errorOf(Workspace::CommitTrans), 3034);
    }

    void levelsNest() {
        Database db = DBEngine::OpenDatabase(path);
        Workspace::BeginTrans();
        addRow(db, 4);
        Workspace::BeginTrans();
        addRow(db, 5);
        Workspace::CommitTrans(); // the inner level joins the outer one
        // The count is still three because the inner commit wrote nothing, and the outer Rollback
        // below discards both added rows.
        QCOMPARE(storedRows(), 3);
        Workspace::Rollback();
        QCOMPARE(storedRows(), 3);

        Workspace::BeginTrans();
        addRow(db, 4);
        Workspace::BeginTrans();
        addRow(db, 5);
        Workspace::Rollback(); // the inner level alone
        Workspace::CommitTrans();
        // Only row 4 reached the file, so 3 + 1 = 4.
        QCOMPARE(storedRows(), 4);
    }

    void commitWithoutBeginIsError3034() {
        QCOMPARE(errorOf(Workspace::CommitTrans), 3034);
        QCOMPARE(errorOf(Workspace::Rollback), 3034);
    }

    // Every database open at BeginTrans takes part.
    void spansTheOpenDatabases() {
        const QString other = dir->filePath(QStringLiteral("kobuo.mdb"));
        // The second database is a copy of the first, so both start with three rows.
        QVERIFY(QFile::copy(path, other));
        Database a = DBEngine::OpenDatabase(path);
        Database b = DBEngine::OpenDatabase(other);
        Workspace::BeginTrans();
        deleteAll(a);
        deleteAll(b);
        Workspace::Rollback();
        QCOMPARE(storedRows(), 3);
        // The second file is checked through its own open database, because storedRows reads only
        // the first path.
        QCOMPARE(b.OpenRecordset(QStringLiteral("BORR"))->RecordCount(), 3L);
    }
};

QTEST_GUILESS_MAIN(TransactionsTest)
#include "test_transactions.moc"
