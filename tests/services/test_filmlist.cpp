// The film listing screen: its five columns, the rows in table order with their in/out and date texts,
// the way in from Film Reference and the geometry write on the way out.
#include "core/globals.h"
#include "core/screens.h"
#include "lending/register.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/listview.h"
#include "services/frmFilmList.h"
#include "services/register.h"
#include "support/screentest.h"

#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QtTest>

using namespace testing;
using namespace platform;

class FilmListTest : public ScreenTest<> {
    Q_OBJECT

    Form* open() {
        openScreen(QStringLiteral("frmFilmList"));
        return screen;
    }
    ListView* list(Form* f) { return f->findChild<ListView*>(QStringLiteral("ListView1")); }
    QStringList row(ListView* l, int r) {
        QStringList cells;
        for (int c = 0; c < 5; ++c) cells << l->itemText(r, c);
        return cells;
    }
    // Whether the list shows the text of that cell whole: the item delegate elides a text wider than the
    // cell less a margin on either side.
    static bool shownWhole(ListView* l, int r, int c) {
        const QString text = l->model()->index(r, c).data().toString();
        const int margin = l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1;
        return l->fontMetrics().horizontalAdvance(text) <= l->columnWidth(c) - 2 * margin;
    }

  private slots:
    void init() {
        startScreens({kobu::lending::registerScreens, kobu::services::registerScreens}, {.endRecorder = false});
    }
    void cleanup() { stopScreens({"frmFilmList", "frmFilmRef"}); }

    void emptyTableShowsTheHeadersOnly() {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        Form* f = open();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Zantiv Video Library - Film Listing"));
        QCOMPARE(ZantivGlobals::MessageTitle, QStringLiteral("Zantiv Video Library - Film Listing"));
        ListView* l = list(f);
        scaleClientArea(1); // the designed size, where the columns have their designed widths
        const QStringList titles = {"Film Name", "In/Out", "Out Date", "Film Genre", "Format"};
        const double widths[] = {4300, 590, 1600, 2100, 1050};
        QCOMPARE(l->columnHeaderCount(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(l->columnHeaderText(i), titles[i]);
            QVERIFY(qAbs(l->columnHeaderWidth(i) - widths[i]) <= Screen::TwipsPerPixelX());
        }
        QCOMPARE(l->itemCount(), 0);
        QCOMPARE(Screen::MousePointer(), int(Screen::vbDefault));
        QVERIFY(QTest::qWaitForWindowActive(f));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(l));
        QCOMPARE(boxes->count(), 0);
    }

    void rowsInTableOrderWithTheirTexts() {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        db(QStringLiteral(
            "INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_TYPE, V_FORMAT, F_IO, F_OUT_DATE) VALUES"
            "(3,'zulu','Drama','DVD',-1,'2021-03-04'),"  // lent and returned: in, no date shown
            "(1,'Alpha','Comedy','VHS',0,'2022-11-05'),"  // out
            "(2,'mike','Horror','DVD',NULL,'2023-01-31'),"  // an empty F_IO counts as out
            "(4,'oscar','Drama','VHS','no','2023-02-01')")); // a yes/no stored as text: what it says
        ListView* l = list(open());
        QCOMPARE(l->itemCount(), 4);
        const QLocale locale = QLocale::system();
        QCOMPARE(row(l, 0), QStringList({"zulu", "IN", "", "Drama", "DVD"}));
        QCOMPARE(row(l, 1), QStringList({"Alpha", "OUT", locale.toString(QDate(2022, 11, 5), QLocale::LongFormat),
                                         "Comedy", "VHS"}));
        QCOMPARE(row(l, 2), QStringList({"mike", "OUT", locale.toString(QDate(2023, 1, 31), QLocale::LongFormat),
                                         "Horror", "DVD"}));
        QCOMPARE(row(l, 3), QStringList({"oscar", "OUT", locale.toString(QDate(2023, 2, 1), QLocale::LongFormat),
                                         "Drama", "VHS"}));
    }

