// The backup and restore screen and its overwrite question, driven through their controls on a sample
// database, with drive A: and drive C: in temporary folders.
#include "core/globals.h"
#include "core/screens.h"
#include "lending/register.h"
#include "platform/controls.h"
#include "platform/zip.h"
#include "services/frmBackup.h"
#include "services/frmOverwrite.h"
#include "services/register.h"
#include "failsync/failsync.h"
#include "support/screentest.h"
#include "support/filesizelimit.h"
#include "support/floppy.h"

#include <QAccessible>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <optional>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testing;
using namespace platform;
using kobu::services::frmBackup;

namespace {

const QString kCaption = QStringLiteral("Zantiv Video Library - Backup Services");
const QString kRestoreTitle = QStringLiteral("Zantiv Video Library - Restore Services");
const QString kWarningTitle = QStringLiteral("Zantiv Video Library - Restore Services Warning!");
const QString kIdle = QStringLiteral("Backup and Restore Progress Indicator");
const QString kBackupDone = QStringLiteral("The Backup is Done!\r\nPlace the floppies in a safe place!\r\n"
                                           "Click the OK button to return!");
const QString kRestoreDone = QStringLiteral("The Restore is Done!\r\nPlace the floppies in a safe place!\r\n"
                                            "Click the OK button to return!");
const QString kQuestion = QStringLiteral(
    "\r\nWARNING!\r\nThe Restore Services is about to OVERWRITE your existing \r\ndatabase with the one from your "
    "backup\r\n\r\nIf you click YES the existing database can NOT be recovered.\r\nYour existing database will be "
    "replaced by the backup database.\r\n\r\nIf you click No the operation will be cancelled.");
const QString kBackupFailed = QStringLiteral(
    "The Backup System Failed To Read The Floppy Drive.\r\n\r\nPossible Causes.\r\nNo Floppy In The Drive or Is "
    "Not Formatted\r\nFloppy Is Damaged or Floppy Drive Is Faulty\r\n\r\nAfter fixing the problem, please restart "
    "the Backup again.\r\nPress the Ok Button to return.");
const QString kRestoreFailed = QStringLiteral(
    "The Restore System Failed To Read The Floppy Drive.\r\n\r\nPossible Causes.\r\nNo Floppy In The Drive or Is "
    "Damaged\r\nFloppy Drive Not Responding\r\n\r\nAfter fixing the problem, please restart the Restore "
    "again.\r\nPress the Ok Button to return.");
const QString kPutBack = QStringLiteral("A backup onto the disk in drive A: did not finish.\r\nThe backup that was "
                                         "on that disk before it has been put back on it.\r\n\r\nPress the Ok "
                                         "Button to return.");
const QString kNotOurs = QStringLiteral("The backup on the floppy is not a Zantiv Video Library database.\r\n\r\n"
                                        "Your existing database has not been changed.\r\nPress the Ok Button to return.");

constexpr qint64 kFloppy = 1457664;

// Leaves the database as a crash inside a write leaves it: the file holding part of the change, and
// beside it the journal that holds the pages as they stood before.
void leaveHotJournal(const QString& path, const char* change) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, change, nullptr, nullptr, nullptr), SQLITE_OK);
    const QString crashed = path + QStringLiteral(".crashed");
    QVERIFY(QFile::copy(path + QStringLiteral("-journal"), crashed + QStringLiteral("-journal")));
    QVERIFY(QFile::copy(path, crashed));
    QCOMPARE(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    QFile original(path), half(crashed);
    QVERIFY(original.open(QIODevice::ReadOnly) && half.open(QIODevice::ReadOnly));
    QVERIFY(original.readAll() != half.readAll()); // the small cache wrote part of the change into the file
    QVERIFY(QFile::remove(path) && QFile::rename(crashed, path));
    QVERIFY(QFile::rename(crashed + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
}

QByteArray hashOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Presses a button of the overwrite question once it is open (no button: its close box), and records
// what the question showed. A question that never opened leaves `opened` false.
struct OverwriteAnswerer {
    bool opened = false;
    QString body;
    QString caption;
};
std::shared_ptr<OverwriteAnswerer> answerOverwrite(const char* button) {
    auto answerer = std::make_shared<OverwriteAnswerer>();
    QTimer::singleShot(0, [button, answerer] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmOverwrite") && w->isVisible()) {
                answerer->opened = true;
                answerer->body = w->findChild<QLabel*>(QStringLiteral("OverwriteBody"))->text();
                answerer->caption = w->windowTitle();
                if (button)
                    w->findChild<CommandButton*>(QString::fromLatin1(button))->click();
                else
                    w->close();
                return;
            }
    });
    return answerer;
}

} // namespace

class BackupTest : public ScreenTest<frmBackup> {
    Q_OBJECT

    std::unique_ptr<FloppyDrive> drive; // it answers the message boxes

    QString kobu() const { return folder->file(QStringLiteral("kobu.mdb")); }
    QString staged() const { return drive->c() + QStringLiteral("/$dirzip$/kobu.mdb"); }

    void open() { openScreen(QStringLiteral("frmBackup")); }
    void backUp() {
        drive->serve(screen->DZIP1, true);
        button("Command1")->click();
        drive->takeOutLast();
    }
    // The working database grown by `bytes` random bytes.
    void grow(int bytes) {
        folder->sqlite(QStringLiteral("kobu.mdb"),
                       QStringLiteral("CREATE TABLE Padding (B BLOB); INSERT INTO Padding VALUES (randomblob(%1))").arg(bytes));
    }
    // A backup made onto a blank disk, the screen left and the database grown by `growth` random bytes;
    // the hash of that disk.
    QByteArray backUpThenGrow(int growth) {
        open();
        backUp();
        const QByteArray earlier = hashOf(drive->disk(1));
        unloadScreens({"frmBackup"});
        grow(growth);
        return earlier;
    }
    // The same, and the screen opened again on floppies with that backup's disk in the drive.
    QByteArray reopenOverEarlierBackup(int growth) {
        const QByteArray earlier = backUpThenGrow(growth);
        open();
        screen->DZIP1->setMediumCapacity(kFloppy);
        drive->insert(1);
        return earlier;
    }
    // The screen opened with that disk of the store in the drive.
    void openWithDisk(int disk) {
        drive->insert(disk);
        drive->clear();
        drive->serve(nullptr, true);
        open();
    }
    void restore() {
        drive->serve(screen->DUNZIP1, false);
        button("Command2")->click();
    }
    QStringList texts() {
        QStringList t;
        for (const auto& c : drive->callsExceptMedia()) t << c.text;
        return t;
    }
    // The work folder refused, as the screen says it.
    QString refusal(const QString& what) const {
        return QStringLiteral("The work folder %1/$dirzip$\r\n%2\r\nThe Backup and Restore Services do not use it, "
                              "and have left it as it is.\r\n\r\nRemove it, then open the Backup and Restore Services "
                              "again.\r\nPress the Ok Button to return.")
            .arg(drive->c(), what);
    }
    // A journal (or a -wal) beside the working database that could not be settled, as the screen says it.
    QString unsettled(const QString& consequence, bool wal = false) const {
        const QString what = wal ? QStringLiteral("keeps changes in the file kobu.mdb-wal beside it,\r\nand they could "
                                                  "not be written into it.")
                                 : QStringLiteral("holds a change that was never finished (the file kobu.mdb-journal "
                                                  "beside it),\r\nand that change could not be rolled back.");
        return QStringLiteral("Your database %1\r\n%2\r\n%3\r\n\r\nMake sure the program's folder can be written, "
                              "then start the program again.\r\nPress the Ok Button to return.")
            .arg(kobu(), what, consequence);
    }
    QString records() const {
        return folder->sqlite(QStringLiteral("kobu.mdb"),
                              QStringLiteral("SELECT (SELECT group_concat(F_NAME) FROM FILMREF), (SELECT count(*) FROM "
                                             "BORR), (SELECT quick_check FROM pragma_quick_check)"));
    }

