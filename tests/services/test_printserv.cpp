// The printing screen and its report engine, drawn on the recording printer: the positions of the first
// page in both orientations, the page break and its continuation header, the orders and subtitles, the
// films-out report, the confirmation boxes and the stored orientation; and one real PDF read back.
#include "core/formats.h"
#include "core/globals.h"
#include "core/screens.h"
#include "lending/register.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/printer.h"
#include "services/frmPrintServ.h"
#include "services/register.h"
#include "support/screentest.h"

#include <QProcess>
#include <QtTest>

#include <clocale>

using namespace testing;
using namespace platform;
using Call = RecordingPrinter::Call;
Q_DECLARE_METATYPE(platform::DocumentDestination)

namespace {
// Positions are compared to a thousandth of a centimetre (the engine works in single precision).
bool near(double a, double b) { return qAbs(a - b) < 1e-3; }
#define QNEAR(actual, expected)                                                                                    \
    QVERIFY2(near((actual), (expected)), qPrintable(QStringLiteral("%1 is %2, expected %3")                          \
                                                        .arg(QStringLiteral(#actual))                                \
                                                        .arg(actual)                                                 \
                                                        .arg(expected)))
} // namespace

class PrintServTest : public ScreenTest<> {
    Q_OBJECT

    RecordingPrinter* recorder = nullptr;

    void open() { openScreen(QStringLiteral("frmPrintServ")); }
    QString orientationText() { return get<Label>(QStringLiteral("Label2"))->Caption(); }
    // n films named "Film 001", ... in, with format and genre.
    void films(int n) {
        QStringList values;
        for (int i = 1; i <= n; ++i)
            values << QStringLiteral("(%1,'Film %2','DVD','Drama',-1)").arg(i).arg(i, 3, 10, QLatin1Char('0'));
        if (n) db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, V_FORMAT, F_TYPE, F_IO) VALUES ") +
                  values.join(u','));
    }
    QList<Call> onPage(int page) { return recorder->texts(page); }
    const Call* text(const QString& t, int page = 1) {
        for (const Call& c : recorder->calls())
            if (c.kind == Call::Text && c.page == page && c.text == t) return &c;
        return nullptr;
    }
    // The film names printed, in order; with `before`, what each name's row printed that many columns
    // before the name (3: the in/out of the all-films reports).
    QStringList printedNames(int before = 0) {
        QStringList names;
        const QList<Call> all = recorder->texts();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].text == QLatin1String("Film Name")) ++i; // the heading, not a row
            else if (i >= 4 && near(all[i].x - all[i - 4].x, 9.5) && all[i - 4].text != QLatin1String("Ref.No."))
                names << all[i - before].text;
        return names;
    }
    int pages() {
        int last = 0;
        for (const Call& c : recorder->calls()) last = qMax(last, c.page);
        return last;
    }

  private slots:
    void init() {
        startScreens({kobu::lending::registerScreens, kobu::services::registerScreens}, {.endRecorder = false});
        auto device = std::make_unique<RecordingPrinter>();
        recorder = device.get();
        installPrinter(std::move(device));
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
    }
    void cleanup() {
        unloadScreens({"frmPrintServ", "frmFilmRef"});
        installPrinter(nullptr);
        releaseFixtures();
    }

    // The first page against the table of resulting positions.
    void firstPagePositions_data() {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("title");
        QTest::addColumn<double>("underlineX");
        QTest::newRow("portrait") << false << 0.9 << 0.9 << 0.9;
        QTest::newRow("landscape") << true << 2.0 << 1.1 << 1.9;
    }
    void firstPagePositions() {
        QFETCH(bool, landscape);
        QFETCH(double, x);
        QFETCH(double, title);
        QFETCH(double, underlineX);
        films(2);
        db(QStringLiteral("UPDATE Settings SET P_ORIENT = %1").arg(landscape ? -1 : 0));
        open();
        button("cmdPrintFN")->click();
        QCOMPARE(recorder->documents(), 1);
        QCOMPARE(pages(), 1);

        const Call* t = text(QStringLiteral("Zantiv Video Library"));
        QVERIFY(t);
        QNEAR(t->y, title);
        QCOMPARE(t->fontName, QStringLiteral("Arial"));
        QCOMPARE(t->fontSize, 25.0);
        QVERIFY(t->bold);
        QCOMPARE(t->orientation, landscape ? int(vbPRORLandscape) : int(vbPRORPortrait));
        const Call* notice = text(kobu::FreewareNotice);
        QVERIFY(notice);
        QNEAR(notice->y, title + 1);
        QCOMPARE(notice->fontSize, 10.0);
        QVERIFY(!notice->bold);
        // The title and the notice are centred on 21 cm in both orientations.
        RecordingPrinter measure;
        measure.setScaleMode(vbCentimeters);
        measure.setFontSize(25);
        measure.setFontBold(true);
        QNEAR(t->x, (21 - measure.TextWidth(t->text)) / 2);
        measure.setFontSize(10);
        measure.setFontBold(false);
        QNEAR(notice->x, (21 - measure.TextWidth(notice->text)) / 2);

        const QList<Call> texts = onPage(1);
        const Call* date = nullptr;
        for (const Call& c : texts)
            if (c.text.startsWith(QLatin1String("Date:  "))) date = &c;
        QVERIFY(date);
        QVERIFY(date->text.startsWith(QStringLiteral("Date:  ") + kobu::todayText() + QStringLiteral("  Time:  ")));
        QNEAR(date->x, x);
        QNEAR(date->y, title + 1.4);
        const Call* page = text(QStringLiteral("Page:  1"));
        QVERIFY(page);
        QNEAR(page->x, x);
        QNEAR(page->y, title + 1.8);
        const Call* subtitle = text(QStringLiteral("Indexed by Film Name"));
        QVERIFY(subtitle);
        QNEAR(subtitle->y, title + 1.8);
        QVERIFY(subtitle->bold && subtitle->italic);
        measure.setFontBold(true);
        measure.setFontItalic(true);
        QNEAR(subtitle->x, (21 - measure.TextWidth(subtitle->text)) / 2);

        const double columns[] = {0, 1.4, 2.3, 4.7, 9.5};
        const QStringList headings = {"Ref.No.", "I/O", "Format", "Genre", "Film Name"};
        for (int i = 0; i < 5; ++i) {
            const Call* h = text(headings[i]);
            QVERIFY(h);
            QNEAR(h->x, x + columns[i]);
            QNEAR(h->y, title + 2.2);
            QVERIFY(h->bold && !h->italic);
        }
        const QList<Call> lines = recorder->lines(1);
        QCOMPARE(lines.size(), 5);
        const double ends[5][2] = {{0, 1.2}, {1.4, 2.1}, {2.3, 4.4}, {4.7, 9.2}, {9.5, 18.2}};
        for (int i = 0; i < 5; ++i) {
            QNEAR(lines[i].x, underlineX + ends[i][0]);
            QNEAR(lines[i].x2, underlineX + ends[i][1]);
            QNEAR(lines[i].y, title + 2.6);
            QNEAR(lines[i].y2, title + 2.6);
            QCOMPARE(lines[i].drawWidth, 3);
        }
        const QStringList row1 = {"1", "IN", "DVD", "Drama", "Film 001"};
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 5; ++i) {
                const QString expected = r == 0 ? row1[i] : QStringList({"2", "IN", "DVD", "Drama", "Film 002"})[i];
                const Call* c = nullptr;
                for (const Call& k : texts)
                    if (k.text == expected && near(k.x, x + columns[i]) && near(k.y, title + 2.7 + 0.4 * r)) c = &k;
                QVERIFY2(c, qPrintable(expected));
                QVERIFY(!c->bold);
            }
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, QStringLiteral("A List Of Films By Order Of Film Name\r\nHas Been Sent To The "
                                                    "Default Printer\r\nClick OK Button To Return."));
        QCOMPARE(boxes->last().flags, 64);
        QCOMPARE(boxes->last().title, QStringLiteral("Zantiv Video Library - Printing Services"));
    }

    // The destination line and each confirmation say where the reports go: to the default printer, or into
    // a PDF file (the one $KOBU_PRINT_PDF names, or a new one in the documents folder), naming it.
    void destinationLineAndConfirmation_data() {
        QTest::addColumn<DocumentDestination>("next");
        QTest::addColumn<DocumentDestination>("last");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("box");
        const DocumentDestination printer{DocumentDestination::DefaultPrinter, "Office"};
        QTest::newRow("printer") << printer << printer << "All Print Outs Will Be Sent To The Default Printer"
                                 << QStringList{"Has Been Sent To The Default Printer"};
        const DocumentDestination named{DocumentDestination::PdfFile, "/srv/reports/films.pdf"};
        QTest::newRow("named file") << named << named << "All Print Outs Will Be Saved In The PDF File /srv/reports/films.pdf"
                                    << QStringList{"Has Been Saved As The PDF File", "/srv/reports/films.pdf"};
        const QString made = QStringLiteral("/home/ann/Documents/Zantiv Video Library 2002-03-14 10.11.12.pdf");
        QTest::newRow("no printer") << DocumentDestination{DocumentDestination::NewPdfFiles, "/home/ann/Documents"}
                                    << DocumentDestination{DocumentDestination::PdfFile, made}
                                    << "All Print Outs Will Be Saved As PDF Files In /home/ann/Documents"
                                    << QStringList{"Has Been Saved As The PDF File", made};
    }
    void destinationLineAndConfirmation() {
        QFETCH(DocumentDestination, next);
        QFETCH(DocumentDestination, last);
        QFETCH(QString, line);
        QFETCH(QStringList, box);
        recorder->setDestinations(next, last);
        films(1);
        open();
        QCOMPARE(get<Label>(QStringLiteral("Label1"))->Caption(), line);
        button("cmdPrintOut")->click();
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, joinLines(QStringList{"A List Of Films that are Out, by Order Of Date"} + box +
                                               QStringList{"Click OK Button To Return."}));
        QCOMPARE(boxes->last().flags, int(vbInformation));
        QCOMPARE(boxes->last().title, QStringLiteral("Zantiv Video Library - Printing Services"));
    }

    // An empty table, and a films-out report with nothing out, print one header page and no row.
    void emptyReportsPrintOneHeaderPage_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("heading3");
        QTest::newRow("all films") << "cmdPrintGenre" << "Indexed by Genre" << "Format";
        QTest::newRow("films out") << "cmdPrintOut" << "Films Out indexed by Date" << "Out Date";
    }
    void emptyReportsPrintOneHeaderPage() {
        QFETCH(QString, button);
        QFETCH(QString, subtitle);
        QFETCH(QString, heading3);
        if (button == QLatin1String("cmdPrintOut")) films(3); // all in
        open();
        this->button(qPrintable(button))->click();
        QCOMPARE(pages(), 1);
        QCOMPARE(recorder->documents(), 1);
        QVERIFY(text(QStringLiteral("Zantiv Video Library")));
        QVERIFY(text(kobu::FreewareNotice));
        QVERIFY(text(QStringLiteral("Page:  1")));
        QVERIFY(text(subtitle));
        QVERIFY(text(heading3));
        QCOMPARE(recorder->lines().size(), 5);
        QCOMPARE(onPage(1).size(), 5 + 5); // title, notice, date, page number, subtitle and the headings
    }

    // The page-break test fires after the row whose line end reaches 1 cm above the printable area's
    // lower edge (of the page in the report's orientation); when that row is the last, the document ends
    // with a page of the continuation header.
    void pageBreakAfterTheLastRow_data() {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("underlineX");
        QTest::newRow("portrait") << false << 0.9 << 0.9;
        QTest::newRow("landscape") << true << 2.0 << 1.9;
    }
    void pageBreakAfterTheLastRow() {
        QFETCH(bool, landscape);
        QFETCH(double, x);
        QFETCH(double, underlineX);
        films(150);
        db(QStringLiteral("UPDATE Settings SET P_ORIENT = %1").arg(landscape ? -1 : 0));
        open();
        button("cmdPrintRN")->click();
        QVERIFY(pages() >= 3);
        QList<double> rows; // the rows of page 1, by their film name's position
        for (const Call& c : onPage(1))
            if (near(c.x, x + 9.5) && c.text.startsWith(QLatin1String("Film ")) && c.text != QLatin1String("Film Name"))
                rows << c.y;
        const int onFirst = int(rows.size());
        QVERIFY(onFirst > 10);
        // The line end after the last row of the page reaches the limit; the one before did not.
        RecordingPrinter measure;
        measure.setScaleMode(vbCentimeters);
        measure.setOrientation(landscape ? vbPRORLandscape : vbPRORPortrait);
        measure.setFontSize(10);
        const double bottom = measure.ScaleTop() + measure.ScaleHeight() - 1;
        QVERIFY(rows.last() + measure.TextHeight() >= bottom - 1e-4);
        QVERIFY(rows[onFirst - 2] + measure.TextHeight() < bottom - 1e-4);
        // The continuation header: no title, the date at 1, the page line at 1.4, headings at 1.8,
        // underlines at 2.2 and the next row at 2.3.
        QVERIFY(!text(QStringLiteral("Zantiv Video Library"), 2));
        QVERIFY(!text(kobu::FreewareNotice, 2));
        const QList<Call> p2 = onPage(2);
        QVERIFY(p2[0].text.startsWith(QLatin1String("Date:  ")));
        QNEAR(p2[0].x, x);
        QNEAR(p2[0].y, 1.0);
        QCOMPARE(p2[1].text, QStringLiteral("Page:  2"));
        QNEAR(p2[1].y, 1.4);
        QCOMPARE(p2[2].text, QStringLiteral("Indexed by Reference Number"));
        QNEAR(p2[2].y, 1.4);
        QCOMPARE(p2[3].text, QStringLiteral("Ref.No."));
        QNEAR(p2[3].y, 1.8);
        QCOMPARE(recorder->lines(2).size(), 5);
        QNEAR(recorder->lines(2)[0].x, underlineX);
        QNEAR(recorder->lines(2)[0].y, 2.2);
        QCOMPARE(p2[8].text, QString::number(onFirst + 1));
        QNEAR(p2[8].x, x);
        QNEAR(p2[8].y, 2.3);
        QCOMPARE(p2[8].orientation, landscape ? int(vbPRORLandscape) : int(vbPRORPortrait));

        // Now exactly as many films as fill the first page, in the next job, whose pages count from 1.
        db(QStringLiteral("DELETE FROM FILMREF WHERE REF_NUMBER > %1").arg(onFirst));
        recorder->clear();
        button("cmdPrintRN")->click();
        QCOMPARE(recorder->documents(), 2);
        QCOMPARE(pages(), 2);
        QVERIFY(text(QStringLiteral("Page:  1"), 1));
        QCOMPARE(onPage(2).size(), 3 + 5);
        QCOMPARE(onPage(2)[1].text, QStringLiteral("Page:  2"));
        QCOMPARE(recorder->lines(2).size(), 5);
    }

    // Every order with its subtitle and its confirmation; the In Out order puts the films that are in
    // first; the films-out rows carry "OUT", the short date and the borrower.
    void ordersAndSubtitles_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("film name") << "cmdPrintFN" << "Indexed by Film Name" << "A List Of Films By Order Of Film Name"
                                   << QStringList{"Alpha", "Bravo", "Charlie", "Delta"};
        QTest::newRow("reference number") << "cmdPrintRN" << "Indexed by Reference Number"
                                          << "A List Of Films By Order Of Reference Number"
                                          << QStringList{"Delta", "Bravo", "Alpha", "Charlie"};
        QTest::newRow("genre") << "cmdPrintGenre" << "Indexed by Genre" << "A List Of Films By Order Of Genre"
                               << QStringList{"Charlie", "Alpha", "Delta", "Bravo"};
        QTest::newRow("in out") << "cmdPrintIO" << "Indexed by In Out" << "A List Of Films By Order Of In-Out"
                                << QStringList{"Bravo", "Charlie", "Alpha", "Delta"};
        QTest::newRow("format") << "cmdPrintFormat" << "Indexed by Format" << "A List Of Films By Order Of Format"
                                << QStringList{"Bravo", "Delta", "Alpha", "Charlie"};
        QTest::newRow("films out") << "cmdPrintOut" << "Films Out indexed by Date"
                                   << "A List Of Films that are Out, by Order Of Date" << QStringList{"Delta", "Alpha"};
    }
    void ordersAndSubtitles() {
        QFETCH(QString, button);
        QFETCH(QString, subtitle);
        QFETCH(QString, box);
        QFETCH(QStringList, order);
        db(QStringLiteral(
            "INSERT INTO FILMREF (REF_NUMBER, F_NAME, V_FORMAT, F_TYPE, F_IO, F_OUT_DATE, BOR_NAME) VALUES "
            "(3,'Alpha','VHS','Drama',0,'2024-05-02','Ann'),"
            "(2,'Bravo','Blu-ray','Western',-1,'2020-01-01','Ben'),"
            "(4,'Charlie','VHS','Comedy',-1,NULL,NULL),"
            "(1,'Delta','DVD','Horror',0,'2023-12-31','Cid')"));
        open();
        this->button(qPrintable(button))->click();
        QCOMPARE(printedNames(), order);
        QVERIFY(text(subtitle));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text,
                 box + QStringLiteral("\r\nHas Been Sent To The Default Printer\r\nClick OK Button To Return."));
        QCOMPARE(boxes->last().flags, 64);
        QCOMPARE(boxes->last().title, QStringLiteral("Zantiv Video Library - Printing Services"));
        if (button == QLatin1String("cmdPrintOut")) {
            // Ref, "OUT", the date in the short form, the borrower, the name.
            const Call* borrower = text(QStringLiteral("Cid"));
            QVERIFY(borrower);
            QNEAR(borrower->x, 0.9 + 4.7);
            const QStringList row = {"1", "OUT", kobu::shortDate(QDate(2023, 12, 31)), "Cid", "Delta"};
            const double columns[] = {0, 1.4, 2.3, 4.7, 9.5};
            for (int i = 0; i < 5; ++i) {
                const Call* c = text(row[i]);
                QVERIFY2(c, qPrintable(row[i]));
                QNEAR(c->x, 0.9 + columns[i]);
                QNEAR(c->y, borrower->y);
            }
            QVERIFY(text(QStringLiteral("Borrower Name")));
        }
    }

    // Names, formats and genres that differ only in case sort together, each group by film name.
    void caseBlindOrders_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("film name") << "cmdPrintFN" << QStringList{"apple", "Banana", "banana split", "Cherry"};
        QTest::newRow("genre") << "cmdPrintGenre" << QStringList{"banana split", "apple", "Banana", "Cherry"};
        QTest::newRow("format") << "cmdPrintFormat" << QStringList{"apple", "banana split", "Banana", "Cherry"};
    }
    void caseBlindOrders() {
        QFETCH(QString, button);
        QFETCH(QStringList, order);
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, V_FORMAT, F_TYPE, F_IO) VALUES "
                          "(1,'Cherry','vhs','drama',-1),(2,'banana split','DVD','Comedy',-1),"
                          "(3,'apple','dvd','Drama',-1),(4,'Banana','Vhs','DRAMA',-1)"));
        open();
        this->button(qPrintable(button))->click();
        QCOMPARE(printedNames(), order);
    }

    // The reports' case-blind order is one and the same whatever the C library's locale (its case tables
    // differ: in tr_TR "I" is no capital "i"), and the same as the lists'.
    void sameOrderInEveryLocale_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("order");
        const QStringList byName{"Bright Canyon", "Hollow", "ice Age", "Iron Gate", "jade"};
        const QStringList grouped{"Bright Canyon", "ice Age", "Iron Gate", "Hollow", "jade"};
        for (const char* locale : {"C", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
            const QByteArray tag = QByteArray(locale).split('.').first();
            QTest::newRow(tag + " film name") << QByteArray(locale) << "cmdPrintFN" << byName;
            QTest::newRow(tag + " genre") << QByteArray(locale) << "cmdPrintGenre" << grouped;
            QTest::newRow(tag + " format") << QByteArray(locale) << "cmdPrintFormat" << grouped;
        }
    }
    void sameOrderInEveryLocale() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, button);
        QFETCH(QStringList, order);
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, locale.constData())) QSKIP("locale not installed (scripts/install-deps.sh makes it)");
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, V_FORMAT, F_TYPE, F_IO) VALUES "
                          "(1,'Iron Gate','DVD','Drama',-1),(2,'Bright Canyon','dvd','drama',-1),(3,'ice Age','DVD','DRAMA',-1),"
                          "(4,'Hollow','Iso','Indie',-1),(5,'jade','iso','indie',-1)"));
        open();
        this->button(qPrintable(button))->click();
        const QStringList printed = printedNames();
        std::setlocale(LC_ALL, saved.c_str());
        QCOMPARE(printed, order);
    }

    // A yes/no stored as text reads as what it says: printed "IN" or "OUT", sorted with its kind, and a
    // film told "no" is in the films-out report.
    void inOutStoredAsText() {
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, V_FORMAT, F_TYPE, F_IO, F_OUT_DATE, BOR_NAME) VALUES "
                          "(1,'Told No','DVD','Drama','no','2022-02-02','Dee'),(2,'Told Yes','DVD','Drama','yes',NULL,NULL),"
                          "(3,'Plain Out','DVD','Drama',0,'2023-03-03','Eve')"));
        open();
        button("cmdPrintIO")->click();
        QCOMPARE(printedNames(), (QStringList{"Told Yes", "Plain Out", "Told No"}));
        QVERIFY(text(QStringLiteral("IN")));
        recorder->clear();
        button("cmdPrintOut")->click();
        QCOMPARE(printedNames(), (QStringList{"Told No", "Plain Out"}));
    }

    // Where daylight saving starts at midnight, on that day: the header's date and a film's out date of
    // that day are the day.
    void dayWithoutMidnight_data() { addDaysWithoutMidnight(); }
    void dayWithoutMidnight() {
        const ZoneClock clock; // this row's zone and day
        QVERIFY(!clock.midnightExists());
        const QDate day = clock.day();
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, V_FORMAT, F_TYPE, F_IO, F_OUT_DATE, BOR_NAME) "
                          "VALUES (1,'Lent Today','DVD','Drama',0,'%1','Dee')")
               .arg(day.toString(Qt::ISODate)));
        open();
        button("cmdPrintOut")->click();
        QCOMPARE(printedNames(), QStringList{"Lent Today"});
        QVERIFY(text(kobu::shortDate(day)));
        const QList<Call> page = onPage(1);
        QVERIFY(std::any_of(page.begin(), page.end(), [&](const Call& c) {
            return c.text.startsWith(QStringLiteral("Date:  ") + kobu::shortDate(day) + QStringLiteral("  Time:  "));
        }));
    }

    // A yes/no stored as text means the same in every region: "0,5" is no yes/no (printed "OUT", in no
    // films-out report) and "۱" is yes, in C, de_DE and fa_IR alike.
    void inOutTextReadAlikeInEveryRegion_data() {
        QTest::addColumn<QLocale>("region");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("de_DE") << QLocale("de_DE");
        QTest::newRow("fa_IR") << QLocale("fa_IR");
    }
    void inOutTextReadAlikeInEveryRegion() {
        QFETCH(QLocale, region);
        const RegionGuard guard(region);
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, V_FORMAT, F_TYPE, F_IO, F_OUT_DATE, BOR_NAME) VALUES "
                          "(1,'Half','DVD','Drama','0,5','2022-02-02','Dee'),(2,'Persian One','DVD','Drama','۱',NULL,NULL),"
                          "(3,'Arabic Zero','DVD','Drama','٠','2023-03-03','Eve')"));
        open();
        button("cmdPrintIO")->click();
        QCOMPARE(printedNames(), (QStringList{"Half", "Persian One", "Arabic Zero"})); // Null, yes, no
        QCOMPARE(printedNames(3), (QStringList{"OUT", "IN", "OUT"}));
        recorder->clear();
        button("cmdPrintOut")->click();
        QCOMPARE(printedNames(), QStringList{"Arabic Zero"});
        QCOMPARE(db(QStringLiteral("SELECT group_concat(F_IO, '|') FROM FILMREF")), QStringLiteral("0,5|۱|٠"));
    }

    // A film with an empty F_IO: "OUT" on the all-films report, left out of the films-out report.
    void nullInOut() {
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, V_FORMAT, F_TYPE, F_IO, F_OUT_DATE, BOR_NAME) "
                          "VALUES (7,'Nobody Knows','DVD','Drama',NULL,'2022-02-02','Dee')"));
        open();
        button("cmdPrintFN")->click();
        std::optional<Call> io;
        for (const Call& c : onPage(1))
            if (near(c.x, 0.9 + 1.4) && near(c.y, 3.6)) io = c;
        QVERIFY(io);
        QCOMPARE(io->text, QStringLiteral("OUT"));
        recorder->clear();
        button("cmdPrintOut")->click();
        QVERIFY(!text(QStringLiteral("Nobody Knows")));
        QVERIFY(text(QStringLiteral("Films Out indexed by Date")));
        // The films-out report keeps the earlier order name for the next all-films report.
        recorder->clear();
        button("cmdPrintIO")->click();
        QVERIFY(text(QStringLiteral("Indexed by In Out")));
    }

    // Each switch is stored at once; two switches leave everything as it was; the next load reads it.
    void orientationSwitch() {
        open();
        QCOMPARE(orientationText(), QStringLiteral("Printer Paper Orientation Set To Portrait"));
        button("cmdPrintOrient")->click();
        QCOMPARE(orientationText(), QStringLiteral("Printer Paper Orientation Set To Landscape"));
        QCOMPARE(db(QStringLiteral("SELECT P_ORIENT FROM Settings")).trimmed(), QStringLiteral("-1"));
        button("cmdPrintFN")->click();
        QCOMPARE(recorder->texts().first().orientation, int(vbPRORLandscape));
        button("cmdPrintOrient")->click();
        QCOMPARE(orientationText(), QStringLiteral("Printer Paper Orientation Set To Portrait"));
        QCOMPARE(db(QStringLiteral("SELECT P_ORIENT FROM Settings")).trimmed(), QStringLiteral("0"));
        button("cmdPrintOrient")->click();
        QCOMPARE(boxes->count(), 1); // only the report's confirmation

        // Closing with the close box writes the geometry through the screen's own recordset.
        screen->Move(600, 300, 9600, 7500);
        const QString height = QString::number(double(screen->Height()));
        screen->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmPrintServ")));
        QCOMPARE(db(QStringLiteral("SELECT P_ORIENT, USER_H FROM Settings")).trimmed().replace(QStringLiteral(".0"), QString()),
                 QStringLiteral("-1|") + height);
        ZantivGlobals::ResetForTests();
        open();
        QCOMPARE(orientationText(), QStringLiteral("Printer Paper Orientation Set To Landscape"));
        QVERIFY(QTest::qWaitForWindowActive(screen));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button("cmdReturnFR")));
    }

    // A database without its Settings row (copied from elsewhere) opens the screen in portrait at the default
    // geometry; the switch adds the row, and the unload writes the geometry into that one row.
    void missingSettingsRow() {
        db(QStringLiteral("DELETE FROM Settings"));
        EndRecorder end;
        open();
        QCOMPARE(orientationText(), QStringLiteral("Printer Paper Orientation Set To Portrait"));
        button("cmdPrintOrient")->click();
        QCOMPARE(orientationText(), QStringLiteral("Printer Paper Orientation Set To Landscape"));
        QCOMPARE(db(QStringLiteral("SELECT P_ORIENT FROM Settings")).trimmed(), QStringLiteral("-1"));
        const QString height = QString::number(double(screen->Height()));
        screen->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!end.ended());
        QCOMPARE(db(QStringLiteral("SELECT P_ORIENT, USER_H FROM Settings")).trimmed().replace(QStringLiteral(".0"), QString()),
                 QStringLiteral("-1|") + height);
    }

    // The Settings table never gets a second row. Without a row, the Film Reference screen's unload adds it
    // after the printing screen has opened its own set on the still empty table; the switches, the return
    // and Exit then all write into that one row, and the next run reads the chosen orientation. A file that
    // already holds two rows (left by an earlier version) is read and written on its first row only.
    void oneSettingsRowThroughSwitchReturnAndExit_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("switches");
        QTest::addColumn<QString>("orientation"); // P_ORIENT of the first row afterwards
        QTest::addColumn<QString>("otherRows");   // the rows after the first, as they must stay
        QTest::newRow("no row, no switch") << "DELETE FROM Settings" << 0 << "0" << "";
        QTest::newRow("no row, one switch") << "DELETE FROM Settings" << 1 << "-1" << "";
        QTest::newRow("no row, two switches") << "DELETE FROM Settings" << 2 << "0" << "";
        QTest::newRow("two rows, one switch")
            << "DELETE FROM Settings; INSERT INTO Settings VALUES (6975, 1500, 1200, 9495, 0);"
               "INSERT INTO Settings VALUES (7000, 200, 300, 9600, -1)"
            << 1 << "-1" << "-1|7000|200|300|9600";
    }
    void oneSettingsRowThroughSwitchReturnAndExit() {
        QFETCH(QString, setup);
        QFETCH(int, switches);
        QFETCH(QString, orientation);
        QFETCH(QString, otherRows);
        films(2);
        db(setup);
        const bool landscape = orientation == QLatin1String("-1");
        EndRecorder end;
        kobu::screens::show(QStringLiteral("frmFilmRef"));
        kobu::screens::loaded(QStringLiteral("frmFilmRef"))->findChild<CommandButton*>(QStringLiteral("cmdPrintServ"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screen = kobu::screens::loaded(QStringLiteral("frmPrintServ"));
        QVERIFY(screen);
        QCOMPARE(orientationText(), QStringLiteral("Printer Paper Orientation Set To Portrait"));
        for (int i = 0; i < switches; ++i) button("cmdPrintOrient")->click();
        button("cmdReturnFR")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* filmRef = static_cast<Form*>(kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        QVERIFY(filmRef);
        filmRef->Move(450, 300, 9900, 7200);
        const QString geometry = geometryOf(*filmRef);
        QVERIFY(end.runs([&] { filmRef->menuItem(QStringLiteral("mnuExiteItem"))->trigger(); }));
        QStringList rows{orientation + u'|' + geometry};
        if (!otherRows.isEmpty()) rows << otherRows;
        QCOMPARE(db(QStringLiteral("SELECT P_ORIENT || '|' || USER_H || '|' || USER_L || '|' || USER_T || '|' || USER_W "
                                   "FROM Settings ORDER BY rowid"))
                     .replace(QStringLiteral(".0"), QString()),
                 rows.join(u'\n'));

        delete filmRef; // the program has ended
        ZantivGlobals::ResetForTests();
        open();
        QCOMPARE(orientationText(), landscape ? QStringLiteral("Printer Paper Orientation Set To Landscape")
                                              : QStringLiteral("Printer Paper Orientation Set To Portrait"));
    }

    // The Film Print button opens the screen; its return button leads back, and its unload writes the
    // window's geometry into the Settings row.
    void roundTripFromFilmReference() {
        films(2);
        kobu::screens::show(QStringLiteral("frmFilmRef"));
        kobu::screens::loaded(QStringLiteral("frmFilmRef"))->findChild<CommandButton*>(QStringLiteral("cmdPrintServ"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screen = kobu::screens::loaded(QStringLiteral("frmPrintServ"));
        QVERIFY(screen);
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        QCOMPARE(ZantivGlobals::MessageTitle, QStringLiteral("Zantiv Video Library - Printing Services"));
        screen->Move(500, 400, 9800, 7700);
        const QString expected = geometryOf(*screen);
        button("cmdReturnFR")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmPrintServ")));
        QCOMPARE(folder->geometryRow(), expected);
        QCOMPARE(boxes->count(), 0);
    }

    // The system printer writes the PDF that $KOBU_PRINT_PDF names, on A4 pages turned as the screen's
    // orientation says; its text reads back in order.
    void pdfFromTheSystemPrinter_data() {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("pageSize");
        QTest::addColumn<int>("pages");
        QTest::newRow("portrait") << false << "595 x 842 pts (A4)" << 2;
        QTest::newRow("landscape") << true << "842 x 595 pts (A4)" << 3;
    }
    void pdfFromTheSystemPrinter() {
        QFETCH(bool, landscape);
        QFETCH(QString, pageSize);
        QFETCH(int, pages);
        db(QStringLiteral("UPDATE Settings SET P_ORIENT = %1").arg(landscape ? -1 : 0));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("report.pdf"));
        qputenv("KOBU_PRINT_PDF", pdf.toUtf8());
        installPrinter(nullptr);
        films(80);
        db(QStringLiteral("UPDATE FILMREF SET F_NAME = 'Long Name ' || F_NAME WHERE REF_NUMBER = 80"));
        open();
        QCOMPARE(get<Label>(QStringLiteral("Label1"))->Caption(),
                 QStringLiteral("All Print Outs Will Be Saved In The PDF File ") + pdf);
        button("cmdPrintFN")->click();
        qunsetenv("KOBU_PRINT_PDF");
        QVERIFY(QFileInfo::exists(pdf));
        QCOMPARE(boxes->last().text, joinLines({"A List Of Films By Order Of Film Name", "Has Been Saved As The PDF File",
                                                pdf, "Click OK Button To Return."}));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished());
        const QString textOut = QString::fromUtf8(p.readAllStandardOutput());
        const QStringList expected = {"Zantiv Video Library", kobu::FreewareNotice, "Date:", "Page: 1",
                                      "Indexed by Film Name", "Ref.No.", "Film Name", "Film 001", "Film 002",
                                      "Page: 2", "Film 079", "Long Name Film 080"};
        QString flattened = textOut;
        flattened.replace(QRegularExpression(QStringLiteral("[ ]+")), QStringLiteral(" "));
        qsizetype at = 0;
        for (const QString& e : expected) {
            const qsizetype found = flattened.indexOf(QString(e).replace(QRegularExpression(QStringLiteral("[ ]+")), QStringLiteral(" ")), at);
            QVERIFY2(found >= 0, qPrintable(e + QStringLiteral(" not found in order in:\n") + textOut));
            at = found;
        }
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished());
        const QString meta = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(pages))), qPrintable(meta));
        QVERIFY2(meta.contains(QRegularExpression(QStringLiteral("Page size:\\s+") + QRegularExpression::escape(pageSize))), qPrintable(meta));
    }

    // A report the system printer could not write whole is the printer error, not a confirmation.
    void reportThatCannotBeWritten() {
        qputenv("KOBU_PRINT_PDF", "/dev/full");
        installPrinter(nullptr);
        films(80);
        EndRecorder end;
        open();
        button("cmdPrintFN")->click();
        qunsetenv("KOBU_PRINT_PDF");
        QVERIFY(end.ended());
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().text, QStringLiteral("Run-time error '482':\r\n\r\nPrinter error"));
        QCOMPARE(boxes->last().flags, int(vbCritical));
    }
};

QTEST_MAIN(PrintServTest)
#include "test_printserv.moc"
