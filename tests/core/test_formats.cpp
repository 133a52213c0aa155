// How values are shown and how names are quoted in criteria.
#include "core/formats.h"

#include <QLocale>
#include <QtTest>

class FormatsTest : public QObject {
    Q_OBJECT

  private slots:
    void cost_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown"); // "," and "." stand for the region's separators
        QTest::newRow("zero") << QVariant(0.0) << "0.00";
        QTest::newRow("null") << QVariant() << "0.00";
        QTest::newRow("cents") << QVariant(0.5) << "0.50";
        QTest::newRow("thousands") << QVariant(1234.5) << "1,234.50";
        QTest::newRow("millions") << QVariant(1234567.891) << "1,234,567.89";
        QTest::newRow("rounded up") << QVariant(999.996) << "1,000.00";
        QTest::newRow("negative") << QVariant(-1500.25) << "-1,500.25";
        QTest::newRow("text from the engine") << QVariant(QStringLiteral("12.5")) << "12.50";
    }
    void cost() {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        const QLocale region = QLocale::system();
        QString expected;
        for (QChar c : shown)
            expected += c == u',' ? region.groupSeparator() : c == u'.' ? region.decimalPoint() : QString(c);
        QCOMPARE(kobu::formatCost(value), expected);
    }

    void trimBlanks_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("both sides") << "  Padded Name  " << "Padded Name";
        QTest::newRow("inside kept") << "A  B" << "A  B";
        QTest::newRow("tab is no blank") << "\tName " << "\tName";
        QTest::newRow("only blanks") << "   " << "";
    }
    void trimBlanks() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(kobu::trimBlanks(in), out);
    }

    void criteria() {
        QCOMPARE(kobu::nameCriterion(QStringLiteral("F_NAME"), QStringLiteral("Ocean's 'Harbour'")),
                 QStringLiteral("F_NAME = 'Ocean''s ''Harbour'''"));
        QCOMPARE(kobu::nameCriterion(QStringLiteral("BOR_NAME"), QStringLiteral("Ann"), true),
                 QStringLiteral("BOR_NAME = 'Ann' "));
    }

    void shortDates_data() {
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QString>("shown");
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
        const QStringList got = {
            kobu::shortDate(QDate(2004, 5, 17)), kobu::shortDate(QStringLiteral("2004-05-17")),
            kobu::shortDate(QDateTime(QDate(2004, 5, 17), QTime(10, 0))), kobu::shortDate(QVariant())};
        QLocale::setDefault(saved);
        QCOMPARE(got, QStringList({shown, shown, shown, QString()}));
    }
};

QTEST_GUILESS_MAIN(FormatsTest)
#include "test_formats.moc"
