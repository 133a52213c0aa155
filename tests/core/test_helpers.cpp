// The shared helpers: quote replacement, the keystroke filters and the message helpers.
#include "core/globals.h"
#include "support/fixtures.h"

#include <QLineEdit>
#include <QLocale>
#include <QtTest>

using namespace testing;
using namespace ZantivGlobals;

// Each test starts from ResetForTests plus a known message title, so a test that checks a message
// box can compare its whole text and title with fixed strings.
class HelpersTest : public QObject {
    Q_OBJECT

  private slots:
    // QtTest calls this before every test function, so no test sees globals such as LengthsValid
    // or BlankFieldName as a previous test left them.
    void init() {
        ResetForTests();
        // The title that minusSignMessage and blankFieldMessage expect on their boxes.
        MessageTitle = QStringLiteral("Video Maintenance");
    }

    // A single quote becomes one backquote and a double quote becomes two, so "'\"" gives three
    // backquotes. Text without quotes, and empty text, come back unchanged.
    void replaceQuotes_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("apostrophe") << "Ocean's Harbour" << "Ocean`s Harbour";
        QTest::newRow("double quote") << "The \"Big\" One" << "The ``Big`` One";
        QTest::newRow("both") << "'\"" << "```";
        QTest::newRow("none") << "Plain Name 2" << "Plain Name 2";
        QTest::newRow("empty") << "" << "";
    }
    void replaceQuotes() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(ReplaceQuotes(in), out);
    }

    // Only a lower-case letter changes, and only when the caret is at the start of the box or just
    // after a blank or tab. After a letter, digit or punctuation it stays lower-case. Keys that
    // are not lower-case letters pass unchanged, including backquote (96) and brace, which sit
    // just outside the lower-case ASCII range.
    void capitaliseWordStart_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("start of empty box") << "" << 0 << int('a') << int('A');
        QTest::newRow("start of filled box") << "bc" << 0 << int('z') << int('Z');
        QTest::newRow("after blank") << "the " << 4 << int('m') << int('M');
        QTest::newRow("after tab") << "x\t" << 2 << int('m') << int('M');
        QTest::newRow("after letter") << "Th" << 2 << int('e') << int('e');
        QTest::newRow("after digit") << "2" << 1 << int('n') << int('n');
        QTest::newRow("after exclamation") << "!" << 1 << int('n') << int('n');
        // The caret at 2 in "a bc" follows the blank at index 1. So the character before the caret
        // decides, not the end of the text.
        QTest::newRow("caret mid text after blank") << "a bc" << 2 << int('q') << int('Q');
        QTest::newRow("capital stays") << "" << 0 << int('B') << int('B');
        QTest::newRow("digit stays") << "" << 0 << int('7') << int('7');
        QTest::newRow("backquote stays") << "" << 0 << 96 << 96;
        QTest::newRow("brace stays") << "" << 0 << int('{') << int('{');
    }
    // The box must be a real QLineEdit because CapitaliseWordStart reads its text and caret. The
    // caret is set after setText because setText moves it to the end.
    void capitaliseWordStart() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(int, result);
        QLineEdit box;
        box.setText(text);
        box.setCursorPosition(caret);
        QCOMPARE(CapitaliseWordStart(&box, key), result);
    }

    void capitaliseOverASelection() {
        // A key typed over a selection looks at the character before the selection's start.
        QLineEdit box;
        box.setText(QStringLiteral("abc def"));
        // The selection "abc" starts at 0, so it counts as the start of the box and 'x' becomes
        // 'X'.
        box.setSelection(0, 3);
        QCOMPARE(CapitaliseWordStart(&box, 'x'), int('X'));
        // The selection "def" starts at 4, just after the blank at index 3, so the letter is
        // capitalised.
        box.setSelection(4, 3);
        QCOMPARE(CapitaliseWordStart(&box, 'x'), int('X'));
        // This selection starts at 1 and is preceded by 'a', so 'x' stays lower-case.
        box.setSelection(1, 2);
        QCOMPARE(CapitaliseWordStart(&box, 'x'), int('x'));
    }

    // An accepted key leaves the code as it was and shows no box. A refused key is set to 0 and
    // shows exactly one box.
    void filterNumericKey_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        for (int k : {8, 9, 13, 44, 46, 48, 53, 57}) QTest::addRow("accept %d", k) << k << true;
        for (int k : {45, 47, 58, 32, 65, 97, 27}) QTest::addRow("refuse %d", k) << k << false;
    }
    void filterNumericKey() {
        QFETCH(int, key);
        QFETCH(bool, accepted);
        // MsgBoxScript records the boxes instead of showing them, so its count tells whether the
        // refusal message appeared.
        MsgBoxScript boxes;
        // FilterNumericKey takes the code by reference; a refusal shows up as the code being set
        // to 0.
        int code = key;
        FilterNumericKey(code);
        QCOMPARE(code, accepted ? key : 0);
        QCOMPARE(boxes.count(), accepted ? 0 : 1);
    }

    // The region's own digits, decimal point and group separator pass as well; another region's do not.
    void filterNumericKeyRegion_data() {
        QTest::addColumn<QLocale>("region");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("fr_FR group") << QLocale("fr_FR") << 0x202F << true;
        QTest::newRow("sv_SE group") << QLocale("sv_SE") << 0x00A0 << true;
        QTest::newRow("de_CH group") << QLocale("de_CH") << 0x2019 << true;
        QTest::newRow("ar_EG point") << QLocale("ar_EG") << 0x066B << true;
        QTest::newRow("ar_EG group") << QLocale("ar_EG") << 0x066C << true;
        QTest::newRow("ar_EG digit") << QLocale("ar_EG") << 0x0662 << true;
        QTest::newRow("fa_IR digit") << QLocale("fa_IR") << 0x06F1 << true;
        QTest::newRow("bn_BD digit") << QLocale("bn_BD") << 0x09EF << true;
        QTest::newRow("mr_IN digit") << QLocale("mr_IN") << 0x0966 << true;
        QTest::newRow("my_MM digit") << QLocale("my_MM") << 0x1045 << true;
        QTest::newRow("fa_IR refuses ar_EG's digit") << QLocale("fa_IR") << 0x0662 << false;
        QTest::newRow("en_US refuses fa_IR's digit") << QLocale("en_US") << 0x06F1 << false;
        QTest::newRow("C refuses fr_FR's group") << QLocale::c() << 0x202F << false;
        QTest::newRow("fr_FR refuses a plain blank") << QLocale("fr_FR") << 32 << false;
    }
    void filterNumericKeyRegion() {
        QFETCH(QLocale, region);
        QFETCH(int, key);
        QFETCH(bool, accepted);
        // A default-constructed QLocale is a copy of the current default, so it can be put back
        // afterwards.
        const QLocale saved;
        QLocale::setDefault(region);
        MsgBoxScript boxes;
        int code = key;
        FilterNumericKey(code);
        // This is restored before the comparisons, because a failing QCOMPARE returns from the
        // test and would leave the region in place for later tests.
        QLocale::setDefault(saved);
        QCOMPARE(code, accepted ? key : 0);
        QCOMPARE(boxes.count(), accepted ? 0 : 1);
    }

    void minusSignMessage() {
        MsgBoxScript boxes;
        int code = '-';
        FilterNumericKey(code);
        QCOMPARE(code, 0);
        // The refused character is shown between "[ " and " ]", and the lines are joined by CRLF.
        QCOMPARE(boxes.last().text, QStringLiteral("You typed [ - ], Only Numbers are allowed in this Box!\r\n"
                                                   "Please type a number or number separator!\r\n"
                                                   "Click OK Button To Return."));
        QCOMPARE(boxes.last().flags, 16);
        QCOMPARE(boxes.last().title, QStringLiteral("Video Maintenance"));
    }

    void checkNumericTextStopsAtFirstRefusal() {
        MsgBoxScript boxes;
        bool refused = false;
        // In "12x4y" the check stops at 'x': the flag is set, the message names 'x', and only one
        // box appears, so 'y' raises no second box.
        CheckNumericText(QStringLiteral("12x4y"), refused);
        QVERIFY(refused);
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("You typed [ x ]")));

        boxes.clear();
        // Text whose every character passes leaves the flag false and shows no box. The comma and
        // point are accepted as separators.
        bool clean = false;
        CheckNumericText(QStringLiteral("1,234.50"), clean);
        QVERIFY(!clean);
        QCOMPARE(boxes.count(), 0);
    }

    void tooLongShowsWholeText() {
        MsgBoxScript boxes;
        // LengthsValid is set to true first, so the check below proves that ShowTooLongError
        // cleared it.
        LengthsValid = true;
        // The name is 81 characters, one past the 80 the message names. The whole name appears in
        // parentheses, not cut short.
        const QString name(81, QLatin1Char('n'));
        ShowTooLongError(name, QStringLiteral("Film Name is HEIGHTY (80)!"));
        QVERIFY(!LengthsValid);
        QCOMPARE(boxes.last().text, QStringLiteral("(") + name +
                                        QStringLiteral(") Maximum characters for Film Name is HEIGHTY (80)!\r\n"
                                                       "Please Try A Different One!\r\nClick OK Button To Return."));
        QCOMPARE(boxes.last().flags, 16);
    }

    void blankFieldMessage() {
        MsgBoxScript boxes;
        // ShowBlankFieldError takes the field's name from this global, not from an argument.
        BlankFieldName = QStringLiteral("Borrower Tel Number");
        ShowBlankFieldError();
        QCOMPARE(boxes.last().text, QStringLiteral("Borrower Tel Number can NOT be Blank!\r\nPlease Try Again!"));
        QCOMPARE(boxes.last().title, QStringLiteral("Video Maintenance"));
    }

    void unexpectedErrorEnds() {
        MsgBoxScript boxes;
        EndRecorder end;
        // runs returns true when the callable ends the program, so ShowUnexpectedError must end it
        // after its box.
        QVERIFY(end.runs([] { ShowUnexpectedError(); }));
        QCOMPARE(boxes.last().text,
                 QStringLiteral("Oops! That was not supposed to happen!\r\nThere is a problem here, please report it."));
        QCOMPARE(boxes.last().flags, 16);
    }

    // Halves go to the even neighbour: 2932.5 gives 2932, 2933.5 gives 2934 and -2.5 gives -2.
    // Other values go to the nearest integer, so 100.4 gives 100 and 100.6 gives 101.
    void roundTwips_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        QTest::newRow("half to even down") << 2932.5 << 2932;
        QTest::newRow("half to even up") << 2933.5 << 2934;
        QTest::newRow("below half") << 100.4 << 100;
        QTest::newRow("above half") << 100.6 << 101;
        QTest::newRow("negative half") << -2.5 << -2;
        QTest::newRow("whole") << 9495.0 << 9495;
    }
    void roundTwips() {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(RoundTwips(value), rounded);
    }
};

QTEST_MAIN(HelpersTest)
#include "test_helpers.moc"
