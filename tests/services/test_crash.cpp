// The program killed (SIGKILL) at each step of the erase, the compaction and the upgrade, then started
// again: every row is either erased or intact, never lost, and start-up finds the database holding them.
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/zip.h"
#include "services_fixture.h"
#include "support/floppy.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

using namespace testing;
using namespace platform;


class CrashTest : public QObject {
    Q_OBJECT

    ResizerRegistration registration;

    // Runs the child until it kills itself at the step.
    static void killedAt(const ProgramFolder& folder, const QString& action, const QString& step, int occurrence) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(CRASH_STEP_PROGRAM),
                    {folder.path(), action, step, QString::number(occurrence)});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

    // The next start, as the user makes it: no message, and an unfinished upgrade carried to its end.
    static void startAgain(MsgBoxScript& boxes) {
        EndRecorder end;
        QVERIFY(!end.runs(ZantivGlobals::Main));
        for (int click = 0; click < 5; ++click)
            if (auto* wizard = kobu::screens::loaded(QStringLiteral("frmUpgrade1")))
                wizard->findChild<CommandButton*>(QStringLiteral("cmdContinue"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(!end.ended());
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmUpgrade1")));
        QVERIFY(kobu::screens::loaded(QStringLiteral("frmFilmRef")));
    }

    // Opens the backup screen, clicks Backup (Command1) or Restore (Command2) with the drive answering
    // (no button: the screen only opened), and closes the screen. `capacity`: the disks' size when above 0.
    static void clickOnBackupScreen(FloppyDrive& drive, const char* button, qint64 capacity = 0) {
        const bool backingUp = !button || qstrcmp(button, "Command1") == 0;
        kobu::screens::show(QStringLiteral("frmBackup"));
        platform::Form* screen = kobu::screens::loaded(QStringLiteral("frmBackup"));
        auto* component = screen->findChild<platform::zip::Component*>(backingUp ? "DZIP1" : "DUNZIP1");
        component->setMediumCapacity(capacity);
        drive.serve(component, backingUp);
        if (button) screen->findChild<CommandButton*>(QString::fromLatin1(button))->click();
        screen->Unload();
    }

    // A backup over the two disks of an earlier one (`earlier`: random bytes of the database then, disks
    // 1 and 2 of the store), killed at `step` of disk 2's rename; the new set is disks 3 and 4 of the
    // store, disk 4 out of the drive.
    static constexpr qint64 kFloppy = 1457664;
    static void killedAtTheLastRename(ProgramFolder& folder, FloppyDrive& drive, int earlier, const char* step) {
        folder.writeSample(QStringLiteral("kobu.mdb"), 60);
        folder.sqlite(QStringLiteral("kobu.mdb"),
                      QStringLiteral("CREATE TABLE Padding (B BLOB); INSERT INTO Padding VALUES (randomblob(%1))").arg(earlier));
        clickOnBackupScreen(drive, "Command1", kFloppy); // the earlier backup: disk 1 of the store, and disk 2
        drive.takeOutLast();
        QCOMPARE(drive.disks(), 2);
        folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("UPDATE Padding SET B = randomblob(2000000)"));
        drive.insert(1);
        qputenv("KOBU_TEST_FLOPPY", QByteArray::number(kFloppy));
        qputenv("KOBU_TEST_DRIVE", QFile::encodeName(drive.root()));
        qputenv("KOBU_TEST_NEXT_DISK", "2");
        const auto unset = qScopeGuard([] {
            for (const char* name : {"KOBU_TEST_FLOPPY", "KOBU_TEST_DRIVE", "KOBU_TEST_NEXT_DISK"}) qunsetenv(name);
        });
        killedAt(folder, QStringLiteral("backup"), QString::fromLatin1(step), 2);
        drive.takeOutLast(); // disk 2 of the new set: disk 4 of the store; its disk 1 is disk 3
        QCOMPARE(drive.disks(), 4);
    }

    // The backup screen opened on floppies with disk `number` of the store in the drive, and left.
    static void openWithDisk(FloppyDrive& drive, int number) {
        drive.insert(number);
        drive.clear();
        clickOnBackupScreen(drive, nullptr, kFloppy);
    }

    // The names and bytes of the files on the disk in the drive.
    static QMap<QString, QByteArray> driveContents(const FloppyDrive& drive) {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(drive.a()).entryList(QDir::Files | QDir::Hidden))
            files[name] = fileBytes(drive.a() + u'/' + name);
        return files;
    }

  private slots:
    void init() {
        Form::setProgramEndHook([] {});
        ZantivGlobals::ResetForTests();
        registerProgramWindows();
    }
    void cleanup() {
        MsgBoxScript boxes; // a test that failed half-way leaves its windows open
        EndRecorder end;
        end.runs(closeWindows);
    }
    static void closeWindows() { unloadScreens({"frmDelete", "frmFilmRef"}); }

    void killedDuringTheErase_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<bool>("erased");
        // 60 films, 12 borrowers, the sample's genres and formats: the last row comes after them all.
        QTest::newRow("first row deleted") << "erase-row" << 1 << false;
        QTest::newRow("half the films deleted") << "erase-row" << 30 << false;
        QTest::newRow("into the borrowers") << "erase-row" << 65 << false;
        QTest::newRow("last row deleted") << "erase-row" << -1 << false;
        QTest::newRow("erase committed") << "erase-committed" << 1 << true;
        QTest::newRow("copied to kobu-b.mdb") << "compact-copied" << 1 << true;
        QTest::newRow("compacted to the work file") << "compact-compacted" << 1 << true;
        QTest::newRow("work file renamed over kobu.mdb") << "compact-renamed" << 1 << true;
        QTest::newRow("kobu-b.mdb deleted") << "compact-done" << 1 << true;
    }
    void killedDuringTheErase() {
        QFETCH(QString, step);
        QFETCH(int, occurrence);
        QFETCH(bool, erased);
        ProgramFolder folder;
        folder.writeSample(QStringLiteral("kobu.mdb"), 60);
        const QString before = dumpRecords(folder, QStringLiteral("kobu.mdb"));
        const QString settings = folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT * FROM Settings"));
        if (occurrence < 0) {
            occurrence = 0;
            for (const char* t : {"FILMREF", "BORR", "FTYPE", "VFORMAT"})
                occurrence += rowCount(folder, QStringLiteral("kobu.mdb"), QString::fromLatin1(t));
        }
        killedAt(folder, QStringLiteral("erase"), step, occurrence);

        MsgBoxScript boxes;
        startAgain(boxes);
        const QString after = dumpRecords(folder, QStringLiteral("kobu.mdb"));
        QCOMPARE(after, erased ? QStringLiteral("FILMREF:\n\nBORR:\n\nFTYPE:\n\nVFORMAT:\n\n") : before);
        QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT * FROM Settings")), settings);
        QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("PRAGMA integrity_check")),
                 QStringLiteral("ok"));

        // The work files a killed run left do not stand in the way of the next erase.
        kobu::screens::loaded(QStringLiteral("frmFilmRef"))->Unload();
        kobu::screens::show(QStringLiteral("frmDelete"));
        auto* screen = kobu::screens::loaded(QStringLiteral("frmDelete"));
        auto* start = screen->findChild<CommandButton*>(QStringLiteral("cmdDelete"));
        QCOMPARE(start->isEnabled(), !erased); // an emptied database opens the window already empty
        if (start->isEnabled()) {
            start->click();
            QCOMPARE(folder.files(), QStringList{QStringLiteral("kobu.mdb")});
        }
        QCOMPARE(rowCount(folder, QStringLiteral("kobu.mdb"), QStringLiteral("FILMREF")), 0);
        closeWindows();
    }

    void killedDuringTheUpgrade_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<bool>("stray"); // a kobuo.mdb of no upgrade stands beside both files
        QTest::newRow("mark written") << "upgrade-marked" << 1 << false;
        QTest::newRow("mark written beside a stray put aside") << "upgrade-marked" << 1 << true;
        QTest::newRow("stray kobuo.mdb put aside") << "upgrade-set-aside" << 1 << true;
        QTest::newRow("kobu.mdb moved beside a stray") << "upgrade-moved-old" << 1 << true;
        QTest::newRow("kobu.mdb moved to kobuo.mdb") << "upgrade-moved-old" << 1 << false;
        QTest::newRow("kobu120.mdb moved to kobu.mdb") << "upgrade-swapped" << 1 << false;
        QTest::newRow("first row copied") << "upgrade-copy-row" << 1 << false;
        QTest::newRow("into the films") << "upgrade-copy-row" << 30 << false;
        QTest::newRow("copy committed") << "upgrade-copied" << 1 << false;
        QTest::newRow("kobuo.mdb deleted") << "upgrade-old-deleted" << 1 << false;
        QTest::newRow("copied to kobu-b.mdb") << "compact-copied" << 1 << false;
        QTest::newRow("compacted to the work file") << "compact-compacted" << 1 << false;
        QTest::newRow("work file renamed over kobu.mdb") << "compact-renamed" << 1 << false;
        QTest::newRow("kobu-b.mdb deleted") << "compact-done" << 1 << false;
        QTest::newRow("mark removed") << "upgrade-unmarked" << 1 << false;
    }
    void killedDuringTheUpgrade() {
        QFETCH(QString, step);
        QFETCH(int, occurrence);
        QFETCH(bool, stray);
        ProgramFolder folder;
        writeUpgradeFolder(folder);
        const QString earlier = dumpRecords(folder, QStringLiteral("kobu.mdb"));
        if (stray) folder.writeSample(QStringLiteral("kobuo.mdb"), 7);
        const QByteArray strayBytes = fileBytes(folder.file(QStringLiteral("kobuo.mdb")));
        killedAt(folder, QStringLiteral("upgrade"), step, occurrence);

        MsgBoxScript boxes;
        startAgain(boxes);
        QCOMPARE(dumpRecords(folder, QStringLiteral("kobu.mdb")), earlier);
        QVERIFY(!folder.exists(QStringLiteral("kobuo.mdb")));
        QVERIFY(!folder.exists(QStringLiteral("kobu120.mdb")));
        QVERIFY(!folder.exists(ZantivGlobals::kUpgradeMarkName));
        if (stray) QCOMPARE(fileBytes(folder.file(QStringLiteral("kobuo-1.mdb"))), strayBytes);
        QVERIFY(!folder.exists(stray ? QStringLiteral("kobuo-2.mdb") : QStringLiteral("kobuo-1.mdb")));
        QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT USER_H, USER_W FROM Settings")),
                 QStringLiteral("5000.0|8000.0"));
        closeWindows();
    }

    // A program killed inside a write, its small cache having put changed pages into the file before the
    // commit, leaves the file with a hot journal. The next start, with a new version beside it, rolls the
    // journal back before anything moves: every earlier record arrives, and each file is intact.
    void killedInsideAWriteThenUpgraded_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("kobu.mdb") << "kobu.mdb";
        QTest::newRow("kobu120.mdb") << "kobu120.mdb";
        QTest::newRow("a stray kobuo.mdb") << "kobuo.mdb";
    }
    void killedInsideAWriteThenUpgraded() {
        QFETCH(QString, file);
        ProgramFolder folder;
        writeUpgradeFolder(folder, 400);
        if (file == QLatin1String("kobuo.mdb")) folder.writeSample(file, 300);
        const QString earlier = dumpRecords(folder, QStringLiteral("kobu.mdb"));
        const QString committed = dumpRecords(folder, file);
        const QByteArray before = fileBytes(folder.file(file));
        QProcess child;
        child.start(QStringLiteral(CRASH_STEP_PROGRAM),
                    {folder.path(), QStringLiteral("write"), file,
                     QStringLiteral("DELETE FROM FILMREF; DELETE FROM BORR; UPDATE Settings SET USER_H = 1")});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(folder.exists(file + QStringLiteral("-journal")));
        QVERIFY(fileBytes(folder.file(file)) != before); // pages of the write reached the file

        MsgBoxScript boxes;
        EndRecorder end;
        QVERIFY(!end.runs(ZantivGlobals::Main));
        QVERIFY(!folder.exists(file + QStringLiteral("-journal")));
        auto* wizard = kobu::screens::loaded(QStringLiteral("frmUpgrade1"));
        QVERIFY(wizard);
        auto* next = wizard->findChild<CommandButton*>(QStringLiteral("cmdContinue"));
        next->click();
        next->click(); // the records are copied; kobuo.mdb is still there
        for (const QString& name : {QStringLiteral("kobu.mdb"), QStringLiteral("kobuo.mdb")})
            QCOMPARE(folder.sqlite(name, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(dumpRecords(folder, QStringLiteral("kobuo.mdb")), earlier);
        QCOMPARE(dumpRecords(folder, QStringLiteral("kobu.mdb")), earlier);
        if (file == QLatin1String("kobuo.mdb")) {
            QCOMPARE(folder.sqlite(QStringLiteral("kobuo-1.mdb"), QStringLiteral("PRAGMA integrity_check")),
                     QStringLiteral("ok"));
            QCOMPARE(dumpRecords(folder, QStringLiteral("kobuo-1.mdb")), committed);
        }
        startAgain(boxes); // the rest of the upgrade
        QCOMPARE(dumpRecords(folder, QStringLiteral("kobu.mdb")), earlier);
        QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("PRAGMA integrity_check")),
                 QStringLiteral("ok"));
        closeWindows();
    }

    // A writer that put a file in write-ahead mode (as the stock sqlite3 tool can) and was killed leaves its
    // latest changes in the -wal beside the file. Every one of them is there after an upgrade, whichever
    // file it was; after an erase (every row erased, those of the -wal too, and the Settings row keeps its
    // change); after a backup restored. No -wal or -shm stays beside any name, and each file is whole.
    void walLeftByAKilledWriter_data() {
        QTest::addColumn<QString>("action"); // upgrade, erase or backup
        QTest::addColumn<QString>("file");
        QTest::newRow("upgrade, kobu.mdb") << "upgrade" << "kobu.mdb";
        QTest::newRow("upgrade, kobu120.mdb") << "upgrade" << "kobu120.mdb";
        QTest::newRow("upgrade, a stray kobuo.mdb") << "upgrade" << "kobuo.mdb";
        QTest::newRow("erase") << "erase" << "kobu.mdb";
        QTest::newRow("backup and restore") << "backup" << "kobu.mdb";
    }
    void walLeftByAKilledWriter() {
        QFETCH(QString, action);
        QFETCH(QString, file);
        ProgramFolder folder;
        if (action == QLatin1String("upgrade"))
            writeUpgradeFolder(folder);
        else
            folder.writeSample(QStringLiteral("kobu.mdb"), 60);
        if (file == QLatin1String("kobuo.mdb")) folder.writeSample(file, 7);
        const QString earlier = dumpRecords(folder, QStringLiteral("kobu.mdb"));
        const QString sql = QStringLiteral(
            "INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (901, 'Kept In The Log', -1), (902, 'Kept Too', 0);"
            "INSERT INTO BORR (BOR_NUMBER, BOR_NAME) VALUES (77, 'Late Borrower'); UPDATE Settings SET P_ORIENT = 0;");
        // The same changes made in the ordinary way, on a copy: what the file should hold.
        QVERIFY(QFile::copy(folder.file(file), folder.file(QStringLiteral("expected.db"))));
        folder.sqlite(QStringLiteral("expected.db"), sql);
        const QString expected = dumpRecords(folder, QStringLiteral("expected.db"));
        const QString orientation = folder.sqlite(QStringLiteral("expected.db"), QStringLiteral("SELECT P_ORIENT FROM Settings"));
        int rows = 0;
        for (const char* t : {"FILMREF", "BORR", "FTYPE", "VFORMAT"})
            rows += rowCount(folder, QStringLiteral("expected.db"), QString::fromLatin1(t));
        QFile::remove(folder.file(QStringLiteral("expected.db")));

        QProcess writer;
        writer.start(QStringLiteral(CRASH_STEP_PROGRAM), {folder.path(), QStringLiteral("wal"), file, sql});
        QVERIFY(writer.waitForFinished(120000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        QVERIFY(folder.exists(file + QStringLiteral("-wal")));

        MsgBoxScript boxes;
        QString result = QStringLiteral("kobu.mdb");
        if (action == QLatin1String("upgrade")) {
            startAgain(boxes);
            if (file == QLatin1String("kobuo.mdb")) result = QStringLiteral("kobuo-1.mdb");
            QCOMPARE(dumpRecords(folder, result), file == QLatin1String("kobu120.mdb") ? earlier : expected);
            if (file == QLatin1String("kobu120.mdb"))
                QCOMPARE(folder.sqlite(result, QStringLiteral("SELECT P_ORIENT FROM Settings")), orientation);
            else if (file == QLatin1String("kobuo.mdb"))
                QCOMPARE(dumpRecords(folder, QStringLiteral("kobu.mdb")), earlier);
            closeWindows();
        } else if (action == QLatin1String("erase")) {
            int erased = 0;
            kobu::services::setStepListener([&](const char* step) { erased += qstrcmp(step, "erase-row") == 0; });
            kobu::screens::show(QStringLiteral("frmDelete"));
            kobu::screens::loaded(QStringLiteral("frmDelete"))->findChild<CommandButton*>(QStringLiteral("cmdDelete"))->click();
            kobu::services::setStepListener({});
            QCOMPARE(erased, rows);
            QCOMPARE(dumpRecords(folder, result), QStringLiteral("FILMREF:\n\nBORR:\n\nFTYPE:\n\nVFORMAT:\n\n"));
            QCOMPARE(folder.sqlite(result, QStringLiteral("SELECT P_ORIENT FROM Settings")), orientation);
            closeWindows();
        } else {
            FloppyDrive drive;
            clickOnBackupScreen(drive, "Command1");
            folder.sqlite(result, QStringLiteral("DELETE FROM FILMREF; DELETE FROM BORR"));
            clickOnBackupScreen(drive, "Command2");
            QCOMPARE(dumpRecords(folder, result), expected);
        }
        QCOMPARE(folder.sqlite(result, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        for (const QString& name : folder.files())
            QVERIFY2(!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")), qPrintable(name));
    }

    // What a killed writer leaves beside a name can stay there once the file is not: a journal whose
    // header is still blank (the write was killed before any page reached the file) stays when the file
    // is moved on, and a journal or -wal stays when the file is deleted since. The engine would play such
    // changes into the next file of that name. The upgrade and a new installation that put a file there
    // go to their end, the file holding exactly what it should, with nothing of the kind left beside it.
    void leftBesideANameThatAFileTakes_data() {
        QTest::addColumn<QString>("way");     // "upgrade" (kobu.mdb beside kobu120.mdb) or "installation"
        QTest::addColumn<QString>("name");    // the file the writer wrote
        QTest::addColumn<QString>("writer");  // "write": killed inside a transaction; "wal": in write-ahead mode
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("deleted");    // the writer's file deleted afterwards
        const QString small = "PRAGMA cache_size = 2000; UPDATE Settings SET USER_H = 1";
        const QString large = "DELETE FROM FILMREF; DELETE FROM BORR";
        QTest::newRow("upgrade, a blank journal beside kobu.mdb") << "upgrade" << "kobu.mdb" << "write" << small << false;
        QTest::newRow("upgrade, the journal of a deleted kobuo.mdb") << "upgrade" << "kobuo.mdb" << "write" << large << true;
        QTest::newRow("upgrade, the -wal of a deleted kobuo.mdb") << "upgrade" << "kobuo.mdb" << "wal" << large << true;
        QTest::newRow("installation, the journal of a deleted kobu.mdb")
            << "installation" << "kobu.mdb" << "write" << large << true;
        QTest::newRow("installation, the -wal of a deleted kobu.mdb") << "installation" << "kobu.mdb" << "wal" << large << true;
    }
    void leftBesideANameThatAFileTakes() {
        QFETCH(QString, way);
        QFETCH(QString, name);
        QFETCH(QString, writer);
        QFETCH(QString, sql);
        QFETCH(bool, deleted);
        ProgramFolder folder;
        const bool upgrade = way == QLatin1String("upgrade");
        if (upgrade)
            writeUpgradeFolder(folder);
        else
            folder.writeSample(QStringLiteral("kobu120.mdb"), 30);
        const QString expected = dumpRecords(folder, upgrade ? QStringLiteral("kobu.mdb") : QStringLiteral("kobu120.mdb"));
        if (!folder.exists(name)) folder.writeSample(name, 60);
        QProcess child;
        child.start(QStringLiteral(CRASH_STEP_PROGRAM), {folder.path(), writer, name, sql});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QString left = folder.file(name + (writer == QLatin1String("wal") ? QStringLiteral("-wal") : QStringLiteral("-journal")));
        QVERIFY(QFileInfo(left).size() > 0);
        if (deleted)
            QVERIFY(QFile::remove(folder.file(name)));
        else // the header of a journal that the engine never plays back
            QCOMPARE(fileBytes(left).left(8), QByteArray(8, '\0'));

        MsgBoxScript boxes; // the new installation's question answered OK
        if (upgrade) {
            startAgain(boxes);
        } else {
            EndRecorder end;
            QVERIFY(!end.runs(ZantivGlobals::Main));
            QCOMPARE(boxes.count(), 1);
            QVERIFY(kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        }
        closeWindows();
        QCOMPARE(folder.files(), QStringList{QStringLiteral("kobu.mdb")});
        QCOMPARE(dumpRecords(folder, QStringLiteral("kobu.mdb")), expected);
        QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }

    // Killed while the backup writes onto a disk with room beside the earlier backup: the disk still
    // holds the earlier backup whole, and it restores; the next backup clears what the killed one left.
    void killedDuringTheBackup_data() {
        QTest::addColumn<int>("occurrence");
        QTest::newRow("first part written") << 1;
        QTest::newRow("most of it written") << 6;
    }
    void killedDuringTheBackup() {
        QFETCH(int, occurrence);
        ProgramFolder folder;
        folder.writeSample(QStringLiteral("kobu.mdb"), 60);
        FloppyDrive drive;
        clickOnBackupScreen(drive, "Command1");
        drive.takeOutLast();
        const QString earlier = dumpRecords(folder, QStringLiteral("kobu.mdb"));
        drive.insert(1);
        QFile disk(drive.archive());
        QVERIFY(disk.open(QIODevice::ReadOnly));
        const QByteArray earlierBackup = disk.readAll();
        disk.close();
        folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("DELETE FROM BORR; CREATE TABLE Padding (B BLOB); "
                                                                 "INSERT INTO Padding VALUES (randomblob(2000000))"));
        killedAt(folder, QStringLiteral("backup"), QStringLiteral("backup-writing"), occurrence);

        QVERIFY(disk.open(QIODevice::ReadOnly));
        QCOMPARE(disk.readAll(), earlierBackup);
        disk.close();
        QCOMPARE(drive.inDrive(), (QStringList{QStringLiteral("kobudb.qdz"), FloppyDrive::kMarker, QStringLiteral("kobudb.qdz.new")}));
        clickOnBackupScreen(drive, "Command2"); // the disk holds its earlier backup whole: nothing is put back on it
        QCOMPARE(dumpRecords(folder, QStringLiteral("kobu.mdb")), earlier);
        clickOnBackupScreen(drive, "Command1");
        QCOMPARE(QDir(drive.a()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kobudb.qdz")});
        QStringList shown;
        for (const auto& call : drive.callsExceptMedia()) shown << call.text.section(QLatin1String("\r\n"), 0, 0);
        QCOMPARE(shown, (QStringList{QStringLiteral("The Backup is Done!"), QStringLiteral("The Restore is Done!"),
                                     QString(), QStringLiteral("The Backup is Done!")})); // the restore question
    }

    // Killed where the disk has lost its earlier backup: that backup was deleted to make room (killed
    // before the new one takes its name), or replaced by the first part of a set (killed at the request
    // for disk 2). A copy of it was kept: the next Backup and Restore screen opened with that disk puts it
    // back, says so, and the backup restores; the copy is gone once it is back. Opened first with another
    // disk (a blank one, one with the user's letter, one whose backup is the same byte for byte), the
    // screen writes nothing on it and says nothing.
    void killedWhereTheEarlierBackupMadeWay_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("growth"); // random bytes of the database at the backup that is killed
        QTest::addColumn<QStringList>("left"); // what the killed backup left on the disk
        QTest::addColumn<QString>("other");    // the disk in the drive when the screen opens first
        const QString mark = FloppyDrive::kMarker;
        const QStringList deleted{mark, QStringLiteral("kobudb.qdz.new")}, replaced{QStringLiteral("kobudb.qdz"), mark};
        QTest::newRow("no room for both, killed before the rename") << "backup-disk-written" << 780000 << deleted << "";
        QTest::newRow("killed at the request for disk 2") << "backup-asks" << 2000000 << replaced << "";
        QTest::newRow("killed before the rename, a blank disk first") << "backup-disk-written" << 780000 << deleted << "blank";
        QTest::newRow("killed before the rename, the user's letter first")
            << "backup-disk-written" << 780000 << deleted << "letter";
        QTest::newRow("killed at the request for disk 2, a disk with the same part first")
            << "backup-asks" << 2000000 << replaced << "same";
    }
    void killedWhereTheEarlierBackupMadeWay() {
        QFETCH(QString, step);
        QFETCH(int, growth);
        QFETCH(QStringList, left);
        QFETCH(QString, other);
        ProgramFolder folder;
        folder.writeSample(QStringLiteral("kobu.mdb"), 60);
        folder.sqlite(QStringLiteral("kobu.mdb"),
                      QStringLiteral("CREATE TABLE Padding (B BLOB); INSERT INTO Padding VALUES (randomblob(780000))"));
        FloppyDrive drive;
        const QString floppy = QString::number(1457664);
        qputenv("KOBU_TEST_FLOPPY", floppy.toLatin1());
        const auto unset = qScopeGuard([] { qunsetenv("KOBU_TEST_FLOPPY"); });
        auto run = [&](const char* button, bool backingUp) {
            kobu::screens::show(QStringLiteral("frmBackup"));
            platform::Form* screen = kobu::screens::loaded(QStringLiteral("frmBackup"));
            auto* component = screen->findChild<platform::zip::Component*>(backingUp ? "DZIP1" : "DUNZIP1");
            component->setMediumCapacity(1457664);
            drive.serve(component, backingUp);
            if (button) screen->findChild<CommandButton*>(QString::fromLatin1(button))->click();
            screen->Unload();
        };
        run("Command1", true);
        const QString earlier = dumpRecords(folder, QStringLiteral("kobu.mdb"));
        const QByteArray earlierBackup = fileBytes(drive.archive());
        folder.sqlite(QStringLiteral("kobu.mdb"),
                      QStringLiteral("DELETE FROM BORR; UPDATE Padding SET B = randomblob(%1)").arg(growth));
        killedAt(folder, QStringLiteral("backup"), step, 1);
        QCOMPARE(drive.inDrive(), left);
        QCOMPARE(drive.keptCopies().size(), 2);

        if (!other.isEmpty()) {
            const QByteArray part = fileBytes(drive.archive());
            drive.takeOutLast();
            if (other == QLatin1String("letter")) {
                QFile letter(drive.a() + QStringLiteral("/letter.txt"));
                QVERIFY(letter.open(QIODevice::WriteOnly));
                letter.write("Dear Anna,\n");
            } else if (other == QLatin1String("same")) { // the part the killed backup left, byte for byte
                QFile same(drive.archive());
                QVERIFY(same.open(QIODevice::WriteOnly));
                same.write(part);
            }
            const auto before = driveContents(drive);
            drive.clear();
            clickOnBackupScreen(drive, nullptr, kFloppy);
            QCOMPARE(drive.calls().size(), 0);
            QCOMPARE(driveContents(drive), before);
            QCOMPARE(drive.keptCopies().size(), 2);
            drive.insert(drive.disks()); // the disk the killed backup wrote
        }
        drive.clear();
        drive.serve(nullptr, true);
        run(nullptr, true); // the screen opened again, and left
        QCOMPARE(drive.calls().size(), 1);
        QCOMPARE(drive.calls()[0].text, QStringLiteral("A backup onto the disk in drive A: did not finish.\r\n"
                                                       "The backup that was on that disk before it has been put back "
                                                       "on it.\r\n\r\nPress the Ok Button to return."));
        QCOMPARE(drive.calls()[0].flags, 64);
        QCOMPARE(QDir(drive.a()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kobudb.qdz")});
        QCOMPARE(fileBytes(drive.archive()), earlierBackup);
        QCOMPARE(drive.keptCopies(), QStringList());
        run("Command2", false);
        QCOMPARE(dumpRecords(folder, QStringLiteral("kobu.mdb")), earlier);
    }

    // A set whose last part has taken the archive's name is complete, also when the backup is killed
    // before its record of the kept copies is cleared: two disks that held the two parts of an earlier
    // backup, killed right after disk 2's rename. Opened with disk 1, the screen puts nothing back over
    // its part; opened with disk 2, it knows the set complete and lets the copies go. The rows: disk 2's
    // earlier part made way (a copy kept), or had room beside the new one until the rename replaced it.
    void killedOnceTheLastPartHasItsName_data() {
        QTest::addColumn<int>("earlier"); // random bytes of the database at the earlier backup
        QTest::addColumn<int>("kept");    // files kept after the kill: the copies and the record
        QTest::newRow("both earlier parts made way") << 2700000 << 3;
        QTest::newRow("disk 2 had room for both") << 1700000 << 2;
    }
    void killedOnceTheLastPartHasItsName() {
        QFETCH(int, earlier);
        QFETCH(int, kept);
        ProgramFolder folder;
        FloppyDrive drive;
        killedAtTheLastRename(folder, drive, earlier, "backup-renamed");
        if (QTest::currentTestFailed()) return;
        const QByteArray first = fileBytes(drive.disk(3)), last = fileBytes(drive.disk(4));
        QCOMPARE(drive.keptCopies().size(), kept);

        openWithDisk(drive, 3);
        QCOMPARE(drive.calls().size(), 0);
        QCOMPARE(fileBytes(drive.archive()), first);
        drive.takeOutLast();
        openWithDisk(drive, 4);
        QCOMPARE(drive.calls().size(), 0);
        QCOMPARE(fileBytes(drive.archive()), last);
        QCOMPARE(QDir(drive.a()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kobudb.qdz")});
        QCOMPARE(drive.keptCopies(), QStringList());
    }

    // Killed just before the last part takes the archive's name: the set never was complete. Each disk
    // gets its earlier backup back, and nothing of the killed backup stays on it: disk 2 seen without
    // the last part tells that the set never was, also where disk 2 kept no copy (it had room for both).
    void killedJustBeforeTheLastPartTakesItsName_data() {
        QTest::addColumn<int>("earlier");  // random bytes of the database at the earlier backup
        QTest::addColumn<int>("disk2Told"); // boxes when the screen opens with disk 2: its copy put back
        QTest::newRow("both earlier parts made way") << 2700000 << 1;
        QTest::newRow("disk 2 had room for both") << 1700000 << 0;
    }
    void killedJustBeforeTheLastPartTakesItsName() {
        QFETCH(int, earlier);
        QFETCH(int, disk2Told);
        ProgramFolder folder;
        FloppyDrive drive;
        killedAtTheLastRename(folder, drive, earlier, "backup-renaming");
        if (QTest::currentTestFailed()) return;
        const QByteArray earlier1 = fileBytes(drive.disk(1)), earlier2 = fileBytes(drive.disk(2));

        openWithDisk(drive, 4);
        QCOMPARE(drive.calls().size(), disk2Told);
        QCOMPARE(fileBytes(drive.archive()), earlier2);
        QCOMPARE(QDir(drive.a()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kobudb.qdz")});
        drive.takeOutLast();
        openWithDisk(drive, 3);
        QCOMPARE(drive.calls().size(), 1);
        QVERIFY(drive.calls()[0].text.startsWith(QStringLiteral("A backup onto the disk in drive A: did not finish.")));
        QCOMPARE(fileBytes(drive.archive()), earlier1);
        QCOMPARE(QDir(drive.a()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kobudb.qdz")});
        QCOMPARE(drive.keptCopies(), QStringList());
    }
};

QTEST_MAIN(CrashTest)
#include "test_crash.moc"
