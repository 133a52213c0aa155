// The Film Reference screen: the name list, Auto Find, the record view and the lending desk, on the
// sample database and on small fixtures.
#include "core/formats.h"
#include "core/globals.h"
#include "core/screens.h"
#include "lending/register.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "support/screentest.h"

#include <QDate>
#include <QtTest>

using namespace testing;
using namespace platform;

// Drives frmFilmRef through the ScreenTest helpers: each slot writes a database file into folder,
// opens the screen, acts by clicks, typing and message-box answers queued in boxes, then checks
// controls, recorded messages and rows read back with db, whose results join fields with '|' and
// rows with newlines.
class FilmRefTest : public ScreenTest<> {
    Q_OBJECT

    void open() { openScreen(QStringLiteral("frmFilmRef")); }
    // keyClicks sends one key press per character, so Auto Find reacts to the text as it grows
    // letter by letter.
    void typeAutoFind(const QString& text) { QTest::keyClicks(box("txtAutoFind"), text); }
    // Picking a name in Combo1 is what raises the lend question, so tests queue the answer in
    // boxes before calling this.
    void pickBorrower(const QString& name) { pick("Combo1", name); }

  private slots:
    // init and cleanup run around every test slot: the lending screens are registered afresh and
    // frmFilmRef is stopped, so each test opens its own screen on its own database.
    void init() { startScreens({kobu::lending::registerScreens}); }
    void cleanup() { stopScreens({"frmFilmRef"}); }

    void sampleDatabase() {
        folder->writeSample(QStringLiteral("kobu.mdb"));
        open();
        // The sample holds 250 films: Label2 shows the count and the list has one entry per film.
        QCOMPARE(get<Label>("Label2")->Caption(), QStringLiteral("250"));
        QCOMPARE(list()->ListCount(), 250);
        // Opening sets the window title and the global message title that later message boxes
        // carry.
        QCOMPARE(screen->windowTitle(), QStringLiteral("Zantiv Video Library - Film Reference"));
        QCOMPARE(ZantivGlobals::MessageTitle, QStringLiteral("Film Reference"));
        QCOMPARE(get<Frame>("framePNScroll")->Caption(), QStringLiteral("Film Names"));
        QCOMPARE(mode(), QStringLiteral("Selecting Record"));
        // Nothing is selected on opening, so neither lending button is on and txtFilmName is
        // locked.
        QVERIFY(!button("cmdOUT")->isEnabled());
        QVERIFY(!button("cmdIN")->isEnabled());
        QVERIFY(box("txtFilmName")->Locked());
        QVERIFY(!box("txtBorNumber")->isVisibleTo(screen));
        QCOMPARE(QApplication::focusWidget(), box("txtAutoFind"));
        // Sorted without regard to case.
        const QStringList names = entries();
        // Each neighbouring pair is compared ignoring case, so "alpha" may come before "Bravo".
        for (int i = 1; i < names.size(); ++i) QVERIFY(names[i - 1].compare(names[i], Qt::CaseInsensitive) <= 0);
        // Opening raised no message box.
        QCOMPARE(boxes->count(), 0);
    }

    void emptyDatabase() {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        open();
        QCOMPARE(get<Label>("Label2")->Caption(), QStringLiteral("0"));
        // With no film the list is off and Auto Find is locked, showing a notice in place of typed
        // text, with no tooltip.
        QVERIFY(!list()->isEnabled());
        QCOMPARE(list()->ListCount(), 0);
        QCOMPARE(box("txtAutoFind")->Text(), QStringLiteral("Database is Empty"));
        QVERIFY(box("txtAutoFind")->Locked());
        QVERIFY(box("txtAutoFind")->ToolTipText().isEmpty());
        QVERIFY(!button("cmdFilmList")->isEnabled());
        QVERIFY(!button("cmdPrintServ")->isEnabled());
        QVERIFY(button("cmdMenu")->isEnabled());
        QVERIFY(button("cmdOutOnly")->isEnabled());
        // Out Only still toggles on an empty database: its caption turns to "All Films" while the
        // frame caption stays.
        button("cmdOutOnly")->click();
        QCOMPARE(button("cmdOutOnly")->Caption(), QStringLiteral("All Films"));
        QCOMPARE(get<Frame>("framePNScroll")->Caption(), QStringLiteral("Film Names"));
        QCOMPARE(boxes->count(), 0);
    }

