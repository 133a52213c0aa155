// The upgrade window: its pages, the files after each step, the copy of the earlier records, the ways
// out, and start-up finding an upgrade that did not finish.
#include "platform/controls.h"
#include "platform/forms.h"
#include "services/dbfiles.h"
#include "services_fixture.h"

#include <QTimer>
#include <QtTest>

using namespace testing;
using namespace platform;

namespace {

struct Page {
    QString caption, title, button;
    QStringList lines; // Label1 to Label10
};

// Every page as it stands once its step is done.
QList<Page> expectedPages() {
    const QString dontCancel = "  For your own sake do NOT cancel the upgrade!";
    const QString thanks = "  Thanks for using Zantiv Video Library!";
    const QString proceed = "  Click on (Next) button to proceed upgrading.";
    return {
        {"Zantiv Video Library - Upgrade Step 1", "Upgrade Step 1 of 4", "Start Upgrade",
         {"  The upgrade module detected an old Database and will try to import", "  all records to the new Database.",
          "  If you find, at the end of upgrading, some records are missing then",
          "  please contact me so I may help you.", "  This is unlikely to happen, except for an unstable system.", "",
          "", "  Click \"Start Upgrade\" to carry on the upgrade or",
          "  click  \"Quit For Now\" to suspend the upgrade and do it later on.",
          "  Upgrade can NOT be suspended after started!  "}},
        {"Zantiv Video Library - Upgrade Step 2", "Upgrade Step 2 of 4", "Next",
         {"", "  The upgrade module is making a temporary backup of your",
          "  old Database so can use it to update the new Database.", "", "", "", proceed, "", "", dontCancel}},
        {"Zantiv Video Library - Upgrade Step 3", "Upgrade Step 3 of 4", "Next",
         {"", "  The upgrade module is copying the records from your", "  old Database to the new Database.", "", "",
          "", proceed, "", "", dontCancel}},
        {"Zantiv Video Library - Upgrade Step 4", "Upgrade Step 4 of 4", "Finish",
         {"", "  The upgrade module is cleaning the temporary files created during ",
          "  the upgrade. Then the program are ready for use.", "", "", "",
          "  Click on (Finish) button to start using Zantiv Video Library Version 1.22", "", "", thanks}},
        {"Zantiv Video Library - Before You Go!", "Before You Go! ", "Done",
         {"  Before You Go! ", "  The changes in Zantiv Video Library Version 1.22 are:",
          "  Fix a nasty but if you type a letter in Cost Price", "  Film Name increased to 80 characters.",
          "  Blank fields on Cost Price, Leading Actor and Supporting Actor.",
          "  Select printer orientation and one more printer report.",
          "  I would like to hear from you what you feel about Zantiv Video Library!", "  ",
          "  Click on DONE button to start using Zantiv Video Library Version 1.22", thanks}},
    };
}

// Every page while its step works, before the closing texts replace the line that says when the
// button comes back.
QList<Page> workingPages() {
    QList<Page> pages = expectedPages().mid(1);
    const QString next = "  When done the button (Next) will be available.";
    for (int i : {0, 1}) {
        pages[i].lines[4] = next;
        pages[i].lines[6] = "";
    }
    pages[2].lines[4] = "  When done the button (Finish) will be available";
    pages[2].lines[6] = "";
    pages[3].lines[8] = "  When done the button (DONE) will be available";
    return pages;
}

} // namespace

class UpgradeTest : public WindowTestBase {
    Q_OBJECT