    static int zipMessage(zip::Component* c, int id, QString& text, QString& title, int flags = 16) {
        std::int32_t i = id, f = flags, r1 = 0, r2 = 0, response = 99;
        emit c->Event11(i, f, r1, r2, text, title, response);
        return response;
    }

  private slots:
    void init() {
        startScreens({kobu::lending::registerScreens, kobu::services::registerScreens}, {.messageBoxes = false});
        drive = std::make_unique<FloppyDrive>();
        folder->writeSample(QStringLiteral("kobu.mdb"));
        ZantivGlobals::ScreenHeight = 6975;
        ZantivGlobals::ScreenWidth = 9495;
    }
    void cleanup() {
        unloadScreens({"frmBackup", "frmFilmRef", "frmScreenDefault"});
        drive.reset();
        releaseFixtures();
    }

    // The load stages a copy and applies the shared geometry as it stands, without reading the Settings row.
    void loadStagesACopy() {
        ZantivGlobals::ScreenPositionLoaded = false;
        ZantivGlobals::ScreenLeft = 300;
        ZantivGlobals::ScreenTop = 450;
        open();
        QCOMPARE(screen->Height(), 6975.0);
        QCOMPARE(screen->Left(), 300.0);
        QCOMPARE(screen->Top(), 450.0);
        QCOMPARE(screen->Width(), 9495.0);
        QVERIFY(!ZantivGlobals::ScreenPositionLoaded);
        QCOMPARE(screen->Caption(), kCaption);
        QCOMPARE(ZantivGlobals::MessageTitle, kCaption);
        QCOMPARE(hashOf(staged()), hashOf(kobu()));
        QCOMPARE(screen->Label1->Caption(), kIdle);
        const QString advice = screen->findChild<MultiLineTextBox*>(QStringLiteral("Text1"))->Text();
        QCOMPARE(advice,
                 QStringLiteral("Backup And Restore Services\r\n\r\n"
                                "Always format your Floppies before using the Backup Service.\r\n"
                                "The Higher Quality the Floppy disk, the more reliable the floppy disk is.\r\n"
                                "Please take Note: \r\n"
                                "Floppies are not a reliable source to make a backup, so please make\r\n"
                                "more than one floppy-based backup.\r\n\r\n"
                                "During the Backup or the Restore, the program may ask you to insert a disk\r\n"
                                "more than once or it may repeat a question already asked. There is no way to \r\n"
                                "work around this problem yet and I am still looking for the solution.\r\n\r\n"
                                "To backup your database, simply click the Backup button\r\n"
                                "and follow the prompts. Have your Formatted Floppy Disks ready.\r\n\r\n"
                                "To restore your previously made backup, simply click the Restore\r\n"
                                "button and follow the prompts. \r\n"));
        QCOMPARE(screen->focusWidget(), button("cmdMenu"));
        QCOMPARE(button("Command2")->ToolTipText(),
                 QStringLiteral("Restores a previous backup and overwrites the current Database."));
        QVERIFY(!screen->menuItem(QStringLiteral("mnuFilmTypeItem")));
        QVERIFY(!screen->menuItem(QStringLiteral("mnuBackRestItem")));
        QVERIFY(screen->menuItem(QStringLiteral("mnuVideoMaintItem")));
        QCOMPARE(drive->calls().size(), 0);
    }

    // Backup, a change to the database, a restore answered Yes: the backed-up database is back, with the
    // permissions of the one it replaced, and the work folder holds it.
    void backupThenRestoreYes() {
        open();
        const QByteArray before = hashOf(kobu());
        QList<int> lower;
        connect(screen->DZIP1, &zip::Component::Event10, screen,
                [&](QString&, std::int32_t&, std::int32_t&) { lower << screen->DynaStat2->percent(); });
        backUp();
        QCOMPARE(texts(), QStringList{kBackupDone});
        QCOMPARE(drive->calls()[0].flags, 64);
        QCOMPARE(drive->calls()[0].title, kCaption);
        QCOMPARE(drive->disks(), 1);
        QVERIFY(lower.size() > 2);
        QCOMPARE(screen->DynaStat1->colour(), 0xFF0000u);
        QCOMPARE(screen->DynaStat2->percent(), 0);
        QCOMPARE(screen->DynaStat2->text(), QString());
        QCOMPARE(screen->Label1->Caption(), kIdle);

        folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("DELETE FROM FILMREF WHERE REF_NUMBER < 50"));
        QVERIFY(hashOf(kobu()) != before);
        QVERIFY(QFile::setPermissions(kobu(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        const bool anotherAccount = giveToAnotherAccount(kobu()); // as root: a user's file stays the user's
        drive->clear();
        drive->insert(1);
        restore();
        QCOMPARE(texts(), (QStringList{kRestoreDone, kQuestion}));
        QCOMPARE(drive->calls()[1].flags, 292);
        QCOMPARE(drive->calls()[1].title, kCaption);
        QCOMPARE(hashOf(kobu()), before);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(kobu()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        if (anotherAccount) QCOMPARE(ownership(kobu()), QStringLiteral("12345:12345 640"));
        QCOMPARE(hashOf(staged()), before);
        QCOMPARE(screen->DynaStat1->colour(), 0xC000u);
        QCOMPARE(screen->Label1->Caption(), kIdle);
        QVERIFY(!screen->ZipFailed);
    }

    void restoreAnsweredNo() {
        open();
        backUp();
        folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("DELETE FROM BORR"));
        const QByteArray current = hashOf(kobu());
        drive->clear();
        drive->insert(1);
        drive->answer(vbOK);
        drive->answer(vbNo);
        restore();
        QCOMPARE(texts(), (QStringList{kRestoreDone, kQuestion}));
        QCOMPARE(hashOf(kobu()), current);
        QCOMPARE(hashOf(staged()), current);
    }

    // A database too big for one 1.44 MB disk goes onto three, and comes back from them.
    void spannedBackupAndRestore() {
        grow(3300000);
        const QByteArray before = hashOf(kobu());
        open();
        screen->DZIP1->setMediumCapacity(1457664);
        backUp();
        QCOMPARE(drive->disks(), 3);
        QCOMPARE(texts(), QStringList{kBackupDone});
        QCOMPARE(drive->calls()[0].title, kCaption); // the medium requests carry the screen's title
        folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("DROP TABLE Padding"));
        drive->clear();
        drive->insert(3);
        restore();
        QCOMPARE(texts(), (QStringList{kRestoreDone, kQuestion}));
        QCOMPARE(drive->calls().size(), 5); // disks 1, 2 and 3 asked for
        QCOMPARE(drive->calls()[0].title, kRestoreTitle);
        QCOMPARE(hashOf(kobu()), before);
    }

    void backupWithoutDisk() {
        open();
        QDir(drive->a()).removeRecursively();
        backUp();
        QCOMPARE(texts(), QStringList{kBackupFailed});
        QCOMPARE(drive->calls()[0].title, kCaption);
        QCOMPARE(drive->calls()[0].flags, 16);
        QVERIFY(!screen->ZipFailed);
        QCOMPARE(screen->Label1->Caption(), kIdle);
    }

    // Archives that must not replace the working database; each leaves it as it was, byte for byte.
    void badArchives_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no backup on the disk") << "none" << kRestoreFailed;
        QTest::newRow("member with ../") << "dotdot" << kRestoreFailed;
        QTest::newRow("member with an absolute path") << "absolute" << kRestoreFailed;
        QTest::newRow("member above 2 GiB") << "huge" << QStringLiteral("kobu.mdb in the backup is too large to restore.");
        QTest::newRow("damaged member") << "crc" << kRestoreFailed;
        QTest::newRow("not a database") << "text" << kNotOurs;
        QTest::newRow("a database of another program") << "foreign" << kNotOurs;
        QTest::newRow("films with other columns") << "ALTER TABLE FILMREF RENAME COLUMN F_NAME TO TITLE" << kNotOurs;
        QTest::newRow("films without BOR_TEL") << "ALTER TABLE FILMREF DROP COLUMN BOR_TEL" << kNotOurs;
        QTest::newRow("settings without P_ORIENT") << "ALTER TABLE Settings DROP COLUMN P_ORIENT" << kNotOurs;
        for (const char* extra : {"trigger", "check", "strict", "without rowid"})
            QTest::addRow("our tables declaring a %s", extra) << extraDeclarationSql(QString::fromLatin1(extra)) << kNotOurs;
    }
    void badArchives() {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        open();
        const QByteArray before = hashOf(kobu());
        QFile db(kobu());
        QVERIFY(db.open(QIODevice::ReadOnly));
        QByteArray content = db.readAll();
        QByteArray name = "kobu.mdb";
        if (kind == QLatin1String("dotdot")) name = "../kobu.mdb";
        if (kind == QLatin1String("absolute")) name = "/tmp/kobu.mdb";
        if (kind == QLatin1String("text")) content = QByteArray(20000, 't');
        if (kind == QLatin1String("foreign")) {
            folder->sqlite(QStringLiteral("other.db"), QStringLiteral("CREATE TABLE FILMREF (A); CREATE TABLE BORR (B)"));
            QFile other(folder->file(QStringLiteral("other.db")));
            other.open(QIODevice::ReadOnly);
            content = other.readAll();
        }
        if (kind.contains(u' ')) { // our own database, changed by SQL
            QVERIFY(QFile::copy(kobu(), folder->file(QStringLiteral("other.db"))));
            folder->sqlite(QStringLiteral("other.db"), kind);
            QFile other(folder->file(QStringLiteral("other.db")));
            QVERIFY(other.open(QIODevice::ReadOnly));
            content = other.readAll();
        }
        if (kind != QLatin1String("none")) writeZip(drive->archive(), {{name, content}});
        if (kind == QLatin1String("crc")) damageArchive(drive->archive(), Damage::Crc);
        if (kind == QLatin1String("huge")) damageArchive(drive->archive(), Damage::HugeSize);
        restore();
        QCOMPARE(texts(), QStringList{shown});
        QCOMPARE(drive->calls()[0].flags, 16);
        QCOMPARE(drive->calls()[0].title, kRestoreTitle);
        QCOMPARE(hashOf(kobu()), before);
        QCOMPARE(hashOf(staged()), before);
        QVERIFY(!QFile::exists(drive->c() + QStringLiteral("/kobu.mdb")));
        QVERIFY(!screen->ZipFailed);
    }

