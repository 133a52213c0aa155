// The database engine over a small films file: navigation, counts, criteria, edits, conversions, the
// file's safety (foreign files, copies taken while open, compaction).
#include "platform/dao.h"
#include "platform/filesystem.h"
#include "platform/runtime.h"
#include "platform/dates.h"
#include "support/fixtures.h"
#include "support/runtimeerrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <sys/stat.h>

using platform::RuntimeError;
using testing::errorOf;
using namespace platform::dao;

namespace {

// The declared types the engine reads its conversions from, as the program's tables use them.
const char* const kSchema = R"sql(
PRAGMA synchronous = OFF;
BEGIN;
CREATE TABLE FILMREF (
    REF_NUMBER INTEGER, PURCH_DATE DATETIME, F_NAME VARCHAR(80), LEAD_ACTOR VARCHAR(50), COST CURRENCY,
    F_IO YESNO, F_OUT_DATE DATETIME, BOR_NAME VARCHAR(50), BOR_NUMBER INTEGER DEFAULT 0);
CREATE TABLE Settings (USER_H REAL, P_ORIENT YESNO);
INSERT INTO Settings VALUES (4500, 0);
INSERT INTO FILMREF VALUES (1, '2020-01-02', 'Alpha', 'Ann', 10.5, -1, NULL, NULL, 0);
INSERT INTO FILMREF VALUES (2, '2021-03-04', 'école du soir', 'Bea', 1234.5, 0, '2024-05-06', 'Carl', 7);
INSERT INTO FILMREF VALUES (3, '2022-05-06', 'O''Brien', 'Cid', 3, -1, NULL, NULL, 0);
INSERT INTO FILMREF VALUES (5, '2023-07-08', 'alpha', 'Dee', 4, 0, '2024-01-01', 'Carl', 7);
INSERT INTO FILMREF VALUES (6, '2023-09-10', 'True', 'Eve', 5, -1, NULL, NULL, 0);
COMMIT;
)sql";

// A second connection of plain SQLite, standing for anyone else using the file.
class Raw {
  public:
    // sqlite3_open creates the file when it does not exist, which init relies on to build the
    // films database at a new path. The path goes through QFile::encodeName so that folder names
    // outside ASCII reach SQLite in the local file-name encoding.
    explicit Raw(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &db_); }
    // Closing in the destructor lets a test write Raw(db_).exec(...) for a single statement. The
    // connection and its locks are then released at the end of that full expression, before the
    // engine touches the file again.
    ~Raw() { sqlite3_close(db_); }
    // Each Raw owns one connection. A copy would make two destructors close the same handle.
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    // Runs one or more statements separated by semicolons. On failure QVERIFY2 records the error
    // text in the running test and returns from exec.
    void exec(const QString& sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
        // sqlite3_exec leaves err null on success, so an empty message is built then. Otherwise
        // the message is copied here before the buffer SQLite allocated is freed.
        const QString message = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        QVERIFY2(rc == SQLITE_OK, qPrintable(message));
    }
    // Every row as its fields joined by '|'.
    QStringList rows(const QString& sql) {
        QStringList out;
        sqlite3_stmt* s = nullptr;
        // Only the first statement in sql is prepared. A statement that fails to prepare yields
        // the single row "error", which no expected list in these tests contains, so the
        // comparison fails visibly.
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) return {"error"};
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList fields;
            // sqlite3_column_text gives a null pointer for a NULL column, and QString::fromUtf8
            // turns it into an empty string. A NULL field therefore shows as nothing between two
            // bars, e.g. "1||0".
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                fields << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
            out << fields.join(u'|');
        }
        sqlite3_finalize(s);
        return out;
    }
    // Returns the first row's text, or an empty string when there are no rows. For one-column
    // queries such as count(*) this is the lone value.
    QString value(const QString& sql) { return rows(sql).value(0); }

  private:
    sqlite3* db_ = nullptr;
};

// Runs code and returns the description of the RuntimeError it throws, or an empty string when
// nothing is thrown. Any other exception type passes through to the test.
QString errorText(const std::function<void()>& code) {
    try {
        code();
    } catch (const RuntimeError& e) {
        return e.description();
    }
    return {};
}

// Returns the whole file, or the marker "<missing>" when it cannot be opened. This lets a
// comparison tell an absent file from an empty one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The screens' allocation of the lowest free reference number.
int lowestFree(Recordset& rs) {
    // Tries 1, 2, 3, … and searches the whole set for each candidate, returning the first number
    // FindFirst misses. Over the seeded refs 1, 2, 3, 5, 6 it finds 1, 2 and 3 and returns 4. An
    // empty set returns 1 at once, because MoveFirst on no rows raises 3021.
    int n = 1;
    if (rs.RecordCount() == 0) return n;
    rs.MoveFirst();
    while (!rs.Eof()) {
        rs.FindFirst(QStringLiteral("REF_NUMBER = %1").arg(n));
        if (rs.NoMatch()) break;
        ++n;
        // After each hit the set goes back to the first row, so the loop's Eof test stays false
        // while rows exist.
        rs.MoveFirst();
    }
    return n;
}

// Collects F_NAME of every row in the set's own order. MoveLast comes first because a dynaset's
// RecordCount can be short until its last row has been reached (see recordCountOfEachKind). The
// count is then exact and the walk takes exactly that many steps.
QStringList walkNames(Recordset& rs) {
    QStringList names;
    // An empty set returns before MoveLast, which would raise 3021 on no rows.
    if (rs.RecordCount() == 0) return names;
    rs.MoveLast();
    const long n = rs.RecordCount();
    rs.MoveFirst();
    for (long i = 0; i < n; ++i) {
        names << rs.field("F_NAME").toString();
        rs.MoveNext();
    }
    return names;
}

} // namespace

