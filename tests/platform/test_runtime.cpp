// Message boxes, program end and the run-time error report.
#include "platform/runtime.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace platform;

// Tests the program's message boxes, its End statement and its report of untrapped errors, through
// hooks the runtime offers in place of the real box and the real program end. Each test starts
// with no recorded boxes and an end hook that only counts ends, and cleanup removes both hooks so
// the next test meets a real box again. The box tests either record calls through a responder or
// let a real QMessageBox open and close it from a zero-delay timer while MsgBox waits. The end
// tests nest runHandler calls and check which code after an End or an untrapped error still runs,
// and how many ends reach the hook.
class TestRuntime : public QObject {
    Q_OBJECT

    QList<MsgBoxCall> boxes_;
    // Raised by the end hook that init installs; each end that leaves the outermost handler adds
    // one.
    int ends_ = 0;

    // While this responder is set, every MsgBox call is appended to boxes_ and answered with
    // `answer`, so the tests can compare text, flags and title as MsgBox received them.
    void recordBoxes(int answer) {
        setMsgBoxResponder([this, answer](const MsgBoxCall& call) {
            boxes_.append(call);
            return answer;
        });
    }

  private slots:
    void init() {
        boxes_.clear();
        ends_ = 0;
        setEndHook([this] { ++ends_; });
    }
    void cleanup() {
        // Clearing the responder here lets closedBoxAnswers and boxKeepsLinesAndTitle open real
        // boxes whatever test ran before them.
        setMsgBoxResponder({});
        setEndHook({});
    }

