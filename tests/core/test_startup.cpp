// The start-up routine's four ways, driven through the scripted message boxes.
#include "core/globals.h"
#include "core/screens.h"
#include "failsync/failsync.h"
#include "platform/runtime.h"
#include "support/fixtures.h"
#include "support/runtimeerrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing;

namespace {

// The same number is used as both the user id and the group id when switching away from root.
constexpr uid_t kNobody = 65534;

// While it lives, the effective user and group are another user's (nobody's), who owns none of the
// test's files; only root can do that, and only when asked.
class AnotherUser {
  public:
    // The group is changed before the user, because once the effective user is no longer root the
    // group could not be changed. active_ is true only when both calls succeeded.
    explicit AnotherUser(bool asked) : active_(asked && ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0) {}
    ~AnotherUser() {
        // Restores in the opposite order: the user first, since only root can set the group back.
        // Failure aborts the whole run, because the tests that follow would otherwise run as the
        // wrong user.
        if (active_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) qFatal("cannot become root again");
    }
    // Copying is deleted, so one object owns the switch and undoes it exactly once.
    AnotherUser(const AnotherUser&) = delete;
    AnotherUser& operator=(const AnotherUser&) = delete;

  private:
    // Whether the switch was made, so the destructor undoes only what the constructor did.
    bool active_;
};

} // namespace

// Start-up is driven through ZantivGlobals::Main with scripted message boxes and recording
// screens. Each test then checks which boxes appeared, which screen was asked for, whether the
// program ended, and what the folder holds afterwards.
class StartupTest : public QObject {
    Q_OBJECT

    QStringList shown;

    // Replaces the registered screens with factories that append their name to shown and return no
    // form. A test can then check which screen Main asked for without any window opening. Only
    // frmFilmRef and frmUpgrade1 are registered.
    void registerScreens() {
        kobu::screens::clear();
        for (const char* name : {"frmFilmRef", "frmUpgrade1"}) {
            const QString n = QString::fromLatin1(name);
            // n is captured by value because the loop's local is gone before any factory runs.
            kobu::screens::registerScreen(n, [this, n]() -> platform::Form* {
                shown << n;
                return nullptr;
            });
        }
    }

  private slots:
    // Runs before every test: shown is emptied and the recording screens are registered again, so
    // each test sees only its own screen requests.
    void init() {
        shown.clear();
        registerScreens();
    }