    Page shownPage() {
        Page p{screen->windowTitle(), get<Label>("lblAddGroup")->Caption(), button("cmdContinue")->Caption(), {}};
        for (int i = 1; i <= 10; ++i)
            p.lines << screen->findChild<Label*>(QStringLiteral("Label%1").arg(i))->Caption();
        return p;
    }
    void start() {
        QVERIFY(!end->runs(ZantivGlobals::Main));
        screen = kobu::screens::loaded(QStringLiteral("frmUpgrade1"));
        QVERIFY(screen);
    }
    // Clicks the forward button until the Film Reference screen opens.
    void runToTheEnd() {
        for (int click = 0; click < 5 && kobu::screens::loaded(QStringLiteral("frmUpgrade1")); ++click)
            button("cmdContinue")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmUpgrade1")));
        QVERIFY(kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        screen = nullptr;
    }

  private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Each page to the letter, the work done with both buttons disabled, the files after each step.
    void pagesAndFilesStepByStep() {
        writeUpgradeFolder(*folder);
        start();
        const QList<Page> pages = expectedPages();
        QCOMPARE(ZantivGlobals::MessageTitle, pages[0].caption);
        QCOMPARE(screen->focusWidget(), button("cmdQuit"));
        QCOMPARE(button("cmdQuit")->Caption(), QStringLiteral("Quit For Now"));
        QCOMPARE(button("cmdQuit")->ToolTipText(), QStringLiteral("Be Back!"));
        QCOMPARE(button("cmdContinue")->ToolTipText(), QStringLiteral("Click For The Next Step."));
        QVERIFY(!(screen->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(screen->windowFlags() & Qt::WindowSystemMenuHint));

        Page step1 = shownPage();
        QCOMPARE(step1.caption, pages[0].caption);
        QCOMPARE(step1.title, pages[0].title);
        QCOMPARE(step1.button, pages[0].button);
        QCOMPARE(step1.lines, pages[0].lines);
        QVERIFY(button("cmdQuit")->isEnabled() && button("cmdContinue")->isEnabled());

        bool idleWhileWorking = true;
        kobu::services::setStepListener([&](const char*) {
            idleWhileWorking = idleWhileWorking && !button("cmdQuit")->isEnabled() && !button("cmdContinue")->isEnabled();
        });
        const QList<QStringList> filesAfter{
            {"kobu.mdb", "kobuo.mdb"}, {"kobu.mdb", "kobuo.mdb"}, {"kobu.mdb"}, {"kobu.mdb"}};
        const QList<Page> working = workingPages();
        for (int step = 1; step <= 4; ++step) {
            // Seen when the step lets the window events run, after setting its page and before its work.
            Page whileWorking;
            bool buttonsOff = false;
            QTimer::singleShot(0, screen, [&] {
                whileWorking = shownPage();
                buttonsOff = !button("cmdQuit")->isEnabled() && !button("cmdContinue")->isEnabled();
            });
            button("cmdContinue")->click();
            QCOMPARE(whileWorking.caption, working[step - 1].caption);
            QCOMPARE(whileWorking.title, working[step - 1].title);
            QCOMPARE(whileWorking.button, working[step - 1].button);
            QCOMPARE(whileWorking.lines, working[step - 1].lines);
            QVERIFY(buttonsOff);

            const Page shown = shownPage();
            QCOMPARE(shown.caption, pages[step].caption);
            QCOMPARE(shown.title, pages[step].title);
            QCOMPARE(shown.button, pages[step].button);
            QCOMPARE(shown.lines, pages[step].lines);
            QVERIFY(!button("cmdQuit")->isEnabled());
            QVERIFY(button("cmdContinue")->isEnabled());
            QCOMPARE(folder->files(), filesAfter[step - 1]);
        }
        QVERIFY(idleWhileWorking);
        runToTheEnd();
        QCOMPARE(folder->files(), QStringList{"kobu.mdb"});
    }

    // Every table ends with exactly the earlier rows, field for field, Nulls and lending included; the
    // Settings row takes the earlier geometry and keeps its own orientation; the Film Reference screen
    // opens where the earlier version left its screens.
    void earlierRecordsReplaceTheSamples() {
        writeUpgradeFolder(*folder);
        folder->sqlite("kobu120.mdb", "UPDATE Settings SET P_ORIENT = 0");
        const QString earlier = dumpRecords(*folder, "kobu.mdb");
        QVERIFY(earlier.contains("NULL") && earlier.contains("'O''Brien Story'"));
        QVERIFY(folder->sqlite("kobu.mdb", "SELECT count(*) FROM FILMREF WHERE F_IO = 0").toInt() > 0);
        start();
        runToTheEnd();
        QCOMPARE(dumpRecords(*folder, "kobu.mdb"), earlier);
        QCOMPARE(rowCount(*folder, "kobu.mdb", "FILMREF"), 40);
        QCOMPARE(folder->sqlite("kobu.mdb", "SELECT * FROM Settings"), QStringLiteral("5000.0|300.0|450.0|8000.0|0"));
        QCOMPARE(ZantivGlobals::ScreenHeight, 5000);
        QCOMPARE(ZantivGlobals::ScreenWidth, 8000);
        QCOMPARE(folder->sqlite("kobu.mdb", "PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(boxes->count(), 0);
    }

    void emptyEarlierDatabaseLeavesEmptyTables() {
        folder->writeEmpty("kobu.mdb");
        folder->writeSample("kobu120.mdb");
        start();
        runToTheEnd();
        QCOMPARE(dumpRecords(*folder, "kobu.mdb"), QStringLiteral("FILMREF:\n\nBORR:\n\nFTYPE:\n\nVFORMAT:\n\n"));
    }

    void quitForNowLeavesBothFiles() {
        writeUpgradeFolder(*folder);
        const QString earlier = dumpRecords(*folder, "kobu.mdb");
        start();
        QVERIFY(end->runs([&] { button("cmdQuit")->click(); }));
        QCOMPARE(folder->files(), (QStringList{"kobu.mdb", "kobu120.mdb"}));
        QCOMPARE(dumpRecords(*folder, "kobu.mdb"), earlier);
        screen->Unload(); // as if the program had ended; it cancels, having no close box
        QVERIFY(kobu::screens::loaded("frmUpgrade1"));
        kobu::screens::clear();
        registerProgramWindows();
        delete screen;
        screen = nullptr;
        start(); // the next start offers the upgrade again
        QCOMPARE(shownPage().title, QStringLiteral("Upgrade Step 1 of 4"));
    }

    void closeBoxDoesNothing() {
        writeUpgradeFolder(*folder);
        start();
        screen->close();
        QVERIFY(kobu::screens::loaded("frmUpgrade1"));
        button("cmdContinue")->click();
        screen->close();
        QVERIFY(kobu::screens::loaded("frmUpgrade1"));
        QVERIFY(!end->ended());
        runToTheEnd();
    }

    // A folder left by an upgrade that died after moving the earlier database aside: start-up shows the
    // screen again (never the new installation, never the bare sample), and it brings every earlier
    // record into kobu.mdb.
    void unfinishedUpgradeComesBack_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("between the two moves") << "kobuo+kobu120";
        QTest::newRow("after the moves") << "kobuo+sample";
        QTest::newRow("after the copy") << "kobuo+copied";
    }
    void unfinishedUpgradeComesBack() {
        QFETCH(QString, state);
        writeUpgradeFolder(*folder);
        const QString earlier = dumpRecords(*folder, "kobu.mdb");
        QVERIFY(QFile::rename(folder->file("kobu.mdb"), folder->file("kobuo.mdb")));
        if (state != QLatin1String("kobuo+kobu120"))
            QVERIFY(QFile::rename(folder->file("kobu120.mdb"), folder->file("kobu.mdb")));
        if (state == QLatin1String("kobuo+copied")) {
            QFile::remove(folder->file("kobu.mdb"));
            QVERIFY(QFile::copy(folder->file("kobuo.mdb"), folder->file("kobu.mdb")));
        }
        start();
        QCOMPARE(boxes->count(), 0);
        runToTheEnd();
        QCOMPARE(dumpRecords(*folder, "kobu.mdb"), earlier);
        QCOMPARE(folder->files(), QStringList{"kobu.mdb"});
    }

    // As before: a kobuo.mdb left beside both files stops the first move, and nothing is lost.
    void earlierWorkFileBesideBothStopsTheFirstMove() {
        writeUpgradeFolder(*folder);
        folder->writeEmpty("kobuo.mdb");
        start();
        QVERIFY(end->runs([&] { button("cmdContinue")->click(); }));
        QCOMPARE(boxes->count(), 1); // the run-time error report
        QCOMPARE(folder->files(), (QStringList{"kobu.mdb", "kobu120.mdb", "kobuo.mdb"}));
    }
};

QTEST_MAIN(UpgradeTest)
#include "test_upgrade.moc"