    // A failure that reaches the screen as no message: the restore says it failed, not that it is done.
    void failureWithoutMessage() {
        open();
        const QByteArray before = hashOf(kobu());
        QObject::disconnect(screen->DUNZIP1, &zip::Component::Event11, screen, nullptr);
        restore();
        QCOMPARE(texts(), (QStringList{QStringLiteral("There is no backup on the disk in drive A:."),
                                       kRestoreFailed}));
        QCOMPARE(hashOf(kobu()), before);
    }

    // A backup that stops before it is complete leaves the earlier backup on the disk still in the drive,
    // and that backup restores; a disk the user has put in meanwhile is left as it is.
    void earlierBackupKept_data() {
        QTest::addColumn<int>("growth");   // random bytes the database takes on after the earlier backup
        QTest::addColumn<qint64>("limit"); // what a disk takes in all (0: the room it reports)
        QTest::addColumn<bool>("changed"); // another disk put in before Cancel
        QTest::newRow("earlier backup deleted for room, Cancel at disk 2") << 3300000 << qint64(0) << false;
        QTest::newRow("disk fuller than it says, Cancel at disk 2") << 600000 << qint64(500000) << false;
        QTest::newRow("another disk put in, then Cancel") << 3300000 << qint64(0) << true;
    }
    void earlierBackupKept() {
        QFETCH(int, growth);
        QFETCH(qint64, limit);
        QFETCH(bool, changed);
        open();
        backUp();
        const QByteArray earlierDatabase = hashOf(kobu());
        const QByteArray earlier = hashOf(drive->disk(1));
        unloadScreens({"frmBackup"});
        grow(growth);
        open();
        screen->DZIP1->setMediumCapacity(kFloppy);
        screen->DZIP1->setMediumLimit(limit);
        drive->insert(1);
        drive->clear();
        drive->cancelMedia = true;
        if (changed) drive->otherDisk = "another disk's file";
        drive->serve(screen->DZIP1, true);
        QByteArray atFailure; // the archive on the disk when the failure is raised
        connect(screen->DZIP1, &zip::Component::Event11, screen,
                [&](std::int32_t& id, std::int32_t&, std::int32_t&, std::int32_t&, QString&, QString&, std::int32_t&) {
                    if (id == 6) atFailure = hashOf(drive->archive());
                });
        button("Command1")->click();
        QCOMPARE(texts(), QStringList{kBackupFailed});
        QCOMPARE(drive->calls().size(), 2); // "insert disk 2", answered Cancel
        QVERIFY(drive->calls()[0].text.contains(QLatin1String("insert disk 2")));
        QCOMPARE(QDir(drive->a()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kobudb.qdz")});
        if (changed) {
            QFile other(drive->archive());
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), QByteArray("another disk's file"));
            return;
        }
        QCOMPARE(hashOf(drive->archive()), earlier);
        QCOMPARE(atFailure, earlier); // put back before the failure is told
        QCOMPARE(drive->keptCopies(), QStringList());
        drive->cancelMedia = false;
        drive->clear();
        restore();
        QCOMPARE(texts(), (QStringList{kRestoreDone, kQuestion}));
        QCOMPARE(hashOf(kobu()), earlierDatabase);
    }