    // The columns follow the list's width: at any size each is its designed width times the factor the
    // window was scaled by, and a text the list shows whole at the designed size it shows whole when larger.
    void columnsFollowTheWindow_data() {
        QTest::addColumn<double>("factor");
        QTest::newRow("twice") << 2.0;
        QTest::newRow("0.6") << 0.6;
        QTest::newRow("back to the design") << 1.0;
    }
    void columnsFollowTheWindow() {
        QFETCH(double, factor);
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_TYPE, V_FORMAT, F_IO, F_OUT_DATE) VALUES"
                          "(1,'The Burning Frontier','Science Fiction','S-VHS',0,'2002-03-14'),"
                          "(2,'Quiet Meadow','Documentary','Blu-ray',-1,NULL)"));
        Form* f = open();
        ListView* l = list(f);
        const double widths[] = {4300, 590, 1600, 2100, 1050};
        QList<QList<bool>> wholeAtDesign(2, QList<bool>(5));
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 5; ++c) wholeAtDesign[r][c] = shownWhole(l, r, c);
        for (int c : {1, 3, 4}) QVERIFY(wholeAtDesign[0][c]); // "OUT", "Science Fiction", "S-VHS"

        scaleClientArea(factor);
        for (int c = 0; c < 5; ++c) {
            const int expected = platform::twipsToPixelsX(widths[c] * factor);
            QVERIFY2(qAbs(l->columnWidth(c) - expected) <= 2,
                     qPrintable(QStringLiteral("column %1: %2 px, expected %3").arg(c).arg(l->columnWidth(c)).arg(expected)));
        }
        if (factor > 1)
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 5; ++c)
                    if (wholeAtDesign[r][c]) QVERIFY2(shownWhole(l, r, c), qPrintable(l->itemText(r, c)));

        // A column the user drags wider keeps its share of the list when the window changes again.
        l->header()->resizeSection(3, l->columnWidth(3) * 2);
        const double share = double(l->columnWidth(3)) / l->width();
        scaleClientArea(factor * 1.5);
        QVERIFY(qAbs(double(l->columnWidth(3)) / l->width() - share) < 0.01);
    }

    // A text holding line ends or tabs (a row written by another program) is shown on one line; the row
    // keeps it as it is.
    void controlCharactersShowAsBlanks() {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        db(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_TYPE, V_FORMAT, F_IO) VALUES"
                          "(1,'Alien' || char(13,10) || 'Director''s Cut','Horror' || char(9) || 'Classic','DVD',-1)"));
        ListView* l = list(open());
        QCOMPARE(l->itemText(0, 0), QStringLiteral("Alien\r\nDirector's Cut"));
        const auto* shown = qobject_cast<QStyledItemDelegate*>(l->itemDelegate());
        QVERIFY(shown);
        QCOMPARE(shown->displayText(l->model()->index(0, 0).data(), QLocale()), QStringLiteral("Alien  Director's Cut"));
        QCOMPARE(shown->displayText(l->model()->index(0, 3).data(), QLocale()), QStringLiteral("Horror Classic"));
    }

    // Where daylight saving starts at midnight, a film lent on that day shows the day in its long form.
    void lentOnADayWithoutMidnight_data() { addDaysWithoutMidnight(); }
    void lentOnADayWithoutMidnight() {
        const ZoneClock clock; // this row's zone and day
        QVERIFY(!clock.midnightExists());
        const QDate day = clock.day();
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        const QString name = db(QStringLiteral("SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = 1"));
        kobu::screens::show(QStringLiteral("frmFilmRef"));
        Form* ref = kobu::screens::loaded(QStringLiteral("frmFilmRef"));
        QVERIFY(ref);
        QVERIFY(clickListEntry(ref->findChild<ListBox*>(QStringLiteral("List1")), name));
        ref->findChild<CommandButton*>(QStringLiteral("cmdOUT"))->click();
        boxes->answer(vbYes);
        auto* borrowers = ref->findChild<ComboBox*>(QStringLiteral("Combo1"));
        const int picked = borrowers->findText(db(QStringLiteral("SELECT BOR_NAME FROM BORR WHERE BOR_NUMBER = 5")));
        QVERIFY(picked >= 0);
        borrowers->setCurrentIndex(picked);
        emit borrowers->activated(picked);
        QCOMPARE(db(QStringLiteral("SELECT F_OUT_DATE FROM FILMREF WHERE REF_NUMBER = 1")), day.toString(Qt::ISODate));
        ref->findChild<CommandButton*>(QStringLiteral("cmdFilmList"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form* f = kobu::screens::loaded(QStringLiteral("frmFilmList"));
        QVERIFY(f);
        const QList<QStringList> rows = [&] {
            QList<QStringList> all;
            for (int r = 0; r < list(f)->itemCount(); ++r) all << row(list(f), r);
            return all;
        }();
        const auto lent = std::find_if(rows.begin(), rows.end(), [&](const QStringList& r) { return r[0] == name; });
        QVERIFY(lent != rows.end());
        QCOMPARE(lent->mid(1, 2), QStringList({"OUT", QLocale::system().toString(day, QLocale::LongFormat)}));
    }

    // The Film List button opens the listing with the sample's 250 films; its button leads back and
    // the unload writes the window's geometry into the Settings row.
    void roundTripFromFilmReference() {
        folder->writeSample(QStringLiteral("kobu.mdb"));
        kobu::screens::show(QStringLiteral("frmFilmRef"));
        Form* ref = kobu::screens::loaded(QStringLiteral("frmFilmRef"));
        QVERIFY(ref);
        ref->findChild<CommandButton*>(QStringLiteral("cmdFilmList"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form* f = kobu::screens::loaded(QStringLiteral("frmFilmList"));
        QVERIFY(f);
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        QCOMPARE(list(f)->itemCount(), 250);
        QCOMPARE(db(QStringLiteral("SELECT COUNT(*) FROM FILMREF")).trimmed(), QStringLiteral("250"));
        QCOMPARE(list(f)->itemText(0, 0), db(QStringLiteral("SELECT F_NAME FROM FILMREF ORDER BY rowid LIMIT 1")).trimmed());

        f->Move(300, 450, 9900, 7800);
        const QString expected = geometryOf(*f);
        f->findChild<CommandButton*>(QStringLiteral("cmdFilmRef"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmFilmList")));
        QCOMPARE(folder->geometryRow(), expected);
    }
};

QTEST_MAIN(FilmListTest)
#include "test_filmlist.moc"
