// The Video Maintenance screen: its record boxes, the format and genre pick lists, the cost box, the
// checks of a save and the field-by-field write, on small fixtures.
#include "core/formats.h"
#include "core/globals.h"
#include "core/screens.h"
#include "lending/register.h"
#include "maintenance/frmVideoMaint.h"
#include "maintenance/register.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "support/screentest.h"

#include <QClipboard>
#include <QDate>
#include <QInputMethodEvent>
#include <QtTest>

using namespace testing;
using namespace platform;

namespace {
const QString kVideo = QStringLiteral("frmVideoMaint");
// The nine record boxes in the screen's order. viewing's "shown" column is read index by index
// against this array. layout derives each label's name by swapping the "txt" prefix for "lbl", so
// "txtFilmName" pairs with "lblFilmName".
const char* const kNineBoxes[] = {"txtRefNumber", "txtPurDate", "txtCost",     "txtFormat",  "txtFilmType",
                                  "txtInOut",     "txtFilmName", "txtLeadActor", "txtSupActor"};
// The screen with its films recordset in reach, to see what a refused write leaves pending.
class ProbedVideoMaint : public kobu::frmVideoMaint {
  public:
    // Returns a reference held by the screen, so it is usable only while that screen is open. The
    // cast made in refusedFieldIsCancelled is valid only because that test registers this subclass
    // under kVideo first.
    platform::dao::Recordset& films() { return listData().recordset(); }
};
} // namespace

// Every test function, and every data row, builds its own database and opens a fresh screen
// between init and cleanup. boxes is used as the log of message box calls and as the source of the
// next answer.
class VideoMaintTest : public ScreenTest<> {
    Q_OBJECT

    QStringList texts() const {
        // Collects the text of every logged message box in call order, so a test can compare the
        // whole sequence: the question first, then the outcome.
        QStringList all;
        for (const MsgBoxCall& call : boxes->calls()) all << call.text;
        return all;
    }

    // An empty database with the formats and genres the pick lists offer, and the films given.
    void database(const QString& films = QString()) {
        // Each call writes a new empty kobu.mdb, so no rows carry over between rows or tests. The
        // Null format row lets pickLists check that the format list leaves Null out.
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        db(QStringLiteral("INSERT INTO VFORMAT VALUES ('VHS'),('DVD'),('Blu-ray'),(NULL);"
                          "INSERT INTO FTYPE VALUES ('Drama'),('Action'),('Comedy');"));
        // With no films given, FILMREF stays empty; emptyTableOffersOne depends on this.
        if (!films.isEmpty()) db(films);
    }
    void open() { openScreen(kVideo, Active); }
    // A real left click rather than a focus change: the format and genre boxes open their pick
    // lists on a click, and only while adding or editing.
    void press(const char* name) { QTest::mouseClick(box(name), Qt::LeftButton); }
    // Reads the entries through ListCount and List, as the screen's own code sees the combo; an
    // empty combo gives an empty list.
    QStringList comboEntries(const char* comboName) {
        QStringList all;
        auto* combo = get<ComboBox>(comboName);
        for (int i = 0; i < combo->ListCount(); ++i) all << combo->List(i);
        return all;
    }

  private slots:
    // Runs before each test function and each data row, registering the lending and maintenance
    // screens.
    void init() { startScreens({kobu::lending::registerScreens, kobu::maintenance::registerScreens}); }
    // Stops the video screen after each row, so the next open() builds a new instance.
    void cleanup() { stopScreens({kVideo}); }