    void responderRecordsBoxAndAnswers() {
        recordBoxes(vbNo);
        // joinLines puts "\r\n" between the lines, as the expected text below shows; the flags and
        // title reach the responder unchanged.
        const int answer = MsgBox(joinLines({QStringLiteral("Do you want to RETURN [Alien]"),
                                             QStringLiteral("Click YES to save it or NO to Cancel.")}),
                                  292, QStringLiteral("Film Reference"));
        QCOMPARE(answer, int(vbNo));
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].text,
                 QStringLiteral("Do you want to RETURN [Alien]\r\nClick YES to save it or NO to Cancel."));
        QCOMPARE(boxes_[0].flags, 292);
        QCOMPARE(boxes_[0].title, QStringLiteral("Film Reference"));
    }

    // A real box closed by the user: an OK/Cancel box answers Cancel, an OK box answers OK.
    void closedBoxAnswers_data() {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("answer");
        QTest::newRow("exclamation, OK and Cancel") << 49 << int(vbCancel);
        QTest::newRow("information, OK") << 64 << int(vbOK);
        QTest::newRow("critical, OK") << 16 << int(vbOK);
    }
    void closedBoxAnswers() {
        QFETCH(int, flags);
        QFETCH(int, answer);
        QString shown;
        // A zero-delay timer fires once MsgBox's modal loop is running; it reads the active box's
        // text and closes it as a user would, so MsgBox returns the answer a closed box gives.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->close();
            }
        });
        QCOMPARE(MsgBox(QStringLiteral("first\r\nsecond"), flags, QStringLiteral("title")), answer);
        // The caller's "\r\n" is shown as a single "\n" line break.
        QCOMPARE(shown, QStringLiteral("first\nsecond"));
    }

    // A box shows each line as written, one screen line each, and is wide enough for its title; only a line
    // wider than the screen wraps, at the screen's edge.
    void boxKeepsLinesAndTitle_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("lines that fit on the screen")
            << QStringList{QString(), QStringLiteral("If still given you problems, uninstall the program and delete "
                                                     "the directory then install it again."),
                           QStringLiteral("Short.")}
            << false;
        QTest::newRow("a line wider than the screen") << QStringList{QStringLiteral("word ").repeated(400)} << true;
    }
    void boxKeepsLinesAndTitle() {
        QFETCH(QStringList, lines);
        QFETCH(bool, wraps);
        const QString title = QStringLiteral("Zantiv Video Library Version 1.22 Build 173 - New Installation");
        struct {
            bool seen = false;
            bool wordWrap = false;
            int labelWidth = 0, boxWidth = 0, screenWidth = 0;
            QFont font;
        } shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            auto* label = box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
            if (!label) return;
            // Everything is read before close(), while the box and its label still have their
            // shown sizes.
            shown = {true, label->wordWrap(), label->contentsRect().width(), box->width(),
                     box->screen()->availableGeometry().width(), label->font()};
            box->close();
        });
        MsgBox(joinLines(lines), 49, title);
        QVERIFY(shown.seen);
        QCOMPARE(shown.wordWrap, wraps);
        // In both cases the box stays within the screen's available width.
        QVERIFY(shown.boxWidth <= shown.screenWidth);
        if (wraps) return;
        const QFontMetrics metrics(shown.font);
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= shown.labelWidth, qPrintable(line));
        // The title is measured in the bold title-bar font; the box must be wider than that text.
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        QVERIFY(shown.boxWidth > QFontMetrics(bold).horizontalAdvance(title));
        QVERIFY(shown.boxWidth < shown.screenWidth); // no wider than its lines and its title need
    }

    void endUnwindsToOutermostHandler() {
        QStringList reached;
        runHandler([&] {
            runHandler([&] {
                runHandler([&] {
                    reached << "inner";
                    End();
                });
                reached << "after inner"; // never: the end passes through the inner handlers
            });
            reached << "after middle";
        });
        reached << "after outermost";
        // End passes through all three handlers, so only "inner" and the code after the outermost
        // call run, and the hook sees one end.
        QCOMPARE(reached, (QStringList{"inner", "after outermost"}));
        QCOMPARE(ends_, 1);
    }

    // An end inside a handler the toolkit raised is held back from the toolkit's frames and goes on as soon
    // as control is back in the program's code.
    void endFromToolkitHandlerGoesOnInProgramCode() {
        QStringList reached;
        runHandler([&] {
            runHandler([&] {
                // The end raised inside the toolkit handler is held, so control returns here and
                // "after toolkit call" is recorded; passOnEnd then continues it, skipping both
                // lines after it.
                runToolkitHandler([&] { End(); });
                reached << "after toolkit call";
                passOnEnd();
                reached << "after passOnEnd";
            });
            reached << "after handler";
        });
        runHandler([&] {
            // Without passOnEnd the held end still goes on once the program's handlers regain
            // control, so the line below is never reached and ends_ becomes 2.
            runHandler([&] { runToolkitHandler([&] { End(); }); });
            reached << "after handler without passOnEnd";
        });
        runHandler([&] {
            passOnEnd(); // nothing is held any more
            reached << "next event";
        });
        QCOMPARE(reached, (QStringList{"after toolkit call", "next event"}));
        QCOMPARE(ends_, 2);
    }

    // An error nobody traps: the run-time error box names it, then the program ends.
    void untrappedErrorIsReportedAndEnds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // A RuntimeError is reported with its own number and text; any other exception is reported
        // as error 5 with its what() text.
        QTest::newRow("runtime error") << 0 << QStringLiteral("Run-time error '3021':\r\n\r\nNo current record.");
        QTest::newRow("other exception") << 1 << QStringLiteral("Run-time error '5':\r\n\r\ndisk gone");
    }
    void untrappedErrorIsReportedAndEnds() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        recordBoxes(vbOK);
        bool after = false;
        runHandler([&] {
            runHandler([&] {
                if (kind == 0) throw RuntimeError(3021, QStringLiteral("No current record."));
                throw std::runtime_error("disk gone");
            });
            after = true;
        });
        // The error passes the outer handler too: its following line never runs, one critical box
        // is shown and the program ends once.
        QVERIFY(!after);
        QCOMPARE(ends_, 1);
        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].text, text);
        QCOMPARE(boxes_[0].flags, int(vbCritical));
    }
};

QTEST_MAIN(TestRuntime)
#include "test_runtime.moc"
