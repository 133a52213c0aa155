// What the four maintenance screens write back: a text the column cannot hold as typed is refused before
// anything is written, and rows that reach the database from elsewhere (Nulls, texts in number and date
// columns, empty texts) are shown, edited and saved without the program ending.
#include "core/formats.h"
#include "core/globals.h"
#include "core/screens.h"
#include "lending/register.h"
#include "maintenance/register.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "support/screentest.h"

#include <QDate>
#include <QtTest>

using namespace testing;
using namespace platform;

namespace {
// Text of the message shown after an edit is saved; rowFromElsewhere expects it as the last
// message, whether the first save succeeded or a refusal was answered first.
const QString kUpdated = QStringLiteral("The Record Has Been Updated!\r\nClick OK Button To Return.");
// Column list for film rows; each row appends its own parenthesised tuple, so values must follow
// this order: REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, COST, F_IO.
const QString kFilmColumns =
    QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, COST, F_IO) VALUES ");
// Column list for borrower rows; tuples must follow BOR_NUMBER, BOR_NAME, BOR_TEL, BOR_DATE.
const QString kBorrowerColumns = QStringLiteral("INSERT INTO BORR (BOR_NUMBER, BOR_NAME, BOR_TEL, BOR_DATE) VALUES ");
} // namespace

// Each data row runs between init, which starts the screens, and cleanup, which unloads them, so
// no screen state carries from one row to the next.
class WriteBackTest : public ScreenTest<> {
    Q_OBJECT

    // An empty database with a format, a genre and the rows given.
    void database(const QString& rows) {
        // A fresh empty kobu.mdb is written for every row, so the counts checked later start from
        // the seeded rows alone.
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        // The seed leaves VFORMAT with two rows and FTYPE with one, which is why the expected
        // counts are 2 or 3 and 1; the given rows are appended after the last semicolon, so they
        // must be complete statements or empty.
        db(QStringLiteral("INSERT INTO VFORMAT VALUES ('DVD'),('VHS'); INSERT INTO FTYPE VALUES ('Drama');") + rows);
    }
    // Each "box=text" of the list put into its box.
    void fill(const QStringList& boxesAndTexts) {
        for (const QString& pair : boxesAndTexts) {
            // Only the first '=' splits the pair, so a text may itself contain '='.
            const qsizetype at = pair.indexOf(u'=');
            box(pair.left(at))->setText(pair.mid(at + 1));
        }
    }

  private slots:
    // Screens from both registers are started before every row, so any of the four screens can be
    // opened.
    void init() { startScreens({kobu::lending::registerScreens, kobu::maintenance::registerScreens}); }
    void cleanup() {
        // All four screens any row can open are unloaded before the fixtures are released.
        unloadScreens({QStringLiteral("frmVideoMaint"), QStringLiteral("frmBor"), QStringLiteral("frmFormat"),
                       QStringLiteral("frmType")});
        releaseFixtures();
    }

