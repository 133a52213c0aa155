// Texts and numbers as people write them: the one case-blind order, the one-line text of a box, how
// characters are counted, and numbers in every region's digits and groups.
#include "platform/numbers.h"
#include "platform/text.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <clocale>

using namespace platform;

namespace {

// Reduces a comparison result to -1, 0 or 1, so the results of the several comparison functions
// can be checked for equality whatever their size; for example, sign(-7) is -1.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Texts whose order the quick ASCII start, the UTF-8 form and UTF-16 units could each get wrong.
const QStringList kTricky = {
    QStringLiteral("Iron Gate"),
    QStringLiteral("iron gate"),
    QStringLiteral("Bright Canyon"),
    QStringLiteral("ırmak"),           // dotless i: a letter of its own
    QStringLiteral("İstanbul"),        // dotted capital I: "i" and a combining dot
    QStringLiteral("i\u0307stanbul"),
    QStringLiteral("café"),
    QStringLiteral("CAFE\u0301"),      // E and a combining acute
    QStringLiteral("cafe"),
    QStringLiteral("cafez"),
    QStringLiteral("e\u0301x"),        // é, decomposed, before x
    QStringLiteral("f"),
    QStringLiteral("ez"),
    QStringLiteral("straße"),
    QStringLiteral("STRASSE"),
    QStringLiteral("a\U0001F600"),     // beyond U+FFFF
    QStringLiteral("a\uFF21"),         // fullwidth A: below it by code point, above it by UTF-16 unit
    QStringLiteral("ab"),
    QStringLiteral(""),
};

// The case-blind key by its definition: the canonical decomposition, simply case-folded code point by code
// point, composed again.
QString keyByDefinition(const QString& text) {
    QList<char32_t> folded;
    // Each code point of the decomposed form is folded on its own by QChar::toCaseFolded, which
    // gives one code point back, so ß stays ß and does not become ss.
    for (const char32_t c : text.normalized(QString::NormalizationForm_D).toUcs4()) folded << QChar::toCaseFolded(c);
    return QString::fromUcs4(folded.constData(), folded.size()).normalized(QString::NormalizationForm_C);
}

} // namespace

// Each slot named with _data fills a table, and QTest runs the slot of the same name once per row,
// reading the columns with QFETCH.
class TextTest : public QObject {
    Q_OBJECT

