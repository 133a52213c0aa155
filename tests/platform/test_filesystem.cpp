// The file-system object: each operation's success and failure, and the Windows path translation.
#include "failsync/failsync.h"
#include "platform/filesystem.h"
#include "platform/runtime.h"
#include "support/filesizelimit.h"
#include "support/runtimeerrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using platform::FileSystemObject;
using platform::nativePath;
using platform::Standing;
using testing::errorOf;

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}
void makeReadOnly(const QString& path) { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser); }

} // namespace

class FileSystemTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString p(const QString& name) const { return dir.filePath(name); }
    // The same path as the program builds it: folder, backslash, file name.
    QString win(const QString& name) const { return dir.path() + u'\\' + name; }

  private slots:
    void init() {
        QDir d(dir.path());
        for (const QString& e : d.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile::setPermissions(d.filePath(e), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            const QFileInfo info(d.filePath(e));
            if (info.isDir() && !info.isSymLink())
                QDir(d.filePath(e)).removeRecursively();
            else
                ::unlink(QFile::encodeName(d.filePath(e)).constData());
        }
    }

    void translation_data() {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backslashes") << "\\tmpdir\\kobu.mdb" << "/tmpdir/kobu.mdb";
        QTest::newRow("drive A") << "A:\\kobudb.qdz" << "/floppy/kobudb.qdz";
        QTest::newRow("drive a lower") << "a:\\kobudb.qdz" << "/floppy/kobudb.qdz";
        QTest::newRow("drive C folder") << "c:\\$dirzip$" << "/cdrive/$dirzip$";
        QTest::newRow("mixed separators") << "c:/one\\two" << "/cdrive/one/two";
    }
    void translation() {
        QFETCH(QString, windows);
        QFETCH(QString, expected);
        qputenv("KOBU_DRIVE_A", "/floppy");
        qputenv("KOBU_DRIVE_C", "/cdrive");
        QCOMPARE(nativePath(windows), expected);
        qunsetenv("KOBU_DRIVE_A");
        qunsetenv("KOBU_DRIVE_C");
    }

    // Drive C: defaults to a folder of the user's own in the user's cache folder, made readable by its
    // owner only, never to the temporary folder every user shares.
    void defaultDrives() {
        qunsetenv("KOBU_DRIVE_A");
        qunsetenv("KOBU_DRIVE_C");
        const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
        const auto restore = qScopeGuard([&] {
            if (cacheHome.isNull())
                qunsetenv("XDG_CACHE_HOME");
            else
                qputenv("XDG_CACHE_HOME", cacheHome);
        });
        qputenv("XDG_CACHE_HOME", QFile::encodeName(p(QStringLiteral("cache"))));
        QCOMPARE(nativePath(QStringLiteral("A:\\x")), QStringLiteral("/media/floppy0/x"));
        QCOMPARE(nativePath(QStringLiteral("C:\\x")), p(QStringLiteral("cache/kobu/x")));
        for (const QString& made : {p(QStringLiteral("cache")), p(QStringLiteral("cache/kobu"))})
            QCOMPARE(modeOf(made), 0700u);
    }

    void namesMatchWithoutRegardToCase() {
        writeFile(p(QStringLiteral("kobu.mdb")), "db");
        QDir().mkdir(p(QStringLiteral("Sub")));
        writeFile(p(QStringLiteral("Sub/Report.TXT")), "r");
        QCOMPARE(nativePath(win(QStringLiteral("Kobu.mdb"))), p(QStringLiteral("kobu.mdb")));
        QCOMPARE(nativePath(win(QStringLiteral("SUB\\report.txt"))), p(QStringLiteral("Sub/Report.TXT")));
        // A name that does not exist keeps its spelling (so new files get the name they were given).
        QCOMPARE(nativePath(win(QStringLiteral("New.mdb"))), p(QStringLiteral("New.mdb")));
        FileSystemObject fso;
        QVERIFY(fso.FileExists(win(QStringLiteral("KOBU.MDB"))));
    }

    void existence() {
        FileSystemObject fso;
        writeFile(p(QStringLiteral("f")), "x");
        QDir().mkdir(p(QStringLiteral("d")));
        QVERIFY(fso.FileExists(win(QStringLiteral("f"))));
        QVERIFY(!fso.FileExists(win(QStringLiteral("d"))));
        QVERIFY(!fso.FileExists(win(QStringLiteral("none"))));
        QVERIFY(fso.FolderExists(win(QStringLiteral("d"))));
        QVERIFY(!fso.FolderExists(win(QStringLiteral("f"))));
    }

    // A file replaced durably takes the other's name and contents; a step that fails says so, errno telling
    // why; a device that cannot sync at all counts as synced.
    void durableReplace() {
        writeFile(p(QStringLiteral("new")), "new contents");
        writeFile(p(QStringLiteral("old")), "old contents that are longer");
        QVERIFY(platform::replaceDurably(p(QStringLiteral("new")), p(QStringLiteral("old"))));
        QCOMPARE(readFile(p(QStringLiteral("old"))), QByteArray("new contents"));
        QVERIFY(!QFile::exists(p(QStringLiteral("new"))));
        QVERIFY(!platform::replaceDurably(p(QStringLiteral("new")), p(QStringLiteral("old"))));
        QCOMPARE(errno, ENOENT);
        QVERIFY(QDir().mkdir(p(QStringLiteral("folder"))));
        QVERIFY(!platform::replaceDurably(p(QStringLiteral("old")), p(QStringLiteral("folder"))));
        QCOMPARE(errno, EISDIR);
        QCOMPARE(readFile(p(QStringLiteral("old"))), QByteArray("new contents"));
        QVERIFY(platform::syncToDisk(dir.path()));
        QVERIFY(platform::syncToDisk(QStringLiteral("/dev/null"))); // fsync says EINVAL
        QVERIFY(!platform::syncToDisk(p(QStringLiteral("none"))));
    }

    // A replace whose folder sync alone fails, after the rename, is in place but not confirmed on the
    // disk: an outcome of its own, never a failure that left the target as it was.
    void replaceInPlaceButNotConfirmed() {
        using platform::Replace;
        writeFile(p(QStringLiteral("new")), "new contents");
        writeFile(p(QStringLiteral("old")), "old contents");
        const QByteArray folderOnly = "=" + QFile::encodeName(QDir(dir.path()).canonicalPath());
        kobuFailSync(1, folderOnly.constData());
        const platform::Replaced renamed = platform::replaceDurably(p(QStringLiteral("new")), p(QStringLiteral("old")));
        const platform::Replaced written = platform::writeDurably(
            p(QStringLiteral("old")), [](QFileDevice& out) { return out.write("written") == 7; });
        kobuFailSync(0, nullptr);
        QCOMPARE(int(renamed.outcome), int(Replace::Unconfirmed));
        QCOMPARE(int(written.outcome), int(Replace::Unconfirmed));
        QVERIFY(!renamed && !written); // as a truth value, done and on the disk only
        QCOMPARE(readFile(p(QStringLiteral("old"))), QByteArray("written"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old")});
    }

    // A file written over another takes, when asked, the other's owner and group (root, writing in a
    // user's folder, leaves the user's file the user's); otherwise it is the process's.
    void writtenFileKeepsTheOwnerItReplaces_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("the owner of the file replaced") << true;
        QTest::newRow("the process's") << false;
    }
    void writtenFileKeepsTheOwnerItReplaces() {
        QFETCH(bool, keep);
        if (::geteuid() != 0) QSKIP("only root can give a file to another account");
        const QString target = p(QStringLiteral("target"));
        writeFile(target, "the user's");
        QVERIFY(::chown(QFile::encodeName(target).constData(), 12345, 12346) == 0);
        QVERIFY(platform::writeDurably(target, [](QFileDevice& out) { return out.write("root's") == 6; }, 0640,
                                       keep ? platform::Owner::OfTarget : platform::Owner::Process));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        QCOMPARE(st.st_uid, keep ? uid_t(12345) : uid_t(0));
        QCOMPARE(st.st_gid, keep ? gid_t(12346) : gid_t(0));
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(readFile(target), QByteArray("root's"));
    }

    // A file written anew goes through a work file created afresh: a link standing at the work file's name
    // (or a file a killed run left there) is removed, never written through; a fill that fails leaves the
    // target as it was and no work file; the mode is the one asked for, whatever the umask.
    void durableWrite() {
        using platform::writeDurably;
        writeFile(p(QStringLiteral("other")), "the user's other file");
        writeFile(p(QStringLiteral("target")), "earlier");
        const QString work = platform::workFileOf(p(QStringLiteral("target")));
        QVERIFY(QFile::link(p(QStringLiteral("other")), work));
        const auto fill = [](const QByteArray& bytes) {
            return [bytes](QFileDevice& out) { return out.write(bytes) == bytes.size(); };
        };
        QVERIFY(writeDurably(p(QStringLiteral("target")), fill("later"), 0640));
        QCOMPARE(readFile(p(QStringLiteral("target"))), QByteArray("later"));
        QCOMPARE(readFile(p(QStringLiteral("other"))), QByteArray("the user's other file"));
        QVERIFY(!QFileInfo::exists(work));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(p(QStringLiteral("target"))).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));

        writeFile(work, "left by a killed run");
        QVERIFY(!writeDurably(p(QStringLiteral("target")), [](QFileDevice&) { errno = ENOSPC; return false; }));
        QCOMPARE(errno, ENOSPC);
        QCOMPARE(readFile(p(QStringLiteral("target"))), QByteArray("later"));
        QVERIFY(!QFileInfo::exists(work));
        // A target in a folder that does not exist fails at the creation.
        QVERIFY(!writeDurably(p(QStringLiteral("none/target")), fill("x")));
        QCOMPARE(errno, ENOENT);
    }

    void copyFile() {
        FileSystemObject fso;
        writeFile(p(QStringLiteral("a")), "first");
        writeFile(p(QStringLiteral("b")), "old contents that are longer");
        QCOMPARE(errorOf([&] { fso.CopyFile(win(QStringLiteral("a")), win(QStringLiteral("b")), true); }), 0);
        QCOMPARE(readFile(p(QStringLiteral("b"))), QByteArray("first"));
        QCOMPARE(readFile(p(QStringLiteral("a"))), QByteArray("first"));
        QCOMPARE(errorOf([&] { fso.CopyFile(win(QStringLiteral("missing")), win(QStringLiteral("c"))); }), 53);
        QVERIFY(!QFile::exists(p(QStringLiteral("c"))));
        QCOMPARE(errorOf([&] { fso.CopyFile(win(QStringLiteral("a")), win(QStringLiteral("b")), false); }), 58);
        makeReadOnly(p(QStringLiteral("b")));
        QCOMPARE(errorOf([&] { fso.CopyFile(win(QStringLiteral("a")), win(QStringLiteral("b")), true); }), 70);
        // A destination ending in a backslash is the folder the copy goes into, under the source's name.
        QDir().mkdir(p(QStringLiteral("sub")));
        QCOMPARE(errorOf([&] { fso.CopyFile(win(QStringLiteral("a")), win(QStringLiteral("sub")) + u'\\', true); }), 0);
        QCOMPARE(readFile(p(QStringLiteral("sub/a"))), QByteArray("first"));
    }

    // A copy that the disk refuses part way or at its sync fails with what the disk said, and leaves the
    // destination as it was and no work file beside it.
    void copyFileTheDiskRefuses_data() {
        QTest::addColumn<bool>("full"); // a disk full part way, else one that refuses to sync
        QTest::addColumn<int>("error");
        QTest::newRow("disk full") << true << 61;
        QTest::newRow("sync refused") << false << 57;
    }
    void copyFileTheDiskRefuses() {
        QFETCH(bool, full);
        QFETCH(int, error);
        writeFile(p(QStringLiteral("a")), QByteArray(200000, 'x'));
        writeFile(p(QStringLiteral("b")), "earlier");
        FileSystemObject fso;
        int raised = 0;
        {
            std::optional<testing::FileSizeLimit> limit;
            if (full) limit.emplace(65536);
            kobuFailSync(!full, nullptr);
            raised = errorOf([&] { fso.CopyFile(win(QStringLiteral("a")), win(QStringLiteral("b")), true); });
            kobuFailSync(0, nullptr);
        }
        QCOMPARE(raised, error);
        QCOMPARE(readFile(p(QStringLiteral("b"))), QByteArray("earlier"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void deleteFile() {
        FileSystemObject fso;
        writeFile(p(QStringLiteral("a")), "x");
        QCOMPARE(errorOf([&] { fso.DeleteFile(win(QStringLiteral("a"))); }), 0);
        QVERIFY(!QFile::exists(p(QStringLiteral("a"))));
        QCOMPARE(errorOf([&] { fso.DeleteFile(win(QStringLiteral("a"))); }), 53);
        writeFile(p(QStringLiteral("ro")), "x");
        makeReadOnly(p(QStringLiteral("ro")));
        QCOMPARE(errorOf([&] { fso.DeleteFile(win(QStringLiteral("ro")), false); }), 70);
        QVERIFY(QFile::exists(p(QStringLiteral("ro"))));
        QCOMPARE(errorOf([&] { fso.DeleteFile(win(QStringLiteral("ro")), true); }), 0);
        QVERIFY(!QFile::exists(p(QStringLiteral("ro"))));
    }

    void moveFile() {
        FileSystemObject fso;
        writeFile(p(QStringLiteral("kobu.mdb")), "old");
        QCOMPARE(errorOf([&] { fso.MoveFile(win(QStringLiteral("kobu.mdb")), win(QStringLiteral("kobuo.mdb"))); }), 0);
        QVERIFY(!QFile::exists(p(QStringLiteral("kobu.mdb"))));
        QCOMPARE(readFile(p(QStringLiteral("kobuo.mdb"))), QByteArray("old"));
        writeFile(p(QStringLiteral("other")), "new");
        QCOMPARE(errorOf([&] { fso.MoveFile(win(QStringLiteral("other")), win(QStringLiteral("kobuo.mdb"))); }), 58);
        QCOMPARE(readFile(p(QStringLiteral("kobuo.mdb"))), QByteArray("old"));
        QCOMPARE(errorOf([&] { fso.MoveFile(win(QStringLiteral("missing")), win(QStringLiteral("x"))); }), 53);
        // A link in the destination's place stands there too, even one that leads nowhere.
        QVERIFY(QFile::link(p(QStringLiteral("nowhere")), p(QStringLiteral("link.mdb"))));
        QCOMPARE(errorOf([&] { fso.MoveFile(win(QStringLiteral("other")), win(QStringLiteral("link.mdb"))); }), 58);
        QVERIFY(QFileInfo(p(QStringLiteral("link.mdb"))).isSymLink());
        QVERIFY(QFile::exists(p(QStringLiteral("other"))));
    }

    // The folder the program runs from is a path of this machine: a "\\" in one of its names stays as it is,
    // and only what follows it is translated; another path with the same letters is translated as before.
    void programFolderIsKeptAsItIs() {
        const QString folder = p(QStringLiteral("films\\2024"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(p(QStringLiteral("films/2024"))));
        writeFile(folder + QStringLiteral("/kobu.mdb"), "mine");
        platform::App::setPath(folder);
        const auto restore = qScopeGuard([] { platform::App::setPath(QString()); });
        QCOMPARE(nativePath(folder + QStringLiteral("\\KOBU.MDB")), folder + QStringLiteral("/kobu.mdb"));
        QCOMPARE(nativePath(folder), folder);
        QVERIFY(FileSystemObject().FileExists(platform::App::Path() + QStringLiteral("\\kobu.mdb")));
        QCOMPARE(nativePath(p(QStringLiteral("films\\2025\\x"))), p(QStringLiteral("films/2025/x")));
    }

    void folders() {
        FileSystemObject fso;
        const QString folder = win(QStringLiteral("$dirzip$"));
        QCOMPARE(errorOf([&] { fso.CreateFolder(folder); }), 0);
        QVERIFY(fso.FolderExists(folder));
        QCOMPARE(modeOf(p(QStringLiteral("$dirzip$"))), 0700u);
        QCOMPARE(errorOf([&] { fso.CreateFolder(folder); }), 58);
        QCOMPARE(errorOf([&] { fso.CreateFolder(win(QStringLiteral("no\\such\\parent"))); }), 76);
        writeFile(p(QStringLiteral("$dirzip$/kobu.mdb")), "x");
        QCOMPARE(errorOf([&] { fso.DeleteFolder(folder); }), 0);
        QVERIFY(!fso.FolderExists(folder));
        QCOMPARE(errorOf([&] { fso.DeleteFolder(folder); }), 76);
        // Without force a read-only file inside stops the removal before anything is deleted.
        fso.CreateFolder(folder);
        writeFile(p(QStringLiteral("$dirzip$/a")), "x");
        writeFile(p(QStringLiteral("$dirzip$/ro")), "x");
        makeReadOnly(p(QStringLiteral("$dirzip$/ro")));
        QCOMPARE(errorOf([&] { fso.DeleteFolder(folder, false); }), 70);
        QVERIFY(QFile::exists(p(QStringLiteral("$dirzip$/a"))));
        QCOMPARE(errorOf([&] { fso.DeleteFolder(folder, true); }), 0);
        QVERIFY(!fso.FolderExists(folder));
    }

    // A symbolic link in the folder's place is refused with nothing removed; links inside are removed as
    // links, and what they point to stays.
    void deleteFolderNeverFollowsLinks() {
        FileSystemObject fso;
        QDir().mkpath(p(QStringLiteral("elsewhere/sub")));
        writeFile(p(QStringLiteral("elsewhere/a")), "a");
        writeFile(p(QStringLiteral("elsewhere/sub/b")), "b");
        const QString folder = win(QStringLiteral("$dirzip$"));
        QVERIFY(QFile::link(p(QStringLiteral("elsewhere")), p(QStringLiteral("$dirzip$"))));
        QCOMPARE(errorOf([&] { fso.DeleteFolder(folder, true); }), 70);
        QVERIFY(QFileInfo(p(QStringLiteral("$dirzip$"))).isSymLink());
        QCOMPARE(readFile(p(QStringLiteral("elsewhere/a"))), QByteArray("a"));

        QFile::remove(p(QStringLiteral("$dirzip$")));
        fso.CreateFolder(folder);
        QVERIFY(QFile::link(p(QStringLiteral("elsewhere")), p(QStringLiteral("$dirzip$/folder"))));
        QVERIFY(QFile::link(p(QStringLiteral("elsewhere/a")), p(QStringLiteral("$dirzip$/file"))));
        makeReadOnly(p(QStringLiteral("elsewhere/sub/b"))); // not inside: no reason to refuse
        QCOMPARE(errorOf([&] { fso.DeleteFolder(folder, false); }), 0);
        QVERIFY(!QFileInfo::exists(p(QStringLiteral("$dirzip$"))));
        QCOMPARE(readFile(p(QStringLiteral("elsewhere/a"))), QByteArray("a"));
        QCOMPARE(readFile(p(QStringLiteral("elsewhere/sub/b"))), QByteArray("b"));
    }

    void standing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        QTest::newRow("nothing") << "nothing" << int(Standing::Nothing);
        QTest::newRow("own folder") << "folder" << int(Standing::Own);
        QTest::newRow("own file") << "file" << int(Standing::Own);
        QTest::newRow("link to an own folder") << "link" << int(Standing::SymbolicLink);
        QTest::newRow("link to nothing") << "dangling" << int(Standing::SymbolicLink);
        QTest::newRow("another user's folder") << "foreign" << int(Standing::OtherUser);
    }
    void standing() {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        const QString entry = p(QStringLiteral("Entry"));
        QDir().mkdir(p(QStringLiteral("target")));
        if (kind == QLatin1String("folder") || kind == QLatin1String("foreign")) QDir().mkdir(entry);
        if (kind == QLatin1String("file")) writeFile(entry, "x");
        if (kind == QLatin1String("link")) QVERIFY(QFile::link(p(QStringLiteral("target")), entry));
        if (kind == QLatin1String("dangling"))
            QCOMPARE(::symlink(QFile::encodeName(p(QStringLiteral("none"))).constData(),
                               QFile::encodeName(entry).constData()),
                     0);
        if (kind == QLatin1String("foreign")) {
            if (::geteuid() != 0) QSKIP("only root can give a folder to another user");
            QCOMPARE(::chown(QFile::encodeName(entry).constData(), 65534, 65534), 0);
        }
        QCOMPARE(int(platform::standingOf(win(QStringLiteral("ENTRY")))), expected);
    }
};

QTEST_GUILESS_MAIN(FileSystemTest)
#include "test_filesystem.moc"
