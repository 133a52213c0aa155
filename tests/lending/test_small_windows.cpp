// The small windows: Set Default Position (centring, its size, the geometry it stores on OK and the
// hand-over to the Film Reference screen), the About box and the help window.
#include "core/globals.h"
#include "core/screens.h"
#include "lending/frmAbout.h"
#include "core/frame.h"
#include "lending/smallwindows.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

using namespace testing;
using platform::Form;

namespace {

// A stand-in screen: counts its activations and runs a probe at load.
class StandIn : public Form {
  public:
    explicit StandIn(const QString& name, std::function<void()> onLoad = {})
        : Form(name), onLoad_(std::move(onLoad)) {
        setDesignSize(9375, 6285);
    }
    // Counts Form_Activate calls; modalOverScreenReactivatesIt expects 1 after Show and 2 once a
    // modal window over it has closed.
    int activations = 0;

  protected:
    void Form_Load() override {
        if (onLoad_) onLoad_();
    }
    void Form_Activate() override { ++activations; }

  private:
    std::function<void()> onLoad_;
};

// The column order (height, left, top, width) must match the geometry list built in
// screenDefaultOkStoresGeometry, or the row comparisons there fail.
const QString kSettings = QStringLiteral("SELECT USER_H, USER_L, USER_T, USER_W FROM Settings");

// The Settings row as numbers: height, left, top, width.
QList<double> settingsRow(const ProgramFolder& folder) {
    QList<double> values;
    for (const QString& v : folder.sqlite(QStringLiteral("kobu.mdb"), kSettings).split(u'|'))
        values << v.toDouble();
    return values;
}

// A twip position as the window can take it: whole pixels.
float onPixels(int twips) {
    // Round-trips the twips through whole pixels, giving the value the window reports once placed;
    // comparing against the raw twips would fail whenever they fall between pixels.
    return float(platform::pixelsToTwipsX(platform::twipsToPixelsX(twips)));
}
float onPixelsY(int twips) {
    return float(platform::pixelsToTwipsY(platform::twipsToPixelsY(twips)));
}

// Returns null when the name isn't registered, the form didn't load, or it didn't become active
// within the wait; callers QVERIFY the result.
Form* shown(const QString& name) {
    kobu::screens::show(name);
    Form* form = kobu::screens::loaded(name);
    if (form && !QTest::qWaitForWindowActive(form)) return nullptr;
    return form;
}

} // namespace

class SmallWindowsTest : public QObject {
    Q_OBJECT

    int programEnds_ = 0;
    int filmRefRequests_ = 0; // the Film Reference screen asked for (a test may register a real stand-in)

  private slots:
    // Resets the counters and installs a program-end hook that counts ends. It then registers a
    // frmFilmRef factory returning null, so a hand-over is counted but no screen opens.
    void init() {
        programEnds_ = 0;
        Form::setProgramEndHook([this] { ++programEnds_; });
        filmRefRequests_ = 0;
        // Clearing before registering keeps one test's factories from carrying into the next.
        kobu::screens::clear();
        kobu::lending::registerSmallWindows();
        // A test that needs a real Film Reference screen registers again under the same name, as
        // screenDefaultOkStoresGeometry does.
        kobu::screens::registerScreen(QStringLiteral("frmFilmRef"), [this]() -> Form* {
            ++filmRefRequests_;
            return nullptr;
        });
    }

