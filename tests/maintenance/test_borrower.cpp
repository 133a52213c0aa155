// The borrower maintenance screen: its layout, the number given at Add, the borrower date tested first,
// the name and telephone checks, rows copied from an earlier version, and what a deletion leaves in the
// films lent to the borrower.
#include "core/formats.h"
#include "core/globals.h"
#include "core/screens.h"
#include "maintenance/register.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "support/screentest.h"

#include <QDate>
#include <QtTest>

using namespace testing;
using namespace platform;

namespace {
// Ends the date refusals and the added, updated and deleted messages; the blank name and blank
// telephone refusals in saveChecks are expected without it.
const QString kClickOk = QStringLiteral("\r\nClick OK Button To Return.");
// Expected for an empty date box, for text that is not a date, and on Save Edit of a row whose
// stored date is NULL.
const QString kInvalidDate = QStringLiteral("Borrower Date is an invalid date!\r\nPlease Try A Different Date.") + kClickOk;
// Expected for any later day, and also for today's date carrying a time after midnight.
const QString kFutureDate = QStringLiteral("Borrower Date not yet occured!\r\nPlease Try A Different Date.") + kClickOk;
} // namespace

// Each slot runs between init and cleanup, so every test opens frmBor again over a database that
// borrowers() has just rewritten.
class BorrowerTest : public ScreenTest<> {
    Q_OBJECT

    // An empty database with the given borrowers (number, name, telephone, date as stored).
    void borrowers(const QString& values) {
        // The empty database is written first so each test starts from only the rows it names; the
        // INSERT then fills BORR in one statement.
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        // With no values the INSERT is skipped, since "VALUES " followed by nothing is not valid
        // SQL; emptyTableAddsNumberOne relies on this to reach the empty mode.
        if (!values.isEmpty())
            db(QStringLiteral("INSERT INTO BORR (BOR_NUMBER, BOR_NAME, BOR_TEL, BOR_DATE) VALUES ") + values);
    }
    void open() { openScreen(QStringLiteral("frmBor"), Active); }
    // Add, the boxes filled, Save Add answered Yes. The date box keeps today's date unless one is given.
    void saveAdd(const QString& name, const QString& tel, const QString& date = QString()) {
        // Add comes first: as emptyTableAddsNumberOne shows, it unlocks the name box and puts the
        // lowest free number and today's date in the boxes, so the texts set below go into an open
        // entry.
        button("cmdAdd")->click();
        box("txtBorName")->setText(name);
        box("txtBorTelNumber")->setText(tel);
        // isNull, not isEmpty, decides: the default QString() keeps Add's date, while an explicit
        // "" (the first saveChecks row) clears the box to test an empty date.
        if (!date.isNull()) box("txtBorDate")->setText(date);
        // The answer is queued before the click because the Save Add question comes up while
        // cmdSaveAdd is handled; the boxes after it, the added message or a refusal, are recorded
        // in boxes too.
        boxes->answer(vbYes);
        button("cmdSaveAdd")->click();
    }
    // Today in ISO form, yyyy-mm-dd, which is how db() returns BOR_DATE; the date box itself shows
    // the form kobu::todayText() gives.
    QString today() { return QDate::currentDate().toString(Qt::ISODate); }

  private slots:
    // Registers the maintenance screens again before each test.
    void init() { startScreens({kobu::maintenance::registerScreens}); }
    // Stops frmBor after each test, so the next open() starts a new screen.
    void cleanup() { stopScreens({"frmBor"}); }