    // Blanks around a text count for its column (255 characters): within the screen's limit once trimmed,
    // a text padded beyond the column is refused naming its box; nothing is written and the entry stays
    // open with the focus on that box. A text that just fits is stored as typed.
    void textWiderThanItsColumn_data() {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QStringList>("filled");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: stored
        QTest::addColumn<QString>("count");   // the rows of the table afterwards
        // 300 blanks are already wider than the 255-character column, so any text padded with them
        // overflows whatever its visible part.
        const QString pad(300, u' ');
        const QString film = QStringLiteral("SELECT count(*) FROM FILMREF");
        const QStringList filmFields{"txtFormat=DVD", "txtFilmType=Drama", "txtFilmName=Film"};
        const QStringList borrowerFields{"txtBorName=Ann", "txtBorTelNumber=555"};
        // The length in the expected refusal is the full typed length with blanks, e.g. "Pad" plus
        // 300 blanks gives 303.
        auto refusal = [](const char* name, int length) {
            return QStringLiteral("%1 is too long to be stored: %2 characters, blanks included, where 255 fit!\r\n"
                                  "Please Try A Different One!\r\nClick OK Button To Return.")
                .arg(QString::fromLatin1(name))
                .arg(length);
        };
        // 3 + 300 = 303 characters are refused, so VFORMAT keeps its two seeded rows.
        QTest::newRow("format name") << "frmFormat" << QStringList() << "txtFormat" << "Pad" + pad
                                     << refusal("Video Format", 303) << "SELECT count(*) FROM VFORMAT|2";
        // 3 + 252 = 255 characters exactly fill the column, so the text is stored and VFORMAT
        // grows from 2 to 3.
        QTest::newRow("format name that fits") << "frmFormat" << QStringList() << "txtFormat" << "Pad" + QString(252, u' ')
                                               << "" << "SELECT count(*) FROM VFORMAT|3";
        // 300 + 4 = 304; FTYPE keeps its single seeded genre.
        QTest::newRow("genre name") << "frmType" << QStringList() << "txtFilmType" << pad + "Noir"
                                    << refusal("Film Genre", 304) << "SELECT count(*) FROM FTYPE|1";
        // The film rows fill the required boxes first; the padded text then replaces whatever fill
        // put in the box under test, as with txtFilmName here and txtFormat below.
        QTest::newRow("film name") << "frmVideoMaint" << filmFields << "txtFilmName" << "wide" + pad
                                   << refusal("Film Name", 304) << film + "|0";
        QTest::newRow("leading actor") << "frmVideoMaint" << filmFields << "txtLeadActor" << "Lead" + pad
                                       << refusal("Leading Actor", 304) << film + "|0";
        QTest::newRow("supporting actor") << "frmVideoMaint" << filmFields << "txtSupActor" << pad + "Sup"
                                          << refusal("Supporting Actor", 303) << film + "|0";
        QTest::newRow("picked format") << "frmVideoMaint" << filmFields << "txtFormat" << "DVD" + pad
                                       << refusal("Video Format", 303) << film + "|0";
        // Borrower rows fill name and telephone; the padded box overrides its filled value, and
        // BORR stays empty.
        QTest::newRow("borrower name") << "frmBor" << borrowerFields << "txtBorName" << "Ann" + pad
                                       << refusal("Borrower Name", 303) << "SELECT count(*) FROM BORR|0";
        QTest::newRow("telephone") << "frmBor" << borrowerFields << "txtBorTelNumber" << "555" + pad
                                   << refusal("Borrower Tel Number", 303) << "SELECT count(*) FROM BORR|0";
    }
    void textWiderThanItsColumn() {
        QFETCH(QString, screenName);
        QFETCH(QStringList, filled);
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, count);
        // No extra rows, so FILMREF and BORR start empty and only the seeded format and genre
        // exist.
        database(QString());
        openScreen(screenName, Active);
        button("cmdAdd")->click();
        // fill runs before the tested box is set, so the typed text is what is saved even when
        // that box was also filled.
        fill(filled);
        box(boxName)->setText(typed);
        button("cmdSaveAdd")->click();
        // The program must still be running after the save, whether the text was stored or
        // refused.
        QVERIFY(!end->ended());
        if (refusal.isEmpty()) {
            QVERIFY(boxes->last().text.startsWith(QStringLiteral("The New Record Has Been Added!")));
        } else {
            // Exactly two messages are recorded by the time of a refusal, and the refusal is the
            // last.
            QCOMPARE(boxes->count(), 2);
            QCOMPARE(boxes->last().text, refusal);
            QCOMPARE(boxes->last().flags, int(vbCritical));
            QCOMPARE(boxes->last().title, QStringLiteral("Adding New Record"));
            // After the refusal the entry stays in adding mode with the focus on the offending box
            // and its text unchanged.
            QCOMPARE(QApplication::focusWidget(), box(boxName));
            QCOMPARE(mode(), QStringLiteral("Adding New Record"));
            QCOMPARE(box(boxName)->Text(), typed);
        }
        // The count column holds "query|expected"; the query's result is compared as text with the
        // part after '|'.
        const QStringList query = count.split(u'|');
        QCOMPARE(db(query[0]), query[1]);
    }

    // A row from elsewhere, clicked, edited and saved (Yes): it is shown without a message, and either
    // saved at once with every field it showed untouched left as stored, or refused by the screen's own
    // check, which the user answers by filling the box; the program never ends.
    void rowFromElsewhere_data() {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("refusal"); // the refusal of the first save; empty: saved at once
        QTest::addColumn<QString>("fix");     // "box=text" typed after the refusal
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("stored");
        // quote() tells a Null (NULL), a text ('abc' or '') and a number (5) apart, so the check
        // shows that the stored type was left as it was.
        const QString filmQuery = QStringLiteral("SELECT quote(REF_NUMBER), quote(COST), PURCH_DATE, V_FORMAT, F_NAME FROM FILMREF");
        // The fix is typed in the program's short date format, while the stored result reads
        // 2003-04-05.
        const QString date = kobu::shortDate(QDate(2003, 4, 5));
        // %1 is filled with the label of the date box, e.g. "Purchase Date".
        const QString invalidDate = QStringLiteral("%1 is an invalid date!\r\nPlease Try A Different Date.\r\nClick OK Button To Return.");
        // Every row built here names its film 'Odd', which is the list entry clicked.
        auto film = [&](const char* tag, const QString& values, const QString& refusal, const QString& fix, const QString& stored) {
            QTest::newRow(tag) << "frmVideoMaint" << kFilmColumns + values << "Odd" << refusal << fix << filmQuery << stored;
        };
        // Nothing is changed before the save, so a Null, a text or an empty text in REF_NUMBER
        // comes back exactly as stored.
        film("film number null", "(NULL, '2001-02-03', 'DVD', 'Drama', 'Odd', 5, -1)", "", "", "NULL|5|2001-02-03|DVD|Odd");
        film("film number text", "('abc', '2001-02-03', 'DVD', 'Drama', 'Odd', 5, -1)", "", "", "'abc'|5|2001-02-03|DVD|Odd");
        film("film number empty", "('', '2001-02-03', 'DVD', 'Drama', 'Odd', 5, -1)", "", "", "''|5|2001-02-03|DVD|Odd");
        film("cost null", "(1, '2001-02-03', 'DVD', 'Drama', 'Odd', NULL, -1)", "", "", "1|NULL|2001-02-03|DVD|Odd");
        film("cost text", "(1, '2001-02-03', 'DVD', 'Drama', 'Odd', 'abc', -1)", "", "", "1|'abc'|2001-02-03|DVD|Odd");
        film("cost empty", "(1, '2001-02-03', 'DVD', 'Drama', 'Odd', '', -1)", "", "", "1|''|2001-02-03|DVD|Odd");
        // A cost of 1e300 is saved untouched and reads back as 1.0e+300.
        film("cost beyond the field", "(1, '2001-02-03', 'DVD', 'Drama', 'Odd', 1e300, -1)", "", "", "1|1.0e+300|2001-02-03|DVD|Odd");
        // The time part of a purchase date survives an edit that does not touch it.
        film("purchase date with a time", "(1, '2001-02-03 10:20:30', 'DVD', 'Drama', 'Odd', 5, -1)", "", "",
             "1|5|2001-02-03 10:20:30|DVD|Odd");
        // A Null or text purchase date is refused as an invalid date; typing a real date lets the
        // second save succeed.
        film("purchase date null", "(1, NULL, 'DVD', 'Drama', 'Odd', 5, -1)", invalidDate.arg("Purchase Date"),
             "txtPurDate=" + date, "1|5|2003-04-05|DVD|Odd");
        film("purchase date text", "(1, 'abc', 'DVD', 'Drama', 'Odd', 5, -1)", invalidDate.arg("Purchase Date"),
             "txtPurDate=" + date, "1|5|2003-04-05|DVD|Odd");
        film("format null", "(1, '2001-02-03', NULL, 'Drama', 'Odd', 5, -1)",
             "Video Format can NOT be Blank!\r\nPlease Try Again!", "txtFormat=VHS", "1|5|2001-02-03|VHS|Odd");
        // The film name is Null here, so the entry clicked is the empty text rather than "Odd",
        // which is why the lambda is not used.
        QTest::newRow("film name null") << "frmVideoMaint" << kFilmColumns + "(1, '2001-02-03', 'DVD', 'Drama', NULL, 5, -1)"
                                        << "" << "Film Name can NOT be Blank!\r\nPlease Try Again!" << "txtFilmName=Named"
                                        << filmQuery << "1|5|2001-02-03|DVD|Named";

        const QString borrowerQuery = QStringLiteral("SELECT quote(BOR_NUMBER), BOR_NAME, BOR_TEL, BOR_DATE FROM BORR");
        auto borrower = [&](const char* tag, const QString& values, const QString& refusal, const QString& fix, const QString& stored) {
            // Every borrower row built here is named Ann, which is the entry clicked.
            QTest::newRow(tag) << "frmBor" << kBorrowerColumns + values << "Ann" << refusal << fix << borrowerQuery << stored;
        };
        borrower("borrower number text", "('abc', 'Ann', '555', '2001-02-03')", "", "", "'abc'|Ann|555|2001-02-03");
        // A text borrower date is refused; the typed date is then stored while name and telephone
        // stay as they were.
        borrower("borrower date text", "(1, 'Ann', '555', 'abc')", invalidDate.arg("Borrower Date"),
                 "txtBorDate=" + date, "1|Ann|555|2003-04-05");
        borrower("telephone null", "(1, 'Ann', NULL, '2001-02-03')", "Borrower Tel Number can NOT be Blank!\r\nPlease Try Again!",
                 "txtBorTelNumber=556", "1|Ann|556|2001-02-03");

        // The empty format name is clicked through its empty entry and refused as blank; after LD
        // is typed, the seeded DVD and VHS are unchanged and the empty row now holds LD.
        QTest::newRow("format name empty") << "frmFormat" << "INSERT INTO VFORMAT VALUES ('')" << ""
                                           << "Video Format can NOT be Blank!\r\nPlease Try Again!" << "txtFormat=LD"
                                           << "SELECT group_concat(V_FORMAT) FROM VFORMAT" << "DVD,VHS,LD";
    }
    void rowFromElsewhere() {
        QFETCH(QString, screenName);
        QFETCH(QString, rows);
        QFETCH(QString, entry);
        QFETCH(QString, refusal);
        QFETCH(QString, fix);
        QFETCH(QString, query);
        QFETCH(QString, stored);
        database(rows);
        openScreen(screenName, Active);
        // Clicking the entry must show the row in viewing mode without any message, even with Null
        // or text values.
        clickEntry(entry);
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        QCOMPARE(boxes->count(), 0);
        // Edit and save follow straight away with no box changed, so every value shown is written
        // back as loaded.
        button("cmdEdit")->click();
        button("cmdSaveEdit")->click();
        QVERIFY(!end->ended());
        // Only a refused first save is answered: the entry must still be editing, then the fix is
        // typed and saved again.
        if (!refusal.isEmpty()) {
            QCOMPARE(boxes->last().text, refusal);
            QCOMPARE(mode(), QStringLiteral("Editing Current Record"));
            fill({fix});
            button("cmdSaveEdit")->click();
            QVERIFY(!end->ended());
        }
        QCOMPARE(boxes->last().text, kUpdated);
        // The stored columns are compared as one '|'-joined text of the query's result.
        QCOMPARE(db(query), stored);
    }
};

// QTEST_MAIN runs every private slot as a test; the .moc include is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_MAIN(WriteBackTest)
#include "test_writeback.moc"