    void layout() {
        // One film, so the screen opens in "Selecting Record" rather than "No Entries Found", and
        // the list holds exactly one entry.
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1, 'Alpha', -1)"));
        open();
        QCOMPARE(screen->windowTitle(), QStringLiteral("Zantiv Video Library - Video Maintenance"));
        QCOMPARE(get<Label>("lblVideoMant")->Caption(), QStringLiteral("Video Maintenance"));
        QCOMPARE(mode(), QStringLiteral("Selecting Record"));
        QCOMPARE(ZantivGlobals::MessageTitle, QStringLiteral("Video Maintenance"));
        // While a record is only being selected, every record box is locked and has no tooltip;
        // tooltips arrive only with Add (see tooltipsFollowTheMode).
        for (const char* name : kNineBoxes) {
            TextBox* b = box(name);
            QVERIFY2(b->Locked(), name);
            QVERIFY2(b->ToolTipText().isEmpty(), name);
            QCOMPARE(b->parentWidget(), get<Frame>("FrameRecordResults"));
            // For example, "txtCost".mid(3) gives "Cost", and so "lblCost"; that label's buddy
            // must be the box.
            const QString label = QStringLiteral("lbl") + QString::fromLatin1(name).mid(3);
            QCOMPARE(get<Label>(label.toLatin1().constData())->buddy(), b);
        }
        QCOMPARE(get<Label>("lblCost")->Caption(), QStringLiteral("Cost Price "));
        QCOMPARE(get<Label>("lblInOut")->Caption(), QStringLiteral("Film In/Out "));
        QCOMPARE(list()->ToolTipText(), QStringLiteral("Click on an item to select it."));
        QCOMPARE(box("txtAutoFind")->ToolTipText(),
                 QStringLiteral("Type in a letter to start a search, adding more letters provide better results from the Auto Find."));
        QCOMPARE(box("txtFormat")->MousePointer(), int(PointerDefault));
        // Both pick list frames start hidden; their captions show that Frame2 holds formats and
        // Frame1 holds genres.
        for (const char* frame : {"Frame1", "Frame2"}) QVERIFY(!get<Frame>(frame)->isVisibleTo(screen));
        QCOMPARE(get<Frame>("Frame2")->Caption(), QStringLiteral("Select Video Format from the list"));
        QCOMPARE(get<Frame>("Frame1")->Caption(), QStringLiteral("Select Film Type from the list"));
        QCOMPARE(list()->ListCount(), 1);
    }

    // A viewed film: the boxes as stored, the in/out box light red for a film that is out; a row copied
    // from an earlier database with Nulls is shown too.
    void viewing_data() {
        QTest::addColumn<QString>("name");
        // The expected in/out back colour is compared as a ColorValue; a film that is in gets
        // vbTitleBarText.
        QTest::addColumn<QStringList>("shown"); // the nine boxes in the order kNineBoxes lists them
        QTest::addColumn<uint>("inOutColour");
        // A cost of 1234.5 is shown grouped with two decimals, "1,234.50"; a Null support actor
        // shows as an empty box.
        QTest::newRow("in") << "Alpha" << QStringList{"1", kobu::shortDate(QDate(2001, 2, 3)), "1,234.50", "DVD", "Drama", "IN", "Alpha", "A Lead", ""}
                            << uint(vbTitleBarText);
        QTest::newRow("out") << "Bravo" << QStringList{"2", kobu::shortDate(QDate(2002, 3, 4)), "9.00", "VHS", "Action", "OUT", "Bravo", "", "B Sup"}
                             << uint(0xC0C0FF);
        // A row holding Nulls: the date and texts show empty, a Null cost shows "0.00", and a Null
        // F_IO shows as out.
        QTest::newRow("nulls") << "Charlie" << QStringList{"3", "", "0.00", "", "", "OUT", "Charlie", "", ""} << uint(0xC0C0FF);
    }
    void viewing() {
        QFETCH(QString, name);
        QFETCH(QStringList, shown);
        QFETCH(uint, inOutColour);
        // F_IO holds -1 for a film that is in and 0 for one that is out, matching the "in" and
        // "out" rows.
        database(QStringLiteral(
            "INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, LEAD_ACTOR, SUP_ACTOR, COST, F_IO) VALUES "
            "(1, '2001-02-03', 'DVD', 'Drama', 'Alpha', 'A Lead', NULL, 1234.5, -1),"
            "(2, '2002-03-04', 'VHS', 'Action', 'Bravo', '', 'B Sup', 9, 0),"
            "(3, NULL, NULL, NULL, 'Charlie', NULL, NULL, NULL, NULL)"));
        open();
        clickEntry(name);
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        // shown[i] is checked against the box named kNineBoxes[i].
        for (int i = 0; i < 9; ++i) QCOMPARE(box(kNineBoxes[i])->Text(), shown[i]);
        QCOMPARE(box("txtInOut")->BackColor(), ColorValue(inOutColour));
        // Viewing alone does not set RecordActive.
        QVERIFY(!ZantivGlobals::RecordActive);
        // While viewing, a press on the format or genre box opens nothing.
        press("txtFormat");
        press("txtFilmType");
        QVERIFY(!get<Frame>("Frame2")->isVisibleTo(screen));
        QVERIFY(!get<Frame>("Frame1")->isVisibleTo(screen));
        // No message appears and the program keeps running, so a press while viewing is simply
        // ignored.
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!end->ended());
    }

    void keyInFormatOrGenreBox() {
        // Typing into either pick box warns even while viewing. boxes is cleared on each pass, so
        // each box must give exactly one message for one key and keep its text.
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, V_FORMAT, F_TYPE, F_NAME, F_IO) VALUES (1, 'DVD', 'Drama', 'Alpha', -1)"));
        open();
        clickEntry(QStringLiteral("Alpha"));
        for (const char* name : {"txtFormat", "txtFilmType"}) {
            boxes->clear();
            QTest::keyClick(box(name), Qt::Key_X);
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().text, QStringLiteral("Click The Box To Select From The List!\r\nClick OK Button To Return."));
            QCOMPARE(boxes->last().flags, int(vbCritical));
        }
        QCOMPARE(box("txtFormat")->Text(), QStringLiteral("DVD"));
        QCOMPARE(box("txtFilmType")->Text(), QStringLiteral("Drama"));
    }

    // ---- the write side, this screen's way ----------------------------------------------------------

    void referenceNumbers() {
        // References 1, 2 and 4 are taken, so Add offers 3, the lowest free number. Once 1 is
        // deleted, Add offers 1 again.
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1,'One',-1),(2,'Two',-1),(4,'Four',-1)"));
        open();
        button("cmdAdd")->click();
        QCOMPARE(box("txtRefNumber")->Text(), QStringLiteral("3"));
        QCOMPARE(box("txtRefNumber")->BackColor(), ColorValue(0xE0E0E0));
        QCOMPARE(box("txtPurDate")->Text(), kobu::todayText());
        QCOMPARE(box("txtInOut")->Text(), QStringLiteral("IN"));
        QCOMPARE(box("txtInOut")->BackColor(), ColorValue(vbTitleBarText));
        QCOMPARE(box("txtCost")->BackColor(), ColorValue(0xC0FFFF));
        // On Add the focus goes to the cost box first; on Edit it goes to the film name box (see
        // editOutFilm).
        QCOMPARE(QApplication::focusWidget(), box("txtCost"));
        // The reference, in/out, format and genre boxes stay locked while adding; format and genre
        // are filled only from the pick lists.
        for (const char* name : {"txtRefNumber", "txtInOut", "txtFormat", "txtFilmType"}) QVERIFY2(box(name)->Locked(), name);
        for (const char* name : {"txtCost", "txtPurDate", "txtFilmName", "txtLeadActor", "txtSupActor"})
            QVERIFY2(!box(name)->Locked(), name);
        // Cancel leaves adding, so that clicking "One" views a film the delete can act on.
        button("cmdCancel")->click();
        clickEntry(QStringLiteral("One"));
        // The answer is set before the click because Delete asks Yes/No; vbYes confirms it.
        boxes->answer(vbYes);
        button("cmdDelete")->click();
        QCOMPARE(db(QStringLiteral("SELECT count(*) FROM FILMREF WHERE REF_NUMBER = 1")), QStringLiteral("0"));
        QCOMPARE(boxes->last().text, QStringLiteral("The Record As Been Deleted!\r\nClick OK Button To Return."));
        button("cmdAdd")->click();
        // The freed reference 1 is offered again, because it is now the lowest free number.
        QCOMPARE(box("txtRefNumber")->Text(), QStringLiteral("1"));
    }

    void emptyTableOffersOne() {
        database();
        open();
        // An empty table puts a prompt into the Auto Find box instead of a search text.
        QCOMPARE(mode(), QStringLiteral("No Entries Found"));
        QCOMPARE(box("txtAutoFind")->Text(), QStringLiteral("Table is Empty! Please Click The ADD Button To Begin Entering Data."));
        button("cmdAdd")->click();
        QCOMPARE(box("txtRefNumber")->Text(), QStringLiteral("1"));
    }

    // Entry tooltips and the custom pointer come with Add and go with Cancel.
    void tooltipsFollowTheMode() {
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1,'One',-1)"));
        open();
        button("cmdAdd")->click();
        // Entry tooltips are set on Add, while the list and Auto Find tooltips are taken away.
        QCOMPARE(box("txtFormat")->ToolTipText(), QStringLiteral("Click to select the Video Format from the list (DVD, etc)."));
        QCOMPARE(box("txtRefNumber")->ToolTipText(), QStringLiteral("An Automatic and Reusable number."));
        QCOMPARE(box("txtFormat")->MousePointer(), int(PointerCustom));
        QVERIFY(list()->ToolTipText().isEmpty());
        QVERIFY(box("txtAutoFind")->ToolTipText().isEmpty());
        button("cmdCancel")->click();
        // Cancel clears all nine tooltips again and restores the default pointer and the list
        // tooltip.
        for (const char* name : kNineBoxes) QVERIFY2(box(name)->ToolTipText().isEmpty(), name);
        QCOMPARE(box("txtFormat")->MousePointer(), int(PointerDefault));
        QCOMPARE(list()->ToolTipText(), QStringLiteral("Click on an item to select it."));
    }

    void pickLists() {
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1,'One',-1)"));
        open();
        button("cmdAdd")->click();
        press("txtFormat");
        QVERIFY(get<Frame>("Frame2")->isVisibleTo(screen));
        QVERIFY(get<ComboBox>("Combo1")->isVisibleTo(screen));
        QCOMPARE(comboEntries("Combo1"), (QStringList{"Blu-ray", "DVD", "VHS"})); // sorted, the Null row left out
        // Picking an entry fills the box, hides the frame and moves the focus along: format, then
        // genre, then film name.
        pick("Combo1", QStringLiteral("DVD"));
        QCOMPARE(box("txtFormat")->Text(), QStringLiteral("DVD"));
        QVERIFY(!get<Frame>("Frame2")->isVisibleTo(screen));
        QCOMPARE(QApplication::focusWidget(), box("txtFilmType"));
        press("txtFilmType");
        QVERIFY(get<Frame>("Frame1")->isVisibleTo(screen));
        pick("Combo2", QStringLiteral("Comedy"));
        QCOMPARE(box("txtFilmType")->Text(), QStringLiteral("Comedy"));
        QCOMPARE(QApplication::focusWidget(), box("txtFilmName"));
        // Opening one list closes the other; each close button puts the focus back into its box.
        press("txtFormat");
        // Opening the genre list while the format list is open hides Frame2 and empties Combo1.
        press("txtFilmType");
        QVERIFY(!get<Frame>("Frame2")->isVisibleTo(screen));
        QCOMPARE(get<ComboBox>("Combo1")->ListCount(), 0);
        // Each close button hides its frame without picking, putting the focus back into its own
        // box.
        button("cmdTypeClose")->click();
        QVERIFY(!get<Frame>("Frame1")->isVisibleTo(screen));
        QCOMPARE(QApplication::focusWidget(), box("txtFilmType"));
        press("txtFormat");
        button("cmdFormatClose")->click();
        QCOMPARE(QApplication::focusWidget(), box("txtFormat"));
        // Cancel hides an open list and leaves its entries until the next opening closes it.
        press("txtFormat");
        button("cmdCancel")->click();
        QVERIFY(!get<Frame>("Frame2")->isVisibleTo(screen));
        QVERIFY(!get<ComboBox>("Combo1")->isVisibleTo(screen));
        // After Cancel the entries stay in the hidden combo.
        QCOMPARE(comboEntries("Combo1"), (QStringList{"Blu-ray", "DVD", "VHS"}));
        button("cmdAdd")->click();
        press("txtFormat");
        // Reopening after Add still shows three entries, not six, so opening a list refills it
        // rather than appending.
        QCOMPARE(comboEntries("Combo1"), (QStringList{"Blu-ray", "DVD", "VHS"}));
        // The whole sequence raises no message.
        QCOMPARE(boxes->count(), 0);
    }

    // Delete answered No on this screen keeps the Auto Find text: "Selecting Record", empty boxes, Add alone.
    void deleteAnsweredNoKeepsAutoFind() {
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1,'Alpha',-1),(2,'Bravo',-1)"));
        open();
        // One typed letter goes into Auto Find before Bravo is clicked; the Delete answered No
        // must keep this text.
        QTest::keyClicks(box("txtAutoFind"), QStringLiteral("b"));
        clickEntry(QStringLiteral("Bravo"));
        boxes->answer(vbNo);
        button("cmdDelete")->click();
        // The question uses Yes/No buttons with a question icon, and No as the default button.
        QCOMPARE(boxes->last().flags, vbYesNo + vbQuestion + vbDefaultButton2);
        QCOMPARE(mode(), QStringLiteral("Selecting Record"));
        QCOMPARE(box("txtAutoFind")->Text(), QStringLiteral("b"));
        // After No the record boxes are emptied and only Add stays enabled. The list still holds
        // both films and nothing is deleted.
        for (const char* name : kNineBoxes) QVERIFY2(box(name)->Text().isEmpty(), name);
        for (const char* name : {"cmdCancel", "cmdEdit", "cmdDelete", "cmdSaveAdd", "cmdSaveEdit"})
            QVERIFY2(!button(name)->isEnabled(), name);
        QVERIFY(button("cmdAdd")->isEnabled());
        QCOMPARE(list()->ListCount(), 2);
        QCOMPARE(db(QStringLiteral("SELECT count(*) FROM FILMREF")), QStringLiteral("2"));
    }

    void emptyPickTables_data() {
        // Each row names the table to empty, the box whose press should report it, and the
        // expected message.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("message");
        QTest::newRow("format") << "VFORMAT" << "txtFormat"
                                << "Format Table is empty!\r\nClick on Menu button and select Format Maintenance to add some.\r\nClick OK Button To Return.";
        QTest::newRow("genre") << "FTYPE" << "txtFilmType"
                               << "Genre Table is empty!\r\nClick on Menu button and select Genre Maintenance to add some.\r\nClick OK Button To Return.";
    }
    void emptyPickTables() {
        QFETCH(QString, table);
        QFETCH(QString, boxName);
        QFETCH(QString, message);
        database();
        // The table name is joined into the SQL as it stands; only the two names from the data
        // rows reach this line.
        db(QStringLiteral("DELETE FROM ") + table);
        open();
        button("cmdAdd")->click();
        // The press happens while adding. An empty table gives one critical message, and neither
        // frame opens.
        press(boxName.toLatin1().constData());
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, message);
        QCOMPARE(boxes->last().flags, int(vbCritical));
        QVERIFY(!get<Frame>("Frame1")->isVisibleTo(screen));
        QVERIFY(!get<Frame>("Frame2")->isVisibleTo(screen));
    }

    // "12a" arriving whole (pasted) is refused at the "a" after one message, and the box is emptied;
    // a typed minus sign is dropped.
    void costBox() {
        database();
        open();
        button("cmdAdd")->click();
        // insert() hands the whole text over at once, the way a paste arrives.
        box("txtCost")->insert(QStringLiteral("12a"));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, QStringLiteral("You typed [ a ], Only Numbers are allowed in this Box!\r\n"
                                                    "Please type a number or number separator!\r\nClick OK Button To Return."));
        QCOMPARE(box("txtCost")->Text(), QString());
        // After the refusal the box is empty and keeps the focus for retyping.
        QCOMPARE(QApplication::focusWidget(), box("txtCost"));
        // Typed keys are checked one at a time. The refused "-" leaves the digits typed around it,
        // giving "12", unlike the emptied box after a refused paste.
        QTest::keyClicks(box("txtCost"), QStringLiteral("1-2"));
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->last().text, QStringLiteral("You typed [ - ], Only Numbers are allowed in this Box!\r\n"
                                                    "Please type a number or number separator!\r\nClick OK Button To Return."));
        QCOMPARE(box("txtCost")->Text(), QStringLiteral("12"));
    }

    // In every region the cost shows with the region's separators and grouping and is never refused for
    // them: a film clicked, edited and saved untouched keeps its cost (a negative one too) and its date;
    // a cost and a date typed in the region's own form (its digits, groups, marks) are stored as the
    // amount and the day they state.
    void costAndDateInEveryRegion_data() {
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QString>("million"); // how 1234567.89 shows
        QTest::addColumn<QString>("typedCost");
        QTest::addColumn<QString>("storedCost");
        QTest::addColumn<QString>("typedDate"); // 1 March 1996
        const auto row = [](const char* name, const QString& million, const QString& cost, const char* stored,
                            const QString& date) {
            // The QLocale is built from the row name, so each data tag is also the region it runs
            // under.
            QTest::newRow(name) << QLocale(QString::fromLatin1(name)) << million << cost << QString::fromLatin1(stored) << date;
        };
        // In "de_DE", "1.234,56" means 1234.56. The Indian rows group by two after the first three
        // digits, so 1234567.89 shows as "12,34,567.89".
        row("C", "1,234,567.89", "1,234.56", "1234.56", "1996-03-01");
        row("en_US", "1,234,567.89", "1,234.56", "1234.56", "3/1/1996");
        row("de_DE", "1.234.567,89", "1.234,56", "1234.56", "1.3.1996");
        row("fr_FR", "1\u202F234\u202F567,89", "1\u202F234,56", "1234.56", "01/03/1996");
        row("sv_SE", "1\u00A0234\u00A0567,89", "1\u00A0234,56", "1234.56", "1996-03-01");
        row("de_CH", "1\u2019234\u2019567.89", "1\u2019234.56", "1234.56", "1.3.1996");
        row("ar_EG", "1\u066C234\u066C567\u066B89", "١٬٢٣٤٫٥٦", "1234.56", "١/٣/١٩٩٦");
        row("ar_SA", "1\u066C234\u066C567\u066B89", "١٢٣٤٫٥٦", "1234.56", "1/3/1996");
        row("fa_IR", "1\u066C234\u066C567\u066B89", "۱۲۳۴٫۵۶", "1234.56", "۱۹۹۶/۳/۱");
        row("bn_BD", "12,34,567.89", "১২,৩৪,৫৬৭.৮৯", "1234567.89", "১/৩/১৯৯৬");
        row("mr_IN", "12,34,567.89", "१,००,०००", "100000", "१/३/१९९६");
        row("my_MM", "1,234,567.89", "၁,၂၃၄.၅၆", "1234.56", "၀၁-၀၃-၁၉၉၆");
        row("hi_IN", "12,34,567.89", "12,34,567.89", "1234567.89", "1/3/1996");
    }
    void costAndDateInEveryRegion() {
        QFETCH(QLocale, region);
        QFETCH(QString, million);
        QFETCH(QString, typedCost);
        QFETCH(QString, storedCost);
        QFETCH(QString, typedDate);
        // The guard lives for the whole row, so every step, including building the database, runs
        // under the row's region.
        const RegionGuard guard(region);
        // These separators build the expected shown form of 2500 and -12.5. Under de_DE these are
        // "2.500,00" and "-12,50".
        const QString point = region.decimalPoint(), group = region.groupSeparator();
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, COST, F_IO) VALUES "
                                "(1, '2001-02-03', 'DVD', 'Drama', 'Alpha', 2500, -1),"
                                "(2, '2001-02-03', 'DVD', 'Drama', 'Minus', -12.5, -1),"
                                "(3, '2001-02-03', 'DVD', 'Drama', 'Million', 1234567.89, -1)"));
        open();
        const QString updated = QStringLiteral("The Record Has Been Updated!\r\nClick OK Button To Return.");
        const struct {
            const char* film;
            QString shown;
            QString stored;
        } films[] = {{"Alpha", "2" + group + "500" + point + "00", "2500"},
                     {"Minus", "-12" + point + "50", "-12.5"},
                     {"Million", million, "1234567.89"}};
        // Each film is clicked, edited and saved unchanged. The shown cost must read back as
        // exactly the stored value, and the date must stay as it was.
        for (const auto& film : films) {
            clickEntry(QString::fromLatin1(film.film));
            QCOMPARE(box("txtCost")->Text(), film.shown);
            button("cmdEdit")->click();
            button("cmdSaveEdit")->click();
            QCOMPARE(texts(), (QStringList{QStringLiteral("Do you want to change this Record?\r\nClick YES to save it or NO to Cancel."),
                                           updated}));
            QCOMPARE(db(QStringLiteral("SELECT COST, PURCH_DATE FROM FILMREF WHERE F_NAME = '%1'").arg(QString::fromLatin1(film.film))),
                     film.stored + QStringLiteral("|2001-02-03"));
            QCOMPARE(box("txtCost")->Text(), film.shown);
            // Clearing the log makes the next film's texts() hold only that film's two messages.
            boxes->clear();
        }
        clickEntry(QStringLiteral("Alpha"));
        button("cmdEdit")->click();
        for (const char* name : {"txtCost", "txtPurDate"}) {
            // selectAll makes the first sent key replace the old text rather than add to it.
            box(name)->selectAll();
            // The ternary picks the cost text for txtCost and the date text for txtPurDate. Each
            // character goes out as a key event carrying its text with Qt::Key_unknown, so digits
            // beyond ASCII arrive as text, the way a regional keyboard delivers them.
            for (QChar c : QString::compare(name, "txtCost") == 0 ? typedCost : typedDate) // keys as the region's keyboard types them
                QTest::sendKeyEvent(QTest::Click, box(name), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        button("cmdSaveEdit")->click();
        // Joining with '|' compares the whole message sequence as one string; any extra refusal
        // would show up here.
        QCOMPARE(texts().join(u'|'), QStringLiteral("Do you want to change this Record?\r\nClick YES to save it or NO to Cancel.|") + updated);
        // db() returns the selected columns joined by '|'. The date is stored as ISO text,
        // whatever form it was typed in.
        QCOMPARE(db(QStringLiteral("SELECT COST, PURCH_DATE FROM FILMREF WHERE F_NAME = 'Alpha'")), storedCost + QStringLiteral("|1996-03-01"));
    }

    // A cost the region reads otherwise, or not to the cent, is refused at save; nothing is stored.
    void costRefusedWhereTheRegionReadsItOtherwise_data() {
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QString>("typed");
        // In de_DE '.' is the group separator, and a group after it must have three digits;
        // "12.50" is therefore neither 12.5 nor 1250.
        QTest::newRow("de_DE: the group is no point") << QLocale("de_DE") << "12.50";
        QTest::newRow("de_DE: a group of four") << QLocale("de_DE") << "12.5000";
        QTest::newRow("en_US: a leading zero group") << QLocale("en_US") << "0,500";
        QTest::newRow("en_US: zero groups") << QLocale("en_US") << "00,001";
        // hi_IN groups by two after the first three, so a number grouped in threes throughout is
        // not read as this region's number.
        QTest::newRow("hi_IN: groups of three") << QLocale("hi_IN") << "1,234,567.89";
        // A value this large cannot be held to the cent, so it is refused rather than rounded.
        QTest::newRow("en_US: no cents kept") << QLocale("en_US") << "922,337,203,685,476.99";
    }
    void costRefusedWhereTheRegionReadsItOtherwise() {
        QFETCH(QLocale, region);
        QFETCH(QString, typed);
        const RegionGuard guard(region);
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, COST, F_IO) "
                                "VALUES (1, '2001-02-03', 'VHS', 'Drama', 'Kept', 1, -1)"));
        open();
        clickEntry(QStringLiteral("Kept"));
        button("cmdEdit")->click();
        // setText skips the per-key check, so the refusal can only come at save.
        box("txtCost")->setText(typed);
        button("cmdSaveEdit")->click();
        QCOMPARE(boxes->last().text, QStringLiteral("Cost Price is an invalid number!\r\nPlease Try A Different Cost Price.\r\n"
                                                    "Click OK Button To Return."));
        // The screen stays in editing and the stored cost remains 1.
        QCOMPARE(mode(), QStringLiteral("Editing Current Record"));
        QCOMPARE(db(QStringLiteral("SELECT COST FROM FILMREF")), QStringLiteral("1"));
    }

    // A key the cost box refuses, typed or handed over by an input method, leaves what the box held.
    void refusedKeyKeepsTheCost() {
        // The text is selected when each refused key arrives, so a refused key must not replace
        // the selection.
        const RegionGuard guard(QLocale("fa_IR"));
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, COST, F_IO) "
                                "VALUES (1, '2001-02-03', 'VHS', 'Drama', 'Kept', 1, -1)"));
        open();
        clickEntry(QStringLiteral("Kept"));
        button("cmdEdit")->click();
        const QString shown = box("txtCost")->Text();
        box("txtCost")->selectAll();
        QTest::keyClick(box("txtCost"), Qt::Key_X);
        // A committed input method string arrives as an input method event, not a key press, so
        // the cost box must check that path as well.
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("x"));
        QApplication::sendEvent(box("txtCost"), &committed);
        // Two messages, one for the key and one for the commit. The box still shows the cost, and
        // saving it untouched stores 1 again.
        QCOMPARE(boxes->count(), 2);
        QVERIFY(boxes->last().text.startsWith(QStringLiteral("You typed [ x ]")));
        QCOMPARE(box("txtCost")->Text(), shown);
        button("cmdSaveEdit")->click();
        QCOMPARE(db(QStringLiteral("SELECT COST FROM FILMREF")), QStringLiteral("1"));
    }

    // A yes/no stored as text (or Null) shows as what it says, and an untouched Save Edit leaves it as stored.
    void inOutKeptAsStored_data() {
        // stored is an SQL literal. quote(F_IO) gives the literal back, so the final compare
        // checks the value's type as well: the text 'no' must stay text, not become 0.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Only 'yes' shows as IN; 'no', 'OUT' and Null all show as OUT.
        QTest::newRow("no") << "'no'" << "OUT";
        QTest::newRow("OUT") << "'OUT'" << "OUT";
        QTest::newRow("yes") << "'yes'" << "IN";
        QTest::newRow("Null") << "NULL" << "OUT";
    }
    void inOutKeptAsStored() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, COST, F_IO) "
                                "VALUES (1, '2001-02-03', 'VHS', 'Drama', 'Told', 1, %1)").arg(stored));
        open();
        clickEntry(QStringLiteral("Told"));
        QCOMPARE(box("txtInOut")->Text(), shown);
        button("cmdEdit")->click();
        button("cmdSaveEdit")->click();
        QCOMPARE(boxes->last().text, QStringLiteral("The Record Has Been Updated!\r\nClick OK Button To Return."));
        QCOMPARE(db(QStringLiteral("SELECT quote(F_IO) FROM FILMREF")), stored);
    }

    // Names pasted from elsewhere: one line, composed, duplicates found whatever the form, lengths in
    // characters.
    void pastedNames_data() {
        QTest::addColumn<QString>("pasted");
        // An empty stored value means the save is refused with refusal as the last message.
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("refusal");
        const QString emoji = QStringLiteral("\U0001F600");
        // A CR LF inside the name becomes one space.
        QTest::newRow("line break") << "AA Line one\r\nLine two" << "AA Line one Line two" << "";
        // The explicit length of 13 keeps the NUL and the text after it in the string. The tab
        // becomes a space and the NUL is dropped.
        QTest::newRow("tab and NUL") << QString::fromUtf16(u"AA\tNUL\0hidden", 13) << "AA NULhidden" << "";
        // An e followed by a combining acute is stored as the single composed é.
        QTest::newRow("decomposed accent, new") << "Ame\u0301lie" << "Amélie" << "";
        // Each emoji takes two UTF-16 units, making 82 units but 41 characters, which is within
        // the 80-character limit.
        QTest::newRow("41 emoji") << emoji.repeated(41) << emoji.repeated(41) << "";
        // Once the trailing break is removed, the name matches a stored film, and the message
        // quotes it without the break.
        QTest::newRow("trailing break, a name stored")
            << "Paste trailing\n" << ""
            << "Paste trailing Film Name already exists!\r\nPlease Try A Different Film Name!\r\nClick OK Button To Return.";
        // This name matches the stored 'café' in spite of the case and the decomposed form; the
        // message shows the composed "CAFÉ".
        QTest::newRow("decomposed accent, a name stored")
            << "CAFE\u0301" << ""
            << "CAFÉ Film Name already exists!\r\nPlease Try A Different Film Name!\r\nClick OK Button To Return.";
        // 81 emoji is 81 characters, one over the limit; the message repeats the name in
        // parentheses.
        QTest::newRow("81 emoji") << emoji.repeated(81) << ""
                                  << "(" + emoji.repeated(81) + ") Maximum characters for Film Name is HEIGHTY (80)!\r\n"
                                                                "Please Try A Different One!\r\nClick OK Button To Return.";
    }
    void pastedNames() {
        QFETCH(QString, pasted);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        // The two films that the "a name stored" rows collide with.
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1, 'café', -1), (2, 'Paste trailing', -1)"));
        open();
        button("cmdAdd")->click();
        // setText fills the locked pick boxes directly, so this test does not need the pick lists.
        box("txtFormat")->setText(QStringLiteral("DVD"));
        box("txtFilmType")->setText(QStringLiteral("Drama"));
        QGuiApplication::clipboard()->setText(pasted);
        // paste() goes through the clipboard and the box's own paste handling, as a user's paste
        // would.
        box("txtFilmName")->paste();
        button("cmdSaveAdd")->click();
        if (stored.isEmpty()) {
            QCOMPARE(boxes->last().text, refusal);
            QCOMPARE(db(QStringLiteral("SELECT count(*) FROM FILMREF")), QStringLiteral("2"));
        } else {
            QCOMPARE(boxes->last().text, QStringLiteral("The New Record As Been Added!\r\nClick OK Button To Return."));
            QCOMPARE(db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 3")), stored);
            // The new name must also appear in the screen's list.
            QVERIFY(entries().contains(stored));
        }
    }

    // Select all, copy, cut, paste and undo act on the cost box as on any box, without a message; what a
    // paste brings is checked like typing.
    void editingKeysInCostBox() {
        database();
        open();
        button("cmdAdd")->click();
        TextBox* cost = box("txtCost");
        // A comma is a separator, so the typed "12,5" is taken without a message.
        QTest::keyClicks(cost, QStringLiteral("12,5"));
        QTest::keyClick(cost, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(cost->selectedText(), QStringLiteral("12,5"));
        QTest::keyClick(cost, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(cost, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(cost->Text(), QString());
        QTest::keyClick(cost, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(cost, Qt::Key_V, Qt::ControlModifier);
        // Two pastes give "12,512,5". This is no number, but every character is a digit or a
        // separator, so no message appears while typing.
        QCOMPARE(cost->Text(), QStringLiteral("12,512,5"));
        // Undo takes back only the last paste.
        QTest::keyClick(cost, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cost->Text(), QStringLiteral("12,5"));
        QCOMPARE(boxes->count(), 0);
        QGuiApplication::clipboard()->setText(QStringLiteral("7a"));
        // A paste holding a refused character empties the box, as in costBox.
        QTest::keyClick(cost, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(boxes->count(), 1);
        QVERIFY(boxes->last().text.startsWith(QStringLiteral("You typed [ a ]")));
        QCOMPARE(cost->Text(), QString());
    }

    // A Yes to Save Add: the first failing check's message comes right after the question.
    void saveAddChecks_data() {
        // The checks run in this order: date valid, date not in the future, format, genre, name
        // blank, name length, duplicate name. The first row has a blank format as well, so the
        // date must be checked first.
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("format");
        QTest::addColumn<bool>("genre");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("focus");
        const QString tomorrow = kobu::shortDate(QDate::currentDate().addDays(1));
        const QString dateRetry = QStringLiteral("\r\nPlease Try A Different Date.\r\nClick OK Button To Return.");
        QTest::newRow("invalid date before blank format") << "31/31/31x" << false << false << "" << "Purchase Date is an invalid date!" + dateRetry << "txtPurDate";
        // setText("") clears the date that Add filled in, which makes the empty date invalid.
        QTest::newRow("empty date") << "" << true << true << "Film" << "Purchase Date is an invalid date!" + dateRetry << "txtPurDate";
        QTest::newRow("tomorrow") << tomorrow << false << false << "" << "Purchase Date not yet occured!" + dateRetry << "txtPurDate";
        // Rows with an empty date keep Add's default of today, which passes the date checks.
        QTest::newRow("blank format first") << "" << false << false << "" << "Video Format can NOT be Blank!\r\nPlease Try Again!" << "txtFormat";
        QTest::newRow("then blank genre") << "" << true << false << "" << "Film Genre can NOT be Blank!\r\nPlease Try Again!" << "txtFilmType";
        // A name of only blanks counts as blank.
        QTest::newRow("then blank name") << "" << true << true << "   " << "Film Name can NOT be Blank!\r\nPlease Try Again!" << "txtFilmName";
        // The blanks around the name are trimmed before counting, so the name is 81 characters,
        // and the message shows the trimmed name.
        QTest::newRow("81 characters") << "" << true << true << " " + QString(81, u'x') + " "
                                       << "(" + QString(81, u'x') + ") Maximum characters for Film Name is HEIGHTY (80)!\r\nPlease Try A Different One!\r\nClick OK Button To Return."
                                       << "txtFilmName";
        // "ONE" matches the stored "One", so the duplicate check ignores case.
        QTest::newRow("duplicate in another case") << "" << true << true << "ONE"
                                                   << "ONE Film Name already exists!\r\nPlease Try A Different Film Name!\r\nClick OK Button To Return." << "txtFilmName";
    }
    void saveAddChecks() {
        QFETCH(QString, date);
        QFETCH(bool, format);
        QFETCH(bool, genre);
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        QFETCH(QString, focus);
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1,'One',-1)"));
        open();
        button("cmdAdd")->click();
        // The date box is written only when the row gives a date, or for the "empty date" row,
        // where the empty text must actually be set.
        if (!date.isEmpty() || QTest::currentDataTag() == QLatin1String("empty date")) box("txtPurDate")->setText(date);
        if (format) box("txtFormat")->setText(QStringLiteral("DVD"));
        if (genre) box("txtFilmType")->setText(QStringLiteral("Drama"));
        box("txtFilmName")->setText(name);
        button("cmdSaveAdd")->click();
        // Exactly two messages: the Add question, then only the first failing check.
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->calls()[0].text, QStringLiteral("Do you want to Add New Record?\r\nClick YES to save it or NO to Cancel."));
        QCOMPARE(boxes->last().text, refusal);
        QCOMPARE(boxes->last().flags, int(vbCritical));
        QCOMPARE(boxes->last().title, QStringLiteral("Adding New Record"));
        // The focus moves to the box whose check failed.
        QCOMPARE(QApplication::focusWidget(), box(focus.toLatin1().constData()));
        QCOMPARE(mode(), QStringLiteral("Adding New Record"));
        QCOMPARE(db(QStringLiteral("SELECT count(*) FROM FILMREF")), QStringLiteral("1"));
    }

    // Today's date, an empty cost and empty actors: stored as the date, 0 and empty texts; 80 characters
    // pass, and the blanks around the name are stored with it; the apostrophe as a backquote.
    void saveAddStores() {
        database();
        open();
        button("cmdAdd")->click();
        press("txtFormat");
        pick("Combo1", QStringLiteral("VHS"));
        press("txtFilmType");
        pick("Combo2", QStringLiteral("Drama"));
        // "It's " plus 75 letters makes 80 characters, exactly the limit.
        const QString name = QStringLiteral("It's ") + QString(75, u'n');
        // With the blanks around it the text is 82 characters, yet it passes, so the limit applies
        // to the trimmed name while the blanks are stored.
        box("txtFilmName")->setText(QStringLiteral(" ") + name + QStringLiteral(" "));
        button("cmdSaveAdd")->click();
        QCOMPARE(boxes->last().text, QStringLiteral("The New Record As Been Added!\r\nClick OK Button To Return."));
        QCOMPARE(boxes->last().flags, int(vbInformation));
        const QString stored = QStringLiteral(" It`s ") + QString(75, u'n') + QStringLiteral(" ");
        // Expected: reference 1, today as ISO text, cost 0, F_IO -1 (in), empty actor texts rather
        // than Null, BOR_NUMBER 0, and Null borrower name and out date. The brackets make the
        // stored blanks visible.
        QCOMPARE(db(QStringLiteral("SELECT REF_NUMBER, PURCH_DATE, COST, V_FORMAT, F_TYPE, F_IO, quote(LEAD_ACTOR), quote(SUP_ACTOR), "
                                   "BOR_NUMBER, quote(BOR_NAME), quote(F_OUT_DATE), '[' || F_NAME || ']' FROM FILMREF")),
                 QStringLiteral("1|") + QDate::currentDate().toString(Qt::ISODate) +
                     QStringLiteral("|0|VHS|Drama|-1|''|''|0|NULL|NULL|[") + stored + QStringLiteral("]"));
        // After the add, the new film is being viewed with Add enabled and Edit disabled.
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        QCOMPARE(box("txtFilmName")->Text(), stored);
        QCOMPARE(box("txtCost")->Text(), QStringLiteral("0.00"));
        QVERIFY(button("cmdAdd")->isEnabled());
        QVERIFY(!button("cmdEdit")->isEnabled());
        QCOMPARE(list()->ListCount(), 1);
    }

    // Where daylight saving starts at midnight, on that day: the date typed in the region's form and
    // the default date of Add pass the check and are stored as the day alone.
    void dayWithoutMidnight_data() { addDaysWithoutMidnight(); }
    void dayWithoutMidnight() {
        const ZoneClock clock; // this row's zone and day
        // The row's day must really have no midnight, or the test would prove nothing.
        QVERIFY(!clock.midnightExists());
        const QDate day = clock.day();
        // ar_EG region, with the date typed as day/month/year in ASCII digits.
        const RegionGuard guard(QLocale("ar_EG"));
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, F_IO) VALUES "
                                "(1, '2001-02-03', 'DVD', 'Drama', 'Bright Canyon', -1)"));
        open();
        clickEntry(QStringLiteral("Bright Canyon"));
        button("cmdEdit")->click();
        box("txtPurDate")->setText(QString::number(day.day()) + u'/' + QString::number(day.month()) + u'/' +
                                   QString::number(day.year()));
        button("cmdSaveEdit")->click();
        QCOMPARE(boxes->last().text, QStringLiteral("The Record Has Been Updated!\r\nClick OK Button To Return."));
        // After the save the date shows back in the short form of the same day.
        QCOMPARE(box("txtPurDate")->Text(), kobu::shortDate(day));

        button("cmdAdd")->click();
        // Add's default date on that day is the same day.
        QCOMPARE(box("txtPurDate")->Text(), kobu::shortDate(day));
        box("txtFormat")->setText(QStringLiteral("DVD"));
        box("txtFilmType")->setText(QStringLiteral("Drama"));
        box("txtFilmName")->setText(QStringLiteral("Added"));
        button("cmdSaveAdd")->click();
        QCOMPARE(boxes->last().text, QStringLiteral("The New Record As Been Added!\r\nClick OK Button To Return."));
        // Both rows are stored as the bare ISO day.
        QCOMPARE(db(QStringLiteral("SELECT group_concat(PURCH_DATE, '|') FROM FILMREF")),
                 day.toString(Qt::ISODate) + u'|' + day.toString(Qt::ISODate));
        QVERIFY(!end->ended());
    }

    void costWritten_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("grouped") << "1,234.5" << "1234.5";
        // Under the default region, 12.345 is rounded to two decimals, 12.35, before storing.
        QTest::newRow("rounded to cents") << "12.345" << "12.35";
        // A leading point with no whole part reads as 0.5.
        QTest::newRow("fraction") << ".5" << "0.5";
    }
    void costWritten() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        database();
        open();
        button("cmdAdd")->click();
        box("txtCost")->setText(typed);
        box("txtFormat")->setText(QStringLiteral("DVD"));
        box("txtFilmType")->setText(QStringLiteral("Drama"));
        box("txtFilmName")->setText(QStringLiteral("Priced"));
        button("cmdSaveAdd")->click();
        QCOMPARE(db(QStringLiteral("SELECT COST FROM FILMREF")), stored);
    }

    // Digits and separators that still make no number are refused at save, naming the cost box, after
    // every other check has passed (a blank format is still reported first); nothing is stored, on Save Add
    // or Save Edit, and the program goes on.
    void costNoNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("separator alone") << ",";
        QTest::newRow("many separators") << "1,2,3.4.5";
    }
    void costNoNumber() {
        QFETCH(QString, typed);
        const QString refusal = QStringLiteral("Cost Price is an invalid number!\r\nPlease Try A Different Cost Price.\r\n"
                                               "Click OK Button To Return.");
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, COST, F_IO) "
                                "VALUES (1, '2001-02-03', 'VHS', 'Drama', 'Kept', 2.5, -1)"));
        open();
        button("cmdAdd")->click();
        // setText raises no message for these texts; the check comes only at save.
        box("txtCost")->setText(typed);
        QCOMPARE(boxes->count(), 0);
        // With the format still blank, the format message comes first, ahead of the cost check.
        box("txtFilmName")->setText(QStringLiteral("It's priced"));
        button("cmdSaveAdd")->click();
        QCOMPARE(boxes->last().text, QStringLiteral("Video Format can NOT be Blank!\r\nPlease Try Again!"));
        box("txtFormat")->setText(QStringLiteral("DVD"));
        box("txtFilmType")->setText(QStringLiteral("Drama"));
        // "KEPT" duplicates the stored "Kept", and this is also reported before the cost.
        box("txtFilmName")->setText(QStringLiteral("KEPT"));
        button("cmdSaveAdd")->click();
        QCOMPARE(boxes->last().text, QStringLiteral("KEPT Film Name already exists!\r\nPlease Try A Different Film Name!\r\n"
                                                    "Click OK Button To Return."));
        // Now only the cost fails: it is refused, the focus goes to the cost box, and its text is
        // kept.
        box("txtFilmName")->setText(QStringLiteral("Priced"));
        button("cmdSaveAdd")->click();
        QCOMPARE(boxes->last().text, refusal);
        QCOMPARE(QApplication::focusWidget(), box("txtCost"));
        QCOMPARE(mode(), QStringLiteral("Adding New Record"));
        QCOMPARE(box("txtCost")->Text(), typed);
        QCOMPARE(db(QStringLiteral("SELECT count(*) FROM FILMREF")), QStringLiteral("1"));

        // The same refusal follows on Save Edit, leaving the stored 2.5 unchanged.
        button("cmdCancel")->click();
        clickEntry(QStringLiteral("Kept"));
        button("cmdEdit")->click();
        box("txtCost")->setText(typed);
        button("cmdSaveEdit")->click();
        QCOMPARE(boxes->last().text, refusal);
        QCOMPARE(QApplication::focusWidget(), box("txtCost"));
        QCOMPARE(mode(), QStringLiteral("Editing Current Record"));
        QCOMPARE(db(QStringLiteral("SELECT COST FROM FILMREF")), QStringLiteral("2.5"));
        QVERIFY(!end->ended());
    }

    // Editing a film that is out keeps it out, with its borrower fields; the in/out box stays locked.
    void editOutFilm() {
        database(QStringLiteral(
            "INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, COST, F_IO, F_OUT_DATE, BOR_NAME, BOR_NUMBER, BOR_TEL) "
            "VALUES (5, '2001-02-03', 'DVD', 'Drama', 'Lent Film', 3.5, 0, '2024-01-02', 'Ann', 7, '555')"));
        open();
        clickEntry(QStringLiteral("Lent Film"));
        button("cmdEdit")->click();
        QCOMPARE(box("txtInOut")->Text(), QStringLiteral("OUT"));
        QVERIFY(box("txtInOut")->Locked());
        // On Edit the film name box gets its edit colour and the focus.
        QCOMPARE(box("txtFilmName")->BackColor(), ColorValue(0xC0FFC0));
        QCOMPARE(QApplication::focusWidget(), box("txtFilmName"));
        box("txtLeadActor")->setText(QStringLiteral("New Lead"));
        button("cmdSaveEdit")->click();
        QCOMPARE(boxes->last().text, QStringLiteral("The Record Has Been Updated!\r\nClick OK Button To Return."));
        // Every column, the borrower fields included, reads as before except the edited lead
        // actor.
        QCOMPARE(db(QStringLiteral("SELECT REF_NUMBER, PURCH_DATE, COST, F_IO, F_OUT_DATE, BOR_NAME, BOR_NUMBER, BOR_TEL, LEAD_ACTOR FROM FILMREF")),
                 QStringLiteral("5|2001-02-03|3.5|0|2024-01-02|Ann|7|555|New Lead"));
        QCOMPARE(box("txtInOut")->Text(), QStringLiteral("OUT"));
    }

    // A name stored with blanks around it, and a row with Nulls copied from an earlier database, are
    // edited in place.
    void editUnusualRows_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("entry");
        // The entry is clicked with its blanks, so the list must hold the name exactly as stored.
        QTest::newRow("blanks around the name") << "(1, '2001-02-03', 'DVD', 'Drama', '  Spaced  ', 1, -1)" << "  Spaced  ";
        // Seven values for the seven listed columns; the date, format, genre, cost and F_IO are
        // Null.
        QTest::newRow("nulls") << "(1, NULL, NULL, NULL, 'Old Film', NULL, NULL)" << "Old Film";
    }
    void editUnusualRows() {
        QFETCH(QString, row);
        QFETCH(QString, entry);
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, COST, F_IO) VALUES ") + row);
        open();
        clickEntry(entry);
        button("cmdEdit")->click();
        box("txtPurDate")->setText(kobu::shortDate(QDate(2003, 4, 5)));
        press("txtFormat");
        pick("Combo1", QStringLiteral("VHS"));
        press("txtFilmType");
        pick("Combo2", QStringLiteral("Action"));
        button("cmdSaveEdit")->click();
        // Checked first, so that a failed save stops the test before the message and row checks.
        QVERIFY(!end->ended());
        QCOMPARE(boxes->last().text, QStringLiteral("The Record Has Been Updated!\r\nClick OK Button To Return."));
        // A count of 1 shows the row was edited in place, not added; the brackets show the blanks
        // kept.
        QCOMPARE(db(QStringLiteral("SELECT count(*), PURCH_DATE, V_FORMAT, F_TYPE, '[' || F_NAME || ']' FROM FILMREF")),
                 QStringLiteral("1|2003-04-05|VHS|Action|[") + entry + QStringLiteral("]"));
    }

    // A field the engine refuses leaves nothing half-set: the AddNew is cancelled before the program
    // reports the error and ends, so no later Update can store the row.
    void refusedFieldIsCancelled() {
        // Replaces the factory for kVideo, so open() builds the probe subclass that the cast in
        // the try block needs.
        kobu::screens::registerScreen(kVideo, [] { return new ProbedVideoMaint; });
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1,'One',-1)"));
        open();
        button("cmdAdd")->click();
        box("txtRefNumber")->setText(QStringLiteral("x")); // no number: the engine refuses it
        box("txtFormat")->setText(QStringLiteral("DVD"));
        box("txtFilmType")->setText(QStringLiteral("Drama"));
        box("txtFilmName")->setText(QStringLiteral("Half"));
        button("cmdSaveAdd")->click();
        // The refused field ends the program after it reports the error.
        QVERIFY(end->ended());
        // pending is cleared only by error 3020. An Update that succeeds, or that throws any other
        // error, leaves it set and fails the test.
        bool pending = true;
        try {
            static_cast<ProbedVideoMaint*>(screen)->films().Update();
        } catch (const RuntimeError& e) {
            pending = e.number() != 3020; // "Update or CancelUpdate without AddNew or Edit."
        }
        QVERIFY(!pending);
        // The original row is the only one left; "Half" was never stored.
        QCOMPARE(db(QStringLiteral("SELECT count(*) FROM FILMREF")), QStringLiteral("1"));
    }

    void costNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("grouped") << "1,234.50" << true << 1234.5;
        QTest::newRow("fraction") << ".5" << true << 0.5;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("separator alone") << "," << false << 0.0;
        QTest::newRow("point alone") << "." << false << 0.0;
        QTest::newRow("many separators") << "1,2,3.4.5" << false << 0.0;
        // Twenty nines lie beyond the currency field, so no number is returned.
        QTest::newRow("beyond the currency field") << "99999999999999999999" << false << 0.0;
    }
    // Calls the cost reader directly. The value is compared only when a number is expected.
    void costNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        const std::optional<double> cost = kobu::costFromText(text);
        QCOMPARE(cost.has_value(), number);
        if (number) QCOMPARE(*cost, value);
    }
};

// Builds the application and runs every private slot; the moc include below is needed because a
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(VideoMaintTest)
#include "test_videomaint.moc"