    // The text is the major number, a point, the unpadded minor number, then "Build" and the
    // revision: 1, 5, 7 gives "1.5 Build 7".
    void versionText_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        QTest::newRow("program") << 1 << 22 << 173 << "1.22 Build 173";
        QTest::newRow("no padding") << 1 << 5 << 7 << "1.5 Build 7";
    }
    void versionText() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(QString, text);
        QCOMPARE(ZantivGlobals::VersionText(major, minor, revision), text);
    }

    // The two start-up messages in full, line by line.
    void startupMessages_data() {
        QTest::addColumn<bool>("sample"); // the folder holds kobu120.mdb (a new installation), else nothing
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("database failure")
            << false << "Zantiv Video Library - Database failure!"
            << QStringList{
                   "Zantiv Video Library Program  Version 1.22 Build 173",
                   "",
                   "The Database was not found!",
                   "You need to reinstall Zantiv Video Library.",
                   "After installation will be treated as new installation.",
                   "If still given you problems, uninstall Zantiv Video Library and delete the directory then "
                   "install it again.",
                   "To restore the contents of your old database is little a complicate.",
                   "Send me your old database (ONLY the file KOBU.MDB) but zip it first so I can make a backup disk",
                   "out of it and I will send you back with some instruction how to restore.",
                   "", // the empty line before the maker's contact block, which is left out
               };
        QTest::newRow("new installation")
            << true << "Zantiv Video Library Version 1.22 Build 173 - New Installation"
            << QStringList{
                   "",
                   "Congratulations!",
                   "You have succeeded in installing Zantiv Video Library!",
                   "",
                   "Included with Zantiv Video Library Version 1.22 Build 173",
                   "is a 250 record database.",
                   "This database is included so you can test the program",
                   "before you add some of your own into it.",
                   "This 250 record database can be deleted by the click of",
                   "a button, no need to delete it manually.",
                   "",
                   "I would like to hear from you about what you think of the Zantiv Video Library!",
                   "",
                   "Thanks for using Zantiv Video Library.",
                   "Click the OK button when you are ready.",
               };
    }
    void startupMessages() {
        QFETCH(bool, sample);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        ProgramFolder folder;
        // Without the sample the folder is empty, which leads to the database failure message
        // instead.
        if (sample) folder.writeSample();
        MsgBoxScript boxes;
        // Cancel is the scripted answer, so the new-installation path shows its one box and ends
        // instead of installing.
        boxes.answer(platform::vbCancel);
        EndRecorder end;
        QVERIFY(end.runs(ZantivGlobals::Main));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, title);
        // Each line is compared with its number in front, so a failure names the line. value(i)
        // gives an empty string past the end of the shorter list.
        const QStringList shownLines = boxes.last().text.split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i < std::max(lines.size(), shownLines.size()); ++i)
            QCOMPARE(QStringLiteral("line %1: ").arg(i + 1) + shownLines.value(i),
                     QStringLiteral("line %1: ").arg(i + 1) + lines.value(i));
        // Needed after the loop: a missing trailing empty line compares equal there, because
        // value(i) also yields an empty string.
        QCOMPARE(shownLines.size(), lines.size());
    }

    // A second start on a program folder that a running copy holds says so and ends, touching nothing;
    // once that copy has ended, the folder starts as usual and is held again.
    void secondStartOnAnOpenFolderEnds() {
        ProgramFolder folder;
        // A working database of five records, with no sample beside it.
        folder.writeSample(QStringLiteral("kobu.mdb"), 5);
        // Records the name, size and modification time of every entry, hidden ones included. Any
        // file that the refused start creates, removes or writes then shows up as a difference.
        const auto snapshot = [&] {
            QStringList files;
            for (const QFileInfo& f : QDir(folder.path()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                files << f.fileName() + u' ' + QString::number(f.size()) + u' ' + f.lastModified().toString(Qt::ISODateWithMs);
            return files;
        };
        const QStringList before = snapshot();
        // The bytes are kept as well, so the check proves the content is unchanged and not only
        // its size and time.
        const QByteArray database = [&] {
            QFile f(folder.file(QStringLiteral("kobu.mdb")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        QProcess firstCopy; // stands for the running copy: holds the folder until it ends
        // flock holds a lock on the folder while its shell runs; the shell prints "locked" and
        // then blocks in cat until the process is killed.
        firstCopy.start(QStringLiteral("flock"), {QStringLiteral("-o"), folder.path(), QStringLiteral("-c"),
                                                  QStringLiteral("echo locked; cat")});
        // Waiting for "locked" makes sure the lock is held before Main runs; otherwise Main could
        // start first and find the folder free.
        QVERIFY(firstCopy.waitForReadyRead());
        {
            MsgBoxScript boxes;
            EndRecorder end;
            // With the folder held, Main must show its one box and end.
            QVERIFY(end.runs(ZantivGlobals::Main));
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().flags, 64);
            QCOMPARE(boxes.last().title, QStringLiteral("Zantiv Video Library - Already running!"));
            QCOMPARE(boxes.last().text.split(QStringLiteral("\r\n")),
                     (QStringList{QStringLiteral("Zantiv Video Library Program  Version 1.22 Build 173"), QString(),
                                  QStringLiteral("Zantiv Video Library is already running from this folder:"),
                                  QDir::toNativeSeparators(folder.path()), QString(),
                                  QStringLiteral("Only one copy of the program can use its database at a time."),
                                  QStringLiteral("Please switch to the copy that is already open.")}));
            QVERIFY(shown.isEmpty());
            QCOMPARE(snapshot(), before);
            QFile f(folder.file(QStringLiteral("kobu.mdb")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), database);
        }
        // The holder must still be running at this point, so the lock was held through every check
        // above.
        QCOMPARE(firstCopy.state(), QProcess::Running);
        // Killing the flock process releases the lock, so the next Main finds the folder free.
        firstCopy.kill();
        QVERIFY(firstCopy.waitForFinished());
        firstCopy.closeWriteChannel();

        MsgBoxScript boxes;
        EndRecorder end;
        // This time Main does not end: no box appears and the film reference screen is asked for.
        QVERIFY(!end.runs(ZantivGlobals::Main));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(shown, QStringList{QStringLiteral("frmFilmRef")});
        QProcess secondCopy;
        // -n makes flock fail at once instead of waiting, and -E 42 sets its exit code for that
        // case. So 42 means the lock is still taken, by this test's own Main after it returned.
        secondCopy.start(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-E"), QStringLiteral("42"),
                                                   folder.path(), QStringLiteral("true")});
        QVERIFY(secondCopy.waitForFinished());
        QCOMPARE(secondCopy.exitCode(), 42); // this run now holds the folder
    }

    void noDatabaseShowsFailureAndEnds() {
        // An empty folder: Main shows the failure box, asks for no screen, and creates no file
        // there.
        ProgramFolder folder;
        MsgBoxScript boxes;
        EndRecorder end;
        QVERIFY(end.runs(ZantivGlobals::Main));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().flags, 16);
        QCOMPARE(boxes.last().title, QStringLiteral("Zantiv Video Library - Database failure!"));
        QVERIFY(shown.isEmpty());
        QVERIFY(folder.files().isEmpty());
    }

    // The work file a copy over kobu.mdb left when it was killed goes at the start; kobu.mdb stays. An
    // index and a view the user added with the sqlite3 tool are welcome.
    void workingDatabaseOnlyOpensFilmReference() {
        ProgramFolder folder;
        folder.writeEmpty(QStringLiteral("kobu.mdb"));
        // An index and a view the user added, which start-up must accept and keep.
        folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("CREATE INDEX mine ON FILMREF (F_NAME); "
                                                                 "CREATE VIEW lent AS SELECT * FROM FILMREF WHERE NOT F_IO"));
        const QString rows = folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT count(*) FROM FILMREF"));
        // A byte copy of kobu.mdb under the work file's name. It must be gone after the start,
        // while kobu.mdb keeps its rows.
        QVERIFY(QFile::copy(folder.file(QStringLiteral("kobu.mdb")), folder.file(QStringLiteral("kobu.mdb.new"))));
        MsgBoxScript boxes;
        EndRecorder end;
        QVERIFY(!end.runs(ZantivGlobals::Main));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(shown, QStringList{QStringLiteral("frmFilmRef")});
        QCOMPARE(folder.files(), QStringList{QStringLiteral("kobu.mdb")});
        QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT count(*) FROM FILMREF")), rows);
        QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT group_concat(name, '|') FROM (SELECT "
                                                                          "name FROM sqlite_master WHERE name IN "
                                                                          "('mine', 'lent') ORDER BY name)")),
                 QStringLiteral("lent|mine")); // the user's index and view kept
    }

    // A disk that refuses to sync the copy fails the new installation with the file system's error, and
    // leaves the folder as it was.
    // "all": every sync fails; "folder": only the program folder's own, after the copy took its name.
    // "another account": the sample is another account's file, as root finds a user's.
    void newInstallation_data() {
        // The answer is the value the scripted box returns: 1 for OK, 2 for Cancel, as the row
        // names give.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("trouble");
        QTest::newRow("OK") << 1 << "";
        QTest::newRow("Cancel or closed") << 2 << "";
        QTest::newRow("OK, the disk refuses to sync") << 1 << "all";
        QTest::newRow("OK, the folder's sync fails after the copy took its name") << 1 << "folder";
        QTest::newRow("OK, the sample another account's") << 1 << "another account";
    }
    void newInstallation() {
        QFETCH(int, answer);
        QFETCH(QString, trouble);
        const bool failingSync = trouble == QLatin1String("all");
        ProgramFolder folder;
        folder.writeSample();
        const QString sampleRows = folder.sqlite(QStringLiteral("kobu120.mdb"), QStringLiteral("SELECT * FROM FILMREF ORDER BY REF_NUMBER"));
        // giveToAnotherAccount fails unless the test runs as root, and then the row is skipped.
        if (trouble == QLatin1String("another account") && !giveToAnotherAccount(folder.file(QStringLiteral("kobu120.mdb"))))
            QSKIP("only root can give a file to another account");
        // The sample's owner is recorded, so the installed kobu.mdb can be checked to keep the
        // same owner.
        const QString sampleOwner = ownership(folder.file(QStringLiteral("kobu120.mdb")));
        MsgBoxScript boxes;
        boxes.answer(answer);
        EndRecorder end;
        // Limits the failing syncs to the program folder's own sync, with the folder named by its
        // canonical path.
        const QByteArray folderOnly = "=" + QFile::encodeName(QDir(folder.path()).canonicalPath());
        if (failingSync || trouble == QLatin1String("folder"))
            kobuFailSync(1, failingSync ? nullptr : folderOnly.constData());
        // The count of failed syncs before the run; a higher count afterwards proves a sync failed
        // during Main.
        const int failedBefore = kobuFailedSyncs();
        int error = 0;
        // errorOf returns the runtime error number Main raised, or 0 if it raised none.
        const bool ended = end.runs([&] { error = errorOf(ZantivGlobals::Main); });
        const bool failed = kobuFailedSyncs() > failedBefore;
        // Failing syncs are switched off straight after Main, before any comparison can return
        // early and leave them on for later tests.
        kobuFailSync(0, nullptr);

        const QString title = QStringLiteral("Zantiv Video Library Version 1.22 Build 173 - New Installation");
        // In the folder case the question box is followed by a warning box, so two boxes appear.
        QCOMPARE(boxes.count(), trouble == QLatin1String("folder") ? 2 : 1);
        QCOMPARE(boxes.calls().first().flags, 49);
        QCOMPARE(boxes.calls().first().title, title);
        if (trouble == QLatin1String("folder")) { // it finishes, and warns
            QVERIFY(failed);
            QCOMPARE(error, 0);
            QCOMPARE(boxes.last().flags, 48);
            QCOMPARE(boxes.last().title, title);
            QCOMPARE(boxes.last().text.split(QStringLiteral("\r\n")).mid(2, 3),
                     (QStringList{"The new Database was installed as:",
                                  QDir::toNativeSeparators(folder.file(QStringLiteral("kobu.mdb"))),
                                  "but the disk did not confirm that it has kept it (Device I/O error)."}));
        }
        if (trouble == QLatin1String("another account"))
            QCOMPARE(ownership(folder.file(QStringLiteral("kobu.mdb"))), sampleOwner);

        // When every sync fails, Main raises error 57, the sample stays as the only file, and no
        // screen opens.
        if (failingSync) {
            QCOMPARE(error, 57); // "Device I/O error"
            QCOMPARE(folder.files(), QStringList{QStringLiteral("kobu120.mdb")});
            QVERIFY(shown.isEmpty());
        } else if (answer == 2) {
            QVERIFY(ended);
            QCOMPARE(folder.files(), QStringList{QStringLiteral("kobu120.mdb")});
            QVERIFY(shown.isEmpty());
        } else {
            QVERIFY(!ended);
            QCOMPARE(folder.files(), QStringList{QStringLiteral("kobu.mdb")});
            QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT * FROM FILMREF ORDER BY REF_NUMBER")), sampleRows);
            QCOMPARE(shown, QStringList{QStringLiteral("frmFilmRef")});
        }
    }

    void bothDatabasesHandOverToUpgrade() {
        // With both kobu.mdb and kobu120.mdb present, no box appears. The upgrade screen is asked
        // for, and both files stay.
        ProgramFolder folder;
        folder.writeSample();
        folder.writeEmpty(QStringLiteral("kobu.mdb"));
        MsgBoxScript boxes;
        EndRecorder end;
        QVERIFY(!end.runs(ZantivGlobals::Main));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(shown, QStringList{QStringLiteral("frmUpgrade1")});
        QCOMPARE(folder.files(), (QStringList{QStringLiteral("kobu.mdb"), QStringLiteral("kobu120.mdb")}));
    }

    // Only the upgrade window's own mark makes start-up resume an upgrade; a kobuo.mdb without it is
    // left alone, and a mark with nothing left to finish goes. An unfinished change beside the database
    // that cannot be undone is named, and nothing is touched.
    void upgradeMarkAndStrayFiles_data() {
        QTest::addColumn<QStringList>("files"); // "mark": the mark; "other", "empty", "link": not the mark
        QTest::addColumn<QString>("shown");     // empty: the program ended after a message
        QTest::addColumn<QString>("title");     // the message's title; empty: none
        QTest::addColumn<QStringList>("after");
        const QString filmRef = "frmFilmRef", upgrade = "frmUpgrade1", failure = "Zantiv Video Library - Database failure!";
        // A kobuo.mdb without the mark is not resumed, and both files stay.
        QTest::newRow("stray kobuo.mdb beside kobu.mdb")
            << QStringList{"kobu.mdb", "kobuo.mdb"} << filmRef << "" << QStringList{"kobu.mdb", "kobuo.mdb"};
        // A file at the mark's name that holds other text is not the mark, so start-up goes on
        // normally.
        QTest::newRow("another file of the mark's name")
            << QStringList{"kobu.mdb", "kobuo.mdb", "other"} << filmRef << ""
            << QStringList{"kobu-upgrade.mark", "kobu.mdb", "kobuo.mdb"};
        QTest::newRow("mark beside kobu.mdb")
            << QStringList{"kobu.mdb", "mark"} << upgrade << "" << QStringList{"kobu-upgrade.mark", "kobu.mdb"};
        QTest::newRow("mark beside kobuo.mdb and kobu120.mdb")
            << QStringList{"kobuo.mdb", "kobu120.mdb", "mark"} << upgrade << ""
            << QStringList{"kobu-upgrade.mark", "kobu120.mdb", "kobuo.mdb"};
        // The mark has nothing to finish here, so it goes; the sample is then installed as
        // kobu.mdb after the new-installation box.
        QTest::newRow("mark beside kobu120.mdb alone")
            << QStringList{"kobu120.mdb", "mark"} << filmRef
            << "Zantiv Video Library Version 1.22 Build 173 - New Installation" << QStringList{"kobu.mdb"};
        QTest::newRow("mark beside kobuo.mdb alone") // the window gives the records back as kobu.mdb
            << QStringList{"kobuo.mdb", "mark"} << upgrade << "" << QStringList{"kobu-upgrade.mark", "kobuo.mdb"};
        // A link at the mark's name does not count as the mark, even though it leads to the mark's
        // text.
        QTest::newRow("a link in the mark's place")
            << QStringList{"kobu.mdb", "kobuo.mdb", "link"} << filmRef << ""
            << QStringList{"kobu-upgrade.mark", "kobu.mdb", "kobuo.mdb"};
        // An empty file at the mark's name is not the mark either. The sample is installed as
        // kobu.mdb and kobuo.mdb stays.
        QTest::newRow("an empty file of the mark's name beside kobuo.mdb and kobu120.mdb")
            << QStringList{"kobuo.mdb", "kobu120.mdb", "empty"} << filmRef
            << "Zantiv Video Library Version 1.22 Build 173 - New Installation"
            << QStringList{"kobu-upgrade.mark", "kobu.mdb", "kobuo.mdb"};
        // A journal that cannot be undone ends the start with the failure box, and the folder is
        // left as it was.
        QTest::newRow("kobu.mdb with a change that cannot be undone")
            << QStringList{"kobu.mdb", "journal"} << "" << failure << QStringList{"kobu.mdb"};
        QTest::newRow("kobu120.mdb with a change that cannot be undone")
            << QStringList{"kobu120.mdb", "journal"} << "" << failure << QStringList{"kobu120.mdb"};
    }
    void upgradeMarkAndStrayFiles() {
        QFETCH(QStringList, files);
        QFETCH(QString, shown);
        QFETCH(QString, title);
        QFETCH(QStringList, after);
        ProgramFolder folder;
        for (const QString& name : files) {
            if (name.endsWith(QLatin1String(".mdb"))) {
                // Every database named in the row is written as a three-record sample.
                folder.writeSample(name, 3);
            } else if (name == QLatin1String("journal")) { // a journal the engine can neither read nor remove
                // The directory is named after files.first(), so in the journal rows the database
                // must be listed first.
                QVERIFY(QDir(folder.path()).mkdir(files.first() + QStringLiteral("-journal")));
            } else { // "link": a link to a file that holds the mark's text
                if (name == QLatin1String("link")) QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("elsewhere")));
                const QString target = name == QLatin1String("link") ? folder.file(QStringLiteral("elsewhere/mark"))
                                                                     : folder.file(ZantivGlobals::kUpgradeMarkName);
                QFile mark(target);
                QVERIFY(mark.open(QIODevice::WriteOnly));
                // The mark's text goes into the mark and into the link's target, nothing into the
                // empty file, and other text otherwise.
                mark.write(name == QLatin1String("mark") || name == QLatin1String("link") ? ZantivGlobals::kUpgradeMarkText
                           : name == QLatin1String("empty")                               ? QByteArray()
                                                                                          : QByteArray("my notes\n"));
                mark.close();
                // The link is made only after its target is written, and points from the mark's
                // name into elsewhere.
                if (name == QLatin1String("link"))
                    QVERIFY(QFile::link(target, folder.file(ZantivGlobals::kUpgradeMarkName)));
            }
        }
        QMap<QString, QByteArray> before;
        // The bytes of every file before the start, compared below with each file that is still
        // there afterwards.
        for (const QString& name : folder.files()) before[name] = fileBytes(folder.file(name));
        MsgBoxScript boxes;
        EndRecorder end;
        // Main ends exactly when the row expects no screen.
        QCOMPARE(end.runs(ZantivGlobals::Main), shown.isEmpty());
        // this->shown is needed because the fetched local of the same name hides the member.
        QCOMPARE(shown.isEmpty() ? QStringList() : QStringList{shown}, this->shown);
        QCOMPARE(boxes.count(), title.isEmpty() ? 0 : 1);
        QCOMPARE(boxes.last().title, title);
        QCOMPARE(folder.files(), after);
        for (const QString& name : after) {
            // Files that did not exist before are skipped. So is kobu.mdb when it was installed
            // from the sample, because its bytes came from kobu120.mdb.
            if (!before.contains(name) || (name == QLatin1String("kobu.mdb") && files.contains("kobu120.mdb"))) continue;
            QVERIFY2(fileBytes(folder.file(name)) == before[name], qPrintable(name));
        }
        // The failure message names the database whose journal blocked the start.
        if (files.contains(QStringLiteral("journal")))
            QVERIFY(boxes.last().text.contains(QDir::toNativeSeparators(folder.file(files.first()))));
    }

    // What stands beside kobu.mdb but is not its own never reaches it, and never stops the start: a -wal
    // kept by the sqlite3 tool in write-ahead mode before another database was copied over kobu.mdb is
    // set aside under names that say so, and named; an empty -wal, and links at the side names, go (what a
    // link leads to untouched).
    void sideFilesNotOfTheDatabase_data() {
        QTest::addColumn<QString>("beside");
        QTest::addColumn<QStringList>("setAside");
        QTest::newRow("a -wal of the database copied over") << "wal" << QStringList{"kobu.mdb-wal.stale", "kobu.mdb-shm.stale"};
        QTest::newRow("an empty -wal") << "empty wal" << QStringList{};
        QTest::newRow("a link at kobu.mdb-journal to an empty file") << "journal link" << QStringList{};
        QTest::newRow("a link leading nowhere at kobu.mdb-wal") << "wal link" << QStringList{};
        QTest::newRow("a link to a file at kobu.mdb-journal") << "journal link to notes" << QStringList{};
    }
    void sideFilesNotOfTheDatabase() {
        QFETCH(QString, beside);
        QFETCH(QStringList, setAside);
        ProgramFolder folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("elsewhere")));
        const QString working = folder.file(QStringLiteral("kobu.mdb"));
        const QString notes = folder.file(QStringLiteral("elsewhere/notes"));
        QFile note(notes);
        QVERIFY(note.open(QIODevice::WriteOnly) && note.write(beside.endsWith(QLatin1String("notes")) ? "mine\n" : "") >= 0);
        note.close();
        if (beside == QLatin1String("wal")) {
            // The tool's writer in write-ahead mode on kobu.mdb, killed: its -wal and -shm stay.
            folder.writeSample(QStringLiteral("kobu.mdb"), 40);
            sqlite3* writer = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(working).constData(), &writer), SQLITE_OK);
            // In write-ahead mode the delete and insert are kept in the -wal and not yet written
            // into kobu.mdb.
            QCOMPARE(sqlite3_exec(writer, "PRAGMA journal_mode = WAL; DELETE FROM FILMREF; INSERT INTO FILMREF "
                                          "(REF_NUMBER, F_NAME) VALUES (1, 'Not Yours')", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            // The copies are taken while the connection is still open, because closing the last
            // connection checkpoints the database and removes its -wal and -shm.
            for (const char* side : {"-wal", "-shm"})
                QVERIFY(QFile::copy(working + side, folder.file(QStringLiteral("elsewhere/kept")) + side));
            sqlite3_close(writer);
            // Removing kobu.mdb and putting the copies back leaves a -wal and -shm whose database
            // is gone.
            QVERIFY(QFile::remove(working));
            for (const char* side : {"-wal", "-shm"})
                QVERIFY(QFile::rename(folder.file(QStringLiteral("elsewhere/kept")) + side, working + side));
        }
        // Then the user's own database copied over kobu.mdb.
        folder.writeSample(QStringLiteral("elsewhere/mine.mdb"), 3);
        QVERIFY(QFile::copy(folder.file(QStringLiteral("elsewhere/mine.mdb")), working));
        if (beside == QLatin1String("empty wal")) {
            QFile wal(working + QStringLiteral("-wal"));
            // Opening with WriteOnly creates the -wal empty.
            QVERIFY(wal.open(QIODevice::WriteOnly));
        } else if (beside.contains(QLatin1String("link"))) {
            const QString target = beside == QLatin1String("wal link") ? folder.file(QStringLiteral("elsewhere/nothing")) : notes;
            QVERIFY(QFile::link(target, working + (beside.startsWith(QLatin1String("wal")) ? "-wal" : "-journal")));
        }
        // The expected rows come from the user's own copy, so kobu.mdb must end up holding exactly
        // these rows.
        const QString mine = folder.sqlite(QStringLiteral("elsewhere/mine.mdb"), QStringLiteral("SELECT * FROM FILMREF ORDER BY 1"));
        MsgBoxScript boxes;
        EndRecorder end;
        QVERIFY(!end.runs(ZantivGlobals::Main));
        QCOMPARE(shown, QStringList{QStringLiteral("frmFilmRef")});
        // A box appears only when files were set aside, and every set-aside path must appear on
        // one of its lines.
        QCOMPARE(boxes.count(), setAside.isEmpty() ? 0 : 1);
        if (!setAside.isEmpty()) {
            QCOMPARE(boxes.last().flags, 48);
            const QStringList lines = boxes.last().text.split(QStringLiteral("\r\n"));
            for (const QString& name : setAside)
                QVERIFY2(lines.contains(QDir::toNativeSeparators(folder.file(name))), qPrintable(name));
        }
        // Sorted to match the order in which folder.files() lists the folder.
        QStringList files = QStringList{QStringLiteral("kobu.mdb")} + setAside;
        files.sort();
        QCOMPARE(folder.files(), files);
        // The stale -wal never reached kobu.mdb: it holds the user's rows, not "Not Yours".
        QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT * FROM FILMREF ORDER BY 1")), mine);
        // The notes file a journal link led to is still as it was.
        QCOMPARE(fileBytes(notes), QByteArray(beside.endsWith(QLatin1String("notes")) ? "mine\n" : ""));
        // Nothing written through a link: the one leading nowhere still leads nowhere.
        QCOMPARE(QDir(folder.file(QStringLiteral("elsewhere"))).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("mine.mdb"), QStringLiteral("notes")}));
    }

    // The one database a start would use, when the screens could not open it: named with what is wrong
    // and what to do, the program ends and every file stays as it was, at this start and the next.
    void unusableDatabaseIsNamedAndLeftAlone_data() {
        QTest::addColumn<QString>("name");
        // "text", "empty", SQL run on a good database, or a good database that the program cannot write:
        // "link" (a link in its place; "link to write-ahead": to a file with changes in its -wal),
        // "read-only", "folder" (its folder read-only), "owner" (another user's file)
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("wrong");
        const QString notADatabase = "The file is empty or is not a database.";
        QTest::newRow("kobu.mdb in a folder that can not be written")
            << "kobu.mdb" << "folder" << "The folder it is in can not be written.";
        QTest::newRow("kobu.mdb of another user")
            << "kobu.mdb" << "owner" << "The file belongs to another user and can not be written.";
        for (const QString name : {"kobu.mdb", "kobu120.mdb"}) {
            QTest::addRow("%s a link", qPrintable(name))
                << name << "link" << "It is a link to another file, not a file of its own in the folder.";
            QTest::addRow("%s read-only", qPrintable(name)) << name << "read-only" << "The file is read-only.";
            QTest::addRow("%s of text", qPrintable(name)) << name << "text" << notADatabase;
            QTest::addRow("%s of no bytes", qPrintable(name)) << name << "empty" << notADatabase;
            QTest::addRow("%s without a column", qPrintable(name))
                << name << "ALTER TABLE FILMREF DROP COLUMN BOR_TEL"
                << "It is not a Zantiv Video Library database: its table FILMREF has no field BOR_TEL.";
            QTest::addRow("%s without a table", qPrintable(name))
                << name << "DROP TABLE BORR" << "It is not a Zantiv Video Library database: it has no table BORR.";
        }
        QTest::newRow("kobu.mdb a link to a file in write-ahead mode")
            << "kobu.mdb" << "link to write-ahead" << "It is a link to another file, not a file of its own in the folder.";
        // Declared beyond the program's tables, acting on its writes.
        const QString extra = "It is not a Zantiv Video Library database: ";
        QTest::newRow("kobu.mdb with a trigger") << "kobu.mdb" << extraDeclarationSql("trigger")
                                                 << extra + "it declares the trigger hostile.";
        QTest::newRow("kobu.mdb with a check") << "kobu.mdb" << extraDeclarationSql("check")
                                               << extra + "its table Settings declares a check.";
        QTest::newRow("kobu.mdb with a strict table") << "kobu.mdb" << extraDeclarationSql("strict")
                                                      << extra + "its table Settings is declared strict.";
        QTest::newRow("kobu.mdb with a table without row ids") << "kobu.mdb" << extraDeclarationSql("without rowid")
                                                               << extra + "its table FILMREF is declared without row ids.";
    }
    void unusableDatabaseIsNamedAndLeftAlone() {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, wrong);
        ProgramFolder folder;
        const QString path = folder.file(name);
        // True for both "link" and "link to write-ahead".
        const bool link = content.startsWith(QLatin1String("link"));
        // These rows are good databases that only cannot be written. Their message has an eighth
        // line saying what to do.
        const bool access = link || QStringList{"read-only", "folder", "owner"}.contains(content);
        if (content == QLatin1String("text") || content == QLatin1String("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (content == QLatin1String("text")) f.write("Some notes a user saved under the wrong name.\n");
        } else if (link) {
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("elsewhere")));
            const QString target = folder.file(QStringLiteral("elsewhere/") + name);
            // The link's target is a three-record sample, so only the link itself is what is
            // wrong.
            folder.writeSample(QStringLiteral("elsewhere/") + name, 3);
            if (content == QLatin1String("link to write-ahead")) {
                // A writer in write-ahead mode on the file the link leads to, killed: its -wal and -shm stay.
                sqlite3* writer = nullptr;
                QCOMPARE(sqlite3_open(QFile::encodeName(target).constData(), &writer), SQLITE_OK);
                QCOMPARE(sqlite3_exec(writer, "PRAGMA journal_mode = WAL; UPDATE FILMREF SET F_NAME = 'Changed'",
                                      nullptr, nullptr, nullptr),
                         SQLITE_OK);
                // As above, the copies are taken before closing, so the -wal and -shm survive the
                // checkpoint on close.
                for (const char* side : {"-wal", "-shm"}) QVERIFY(QFile::copy(target + side, target + side + ".kept"));
                sqlite3_close(writer);
                for (const char* side : {"-wal", "-shm"}) QVERIFY(QFile::rename(target + side + ".kept", target + side));
            }
            QVERIFY(QFile::link(target, path));
        } else {
            folder.writeSample(name, 3);
            // SQL rows run their statement on the sample; the access rows keep the sample intact.
            if (!access) folder.sqlite(name, content);
        }
        // As root, "folder" and "owner" are seen by another user: root writes anything.
        const bool asRoot = ::geteuid() == 0;
        if (content == QLatin1String("owner") && !asRoot) QSKIP("only root has a file of another user at hand");
        // Read bits for owner and group only, so nobody can write the file.
        if (content == QLatin1String("read-only")) QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        if (content == QLatin1String("folder") || content == QLatin1String("owner")) {
            // Without root, 0555 takes away the folder's write bit. As root, 0755 still lets root
            // write, so Main is run as the other user, who is not the folder's owner.
            QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), asRoot ? 0755 : 0555) == 0);
            // In the folder case the file is handed to the other user, so only the folder stops
            // writing. In the owner case the file stays root's and cannot be written by that user.
            if (content == QLatin1String("folder") && asRoot)
                QVERIFY(::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0);
        }
        // Puts back the folder's write permission even when a check fails, so the folder can be
        // removed afterwards.
        const auto restore = qScopeGuard([&] { ::chmod(QFile::encodeName(folder.path()).constData(), 0700); });
        const QByteArray before = fileBytes(path);
        // The path of the -wal beside the file the link leads to; when there is no link the path
        // is empty.
        const QString targetWal = link ? QFileInfo(path).symLinkTarget() + QStringLiteral("-wal") : QString();
        const QByteArray walBefore = fileBytes(targetWal);
        // Only the write-ahead row has a -wal with changes, which confirms the setup is what the
        // row claims.
        QVERIFY(walBefore.isEmpty() == (content != QLatin1String("link to write-ahead")));
        const bool sample = name == QLatin1String("kobu120.mdb");
        // Two starts: the second shows that the first left nothing behind that changes the result.
        for (int start = 0; start < 2; ++start) {
            MsgBoxScript boxes;
            EndRecorder end;
            {
                // The switch lasts only while Main runs, so the checks that follow run as the
                // test's own user.
                const AnotherUser user(asRoot && (content == QLatin1String("folder") || content == QLatin1String("owner")));
                QVERIFY(end.runs(ZantivGlobals::Main));
            }
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().flags, 16);
            QCOMPARE(boxes.last().title, QStringLiteral("Zantiv Video Library - Database failure!"));
            QCOMPARE(boxes.last().text.split(QStringLiteral("\r\n")).mid(2, 5),
                     (QStringList{sample ? "The new Database of this version can not be used:"
                                         : "The Database can not be used:",
                                  QDir::toNativeSeparators(folder.file(name)), wrong, "",
                                  "Nothing has been changed."}));
            if (access)
                QCOMPARE(boxes.last().text.split(QStringLiteral("\r\n")).value(7),
                         link ? QStringLiteral("Put the file itself in the program folder in place of the link, then "
                                              "start the program again.")
                             : QStringLiteral("Make sure the program folder and the file can be written, then start "
                                              "the program again."));
            QVERIFY(shown.isEmpty());
            QCOMPARE(folder.files(), QStringList{name});
            QCOMPARE(fileBytes(path), before);
            if (link) QCOMPARE(fileBytes(targetWal), walBefore);
        }
    }

    // The folder the program runs from, whatever its name or length: its own database opens.
    void programFolderOfAnyName_data() {
        QTest::addColumn<QString>("subfolder");
        QTest::newRow("a backslash in its name") << "films\\2024";
        QString deep;
        // Each level is its index padded to 120 characters with 'd', plus a slash, so the six
        // levels add 726 characters to the folder's path.
        for (int i = 0; i < 6; ++i) deep += QStringLiteral("%1/").arg(i, 120, 10, QLatin1Char('d'));
        QTest::newRow("a path of some 750 characters") << deep;
    }
    void programFolderOfAnyName() {
        QFETCH(QString, subfolder);
        ProgramFolder folder;
        const QString programFolder = folder.file(subfolder);
        QVERIFY(QDir().mkpath(programFolder));
        // films/2024 is also created but holds no database, so reading the backslash as a
        // separator would not open one.
        QVERIFY(QDir().mkpath(folder.file(QStringLiteral("films/2024")))); // what a translated backslash names
        folder.writeSample(QStringLiteral("kobu.mdb"), 3);
        QVERIFY(QFile::rename(folder.file(QStringLiteral("kobu.mdb")), programFolder + QStringLiteral("/kobu.mdb")));
        // Points the program at the subfolder instead of the test folder itself.
        platform::App::setPath(programFolder);
        MsgBoxScript boxes;
        EndRecorder end;
        QVERIFY(!end.runs(ZantivGlobals::Main));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(shown, QStringList{QStringLiteral("frmFilmRef")});
    }

    void mixedCaseFileNamesAreFound() {
        ProgramFolder folder;
        // The database is written as Kobu.MDB, and Main still opens it and asks for the film
        // reference screen.
        folder.writeEmpty(QStringLiteral("Kobu.MDB"));
        MsgBoxScript boxes;
        EndRecorder end;
        QVERIFY(!end.runs(ZantivGlobals::Main));
        QCOMPARE(shown, QStringList{QStringLiteral("frmFilmRef")});
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