    void layoutAndLoadedState() {
        borrowers(QStringLiteral("(1,'Ann Smith','555 1234','2003-04-05')"));
        open();
        QCOMPARE(screen->windowTitle(), QStringLiteral("Zantiv Video Library - Borrower Maintenance"));
        QCOMPARE(mode(), QStringLiteral("Selecting Record??"));
        QCOMPARE(enabledButtons(), QStringLiteral("Add"));
        QCOMPARE(get<Frame>("framePNScroll")->Caption(), QStringLiteral("Borrower Names"));
        QCOMPARE(ZantivGlobals::MessageTitle, QStringLiteral("Borrower Maintenance"));
        // One row stored, one entry listed.
        QCOMPARE(list()->ListCount(), 1);
        // One row per box: its name, its label's caption and its tooltip; each box is locked while
        // a record is being chosen.
        struct Expect {
            const char *box, *label, *tip;
        };
        for (const Expect& e : {Expect{"txtBorNumber", "Number ", "An Automatic and Reusable number."},
                                Expect{"txtBorName", "Borrower Name", "Enter the name of the Borrower to add in the Database."},
                                Expect{"txtBorDate", "Borrower Date",
                                       "If You want to change the default date, please use the format you chose in Regional."},
                                Expect{"txtBorTelNumber", "Tel Number ", "Enter the Borrower's Telephone Number."}}) {
            TextBox* b = box(e.box);
            QVERIFY(b->Locked());
            QCOMPARE(b->ToolTipText(), QString::fromLatin1(e.tip));
            // The label's name is the box's with "txt" replaced by "lbl": "txtBorNumber".mid(3) is
            // "BorNumber", giving "lblBorNumber".
            auto* label = get<Label>(qPrintable(QStringLiteral("lbl") + QLatin1String(e.box).mid(3)));
            QCOMPARE(label->Caption(), QString::fromLatin1(e.label));
            // The label must be the box's buddy, the widget its mnemonic hands the focus to.
            QCOMPARE(label->buddy(), b);
            // isVisibleTo checks the label would show along with the screen, whether or not the
            // screen itself is on display.
            QVERIFY(label->isVisibleTo(screen));
        }
        // Tab order: name, number, date, telephone.
        auto nextTab = [](QWidget* w) {
            // Steps along the focus chain past widgets without Tab focus, such as the labels, to
            // the next one the Tab key would reach.
            do w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus));
            return w;
        };
        // The name box comes first in the chain, ahead of the number box.
        QCOMPARE(nextTab(box("txtBorName")), box("txtBorNumber"));
        QCOMPARE(nextTab(box("txtBorNumber")), box("txtBorDate"));
        QCOMPARE(nextTab(box("txtBorDate")), box("txtBorTelNumber"));
        // The record is shown on a click, with the date in the regional short form.
        clickEntry(QStringLiteral("Ann Smith"));
        // Clicking the entry moves from selecting to viewing and fills the boxes.
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        QCOMPARE(box("txtBorNumber")->Text(), QStringLiteral("1"));
        // Stored as '2003-04-05' but shown through kobu::shortDate, so this comparison holds in
        // any regional date format.
        QCOMPARE(box("txtBorDate")->Text(), kobu::shortDate(QDate(2003, 4, 5)));
        QCOMPARE(box("txtBorTelNumber")->Text(), QStringLiteral("555 1234"));
        // Viewing a chosen record enables Edit and Delete beside Add.
        QCOMPARE(enabledButtons(), QStringLiteral("Edit,Delete,Add"));
        // Neither loading nor viewing shows a message box.
        QCOMPARE(boxes->count(), 0);
    }

    void emptyTableAddsNumberOne() {
        // No rows at all: the empty-table mode, then Add on it.
        borrowers(QString());
        open();
        QCOMPARE(mode(), QStringLiteral("No Entries Found"));
        QCOMPARE(enabledButtons(), QStringLiteral("Add"));
        // The list is disabled while the table is empty, so nothing can be clicked.
        QVERIFY(!list()->isEnabled());
        // The empty-table notice is written into the Auto Find box.
        QCOMPARE(box("txtAutoFind")->Text(),
                 QStringLiteral("Table is Empty! Please Click The ADD Button To Begin Entering Data."));
        button("cmdAdd")->click();
        QCOMPARE(mode(), QStringLiteral("Adding New Record"));
        QCOMPARE(enabledButtons(), QStringLiteral("Cancel,SaveAdd"));
        // With no rows the lowest free number is 1.
        QCOMPARE(box("txtBorNumber")->Text(), QStringLiteral("1"));
        // The number box stays locked while adding and is coloured apart from the editable name
        // box.
        QVERIFY(box("txtBorNumber")->Locked());
        QCOMPARE(box("txtBorNumber")->BackColor(), ColorValue(0xE0E0E0));
        QCOMPARE(box("txtBorName")->BackColor(), ColorValue(0xC0FFFF));
        QVERIFY(!box("txtBorName")->Locked());
        // Add puts today's date in the date box.
        QCOMPARE(box("txtBorDate")->Text(), kobu::todayText());
        QCOMPARE(QApplication::focusWidget(), box("txtBorName"));
        // Names are capitalised at the start of each word as they are typed.
        QTest::keyClicks(box("txtBorName"), QStringLiteral("ann o smith"));
        // keyClicks rather than setText, so the per-key handling runs: each letter starting a
        // word, even a one-letter word, becomes a capital, "ann o smith" giving "Ann O Smith".
        QCOMPARE(box("txtBorName")->Text(), QStringLiteral("Ann O Smith"));
    }

    // The exact texts of a stored Save Add, and the state it ends in.
    void saveAddStoresTheBorrower() {
        borrowers(QString());
        open();
        // A name with blanks around it and a telephone with a leading blank, to show what is
        // stored as typed.
        saveAdd(QStringLiteral("  Ann Smith "), QStringLiteral(" 555 1234"));
        // Two boxes: the Yes/No question and the added message.
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->calls()[0].text,
                 QStringLiteral("Do you want to Add a New Record?\r\nClick YES to save it or NO to Cancel."));
        QCOMPARE(boxes->calls()[0].flags, 36);
        QCOMPARE(boxes->calls()[0].title, QStringLiteral("Adding New Record"));
        QCOMPARE(boxes->calls()[1].text, QStringLiteral("The New Record As Been Added!") + kClickOk);
        QCOMPARE(boxes->calls()[1].flags, 64);
        // Stored untrimmed.
        QCOMPARE(db(QStringLiteral("SELECT BOR_NUMBER, BOR_NAME, BOR_TEL, BOR_DATE FROM BORR")),
                 QStringLiteral("1|  Ann Smith | 555 1234|") + today());
        // After the save the screen shows the new record, but only Add is enabled, unlike a record
        // chosen from the list.
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        QCOMPARE(enabledButtons(), QStringLiteral("Add"));
        // The number offered at Add is the number stored.
        QCOMPARE(box("txtBorNumber")->Text(), QStringLiteral("1"));
        QCOMPARE(box("txtBorName")->Text(), QStringLiteral("  Ann Smith "));
        QVERIFY(box("txtBorName")->Locked());
        // The first row enables the list that the empty table had disabled.
        QVERIFY(list()->isEnabled());
        QCOMPARE(list()->ListCount(), 1);
        // The focus goes back to Auto Find, ready for the next search.
        QCOMPARE(QApplication::focusWidget(), box("txtAutoFind"));
        // The save did not end the program.
        QVERIFY(!end->ended());
    }

    // Each row lists the numbers in use and the number Add should offer.
    void lowestFreeNumber_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("offered");
        // The lowest gap is filled: with 1, 2 and 4 in use, 3 is offered, not 5.
        QTest::newRow("1, 2, 4 in use") << "(1,'A','1','2001-01-01'),(2,'B','1','2001-01-01'),(4,'C','1','2001-01-01')" << "3";
        // A free 1 is offered even though higher numbers exist; together with the next row this
        // shows the search starts at 1.
        QTest::newRow("1 free") << "(2,'B','1','2001-01-01'),(3,'C','1','2001-01-01')" << "1";
        // The row numbered 0 with a NULL date loads without trouble; with 0 and 1 in use the offer
        // is 2.
        QTest::newRow("a row numbered 0") << "(0,'Old','1',NULL),(1,'A','1','2001-01-01')" << "2";
    }
    // The number is read right after Add, before anything is saved.
    void lowestFreeNumber() {
        QFETCH(QString, rows);
        QFETCH(QString, offered);
        borrowers(rows);
        open();
        button("cmdAdd")->click();
        QCOMPARE(box("txtBorNumber")->Text(), offered);
    }

    // Where daylight saving starts at midnight, on that day: Add's default date and the date typed in
    // the region's form pass the check and are stored as the day alone.
    void dayWithoutMidnight_data() { addDaysWithoutMidnight(); }
    void dayWithoutMidnight() {
        const ZoneClock clock; // this row's zone and day
        // The test only means something on a day whose midnight is skipped, so that is checked
        // first.
        QVERIFY(!clock.midnightExists());
        const QDate day = clock.day();
        // The pt_BR region puts the day before the month, so the regional short form differs from
        // the ISO form stored.
        const RegionGuard guard(QLocale("pt_BR"));
        borrowers(QString());
        open();
        // No date given: Add's default for that day must pass the date check.
        saveAdd(QStringLiteral("Ann"), QStringLiteral("1"));
        QCOMPARE(boxes->last().text, QStringLiteral("The New Record As Been Added!") + kClickOk);
        // After the save the box shows the day in the region's short form.
        QCOMPARE(box("txtBorDate")->Text(), kobu::shortDate(day));
        // The same day typed as d/M/yyyy, without leading zeros, is accepted too.
        saveAdd(QStringLiteral("Ben"), QStringLiteral("2"), day.toString(QStringLiteral("d/M/yyyy")));
        QCOMPARE(boxes->last().text, QStringLiteral("The New Record As Been Added!") + kClickOk);
        // The following day is refused and not stored.
        saveAdd(QStringLiteral("Cid"), QStringLiteral("3"), kobu::shortDate(day.addDays(1)));
        QCOMPARE(boxes->last().text, kFutureDate);
        // Only the two accepted rows are stored, each as the ISO day without a time.
        QCOMPARE(db(QStringLiteral("SELECT group_concat(BOR_DATE, '|') FROM BORR")),
                 day.toString(Qt::ISODate) + u'|' + day.toString(Qt::ISODate));
        QVERIFY(!end->ended());
    }

    // The date is tested before anything else; each refusal keeps the entry open with the focus on the
    // box at fault.
    void saveChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Today and tomorrow are worked out when the rows are built, in ISO form, which the date
        // box accepts as well as the regional one.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        // Strings of exactly 50 and 51 characters for the name limit.
        const QString fifty(50, u'x'), fiftyOne(51, u'x');
        // Everything empty: the date refusal comes first, before the blank name could be reported.
        QTest::newRow("empty date before empty name") << "" << "" << "" << kInvalidDate << "txtBorDate";
        // February has no 31st and "x" is no year; the text is not a date.
        QTest::newRow("not a date") << "Ann" << "1" << "31/02/x" << kInvalidDate << "txtBorDate";
        QTest::newRow("tomorrow") << "Ann" << "1" << tomorrow << kFutureDate << "txtBorDate";
        // One second past midnight today is refused as not yet occurred, so a typed time is taken
        // into account.
        QTest::newRow("today after midnight") << "Ann" << "1" << today + " 00:00:01" << kFutureDate << "txtBorDate";
        // Three blanks count as blank; this refusal has no click-OK ending.
        QTest::newRow("blank name") << "   " << "1" << today
                                    << "Borrower Name can NOT be Blank!\r\nPlease Try Again!" << "txtBorName";
        // The telephone is checked after the name, which passes here.
        QTest::newRow("blank telephone") << "Ann" << "  " << today
                                         << "Borrower Tel Number can NOT be Blank!\r\nPlease Try Again!"
                                         << "txtBorTelNumber";
        // 51 characters between two blanks: the blanks are trimmed before counting, and the
        // message repeats the trimmed text in parentheses.
        QTest::newRow("name of 51") << " " + fiftyOne + " " << "1" << today
                                    << "(" + fiftyOne + ") Maximum characters for Borrower Name is FIFTY (50)!"
                                           "\r\nPlease Try A Different One!" + kClickOk
                                    << "txtBorName";
        // 49 letters and a double quote are 50 as typed, but the quote becomes two backquotes
        // before counting, giving 51, and the message shows the replaced text.
        QTest::newRow("double quote counts two") << QString(49, u'x') + "\"" << "1" << today
                                                 << "(" + QString(49, u'x') + "``) Maximum characters for Borrower "
                                                    "Name is FIFTY (50)!\r\nPlease Try A Different One!" + kClickOk
                                                 << "txtBorName";
        // The name of exactly 50 passes, so the telephone limit of 20 is reached: 21 nines are
        // refused.
        QTest::newRow("telephone of 21") << fifty << QString(21, u'9') << today
                                         << "(" + QString(21, u'9') + ") Maximum characters for Borrower Tel Number "
                                            "is TWENTY (20)!\r\nPlease Try A Different One!" + kClickOk
                                         << "txtBorTelNumber";
        // "ann SMITH " matches the stored "Ann Smith" once letter case is ignored.
        QTest::newRow("duplicate in another case") << "ann SMITH " << "2" << today
                                                   << "ann SMITH Borrower Name already exists!\r\nPlease Try A "
                                                      "Different Name." + kClickOk
                                                   << "txtBorName";
    }
    void saveChecks() {
        QFETCH(QString, name);
        QFETCH(QString, tel);
        QFETCH(QString, date);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // One stored row, "Ann Smith", for the duplicate row to meet.
        borrowers(QStringLiteral("(1,'Ann Smith','555','2001-01-01')"));
        open();
        saveAdd(name, tel, date);
        // Two boxes: the Save Add question, then the refusal.
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->last().text, message);
        QCOMPARE(boxes->last().flags, 16);
        QCOMPARE(boxes->last().title, QStringLiteral("Adding New Record"));
        // Checked first so that objectName() below is never called on a null widget.
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // The entry stays open: still adding, Cancel and Save Add enabled, and nothing written.
        QCOMPARE(mode(), QStringLiteral("Adding New Record"));
        QCOMPARE(enabledButtons(), QStringLiteral("Cancel,SaveAdd"));
        QCOMPARE(db(QStringLiteral("SELECT COUNT(*) FROM BORR")), QStringLiteral("1"));
        QVERIFY(!end->ended());
    }

    // What passes: today's date, a name of 50 and a telephone of 20 characters after trimming, a
    // telephone another borrower has, quotes stored as backquotes.
    void savePasses() {
        borrowers(QStringLiteral("(1,'Ann Smith','555 1234','2001-01-01')"));
        open();
        // 49 letters and an apostrophe: the apostrophe becomes one backquote, so the length stays
        // 50.
        const QString fifty = QString(49, u'B') + u'\'';
        // The blanks around the 50 are trimmed for the count; the telephone is the same as Ann
        // Smith's, and a shared telephone is not refused.
        saveAdd(u' ' + fifty + u' ', QStringLiteral("555 1234"), kobu::todayText());
        QCOMPARE(boxes->last().text, QStringLiteral("The New Record As Been Added!") + kClickOk);
        // Each double quote becomes two backquotes in storage; 20 sevens plus a blank are 20 after
        // trimming, and the date is typed in ISO form.
        saveAdd(QStringLiteral("Carl \"C\""), QString(20, u'7') + u' ', QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(boxes->last().text, QStringLiteral("The New Record As Been Added!") + kClickOk);
        // Numbers 2 and 3 follow the existing 1; the blanks, the telephone's trailing blank and
        // the backquotes are stored as they stand after replacement.
        QCOMPARE(db(QStringLiteral("SELECT BOR_NUMBER, BOR_NAME, BOR_TEL, BOR_DATE FROM BORR ORDER BY BOR_NUMBER")),
                 QStringLiteral("1|Ann Smith|555 1234|2001-01-01\n2| %1` |555 1234|%2\n3|Carl ``C``|%3 |%2")
                     .arg(QString(49, u'B'), today(), QString(20, u'7')));
    }

    void saveEdit() {
        borrowers(QStringLiteral("(1,'Ann Smith','555','2001-01-01'),(2,'Bob Jones','666','2002-02-02')"));
        open();
        // An unchanged name makes no duplicate search and stores the other fields.
        clickEntry(QStringLiteral("Ann Smith"));
        // Edit on a viewed record switches to editing.
        button("cmdEdit")->click();
        QCOMPARE(mode(), QStringLiteral("Editing Current Record"));
        QCOMPARE(enabledButtons(), QStringLiteral("Cancel,SaveEdit"));
        // The name box takes a different colour when editing than when adding.
        QCOMPARE(box("txtBorName")->BackColor(), ColorValue(0xC0FFC0));
        QCOMPARE(box("txtBorNumber")->BackColor(), ColorValue(0xE0E0E0));
        QVERIFY(box("txtBorNumber")->Locked());
        // Only the telephone is changed.
        box("txtBorTelNumber")->setText(QStringLiteral("777"));
        boxes->answer(vbYes);
        button("cmdSaveEdit")->click();
        // The first box is the edit's question, the last its updated message.
        QCOMPARE(boxes->calls()[0].text,
                 QStringLiteral("Do you want to change this Record?\r\nClick YES to save it or NO to Cancel."));
        QCOMPARE(boxes->last().text, QStringLiteral("The Record Has Been Updated!") + kClickOk);
        // The name is unchanged and draws no duplicate refusal; the new telephone is written.
        QCOMPARE(db(QStringLiteral("SELECT BOR_NUMBER, BOR_NAME, BOR_TEL FROM BORR WHERE BOR_NUMBER = 1")),
                 QStringLiteral("1|Ann Smith|777"));

        // A change of letter case only is refused as a duplicate of the row itself.
        boxes->clear();
        // The boxes from the first edit were cleared just above, so last() belongs to this one.
        clickEntry(QStringLiteral("Bob Jones"));
        button("cmdEdit")->click();
        // The only change is letter case; it counts as a change, and the duplicate search then
        // finds the row itself as "Bob Jones".
        box("txtBorName")->setText(QStringLiteral("BOB JONES"));
        boxes->answer(vbYes);
        button("cmdSaveEdit")->click();
        QCOMPARE(boxes->last().text,
                 QStringLiteral("BOB JONES Borrower Name already exists!\r\nPlease Try A Different Name.") + kClickOk);
        // The refusal keeps the edit open and leaves the stored name as it was.
        QCOMPARE(mode(), QStringLiteral("Editing Current Record"));
        QCOMPARE(db(QStringLiteral("SELECT BOR_NAME FROM BORR WHERE BOR_NUMBER = 2")), QStringLiteral("Bob Jones"));
    }

    // A row copied from an earlier version, numbered 0 and without a date, is shown and can be edited.
    void rowFromAnEarlierVersion() {
        // Number 0 and a NULL date, as such rows are stored.
        borrowers(QStringLiteral("(0,'Old Friend','123',NULL)"));
        open();
        clickEntry(QStringLiteral("Old Friend"));
        // Number 0 is shown as an empty box, and the NULL date as an empty box too.
        QCOMPARE(box("txtBorNumber")->Text(), QString());
        QCOMPARE(box("txtBorDate")->Text(), QString());
        button("cmdEdit")->click();
        boxes->answer(vbYes);
        // Saving without touching the empty date is refused as an invalid date, since the date
        // check runs on Save Edit as well.
        button("cmdSaveEdit")->click();
        QCOMPARE(boxes->last().text, kInvalidDate);
        // Today's date in the box's own form lets the save through.
        box("txtBorDate")->setText(kobu::todayText());
        box("txtBorTelNumber")->setText(QStringLiteral("456"));
        boxes->answer(vbYes);
        button("cmdSaveEdit")->click();
        QCOMPARE(boxes->last().text, QStringLiteral("The Record Has Been Updated!") + kClickOk);
        // The row keeps number 0: Save Edit writes name, telephone and date but does not renumber.
        QCOMPARE(db(QStringLiteral("SELECT BOR_NUMBER, BOR_NAME, BOR_TEL, BOR_DATE FROM BORR")),
                 QStringLiteral("0|Old Friend|456|") + today());
        QVERIFY(!end->ended());
    }

    // Deleting a borrower with films out: the films keep their copies, the number goes to the next Add.
    void deleteBorrowerWithFilmsOut() {
        // Two borrowers; Ann Smith has one film lent, with her number, name and telephone copied
        // into FILMREF.
        borrowers(QStringLiteral("(1,'Ann Smith','555','2001-01-01'),(2,'Bob Jones','666','2001-01-01')"));
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO, BOR_NUMBER, BOR_NAME, BOR_TEL, F_OUT_DATE) "
                          "VALUES (1, 'Lent Film', 0, 1, 'Ann Smith', '555', '2002-03-04')"));
        open();
        clickEntry(QStringLiteral("Ann Smith"));
        boxes->answer(vbYes);
        // The Delete question comes up inside the click and takes the Yes queued above.
        button("cmdDelete")->click();
        QCOMPARE(boxes->calls()[0].text, QStringLiteral("Are You Positive you want to Delete This Record?\r\n"
                                                        "Click YES to Delete it or NO to Cancel."));
        QCOMPARE(boxes->calls()[0].flags, 292);
        QCOMPARE(boxes->last().text, QStringLiteral("The Record Has Been Deleted!") + kClickOk);
        // Only Bob Jones is left in BORR.
        QCOMPARE(db(QStringLiteral("SELECT BOR_NAME FROM BORR")), QStringLiteral("Bob Jones"));
        // The FILMREF row is untouched: it keeps Ann Smith's number, name and telephone.
        QCOMPARE(db(QStringLiteral("SELECT F_IO, BOR_NUMBER, BOR_NAME, BOR_TEL FROM FILMREF")),
                 QStringLiteral("0|1|Ann Smith|555"));
        // Number 1 is free again, so the next Add takes it.
        saveAdd(QStringLiteral("Carl Brown"), QStringLiteral("777"));
        QCOMPARE(db(QStringLiteral("SELECT BOR_NUMBER FROM BORR WHERE BOR_NAME = 'Carl Brown'")), QStringLiteral("1"));
        // The film row still carries number 1 and Ann Smith's name, while number 1 in BORR now
        // belongs to Carl Brown.
        QCOMPARE(db(QStringLiteral("SELECT BOR_NUMBER, BOR_NAME FROM FILMREF")), QStringLiteral("1|Ann Smith"));
    }

    void saveAddAnsweredNo() {
        borrowers(QStringLiteral("(1,'Ann Smith','555','2001-01-01')"));
        open();
        button("cmdAdd")->click();
        box("txtBorName")->setText(QStringLiteral("Bob"));
        box("txtBorTelNumber")->setText(QStringLiteral("1"));
        // Answered No: only the question is shown, and no message follows it.
        boxes->answer(vbNo);
        button("cmdSaveAdd")->click();
        QCOMPARE(boxes->count(), 1);
        // The screen ends in viewing mode with the name box emptied, though nothing was added.
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        QCOMPARE(enabledButtons(), QStringLiteral("Add"));
        QCOMPARE(box("txtBorName")->Text(), QString());
        // List and table keep their one row.
        QCOMPARE(list()->ListCount(), 1);
        QCOMPARE(db(QStringLiteral("SELECT COUNT(*) FROM BORR")), QStringLiteral("1"));
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test; the .moc include
// supplies the Q_OBJECT code for the class defined in this file.
QTEST_MAIN(BorrowerTest)
#include "test_borrower.moc"
