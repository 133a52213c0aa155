// The upgrade window: its pages, the files after each step, the copy of the earlier records, the ways
// out, and start-up finding an upgrade that did not finish.
#include "platform/controls.h"
#include "platform/forms.h"
#include "services/dbfiles.h"
#include "services_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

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

    // A folder for the erase (kobu.mdb alone) or for the upgrade, and the one or the other run on it: the
    // erase with its compaction, or the whole upgrade.
    void writeFolderFor(bool erase) {
        if (erase)
            folder->writeSample("kobu.mdb", 40);
        else
            writeUpgradeFolder(*folder);
    }
    void eraseOrUpgrade(bool erase) {
        if (erase) {
            openScreen("frmDelete");
            button("cmdDelete")->click();
            QCOMPARE(rowCount(*folder, "kobu.mdb", "FILMREF"), 0);
        } else {
            start();
            runToTheEnd();
        }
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
        const QStringList moved{"kobu-upgrade.mark", "kobu.mdb", "kobuo.mdb"};
        const QList<QStringList> filesAfter{moved, moved, {"kobu.mdb"}, {"kobu.mdb"}};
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

    // A folder left by an upgrade that died on its way, the mark still down: start-up shows the window
    // again (never the new installation, never the bare sample), and it brings every earlier record
    // into kobu.mdb and takes the mark away.
    void unfinishedUpgradeComesBack_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("marked, nothing moved") << "marked";
        QTest::newRow("between the two moves") << "kobuo+kobu120";
        QTest::newRow("after the moves") << "kobuo+sample";
        QTest::newRow("after the copy") << "kobuo+copied";
        QTest::newRow("after kobuo.mdb went") << "copied";
        QTest::newRow("after the moves, the new version installed again") << "kobuo+sample+kobu120";
    }
    void unfinishedUpgradeComesBack() {
        QFETCH(QString, state);
        writeUpgradeFolder(*folder);
        const QString earlier = dumpRecords(*folder, "kobu.mdb");
        kobu::services::WriteUpgradeMark();
        if (state != QLatin1String("marked"))
            QVERIFY(QFile::rename(folder->file("kobu.mdb"), folder->file("kobuo.mdb")));
        if (state != QLatin1String("kobuo+kobu120") && state != QLatin1String("marked"))
            QVERIFY(QFile::rename(folder->file("kobu120.mdb"), folder->file("kobu.mdb")));
        if (state.endsWith(QLatin1String("copied"))) {
            QFile::remove(folder->file("kobu.mdb"));
            QVERIFY(QFile::copy(folder->file("kobuo.mdb"), folder->file("kobu.mdb")));
        }
        if (state == QLatin1String("copied")) QFile::remove(folder->file("kobuo.mdb"));
        if (state == QLatin1String("kobuo+sample+kobu120")) folder->writeSample("kobu120.mdb", 20);
        start();
        runToTheEnd();
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(dumpRecords(*folder, "kobu.mdb"), earlier);
        QCOMPARE(folder->files(), QStringList{"kobu.mdb"});
    }

    // Beside both files, a kobuo.mdb that no upgrade of this window left is put aside under the first
    // free name, its bytes as they were, and the upgrade goes on; a name already taken is never reused.
    void strayEarlierFileIsPutAside_data() {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("aside");
        QTest::newRow("first name free") << QStringList{} << "kobuo-1.mdb";
        QTest::newRow("first name taken") << QStringList{"kobuo-1.mdb"} << "kobuo-2.mdb";
        QTest::newRow("a journal of that name") << QStringList{"kobuo-1.mdb-journal"} << "kobuo-2.mdb";
    }
    void strayEarlierFileIsPutAside() {
        QFETCH(QStringList, taken);
        QFETCH(QString, aside);
        writeUpgradeFolder(*folder);
        const QString earlier = dumpRecords(*folder, "kobu.mdb");
        folder->writeSample("kobuo.mdb", 7);
        const QByteArray stray = fileBytes(folder->file("kobuo.mdb"));
        QMap<QString, QByteArray> before;
        for (const QString& name : taken) {
            QFile f(folder->file(name));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("taken " + name.toUtf8()) > 0);
            before[name] = "taken " + name.toUtf8();
        }
        start();
        runToTheEnd();
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(dumpRecords(*folder, "kobu.mdb"), earlier);
        QCOMPARE(fileBytes(folder->file(aside)), stray);
        for (const QString& name : taken) QCOMPARE(fileBytes(folder->file(name)), before[name]);
        QStringList files = QStringList{"kobu.mdb", aside} + taken;
        files.sort();
        QCOMPARE(folder->files(), files);
    }

    // A file Start Upgrade cannot use is named in a message that says what is wrong and what to do;
    // nothing is moved, the window stays on its first page, and the next start says the same.
    void unusableFileMovesNothing_data() {
        QTest::addColumn<QString>("file");
        // SQL, or "empty" / "text" / "damaged" / "journal" / "read-only" / "link" / "mark" (another file in
        // the mark's place)
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("earlierChange"); // SQL run on kobu.mdb as well
        QTest::addColumn<QStringList>("said");
        const QStringList oldDb{"The upgrade can not use your old Database:", "kobu.mdb"};
        const QStringList newDb{"The upgrade can not use the new Database of this version:", "kobu120.mdb"};
        QTest::newRow("zero-byte kobu.mdb") << "kobu.mdb" << "empty" << "" << oldDb + QStringList{"The file is empty or is not a database."};
        QTest::newRow("kobu.mdb not a database") << "kobu.mdb" << "text" << "" << oldDb + QStringList{"The file is empty or is not a database."};
        QTest::newRow("damaged kobu.mdb") << "kobu.mdb" << "damaged" << "" << oldDb + QStringList{"The file is damaged."};
        QTest::newRow("kobu.mdb without BORR")
            << "kobu.mdb" << "DROP TABLE BORR" << ""
            << oldDb + QStringList{"It is not a Zantiv Video Library database: it has no table BORR."};
        QTest::newRow("kobu.mdb without FILMREF.BOR_TEL")
            << "kobu.mdb" << "ALTER TABLE FILMREF DROP COLUMN BOR_TEL" << ""
            << oldDb + QStringList{"It is not a Zantiv Video Library database: its table FILMREF has no field BOR_TEL."};
        QTest::newRow("kobu.mdb with a change that cannot be undone")
            << "kobu.mdb" << "journal" << ""
            << oldDb + QStringList{"It was left with an unfinished change that could not be undone: the file or the "
                                   "folder can not be written."};
        QTest::newRow("zero-byte kobu120.mdb") << "kobu120.mdb" << "empty" << "" << newDb + QStringList{"The file is empty or is not a database."};
        QTest::newRow("kobu120.mdb without P_ORIENT")
            << "kobu120.mdb" << "ALTER TABLE Settings DROP COLUMN P_ORIENT" << ""
            << newDb + QStringList{"It is not a Zantiv Video Library database: its table Settings has no field P_ORIENT."};
        QTest::newRow("kobu.mdb read-only") << "kobu.mdb" << "read-only" << "" << oldDb + QStringList{"The file is read-only."};
        QTest::newRow("kobu120.mdb a link")
            << "kobu120.mdb" << "link" << ""
            << newDb + QStringList{"It is a link to another file, not a file of its own in the folder."};
        QTest::newRow("kobu120.mdb requiring a lead actor the old films lack")
            << "kobu120.mdb"
            << "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'LEAD_ACTOR  VARCHAR(255)', "
               "'LEAD_ACTOR  VARCHAR(255) NOT NULL') WHERE name = 'FILMREF'"
            << ""
            << newDb + QStringList{"Your old records do not fit its tables: FILMREF \"Endless Compass\"",
                                   "Its field LEAD_ACTOR must hold a value, and this old record leaves it empty."};
        QTest::newRow("kobu120.mdb with film names unique without regard to case")
            << "kobu120.mdb" << "CREATE UNIQUE INDEX FilmName ON FILMREF (F_NAME COLLATE NOCASE)"
            << "UPDATE FILMREF SET F_NAME = 'MINE 2' WHERE rowid = 8; UPDATE FILMREF SET F_NAME = 'mine 2' WHERE rowid = 9"
            << newDb + QStringList{"Your old records do not fit its tables: FILMREF \"mine 2\"",
                                   "Its field F_NAME may hold each value only once, and another of your old records has "
                                   "this one."};
        QTest::newRow("kobu120.mdb with an index of film names in lower case, unique")
            << "kobu120.mdb" << "CREATE UNIQUE INDEX FilmNameLower ON FILMREF (lower(F_NAME))"
            << "UPDATE FILMREF SET F_NAME = 'MINE 2' WHERE rowid = 8; UPDATE FILMREF SET F_NAME = 'mine 2' WHERE rowid = 9"
            << newDb + QStringList{"Your old records do not fit its tables: FILMREF \"mine 2\"",
                                   "Its index FilmNameLower may hold each value only once, and another of your old "
                                   "records has this one."};
        const QString notAFile = "Something that is not a file of its own stands there (a link that leads nowhere, "
                                 "or a folder).";
        for (const QString name : {"kobuo.mdb", "kobu-b.mdb"})
            QTest::addRow("%s: %s", qPrintable(name), name == QLatin1String("kobuo.mdb") ? "a link that leads nowhere" : "a folder")
                << name << (name == QLatin1String("kobuo.mdb") ? "nowhere" : "folder") << ""
                << QStringList{"The upgrade can not write a file of this name:", name, notAFile};
        QTest::newRow("another file in the mark's place")
            << "kobu-upgrade.mark" << "mark" << ""
            << QStringList{"The upgrade can not write its mark in place of this file:", "kobu-upgrade.mark",
                           "It is not a mark the upgrade wrote."};
    }
    void unusableFileMovesNothing() {
        QFETCH(QString, file);
        QFETCH(QString, change);
        QFETCH(QString, earlierChange);
        QFETCH(QStringList, said);
        writeUpgradeFolder(*folder);
        if (!earlierChange.isEmpty()) folder->sqlite("kobu.mdb", earlierChange);
        QFile f(folder->file(file));
        if (change == QLatin1String("mark")) {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("my notes\n");
        } else if (change == QLatin1String("read-only")) {
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup));
        } else if (change == QLatin1String("link")) {
            QVERIFY(QDir(folder->path()).mkdir("elsewhere"));
            QVERIFY(f.rename(folder->file("elsewhere/kobu120.mdb")));
            QVERIFY(QFile::link(folder->file("elsewhere/kobu120.mdb"), folder->file(file)));
        } else if (change == QLatin1String("empty") || change == QLatin1String("text")) {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (change == QLatin1String("text")) f.write("REF_NUMBER;F_NAME\n1;Alpha\n");
        } else if (change == QLatin1String("journal")) { // one the engine can neither read nor remove
            QVERIFY(QDir(folder->path()).mkdir(file + QStringLiteral("-journal")));
        } else if (change == QLatin1String("nowhere")) {
            QVERIFY(QFile::link(folder->file("nothing"), folder->file(file)));
        } else if (change == QLatin1String("folder")) {
            QVERIFY(QDir(folder->path()).mkdir(file));
        } else if (change == QLatin1String("damaged")) { // the pages after the first overwritten
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(4096));
            f.write(QByteArray(8192, '\x5a'));
        } else {
            folder->sqlite(file, change);
        }
        f.close();
        const QStringList files = folder->files();
        const QByteArray earlier = fileBytes(folder->file("kobu.mdb"));
        const QByteArray sample = fileBytes(folder->file("kobu120.mdb"));

        QString firstText;
        for (int run = 1; run <= 2; ++run) {
            start();
            boxes->clear();
            QVERIFY(!end->runs([&] { button("cmdContinue")->click(); }));
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().flags, 16);
            QCOMPARE(boxes->last().title, QStringLiteral("Zantiv Video Library - Upgrade Step 1"));
            const QStringList lines = boxes->last().text.split("\r\n");
            QCOMPARE(lines.value(0), said[0]);
            QCOMPARE(lines.value(1), QDir::toNativeSeparators(folder->file(said[1])));
            QCOMPARE(lines.mid(2, said.size() - 2), said.mid(2)); // what is wrong, in a line or two
            QCOMPARE(lines.value(said.size()), QString());
            QCOMPARE(lines.value(said.size() + 1), QStringLiteral("Nothing has been moved or changed."));
            if (said.value(2).startsWith(QLatin1String("Your old records do not fit"))) // and how to go on
                QCOMPARE(lines.mid(said.size() + 2, 2),
                         (QStringList{"To keep working with your old Database, move this file out of the program folder,",
                                      "or put a good new Database in its place (install Zantiv Video Library again), "
                                      "then start the upgrade again."}));
            QCOMPARE(lines.last(), QStringLiteral("Click OK Button To Return."));
            if (run == 1) firstText = boxes->last().text;
            QCOMPARE(boxes->last().text, firstText);

            QCOMPARE(folder->files(), files);
            QCOMPARE(fileBytes(folder->file("kobu.mdb")), earlier);
            QCOMPARE(fileBytes(folder->file("kobu120.mdb")), sample);
            QCOMPARE(shownPage().title, QStringLiteral("Upgrade Step 1 of 4"));
            QVERIFY(button("cmdQuit")->isEnabled() && button("cmdContinue")->isEnabled());
            QVERIFY(end->runs([&] { button("cmdQuit")->click(); })); // the user quits; the next start
            kobu::screens::clear();
            registerProgramWindows();
            delete screen;
            screen = nullptr;
        }
    }

    // Once the files are moved, a journal that cannot be settled beside the new kobu.mdb stops the resumed
    // upgrade before the copy writes into it. Nor can kobuo.mdb take the name kobu.mdb again, beside that
    // journal: the message says where the records are and what to do, the program ends, nothing is moved.
    void unsettledNewDatabaseStopsTheResumedUpgrade() {
        writeUpgradeFolder(*folder);
        kobu::services::WriteUpgradeMark();
        QVERIFY(QFile::rename(folder->file("kobu.mdb"), folder->file("kobuo.mdb")));
        QVERIFY(QFile::rename(folder->file("kobu120.mdb"), folder->file("kobu.mdb")));
        QVERIFY(QDir(folder->path()).mkdir("kobu.mdb-journal"));
        const QStringList files = folder->files();
        const QByteArray moved = fileBytes(folder->file("kobu.mdb"));
        start();
        QVERIFY(end->runs([&] { button("cmdContinue")->click(); }));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().flags, 16);
        const QStringList lines = boxes->last().text.split("\r\n");
        QCOMPARE(lines.mid(0, 5),
                 (QStringList{"The upgrade could not be finished:", QDir::toNativeSeparators(folder->file("kobu.mdb")),
                              "It was left with an unfinished change that could not be undone: the file or the folder "
                              "can not be written.",
                              "", "Your records are in this file:"}));
        QCOMPARE(lines.value(5), QDir::toNativeSeparators(folder->file("kobuo.mdb")));
        QCOMPARE(lines.value(7), QStringLiteral("Make sure the program folder and the files can be written, then "
                                                "start the program again."));
        QCOMPARE(folder->files(), files);
        QCOMPARE(fileBytes(folder->file("kobu.mdb")), moved);
    }

    // An upgrade resumed after a stop that cannot go on ends once: the message says what went wrong and
    // where the records are, the database that holds them is kobu.mdb again, the mark goes, and the user
    // goes on with the records in the Film Reference screen. The next start does not come back to it.
    void resumedUpgradeThatCannotGoOnEndsOnce_data() {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QStringList>("said");    // the message's lines; "@name": the path of that file
        QTest::addColumn<QStringList>("after");   // the files then
        QTest::addColumn<bool>("offeredAgain");   // the next start offers the upgrade, which refuses at once
        const QString first = "The upgrade could not be finished:", ok = "Click OK Button To Return.";
        const QString asBefore = "Your records are in this file, as they were before the upgrade:";
        QTest::newRow("the new database requires a lead actor the old films lack")
            << "lead actor"
            << QStringList{first, "@kobu120.mdb",
                           "Your old records do not fit its tables: FILMREF \"Endless Compass\"",
                           "Its field LEAD_ACTOR must hold a value, and this old record leaves it empty.",
                           "", asBefore, "@kobu.mdb", "The upgrade will be offered again at the next start.", ok}
            << QStringList{"kobu.mdb", "kobu120.mdb"} << true;
        QTest::newRow("the compaction fails")
            << "compaction"
            << QStringList{first, "Run-time error 70: Permission denied", "",
                           "Your records are in this file, in the new Database:", "@kobu.mdb", ok}
            << QStringList{"kobu.mdb"} << false;
        QTest::newRow("the new database is missing")
            << "missing"
            << QStringList{first, "@kobu120.mdb", "The file is missing.", "", asBefore, "@kobu.mdb",
                           "Install Zantiv Video Library again to upgrade them.", ok}
            << QStringList{"kobu.mdb"} << false;
    }
    void resumedUpgradeThatCannotGoOnEndsOnce() {
        QFETCH(QString, trouble);
        QFETCH(QStringList, said);
        QFETCH(QStringList, after);
        QFETCH(bool, offeredAgain);
        writeUpgradeFolder(*folder);
        const QString earlier = dumpRecords(*folder, "kobu.mdb");
        kobu::services::WriteUpgradeMark();
        QVERIFY(QFile::rename(folder->file("kobu.mdb"), folder->file("kobuo.mdb")));
        if (trouble == QLatin1String("missing"))
            QVERIFY(QFile::remove(folder->file("kobu120.mdb")));
        else
            QVERIFY(QFile::rename(folder->file("kobu120.mdb"), folder->file("kobu.mdb")));
        if (trouble == QLatin1String("lead actor"))
            folder->sqlite("kobu.mdb", "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, "
                                       "'LEAD_ACTOR  VARCHAR(255)', 'LEAD_ACTOR  VARCHAR(255) NOT NULL') WHERE name = 'FILMREF'");
        if (trouble == QLatin1String("compaction")) // the compaction's copy cannot be written
            QVERIFY(QDir(folder->path()).mkdir("kobu-b.mdb"));
        const QByteArray newDatabase = fileBytes(folder->file("kobu.mdb"));
        for (QString& line : said)
            if (line.startsWith(u'@')) line = QDir::toNativeSeparators(folder->file(line.mid(1)));

        start();
        QVERIFY(!end->runs([&] {
            for (int click = 0; click < 4 && kobu::screens::loaded("frmUpgrade1"); ++click) button("cmdContinue")->click();
        }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screen = nullptr;
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().flags, 16);
        QCOMPARE(boxes->last().text.split("\r\n"), said);
        QCOMPARE(folder->files(), after);
        QCOMPARE(dumpRecords(*folder, "kobu.mdb"), earlier);
        if (after.contains("kobu120.mdb")) QCOMPARE(fileBytes(folder->file("kobu120.mdb")), newDatabase);
        QVERIFY(!kobu::screens::loaded("frmUpgrade1"));
        QVERIFY(kobu::screens::loaded("frmFilmRef"));

        kobu::screens::loaded("frmFilmRef")->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registerProgramWindows();
        boxes->clear();
        QVERIFY(!end->runs(ZantivGlobals::Main));
        if (offeredAgain) {
            screen = kobu::screens::loaded("frmUpgrade1");
            QVERIFY(screen);
            QVERIFY(!end->runs([&] { button("cmdContinue")->click(); }));
            QCOMPARE(boxes->count(), 1);
            QVERIFY(boxes->last().text.split("\r\n").contains(QStringLiteral("Nothing has been moved or changed.")));
            QCOMPARE(folder->files(), after);
        } else {
            QCOMPARE(boxes->count(), 0);
            QVERIFY(kobu::screens::loaded("frmFilmRef"));
        }
    }

    // The work files of the erase and the upgrade are made afresh: a link found at the name of one (left
    // by anyone) is replaced as the link it is, never followed, and the file it leads to - or the name it
    // leads to, where nothing is - stays as it was. Names the program no longer writes stay untouched.
    void workFilesNeverFollowLinks_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("nowhere"); // the link leads to a name where nothing is
        QTest::newRow("erase, kobu-b.mdb") << "erase" << "kobu-b.mdb" << false;
        QTest::newRow("erase, kobu-c.mdb leading nowhere") << "erase" << "kobu-c.mdb" << true;
        QTest::newRow("erase, kobu.mdb.new") << "erase" << "kobu.mdb.new" << false;
        QTest::newRow("erase, kobu.mdb.new leading nowhere") << "erase" << "kobu.mdb.new" << true;
        QTest::newRow("upgrade, kobu-b.mdb") << "upgrade" << "kobu-b.mdb" << false;
        QTest::newRow("upgrade, kobu-c.mdb leading nowhere") << "upgrade" << "kobu-c.mdb" << true;
        QTest::newRow("erase, kobu.mdb.new-journal leading nowhere") << "erase" << "kobu.mdb.new-journal" << true;
        QTest::newRow("erase, kobu-b.mdb-journal") << "erase" << "kobu-b.mdb-journal" << false;
        QTest::newRow("upgrade, kobu-upgrade.mark-new") << "upgrade" << "kobu-upgrade.mark-new" << false;
        QTest::newRow("upgrade, kobu-upgrade.mark.new") << "upgrade" << "kobu-upgrade.mark.new" << false;
    }
    void workFilesNeverFollowLinks() {
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(bool, nowhere);
        const bool erase = action == QLatin1String("erase");
        writeFolderFor(erase);
        const QString earlier = dumpRecords(*folder, "kobu.mdb");
        QVERIFY(QDir(folder->path()).mkdir("elsewhere"));
        const QString target = folder->file(nowhere ? "elsewhere/nothing" : "elsewhere/notes");
        if (!nowhere) {
            QFile notes(target);
            QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("my own notes\n") > 0);
        }
        QVERIFY(QFile::link(target, folder->file(name)));

        eraseOrUpgrade(erase);
        if (!erase) QCOMPARE(dumpRecords(*folder, "kobu.mdb"), earlier);
        QCOMPARE(boxes->count(), erase ? 2 : 0); // the erase's two questions
        if (nowhere)
            QVERIFY(!QFileInfo::exists(target));
        else
            QCOMPARE(fileBytes(target), QByteArray("my own notes\n"));
        QVERIFY(!QFileInfo(folder->file("kobu.mdb")).isSymLink());
        QCOMPARE(folder->sqlite("kobu.mdb", "PRAGMA integrity_check"), QStringLiteral("ok"));
    }

    // The erase's compaction and the upgrade leave kobu.mdb to the account whose file they replace, with
    // its mode: root, run in a user's folder, never takes the user's database from the user.
    void replacedDatabaseKeepsItsOwner_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("erase") << "erase";
        QTest::newRow("upgrade") << "upgrade";
    }
    void replacedDatabaseKeepsItsOwner() {
        QFETCH(QString, action);
        if (::geteuid() != 0) QSKIP("only root can give a file to another account");
        const bool erase = action == QLatin1String("erase");
        writeFolderFor(erase);
        QVERIFY(giveToAnotherAccount(folder->file("kobu.mdb")));
        const QString before = ownership(folder->file("kobu.mdb"));
        eraseOrUpgrade(erase);
        QCOMPARE(folder->files(), QStringList{"kobu.mdb"});
        QCOMPARE(ownership(folder->file("kobu.mdb")), before);
    }

    // An earlier database the copy can read but whose values do not all fit: each such value arrives as
    // Null and is counted per table on the step's page; a missing Settings row leaves the new one as it
    // was. Every other value arrives unchanged and the upgrade completes.
    void oddEarlierValuesArriveEmpty_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("emptied"); // SQL giving the earlier rows as they should arrive
        QTest::addColumn<QString>("counted"); // Label9 after the copy; empty: Label8 and Label9 stay empty
        QTest::newRow("text in REF_NUMBER")
            << "UPDATE FILMREF SET REF_NUMBER = 'A12' WHERE rowid = 4"
            << "UPDATE FILMREF SET REF_NUMBER = NULL WHERE rowid = 4" << "  1 in FILMREF";
        QTest::newRow("values of the wrong kind in four tables")
            << "UPDATE Settings SET USER_H = 'tall'; UPDATE BORR SET BOR_DATE = 'never' WHERE rowid = 1;"
               "UPDATE FILMREF SET PURCH_DATE = 'someday', COST = 'lots', F_NAME = printf('%.300c', 'x') "
               "WHERE rowid = 6; UPDATE FILMREF SET F_IO = 'maybe' WHERE rowid = 7;"
               "UPDATE FTYPE SET F_TYPE = printf('%.256c', 'y') WHERE rowid = 1"
            << "UPDATE Settings SET USER_H = NULL; UPDATE BORR SET BOR_DATE = NULL WHERE rowid = 1;"
               "UPDATE FILMREF SET PURCH_DATE = NULL, COST = NULL, F_NAME = NULL WHERE rowid = 6;"
               "UPDATE FILMREF SET F_IO = NULL WHERE rowid = 7; UPDATE FTYPE SET F_TYPE = NULL WHERE rowid = 1"
            << "  1 in Settings, 1 in BORR, 3 in FILMREF, 1 in FTYPE"; // 'maybe' reads as no yes/no: Null
        QTest::newRow("no Settings row") << "DELETE FROM Settings" << "" << "";
    }
    void oddEarlierValuesArriveEmpty() {
        QFETCH(QString, change);
        QFETCH(QString, emptied);
        QFETCH(QString, counted);
        writeUpgradeFolder(*folder);
        const QString newSettings = folder->sqlite("kobu120.mdb", "SELECT * FROM Settings");
        QVERIFY(QFile::copy(folder->file("kobu.mdb"), folder->file("expected.db")));
        folder->sqlite("kobu.mdb", change);
        if (!emptied.isEmpty()) folder->sqlite("expected.db", emptied);
        const QString expected = dumpRecords(*folder, "expected.db");
        QFile::remove(folder->file("expected.db"));
        start();
        button("cmdContinue")->click();
        button("cmdContinue")->click();
        const Page copied = shownPage();
        QCOMPARE(copied.lines[7], counted.isEmpty() ? QString() : QStringLiteral("  Some values did not fit the new Database and were left empty:"));
        QCOMPARE(copied.lines[8], counted);
        runToTheEnd();
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(dumpRecords(*folder, "kobu.mdb"), expected);
        if (change.startsWith(QLatin1String("DELETE")))
            QCOMPARE(folder->sqlite("kobu.mdb", "SELECT * FROM Settings"), newSettings);
        else
            QCOMPARE(folder->sqlite("kobu.mdb", "SELECT USER_L, USER_T, USER_W FROM Settings"),
                     QStringLiteral("300.0|450.0|8000.0"));
    }
};

QTEST_MAIN(UpgradeTest)
#include "test_upgrade.moc"
