// The folder lock: one holder at a time, whichever process asks, and no lock left behind by a process
// that has ended.
#include "platform/folderlock.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class TestFolderLock : public QObject {
    Q_OBJECT

    // Asks for the lock from another process (the system's flock tool), without waiting: kGot when it got
    // it, kRefused when the lock is held, anything else when the tool did not run as asked.
    static constexpr int kGot = 0;
    static constexpr int kRefused = 42;
    static int otherProcessLocks(const QString& folder) {
        QProcess flock;
        flock.start(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-E"), QString::number(kRefused),
                                              folder, QStringLiteral("true")});
        if (!flock.waitForFinished() || flock.exitStatus() != QProcess::NormalExit) return -1;
        return flock.exitCode();
    }

  private slots:
    void oneHolderAtATime() {
        QTemporaryDir dir;
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        {
            FolderLock first;
            QCOMPARE(first.lock(dir.path()), FolderLock::Result::Locked);
            QCOMPARE(first.lock(dir.path() + QStringLiteral("/.")), FolderLock::Result::Locked); // already its own
            FolderLock second;
            QCOMPARE(second.lock(dir.path()), FolderLock::Result::HeldElsewhere);
            QCOMPARE(otherProcessLocks(dir.path()), kRefused);
        }
        QCOMPARE(otherProcessLocks(dir.path()), kGot);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

        FolderLock missing;
        QCOMPARE(missing.lock(dir.filePath(QStringLiteral("no such folder"))), FolderLock::Result::Unavailable);
    }

    // A lock held by another process stops this one; once that process has ended, however it ended,
    // the folder is free again.
    void lockDiesWithItsProcess() {
        QTemporaryDir dir;
        QProcess holder;
        // -o: only the flock process itself holds the lock, not the command it runs.
        holder.start(QStringLiteral("flock"),
                     {QStringLiteral("-o"), dir.path(), QStringLiteral("-c"), QStringLiteral("echo locked; cat")});
        QVERIFY(holder.waitForReadyRead());
        QCOMPARE(holder.readAll(), QByteArray("locked\n"));
        FolderLock lock;
        QCOMPARE(lock.lock(dir.path()), FolderLock::Result::HeldElsewhere);
        holder.kill(); // killed: it releases nothing itself
        QVERIFY(holder.waitForFinished());
        holder.closeWriteChannel();
        QCOMPARE(lock.lock(dir.path()), FolderLock::Result::Locked);
    }
};

QTEST_GUILESS_MAIN(TestFolderLock)
#include "test_folderlock.moc"
