// How values are shown and how names are quoted in criteria.
#include "core/formats.h"

#include <QLocale>
#include <QtTest>

// Data-driven checks of formatCost, costFromText, trimBlanks, nameCriterion and shortDate. Every
// test that changes the default QLocale restores the saved one before its comparisons, so a
// failing row never leaves a foreign region behind for the rows after it.
class FormatsTest : public QObject {
    Q_OBJECT

  private slots:
    // Expected texts use ',' and '.' only as placeholders; cost() swaps them for the running
    // region's group separator and decimal point, so this table holds whatever locale the machine
    // runs in.
    void cost_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown"); // "," and "." stand for the region's separators
        QTest::newRow("zero") << QVariant(0.0) << "0.00";
        // A null value is shown exactly as zero is, not as an empty text.
        QTest::newRow("null") << QVariant() << "0.00";
        QTest::newRow("cents") << QVariant(0.5) << "0.50";
        QTest::newRow("thousands") << QVariant(1234.5) << "1,234.50";
        QTest::newRow("millions") << QVariant(1234567.891) << "1,234,567.89";
        // 999.996 rounds to 1000.00, so a group separator appears only after rounding.
        QTest::newRow("rounded up") << QVariant(999.996) << "1,000.00";
        QTest::newRow("negative") << QVariant(-1500.25) << "-1,500.25";
        // Text that reads as a number is formatted like the number, padded to two decimal places.
        QTest::newRow("text from the engine") << QVariant(QStringLiteral("12.5")) << "12.50";
        // The half-cent tie goes away from zero: -0.125 gives -0.13, not the even -0.12.
        QTest::newRow("half a cent away from zero") << QVariant(-0.125) << "-0.13";
        // -0.001 rounds to zero and is shown without a minus sign.
        QTest::newRow("negative rounding to zero") << QVariant(-0.001) << "0.00";
        QTest::newRow("whole number") << QVariant(7) << "7.00";
        // Far beyond the currency field, stored from outside: shown whole, without an overflow.
        QTest::newRow("1e300") << QVariant(1e300) << "1" + QString(",000").repeated(100) + ".00";
        // Text that reads as no number is returned as it stands rather than as 0.00.
        QTest::newRow("no number, as stored") << QVariant(QStringLiteral("abc")) << "abc";
        QTest::newRow("empty text, as stored") << QVariant(QString()) << "";
    }
    void cost() {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        const QLocale region;
        QString expected;
        // Only the two placeholder characters are replaced; digits, the minus sign and anything
        // else pass through unchanged.
        for (QChar c : shown)
            expected += c == u',' ? region.groupSeparator() : c == u'.' ? region.decimalPoint() : QString(c);
        QCOMPARE(kobu::formatCost(value), expected);
    }

    // Each region shows a cost with its own separators, and what is shown reads back as the same amount;
    // the plain form reads too where it does not clash with the region's.
    void costInRegions_data() {
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QString>("shown"); // 1234567.89
        QTest::addColumn<QString>("plain"); // what "2.500" reads as there
        // Each shown text is compared character for character, so a region's non-ASCII separators
        // must match exactly.
        QTest::newRow("C") << QLocale::c() << "1,234,567.89" << "2.5";
        QTest::newRow("en_US") << QLocale("en_US") << "1,234,567.89" << "2.5";
        // In de_DE the point groups thousands, so "2.500" reads as 2500; in the other regions it
        // reads as 2.5.
        QTest::newRow("de_DE") << QLocale("de_DE") << "1.234.567,89" << "2500";
        QTest::newRow("fr_FR") << QLocale("fr_FR") << "1\u202F234\u202F567,89" << "2.5";
        QTest::newRow("sv_SE") << QLocale("sv_SE") << "1\u00A0234\u00A0567,89" << "2.5";
        QTest::newRow("de_CH") << QLocale("de_CH") << "1\u2019234\u2019567.89" << "2.5";
        QTest::newRow("ar_EG: ASCII digits") << QLocale("ar_EG") << "1\u066C234\u066C567\u066B89" << "2.5";
        QTest::newRow("pl_PL: grouped by three") << QLocale("pl_PL") << "1\u00A0234\u00A0567,89" << "2.5";
        // hi_IN groups the last three digits and then pairs, giving 12,34,567.89.
        QTest::newRow("hi_IN: grouped by lakh") << QLocale("hi_IN") << "12,34,567.89" << "2.5";
        QTest::newRow("bn_BD: grouped by lakh, ASCII digits") << QLocale("bn_BD") << "12,34,567.89" << "2.5";
        QTest::newRow("fa_IR") << QLocale("fa_IR") << "1\u066C234\u066C567\u066B89" << "2.5";
    }
    void costInRegions() {
        QFETCH(QLocale, region);
        QFETCH(QString, shown);
        QFETCH(QString, plain);
        // Every result is gathered while the region is set and compared only after it is restored.
        const QLocale saved;
        QLocale::setDefault(region);
        const QString got = kobu::formatCost(1234567.89);
        QStringList roundTrips;
        // The list includes zero, a five-cent fraction and plus and minus 922337203685477, the
        // largest whole amount costFromText accepts; each must format and read back exactly.
        for (double amount : {0.0, 0.05, 2500.0, -12.5, 1234567.89, 922337203685477.0, -922337203685477.0}) {
            const std::optional<double> back = kobu::costFromText(kobu::formatCost(amount));
            // Only failures are kept, by their shown text, so the message lists every amount that
            // did not survive the round trip.
            if (!back || *back != amount) roundTrips << kobu::formatCost(amount);
        }
        const std::optional<double> plainRead = kobu::costFromText(QStringLiteral("2.500"));
        QLocale::setDefault(saved);
        QCOMPARE(got, shown);
        QVERIFY2(roundTrips.isEmpty(), qPrintable(roundTrips.join(u' ')));
        // value_or(-1) makes "no number" fail, since every expected plain value is positive.
        QCOMPARE(plainRead.value_or(-1), plain.toDouble());
    }

    // What a cost text reads as (C region): whole amounts, cents rounded half away from zero, groups of
    // three, a leading minus; no number where separators are misplaced or the amount is beyond the field.
    void costFromText_data() {
        QTest::addColumn<QString>("text");
        // costFromText() turns an empty optional into a null QVariant, so a null here means the
        // text must be refused.
        QTest::addColumn<QVariant>("amount"); // Null: no number
        QTest::newRow("whole") << "12" << QVariant(12.0);
        QTest::newRow("blanks around") << "  12.5 " << QVariant(12.5);
        QTest::newRow("grouped") << "1,234.50" << QVariant(1234.5);
        QTest::newRow("fraction alone") << ".5" << QVariant(0.5);
        // 12.345 rounds its half cent up to 12.35, while 12.344 stays at 12.34.
        QTest::newRow("rounded up") << "12.345" << QVariant(12.35);
        QTest::newRow("rounded down") << "12.344" << QVariant(12.34);
        // 999.995 rounds up and carries into a new thousands digit, reading as 1000.
        QTest::newRow("carry") << "999.995" << QVariant(1000.0);
        QTest::newRow("negative") << "-1,500.25" << QVariant(-1500.25);
        QTest::newRow("largest") << "922,337,203,685,477" << QVariant(922337203685477.0);
        // One more than the largest whole amount is refused outright.
        QTest::newRow("beyond the field") << "922337203685478" << QVariant();
        // The whole part is within the bound, yet the cents cannot be kept with it, so the text is
        // refused rather than rounded.
        QTest::newRow("cents a stored amount cannot keep") << "922,337,203,685,476.99" << QVariant();
        // A group must not start with a zero lead, must hold three digits, and must follow a lead
        // of at most three.
        QTest::newRow("leading zero group") << "0,500" << QVariant();
        QTest::newRow("group of two") << "12,34" << QVariant();
        QTest::newRow("group too long") << "1234,567" << QVariant();
        QTest::newRow("two points") << "1.2.3" << QVariant();
        QTest::newRow("separator alone") << "," << QVariant();
        QTest::newRow("point alone") << "." << QVariant();
        QTest::newRow("minus alone") << "-" << QVariant();
        QTest::newRow("minus inside") << "1-2" << QVariant();
        QTest::newRow("empty") << "" << QVariant();
    }
    void costFromText() {
        QFETCH(QString, text);
        QFETCH(QVariant, amount);
        const QLocale saved;
        // The C region fixes ',' as the group separator and '.' as the decimal point.
        QLocale::setDefault(QLocale::c());
        const std::optional<double> got = kobu::costFromText(text);
        QLocale::setDefault(saved);
        QCOMPARE(got ? QVariant(*got) : QVariant(), amount);
    }

    void trimBlanks_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("both sides") << "  Padded Name  " << "Padded Name";
        QTest::newRow("inside kept") << "A  B" << "A  B";
        // Only spaces are trimmed: a leading tab stays, unlike QString::trimmed.
        QTest::newRow("tab is no blank") << "\tName " << "\tName";
        QTest::newRow("only blanks") << "   " << "";
    }
    void trimBlanks() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(kobu::trimBlanks(in), out);
    }

    // Each single quote inside the value is doubled within the quoted literal; passing true adds a
    // trailing space after the closing quote.
    void criteria() {
        QCOMPARE(kobu::nameCriterion(QStringLiteral("F_NAME"), QStringLiteral("Ocean's 'Harbour'")),
                 QStringLiteral("F_NAME = 'Ocean''s ''Harbour'''"));
        QCOMPARE(kobu::nameCriterion(QStringLiteral("BOR_NAME"), QStringLiteral("Ann"), true),
                 QStringLiteral("BOR_NAME = 'Ann' "));
    }

    void shortDates_data() {
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QString>("shown");
        // The C locale has no numeric short date form, so the ISO form is expected.
        QTest::newRow("C: no numeric short form") << QLocale::c() << "2004-05-17";
        QTest::newRow("en_US") << QLocale("en_US") << "5/17/2004";
        QTest::newRow("en_GB") << QLocale("en_GB") << "17/05/2004";
        QTest::newRow("de_DE") << QLocale("de_DE") << "17.05.2004";
    }
    void shortDates() {
        QFETCH(QLocale, region);
        QFETCH(QString, shown);
        const QLocale saved;
        QLocale::setDefault(region);
        // A QDate, an ISO date string and a QDateTime must all give the same text; a null QVariant
        // gives an empty string.
        const QStringList got = {
            kobu::shortDate(QDate(2004, 5, 17)), kobu::shortDate(QStringLiteral("2004-05-17")),
            kobu::shortDate(QDateTime(QDate(2004, 5, 17), QTime(10, 0))), kobu::shortDate(QVariant())};
        QLocale::setDefault(saved);
        QCOMPARE(got, QStringList({shown, shown, shown, QString()}));
    }
};

QTEST_GUILESS_MAIN(FormatsTest)
#include "test_formats.moc"