    void autoFind_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        // "alp" matches Alpha Centauri and Alpine Lake; since "alph" sorts before "alpi", the
        // expected pick is Alpine Lake, the later of the two.
        QTest::newRow("later of two matches") << "alp" << "Alpine Lake";
        QTest::newRow("only the first matches") << "alpha" << "Alpha Centauri";
        QTest::newRow("case ignored") << "BRAVO" << "bravo two";
        // Matching ignores case on accented letters too: "éc" finds "École du Soir".
        QTest::newRow("accented letters") << "éc" << "École du Soir";
        // Row 6 of the fixture stores "e" plus a combining acute; typed composed "ÉM" must still
        // select it.
        QTest::newRow("composed letter, decomposed name") << "ÉM" << "e\u0301mile";
    }
    void autoFind() {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        // F_IO -1 marks each film as in, as the IN shown by other tests for that value bears out.
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1,'Alpha Centauri',-1),"
                          "(2,'Alpine Lake',-1),(3,'bravo two',-1),(4,'École du Soir',-1),(5,'Zulu',-1),(6,'e\u0301mile',-1)"));
        open();
        box("txtAutoFind")->setText(typed); // code setting the text runs the same change handling
        // The list's text is its selected entry, so this checks which film Auto Find picked.
        QCOMPARE(list()->Text(), selected);
        // Selecting by Auto Find shows nothing: the record is shown only on a click.
        QVERIFY(box("txtFilmName")->Text().isEmpty());
        QCOMPARE(mode(), QStringLiteral("Selecting Record"));
    }

    void noMatchKeepsSelection() {
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        open();
        typeAutoFind(QStringLiteral("The S"));
        const QString before = list()->Text();
        QVERIFY(!before.isEmpty());
        // Added to "The S", this gives text that matches no entry; the list keeps its earlier
        // selection rather than clearing it.
        typeAutoFind(QStringLiteral("qqq"));
        QCOMPARE(list()->Text(), before);
    }

    void clickShowsTheRecord() {
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        // The name is read from the sample, so the test holds for whatever film has reference 4,
        // which the sample keeps lent out.
        const QString name = db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 4"));
        open();
        clickEntry(name);
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        QCOMPARE(box("txtFilmName")->Text(), name);
        QCOMPARE(box("txtRefNumber")->Text(), QStringLiteral("4"));
        QCOMPARE(box("txtInOut")->Text(), QStringLiteral("OUT"));
        // The In/Out box takes a colour of its own when the film is out.
        QCOMPARE(box("txtInOut")->BackColor(), ColorValue(0xC0C0FF));
        QVERIFY(!button("cmdOUT")->isEnabled());
        QVERIFY(button("cmdIN")->isEnabled());
        QVERIFY(ZantivGlobals::RecordActive);
        // Cost is compared through kobu::formatCost of the stored value, so the expected text
        // follows the sample and the formatting in one place.
        QCOMPARE(box("txtCost")->Text(), kobu::formatCost(db(QStringLiteral("SELECT COST FROM FILMREF WHERE REF_NUMBER = 4")).toDouble()));
        QCOMPARE(box("txtBorName")->Text(), db(QStringLiteral("SELECT BOR_NAME FROM FILMREF WHERE REF_NUMBER = 4")));
        // A click leaves focus on the list, unlike opening, which focuses Auto Find.
        QCOMPARE(QApplication::focusWidget(), list());
    }

    void neverLentFilmShowsBlankBorrower() {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        // Only the film's own fields are set; every borrower column stays NULL, as for a film
        // never lent.
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, LEAD_ACTOR, SUP_ACTOR, COST, F_IO) "
                          "VALUES (7, '2001-02-03', 'DVD', 'Drama', 'Quiet Film', 'A Lead', '', 1234.5, -1)"));
        open();
        clickEntry(QStringLiteral("Quiet Film"));
        QCOMPARE(box("txtBorNumber")->Text(), QString());
        QCOMPARE(box("txtBorName")->Text(), QString());
        QCOMPARE(box("txtOutDate")->Text(), QString());
        // 1234.5 shows as "1,234.50": grouped thousands and two decimals.
        QCOMPARE(box("txtCost")->Text(), QStringLiteral("1,234.50"));
        QCOMPARE(box("txtInOut")->Text(), QStringLiteral("IN"));
        QVERIFY(button("cmdOUT")->isEnabled());
        QVERIFY(!button("cmdIN")->isEnabled());
    }

    void apostropheInNameIsFound() {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        // The doubled quote is SQL's escape, so the row holds one apostrophe; finding the film by
        // that name must not end the program.
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1, 'Ocean''s Harbour', -1)"));
        open();
        clickEntry(QStringLiteral("Ocean's Harbour"));
        QCOMPARE(box("txtFilmName")->Text(), QStringLiteral("Ocean's Harbour"));
        QVERIFY(!end->ended());
    }

    void typingAfterAClickSwitchesTheRecordOff() {
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        const QString name = db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 1"));
        open();
        clickEntry(name);
        // cmdOUT shows Frame1; typing in Auto Find must then hide it, clear the record and switch
        // both lending buttons off.
        button("cmdOUT")->click();
        QVERIFY(get<Frame>("Frame1")->isVisibleTo(screen));
        typeAutoFind(QStringLiteral("t"));
        QVERIFY(box("txtFilmName")->Text().isEmpty());
        QVERIFY(!button("cmdOUT")->isEnabled());
        QVERIFY(!button("cmdIN")->isEnabled());
        QVERIFY(!get<Frame>("Frame1")->isVisibleTo(screen));
        QVERIFY(!ZantivGlobals::RecordActive);
        QCOMPARE(mode(), QStringLiteral("Selecting Record"));
    }

    void lendAndReturn() {
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        const QString name = db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 1"));
        const QString borrower = db(QStringLiteral("SELECT BOR_NAME FROM BORR WHERE BOR_NUMBER = 5"));
        const QString tel = db(QStringLiteral("SELECT BOR_TEL FROM BORR WHERE BOR_NUMBER = 5"));
        open();
        clickEntry(name);
        button("cmdOUT")->click();
        // The sample database offers 12 borrowers to pick from.
        QCOMPARE(get<ComboBox>("Combo1")->count(), 12);
        boxes->answer(vbYes);
        pickBorrower(borrower);
        QCOMPARE(boxes->last().text, QStringLiteral("Do you want to LEND [") + name + QStringLiteral("]\r\nClick YES to save it or NO to Cancel."));
        QCOMPARE(boxes->last().flags, 36);
        QCOMPARE(boxes->last().title, QStringLiteral("Film Reference"));
        // Lending sets F_IO to 0 and copies borrower 5's number, name and telephone into the film
        // row, with today's date in ISO form.
        QCOMPARE(db(QStringLiteral("SELECT F_IO, BOR_NUMBER, BOR_NAME, BOR_TEL, F_OUT_DATE FROM FILMREF WHERE REF_NUMBER = 1")),
                 QStringLiteral("0|5|%1|%2|%3").arg(borrower, tel, QDate::currentDate().toString(Qt::ISODate)));
        QCOMPARE(box("txtInOut")->Text(), QStringLiteral("OUT"));
        QCOMPARE(box("txtOutDate")->Text(), kobu::todayText());
        QCOMPARE(box("txtBorName")->Text(), borrower);
        QCOMPARE(box("txtBorTelNumber")->Text(), tel);
        // After the lend the record is switched off: no entry selected, cmdOUT off, Frame1 hidden,
        // while the boxes still show the lent film.
        QCOMPARE(list()->ListIndex(), -1);
        QVERIFY(!button("cmdOUT")->isEnabled());
        QVERIFY(!get<Frame>("Frame1")->isVisibleTo(screen));
        QVERIFY(!ZantivGlobals::RecordActive);

        // Return: only In/Out changes; the last borrower and the out date stay.
        clickEntry(name);
        QVERIFY(button("cmdIN")->isEnabled());
        boxes->answer(vbYes);
        button("cmdIN")->click();
        QCOMPARE(boxes->last().text, QStringLiteral("Do you want to RETURN [") + name + QStringLiteral("]\r\nClick YES to save it or NO to Cancel."));
        // F_IO goes back to -1 while BOR_NUMBER, BOR_NAME, BOR_TEL and F_OUT_DATE keep the lend's
        // values.
        QCOMPARE(db(QStringLiteral("SELECT F_IO, BOR_NUMBER, BOR_NAME, BOR_TEL, F_OUT_DATE FROM FILMREF WHERE REF_NUMBER = 1")),
                 QStringLiteral("-1|5|%1|%2|%3").arg(borrower, tel, QDate::currentDate().toString(Qt::ISODate)));
        QCOMPARE(box("txtInOut")->Text(), QStringLiteral("IN"));
        QCOMPARE(box("txtBorName")->Text(), borrower);
        QVERIFY(!button("cmdIN")->isEnabled());
        QVERIFY(!end->ended());
    }

    // Where daylight saving starts at midnight, a film lent on that day: the row holds the day alone,
    // the boxes show it then and when the film is shown again.
    void lendOnADayWithoutMidnight_data() { addDaysWithoutMidnight(); }
    void lendOnADayWithoutMidnight() {
        const ZoneClock clock; // this row's zone and day
        QVERIFY(!clock.midnightExists());
        const QDate day = clock.day();
        // RegionGuard puts ar_EG in place for this test; the stored date must still be ISO, the
        // shown one kobu::shortDate of the day.
        const RegionGuard guard(QLocale("ar_EG"));
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        const QString name = db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 1"));
        open();
        clickEntry(name);
        button("cmdOUT")->click();
        boxes->answer(vbYes);
        pickBorrower(db(QStringLiteral("SELECT BOR_NAME FROM BORR WHERE BOR_NUMBER = 5")));
        QVERIFY(!end->ended());
        // The row holds only the day in ISO form, with no time part, even though that day has no
        // midnight in this zone.
        QCOMPARE(db(QStringLiteral("SELECT F_IO, F_OUT_DATE FROM FILMREF WHERE REF_NUMBER = 1")),
                 QStringLiteral("0|") + day.toString(Qt::ISODate));
        QCOMPARE(box("txtOutDate")->Text(), kobu::shortDate(day));
        // Clearing the box first proves the next click refills the date from the row, not from
        // what was left shown.
        box("txtOutDate")->setText(QString());
        clickEntry(name);
        QCOMPARE(box("txtOutDate")->Text(), kobu::shortDate(day));
        QCOMPARE(box("txtInOut")->Text(), QStringLiteral("OUT"));
    }

    // Two films of one name and a film without a name: each entry shows its own row, and the second
    // of the two (lent out) can be returned, the first lent, each on its own row.
    void entriesKeepTheirRows() {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        db(QStringLiteral("INSERT INTO BORR (BOR_NUMBER, BOR_NAME, BOR_TEL) VALUES (1, 'Ann', '555')"));
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1, 'Twin', -1), (2, 'Twin', 0), "
                          "(3, NULL, -1), (4, 'Zulu', -1)"));
        open();
        // The NULL name lists as an empty entry and sorts first; the two Twins stay two entries.
        QCOMPARE(entries(), QStringList({QString(), QStringLiteral("Twin"), QStringLiteral("Twin"), QStringLiteral("Zulu")}));
        // Clicks by position, since clickEntry by name could not tell the two Twins apart.
        auto clickRow = [&](int row) {
            const QModelIndex index = list()->model()->index(row, 0);
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
        };
        clickRow(0);
        QCOMPARE(box("txtRefNumber")->Text(), QStringLiteral("3"));
        QCOMPARE(box("txtFilmName")->Text(), QString());
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        // Row 2 is the second Twin, reference 2, stored with F_IO 0, so it shows OUT and can be
        // returned.
        clickRow(2);
        QCOMPARE(box("txtRefNumber")->Text(), QStringLiteral("2"));
        QCOMPARE(box("txtInOut")->Text(), QStringLiteral("OUT"));
        boxes->answer(vbYes);
        button("cmdIN")->click();
        // Row 1, the first Twin, reference 1, is still in and is lent next.
        clickRow(1);
        QCOMPARE(box("txtRefNumber")->Text(), QStringLiteral("1"));
        button("cmdOUT")->click();
        boxes->answer(vbYes);
        pickBorrower(QStringLiteral("Ann"));
        // Only reference 1 is lent to Ann; reference 2 is back in with no borrower, shown by
        // ifnull as '-'.
        QCOMPARE(db(QStringLiteral("SELECT REF_NUMBER, F_IO, ifnull(BOR_NAME, '-') FROM FILMREF ORDER BY REF_NUMBER")).split(u'\n'),
                 QStringList({"1|0|Ann", "2|-1|-", "3|-1|-", "4|-1|-"}));
        QVERIFY(!end->ended());
    }

    // Every reload shows the list from its first entry, with nothing selected.
    void reloadedListStartsAtItsTop() {
        folder->writeSample(QStringLiteral("kobu.mdb"), 250);
        open();
        // indexAt needs the list laid out on screen, so the test waits for the window to be
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        // The row at the viewport's top-left corner, that is, the first entry in view.
        auto topRow = [&] { return list()->indexAt(QPoint(2, 2)).row(); };
        QCOMPARE(topRow(), 0);
        const QString last = list()->List(list()->ListCount() - 1);
        // Selecting the last entry scrolls the list, so its top row is no longer 0.
        typeAutoFind(last);
        QVERIFY(topRow() > 0);
        button("cmdOutOnly")->click();
        QCOMPARE(topRow(), 0);
        typeAutoFind(list()->List(list()->ListCount() - 1));
        button("cmdOutOnly")->click();
        // Lets posted events run, so a scroll that arrives after the reload would show before the
        // check.
        QCoreApplication::processEvents();
        QCOMPARE(topRow(), 0);
        // The reload also leaves no entry selected.
        QCOMPARE(list()->ListIndex(), -1);
    }

    void noToTheQuestionsChangesNothing() {
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        // The whole table before, to compare after both questions are refused.
        const QString before = db(QStringLiteral("SELECT * FROM FILMREF ORDER BY REF_NUMBER"));
        const QString in = db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 1"));
        // Reference 4 is out in the sample and reference 1 in, so one can be lent and the other
        // returned.
        const QString out = db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 4"));
        open();
        clickEntry(in);
        button("cmdOUT")->click();
        boxes->answer(vbNo);
        pickBorrower(db(QStringLiteral("SELECT BOR_NAME FROM BORR WHERE BOR_NUMBER = 1")));
        // Answering No clears the record, hides Frame1 and switches cmdOUT off, yet the mode
        // caption still reads Viewing Current Record.
        QVERIFY(box("txtFilmName")->Text().isEmpty());
        QVERIFY(!get<Frame>("Frame1")->isVisibleTo(screen));
        QVERIFY(!button("cmdOUT")->isEnabled());
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));

        clickEntry(out);
        boxes->answer(vbNo);
        button("cmdIN")->click();
        QVERIFY(box("txtFilmName")->Text().isEmpty());
        // Neither No wrote anything: the table equals the snapshot.
        QCOMPARE(db(QStringLiteral("SELECT * FROM FILMREF ORDER BY REF_NUMBER")), before);
    }

    void outOnlyFollowsLendsAndReturns() {
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        // Names of the films out (F_IO 0) in the sample, one per line.
        const QStringList out = db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE F_IO = 0")).split(u'\n');
        open();
        button("cmdOutOnly")->click();
        QCOMPARE(button("cmdOutOnly")->Caption(), QStringLiteral("All Films"));
        QCOMPARE(button("cmdOutOnly")->ToolTipText(), QStringLiteral("Click to show the list of All Films."));
        const QStringList listed = entries();
        // Compared as sets, since the list is sorted by name and the query's order is not.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(out.begin(), out.end()));

        // A return leaves the list at the reload.
        clickEntry(out.first());
        boxes->answer(vbYes);
        button("cmdIN")->click();
        // Returning a film reloads the list, which in Out Only drops that film.
        QVERIFY(!entries().contains(out.first()));
        QCOMPARE(list()->ListCount(), out.size() - 1);

        button("cmdOutOnly")->click();
        QCOMPARE(button("cmdOutOnly")->Caption(), QStringLiteral("Out Only"));
        // Back to All Films: every one of the 20 films is listed again.
        QCOMPARE(list()->ListCount(), 20);
    }

    void outOnlyWithNoFilmOut() {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        // Out Only lists neither a film that is in nor one whose F_IO is NULL.
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1, 'In Film', -1), (2, 'Null Film', NULL)"));
        open();
        button("cmdOutOnly")->click();
        QCOMPARE(list()->ListCount(), 0);
        QCOMPARE(get<Frame>("framePNScroll")->Caption(), QStringLiteral("Film Names"));
    }

    void lendWithNoBorrower() {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1, 'In Film', -1)"));
        open();
        clickEntry(QStringLiteral("In Film"));
        button("cmdOUT")->click();
        // With no borrower at all, cmdOUT raises this message instead of showing Frame1, and the
        // record stays shown.
        QCOMPARE(boxes->last().text, QStringLiteral(" Borrower Table is empty!\r\n"
                                                    "Click on Menu button and select  Borrower Maintenance to add some.\r\n"
                                                    "Click OK Button To Return."));
        QCOMPARE(boxes->last().flags, 16);
        QVERIFY(!get<Frame>("Frame1")->isVisibleTo(screen));
        QCOMPARE(box("txtFilmName")->Text(), QStringLiteral("In Film"));
    }

    // Borrower rows from elsewhere: the borrower picked is the one lent to (not another whose name is equal
    // but for case); what the film row cannot hold is refused, nothing is written and the program goes on.
    void lendToBorrowerRowsFromElsewhere_data() {
        QTest::addColumn<QString>("borrowers"); // BORR rows: number, name, telephone
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("lent");    // the film's BOR_NUMBER|BOR_NAME|BOR_TEL; empty: refused
        QTest::addColumn<QString>("refusal"); // the refusal's first line
        // Two borrowers whose names differ only in case; each pick must lend to that borrower's
        // own number.
        const QString twins = QStringLiteral("(8,'AAbor8 case','555-8'),(9,'aabor8 CASE','555-9')");
        QTest::newRow("second of two names equal but for case") << twins << "aabor8 CASE" << "9|aabor8 CASE|555-9" << "";
        QTest::newRow("first of them") << twins << "AAbor8 case" << "8|AAbor8 case|555-8" << "";
        // U+1F600 takes two UTF-16 units in a QString, so this name is 255 characters but 510
        // units long, and must still be accepted.
        const QString emoji = QStringLiteral("\U0001F600").repeated(255);
        QTest::newRow("255 characters beyond U+FFFF") << "(6,'" + emoji + "','555')" << emoji << "6|" + emoji + "|555" << "";
        // A NULL number shows as nothing between the parentheses of the refusal.
        QTest::newRow("no number") << "(NULL,'Nully','555')" << "Nully" << ""
                                   << "Borrower Number () can not be stored with the Film!";
        QTest::newRow("text for a number") << "('abc','Texty','555')" << "Texty" << ""
                                           << "Borrower Number (abc) can not be stored with the Film!";
        QTest::newRow("number beyond the field") << "(3000000000,'Big','555')" << "Big" << ""
                                                 << "Borrower Number (3000000000) can not be stored with the Film!";
        QTest::newRow("no whole number") << "(2.5,'Half','555')" << "Half" << ""
                                         << "Borrower Number (2.5) can not be stored with the Film!";
        // 256 characters, one more than the 255 accepted in the emoji row, is refused for the name
        // and likewise for the telephone below.
        const QString longName(256, u'n');
        QTest::newRow("name of 256 characters") << "(4,'" + longName + "','555')" << longName << ""
                                                << "Borrower Name (" + longName + ") can not be stored with the Film!";
        const QString longTel(256, u'5');
        QTest::newRow("telephone of 256 characters") << "(5,'Long Tel','" + longTel + "')" << "Long Tel" << ""
                                                     << "Borrower Tel Number (" + longTel + ") can not be stored with the Film!";
    }
    void lendToBorrowerRowsFromElsewhere() {
        QFETCH(QString, borrowers);
        QFETCH(QString, picked);
        QFETCH(QString, lent);
        QFETCH(QString, refusal);
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1, 'In Film', -1);"
                          "INSERT INTO BORR (BOR_NUMBER, BOR_NAME, BOR_TEL) VALUES ") + borrowers);
        const QString before = db(QStringLiteral("SELECT * FROM FILMREF"));
        open();
        clickEntry(QStringLiteral("In Film"));
        button("cmdOUT")->click();
        boxes->answer(vbYes);
        pickBorrower(picked);
        QVERIFY(!end->ended());
        // Rows with a lent value check the film row and the record and stop here; the rest are
        // refusals.
        if (!lent.isEmpty()) {
            QCOMPARE(db(QStringLiteral("SELECT BOR_NUMBER, BOR_NAME, BOR_TEL, F_IO FROM FILMREF")), lent + QStringLiteral("|0"));
            QCOMPARE(box("txtBorName")->Text(), lent.section(u'|', 1, 1));
            QCOMPARE(box("txtInOut")->Text(), QStringLiteral("OUT"));
            return;
        }
        // The refusal is the row's first line followed by the same fixed advice.
        QCOMPARE(boxes->last().text, refusal + QStringLiteral("\r\nPlease correct this Borrower in Borrower Maintenance, or "
                                                                 "pick another one.\r\nClick OK Button To Return."));
        QCOMPARE(boxes->last().flags, int(vbCritical));
        QCOMPARE(boxes->last().title, QStringLiteral("Film Reference"));
        QCOMPARE(db(QStringLiteral("SELECT * FROM FILMREF")), before);
        // The film stays shown as it is, ready for another borrower.
        QCOMPARE(box("txtInOut")->Text(), QStringLiteral("IN"));
        QCOMPARE(box("txtBorName")->Text(), QString());
        QVERIFY(get<Frame>("Frame1")->isVisibleTo(screen));
        QVERIFY(button("cmdOUT")->isEnabled());
        // The mouse pointer is back to the default after the refusal.
        QCOMPARE(Screen::MousePointer(), int(Screen::vbDefault));
    }

    // A yes/no stored as text reads as what it says: on the record, for Lend It and in Out Only.
    void inOutStoredAsText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("outOnly"); // listed by Out Only
        // Each of these texts reads as out: shown OUT and listed by Out Only.
        for (const char* out : {"no", "OUT", "off", "false"}) QTest::newRow(out) << "'" + QString::fromLatin1(out) + "'" << "OUT" << true;
        QTest::newRow("yes") << "'yes'" << "IN" << false;
        // Text that is neither yes nor no reads as Null: shown OUT, yet, like the NULL in
        // outOnlyWithNoFilmOut, not listed by Out Only.
        QTest::newRow("neither: as Null") << "'maybe'" << "OUT" << false;
    }
    void inOutStoredAsText() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(bool, outOnly);
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1, 'Told', %1)").arg(stored));
        open();
        clickEntry(QStringLiteral("Told"));
        QCOMPARE(box("txtInOut")->Text(), shown);
        // cmdOUT is on only for a film that is in, cmdIN only for a film that is out.
        QCOMPARE(button("cmdOUT")->isEnabled(), shown == QLatin1String("IN"));
        QCOMPARE(button("cmdIN")->isEnabled(), shown == QLatin1String("OUT"));
        button("cmdOutOnly")->click();
        QCOMPARE(list()->ListCount(), outOnly ? 1 : 0);
    }

    void borrowerWithBlanksAroundTheName() {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1, 'In Film', -1);"
                          "INSERT INTO BORR (BOR_NUMBER, BOR_NAME, BOR_TEL, BOR_DATE) VALUES (3, '  Padded Name  ', '555', '2004-01-01')"));
        open();
        clickEntry(QStringLiteral("In Film"));
        button("cmdOUT")->click();
        boxes->answer(vbYes);
        // The name is picked with its blanks, and the lend finds borrower 3 by it.
        pickBorrower(QStringLiteral("  Padded Name  "));
        QVERIFY(!end->ended());
        QCOMPARE(db(QStringLiteral("SELECT F_IO, BOR_NUMBER, BOR_TEL FROM FILMREF")), QStringLiteral("0|3|555"));
    }

    void borrowerGoneEndsTheProgram() {
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        const QString name = db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 1"));
        const QString borrower = db(QStringLiteral("SELECT BOR_NAME FROM BORR WHERE BOR_NUMBER = 2"));
        const QString before = db(QStringLiteral("SELECT * FROM FILMREF WHERE REF_NUMBER = 1"));
        open();
        clickEntry(name);
        button("cmdOUT")->click();
        // The borrower is deleted after cmdOUT is pressed but before the pick, so the borrower
        // picked no longer has a row.
        db(QStringLiteral("DELETE FROM BORR WHERE BOR_NUMBER = 2"));
        boxes->answer(vbYes);
        pickBorrower(borrower);
        // That ends the program with the Oops message and writes nothing to the film row.
        QVERIFY(end->ended());
        QVERIFY(boxes->last().text.startsWith(QStringLiteral("Oops! That was not supposed to happen!")));
        QCOMPARE(db(QStringLiteral("SELECT * FROM FILMREF WHERE REF_NUMBER = 1")), before);
    }

    void filmGoneEndsTheProgram() {
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        const QString name = db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 4"));
        open();
        clickEntry(name);
        // The film row vanishes between the click and cmdIN; the return then ends the program.
        db(QStringLiteral("DELETE FROM FILMREF WHERE REF_NUMBER = 4"));
        boxes->answer(vbYes);
        button("cmdIN")->click();
        QVERIFY(end->ended());
        QCOMPARE(boxes->last().text, QStringLiteral("Oops! That was not supposed to happen!\r\nThere is a problem here, please report it."));
        QCOMPARE(boxes->last().title, QStringLiteral("Film Reference"));
    }

    void closingAboutReloadsTheList() {
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        const QString name = db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 1"));
        open();
        clickEntry(name);
        QVERIFY(button("cmdOUT")->isEnabled());
        // Queued before the menu is triggered, the zero-delay timer fires while the About screen
        // is up and unloads it, so trigger can return.
        QTimer::singleShot(0, [] {
            if (auto* about = kobu::screens::loaded(QStringLiteral("frmAbout"))) about->Unload();
        });
        screen->menuItem(QStringLiteral("mnuAboutItem"))->trigger();
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmAbout")));
        // Closing About reloads the list: selection gone, both lending buttons off, while
        // txtFilmName keeps the name shown.
        QVERIFY(!button("cmdOUT")->isEnabled());
        QVERIFY(!button("cmdIN")->isEnabled());
        QCOMPARE(box("txtFilmName")->Text(), name);
        QCOMPARE(list()->ListIndex(), -1);
    }

    void setDefaultPositionEndToEnd() {
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        open();
        // 450, 300, 7995 and 6000 twips are 30, 20, 533 and 400 pixels.
        screen->Move(450, 300, 7995, 6000); // whole pixels: 15 twips each
        screen->menuItem(QStringLiteral("mnuScreenDefaultPositionItem"))->trigger();
        // The menu item unloads frmFilmRef and opens frmScreenDefault in its place.
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        // The screen's unload wrote its own geometry; the Set Default Position window replaced it.
        QCOMPARE(db(QStringLiteral("SELECT USER_H, USER_L, USER_T, USER_W FROM Settings")),
                 QStringLiteral("6000.0|450.0|300.0|7995.0"));
        Form* position = kobu::screens::loaded(QStringLiteral("frmScreenDefault"));
        QVERIFY(position);
        const float left = position->Left(), top = position->Top();
        // The Set Default Position window opens at 9495 by 6975 twips, the size it then gives the
        // screen.
        QCOMPARE(position->Width(), 9495.f);
        QCOMPARE(position->Height(), 6975.f);
        // Command1 applies the position: the Settings row takes the window's geometry and
        // frmFilmRef opens again with it.
        position->findChild<CommandButton*>(QStringLiteral("Command1"))->click();

        screen = kobu::screens::loaded(QStringLiteral("frmFilmRef"));
        QVERIFY(screen);
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmScreenDefault")));
        // The row reads height, left, top, width, each printed with ".0".
        const QString row = QStringLiteral("6975.0|%1.0|%2.0|9495.0").arg(left).arg(top);
        QCOMPARE(db(QStringLiteral("SELECT USER_H, USER_L, USER_T, USER_W FROM Settings")), row);
        QCOMPARE(screen->Left(), left);
        QCOMPARE(screen->Top(), top);
        QCOMPARE(screen->Width(), 9495.f);
        QCOMPARE(screen->Height(), 6975.f);

        // The next run opens where this one closed.
        screen->Unload();
        // Runs deferred deletes so the unloaded screen is destroyed before the row is checked and
        // the screen is opened again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(db(QStringLiteral("SELECT USER_H, USER_L, USER_T, USER_W FROM Settings")), row);
        // Resets the globals so the next open starts as a fresh run would.
        ZantivGlobals::ResetForTests();
        open();
        QCOMPARE(screen->Left(), left);
        QCOMPARE(screen->Width(), 9495.f);
        QCOMPARE(screen->Height(), 6975.f);
    }
};

// QTEST_MAIN supplies main, running every private slot with init and cleanup around each.
QTEST_MAIN(FilmRefTest)
#include "test_filmref.moc"
