// Dates as the boxes show them and as they are read back, in several regions.
#include "platform/dates.h"
#include "support/fixtures.h"

#include <QTest>
#include <optional>

using platform::DateAndTime;
// Registering DateAndTime as a metatype lets it serve as a QTest data column type, which
// readStrictly_data and QFETCH in readStrictly require.
Q_DECLARE_METATYPE(DateAndTime)
using platform::parseDateText;
using platform::shortDateFormat;
using platform::shortDateText;

// Each private slot runs as a test case, and a slot named X_data feeds rows to the slot X, which
// reads them back with QFETCH by column name.
class TestDates : public QObject {
    Q_OBJECT

  private slots:
    void shownInTheRegionsNumericForm_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("lateAugust");   // 31 August 2002
        QTest::addColumn<QString>("earlyJanuary"); // 5 January 2002
        // In the C locale the short form is year-month-day with month and day padded to two
        // digits.
        QTest::newRow("C") << QLocale::c() << "yyyy-MM-dd"
                           << "2002-08-31"
                           << "2002-01-05";
        // The en_US form pads neither month nor day, while en_GB and de_DE pad both to two digits.
        QTest::newRow("en_US") << QLocale("en_US") << "M/d/yyyy"
                               << "8/31/2002"
                               << "1/5/2002";
        QTest::newRow("en_GB") << QLocale("en_GB") << "dd/MM/yyyy"
                               << "31/08/2002"
                               << "05/01/2002";
        QTest::newRow("de_DE") << QLocale("de_DE") << "dd.MM.yyyy"
                               << "31.08.2002"
                               << "05.01.2002";
    }
    // Checks the region's format string and two sample renderings, then that the text reads back
    // as the same day; the days include a non-leap February end and days on both sides of 2000.
    void shownInTheRegionsNumericForm() {
        QFETCH(QLocale, locale);
        QFETCH(QString, format);
        QFETCH(QString, lateAugust);
        QFETCH(QString, earlyJanuary);
        QCOMPARE(shortDateFormat(locale), format);
        QCOMPARE(shortDateText(QDate(2002, 8, 31), locale), lateAugust);
        QCOMPARE(shortDateText(QDate(2002, 1, 5), locale), earlyJanuary);
        // An invalid QDate is shown as an empty string, with no placeholder text.
        QCOMPARE(shortDateText(QDate(), locale), QString());
        // What a box shows reads back as the same day, at midnight.
        for (const QDate& day :
             {QDate(2002, 8, 31), QDate(2002, 1, 5), QDate(1999, 12, 31), QDate(2029, 2, 28)})
            QVERIFY(parseDateText(shortDateText(day, locale), locale) == DateAndTime{day});
    }

    void readStrictly_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        // A refused row carries a DateAndTime whose day is invalid, and readStrictly takes that to
        // mean the parse must return no value at all.
        QTest::addColumn<DateAndTime>("read"); // an invalid day: refused
        const DateAndTime lateAugust{QDate(2002, 8, 31)};
        const DateAndTime refused{QDate()};
        // Blanks around the text are accepted, while text after the date is refused (see the en_GB
        // trailing-text row).
        QTest::newRow("C, ISO with blanks around") << QLocale::c() << " 2002-08-31 " << lateAugust;
        // A time after the date fills DateAndTime's time, and rows without one expect whatever
        // time DateAndTime{day} holds, since readStrictly compares the time too.
        QTest::newRow("C, ISO with a time")
            << QLocale::c() << "2002-08-31 10:15" << DateAndTime{QDate(2002, 8, 31), QTime(10, 15)};
        QTest::newRow("C, the region's own form") << QLocale::c() << "31 Aug 2002" << lateAugust;
        QTest::newRow("C, no such day") << QLocale::c() << "2002-02-31" << refused;
        QTest::newRow("en_US, leading zeros") << QLocale("en_US") << "08/31/2002" << lateAugust;
        // In en_US, "02" reads as 2002 and "95" as 1995, so two-digit years near the present fall
        // in this century and "95" falls in the last.
        QTest::newRow("en_US, two-digit year") << QLocale("en_US") << "8/31/02" << lateAugust;
        QTest::newRow("en_US, two-digit year of the last century")
            << QLocale("en_US") << "12/31/95" << DateAndTime{QDate(1995, 12, 31)};
        QTest::newRow("en_US, long form") << QLocale("en_US") << "Saturday, August 31, 2002" << lateAugust;
        QTest::newRow("en_US, ISO") << QLocale("en_US") << "2002-08-31" << lateAugust;
        // en_US reads the month first, so 31 in the month place is refused rather than read with
        // day and month swapped.
        QTest::newRow("en_US, day and month swapped") << QLocale("en_US") << "31/8/2002" << refused;
        QTest::newRow("en_GB, no leading zeros") << QLocale("en_GB") << "31/8/2002" << lateAugust;
        QTest::newRow("en_GB, 31 February") << QLocale("en_GB") << "31/02/2002" << refused;
        QTest::newRow("en_GB, 29 February of a leap year")
            << QLocale("en_GB") << "29/02/2004" << DateAndTime{QDate(2004, 2, 29)};
        QTest::newRow("en_GB, 29 February of another year") << QLocale("en_GB") << "29/02/2003" << refused;
        QTest::newRow("en_GB, month 13") << QLocale("en_GB") << "01/13/2002" << refused;
        // The same two-digit year that de_DE accepts (row 80) is refused in en_GB, so whether such
        // a year is read depends on the region.
        QTest::newRow("en_GB, two-digit year")
            << QLocale("en_GB") << "31/08/02" << refused; // no such form there
        QTest::newRow("en_GB, trailing text") << QLocale("en_GB") << "31/08/2002x" << refused;
        QTest::newRow("de_DE") << QLocale("de_DE") << "31.8.2002" << lateAugust;
        QTest::newRow("de_DE, two-digit year") << QLocale("de_DE") << "31.08.02" << lateAugust;
        QTest::newRow("de_DE, 31 February") << QLocale("de_DE") << "31.02.2002" << refused;
        // A region reads its own numeric order and ISO, not another region's slash form.
        QTest::newRow("de_DE, another region's form") << QLocale("de_DE") << "8/31/2002" << refused;
        const DateAndTime firstMarch{QDate(1996, 3, 1)};
        // ar_EG and ar_SA show their dates with right-to-left marks; typed without them, in ASCII digits
        // or the region's own, they are the same day.
        QTest::newRow("ar_EG, as shown") << QLocale("ar_EG") << "١‏/٣‏/١٩٩٦" << firstMarch;
        QTest::newRow("ar_EG, ASCII digits") << QLocale("ar_EG") << "1/3/1996" << firstMarch;
        QTest::newRow("ar_EG, leading zeros") << QLocale("ar_EG") << "01/03/1996" << firstMarch;
        QTest::newRow("ar_EG, own digits") << QLocale("ar_EG") << "١/٣/١٩٩٦" << firstMarch;
        QTest::newRow("ar_SA, ASCII digits") << QLocale("ar_SA") << "1/3/1996" << firstMarch;
        QTest::newRow("ar_EG, no such day") << QLocale("ar_EG") << "31/2/1996" << refused;
        // The fa_IR form puts the year first.
        QTest::newRow("fa_IR, own digits") << QLocale("fa_IR") << "۱۹۹۶/۳/۱" << firstMarch;
        // Letters, empty text and blanks are all refused, so no default day is ever read.
        QTest::newRow("letters") << QLocale("en_GB") << "abc" << refused;
        QTest::newRow("empty") << QLocale("en_GB") << "" << refused;
        QTest::newRow("blanks") << QLocale("en_GB") << "   " << refused;
    }
    // What a box shows in a region of another script reads back as the same day (Adlam and Chakma
    // write digits beyond U+FFFF).
    void shownInOtherScriptsReadsBack() {
        // QVERIFY2 prints the rendered text on failure, so the exact string that failed to read
        // back is visible.
        for (const char* name : {"fa_IR", "ar_EG", "ar_SA", "bn_BD", "mr_IN", "my_MM", "hi_IN", "ff_Adlm_BF", "ccp_BD"}) {
            const QLocale locale(QString::fromLatin1(name));
            for (const QDate& day : {QDate(1996, 3, 1), QDate(2002, 12, 31)})
                QVERIFY2(parseDateText(shortDateText(day, locale), locale) == DateAndTime{day},
                         qPrintable(shortDateText(day, locale)));
        }
    }

    // Where daylight saving starts at midnight, that day is still a day: today's date is it, a text
    // that names it reads as it (at 00:00, which the local clock skips), and it is not later than today.
    void dayWithoutMidnight_data() { testing::addDaysWithoutMidnight(); }
    void dayWithoutMidnight() {
        const testing::ZoneClock clock; // this row's zone and day
        // This is a precondition: on a day whose midnight exists, the checks below would not test
        // the skipped 00:00.
        QVERIFY(!clock.midnightExists());
        const QDate day = clock.day();
        // today() must give this day even though its local clock starts after 00:00.
        QCOMPARE(platform::today(), day);
        for (const char* name : {"C", "ar_EG", "pt_BR", "fa_IR", "es_CL"}) {
            const QLocale locale(QString::fromLatin1(name));
            // Both the ISO text and the region's own short text must read as the day at the
            // default time.
            for (const QString& text : {day.toString(Qt::ISODate), shortDateText(day, locale)}) {
                const std::optional<DateAndTime> read = parseDateText(text, locale);
                QVERIFY2(read && *read == DateAndTime{day}, qPrintable(text));
                // QVERIFY2 returns from the test on failure, so read is known to hold a value
                // before it is dereferenced here.
                QVERIFY(!platform::isLaterThanToday(*read));
            }
        }
        // The boundary is today's 00:00 itself. The day at 00:00 is not later than today, but the
        // same day at 00:00:01 is, and the day before at 23:59 is not.
        QVERIFY(platform::isLaterThanToday(DateAndTime{day, QTime(0, 0, 1)}));
        QVERIFY(platform::isLaterThanToday(DateAndTime{day.addDays(1)}));
        QVERIFY(!platform::isLaterThanToday(DateAndTime{day.addDays(-1), QTime(23, 59)}));
    }

    void readStrictly() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(DateAndTime, read);
        const std::optional<DateAndTime> got = parseDateText(text, locale);
        // An invalid expected day means the row must be refused, and the failure message shows any
        // day wrongly read, in ISO form.
        if (!read.day.isValid()) {
            QVERIFY2(!got, qPrintable(got ? got->day.toString(Qt::ISODate) : QString()));
        } else {
            QVERIFY(got.has_value());
            // Comparing day and time separately makes a failure show which of the two differs.
            QCOMPARE(got->day, read.day);
            QCOMPARE(got->time, read.time);
        }
    }
};

// The tests run without a GUI application, and the generated .moc included below supplies the
// Q_OBJECT code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(TestDates)
#include "test_dates.moc"