  private slots:
    // The quick comparisons (UTF-16 and UTF-8) and the lists' sort keys order every pair as the keys do,
    // in every C locale.
    void caseBlindOrderIsTheKeysOrder_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("C") << QByteArray("C");
        QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8");
        QTest::newRow("tr_TR") << QByteArray("tr_TR.UTF-8");
    }
    void caseBlindOrderIsTheKeysOrder() {
        QFETCH(QByteArray, locale);
        // The current locale is copied into a std::string because the text that setlocale returns
        // may be overwritten by the next setlocale call.
        const std::string saved = std::setlocale(LC_ALL, nullptr);
        // When setlocale fails it leaves the locale as it was, so skipping here needs no restore.
        if (!std::setlocale(LC_ALL, locale.constData())) QSKIP("locale not installed");
        QStringList wrong;
        // Every ordered pair is tried, including a text with itself and both orders of each pair:
        // 19 texts give 361 comparisons.
        for (const QString& a : kTricky)
            for (const QString& b : kTricky) {
                // This is the reference order. The case-blind keys are compared by code point, and
                // each of the four checks below must agree with it.
                const int byKeys = sign(compareCodePoints(caseBlindKey(a), caseBlindKey(b)));
                // The UTF-8 comparison takes byte pointers with lengths, so the byte arrays are
                // kept in named locals that outlive the call.
                const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
                // Failing pairs are collected instead of stopping at the first, so one run reports
                // all of them. sameCaseBlind must be true exactly when the keys are equal.
                if (sign(compareCaseBlind(a, b)) != byKeys ||
                    sign(compareCaseBlindUtf8(ua.constData(), ua.size(), ub.constData(), ub.size())) != byKeys ||
                    sameCaseBlind(a, b) != (byKeys == 0) ||
                    sign(caseBlindSortKey(a).compare(caseBlindSortKey(b))) != byKeys)
                    wrong << a + QStringLiteral(" ~ ") + b;
            }
        // The locale is restored before the verdict because QVERIFY2 returns from the slot on
        // failure, and later tests would otherwise run in the changed locale.
        std::setlocale(LC_ALL, saved.c_str());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    }

    // Latin, Greek and Cyrillic letters have their keys character by character, whatever stands beside
    // them: alone, after a letter, before marks, and next to one another in many orders.
    void caseBlindKeyOfLettersBesideEachOther() {
        QStringList wrong;
        const auto check = [&wrong](const QString& text) {
            if (caseBlindKey(text) != keyByDefinition(text)) wrong << text;
        };
        QList<char32_t> letters; // those whose key is one character of their own
        // Each code point from U+0080 up to U+2000 is tried alone, after e, before a combining
        // acute, and before a dot below with a circumflex, so that marks which recombine with the
        // letter are exercised.
        for (char32_t c = 0x80; c < 0x2000; ++c) {
            const QString one = QString::fromUcs4(&c, 1);
            for (const QString& text : {one, QStringLiteral("e") + one, one + QStringLiteral("\u0301"),
                                        one + QStringLiteral("\u0323\u0302")})
                check(text);
            // Only non-marks whose key is a single code point go into the shuffled text, so any
            // two can stand side by side. For example, É has the key é, which is one character.
            if (!QChar::isMark(c) && keyByDefinition(one).size() == 1) letters << c;
        }
        // A fixed seed makes the twenty shuffles the same on every run, so a failure can be
        // reproduced.
        QRandomGenerator random(22);
        for (int round = 0; round < 20; ++round) {
            std::shuffle(letters.begin(), letters.end(), random);
            check(QString::fromUcs4(letters.constData(), letters.size()));
        }
        // Only the first ten failing texts are printed, which keeps the message short.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(QStringLiteral(", "))));
    }

    void caseBlindOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("I after B, in every region") << "Iron Gate" << "Bright Canyon" << 1;
        QTest::newRow("case") << "IRON gate" << "iron GATE" << 0;
        QTest::newRow("composed and decomposed") << "Café" << "CAFE\u0301" << 0;
        QTest::newRow("dotted capital I and i with a dot") << "İ" << "i\u0307" << 0;
        // The key composes e and the acute into U+00E9, which is above f, so this text sorts after
        // f even though its first letter is e.
        QTest::newRow("a mark after a letter decides") << "e\u0301x" << "f" << 1;
        QTest::newRow("accent after the plain letter") << "cafe" << "café" << -1;
        // By code point U+1F600 is above U+FF21, although its first UTF-16 unit 0xD83D is below
        // 0xFF21.
        QTest::newRow("by code point beyond U+FFFF") << "a\U0001F600" << "a\uFF21" << 1;
        // Simple folding keeps ß, and ß (U+00DF) is above s, so straße sorts later.
        QTest::newRow("no full folding") << "straße" << "STRASSE" << 1;
        QTest::newRow("dotless i is no I") << "ırmak" << "Irmak" << 1;
        QTest::newRow("a longer text after its start") << "ab" << "AB " << -1;
    }
    void caseBlindOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(sign(compareCaseBlind(a, b)), order);
        // The pair is checked in both directions, so the order must be antisymmetric, and a row
        // with order 0 must be equal both ways.
        QCOMPARE(sign(compareCaseBlind(b, a)), -order);
    }

    void oneLine_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("held");
        QTest::newRow("line break") << "AA Line one\nLine two" << "AA Line one Line two";
        QTest::newRow("CR LF is one blank") << "AA Line one\r\nLine two" << "AA Line one Line two";
        // A whole run of breaks and tabs collapses into one blank, while the double space in the
        // last row is kept, so only breaks and tabs are merged.
        QTest::newRow("a run of breaks and tabs") << "a\t\r\n\r\n\tb" << "a b";
        QTest::newRow("trailing break") << "Paste trailing\n" << "Paste trailing ";
        QTest::newRow("Unicode line and paragraph separators") << "A\u2028B\u2029C\u0085D" << "A B C D";
        // fromUtf16 is given the length 13 because the literal holds a NUL, which would end a
        // conversion that stops at a terminator. The controls U+0007, U+007F and U+009B are
        // dropped as well.
        QTest::newRow("NUL and other controls dropped") << QString::fromUtf16(u"NUL\0hidden\x07\x7F\x9B", 13)
                                                        << "NULhidden";
        // The held text is composed, so e followed by a combining acute becomes the single
        // character é.
        QTest::newRow("composed") << "cafe\u0301" << "café";
        // The zero-width joiner between the two emoji is kept, so the pair stays one sequence.
        QTest::newRow("blanks and joiners kept") << "two  blanks \U0001F468\u200D\U0001F469"
                                                 << "two  blanks \U0001F468\u200D\U0001F469";
    }
    void oneLine() {
        QFETCH(QString, pasted);
        QFETCH(QString, held);
        QCOMPARE(oneLineText(pasted), held);
    }

    void characters() {
        // Characters are counted as the user sees them, not as UTF-16 units: 41 emoji take 82
        // units but count as 41.
        QCOMPARE(characterCount(QStringLiteral("\U0001F600").repeated(41)), 41);
        QCOMPARE(characterCount(u"café"), 4);
        // A surrogate pair between two letters counts once, which gives 3.
        QCOMPARE(characterCount(u"a\U0001F600b"), 3);
    }

    // Numbers typed or pasted in a region: its digits and groups, and the plain form where it does not
    // clash. "" is no number.
    void readDecimal_data() {
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::newRow("fa_IR digits") << QLocale("fa_IR") << "۱۲۳۴٫۵" << "1234.5";
        QTest::newRow("fa_IR grouped") << QLocale("fa_IR") << "۱٬۲۳۴٫۵" << "1234.5";
        QTest::newRow("fa_IR plain form") << QLocale("fa_IR") << "1,234.5" << "1234.5";
        // The letter mark and the right-to-left mark around the minus are passed over, and the
        // Arabic-Indic digits with the Arabic decimal separator read as -12.50, with the trailing
        // zero kept.
        QTest::newRow("ar_EG with marks") << QLocale("ar_EG") << "\u061C-\u200F١٢٫٥٠" << "-12.50";
        QTest::newRow("bn_BD lakh") << QLocale("bn_BD") << "১২,৩৪,৫৬৭.৮৯" << "1234567.89";
        QTest::newRow("mr_IN lakh") << QLocale("mr_IN") << "१,००,०००.००" << "100000.00";
        QTest::newRow("my_MM") << QLocale("my_MM") << "၁,၂၃၄.၅" << "1234.5";
        QTest::newRow("hi_IN lakh") << QLocale("hi_IN") << "12,34,567.89" << "1234567.89";
        // hi_IN groups in the lakh pattern, so groups of three all the way are refused.
        QTest::newRow("hi_IN groups of three") << QLocale("hi_IN") << "1,234,567.89" << "";
        // A grouped number may not start with a zero group, yet ungrouped leading zeros are kept
        // as written, as the row after next shows.
        QTest::newRow("en_US leading zero group") << QLocale("en_US") << "0,500" << "";
        QTest::newRow("en_US zero groups") << QLocale("en_US") << "00,001" << "";
        QTest::newRow("en_US leading zeros, ungrouped") << QLocale("en_US") << "007.50" << "007.50";
        // In de_DE the point separates groups, so 12.50 has a group of two digits and is refused;
        // it is not read as a decimal point.
        QTest::newRow("de_DE group is no point") << QLocale("de_DE") << "12.50" << "";
        QTest::newRow("de_DE grouped") << QLocale("de_DE") << "12.500" << "12500";
        QTest::newRow("de_DE misplaced group") << QLocale("de_DE") << "12.5000" << "";
        QTest::newRow("de_DE decimal comma") << QLocale("de_DE") << "12,5" << "12.5";
        QTest::newRow("fr_FR plain point") << QLocale("fr_FR") << "12.50" << "12.50";
        QTest::newRow("fr_FR comma is no group") << QLocale("fr_FR") << "1,234.5" << "";
        QTest::newRow("es_ES groups where it groups") << QLocale("es_ES") << "1.234,5" << "1234.5";
        QTest::newRow("two points") << QLocale("en_US") << "1.2.3" << "";
        QTest::newRow("another region's digits") << QLocale("en_US") << "۱۲" << "";
    }
    void readDecimal() {
        QFETCH(QLocale, region);
        QFETCH(QString, text);
        QFETCH(QString, read);
        const std::optional<DecimalDigits> d = platform::readDecimal(text, region);
        // A failed read becomes a null QString, which QCOMPARE treats as equal to the table's
        // empty read column. A point is added only when there is a fraction.
        const QString got = !d ? QString()
                               : (d->negative ? QStringLiteral("-") : QString()) + d->whole +
                                     (d->fraction.isEmpty() ? QString() : u'.' + d->fraction);
        QCOMPARE(got, read);
    }

    void grouped_data() {
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("en_US") << QLocale("en_US") << "1234567" << "1,234,567";
        QTest::newRow("hi_IN") << QLocale("hi_IN") << "1234567" << "12,34,567";
        QTest::newRow("hi_IN lakh") << QLocale("hi_IN") << "100000" << "1,00,000";
        // Four digits stay ungrouped in es_ES, while seven digits are grouped.
        QTest::newRow("es_ES four digits") << QLocale("es_ES") << "1234" << "1234";
        QTest::newRow("es_ES seven digits") << QLocale("es_ES") << "1234567" << "1.234.567";
        QTest::newRow("short") << QLocale("en_US") << "123" << "123";
    }
    void grouped() {
        QFETCH(QLocale, region);
        QFETCH(QString, digits);
        QFETCH(QString, grouped);
        QCOMPARE(groupedDigits(digits, region), grouped);
        // The grouped text must read back to the original digits, so formatting and reading agree
        // for each row.
        QCOMPARE(platform::readDecimal(grouped, region)->whole, digits);
    }
};

// The tests run under a QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TextTest)
#include "test_text.moc"