// QTest runs each private slot as a test, with init before each one. Every test therefore starts
// from a fresh films file in its own temporary folder, and no edit carries over to the next test.
class TestDao : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Path of the films file inside dir_, set anew by init for every test.
    QString db_;

    // Path of a name inside the current test's temporary folder.
    QString file(const QString& name) const { return dir_->filePath(name); }
    // Returns a data control bound to the films file and the given table name or SQL. It holds no
    // set until Refresh; calling recordset() before that raises 91.
    DataControl control(const QString& source = QStringLiteral("FILMREF")) const {
        DataControl data;
        data.DatabaseName = db_;
        data.RecordSource = source;
        return data;
    }

  private slots:
    // Replacing dir_ deletes the previous test's folder with everything in it. kSchema then
    // creates FILMREF and Settings through plain SQLite, with films 1, 2, 3, 5 and 6, so 4 is the
    // lowest free number.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        db_ = file(QStringLiteral("kobu.mdb"));
        Raw(db_).exec(QString::fromUtf8(kSchema));
    }

    void emptySetIsTrappedAtMoveLast() {
        // The films are deleted through a second connection before the control opens, so Refresh
        // builds a set with no rows.
        Raw(db_).exec(QStringLiteral("DELETE FROM FILMREF"));
        DataControl data = control();
        data.Refresh();
        Recordset& rs = data.recordset();
        // An empty set reports a count of 0 and stands at both ends at once.
        QCOMPARE(rs.RecordCount(), 0L);
        QVERIFY(rs.Eof());
        QVERIFY(rs.Bof());
        // The message and the number belong to the same error: "No current record." goes with
        // 3021. Moves and field reads on no rows all raise it.
        QCOMPARE(errorText([&] { rs.MoveLast(); }), QStringLiteral("No current record."));
        QCOMPARE(errorOf([&] { rs.MoveLast(); }), 3021);
        QCOMPARE(errorOf([&] { rs.MoveFirst(); }), 3021);
        QCOMPARE(errorOf([&] { rs.field("F_NAME"); }), 3021);
        // lowestFree takes its early return without moving, so it works on the empty set.
        QCOMPARE(lowestFree(rs), 1);

        // The caller goes on after trapping it: the first row added becomes the last row.
        rs.AddNew();
        // AddNew is allowed on an empty set. After Update the set holds one row, and MoveLast
        // reaches it without error.
        rs["REF_NUMBER"] = 1;
        rs["F_NAME"] = QStringLiteral("First");
        rs.Update();
        rs.MoveLast();
        QCOMPARE(rs.field("F_NAME").toString(), QStringLiteral("First"));
        QCOMPARE(rs.RecordCount(), 1L);
    }

    // A dynaset's count before MoveLast may be anything from 1 to the true 5. After MoveLast it is
    // exact and stays exact after MoveFirst.
    void recordCountOfEachKind() {
        DataControl data = control();
        data.Refresh();
        Recordset& dynaset = data.recordset();
        QCOMPARE(dynaset.type(), Recordset::Type::Dynaset);
        QVERIFY(dynaset.RecordCount() >= 1 && dynaset.RecordCount() <= 5);
        dynaset.MoveLast();
        QCOMPARE(dynaset.RecordCount(), 5L);
        dynaset.MoveFirst();
        QCOMPARE(dynaset.RecordCount(), 5L);

        // A set opened on a bare table name is of the table type and knows its full count without
        // moving.
        Database db = DBEngine::OpenDatabase(db_);
        auto table = db.OpenRecordset(QStringLiteral("FILMREF"));
        QCOMPARE(table->type(), Recordset::Type::Table);
        QCOMPARE(table->RecordCount(), 5L);

        // SQL opens a dynaset even when it reads a whole table, here named in another case, so its
        // count is settled only by MoveLast.
        auto query = db.OpenRecordset(QStringLiteral("SELECT * FROM FilmRef ORDER BY F_NAME"));
        QCOMPARE(query->type(), Recordset::Type::Dynaset);
        QVERIFY(query->RecordCount() >= 1 && query->RecordCount() <= 5);
        query->MoveLast();
        QCOMPARE(query->RecordCount(), 5L);
    }

    // Each row pairs a criterion with the REF_NUMBER of the first match in table order, or 0 for
    // none. Text compares without regard to case, accented capitals included. 'alpha' therefore
    // finds ref 1 'Alpha' before ref 5 'alpha', and a doubled apostrophe inside quotes stands for
    // one.
    void findFirst_data() {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<int>("ref"); // 0: no match
        QTest::newRow("first of two in another case") << "F_NAME = 'alpha'" << 1;
        // A blank after the closing quote is accepted, and case is ignored as in the first row.
        QTest::newRow("click form, quote and blank") << "F_NAME = 'ALPHA' " << 1;
        QTest::newRow("accented capitals") << "F_NAME = 'ÉCOLE DU SOIR'" << 2;
        QTest::newRow("doubled apostrophe") << "F_NAME = 'o''brien'" << 3;
        QTest::newRow("field name in any case") << "f_name = 'True'" << 6;
        QTest::newRow("prefix is no match") << "F_NAME = 'Alph'" << 0;
        // Everything between the outer quotes is one text with doubled quotes inside it. It is
        // compared as a name, matches nothing, and is never read as an OR.
        QTest::newRow("quotes stay inside the text") << "F_NAME = 'a'' OR ''1''=''1'" << 0;
        QTest::newRow("number") << "REF_NUMBER = 3" << 3;
        QTest::newRow("free number") << "REF_NUMBER = 4" << 0;
        QTest::newRow("blanks around") << "  REF_NUMBER=5  " << 5;
        // F_IO holds -1 or 0 as stored, and 0 first matches ref 2.
        QTest::newRow("yes/no as stored") << "F_IO = 0" << 2;
        // 10.5 is compared as a number with the CURRENCY value of ref 1.
        QTest::newRow("decimal") << "COST = 10.5" << 1;
    }
    // The search starts past the end and is repeated three times, so the first search and later
    // ones must agree. A miss must leave no current row, so a field read then raises 3021.
    void findFirst() {
        QFETCH(QString, criteria);
        QFETCH(int, ref);
        DataControl data = control();
        data.Refresh();
        Recordset& rs = data.recordset();
        rs.MoveLast();
        rs.MoveNext();                            // past the end, as the list load leaves it
        for (int round = 0; round < 3; ++round) { // repeated searches are answered from a key list
            rs.FindFirst(criteria);
            // NoMatch must be true exactly for the rows whose expected ref is 0.
            QCOMPARE(rs.NoMatch(), ref == 0);
            if (ref)
                QCOMPARE(rs.field("REF_NUMBER").toInt(), ref);
            else
                QCOMPARE(errorOf([&] { rs.field("F_NAME"); }), 3021);
        }
    }

    // FindFirst follows the order the query sorts in, not the table's. With numbers descending,
    // ref 5 'alpha' comes before ref 1 'Alpha', and MoveNext from it reaches ref 3, the next lower
    // number.
    void findFirstFollowsTheQueryOrder() {
        Database db = DBEngine::OpenDatabase(db_);
        auto rs = db.OpenRecordset(QStringLiteral("SELECT * FROM FILMREF ORDER BY REF_NUMBER DESC"));
        rs->FindFirst(QStringLiteral("F_NAME = 'ALPHA'"));
        QVERIFY(!rs->NoMatch());
        QCOMPARE(rs->field("REF_NUMBER").toInt(), 5);
        rs->MoveNext();
        QCOMPARE(rs->field("REF_NUMBER").toInt(), 3);
    }

    // Numbering follows every change the search can see. The first allocation finds 1 to 3 taken
    // and returns 4; after 4 is added it returns 7. A renumbering by another connection frees 1
    // without a Refresh, and a Delete through this set is seen as well.
    void repeatedSearchesSeeEveryChange() {
        DataControl data = control();
        data.Refresh();
        Recordset& rs = data.recordset();
        QCOMPARE(lowestFree(rs), 4);
        rs.AddNew();
        // The text "4" is converted for the INTEGER column, so the later search REF_NUMBER = 4
        // finds it and the count goes on to 7.
        rs["REF_NUMBER"] = QStringLiteral("4");
        rs["F_NAME"] = QStringLiteral("Four");
        rs.Update();
        QCOMPARE(lowestFree(rs), 7);

        // Another user renumbers a film: the same recordset, not refreshed, searches the stored values.
        Raw(db_).exec(QStringLiteral("UPDATE FILMREF SET REF_NUMBER = 40 WHERE REF_NUMBER = 1"));
        // No Refresh has happened, yet the search sees the number the other connection stored. Ref
        // 1 is gone from the stored values.
        rs.FindFirst(QStringLiteral("REF_NUMBER = 1"));
        QVERIFY(rs.NoMatch());
        QCOMPARE(lowestFree(rs), 1);

        rs.FindFirst(QStringLiteral("REF_NUMBER = 3"));
        // Ref 3 is deleted through this set. lowestFree still answers 1, and a fresh search for 3
        // misses.
        rs.Delete();
        QCOMPARE(lowestFree(rs), 1);
        rs.FindFirst(QStringLiteral("REF_NUMBER = 3"));
        QVERIFY(rs.NoMatch());
    }

    // Criteria outside the forms field = number and field = 'quoted text' are rejected with 3077:
    // ORs, LIKE, extra statements, bad quoting, bare words, empty text. An unknown field gives
    // 3070. A value of the wrong kind for the column, a quoted date included, gives 3464.
    void refusedCriteriaRunNothing_data() {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<int>("error");
        QTest::newRow("or") << "F_NAME = 'x' OR 1=1" << 3077;
        QTest::newRow("like") << "F_NAME LIKE 'a'" << 3077;
        QTest::newRow("statement") << "x; DROP TABLE FILMREF" << 3077;
        QTest::newRow("statement after the text") << "F_NAME = 'x'; DROP TABLE FILMREF; --'" << 3077;
        QTest::newRow("number then more") << "REF_NUMBER = 1 OR 1=1" << 3077;
        QTest::newRow("unterminated quote") << "F_NAME = 'abc" << 3077;
        QTest::newRow("no value") << "F_NAME = " << 3077;
        QTest::newRow("empty") << "" << 3077;
        QTest::newRow("bare word") << "F_NAME = Alpha" << 3077;
        QTest::newRow("double quotes") << "F_NAME = \"Alpha\"" << 3077;
        QTest::newRow("two signs") << "F_NAME = = 'a'" << 3077;
        QTest::newRow("unknown field") << "NOPE = 'a'" << 3070;
        QTest::newRow("text for a number") << "REF_NUMBER = '1'" << 3464;
        QTest::newRow("number for a text") << "F_NAME = 1" << 3464;
        QTest::newRow("date") << "PURCH_DATE = '2020-01-02'" << 3464;
    }
    // The set is first placed on ref 2, and the refused criterion must leave it there. The table
    // must still hold all 5 rows, so no DROP, DELETE or OR within the text reached the file.
    void refusedCriteriaRunNothing() {
        QFETCH(QString, criteria);
        QFETCH(int, error);
        DataControl data = control();
        data.Refresh();
        Recordset& rs = data.recordset();
        rs.FindFirst(QStringLiteral("REF_NUMBER = 2"));
        QCOMPARE(errorOf([&] { rs.FindFirst(criteria); }), error);
        QCOMPARE(rs.field("REF_NUMBER").toInt(), 2); // the refused search did not move
        Raw raw(db_);
        QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM FILMREF")), QStringLiteral("5"));
    }

    // An unknown table, named alone or inside SELECT, gives 3078. SQL that changes data, or that
    // carries a second statement after a valid SELECT, gives 3219.
    void refusedSqlRunsNothing_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("error");
        QTest::newRow("unknown table") << "NOPE" << 3078;
        QTest::newRow("unknown table in a query") << "SELECT * FROM NOPE" << 3078;
        QTest::newRow("data-changing SQL") << "DELETE FROM FILMREF" << 3219;
        QTest::newRow("second statement") << "SELECT * FROM FILMREF; DROP TABLE FILMREF" << 3219;
    }
    void refusedSqlRunsNothing() {
        QFETCH(QString, source);
        QFETCH(int, error);
        Database db = DBEngine::OpenDatabase(db_);
        // OpenRecordset must refuse before anything runs. The count taken afterwards through plain
        // SQLite is still 5.
        QCOMPARE(errorOf([&] { db.OpenRecordset(source); }), error);
        QCOMPARE(Raw(db_).value(QStringLiteral("SELECT count(*) FROM FILMREF")), QStringLiteral("5"));
    }

    // The second source sorts by name, where 'Aardvark Nights' would come first. Even so, the new
    // row must show at the end after MoveLast, as it does on the table.
    void addNewThenMoveLastShowsTheNewRow_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("data control on the table") << "FILMREF";
        QTest::newRow("SQL dynaset, new row sorts first") << "SELECT * FROM FILMREF ORDER BY F_NAME";
    }
    // After Update, the row that was current before AddNew stays current, and the count rises from
    // 5 to 6. The added row is placed at the set's end whatever its sort position, and MoveNext
    // from it reaches Eof.
    void addNewThenMoveLastShowsTheNewRow() {
        QFETCH(QString, source);
        DataControl data = control(source);
        data.Refresh();
        Recordset& rs = data.recordset();
        rs.MoveLast();
        const QString before = rs.field("F_NAME").toString();
        rs.AddNew();
        QCOMPARE(rs.field("BOR_NUMBER").toInt(), 0); // the column default, before the save
        // REF_NUMBER is written as the text "7" and reads back as the integer 7.
        rs["REF_NUMBER"] = QStringLiteral("7");
        rs["F_NAME"] = QStringLiteral("Aardvark Nights");
        // An empty QString is stored as empty text, not Null, as the check after the save shows.
        // F_OUT_DATE is never written and stays Null.
        rs["LEAD_ACTOR"] = QString();
        rs["F_IO"] = true;
        rs.Update();
        QCOMPARE(rs.field("F_NAME").toString(), before); // the row current before AddNew stays current
        QCOMPARE(rs.RecordCount(), 6L);
        rs.MoveLast();
        QCOMPARE(rs.field("F_NAME").toString(), QStringLiteral("Aardvark Nights"));
        QCOMPARE(rs.field("REF_NUMBER"), QVariant(7));
        QCOMPARE(rs.field("BOR_NUMBER"), QVariant(0));
        QCOMPARE(rs.field("LEAD_ACTOR"), QVariant(QString())); // an empty text, not Null
        QVERIFY(rs.field("F_OUT_DATE").isNull());
        QCOMPARE(rs.RecordCount(), 6L);
        rs.MoveNext();
        QVERIFY(rs.Eof());
    }

    void editAndDeleteActOnTheCurrentRow() {
        DataControl data = control();
        data.Refresh();
        Recordset& rs = data.recordset();
        Raw raw(db_);
        // Without a pending Edit or AddNew, both Update and a field write raise 3020. An unknown
        // field name raises 3265 even for a read.
        QCOMPARE(errorOf([&] { rs.Update(); }), 3020);
        QCOMPARE(errorOf([&] { rs["F_NAME"] = QStringLiteral("x"); }), 3020);
        QCOMPARE(errorOf([&] { rs.field("NO_SUCH_FIELD"); }), 3265);

        rs.FindFirst(QStringLiteral("REF_NUMBER = 3"));
        // Edit on ref 3, then a write. The pending value shows in reads before Update, and the
        // backquote is stored unchanged.
        rs.Edit();
        rs["F_NAME"] = QStringLiteral("O`Brien");
        QCOMPARE(rs.field("F_NAME").toString(), QStringLiteral("O`Brien"));
        rs.Update();
        QCOMPARE(raw.rows(QStringLiteral("SELECT REF_NUMBER, F_NAME FROM FILMREF ORDER BY REF_NUMBER")),
                 QStringList({"1|Alpha", "2|école du soir", "3|O`Brien", "5|alpha", "6|True"}));

        rs.Edit();
        rs["LEAD_ACTOR"] = QStringLiteral("Nobody");
        // CancelUpdate drops the pending write, so the stored actor of ref 3 is still 'Cid'.
        rs.CancelUpdate();
        QCOMPARE(raw.value(QStringLiteral("SELECT LEAD_ACTOR FROM FILMREF WHERE REF_NUMBER = 3")),
                 QStringLiteral("Cid"));

        rs.FindFirst(QStringLiteral("REF_NUMBER = 2"));
        // Delete removes ref 2 from the file at once. The set stays on the deleted position, where
        // reads and Edit raise 3167 until a move. MoveNext then reaches ref 3, which followed it,
        // and the count after MoveLast is 4.
        rs.Delete();
        QCOMPARE(raw.value(QStringLiteral("SELECT group_concat(REF_NUMBER) FROM FILMREF")),
                 QStringLiteral("1,3,5,6"));
        QCOMPARE(errorOf([&] { rs.field("F_NAME"); }), 3167);
        QCOMPARE(errorOf([&] { rs.Edit(); }), 3167);
        rs.MoveNext();
        QCOMPARE(rs.field("REF_NUMBER").toInt(), 3);
        rs.MoveLast();
        QCOMPARE(rs.RecordCount(), 4L);
    }

    void refreshSeesEverySavedChange() {
        DataControl a = control();
        // Two controls on one file. Changes made through b and through plain SQLite reach a only
        // at a.Refresh: ref 1 deleted, ref 6 renamed and ref 9 added give the names below in table
        // order.
        DataControl b = control(); // the file is open twice, as when one screen replaces another
        a.Refresh();
        b.Refresh();
        QCOMPARE(walkNames(a.recordset()).size(), 5);

        b.recordset().FindFirst(QStringLiteral("F_NAME = 'True'"));
        b.recordset().Edit();
        b.recordset()["F_NAME"] = QStringLiteral("False Dawn");
        b.recordset().Update();
        Raw(db_).exec(QStringLiteral("DELETE FROM FILMREF WHERE REF_NUMBER = 1;"
                                     "INSERT INTO FILMREF (REF_NUMBER, F_NAME) VALUES (9, 'Newcomer')"));
        a.Refresh();
        QCOMPARE(walkNames(a.recordset()),
                 QStringList({"école du soir", "O'Brien", "alpha", "False Dawn", "Newcomer"}));
    }

    void heldRecordsetSurvivesRefresh() {
        DataControl data = control();
        // Before any Refresh the control has no set, and recordset() raises 91.
        QCOMPARE(errorOf([&] { data.recordset(); }), 91);
        data.Refresh();
        Recordset& held = data.recordset();
        held.MoveLast();
        Raw(db_).exec(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME) VALUES (9, 'Newcomer')"));
        data.Refresh(); // the set the reference was taken on is gone now
        // Refresh refills the same Recordset object rather than handing out a new one. A reference
        // taken earlier therefore stays valid, sees all 6 rows and stands on the first row.
        QCOMPARE(&data.recordset(), &held);
        QCOMPARE(held.field("F_NAME").toString(), QStringLiteral("Alpha")); // on the first row again
        QCOMPARE(walkNames(held).size(), 6);
        held.FindFirst(QStringLiteral("F_NAME = 'newcomer'"));
        QVERIFY(!held.NoMatch());
        QCOMPARE(held.field("REF_NUMBER").toInt(), 9);

        // Refresh on an unknown source fails with 3078 and leaves the control without a set. The
        // object held earlier keeps its last rows and position.
        data.RecordSource = QStringLiteral("NO_SUCH_TABLE");
        QCOMPARE(errorOf([&] { data.Refresh(); }), 3078);
        QCOMPARE(errorOf([&] { data.recordset(); }), 91);
        QCOMPARE(held.field("REF_NUMBER").toInt(), 9); // still the last set, never freed memory
    }

    // The table is walked in rowid order. The query sorts names descending, so its expected order
    // comes from SQLite's NOCASE collation, the case-blind text order the engine uses.
    void walkReadsEveryRowInBlocks_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("order");
        QTest::newRow("table") << "FILMREF"
                               << "rowid";
        QTest::newRow("query") << "SELECT REF_NUMBER, F_NAME FROM FILMREF ORDER BY F_NAME DESC, REF_NUMBER"
                               << "F_NAME COLLATE NOCASE DESC, REF_NUMBER";
    }
    void walkReadsEveryRowInBlocks() {
        QFETCH(QString, source);
        QFETCH(QString, order);
        Raw raw(db_);
        // Adds films 100 through 6100, which is 6001 rows, to the five seeded ones: 6006 in all.
        raw.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 6100) "
                           "INSERT INTO FILMREF (REF_NUMBER, F_NAME) SELECT i, 'Film ' || i FROM n"));
        DataControl data = control(source);
        data.Refresh();
        Recordset& rs = data.recordset();
        QStringList seen;
        int row = 0;
        // Every row's number is read. Where the row index mod 1000 is over 500 (rows 501 to 999,
        // 1501 to 1999, and so on) the name is read too, so reads switch fields partway through
        // each thousand and must still come from the current row.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++row) {
            QString line = rs.field("REF_NUMBER").toString();
            if (row % 1000 > 500) line += u'|' + rs.field("F_NAME").toString(); // a second field mid-walk
            seen << line;
        }
        QStringList expected;
        row = 0;
        // The expected list is built with the same rule from plain SQLite's rows, keeping only the
        // text before the first '|' where no name was read.
        for (const QString& r : raw.rows("SELECT REF_NUMBER, F_NAME FROM FILMREF ORDER BY " + order))
            expected << (row++ % 1000 > 500 ? r : r.section(u'|', 0, 0));
        QCOMPARE(seen, expected);
        // Once the walk has reached the end, the count is the full 6006.
        QCOMPARE(rs.RecordCount(), 6006L);
    }

    // Four names in mixed case. The engine sorts text without regard to case, giving Apple,
    // banana, cherry, Zebra, where SQLite's default binary order puts capitals first. Numbers sort
    // as before, and a collation the query names itself is kept.
    void textSortsWithoutRegardToCase_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        const QStringList byName = {"Apple", "banana", "cherry", "Zebra"};
        QTest::newRow("the report's form") << "SELECT * FROM FilmRef ORDER By F_NAME" << byName;
        // 'DVD' and 'dvd' count as equal, so Zebra, banana and cherry share one group sorted by
        // name as banana, cherry, Zebra. Apple, with VHS, comes after them.
        QTest::newRow("equal but for case, grouped") << "SELECT * FROM FilmRef ORDER By BOR_NAME, F_NAME"
                                                     << QStringList({"banana", "cherry", "Zebra", "Apple"});
        QTest::newRow("descending") << "SELECT F_NAME FROM FILMREF ORDER BY F_NAME DESC"
                                    << QStringList({"Zebra", "cherry", "banana", "Apple"});
        QTest::newRow("qualified, then LIMIT")
            << "SELECT * FROM FILMREF f ORDER BY f.F_NAME ASC LIMIT 3" << byName.mid(0, 3);
        QTest::newRow("by result column number") << "SELECT F_NAME FROM FILMREF ORDER BY 1" << byName;
        QTest::newRow("by alias") << "SELECT F_NAME, F_NAME AS n FROM FILMREF ORDER BY n" << byName;
        QTest::newRow("read-only set") << "SELECT DISTINCT F_NAME FROM FILMREF ORDER BY F_NAME" << byName;
        // Descending numbers give 4 cherry, 3 Apple, 2 banana, 1 Zebra, the same as a plain
        // numeric sort.
        QTest::newRow("numbers as before") << "SELECT * FROM FILMREF ORDER BY REF_NUMBER DESC"
                                           << QStringList({"cherry", "Apple", "banana", "Zebra"});
        // COLLATE BINARY named in the query wins: capitals first, giving Apple, Zebra, banana,
        // cherry.
        QTest::newRow("a collation of the query's own")
            << "SELECT * FROM FILMREF ORDER BY F_NAME COLLATE BINARY"
            << QStringList({"Apple", "Zebra", "banana", "cherry"});
    }
    void textSortsWithoutRegardToCase() {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        // Each data row starts from the same four films, with borrower names that differ only in
        // case.
        Raw(db_).exec(QStringLiteral(
            "DELETE FROM FILMREF; INSERT INTO FILMREF (REF_NUMBER, F_NAME, BOR_NAME) VALUES "
            "(1, 'Zebra', 'DVD'), (2, 'banana', 'dvd'), (3, 'Apple', 'VHS'), (4, 'cherry', 'DVD')"));
        Database db = DBEngine::OpenDatabase(db_);
        // The same SQL is opened twice. The second opening must give the same order as the first.
        QCOMPARE(walkNames(*db.OpenRecordset(sql)), names);
        QCOMPARE(walkNames(*db.OpenRecordset(sql)), names); // the same text again, as worked out the first time
        // Nothing of the engine's own is in the file: plain SQLite still reads it.
        QCOMPARE(Raw(db_).value(QStringLiteral("SELECT count(*) FROM FILMREF ORDER BY F_NAME")),
                 QStringLiteral("4"));
    }

    // Reads convert by declared type: INTEGER to int, DATETIME to QDate, CURRENCY to double, and
    // YESNO -1 and 0 to true and false. A Null DATETIME reads as an invalid QVariant, and a Null
    // text reads as null.
    void readsGiveTheColumnsKinds() {
        DataControl data = control();
        data.Refresh();
        Recordset& rs = data.recordset();
        const QVariant outDate = rs.field("F_OUT_DATE");
        QVERIFY(!outDate.isValid());
        QVERIFY(rs.field("BOR_NAME").isNull());
        QCOMPARE(rs.field("REF_NUMBER"), QVariant(1));
        QCOMPARE(rs.field("PURCH_DATE"), QVariant(QDate(2020, 1, 2)));
        QCOMPARE(rs.field("COST"), QVariant(10.5));
        QCOMPARE(rs.field("F_IO"), QVariant(true));
        rs.MoveNext();
        QCOMPARE(rs.field("F_IO"), QVariant(false));
        QCOMPARE(rs.field("F_OUT_DATE"), QVariant(QDate(2024, 5, 6)));
    }

    void yesNoOrderAndLiterals() {
        Database db = DBEngine::OpenDatabase(db_);
        auto byState =
            db.OpenRecordset(QStringLiteral("SELECT F_NAME, F_IO FROM FILMREF ORDER BY F_IO, F_NAME"));
        // Sorted ascending by F_IO, yes (-1) comes before no (0). The first row is therefore a
        // yes, and Alpha is first by name among the yes rows.
        QCOMPARE(byState->field("F_IO"), QVariant(true));
        QCOMPARE(byState->field("F_NAME").toString(), QStringLiteral("Alpha"));

        auto out =
            db.OpenRecordset(QStringLiteral("SELECT F_NAME FROM FilmRef WHERE F_IO = False ORDER BY F_NAME"));
        QCOMPARE(walkNames(*out), QStringList({"alpha", "école du soir"}));
        // true picks refs 1, 3 and 6. The <> 'True' condition drops film 6 by its name.
        auto in = db.OpenRecordset(
            QStringLiteral("SELECT F_NAME FROM FILMREF WHERE F_IO = true AND F_NAME <> 'True'"));
        QCOMPARE(walkNames(*in), QStringList({"Alpha", "O'Brien"}));
        // 'True' in quotes stays text and matches only the film with that name.
        auto named = db.OpenRecordset(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE F_NAME = 'True'"));
        QCOMPARE(walkNames(*named), QStringList({"True"}));

        auto settings = db.OpenRecordset(QStringLiteral("SELECT * FROM Settings"));
        settings->MoveFirst();
        settings->Edit();
        // true is stored in the YESNO column as -1. The float 5123 goes to the REAL column, which
        // SQLite prints as 5123.0.
        settings->setField(QStringLiteral("P_ORIENT"), true);
        settings->setField(QStringLiteral("USER_H"), 5123.0f);
        settings->Update();
        QCOMPARE(Raw(db_).value(QStringLiteral("SELECT P_ORIENT || '|' || USER_H FROM Settings")),
                 QStringLiteral("-1|5123.0"));
    }

    // A yes/no stored as text (by the sqlite3 tool, an earlier version) reads as the yes/no it says, Null
    // where it says none; the searches and the sorts read it the same way.
    void yesNoStoredAsText() {
        // Rows 'no', 'OUT', 0, 'false', '0' and 'off' read as no; -1, 'Yes', ' in ' and '-1' read
        // as yes; 'maybe' reads as Null. In table order this gives the expected string below.
        Raw(db_).exec(QStringLiteral(
            "DELETE FROM FILMREF; INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1, 'a', 'no'), "
            "(2, 'b', 'OUT'), (3, 'c', -1), (4, 'd', 'Yes'), (5, 'e', 0), (6, 'f', 'maybe'), (7, 'g', ' in '), "
            "(8, 'h', 'false'), (9, 'i', '0'), (10, 'j', 'off'), (11, 'k', '-1')"));
        DataControl data = control();
        data.Refresh();
        Recordset& rs = data.recordset();
        QStringList read;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const QVariant v = rs.field("F_IO");
            read << (v.isNull() ? QStringLiteral("Null") : v.toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
        }
        QCOMPARE(read.join(u' '), QStringLiteral("no no yes yes no Null yes no no no yes"));
        // FindFirst, the second time through its index.
        for (int round = 0; round < 2; ++round) {
            // Each criterion finds the first row in table order that reads that way. -1 finds c
            // before d, and 0 finds a, which is stored as the text 'no'.
            rs.FindFirst(QStringLiteral("F_IO = -1"));
            QCOMPARE(rs.field("F_NAME").toString(), QStringLiteral("c"));
            rs.FindFirst(QStringLiteral("F_IO = 0"));
            QCOMPARE(rs.field("F_NAME").toString(), QStringLiteral("a"));
        }
        Database db = DBEngine::OpenDatabase(db_);
        // Sorted by F_IO, then name: the Null row f first, then the yes rows c, d, g, k, then the
        // no rows a, b, e, h, i, j.
        QCOMPARE(walkNames(*db.OpenRecordset(QStringLiteral("SELECT * FROM FilmRef ORDER By F_IO, F_NAME"))),
                 QStringList({"f", "c", "d", "g", "k", "a", "b", "e", "h", "i", "j"}));
    }

    // A yes/no stored as text means the same in every region; reading it rewrites nothing.
    void yesNoTextReadAlikeInEveryRegion_data() {
        // Comma forms read Null under C, de_DE and fa_IR alike, so a region's own decimal or group
        // sign is not used. A non-zero point decimal reads yes. Digits of other scripts and the
        // Unicode minus sign read as the numbers they write.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read"); // "yes", "no" or "Null"
        QTest::newRow("comma decimal") << "0,5" << "Null";
        QTest::newRow("grouped thousand") << "1,000" << "Null";
        QTest::newRow("point decimal") << "0.5" << "yes";
        QTest::newRow("Persian one") << "۱" << "yes";
        QTest::newRow("Arabic-Indic zero") << "٠" << "no";
        QTest::newRow("Devanagari ten") << "१०" << "yes";
        QTest::newRow("minus sign one") << "\u22121" << "yes";
        QTest::newRow("blanks around -1") << " -1 " << "yes";
        QTest::newRow("zero with decimals") << "0.00" << "no";
        QTest::newRow("True") << "True" << "yes";
        QTest::newRow("off") << "off" << "no";
        QTest::newRow("no number") << "maybe" << "Null";
    }
    void yesNoTextReadAlikeInEveryRegion() {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        // The text goes into ref 1, Alpha, through plain SQLite, in place of its stored -1.
        Raw(db_).exec(QStringLiteral("UPDATE FILMREF SET F_IO = '%1' WHERE REF_NUMBER = 1").arg(stored));
        // (The file's own numeric reading may have kept " -1 " as -1 already.)
        const QString inFile = Raw(db_).value(QStringLiteral("SELECT quote(F_IO) FROM FILMREF WHERE REF_NUMBER = 1"));
        // Each region applies for one pass while its guard lives. The read, both searches and the
        // sort must agree under all three.
        for (const char* region : {"C", "de_DE", "fa_IR"}) {
            const testing::RegionGuard guard{QLocale(QString::fromLatin1(region))};
            DataControl data = control();
            data.Refresh();
            Recordset& rs = data.recordset();
            const QVariant v = rs.field("F_IO");
            QCOMPARE(v.isNull() ? QStringLiteral("Null") : v.toBool() ? QStringLiteral("yes") : QStringLiteral("no"), read);
            // The searches and the sorts read it alike: Alpha is found as what it reads as, and sorts
            // last of its kind (Null first, then the yes of 6 and 3, then the no of 5 and 2).
            for (const auto& [criterion, kind] : {std::pair{"F_IO = -1", "yes"}, {"F_IO = 0", "no"}}) {
                rs.FindFirst(QString::fromLatin1(criterion));
                // Alpha must be found by exactly the criterion that matches what it reads as. When
                // it reads Null, neither finds it.
                QCOMPARE(!rs.NoMatch() && rs.field("F_NAME").toString() == u"Alpha", read == QLatin1String(kind));
            }
            Database db = DBEngine::OpenDatabase(db_);
            const QStringList sorted =
                walkNames(*db.OpenRecordset(QStringLiteral("SELECT F_NAME FROM FILMREF ORDER BY F_IO, REF_NUMBER DESC")));
            const qsizetype at = sorted.indexOf(QStringLiteral("Alpha"));
            // The expected position follows from the groups. Alpha as Null is the only Null, at 0.
            // As yes it follows 6 and 3, at 2. As no it follows 6, 3, 5 and 2, at 4.
            QVERIFY2(at == (read == u"Null" ? 0 : read == u"yes" ? 2 : 4), qPrintable(sorted.join(u',')));
        }
        QCOMPARE(Raw(db_).value(QStringLiteral("SELECT quote(F_IO) FROM FILMREF WHERE REF_NUMBER = 1")), inFile);
    }

    // Where daylight saving starts at midnight, a date written on that day is stored as the day alone.
    void dayWithoutMidnightStoredAsTheDay_data() { testing::addDaysWithoutMidnight(); }
    // Each row from addDaysWithoutMidnight sets a zone and a day whose local midnight does not
    // exist. Under four regions, that day given as a QDate, as ISO text, as the regional short
    // text and as today() must each be accepted and stored as the bare ISO date.
    void dayWithoutMidnightStoredAsTheDay() {
        const testing::ZoneClock clock; // this row's zone and day
        QVERIFY(!clock.midnightExists());
        const QDate day = clock.day();
        for (const char* region : {"C", "ar_EG", "pt_BR", "es_CL"}) {
            const testing::RegionGuard guard{QLocale(QString::fromLatin1(region))};
            for (const QVariant& written : {QVariant(day), QVariant(day.toString(Qt::ISODate)),
                                            QVariant(platform::shortDateText(day)), QVariant(platform::today())}) {
                DataControl data = control();
                data.Refresh();
                Recordset& rs = data.recordset();
                rs.Edit();
                // errorOf reports 0 when the write raises nothing. On failure the message shows
                // the form that was refused.
                const int error = errorOf([&] { rs.setField(QStringLiteral("PURCH_DATE"), written); });
                QVERIFY2(error == 0, qPrintable(written.toString()));
                rs.Update();
                QCOMPARE(rs.field("PURCH_DATE"), QVariant(day));
                // rowid 1 is ref 1, the row a refreshed control starts on.
                QCOMPARE(Raw(db_).value(QStringLiteral("SELECT PURCH_DATE FROM FILMREF WHERE rowid = 1")),
                         day.toString(Qt::ISODate));
            }
        }
    }

    void otherQueriesAreReadable() {
        Database db = DBEngine::OpenDatabase(db_);
        // DISTINCT over F_IO gives two rows, yes first. The set can be read but not changed:
        // AddNew and Edit raise 3027.
        auto states = db.OpenRecordset(QStringLiteral("SELECT DISTINCT F_IO FROM FILMREF ORDER BY F_IO"));
        QCOMPARE(states->field("F_IO"), QVariant(true));
        states->MoveLast();
        QCOMPARE(states->RecordCount(), 2L);
        QCOMPARE(errorOf([&] { states->AddNew(); }), 3027);
        QCOMPARE(errorOf([&] { states->Edit(); }), 3027);

        auto costs = db.OpenRecordset(QStringLiteral("SELECT F_NAME, COST * 2 AS TWICE FROM FILMREF"));
        // A computed column can be searched by its alias. 1234.5 × 2 = 2469 belongs to 'école du
        // soir'.
        costs->FindFirst(QStringLiteral("TWICE = 2469"));
        QCOMPARE(costs->field("F_NAME").toString(), QStringLiteral("école du soir"));

        // Columns of one table joined with another: each film once per settings row.
        Raw(db_).exec(QStringLiteral("INSERT INTO Settings VALUES (1, 0)"));
        auto joined = db.OpenRecordset(
            QStringLiteral("SELECT FILMREF.F_NAME FROM FILMREF, Settings WHERE REF_NUMBER < 3 ORDER BY 1"));
        QCOMPARE(walkNames(*joined), QStringList({"Alpha", "Alpha", "école du soir", "école du soir"}));

        // Selects joined into one, sorted by a yes/no column (whose terms can only name result columns).
        auto united = db.OpenRecordset(QStringLiteral(
            "SELECT F_NAME, F_IO FROM FILMREF WHERE REF_NUMBER < 3 UNION SELECT 'zz', 0 ORDER BY F_IO, F_NAME"));
        // UNION drops duplicates and adds the row 'zz', 0. Sorting by F_IO puts the yes row Alpha
        // first, then the two no rows by name.
        QCOMPARE(walkNames(*united), QStringList({"Alpha", "zz", "école du soir"}));
    }

    // Each row writes a value into one field of ref 1, then checks the stored form as quote()
    // prints it and what the engine reads back. Group separators and blanks are dropped from
    // numbers, dates become ISO text, yes/no become -1/0, and a number written to text becomes its
    // digits.
    void writtenValuesAreConverted_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QString>("stored"); // as SQLite quotes it
        QTest::addColumn<QVariant>("read");
        QTest::newRow("cost as the screen formats it")
            << "COST" << QVariant("1,234.50") << "1234.5" << QVariant(1234.5);
        QTest::newRow("cost, plain decimal") << "COST" << QVariant("12.25") << "12.25" << QVariant(12.25);
        QTest::newRow("cost, whole number 0") << "COST" << QVariant(0) << "0" << QVariant(0.0);
        QTest::newRow("cost, single precision") << "COST" << QVariant(12.5f) << "12.5" << QVariant(12.5);
        QTest::newRow("number as decimal text") << "REF_NUMBER" << QVariant(" 42 ") << "42" << QVariant(42);
        QTest::newRow("number text with separator")
            << "BOR_NUMBER" << QVariant("1,024") << "1024" << QVariant(1024);
        QTest::newRow("ISO date text")
            << "PURCH_DATE" << QVariant("2024-03-05") << "'2024-03-05'" << QVariant(QDate(2024, 3, 5));
        // The short date is built in whatever region the test runs under, so the row holds in any
        // region.
        QTest::newRow("regional short date text")
            << "PURCH_DATE" << QVariant(QLocale().toString(QDate(2022, 6, 7), QLocale::ShortFormat))
            << "'2022-06-07'" << QVariant(QDate(2022, 6, 7));
        QTest::newRow("date") << "F_OUT_DATE" << QVariant(QDate(2023, 12, 31)) << "'2023-12-31'"
                              << QVariant(QDate(2023, 12, 31));
        // A date with a time keeps the time, stored as the date, a space and the time.
        const QDateTime when(QDate(2024, 1, 2), QTime(13, 14, 15));
        QTest::newRow("date and time")
            << "F_OUT_DATE" << QVariant(when) << "'2024-01-02 13:14:15'" << QVariant(when);
        QTest::newRow("yes") << "F_IO" << QVariant(true) << "-1" << QVariant(true);
        QTest::newRow("no") << "F_IO" << QVariant(false) << "0" << QVariant(false);
        QTest::newRow("yes as text") << "F_IO" << QVariant("True") << "-1" << QVariant(true);
        QTest::newRow("number into text") << "BOR_NAME" << QVariant(5) << "'5'" << QVariant("5");
        // The width counts characters (code points): 50 emoji fit a text of 50.
        const QString emoji = QStringLiteral("\U0001F600").repeated(50);
        QTest::newRow("50 emoji in 50 characters") << "BOR_NAME" << QVariant(emoji) << "'" + emoji + "'" << QVariant(emoji);
    }
    void writtenValuesAreConverted() {
        QFETCH(QString, field);
        QFETCH(QVariant, written);
        QFETCH(QString, stored);
        QFETCH(QVariant, read);
        DataControl data = control();
        data.Refresh();
        Recordset& rs = data.recordset();
        rs.Edit();
        rs.setField(field, written);
        rs.Update();
        // The read goes through the engine; the stored form is read through plain SQLite on rowid
        // 1, ref 1.
        QCOMPARE(rs.field(field), read);
        QCOMPARE(Raw(db_).value("SELECT quote(" + field + ") FROM FILMREF WHERE rowid = 1"), stored);
    }

    void regionalNumberForms_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        // German and French write the decimal with a comma and group thousands with another sign,
        // unlike the first two regions.
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
    }
    // For each region the amount is written twice: in the region's own grouped form, e.g.
    // "1.234.567,50" for German, and as "1,234,567.50". Both must give 1234567.5. The saved region
    // is back in place before each check, so a check that fails and returns leaves the region as
    // it was.
    void regionalNumberForms() {
        QFETCH(QLocale, locale);
        const QLocale saved;
        QLocale::setDefault(locale);
        QLocale withGroups = locale;
        // An empty option set lets toString insert group separators, even for the C locale, whose
        // default leaves them out.
        withGroups.setNumberOptions({});
        // "##,##0.00" in the regional form, and with "," and "." whatever the region.
        for (const QString& text : {withGroups.toString(1234567.5, 'f', 2), QStringLiteral("1,234,567.50")}) {
            DataControl data = control();
            data.Refresh();
            data.recordset().Edit();
            const int error = errorOf([&] { data.recordset()["COST"] = text; });
            if (error == 0) data.recordset().Update();
            QLocale::setDefault(saved);
            QCOMPARE(error, 0);
            QCOMPARE(data.recordset().field("COST"), QVariant(1234567.5));
            QLocale::setDefault(locale);
        }
        QLocale::setDefault(saved);
    }

    void regionalDateForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("four-digit year") << "6/7/2022"
                                         << "2022-06-07";
        QTest::newRow("two-digit year, this century") << "6/7/22"
                                                      << "2022-06-07";
        QTest::newRow("two-digit year, last century") << "12/31/95"
                                                      << "1995-12-31";
        QTest::newRow("ISO whatever the region") << "2021-02-03"
                                                 << "2021-02-03";
    }
    // Under US English, whose short form is M/d/yy, two-digit years are placed by century: 22
    // gives 2022 and 95 gives 1995. ISO text is accepted in any region.
    void regionalDateForms() {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // short form M/d/yy
        DataControl data = control();
        data.Refresh();
        data.recordset().Edit();
        const int error = errorOf([&] { data.recordset()["PURCH_DATE"] = text; });
        // The region is restored before the check, so a failed check does not leave the test run
        // in US English.
        QLocale::setDefault(saved);
        QCOMPARE(error, 0);
        data.recordset().Update();
        QCOMPARE(Raw(db_).value(QStringLiteral("SELECT PURCH_DATE FROM FILMREF WHERE rowid = 1")), stored);
    }

    // Unreadable numbers, dates and yes/no values give 3421, the too-large number 3349, and text
    // over its declared width 3163. The width counts characters, so 51 emoji fail where 50 fit. A
    // plain number written to a date is refused too.
    void unconvertibleValuesAreRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<int>("error");
        QTest::newRow("two decimal points") << "COST" << QVariant("1.2.3") << 3421;
        QTest::newRow("separator alone") << "COST" << QVariant(",") << 3421;
        QTest::newRow("blank cost") << "COST" << QVariant("  ") << 3421;
        QTest::newRow("letters for a number") << "REF_NUMBER" << QVariant("abc") << 3421;
        QTest::newRow("number too large") << "REF_NUMBER" << QVariant("99999999999") << 3349;
        QTest::newRow("no such day") << "PURCH_DATE" << QVariant("2024-02-30") << 3421;
        QTest::newRow("not a date") << "PURCH_DATE" << QVariant("soon") << 3421;
        QTest::newRow("number for a date") << "PURCH_DATE" << QVariant(45000) << 3421;
        QTest::newRow("neither yes nor no") << "F_IO" << QVariant("maybe") << 3421;
        QTest::newRow("text too long") << "F_NAME" << QVariant(QString(81, u'x')) << 3163;
        QTest::newRow("51 emoji in 50 characters")
            << "BOR_NAME" << QVariant(QStringLiteral("\U0001F600").repeated(51)) << 3163;
    }
    // The refused write is tried under Edit and again under AddNew. Update after the one and
    // CancelUpdate after the other must leave every row exactly as before.
    void unconvertibleValuesAreRefused() {
        QFETCH(QString, field);
        QFETCH(QVariant, written);
        QFETCH(int, error);
        Raw raw(db_);
        const QStringList before = raw.rows(QStringLiteral("SELECT * FROM FILMREF"));
        DataControl data = control();
        data.Refresh();
        Recordset& rs = data.recordset();
        rs.Edit();
        QCOMPARE(errorOf([&] { rs.setField(field, written); }), error);
        rs.Update(); // a caller going on regardless stores nothing of it
        rs.AddNew();
        QCOMPARE(errorOf([&] { rs.setField(field, written); }), error);
        rs.CancelUpdate();
        QCOMPARE(raw.rows(QStringLiteral("SELECT * FROM FILMREF")), before);
    }

    // Compaction copies the file to a new name; ref 1 comes first in the copy. It refuses a target
    // that exists (3204) and leaves it byte for byte. A missing source gives 3024 and no target.
    void compactDatabaseWritesACleanCopy() {
        const QString target = file(QStringLiteral("kobu-c.mdb"));
        Raw(db_).exec(QStringLiteral("DELETE FROM FILMREF WHERE REF_NUMBER > 2"));
        DBEngine::CompactDatabase(db_, target);
        {
            Database copy = DBEngine::OpenDatabase(target);
            auto rs = copy.OpenRecordset(QStringLiteral("FILMREF"));
            QCOMPARE(rs->RecordCount(), 2L);
            QCOMPARE(rs->field("F_NAME").toString(), QStringLiteral("Alpha"));
        }
        const QByteArray compacted = fileBytes(target);
        // The first compaction created the target, so a second one onto it is refused.
        QCOMPARE(errorOf([&] { DBEngine::CompactDatabase(db_, target); }), 3204);
        QCOMPARE(fileBytes(target), compacted);
        QCOMPARE(errorOf([&] { DBEngine::CompactDatabase(file("missing.mdb"), file("out.mdb")); }), 3024);
        QVERIFY(!QFile::exists(file("out.mdb")));

        // The work file made for it may stand there empty; a link in its place is refused and left alone.
        QFile::remove(target);
        // An empty file at the target is accepted and overwritten with the compacted copy, which
        // holds the 2 remaining films.
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        DBEngine::CompactDatabase(db_, target);
        QCOMPARE(Raw(target).value(QStringLiteral("SELECT count(*) FROM FILMREF")), QStringLiteral("2"));
        QFile::remove(target);
        // A link at the target that leads to a file that does not exist is refused with 3204, and
        // nothing is created where the link leads.
        QVERIFY(QFile::link(file(QStringLiteral("elsewhere.mdb")), target));
        QCOMPARE(errorOf([&] { DBEngine::CompactDatabase(db_, target); }), 3204);
        QVERIFY(!QFile::exists(file(QStringLiteral("elsewhere.mdb"))));

        // Windows separators and another case name the same files.
        QFile::remove(target);
        // Backslashes and upper case in the source still find kobu.mdb, and the copy lands at
        // kobu-c.mdb.
        DBEngine::CompactDatabase(dir_->path() + QStringLiteral("\\KOBU.MDB"), dir_->path() + "\\kobu-c.mdb");
        QVERIFY(QFile::exists(target));
    }

    // A copy of the file and its journal taken inside a write, as a crash leaves them: settling rolls
    // the journal back into its own file, which then holds exactly the committed rows.
    void settleJournalRollsAHotJournalBack() {
        // With cache_size 1, SQLite cannot hold the pad table's changed pages in memory. Inside
        // the open transaction it writes them into the file and the originals into the journal.
        // 400 rows of 400 hex characters make pad far larger than that cache.
        Raw writer(db_);
        writer.exec(QStringLiteral("PRAGMA cache_size = 1; CREATE TABLE pad (t TEXT)"));
        writer.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                   "INSERT INTO pad SELECT hex(randomblob(200)) FROM n"));
        // The pad table's count and total text length before the open write. This is what the
        // settled copy must hold again.
        const QStringList committed = writer.rows(QStringLiteral("SELECT count(*), sum(length(t)) FROM pad"));
        writer.exec(QStringLiteral("BEGIN; UPDATE pad SET t = 'x'; DELETE FROM FILMREF"));
        const QString crashed = file(QStringLiteral("crashed.mdb"));
        // The journal is copied first, then the database, both while the write is open. Together
        // they form a hot journal for crashed.mdb.
        QVERIFY(QFile::copy(db_ + QStringLiteral("-journal"), crashed + QStringLiteral("-journal")));
        QVERIFY(QFile::copy(db_, crashed));
        // Rolling back restores db_ itself. The copy keeps the changed pages and a journal that
        // would undo them.
        writer.exec(QStringLiteral("ROLLBACK"));
        QVERIFY(fileBytes(crashed) != fileBytes(db_)); // the small cache wrote the change into the file

        // Backslashes and upper case name crashed.mdb. Settling must replay its journal and remove
        // it.
        QVERIFY(DBEngine::SettleJournal(dir_->path() + QStringLiteral("\\CRASHED.MDB")));
        QVERIFY(!QFile::exists(crashed + QStringLiteral("-journal")));
        Raw settled(crashed);
        QCOMPARE(settled.value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // The copy is back to its committed state: 400 pad rows with their original text, and all
        // 5 films undeleted.
        QCOMPARE(settled.rows(QStringLiteral("SELECT count(*), sum(length(t)) FROM pad")), committed);
        QCOMPARE(settled.value(QStringLiteral("SELECT count(*) FROM FILMREF")), QStringLiteral("5"));

        // No journal: nothing to do. A journal beside a missing file cannot be settled and stays.
        QVERIFY(DBEngine::SettleJournal(db_));
        // The copied bytes serve only as a journal beside gone.mdb, which does not exist. Settling
        // returns false and leaves the journal in place.
        QVERIFY(QFile::copy(crashed, file(QStringLiteral("gone.mdb-journal"))));
        QVERIFY(!DBEngine::SettleJournal(file(QStringLiteral("gone.mdb"))));
        QVERIFY(QFile::exists(file(QStringLiteral("gone.mdb-journal"))));
    }

    // A file in write-ahead mode, copied with its -wal and -shm while the writer holds them, as a writer
    // that was killed leaves them: its latest rows are only in the -wal. Settling writes them into the
    // file, returns it to the rollback journal and removes both, so the file alone holds every row.
    void settleJournalWritesAWalIntoItsFile() {
        Raw writer(db_);
        // The writer stays open while the three files are copied, so the copy's -wal holds the new
        // film and the new USER_H.
        writer.exec(QStringLiteral("PRAGMA journal_mode = WAL; INSERT INTO FILMREF (REF_NUMBER, F_NAME) VALUES (8, "
                                   "'Kept Aside'); UPDATE Settings SET USER_H = 4321"));
        const QString crashed = file(QStringLiteral("crashed.mdb"));
        for (const char* companion : {"", "-wal", "-shm"})
            QVERIFY(QFile::copy(db_ + QLatin1String(companion), crashed + QLatin1String(companion)));
        const QString plain = file(QStringLiteral("plain.mdb"));
        QVERIFY(QFile::copy(crashed, plain));
        // A copy of the main file alone still shows 5 films, because the added row exists only in
        // the -wal.
        QCOMPARE(Raw(plain).value(QStringLiteral("SELECT count(*) FROM FILMREF")), QStringLiteral("5"));
        QFile::remove(plain);

        QVERIFY(DBEngine::SettleJournal(dir_->path() + QStringLiteral("\\CRASHED.MDB")));
        for (const char* companion : {"-wal", "-shm", "-journal"})
            QVERIFY2(!QFile::exists(crashed + QLatin1String(companion)), companion);
        QVERIFY(QFile::copy(crashed, plain));
        Raw settled(plain);
        QCOMPARE(settled.value(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
        QCOMPARE(settled.value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(settled.value(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 8")),
                 QStringLiteral("Kept Aside"));
        QCOMPARE(settled.value(QStringLiteral("SELECT USER_H FROM Settings")), QStringLiteral("4321.0"));

        // Left in write-ahead mode with nothing beside it: returned to the rollback journal all the same.
        const QString walMode = file(QStringLiteral("walmode.mdb"));
        // A temporary connection sets WAL and creates a table. When it closes, SQLite checkpoints
        // and removes the -wal, but the file stays marked for write-ahead mode.
        Raw(walMode).exec(QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE t (x)"));
        QVERIFY(!QFile::exists(walMode + QStringLiteral("-wal")));
        QVERIFY(DBEngine::SettleJournal(walMode));
        QCOMPARE(Raw(walMode).value(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));

        // A -wal the engine can neither read nor remove, or one beside a missing file, stays: not settled.
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("plain.mdb-wal")));
        QVERIFY(!DBEngine::SettleJournal(plain));
        // A -wal beside the missing gone.mdb cannot be played into anything. Settling fails and
        // the -wal stays.
        QVERIFY(QFile::copy(crashed, file(QStringLiteral("gone.mdb-wal"))));
        QVERIFY(!DBEngine::SettleJournal(file(QStringLiteral("gone.mdb"))));
        QVERIFY(QFile::exists(file(QStringLiteral("gone.mdb-wal"))));
    }

    // What stands beside a file but cannot be its own is never played into it. A -wal kept by a writer in
    // write-ahead mode, then another file copied over its file (one in rollback mode, or one whose pages
    // have another size), is set aside with its -shm under names that say so; an empty -wal beside a file
    // in rollback mode goes; a link at a side name goes as a link, what it leads to untouched.
    void settleJournalKeepsOutWhatIsNotTheFiles_data() {
        // file sets copied.mdb's journal mode. beside sets what is placed at its side names.
        // setAside lists the names settling reports, in order: a -wal taken from other.mdb is
        // renamed .stale along with its -shm, while an empty -wal or links are removed with
        // nothing set aside.
        QTest::addColumn<QString>("file");         // "rollback" or "write-ahead"
        QTest::addColumn<QString>("beside");       // "wal", "wal of small pages", "empty wal", "links"
        QTest::addColumn<QStringList>("setAside"); // the names it gets back, in order
        QTest::newRow("a -wal of another file beside one in rollback mode")
            << "rollback" << "wal" << QStringList{"copied.mdb-wal.stale", "copied.mdb-shm.stale"};
        QTest::newRow("a -wal for pages of another size")
            << "write-ahead" << "wal of small pages" << QStringList{"copied.mdb-wal.stale", "copied.mdb-shm.stale"};
        QTest::newRow("an empty -wal beside a file in rollback mode") << "rollback" << "empty wal" << QStringList{};
        QTest::newRow("links at the side names") << "rollback" << "links" << QStringList{};
    }
    void settleJournalKeepsOutWhatIsNotTheFiles() {
        QFETCH(QString, file);
        QFETCH(QString, beside);
        QFETCH(QStringList, setAside);
        // QFETCH declared a local QString named file, which hides the member function, hence
        // this->file here and below.
        const QString copied = this->file(QStringLiteral("copied.mdb"));
        QVERIFY(QFile::copy(db_, copied));
        if (file == QLatin1String("write-ahead")) {
            // The temporary connection closes at once and removes its -wal, leaving the file in
            // write-ahead mode with nothing beside it.
            Raw(copied).exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            QVERIFY(!QFile::exists(copied + QStringLiteral("-wal")));
        }
        // own holds copied.mdb's rows before anything is put beside it. After settling, the file
        // must hold exactly these.
        const QString own = Raw(copied).rows(QStringLiteral("SELECT * FROM FILMREF ORDER BY REF_NUMBER")).join(u'\n');
        QMap<QString, QByteArray> targets; // what the links lead to, and its bytes
        if (beside == QLatin1String("empty wal")) {
            QFile wal(copied + QStringLiteral("-wal"));
            QVERIFY(wal.open(QIODevice::WriteOnly));
        } else if (beside == QLatin1String("links")) {
            // Two link targets with known bytes, one of them empty. After settling, both must be
            // unchanged.
            targets[this->file(QStringLiteral("empty"))] = QByteArray();
            targets[this->file(QStringLiteral("notes"))] = QByteArray("the user's notes\n");
            for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
                QFile f(it.key());
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write(it.value()) == it.value().size());
            }
            // -journal and -shm lead to existing files, and -wal leads to a name with no file,
            // which settling must not create.
            QVERIFY(QFile::link(this->file(QStringLiteral("empty")), copied + QStringLiteral("-journal")));
            QVERIFY(QFile::link(this->file(QStringLiteral("nowhere")), copied + QStringLiteral("-wal")));
            QVERIFY(QFile::link(this->file(QStringLiteral("notes")), copied + QStringLiteral("-shm")));
        } else {
            // Another file's writer in write-ahead mode, its -wal and -shm copied while it holds them.
            const QString other = this->file(QStringLiteral("other.mdb"));
            // other.mdb starts as the same films. Its writer replaces them all with film 99 'Not
            // Yours' in write-ahead mode. Its -wal and -shm are copied beside copied.mdb while the
            // writer holds them.
            QVERIFY(QFile::copy(db_, other));
            Raw writer(other);
            if (beside == QLatin1String("wal of small pages"))
                writer.exec(QStringLiteral("PRAGMA page_size = 1024; VACUUM"));
            writer.exec(QStringLiteral("PRAGMA journal_mode = WAL; DELETE FROM FILMREF; INSERT INTO FILMREF "
                                       "(REF_NUMBER, F_NAME) VALUES (99, 'Not Yours')"));
            for (const char* companion : {"-wal", "-shm"})
                QVERIFY(QFile::copy(other + QLatin1String(companion), copied + QLatin1String(companion)));
        }
        // The bytes first placed at -wal and -shm, or "<missing>", kept to check that the
        // set-aside files are those same bytes.
        QMap<QString, QByteArray> before;
        for (const char* companion : {"-wal", "-shm"})
            before[QLatin1String(companion)] = fileBytes(copied + QLatin1String(companion));

        QStringList names;
        // SettleJournal reports the names it set aside through the optional list. They come back
        // as paths, and only the file names are compared.
        QVERIFY(DBEngine::SettleJournal(copied, &names));
        for (QString& name : names) name = QFileInfo(name).fileName();
        QCOMPARE(names, setAside);
        // lstat rather than an exists check, so a link left at a side name counts as present even
        // when it leads nowhere.
        for (const char* companion : {"-journal", "-wal", "-shm"}) {
            struct stat st {};
            QVERIFY2(::lstat(QFile::encodeName(copied + QLatin1String(companion)).constData(), &st) != 0, companion);
        }
        // name.mid(10, 4) skips the 10 characters of "copied.mdb" and takes "-wal" or "-shm" from,
        // e.g., "copied.mdb-wal.stale". That is the key under which those bytes were kept.
        for (const QString& name : setAside)
            QCOMPARE(fileBytes(this->file(name)), before[name.mid(10, 4)]);
        for (auto it = targets.cbegin(); it != targets.cend(); ++it) QCOMPARE(fileBytes(it.key()), it.value());
        QVERIFY(!QFileInfo::exists(this->file(QStringLiteral("nowhere")))); // nothing written through the link
        Raw settled(copied);
        QCOMPARE(settled.value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // The rows still equal own, so nothing from other.mdb's -wal entered the file.
        QCOMPARE(settled.rows(QStringLiteral("SELECT * FROM FILMREF ORDER BY REF_NUMBER")).join(u'\n'), own);
    }

    // The engine takes a full path of 512 bytes at most; a database deeper than that opens, is written
    // (its journal beside it), settled and compacted like any other.
    void databaseInAFolderOfAVeryLongPath() {
        QString folder = dir_->path();
        // Each folder name is its index padded with 'f' to 120 characters, e.g. "ff…f0". The six
        // of them add 726 bytes with their slashes, beyond the 512 the engine takes.
        for (int i = 0; i < 6; ++i) folder += QStringLiteral("/%1").arg(i, 120, 10, QLatin1Char('f'));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/kobu.mdb");
        QVERIFY(QFile::copy(db_, path));
        {
            // The engine adds a film at the long path, with its journal beside the file there. The
            // scope ends its objects before plain SQLite opens the file.
            Database db = DBEngine::OpenDatabase(path);
            auto rs = db.OpenRecordset(QStringLiteral("FILMREF"));
            rs->AddNew();
            rs->setField(QStringLiteral("F_NAME"), QStringLiteral("Far Away"));
            rs->Update();
        }
        // A writer in write-ahead mode keeps its changes beside the file under the file's own name; left
        // there (copied while the writer holds them, as a kill leaves them), they are settled into it.
        const QString crashed = folder + QStringLiteral("/crashed.mdb");
        {
            // The writer is still open while its files are copied, so crashed.mdb at the long path
            // gets a -wal that holds 'Kept Far'.
            Raw writer(path);
            writer.exec(QStringLiteral("PRAGMA journal_mode = WAL; INSERT INTO FILMREF (F_NAME) VALUES ('Kept Far')"));
            for (const char* companion : {"", "-wal", "-shm"})
                QVERIFY2(QFile::copy(path + QLatin1String(companion), crashed + QLatin1String(companion)), companion);
        }
        // Settling plays that -wal into crashed.mdb and removes it, and 'Kept Far' is then in the
        // file.
        QVERIFY(DBEngine::SettleJournal(crashed));
        QVERIFY(!QFile::exists(crashed + QStringLiteral("-wal")));
        QCOMPARE(Raw(crashed).value(QStringLiteral("SELECT count(*) FROM FILMREF WHERE F_NAME = 'Kept Far'")),
                 QStringLiteral("1"));
        // path's writer has closed by now. Settling path must still succeed, and its compacted
        // copy at the long path must hold the film the engine added.
        QVERIFY(DBEngine::SettleJournal(path));
        DBEngine::CompactDatabase(path, folder + QStringLiteral("/kobu-c.mdb"));
        Database copy = DBEngine::OpenDatabase(folder + QStringLiteral("/kobu-c.mdb"));
        QCOMPARE(copy.OpenRecordset(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE F_NAME = 'Far Away'"))->RecordCount(),
                 1L);
    }

    // Files that are not databases: delimited text, an empty file, 4096 copies of one byte, and a
    // valid SQLite header followed by junk. Plain SQLite would open the empty file as an empty
    // database; the engine must still refuse it.
    void foreignFileIsRefusedAndUntouched_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("REF_NUMBER;F_NAME\n1;Alpha\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray(4096, '\x5a');
        QTest::newRow("database header, then junk")
            << QByteArray("SQLite format 3", 16) + QByteArray(2048, '\x01');
    }
    void foreignFileIsRefusedAndUntouched() {
        QFETCH(QByteArray, content);
        const QString path = file(QStringLiteral("foreign.mdb"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Opening gives a message that names the path.
        QCOMPARE(errorText([&] { DBEngine::OpenDatabase(path); }),
                 QStringLiteral("Unrecognized database format '%1'.").arg(path));
        DataControl data;
        data.DatabaseName = path;
        data.RecordSource = QStringLiteral("FILMREF");
        // A data control's Refresh and compaction both give 3343. The file keeps its bytes, no
        // companion file starting with "foreign" appears beside it, and no compaction target is
        // made.
        QCOMPARE(errorOf([&] { data.Refresh(); }), 3343);
        QCOMPARE(errorOf([&] { DBEngine::CompactDatabase(path, file("out.mdb")); }), 3343);
        QCOMPARE(fileBytes(path), content);
        QCOMPARE(QDir(dir_->path()).entryList({"foreign*"}, QDir::Files), QStringList({"foreign.mdb"}));
        QVERIFY(!QFile::exists(file("out.mdb")));

        const QString missing = file(QStringLiteral("missing.mdb"));
        // A missing file gives a different message, also naming the path.
        QCOMPARE(errorText([&] { DBEngine::OpenDatabase(missing); }),
                 QStringLiteral("Could not find file '%1'.").arg(missing));
    }

    void copyTakenWhileOpenHoldsEverySavedChange() {
        // Two controls stay open while they save a new film, an edited actor and a new USER_H. A
        // copy taken by the file-system object during that time must already hold all three.
        DataControl a = control();
        DataControl settings = control(QStringLiteral("Settings"));
        a.Refresh();
        settings.Refresh();
        Recordset& rs = a.recordset();
        rs.AddNew();
        rs["REF_NUMBER"] = 8;
        rs["F_NAME"] = QStringLiteral("Copied Along");
        rs.Update();
        rs.FindFirst(QStringLiteral("F_NAME = 'Alpha'"));
        rs.Edit();
        rs["LEAD_ACTOR"] = QStringLiteral("Edited Actor");
        rs.Update();
        settings.recordset().Edit();
        // The int 6000 written to the REAL column is stored as a real, which the sqlite3 tool
        // prints as 6000.0.
        settings.recordset()["USER_H"] = 6000;
        settings.recordset().Update();

        const QString copy = file(QStringLiteral("kobudb.copy"));
        platform::FileSystemObject().CopyFile(db_, copy);
        QProcess sqlite;
        // One run of the sqlite3 tool with the copy and all statements as arguments. Its output
        // lines come in statement order. journal_mode "delete" shows the copy is not in
        // write-ahead mode.
        sqlite.start(QStringLiteral("/usr/bin/sqlite3"),
                     {copy, QStringLiteral("PRAGMA integrity_check; PRAGMA journal_mode;"
                                           "SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 8;"
                                           "SELECT LEAD_ACTOR FROM FILMREF WHERE REF_NUMBER = 1;"
                                           "SELECT USER_H FROM Settings;")});
        // The tool gets 30 seconds before the test fails.
        QVERIFY(sqlite.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                 QStringList({"ok", "delete", "Copied Along", "Edited Actor", "6000.0"}));
    }

    void walFileIsTurnedBackToRollbackJournal() {
        // Another program switches the file to write-ahead mode. Refresh must turn it back to
        // delete mode and leave no -wal beside it.
        Raw(db_).exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        DataControl data = control();
        data.Refresh();
        QCOMPARE(Raw(db_).value(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
        QVERIFY(!QFile::exists(db_ + QStringLiteral("-wal")));
    }

    void replacedFileIsOpenedAgainAtRefresh() {
        DataControl data = control();
        data.Refresh();
        const QString other = file(QStringLiteral("other.mdb"));
        // other.mdb gets the same schema with only film 6, 'True', left.
        Raw(other).exec(QString::fromUtf8(kSchema) +
                        QStringLiteral("DELETE FROM FILMREF WHERE REF_NUMBER <> 6"));
        platform::FileSystemObject().CopyFile(other, db_); // a restore puts another file in its place
        // The control opened the old file before the copy replaced it. Refresh must read the new
        // file, so the walk shows only 'True'.
        data.Refresh();
        QCOMPARE(walkNames(data.recordset()), QStringList({"True"}));
    }

    void closedObjectsFail() {
        DataControl data = control();
        QCOMPARE(errorOf([&] { data.recordset(); }), 91);
        // Name gives back the path passed to OpenDatabase. After Close, an open set and any new
        // OpenRecordset raise 3420.
        Database db = DBEngine::OpenDatabase(db_);
        auto rs = db.OpenRecordset(QStringLiteral("Settings"));
        QCOMPARE(db.Name(), db_);
        db.Close();
        QCOMPARE(errorOf([&] { rs->MoveFirst(); }), 3420);
        QCOMPARE(errorOf([&] { db.OpenRecordset(QStringLiteral("Settings")); }), 3420);
    }

    // A bookmark names its row: two rows of one name stay apart, the row is found again after Refresh
    // and in an SQL set over the table, and a deleted row's bookmark is refused without moving the set.
    void bookmarksNameTheRow() {
        Raw raw(db_);
        // A second 'Alpha', ref 7, makes two rows equal by name. The bookmark taken on ref 7 must
        // bring back ref 7, not the first Alpha.
        raw.exec(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME) VALUES (7, 'Alpha')"));
        DataControl data = control();
        data.Refresh();
        Recordset& rs = data.recordset();
        rs.FindFirst(QStringLiteral("REF_NUMBER = 7"));
        const QByteArray second = rs.Bookmark();
        rs.FindFirst(QStringLiteral("F_NAME = 'Alpha'"));
        QCOMPARE(rs.field("REF_NUMBER").toInt(), 1);
        rs.setBookmark(second);
        QCOMPARE(rs.field("REF_NUMBER").toInt(), 7);

        // After Refresh the same bookmark still reaches ref 7, and an edit made there lands on
        // that row in the file.
        data.Refresh();
        Recordset& again = data.recordset();
        again.setBookmark(second);
        QCOMPARE(again.field("REF_NUMBER").toInt(), 7);
        again.Edit();
        again["LEAD_ACTOR"] = QStringLiteral("Zed");
        again.Update();
        QCOMPARE(raw.value(QStringLiteral("SELECT LEAD_ACTOR FROM FILMREF WHERE REF_NUMBER = 7")), QStringLiteral("Zed"));

        Database db = DBEngine::OpenDatabase(db_);
        // An SQL set sorted by name over the same table accepts the table set's bookmark and finds
        // ref 7.
        auto query = db.OpenRecordset(QStringLiteral("SELECT F_NAME, REF_NUMBER FROM FILMREF ORDER BY F_NAME"));
        query->setBookmark(second);
        QCOMPARE(query->field("REF_NUMBER").toInt(), 7);

        again.FindFirst(QStringLiteral("REF_NUMBER = 3"));
        // A bookmark taken before Delete is refused with 3159. Arbitrary bytes are refused the
        // same way, and a count(*) set gives no bookmark.
        const QByteArray third = again.Bookmark();
        again.Delete();
        again.MoveFirst();
        QCOMPARE(errorOf([&] { again.setBookmark(third); }), 3159);
        QCOMPARE(again.field("REF_NUMBER").toInt(), 1); // still where it was
        QCOMPARE(errorOf([&] { again.setBookmark(QByteArray("x")); }), 3159);
        auto snapshot = db.OpenRecordset(QStringLiteral("SELECT count(*) AS n FROM FILMREF"));
        QCOMPARE(errorOf([&] { snapshot->Bookmark(); }), 3159);
    }

    // LOWEST_FREE: the smallest whole number from 1 up that no row holds; others are ignored.
    void lowestFreeNumber_data() {
        // numbers holds comma-separated SQL literals, inserted one per row. The empty string
        // inserts nothing.
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<int>("lowest");
        QTest::newRow("none") << "" << 1;
        QTest::newRow("1, 2, 4") << "1,2,4" << 3;
        QTest::newRow("gap at 1") << "2,3" << 1;
        QTest::newRow("all in use") << "3,1,2" << 4;
        QTest::newRow("repeats") << "1,1,2,2" << 3;
        // Only whole numbers count. SQLite stores 2.0 in the INTEGER column as 2, while 0, -1,
        // 1.5, Null and 'x' are passed over. With 1 and 2 taken, the answer is 3.
        QTest::newRow("zero, negative, fractions, Null, text") << "0,-1,1.5,NULL,'x',1,2.0" << 3;
        // A huge number far past the row count does not hide that 2 is free.
        QTest::newRow("far beyond the count") << "1,1000000000000" << 2;
    }
    void lowestFreeNumber() {
        QFETCH(QString, numbers);
        QFETCH(int, lowest);
        Raw raw(db_);
        // Each row empties the table and inserts its numbers through plain SQLite. LOWEST_FREE
        // then takes the whole column and gives one row.
        raw.exec(QStringLiteral("DELETE FROM FILMREF"));
        for (const QString& n : numbers.split(u',', Qt::SkipEmptyParts))
            raw.exec(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER) VALUES (%1)").arg(n));
        Database db = DBEngine::OpenDatabase(db_);
        auto rs = db.OpenRecordset(QStringLiteral("SELECT LOWEST_FREE(REF_NUMBER) AS n FROM FILMREF"));
        QCOMPARE(rs->field("n").toInt(), lowest);
    }
};

// QTEST_GUILESS_MAIN builds a main that runs the slots under a QCoreApplication, with no GUI. The
// moc include supplies the Q_OBJECT code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(TestDao)
#include "test_dao.moc"
