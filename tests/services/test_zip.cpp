// The zip and unzip components on their own: a plain archive that Info-ZIP accepts, an archive spanning
// 1.44 MB disks that Info-ZIP joins and that is read back disk by disk, and the archives the unzip
// component refuses.
#include "platform/zip.h"
#include "support/filesizelimit.h"
#include "support/floppy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <optional>
#include <sys/stat.h>

using namespace testing;
using namespace platform::zip;

namespace {

constexpr std::int64_t kFloppy = 1457664; // the room of a formatted 1.44 MB disk

QByteArray hashOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A file of `size` bytes: half random (incompressible), half repeated text.
void writeFile(const QString& path, int size) {
    QByteArray data(size, 'x');
    QRandomGenerator rng(7);
    for (int i = 0; i < size / 2; i += 4) {
        const quint32 v = rng.generate();
        memcpy(data.data() + i, &v, 4);
    }
    for (int i = size / 2; i < size; ++i) data[i] = "kobu video library "[i % 19];
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QString run(const QString& program, const QStringList& args, const QString& folder, int* code = nullptr) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    if (code) *code = p.exitCode();
    return QString::fromLocal8Bit(p.readAll());
}

} // namespace

class ZipTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FloppyDrive> drive;
    QObject owner;

    int backup(ZipControl& zip, const QString& file) {
        zip.set(1, QStringLiteral("A:\\kobudb.qdz"));
        zip.set(2, file);
        zip.set(23, true);
        zip.set(40, std::int16_t(4));
        return zip.get(40).toInt();
    }
    int restore(UnzipControl& unzip, const QString& folder) {
        unzip.set(1, QStringLiteral("a:\\kobudb.qdz"));
        unzip.set(34, std::int16_t(1));
        if (unzip.get(24).toInt() != 0) return unzip.get(24).toInt();
        unzip.set(4, folder);
        unzip.set(2, QStringLiteral("kobu.mdb"));
        unzip.set(34, std::int16_t(8));
        return unzip.get(24).toInt();
    }

    // The stored disks, renamed .z01, .z02, ... and .zip, are joined by Info-ZIP into an archive it finds
    // sound.
    void joinsWithInfoZip(int disks) {
        const QString join = drive->c() + QStringLiteral("/join");
        QDir(join).removeRecursively();
        QDir().mkpath(join);
        for (int i = 1; i < disks; ++i)
            QVERIFY(QFile::copy(drive->disk(i), join + QStringLiteral("/kobudb.z%1").arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(QFile::copy(drive->disk(disks), join + QStringLiteral("/kobudb.zip")));
        int code = -1;
        const QString joined = run(QStringLiteral("zip"),
                                   {QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("--out"),
                                    QStringLiteral("joined.zip"), QStringLiteral("kobudb.zip")},
                                   join, &code);
        QVERIFY2(code == 0, qPrintable(joined));
        const QString tested =
            run(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("joined.zip")}, join, &code);
        QVERIFY2(code == 0 && tested.contains(QLatin1String("No errors")), qPrintable(tested));
    }

    // A file of about 3.2 MB compressed backed up onto 1.44 MB disks: two full disks and a third, all
    // taken out of the drive. Returns the file.
    QString backUpThreeDisks() { return backUpDisks(6500000); }
    // The same with a file of `size` bytes, its compressed half spread over as many disks as it needs.
    QString backUpDisks(int size) {
        const QString source = drive->c() + QStringLiteral("/kobu.mdb");
        writeFile(source, size);
        ZipControl zip(&owner);
        zip.setMediumCapacity(kFloppy);
        drive->serve(&zip, true);
        backup(zip, QStringLiteral("c:\\kobu.mdb"));
        drive->takeOutLast();
        return source;
    }

    // Read back disk by disk, disk 1 in the drive at first: the member comes back as `source` was.
    void restoresFromDisk1(const QString& source) {
        drive->clear();
        drive->insert(1);
        UnzipControl unzip(&owner);
        drive->serve(&unzip, false);
        const QString out = drive->c() + QStringLiteral("/out");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        QCOMPARE(restore(unzip, QStringLiteral("c:\\out")), 0);
        QCOMPARE(hashOf(out + QStringLiteral("/kobu.mdb")), hashOf(source));
    }

  private slots:
    void init() { drive = std::make_unique<FloppyDrive>(); }
    void cleanup() { drive.reset(); }

    void plainArchiveAcceptedByInfoZip() {
        const QString source = drive->c() + QStringLiteral("/kobu.mdb");
        writeFile(source, 300000);
        ZipControl zip(&owner);
        drive->serve(&zip, true);
        QList<std::int32_t> step, whole;
        connect(&zip, &Component::Event9, &zip, [&](QString&, std::int32_t& p, std::int32_t&) { step << p; });
        connect(&zip, &Component::Event10, &zip, [&](QString&, std::int32_t& p, std::int32_t&) { whole << p; });
        backup(zip, QStringLiteral("c:\\kobu.mdb"));
        QCOMPARE(drive->calls().size(), 0);
        QVERIFY(!whole.isEmpty());
        QCOMPARE(whole.last(), 100);
        QVERIFY(std::is_sorted(whole.begin(), whole.end()));
        QFile f(drive->archive());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(4), QByteArray("PK\x03\x04", 4)); // not spanned: no spanning signature

        int code = -1;
        const QString tested = run(QStringLiteral("unzip"), {QStringLiteral("-t"), drive->archive()}, drive->a(), &code);
        QVERIFY2(code == 0, qPrintable(tested));
        QVERIFY(tested.contains(QLatin1String("testing: kobu.mdb")));
        const QString listed = run(QStringLiteral("zipinfo"), {drive->archive()}, drive->a(), &code);
        QVERIFY2(code == 0, qPrintable(listed));
        QVERIFY(listed.contains(QLatin1String("1 file")));
        QVERIFY(listed.contains(QLatin1String(" kobu.mdb")));

        UnzipControl unzip(&owner);
        QDir().mkpath(drive->c() + QStringLiteral("/out"));
        QCOMPARE(restore(unzip, QStringLiteral("c:\\out")), 0);
        QCOMPARE(hashOf(drive->c() + QStringLiteral("/out/kobu.mdb")), hashOf(source));
    }

    void spannedArchiveJoinedByInfoZipAndRestored() {
        const QString source = backUpThreeDisks();
        QCOMPARE(drive->disks(), 3);
        QCOMPARE(drive->calls().size(), 2); // "insert disk 2", "insert disk 3"
        QCOMPARE(drive->calls()[0].title, QStringLiteral("Zip"));
        QVERIFY(drive->calls()[0].text.contains(QLatin1String("insert disk 2")));
        for (int i = 1; i <= 2; ++i) QCOMPARE(QFileInfo(drive->disk(i)).size(), kFloppy);
        QFile first(drive->disk(1));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.read(4), QByteArray("PK\x07\x08", 4));

        joinsWithInfoZip(3);
        // Read back disk by disk: the drive holds disk 1 at first, so the component asks for the last.
        restoresFromDisk1(source);
        QStringList asked;
        for (const auto& c : drive->calls()) asked << c.text.section(QLatin1String("\r\n"), -1);
        QCOMPARE(asked, (QStringList{QStringLiteral("Insert the LAST disk of the backup in drive A: and click OK."),
                                     QStringLiteral("Insert disk 1 of 3 of the backup in drive A: and click OK."),
                                     QStringLiteral("Insert disk 2 of 3 of the backup in drive A: and click OK."),
                                     QStringLiteral("Insert disk 3 of 3 of the backup in drive A: and click OK.")}));
    }

    // A medium that takes less than the room it reports is full at what it took: its segment ends there
    // and the next disk is asked for, as when the reported room runs out. The archive laid out for one
    // disk is laid out again as a set, and closing headers that do not fit go whole onto the next disk.
    // `limit`: the bytes a medium takes ("whole-10": ten less than the whole archive; "half": half the
    // spanned archive less ten, so that the second disk fills inside the closing headers).
    void mediumFillsEarly_data() {
        QTest::addColumn<qint64>("reported"); // the room a medium says it has (0: the folder's free space)
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("disks");
        QTest::newRow("room for all reported") << qint64(0) << "1200000" << 3;
        QTest::newRow("a floppy reported, less taken") << qint64(kFloppy) << "1300000" << 3;
        QTest::newRow("full inside the closing headers") << qint64(0) << "whole-10" << 2;
        QTest::newRow("second disk full inside the closing headers") << qint64(0) << "half" << 3;
        // A 1.44 MB ext2 floppy takes 1392640 bytes: 85 times 16 KiB, which Info-ZIP reads a segment in.
        QTest::newRow("disks of whole 16 KiB") << qint64(0) << "1392640" << 3;
    }
    void mediumFillsEarly() {
        QFETCH(qint64, reported);
        QFETCH(QString, limit);
        QFETCH(int, disks);
        const QString source = drive->c() + QStringLiteral("/kobu.mdb");
        writeFile(source, 6500000);
        ZipControl zip(&owner);
        drive->serve(&zip, true);
        backup(zip, QStringLiteral("c:\\kobu.mdb"));
        const qint64 whole = QFileInfo(drive->archive()).size(); // the archive on one medium, unspanned
        QVERIFY(QFile::remove(drive->archive()));
        const qint64 taken = limit == QLatin1String("whole-10") ? whole - 10
                             : limit == QLatin1String("half")   ? (whole + 4) / 2 - 10
                                                                : limit.toLongLong();

        zip.setMediumCapacity(reported);
        zip.setMediumLimit(taken);
        QList<int> ids;
        connect(&zip, &Component::Event11, &zip,
                [&](std::int32_t& id, std::int32_t&, std::int32_t&, std::int32_t&, QString&, QString&, std::int32_t&) {
                    ids << id;
                });
        backup(zip, QStringLiteral("c:\\kobu.mdb"));
        drive->takeOutLast();
        QCOMPARE(drive->disks(), disks);
        QCOMPARE(ids, QList<int>(disks - 1, 1)); // "insert the next disk", and nothing else
        QCOMPARE(QDir(drive->a()).entryList(QDir::Files | QDir::Hidden), QStringList());
        for (int i = 1; i <= disks; ++i) QVERIFY(QFileInfo(drive->disk(i)).size() <= taken);
        QFile first(drive->disk(1));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.read(4), QByteArray("PK\x07\x08", 4));
        joinsWithInfoZip(disks);
        restoresFromDisk1(source);
    }

    // A disk that was not changed is not written over; a medium request answered Cancel stops the
    // backup with the cancel message, and takes back the part of the abandoned set from the blank disk
    // still in the drive.
    void unchangedDiskAskedAgainAndCancel() {
        const QString source = drive->c() + QStringLiteral("/kobu.mdb");
        writeFile(source, 3500000);
        ZipControl zip(&owner);
        zip.setMediumCapacity(kFloppy);
        QList<int> ids;
        connect(&zip, &Component::Event11, &zip,
                [&](std::int32_t& id, std::int32_t&, std::int32_t&, std::int32_t&, QString&, QString&, std::int32_t&) {
                    ids << id;
                });
        int asked = 0;
        platform::setMsgBoxResponder([&](const platform::MsgBoxCall& call) {
            if (call.flags != 49) return 1;
            return ++asked < 2 ? int(platform::vbOK) : int(platform::vbCancel); // OK without changing, then Cancel
        });
        backup(zip, QStringLiteral("c:\\kobu.mdb"));
        QCOMPARE(ids, (QList<int>{1, 1, 6}));
        QCOMPARE(QDir(drive->a()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Disk 1 of the backup put back in the drive when disk 3 is asked for is refused, not written over,
    // though its file is not the one written (a FAT disk mounted again numbers its files anew); a blank
    // disk given then completes a set that joins and restores.
    void earlierDiskOfTheSetGivenAgain() {
        const QString source = drive->c() + QStringLiteral("/kobu.mdb");
        writeFile(source, 6500000);
        ZipControl zip(&owner);
        zip.setMediumCapacity(kFloppy);
        QStringList asked, told;
        platform::setMsgBoxResponder([&](const platform::MsgBoxCall& call) {
            (call.flags == 49 ? asked : told) << call.text;
            if (call.flags != 49) return int(platform::vbOK);
            if (asked.size() == 1) {
                drive->takeOutLast(); // disk 1 out, a blank disk in
            } else if (asked.size() == 2) {
                drive->takeOutLast(); // disk 2 out, disk 1 back in
                drive->insert(1);
            } else {
                QFile::remove(drive->archive()); // disk 1 out again, a blank disk in
            }
            return int(platform::vbOK);
        });
        backup(zip, QStringLiteral("c:\\kobu.mdb"));
        QCOMPARE(told, QStringList());
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[2], QStringLiteral("The disk in drive A: is disk 1 of the backup.\r\nInsert disk 3 and click OK."));
        drive->takeOutLast();
        QCOMPARE(drive->disks(), 3);
        joinsWithInfoZip(3);
        restoresFromDisk1(source);
    }

    // Read back from disk 1 of a set of three or four, the program's own or one that Info-ZIP split: no
    // file of the medium is open while a disk is asked for, and a disk of the wrong number is refused at
    // once and asked for again.
    void restoreAsksForEachDisk_data() {
        QTest::addColumn<bool>("infoZip"); // the set split by Info-ZIP's zip -s
        QTest::addColumn<int>("disks");
        QTest::addColumn<int>("asked");  // the request answered with a wrong disk (0: the LAST one)
        QTest::addColumn<int>("given");  // the wrong disk given
        QTest::addColumn<QList<int>>("requests"); // the disks asked for (0: the LAST one), a wrong one negative
        QTest::newRow("disk 3 for disk 2") << false << 3 << 2 << 3 << QList<int>{0, 1, 2, -2, 3};
        QTest::newRow("disk 1 again for disk 2") << false << 3 << 2 << 1 << QList<int>{0, 1, 2, -2, 3};
        QTest::newRow("disk 3 for disk 1") << false << 3 << 1 << 3 << QList<int>{0, 1, -1, 2, 3};
        QTest::newRow("disk 2 for the last one") << false << 3 << 0 << 2 << QList<int>{0, 0, 1, 2, 3};
        QTest::newRow("4 disks, disk 3 for disk 2") << false << 4 << 2 << 3 << QList<int>{0, 1, 2, -2, 3, 4};
        QTest::newRow("Info-ZIP, 4 disks, disk 3 for disk 2") << true << 4 << 2 << 3 << QList<int>{0, 1, 2, -2, 3, 4};
    }
    void restoreAsksForEachDisk() {
        QFETCH(bool, infoZip);
        QFETCH(int, disks);
        QFETCH(int, asked);
        QFETCH(int, given);
        QFETCH(QList<int>, requests);
        const int size = disks == 3 ? 6500000 : 10000000;
        QString source;
        if (infoZip) {
            // Info-ZIP's segments kobudb.z01, ... and kobudb.zip, one to a disk.
            const QString split = drive->c() + QStringLiteral("/split");
            QVERIFY(QDir().mkpath(split));
            source = split + QStringLiteral("/kobu.mdb");
            writeFile(source, size);
            int code = -1;
            const QString made = run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-s"), QStringLiteral("1400k"),
                                                             QStringLiteral("kobudb.zip"), QStringLiteral("kobu.mdb")},
                                     split, &code);
            QVERIFY2(code == 0, qPrintable(made));
            for (int i = 1; i <= disks; ++i) {
                const QString segment = i < disks ? QStringLiteral("/kobudb.z%1").arg(i, 2, 10, QLatin1Char('0'))
                                                  : QStringLiteral("/kobudb.zip");
                QVERIFY(QFile::copy(split + segment, drive->archive()));
                drive->takeOutLast();
            }
        } else {
            source = backUpDisks(size);
        }
        QCOMPARE(drive->disks(), disks);
        const QString last = QStringLiteral("Insert the LAST disk of the backup in drive A: and click OK.");
        const QString disk = QStringLiteral("Insert disk %1 of %2 of the backup in drive A: and click OK.");
        const QString wrong = QStringLiteral("Insert disk %1 of %2 and click OK.");
        QStringList expected;
        for (int number : requests)
            expected << (number == 0 ? last : number > 0 ? disk.arg(number).arg(disks) : wrong.arg(-number).arg(disks));

        drive->insert(1);
        UnzipControl unzip(&owner);
        QStringList seen;
        QStringList open; // files of the medium open while a disk was asked for
        bool wrongGiven = false;
        platform::setMsgBoxResponder([&](const platform::MsgBoxCall& call) {
            if (call.flags != 49) return int(platform::vbOK);
            seen << call.text.section(QLatin1String("\r\n"), -1);
            for (const QFileInfo& fd :
                 QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden))
                if (fd.symLinkTarget().startsWith(drive->a())) open << fd.symLinkTarget();
            const int number = unzip.requestedMedium();
            drive->insert(!wrongGiven && number == asked ? given : number == 0 ? disks : number);
            wrongGiven = wrongGiven || number == asked;
            return int(platform::vbOK);
        });
        const QString out = drive->c() + QStringLiteral("/out");
        QDir().mkpath(out);
        QCOMPARE(restore(unzip, QStringLiteral("c:\\out")), 0);
        QCOMPARE(seen, expected);
        QCOMPARE(open, QStringList());
        QCOMPARE(hashOf(out + QStringLiteral("/kobu.mdb")), hashOf(source));
    }

    // The zip component's failures, each under its own message id; the medium is left as it was.
    void zipFailures_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("expected");
        QTest::newRow("a pipe at the archive's name") << "fifo" << 11;
        QTest::newRow("a folder at the archive's name") << "folder" << 11;
        QTest::newRow("too large for one disk, spanning not allowed") << "nospan" << 10;
        QTest::newRow("no room beside the file to compress it") << "noroom" << 7;
    }
    void zipFailures() {
        QFETCH(QString, setup);
        QFETCH(int, expected);
        const QString source = drive->c() + QStringLiteral("/kobu.mdb");
        writeFile(source, 200000);
        const QByteArray archive = QFile::encodeName(drive->archive());
        if (setup == QLatin1String("fifo")) QCOMPARE(::mkfifo(archive.constData(), 0600), 0);
        if (setup == QLatin1String("folder")) QVERIFY(QDir().mkdir(drive->archive()));
        ZipControl zip(&owner);
        if (setup == QLatin1String("nospan")) zip.setMediumCapacity(50000);
        QList<int> ids;
        connect(&zip, &Component::Event11, &zip,
                [&](std::int32_t& id, std::int32_t&, std::int32_t&, std::int32_t&, QString&, QString&, std::int32_t&) {
                    ids << id;
                });
        drive->serve(&zip, true);
        {
            std::optional<FileSizeLimit> room;
            if (setup == QLatin1String("noroom")) room.emplace(1000);
            zip.set(1, QStringLiteral("A:\\kobudb.qdz"));
            zip.set(2, QStringLiteral("c:\\kobu.mdb"));
            zip.set(23, setup != QLatin1String("nospan"));
            zip.set(40, std::int16_t(4));
        }
        QCOMPARE(ids, QList<int>{expected});
        QCOMPARE(drive->calls().size(), 1);
        QCOMPARE(drive->calls()[0].flags, 16);
        QCOMPARE(QDir(drive->a()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 setup == QLatin1String("fifo") ? QStringList{QStringLiteral("kobudb.qdz")} : QStringList());
        const QFileInfo left(drive->archive()); // the pipe and the folder stand as they were
        QCOMPARE(left.isDir(), setup == QLatin1String("folder"));
        QCOMPARE(left.exists() && !left.isFile() && !left.isDir(), setup == QLatin1String("fifo"));
        QCOMPARE(QDir(drive->c()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kobu.mdb")});
    }

    void failures_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("expected");
        QTest::newRow("no disk in the drive") << "nodrive" << 2;
        QTest::newRow("no backup on the disk") << "noarchive" << 3;
        QTest::newRow("not a zip archive") << "garbage" << 4;
        QTest::newRow("damaged data") << "crc" << 4;
        QTest::newRow("member with ../") << "dotdot" << 10;
        QTest::newRow("member with an absolute path") << "absolute" << 10;
        QTest::newRow("no kobu.mdb in the archive") << "other" << 11;
        QTest::newRow("member above 2 GiB") << "huge" << 12;
    }
    void failures() {
        QFETCH(QString, setup);
        QFETCH(int, expected);
        const QByteArray content(100000, 'k');
        const QString archive = drive->archive();
        if (setup == QLatin1String("nodrive")) QDir(drive->a()).removeRecursively();
        if (setup == QLatin1String("garbage")) {
            QFile f(archive);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(5000, 'g'));
        }
        if (setup == QLatin1String("dotdot")) writeZip(archive, {{"../kobu.mdb", content}, {"kobu.mdb", content}});
        if (setup == QLatin1String("absolute")) writeZip(archive, {{"/tmp/kobu.mdb", content}});
        if (setup == QLatin1String("other")) writeZip(archive, {{"other.mdb", content}});
        if (setup == QLatin1String("crc") || setup == QLatin1String("huge")) {
            writeZip(archive, {{"kobu.mdb", content}});
            damageArchive(archive, setup == QLatin1String("crc") ? Damage::Crc : Damage::HugeSize);
        }
        UnzipControl unzip(&owner);
        QList<int> ids;
        connect(&unzip, &Component::Event11, &unzip,
                [&](std::int32_t& id, std::int32_t&, std::int32_t&, std::int32_t&, QString&, QString&, std::int32_t&) {
                    ids << id;
                });
        drive->serve(&unzip, false);
        QDir().mkpath(drive->c() + QStringLiteral("/out"));
        QCOMPARE(restore(unzip, QStringLiteral("c:\\out")), expected);
        QCOMPARE(ids, QList<int>{expected});
        QCOMPARE(drive->calls().size(), 1);
        QCOMPARE(drive->calls()[0].flags, 16);
        QCOMPARE(QDir(drive->c() + QStringLiteral("/out")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList());
        QVERIFY(!QFile::exists(drive->c() + QStringLiteral("/kobu.mdb")));
    }
};

QTEST_MAIN(ZipTest)
#include "test_zip.moc"
