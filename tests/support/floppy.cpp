/*
 * Simulates floppy drives for backup and restore tests: folders a and c stand for the drives and
 * store holds removed disks, each as diskN (the archive) plus diskN.files (any other files).
 * Environment variables point the program at these folders for the fixture's life. serve installs
 * a message-box responder that, at a medium prompt, moves the drive's contents into the store when
 * backing up or copies the requested disk in when restoring. writeZip and damageArchive build and
 * corrupt zip archives for archive tests.
 */
#include "support/floppy.h"

#include "platform/zip.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QTest>

#include <zip.h>

namespace testing {

namespace {
// The exact message-box flags that mark a medium prompt; serve and callsExceptMedia compare whole
// flags for equality with it.
constexpr int kMediumFlags = 49;
}

FloppyDrive::FloppyDrive() : FloppyDrive(QString()) {}

// Without a root, the fixture's own temporary folder is used.
FloppyDrive::FloppyDrive(const QString& root) : root_(root.isEmpty() ? dir_.path() : root) {
    QDir(root_).mkpath(QStringLiteral("a"));
    QDir(root_).mkpath(QStringLiteral("c"));
    QDir(root_).mkpath(QStringLiteral("store"));
    qputenv("KOBU_DRIVE_A", QFile::encodeName(a()));
    qputenv("KOBU_DRIVE_C", QFile::encodeName(c()));
    // Any state the program keeps under the XDG state folder then lands inside the root.
    qputenv("XDG_STATE_HOME", QFile::encodeName(root_ + QStringLiteral("/state")));
}

FloppyDrive::~FloppyDrive() {
    // Cleared because serve's responder captures this.
    platform::setMsgBoxResponder({});
    qunsetenv("KOBU_DRIVE_A");
    qunsetenv("KOBU_DRIVE_C");
    qunsetenv("XDG_STATE_HOME");
}

QString FloppyDrive::disk(int number) const {
    // For example, disk(2) gives root/store/disk2.
    return root_ + QStringLiteral("/store/disk%1").arg(number);
}

int FloppyDrive::stored() const {
    int n = 0;
    while (QFileInfo::exists(disk(n + 1)) || QFileInfo::exists(disk(n + 1) + QStringLiteral(".files"))) ++n;
    return n;
}

QStringList FloppyDrive::keptCopies() const {
    return QDir(platform::zip::keptCopiesFolder()).entryList({QStringLiteral("kobudb-earlier*")}, QDir::Files | QDir::Dirs);
}

namespace {
// The names of the files in a folder, sorted, a backup's marker given as kMarker.
QStringList namesIn(const QString& folder, const QString& archive = {}) {
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        names << (QRegularExpression(QStringLiteral("^kobudb\\.qdz\\..+-[0-9]+\\.mark$")).match(name).hasMatch()
                      ? FloppyDrive::kMarker
                      : name);
    // A stored archive lives beside the files folder, so it is added under its name in the drive.
    if (!archive.isEmpty() && QFileInfo::exists(archive)) names << QStringLiteral("kobudb.qdz");
    names.sort();
    return names;
}
} // namespace

const QString FloppyDrive::kMarker = QStringLiteral("kobudb.qdz.*.mark");

QStringList FloppyDrive::onDisk(int number) const { return namesIn(disk(number) + QStringLiteral(".files"), disk(number)); }

QStringList FloppyDrive::inDrive() const { return namesIn(a()); }

void FloppyDrive::takeOutLast() {
    const QStringList names = QDir(a()).entryList(QDir::Files | QDir::Hidden);
    // An empty drive stores no disk.
    if (names.isEmpty()) return;
    disks_ = stored() + 1;
    const QString files = disk(disks_) + QStringLiteral(".files");
    // Leftovers at the new disk's slot are removed first so the stored disk holds only what was in
    // the drive.
    QDir(files).removeRecursively();
    QFile::remove(disk(disks_));
    for (const QString& name : names) {
        if (name == QLatin1String("kobudb.qdz")) {
            // Renames move the files, leaving the drive empty for the next disk.
            QVERIFY(QFile::rename(archive(), disk(disks_)));
        } else {
            QDir().mkpath(files);
            QVERIFY(QFile::rename(a() + u'/' + name, files + u'/' + name));
        }
    }
}

void FloppyDrive::insert(int number) {
    // Zero means the last stored disk.
    if (number == 0) number = stored();
    for (const QString& name : QDir(a()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(a() + u'/' + name);
    // Copies, not moves, so the stored disk survives for later inserts.
    if (QFileInfo::exists(disk(number))) QVERIFY(QFile::copy(disk(number), archive()));
    const QString files = disk(number) + QStringLiteral(".files");
    for (const QString& name : QDir(files).entryList(QDir::Files | QDir::Hidden))
        QVERIFY(QFile::copy(files + u'/' + name, a() + u'/' + name));
}

void FloppyDrive::serve(platform::zip::Component* component, bool backingUp) {
    platform::setMsgBoxResponder([this, component, backingUp](const platform::MsgBoxCall& call) {
        calls_.append(call);
        if (call.flags == kMediumFlags) {
            if (cancelMedia) {
                if (!otherDisk.isEmpty()) {
                    // With otherDisk set, the current contents are stored first, then otherDisk's
                    // bytes are put in the drive as the archive.
                    takeOutLast();
                    QFile other(archive());
                    if (other.open(QIODevice::WriteOnly)) other.write(otherDisk);
                }
                return int(platform::vbCancel);
            }
            if (backingUp)
                takeOutLast();
            else
                insert(component->requestedMedium());
            return int(platform::vbOK);
        }
        // Other boxes get scripted answers in order, then OK, or Yes for a Yes/No box.
        if (!answers_.isEmpty()) return answers_.dequeue();
        return (call.flags & 0x7) == platform::vbYesNo ? int(platform::vbYes) : int(platform::vbOK);
    });
}

QList<platform::MsgBoxCall> FloppyDrive::callsExceptMedia() const {
    QList<platform::MsgBoxCall> result;
    for (const auto& c : calls_)
        if (c.flags != kMediumFlags) result << c;
    return result;
}

void writeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& members) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    for (const auto& m : members) {
        // The buffer is not freed by libzip and is read at zip_close, so the members must stay
        // alive until then.
        zip_source_t* s = zip_source_buffer(z, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        QVERIFY(zip_file_add(z, m.first.constData(), s, ZIP_FL_ENC_UTF_8) >= 0);
    }
    QCOMPARE(zip_close(z), 0);
}

void damageArchive(const QString& path, Damage damage) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Only the first central directory header is damaged.
    const int central = int(bytes.indexOf(QByteArray("PK\x01\x02", 4)));
    QVERIFY(central >= 0);
    if (damage == Damage::Crc)
        bytes[central + 16] = char(bytes[central + 16] ^ 0x55);
    else
        bytes[central + 27] = char(0x90); // the high byte of the unpacked size
    // The length is unchanged, so rewriting from the start replaces every byte.
    f.seek(0);
    f.write(bytes);
}

} // namespace testing