    // Unloads every loaded Form among the top-level widgets and then requires none to remain
    // loaded, so a leftover window fails the test here. It then resets the hook, mouse pointer and
    // registry for the next test.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<Form*>(w); f && f->isLoaded()) f->Unload();
        // Runs pending deleteLater deletions so destroyed forms are gone before they are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(Form::loadedForms(), 0);
        Form::setProgramEndHook({});
        platform::Screen::setMousePointer(platform::Screen::vbDefault);
        kobu::screens::clear();
    }

    // The expected edge comes from rounding the window to whole twips, halves to even, then
    // halving the difference with the remainder dropped toward zero. So 9374.5 becomes 9374,
    // giving 2626 / 2 = 1313; 9375.5 becomes 9376, giving 1312; 2415 / 2 gives 1207; and -495 / 2
    // gives -247, not -248.
    void centredEdge_data() {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("window");
        QTest::addColumn<int>("edge");
        QTest::newRow("remainder dropped") << 9000.0 << 6585.0 << 1207;
        QTest::newRow("even difference") << 12000.0 << 9000.0 << 1500;
        QTest::newRow("half twip rounds up to even") << 12000.0 << 9374.5 << 1313;
        QTest::newRow("half twip rounds down to even") << 12000.0 << 9375.5 << 1312;
        QTest::newRow("window wider than the screen") << 9000.0 << 9495.0 << -247;
        QTest::newRow("default window, 1024 pixels wide") << 15360.0 << 9495.0 << 2932;
        QTest::newRow("default window, 768 pixels high") << 11520.0 << 6975.0 << 2272;
    }
    void centredEdge() {
        QFETCH(double, screen);
        QFETCH(double, window);
        QFETCH(int, edge);
        QCOMPARE(kobu::centredEdge(screen, window), edge);
    }

    // Each window centres itself by its outer size: Set Default Position by the 9495 x 6975 twips it is
    // designed to have, the others by their designed client area
    // (the offscreen windows have no frame). Only Set Default Position takes over the message-box title.
    void loadCentresWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("design");
        QTest::addColumn<QSize>("outer"); // after load; invalid: the designed client area stays
        QTest::addColumn<QSize>("centredAt"); // the outer size centring counts
        QTest::addColumn<bool>("setsTitle");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("minMax");
        // Designed with a 9375 x 6585 client area, this window reports 9495 x 6975 after load and
        // is centred by that outer size.
        QTest::newRow("frmScreenDefault") << "frmScreenDefault"
                                          << "Zantiv Video Library - Screen Default Settings"
                                          << QSize(9375, 6585) << QSize(9495, 6975) << QSize(9495, 6975)
                                          << true << false << true;
        QTest::newRow("frmAbout") << "frmAbout"
                                  << "About Zantiv Video Library database program" << QSize(5730, 3870)
                                  << QSize() << QSize(5730, 3870) << false << true << false;
        QTest::newRow("frmHelpCont") << "frmHelpCont"
                                     << "Zantiv Video Library - Help Contents" << QSize(7515, 4740) << QSize()
                                     << QSize(7515, 4740) << false << false << false;
    }
    void loadCentresWindow() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QSize, design);
        QFETCH(QSize, outer);
        QFETCH(QSize, centredAt);
        QFETCH(bool, setsTitle);
        QFETCH(bool, fixed);
        QFETCH(bool, minMax);
        ProgramFolder folder;
        folder.writeSample(QStringLiteral("kobu.mdb"), 5);
        // Preset so the test can tell whether loading the window replaced the message-box title.
        ZantivGlobals::MessageTitle = QStringLiteral("Film Reference");

        Form* form = shown(name);
        QVERIFY(form);
        QCOMPARE(form->Caption(), caption);
        QCOMPARE(ZantivGlobals::MessageTitle, setsTitle ? caption : QStringLiteral("Film Reference"));
        // Integer halving of screen minus outer size, then snapped to pixels by onPixels, because
        // the window can only sit on whole pixels.
        const int left = (platform::Screen::Width() - centredAt.width()) / 2;
        const int top = (platform::Screen::Height() - centredAt.height()) / 2;
        QCOMPARE(form->Left(), onPixels(left));
        QCOMPARE(form->Top(), onPixelsY(top));
        // With no outer size in the row, only the client area is checked against the design.
        if (outer.isValid()) {
            QCOMPARE(form->Width(), float(outer.width()));
            QCOMPARE(form->Height(), float(outer.height()));
        } else {
            QCOMPARE(form->ScaleWidth(), float(design.width()));
            QCOMPARE(form->ScaleHeight(), float(design.height()));
        }

        const Qt::WindowFlags flags = form->windowFlags();
        // Equal minimum and maximum sizes mean the window can't be resized; only frmAbout is
        // expected to be fixed.
        QCOMPARE(form->minimumSize() == form->maximumSize(), fixed);
        QCOMPARE(flags.testFlag(Qt::WindowMinimizeButtonHint), minMax);
        QCOMPARE(flags.testFlag(Qt::WindowMaximizeButtonHint), minMax);
    }

    // OK stores the window's geometry as it stands, clears ScreenPositionLoaded and opens the Film
    // Reference screen, whose load already finds the row written; then the window unloads.
    void screenDefaultOkStoresGeometry_data() {
        // 0 keeps the placed geometry, 1 moves and resizes through Move, 2 maximises.
        QTest::addColumn<int>("change");
        QTest::newRow("as placed") << 0;
        QTest::newRow("moved and resized") << 1;
        QTest::newRow("maximised") << 2;
    }
    void screenDefaultOkStoresGeometry() {
        QFETCH(int, change);
        ProgramFolder folder;
        folder.writeSample(QStringLiteral("kobu.mdb"), 5);
        // Set beforehand so the test can see OK clear it.
        ZantivGlobals::ScreenPositionLoaded = true;

        // Filled inside Film Reference's Form_Load. Each default is the opposite of the expected
        // value, so a probe that never ran fails every check.
        struct AtLoad {
            bool loaded = false;
            bool positionLoaded = true;
            bool screenDefaultLoaded = false;
            int pointer = -1;
            QList<double> row;
        } atLoad;
        // Replaces init's null factory with one that builds a real StandIn carrying the probe.
        kobu::screens::registerScreen(QStringLiteral("frmFilmRef"), [&] {
            return new StandIn(QStringLiteral("frmFilmRef"), [&] {
                atLoad.loaded = true;
                atLoad.positionLoaded = ZantivGlobals::ScreenPositionLoaded;
                atLoad.screenDefaultLoaded =
                    kobu::screens::loaded(QStringLiteral("frmScreenDefault")) != nullptr;
                atLoad.pointer = platform::Screen::MousePointer();
                atLoad.row = settingsRow(folder);
            });
        });

        // QPointer because OK unloads the window; if the form is deleted the pointer becomes null
        // instead of dangling.
        QPointer<Form> form = shown(QStringLiteral("frmScreenDefault"));
        QVERIFY(form);
        if (change == 1) {
            form->Move(1500, 900, 8010, 6000);
            QCOMPARE(form->Left(), 1500.0f);
            QCOMPARE(form->Height(), 6000.0f);
        } else if (change == 2) {
            form->showMaximized();
            // Maximising completes asynchronously, so this waits until the width matches the
            // screen.
            QTRY_COMPARE(form->Width(), float(platform::Screen::Width()));
            QCOMPARE(form->Height(), float(platform::Screen::Height()));
        }
        const QList<double> geometry{form->Height(), form->Left(), form->Top(), form->Width()};
        // The stored row must differ from the window first; otherwise the later equality wouldn't
        // prove that OK wrote it.
        QVERIFY(settingsRow(folder) != geometry);
        if (change == 0) {
            // Left as placed, the window has the 9495 x 6975 outer size checked in
            // loadCentresWindow.
            QCOMPARE(geometry[0], 6975.0);
            QCOMPARE(geometry[3], 9495.0);
        }

        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);

        QVERIFY(atLoad.loaded);
        // At Film Reference's load the row is already written, the flag is already cleared, Set
        // Default Position is still loaded and the pointer is back to default. Set Default
        // Position only unloads afterwards.
        QCOMPARE(atLoad.row, geometry);
        QVERIFY(!atLoad.positionLoaded);
        QVERIFY(atLoad.screenDefaultLoaded);
        QCOMPARE(atLoad.pointer, int(platform::Screen::vbDefault));
        QCOMPARE(settingsRow(folder), geometry);
        // A single row remains, so OK updates the existing row rather than adding one.
        QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT COUNT(*) FROM Settings")),
                 "1");
        QVERIFY(!ZantivGlobals::ScreenPositionLoaded);
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmScreenDefault")));
        QVERIFY(kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        // Set Default Position unloads here, yet no program end is recorded, with Film Reference
        // still loaded.
        QCOMPARE(programEnds_, 0);
    }

    // The close box writes nothing; as the only window, its closing ends the program.
    void screenDefaultCloseBoxWritesNothing() {
        ProgramFolder folder;
        folder.writeSample(QStringLiteral("kobu.mdb"), 5);
        const QString before = folder.sqlite(QStringLiteral("kobu.mdb"), kSettings);
        Form* form = shown(QStringLiteral("frmScreenDefault"));
        QVERIFY(form);
        // Changes the geometry so that any write on close would show up in the Settings row.
        form->Move(0, 0, 6000, 4500);
        form->close();
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmScreenDefault")));
        QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), kSettings), before);
        QCOMPARE(filmRefRequests_, 0);
        // Exactly one program end, from closing the only window.
        QCOMPARE(programEnds_, 1);
    }

    // Without a database OK fails loudly: the run-time error box, the end, and nothing half done.
    void screenDefaultOkWithoutDatabaseEnds() {
        // No sample is written, so the folder has no database; MsgBoxScript collects message boxes
        // and EndRecorder records the end.
        ProgramFolder folder;
        MsgBoxScript boxes;
        EndRecorder end;
        ZantivGlobals::ScreenPositionLoaded = true;
        Form* form = shown(QStringLiteral("frmScreenDefault"));
        QVERIFY(form);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(end.ended());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Run-time error")));
        // The flag is still set, so the failure stops OK before the flag is cleared and before
        // Film Reference is asked for.
        QVERIFY(ZantivGlobals::ScreenPositionLoaded);
        QCOMPARE(filmRefRequests_, 0);
    }

    void aboutShowsVersionAndEscCloses() {
        ZantivGlobals::MessageTitle = QStringLiteral("Film Reference");
        // Built directly rather than through the registry. The caption is checked before Show and
        // again after, because loading replaces it with the longer text.
        QPointer<Form> form = new kobu::lending::frmAbout;
        QCOMPARE(form->Caption(), QStringLiteral("About Zantiv Video Library"));
        form->Show();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(form->Caption(), QStringLiteral("About Zantiv Video Library database program"));
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                 QStringLiteral("Version 1.22 Build 173"));
        QCOMPARE(ZantivGlobals::MessageTitle, QStringLiteral("Film Reference"));

        QTest::keyClick(form, Qt::Key_Escape);
        // Esc either deleted the form or left it unloaded.
        QVERIFY(!form || !form->isLoaded());
        QCOMPARE(Form::loadedForms(), 0);
    }

    // The help text keeps its own version line; Esc does nothing; what the user types goes with the window.
    void helpTextEscAndOk() {
        Form* form = shown(QStringLiteral("frmHelpCont"));
        QVERIFY(form);
        auto* text = form->findChild<platform::MultiLineTextBox*>(QStringLiteral("Text1"));
        QVERIFY(text);
        // Loading puts the focus on the text box, and the box is editable.
        QCOMPARE(QApplication::focusWidget(), text);
        QVERIFY(!text->Locked());
        const QString original = text->Text();
        // The text uses CRLF line breaks: an empty first line, then a fixed version line that
        // differs from ZantivGlobals::VersionText().
        const QStringList lines = original.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QString());
        QCOMPARE(lines.value(1), QStringLiteral("Zantiv Video Library Program Version 1.20"));
        for (const char* line :
             {"What can Zantiv Video Library do?",
              "Backup And Restore Services: make and restore your own backups.",
              "Delete the Database in one go: easy deletion of the database.",
              "Five different Printing Service Categories are Indexed.", "What Is A Tool Tip?"})
            QVERIFY2(lines.contains(QString::fromLatin1(line)), line);
        QVERIFY(!original.contains(ZantivGlobals::VersionText()));

        // Esc leaves the window loaded.
        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(form->isLoaded());
        QTest::keyClicks(text, QStringLiteral("typed"));
        QVERIFY(text->Text() != original);

        // OK unloads the window. Showing it again brings back the original text, so the typed
        // changes are discarded with it.
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmHelpCont")));
        form = shown(QStringLiteral("frmHelpCont"));
        QVERIFY(form);
        QCOMPARE(form->findChild<platform::MultiLineTextBox*>(QStringLiteral("Text1"))->Text(), original);
    }

    // Shown modal over a screen, each leaves the screen loaded and activates it again when it closes.
    void modalOverScreenReactivatesIt_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        QTest::newRow("About") << "frmAbout"
                               << "cmdOK";
        QTest::newRow("Contents") << "frmHelpCont"
                                  << "Command1";
    }
    void modalOverScreenReactivatesIt() {
        QFETCH(QString, name);
        QFETCH(QString, button);
        ZantivGlobals::MessageTitle = QStringLiteral("Film Reference");
        // Shown directly, not through the registry; that first Show gives activation 1.
        QPointer<StandIn> screen = new StandIn(QStringLiteral("frmFilmRef"));
        screen->Show();
        QCOMPARE(screen->activations, 1);

        bool sawModal = false;
        // showModal blocks until the modal window closes, so this zero-delay timer runs inside its
        // nested loop. It checks that the modal window is active while the screen stays loaded,
        // then clicks the closing button.
        QTimer::singleShot(0, this, [&] {
            Form* modal = kobu::screens::loaded(name);
            sawModal = modal && Form::activeForm() == modal && screen && screen->isLoaded();
            if (modal) QTest::mouseClick(modal->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        QVERIFY(kobu::screens::showModal(name));

        QVERIFY(sawModal);
        QVERIFY(!kobu::screens::loaded(name));
        QVERIFY(screen && screen->isLoaded());
        // Closing the modal window activates the screen a second time without reloading it.
        QCOMPARE(screen->activations, 2);
        QCOMPARE(Form::activeForm(), screen.data());
        QCOMPARE(ZantivGlobals::MessageTitle, QStringLiteral("Film Reference"));
        QCOMPARE(programEnds_, 0);
    }
};

QTEST_MAIN(SmallWindowsTest)
#include "test_small_windows.moc"