    // A work folder that is a symbolic link, or that belongs to another user, is refused at the load and
    // at each button with a message (the Restore button's under the restore's title); nothing in it or behind it is deleted, the working database stays
    // as it is, and leaving the screen leaves it in place.
    void unsafeWorkFolderRefused_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("symbolic link") << true;
        QTest::newRow("another user's folder") << false;
    }
    void unsafeWorkFolderRefused() {
        QFETCH(bool, link);
        if (!link && ::geteuid() != 0) QSKIP("only root can give a folder to another user");
        const QString work = drive->c() + QStringLiteral("/$dirzip$");
        const QString target = link ? drive->c() + QStringLiteral("/elsewhere") : work;
        QVERIFY(QDir().mkpath(target));
        for (const char* name : {"kobu.mdb", "letter.txt"}) {
            QFile f(target + u'/' + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("somebody's own file");
        }
        if (link) QVERIFY(QFile::link(target, work));
        if (!link)
            for (const QString& own : {QString(), QStringLiteral("/kobu.mdb"), QStringLiteral("/letter.txt")})
                QCOMPARE(::chown(QFile::encodeName(target + own).constData(), 65534, 65534), 0);
        const QByteArray before = hashOf(kobu());
        writeZip(drive->archive(), {{"kobu.mdb", "not restored"}});
        QFile written(drive->archive());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray zipBytes = written.readAll();

        drive->serve(nullptr, true);
        open();
        button("Command1")->click();
        restore();
        screen->close();
        const QString shown = refusal(link ? QStringLiteral("is a symbolic link to another place.")
                                           : QStringLiteral("belongs to another user."));
        QCOMPARE(texts(), QStringList(3, shown)); // at the load, Backup, Restore
        QCOMPARE(drive->calls()[0].flags, 16);
        QCOMPARE(drive->calls()[0].title, kCaption);
        QStringList titles;
        for (const auto& c : drive->calls()) titles << c.title;
        QCOMPARE(titles, (QStringList{kCaption, kCaption, kRestoreTitle}));
        QCOMPARE(QFileInfo(work).isSymLink(), link);
        QCOMPARE(QDir(target).entryList(QDir::Files),
                 (QStringList{QStringLiteral("kobu.mdb"), QStringLiteral("letter.txt")}));
        for (const char* name : {"kobu.mdb", "letter.txt"}) {
            QFile f(target + u'/' + QLatin1String(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("somebody's own file"));
        }
        QCOMPARE(hashOf(kobu()), before);
        QFile archive(drive->archive()); // the backup on the disk, neither replaced nor restored
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.readAll(), zipBytes);
    }

    // Where no copy of the earlier backup can be kept in drive C: (here a folder stands in the copy's
    // place), the disk that holds it is not written on: the backup asks for a blank disk instead, and
    // Cancel leaves the disk as it was. The rows: no room beside the earlier backup, and a disk that
    // fills early so that the first part of a set would replace it.
    void noCopyOfTheEarlierBackup_data() {
        QTest::addColumn<int>("growth");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("no room for both") << 3300000 << qint64(0);
        QTest::newRow("the first part of a set would replace it") << 600000 << qint64(500000);
    }
    void noCopyOfTheEarlierBackup() {
        QFETCH(int, growth);
        QFETCH(qint64, limit);
        const QByteArray earlier = backUpThenGrow(growth);
        QVERIFY(QDir().mkdir(zip::keptCopiesFolder(true) + QStringLiteral("/kobudb-earlier-1.qdz")));
        open();
        screen->DZIP1->setMediumCapacity(limit ? 0 : kFloppy);
        screen->DZIP1->setMediumLimit(limit);
        drive->insert(1);
        drive->clear();
        drive->cancelMedia = true;
        drive->serve(screen->DZIP1, true);
        button("Command1")->click();
        QCOMPARE(drive->calls().size(), 2);
        QCOMPARE(drive->calls()[0].text.section(QLatin1String("\r\n"), 0, 0),
                 QStringLiteral("The backup on the disk in drive A: is not replaced, as no copy of it can be kept in "
                                "%1 (Is a directory).").arg(zip::keptCopiesFolder()));
        QCOMPARE(drive->calls()[0].text.section(QLatin1String("\r\n"), 1),
                 QStringLiteral("Insert a blank formatted disk as disk 1 of the backup and click OK."));
        QCOMPARE(drive->calls()[1].text, kBackupFailed);
        QCOMPARE(QDir(drive->a()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kobudb.qdz")});
        QCOMPARE(hashOf(drive->archive()), earlier);
        QCOMPARE(drive->keptCopies(), QStringList{QStringLiteral("kobudb-earlier-1.qdz")}); // the folder, as it was
    }

    // A backup cancelled at disk 3 leaves disk 1, which held an earlier backup, with the first part of a
    // set that was never finished, and takes its part off the blank disk 2. The earlier backup's copy
    // waits in drive C: until disk 1 is in the drive again when the screen opens: it is put back then,
    // and the screen says so.
    void earlierBackupPutBackWhenItsDiskReturns() {
        const QByteArray earlier = reopenOverEarlierBackup(3300000);
        QList<MsgBoxCall> calls;
        setMsgBoxResponder([&](const MsgBoxCall& call) {
            calls << call;
            if (call.flags != 49) return int(vbOK);
            if (calls.size() > 1) return int(vbCancel); // at disk 3, with disk 2 in the drive
            drive->takeOutLast();                       // disk 1 out: disk 2, blank, in
            return int(vbOK);
        });
        button("Command1")->click();
        QCOMPARE(calls.size(), 3); // disk 2, disk 3 (Cancel), the failure
        QCOMPARE(QDir(drive->a()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(drive->keptCopies().size(), 2); // the copy and its record, readable by their owner only
        // ... in the state folder the test names, in a folder of this program folder's own, which names it
        QVERIFY(zip::keptCopiesFolder().startsWith(qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/kobu/")));
        QCOMPARE(fileBytes(zip::keptCopiesFolder() + QStringLiteral("/folder.txt")),
                 QFile::encodeName(folder->path()) + '\n');
        for (const QString& kept : {zip::keptCopiesFolder(), QFileInfo(zip::keptCopiesFolder()).path()}) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(kept).constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, mode_t(0700));
        }
        for (const QString& kept : drive->keptCopies()) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(zip::keptCopiesFolder() + u'/' + kept).constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, mode_t(0600));
        }
        unloadScreens({"frmBackup"});

        openWithDisk(2); // disk 1 of the cancelled backup (the drive's store keeps the earlier backup as disk 1)
        QCOMPARE(texts(), QStringList{kPutBack});
        QCOMPARE(drive->calls()[0].title, kCaption);
        QCOMPARE(hashOf(drive->archive()), earlier);
        QCOMPARE(drive->keptCopies(), QStringList());
        drive->clear();
        restore();
        QCOMPARE(texts(), (QStringList{kRestoreDone, kQuestion}));
    }

    // An earlier backup goes back only onto the disk it was taken from. Two backups of the same database
    // in one screen: the first onto the blank disks X1 and X2, the second onto Y1, whose earlier backup
    // makes way for its first part. Given X1 when disk 2 is asked for (its first part the same byte for
    // byte), then Cancel: X1 keeps the first backup; Y1 gets its own back once it is in the drive again.
    void earlierBackupGoesBackOnlyToItsDisk() {
        grow(2000000);
        QFile y1(drive->archive());
        QVERIFY(y1.open(QIODevice::WriteOnly));
        y1.write(QByteArray(1400000, 'Y'));
        y1.close();
        const QByteArray earlier = hashOf(drive->archive());
        drive->takeOutLast(); // Y1 is disk 1 of the store
        open();
        screen->DZIP1->setMediumCapacity(kFloppy);
        backUp(); // X1 and X2: disks 2 and 3
        QCOMPARE(drive->disks(), 3);
        QCOMPARE(texts(), QStringList{kBackupDone});
        const QByteArray x1 = hashOf(drive->disk(2));
        QCOMPARE(drive->onDisk(2), (QStringList{QStringLiteral("kobudb.qdz"), FloppyDrive::kMarker}));
        QCOMPARE(drive->onDisk(3), QStringList{QStringLiteral("kobudb.qdz")}); // the set complete: its marker gone

        drive->insert(1);
        QList<MsgBoxCall> calls;
        setMsgBoxResponder([&](const MsgBoxCall& call) {
            calls << call;
            if (call.flags != 49) return int(vbOK);
            if (calls.size() > 1) return int(vbCancel); // X1 taken for disk 1 of this backup: Cancel
            drive->takeOutLast();                       // Y1 out (disk 4), X1 in
            drive->insert(2);
            return int(vbOK);
        });
        button("Command1")->click();
        QCOMPARE(calls.size(), 3);
        QVERIFY(calls[1].text.startsWith(QLatin1String("The disk in drive A: is disk 1 of the backup.")));
        QCOMPARE(calls[2].text, kBackupFailed);
        QCOMPARE(hashOf(drive->archive()), x1);
        QCOMPARE(drive->inDrive(), (QStringList{QStringLiteral("kobudb.qdz"), FloppyDrive::kMarker}));
        QCOMPARE(drive->keptCopies().size(), 2);
        unloadScreens({"frmBackup"});

        drive->takeOutLast(); // X1 back in the store, as disk 5
        openWithDisk(4);      // Y1
        QCOMPARE(texts(), QStringList{kPutBack});
        QCOMPARE(hashOf(drive->archive()), earlier);
        QCOMPARE(QDir(drive->a()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kobudb.qdz")});
        QCOMPARE(drive->keptCopies(), QStringList());
    }

    // A copy that is no longer there (a cleaner, the user) is named once; the record forgets it, and the
    // screen does not speak of it again.
    void goneCopyToldOnce() {
        reopenOverEarlierBackup(3300000);
        drive->cancelMedia = true;
        drive->otherDisk = "another disk's file"; // disk 1 of the cancelled backup leaves the drive
        drive->serve(screen->DZIP1, true);
        button("Command1")->click();
        unloadScreens({"frmBackup"});
        const QString copy = zip::keptCopiesFolder() + QStringLiteral("/kobudb-earlier-1.qdz");
        QVERIFY(QFile::remove(copy));
        drive->cancelMedia = false;
        for (int visit = 0; visit < 2; ++visit) {
            drive->clear();
            open();
            unloadScreens({"frmBackup"});
            QCOMPARE(texts(), visit == 0 ? QStringList{QStringLiteral(
                                               "A backup that did not finish had replaced an earlier backup on a disk.\r\n"
                                               "The copy of that earlier backup kept in\r\n%1\r\nis no longer there, "
                                               "so it cannot be put back on its disk.\r\n\r\nPress the Ok Button to "
                                               "return.").arg(copy)}
                                         : QStringList());
        }
        QCOMPARE(drive->keptCopies(), QStringList());
    }

    // A replace that the disk refuses to sync is a failure, and the earlier file stays: the backup's on
    // the disk in drive A:, the restore's of kobu.mdb. A restore whose folder sync alone fails, after the
    // rename, says that the database was replaced but the disk did not confirm it.
    void replaceTheDiskRefuses_data() {
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<bool>("folderOnly");
        QTest::newRow("backup") << false << false;
        QTest::newRow("restore") << true << false;
        QTest::newRow("restore, the folder's sync after the rename") << true << true;
    }
    void replaceTheDiskRefuses() {
        QFETCH(bool, restoring);
        QFETCH(bool, folderOnly);
        open();
        backUp();
        const QByteArray earlierBackup = hashOf(drive->disk(1));
        folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("DELETE FROM BORR"));
        const QByteArray current = hashOf(kobu());
        drive->insert(1);
        drive->clear();
        const QString refusing = restoring ? folder->path() : drive->a();
        const QByteArray backedUp = hashOf(staged()); // what the backup holds, staged before the change
        QVERIFY(backedUp != current);
        kobuFailSync(1, QFile::encodeName((folderOnly ? "=" : "") + QDir(refusing).canonicalPath()).constData());
        if (restoring)
            restore();
        else
            button("Command1")->click();
        kobuFailSync(0, nullptr);
        if (folderOnly) {
            QCOMPARE(texts(), (QStringList{kRestoreDone, kQuestion,
                                           QStringLiteral("Your database %1\r\nhas been replaced by the one from your "
                                                          "backup, but the disk did not confirm\r\nthat it has kept the "
                                                          "change (Device I/O error).\r\n\r\nCheck the disk. Should your "
                                                          "database be as it was before, restart the Restore.\r\nPress "
                                                          "the Ok Button to return.")
                                               .arg(kobu())}));
            QCOMPARE(drive->calls().last().flags, 48);
            QCOMPARE(hashOf(kobu()), backedUp);
            QCOMPARE(hashOf(staged()), backedUp);
            QCOMPARE(folder->files(), QStringList{QStringLiteral("kobu.mdb")}); // no work file left beside it
            return;
        }
        if (restoring)
            QCOMPARE(texts(), (QStringList{kRestoreDone, kQuestion,
                                           QStringLiteral("Your database %1\r\ncould not be replaced by the one from your "
                                                          "backup (Device I/O error).\r\nYour existing database has not "
                                                          "been changed.\r\n\r\nMake sure the program's folder can be "
                                                          "written, then restart the Restore again.\r\nPress the Ok "
                                                          "Button to return.")
                                               .arg(kobu())}));
        else
            QCOMPARE(texts(), QStringList{kBackupFailed});
        QCOMPARE(hashOf(kobu()), current);
        if (restoring) QCOMPARE(hashOf(staged()), current); // staged again from kobu.mdb as it is
        QCOMPARE(folder->files(), QStringList{QStringLiteral("kobu.mdb")});
        QCOMPARE(QDir(drive->a()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kobudb.qdz")});
        QCOMPARE(hashOf(drive->archive()), earlierBackup);
        QCOMPARE(screen->Label1->Caption(), kIdle);
    }

    // Drive C: trouble, and a $dirzip$ that is not a folder, are said at the load and at each button,
    // naming the path and what is wrong; nothing there is touched, and the program goes on. A drive C:
    // folder that is missing where its parent exists is made, readable by its owner only.
    void driveCTrouble_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("problem"); // "" when the screen works; %1 the drive C: folder
        QTest::addColumn<QString>("advice");
        const QString remove = QStringLiteral("Remove it, then open the Backup and Restore Services again.");
        const QString makeSure = QStringLiteral("Make sure the folder %1 exists and can be written, then open the "
                                                "Backup and Restore Services again.");
        QTest::newRow("missing, its parent there") << "missing" << "" << "";
        QTest::newRow("missing with its parent")
            << "orphan" << "cannot be made: the folder %1 does not exist." << makeSure;
        QTest::newRow("a file in the cache folder's place")
            << "cachefile" << "cannot be made: %2 is not a folder." << makeSure; // %2: the cache folder
        QTest::newRow("$dirzip$ a file") << "file" << "is not a folder." << remove;
        QTest::newRow("$dirzip$ a pipe") << "fifo" << "is not a folder." << remove;
    }
    void driveCTrouble() {
        QFETCH(QString, setup);
        QFETCH(QString, problem);
        QFETCH(QString, advice);
        QString driveC = drive->c() + QStringLiteral("/new");
        const QString blocker = drive->c() + QStringLiteral("/cache");
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        const auto restoreEnvironment = qScopeGuard([&] {
            qputenv("KOBU_DRIVE_C", QFile::encodeName(drive->c()));
            if (cacheHome.isNull())
                qunsetenv("XDG_CACHE_HOME");
            else
                qputenv("XDG_CACHE_HOME", cacheHome);
        });
        if (setup == QLatin1String("orphan")) driveC = drive->c() + QStringLiteral("/none/c");
        if (setup == QLatin1String("cachefile")) {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            qunsetenv("KOBU_DRIVE_C");
            qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker));
            driveC = blocker + QStringLiteral("/kobu");
        } else {
            qputenv("KOBU_DRIVE_C", QFile::encodeName(driveC));
        }
        const QString work = driveC + QStringLiteral("/$dirzip$");
        if (setup == QLatin1String("file") || setup == QLatin1String("fifo")) {
            QVERIFY(QDir().mkdir(driveC));
            if (setup == QLatin1String("file")) {
                QFile file(work);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("the user's own file");
            } else {
                QCOMPARE(::mkfifo(QFile::encodeName(work).constData(), 0600), 0);
            }
        }
        drive->serve(nullptr, true);
        open();
        if (problem.isEmpty()) {
            QCOMPARE(drive->calls().size(), 0);
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(driveC).constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, mode_t(0700));
            QCOMPARE(hashOf(work + QStringLiteral("/kobu.mdb")), hashOf(kobu()));
            return;
        }
        button("Command1")->click();
        restore();
        screen->close();
        const QString shown = QStringLiteral("The work folder %1\r\n%2\r\nThe Backup and Restore Services do not use "
                                             "it, and have left it as it is.\r\n\r\n%3\r\nPress the Ok Button to "
                                             "return.")
                                  .arg(work, QString(problem).replace(QLatin1String("%1"), driveC)
                                                 .replace(QLatin1String("%2"), blocker),
                                       advice.arg(driveC));
        QCOMPARE(texts(), QStringList(3, shown)); // at the load, Backup, Restore
        QVERIFY(!end->ended());
        if (setup == QLatin1String("file")) {
            QFile file(work);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("the user's own file"));
        }
        if (setup == QLatin1String("fifo")) QVERIFY(QFileInfo(work).exists() && !QFileInfo(work).isFile());
    }

    // Drive C: is shared by every copy of the program. While another program folder's screen works in
    // $dirzip$ (its staged copy there), this screen uses nothing there and says so at the load, Backup
    // and Restore; once that screen has gone, Backup stages this folder's own database and archives it.
    // While this screen is open, drive C: is taken for it.
    void driveCSharedWithAnotherProgramFolder() {
        const QString work = drive->c() + QStringLiteral("/$dirzip$");
        QVERIFY(QDir().mkdir(work));
        folder->sqlite(QStringLiteral("other.mdb"), QStringLiteral("CREATE TABLE FILMREF (F_NAME); INSERT INTO FILMREF "
                                                                   "VALUES ('Their film')"));
        QVERIFY(QFile::copy(folder->file(QStringLiteral("other.mdb")), work + QStringLiteral("/kobu.mdb")));
        const QByteArray theirs = hashOf(work + QStringLiteral("/kobu.mdb"));
        const QByteArray ours = hashOf(kobu());
        const QStringList takeDriveC{QStringLiteral("-n"), QStringLiteral("-E"), QStringLiteral("42"), drive->c(),
                                     QStringLiteral("true")};
        QProcess other; // stands for the other folder's open screen: holds drive C: until it ends
        other.start(QStringLiteral("flock"), {QStringLiteral("-o"), drive->c(), QStringLiteral("-c"),
                                              QStringLiteral("echo open; cat")});
        QVERIFY(other.waitForReadyRead());
        drive->serve(nullptr, true);
        open();
        backUp();
        restore();
        const QString inUse = QStringLiteral(
            "The work folder %1\r\nis in use by the Backup and Restore Services of another copy of the program.\r\n"
            "The Backup and Restore Services do not use it, and have left it as it is.\r\n\r\nClose the Backup and "
            "Restore Services that use it, then open them here again.\r\nPress the Ok Button to return.").arg(work);
        QCOMPARE(texts(), QStringList(3, inUse)); // at the load, Backup, Restore
        QCOMPARE(hashOf(work + QStringLiteral("/kobu.mdb")), theirs);
        QCOMPARE(QDir(drive->a()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(hashOf(kobu()), ours);

        other.closeWriteChannel();
        QVERIFY(other.waitForFinished());
        drive->clear();
        backUp();
        QCOMPARE(texts(), QStringList{kBackupDone});
        QProcess archived;
        archived.start(QStringLiteral("unzip"), {QStringLiteral("-p"), drive->disk(1), QStringLiteral("kobu.mdb")});
        QVERIFY(archived.waitForFinished());
        QCOMPARE(QCryptographicHash::hash(archived.readAllStandardOutput(), QCryptographicHash::Sha256), ours);
        QCOMPARE(QProcess::execute(QStringLiteral("flock"), takeDriveC), 42);
        screen->close();
        QCOMPARE(QProcess::execute(QStringLiteral("flock"), takeDriveC), 0);
    }

    // Drive C: full, or refusing to keep what it was given, when the screen loads and at Backup: the
    // screen says so, naming the work folder and the reason, keeps no part of a copy, and the program
    // goes on; with room again, Backup makes the copy and the backup.
    void driveCRefusesTheCopy_data() {
        QTest::addColumn<bool>("full"); // else its syncs fail
        QTest::addColumn<QString>("reason");
        QTest::newRow("full") << true << "Disk full";
        QTest::newRow("syncs refused") << false << "Device I/O error";
    }
    void driveCRefusesTheCopy() {
        QFETCH(bool, full);
        QFETCH(QString, reason);
        drive->serve(nullptr, true);
        {
            std::optional<FileSizeLimit> room;
            if (full)
                room.emplace(rlim_t(QFileInfo(kobu()).size() / 2));
            else
                kobuFailSync(1, QFile::encodeName(drive->c()).constData());
            const auto syncs = qScopeGuard([] { kobuFailSync(0, nullptr); });
            open();
            backUp();
        }
        const QString shown = QStringLiteral(
            "The work folder %1/$dirzip$\r\ncannot be written: %2.\r\nThe Backup and Restore Services cannot use it."
            "\r\n\r\nMake sure the folder %1 has room and can be written, then open the Backup and Restore Services "
            "again.\r\nPress the Ok Button to return.").arg(drive->c(), reason);
        QCOMPARE(texts(), QStringList(2, shown));
        QVERIFY(!end->ended());
        QVERIFY(!QFileInfo::exists(staged()));
        QCOMPARE(QDir(drive->c() + QStringLiteral("/$dirzip$")).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList()); // nor a work file of one
        QCOMPARE(QDir(drive->a()).entryList(QDir::Files | QDir::Hidden), QStringList());
        drive->clear();
        backUp();
        QCOMPARE(texts(), QStringList{kBackupDone});
        QCOMPARE(hashOf(staged()), hashOf(kobu()));
    }

    // What stands at the archive's name on the disk and is not a file is never opened: the backup gets the
    // failure box and leaves it. The compression works in the work folder, whatever the temporary folder.
    void mediumAndTemporaryFolder_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a pipe at the archive's name") << "fifo" << kBackupFailed;
        QTest::newRow("a socket at the archive's name") << "socket" << kBackupFailed;
        QTest::newRow("a folder at the archive's name") << "folder" << kBackupFailed;
        QTest::newRow("a temporary folder that takes nothing") << "tmp" << kBackupDone;
    }
    void mediumAndTemporaryFolder() {
        QFETCH(QString, setup);
        QFETCH(QString, shown);
        const QByteArray tmp = qgetenv("TMPDIR");
        const auto restoreTmp = qScopeGuard([&] {
            if (tmp.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", tmp);
        });
        open();
        const QByteArray archive = QFile::encodeName(drive->archive());
        int socket = -1;
        const auto closeSocket = qScopeGuard([&] {
            if (socket >= 0) ::close(socket);
        });
        if (setup == QLatin1String("fifo")) QCOMPARE(::mkfifo(archive.constData(), 0600), 0);
        if (setup == QLatin1String("folder")) QVERIFY(QDir().mkdir(drive->archive()));
        if (setup == QLatin1String("socket")) {
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(archive.size()) < sizeof(address.sun_path));
            memcpy(address.sun_path, archive.constData(), size_t(archive.size()));
            QCOMPARE(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        }
        if (setup == QLatin1String("tmp")) { // a file where the folder should be: nothing can be made in it
            QFile notAFolder(drive->c() + QStringLiteral("/tmp"));
            QVERIFY(notAFolder.open(QIODevice::WriteOnly));
            qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
        }
        drive->serve(screen->DZIP1, true);
        button("Command1")->click();
        QCOMPARE(texts(), QStringList{shown});
        const QFileInfo left(drive->archive());
        QCOMPARE(left.isFile(), setup == QLatin1String("tmp"));
        QCOMPARE(left.isDir(), setup == QLatin1String("folder"));
        QVERIFY(left.exists());
        QCOMPARE(QDir(drive->c() + QStringLiteral("/$dirzip$")).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("kobu.mdb")});
    }

    // While a backup or restore runs, up to its last question, the screen's menu items and buttons do
    // nothing however they are invoked, and its close box leaves it open: the restore answered Yes during
    // them puts the backup in place of kobu.mdb and stages it again.
    void menusAndButtonsDoNothingWhileRunning_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Film Reference triggered") << "mnuFilmRefItem";
        QTest::newRow("Film Reference pressed through the accessibility interface") << "press";
        QTest::newRow("Exit") << "mnuExiteItem";
        QTest::newRow("Set Default Position") << "mnuScreenDefaultPositionItem";
        QTest::newRow("Backup button") << "Command1";
        QTest::newRow("Restore button") << "Command2";
        QTest::newRow("close box") << "close";
    }
    void menusAndButtonsDoNothingWhileRunning() {
        QFETCH(QString, how);
        open();
        backUp();
        const QByteArray backedUp = hashOf(staged());
        folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("DELETE FROM VFORMAT"));
        drive->insert(1);
        // Film Reference pressed as a screen reader does; false when the menu has no such item to press.
        const auto pressFilmReference = [&] {
            QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(screen->menu(QStringLiteral("mnuMenuItem")));
            for (int i = 0; menu && i < menu->childCount(); ++i)
                if (menu->child(i)->text(QAccessible::Name) == QLatin1String("Film Reference") &&
                    menu->child(i)->actionInterface()) {
                    menu->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                    return true;
                }
            return false;
        };
        QStringList shown;
        int invoked = 0; // the ways in tried during the question
        setMsgBoxResponder([&](const MsgBoxCall& call) {
            shown << call.text;
            if (call.text != kQuestion) return int(vbOK);
            if (how == QLatin1String("close")) {
                screen->close();
            } else if (how.startsWith(QLatin1String("Command"))) {
                button(how)->click();
            } else if (how == QLatin1String("press")) {
                if (!pressFilmReference()) return int(vbYes);
            } else {
                screen->menuItem(how)->trigger();
            }
            ++invoked;
            return int(vbYes);
        });
        QVERIFY(!end->runs([&] { button("Command2")->click(); }));
        QCOMPARE(shown, (QStringList{kRestoreDone, kQuestion}));
        QCOMPARE(hashOf(kobu()), backedUp);
        QCOMPARE(hashOf(staged()), backedUp);
        QCOMPARE(kobu::screens::loaded(QStringLiteral("frmBackup")), static_cast<platform::Form*>(screen));
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmScreenDefault")));
        QCOMPARE(screen->Label1->Caption(), kIdle);
        QCOMPARE(invoked, 1);
        // Once the restore is over, they work again.
        if (how == QLatin1String("press"))
            QVERIFY(pressFilmReference());
        else
            screen->menuItem(QStringLiteral("mnuFilmRefItem"))->trigger();
        QVERIFY(kobu::screens::loaded(QStringLiteral("frmFilmRef")));
    }

    // A change left unfinished beside kobu.mdb (a hot journal) is rolled back into the file before the
    // file is staged for a backup, and before a restore replaces it: never played into another file.
    void hotJournalRolledBackBeforeCopy() {
        const QString committed = records();
        leaveHotJournal(kobu(), "UPDATE FILMREF SET F_NAME = 'half-written'; DELETE FROM BORR");
        open();
        QVERIFY(!QFile::exists(kobu() + QStringLiteral("-journal")));
        QCOMPARE(records(), committed);
        QCOMPARE(hashOf(staged()), hashOf(kobu()));
        backUp();
        QCOMPARE(texts(), QStringList{kBackupDone});

        folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("DELETE FROM FILMREF WHERE REF_NUMBER > 100"));
        leaveHotJournal(kobu(), "UPDATE FILMREF SET F_NAME = 'half-written'; DELETE FROM BORR");
        drive->clear();
        drive->insert(1);
        restore();
        QCOMPARE(texts(), (QStringList{kRestoreDone, kQuestion}));
        QVERIFY(!QFile::exists(kobu() + QStringLiteral("-journal")));
        QCOMPARE(records(), committed);
    }

    // A journal that cannot be rolled back, or a -wal that cannot be written into the file (here a folder
    // in its place), stops the staging, the backup and the restore's replacement with a message naming
    // that file; nothing is copied and kobu.mdb stays as it is.
    void unsettledJournalCopiesNothing_data() {
        QTest::addColumn<bool>("wal");
        QTest::newRow("journal") << false;
        QTest::newRow("-wal") << true;
    }
    void unsettledJournalCopiesNothing() {
        QFETCH(bool, wal);
        open();
        backUp();
        unloadScreens({"frmBackup"});
        QVERIFY(QDir().mkdir(kobu() + (wal ? QStringLiteral("-wal") : QStringLiteral("-journal"))));
        const QByteArray before = hashOf(kobu());
        drive->clear();
        drive->serve(nullptr, true);
        open();
        QVERIFY(!QFile::exists(staged()));
        drive->serve(screen->DZIP1, true);
        button("Command1")->click();
        QVERIFY(!QFile::exists(drive->archive()));
        drive->insert(1);
        restore();
        const QString noBackup = unsettled(QStringLiteral("No backup can be made of it until it is."), wal);
        QCOMPARE(texts(), (QStringList{noBackup, noBackup, kRestoreDone, kQuestion,
                                       unsettled(QStringLiteral("Your existing database has not been changed."), wal)}));
        QCOMPARE(drive->calls()[4].title, kRestoreTitle);
        QCOMPARE(hashOf(kobu()), before);
        QVERIFY(!QFile::exists(staged()));
    }

    // Event 11 of both controls, id by id: what is shown, the text and title handed back, the response
    // and whether the operation counts as failed.
    void messageTables_data() {
        QTest::addColumn<bool>("unzip");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");  // the text handed back ("own": the control's)
        QTest::addColumn<QString>("title"); // the title handed back ("own": the control's)
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("failed");
        const QString zipTitle = kCaption;
        for (int id : {-5, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 99}) {
            const bool failure = (id >= 2 && id <= 7) || id == 10 || id == 11;
            const bool warning = id == 8 || id == 9 || id == 12;
            QTest::addRow("zip %d", id) << false << id << (failure || warning ? "backup" : "own") << zipTitle
                                        << (failure || warning) << failure;
            if (id == 8) continue; // the overwrite question, below
            const bool own = id == 9 || id == 12;
            QTest::addRow("unzip %d", id) << true << id << (failure ? "restore" : "own")
                                          << (id == 13 ? QStringLiteral("own") : kRestoreTitle) << (failure || own)
                                          << (failure || own);
        }
    }
    void messageTables() {
        QFETCH(bool, unzip);
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(bool, shown);
        QFETCH(bool, failed);
        open();
        drive->serve(nullptr, false);
        drive->answer(vbCancel);
        zip::Component* control = unzip ? static_cast<zip::Component*>(screen->DUNZIP1) : screen->DZIP1;
        QString eventText = QStringLiteral("the control's text"), eventTitle = QStringLiteral("own");
        const int response = zipMessage(control, id, eventText, eventTitle, 17);
        const QString expectedText = text == QLatin1String("backup")    ? kBackupFailed
                                     : text == QLatin1String("restore") ? kRestoreFailed
                                                                        : QStringLiteral("the control's text");
        QCOMPARE(eventText, expectedText);
        QCOMPARE(eventTitle, title);
        QCOMPARE(response, shown ? int(vbCancel) : -1);
        QCOMPARE(drive->calls().size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(drive->calls()[0].text, expectedText);
            QCOMPARE(drive->calls()[0].flags, 17);
            QCOMPARE(drive->calls()[0].title, title);
        }
        QCOMPARE(screen->ZipFailed, failed);
    }

    void overwriteQuestion_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << "Command1" << 6;
        QTest::newRow("No") << "Command2" << 7;
        QTest::newRow("Yes-to-All") << "Command3" << 5;
        QTest::newRow("Cancel") << "Command4" << 2;
        QTest::newRow("close box") << "" << 0;
    }
    void overwriteQuestion() {
        QFETCH(QString, button);
        QFETCH(int, answer);
        open();
        const QByteArray name = button.toLatin1();
        auto first = answerOverwrite(button.isEmpty() ? nullptr : name.constData());
        QString text = QStringLiteral("Overwrite kobu.mdb?"), title = QStringLiteral("own");
        QCOMPARE(zipMessage(screen->DUNZIP1, 8, text, title), answer);
        QVERIFY(first->opened);
        QCOMPARE(first->body, QStringLiteral("Overwrite kobu.mdb?"));
        QCOMPARE(first->caption, kWarningTitle);
        QCOMPARE(text, QStringLiteral("Overwrite kobu.mdb?"));
        QCOMPARE(title, QStringLiteral("own"));
        QCOMPARE(ZantivGlobals::MessageTitle, kWarningTitle);
        QVERIFY(!screen->ZipFailed);
        // The next question: shown again, unless Yes-to-All was chosen.
        if (answer == 5) {
            auto second = answerOverwrite("Command4");
            QCOMPARE(zipMessage(screen->DUNZIP1, 8, text, title), 5);
            QCoreApplication::processEvents();
            QVERIFY(!second->opened);
        } else {
            auto second = answerOverwrite("Command2");
            QCOMPARE(zipMessage(screen->DUNZIP1, 8, text, title), 7);
            QVERIFY(second->opened);
            auto third = answerOverwrite(nullptr);
            QCOMPARE(zipMessage(screen->DUNZIP1, 8, text, title), 7); // the close box keeps the last answer
            QVERIFY(third->opened);
        }
        QCOMPARE(drive->calls().size(), 0);
    }

    // A message raised while the backup or the restore runs, and what the operation does after it: the
    // boxes shown in order, and whether the working database was replaced (it changed after the backup).
    void messagesDuringAnOperation_data() {
        QTest::addColumn<bool>("unzip");
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("shown");
        const QString own = QStringLiteral("the control's text");
        for (int id : {2, 3, 4, 5, 6, 7, 10, 11}) {
            QTest::addRow("zip %d", id) << false << id << QStringList{kBackupFailed};
            QTest::addRow("unzip %d", id) << true << id << QStringList{kRestoreFailed};
        }
        for (int id : {8, 9, 12})
            QTest::addRow("zip %d", id) << false << id << QStringList{kBackupFailed, kBackupDone};
        for (int id : {9, 12}) QTest::addRow("unzip %d", id) << true << id << QStringList{own};
        for (int id : {-1, 0, 1, 13, 14}) {
            QTest::addRow("zip %d", id) << false << id << QStringList{kBackupDone};
            QTest::addRow("unzip %d", id) << true << id << QStringList{kRestoreDone, kQuestion};
        }
    }
    void messagesDuringAnOperation() {
        QFETCH(bool, unzip);
        QFETCH(int, id);
        QFETCH(QStringList, shown);
        open();
        if (unzip) {
            backUp();
            folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("DELETE FROM VFORMAT"));
            drive->clear();
            drive->insert(1);
        }
        const QByteArray current = hashOf(kobu());
        zip::Component* control = unzip ? static_cast<zip::Component*>(screen->DUNZIP1) : screen->DZIP1;
        bool raised = false;
        connect(control, &zip::Component::Event9, screen, [&, control](QString&, std::int32_t&, std::int32_t&) {
            if (raised) return;
            raised = true;
            QString text = QStringLiteral("the control's text"), title = QStringLiteral("own");
            zipMessage(control, id, text, title);
        });
        if (unzip)
            restore();
        else
            backUp();
        QVERIFY(raised);
        QCOMPARE(texts(), shown);
        const bool replaced = shown.contains(kQuestion); // answered Yes
        QCOMPARE(hashOf(kobu()) == current, !replaced);
        QCOMPARE(hashOf(staged()), hashOf(kobu()));
        QVERIFY(!screen->ZipFailed);
        QCOMPARE(screen->Label1->Caption(), kIdle);
    }

    // Every way out removes the work folder and writes no geometry; a second visit stages the copy again.
    void leavingRemovesTheWorkFolder_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("next"); // the window open afterwards, or empty when the program ends
        QTest::newRow("Film Reference") << "mnuFilmRefItem" << "frmFilmRef";
        QTest::newRow("Set Default Position") << "mnuScreenDefaultPositionItem" << "frmScreenDefault";
        QTest::newRow("close box") << "close" << "";
        QTest::newRow("Exit") << "mnuExiteItem" << "";
    }
    void leavingRemovesTheWorkFolder() {
        QFETCH(QString, way);
        QFETCH(QString, next);
        const QString work = drive->c() + QStringLiteral("/$dirzip$");
        for (int visit = 1; visit <= 2; ++visit) {
            const QString row = folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT * FROM Settings"));
            open();
            QCOMPARE(hashOf(staged()), hashOf(kobu()));
            screen->move(screen->x() + 40, screen->y() + 30);
            const bool ended = end->runs([&] {
                if (way == QLatin1String("close"))
                    screen->close();
                else
                    screen->menuItem(way)->trigger();
            });
            QCOMPARE(ended, way == QLatin1String("mnuExiteItem"));
            QVERIFY(!QFileInfo::exists(work));
            QCOMPARE(folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT * FROM Settings")), row);
            if (!next.isEmpty()) {
                QVERIFY(kobu::screens::loaded(next));
                kobu::screens::loaded(next)->Unload();
            }
            // The end of the program runs no unload: the screen is still there to be closed for the next visit.
            QCOMPARE(kobu::screens::loaded(QStringLiteral("frmBackup")) != nullptr, ended);
            if (ended) screen->Unload();
            end->reset();
        }
    }
};

QTEST_MAIN(BackupTest)
#include "test_backup.moc"
