#include "support/floppy.h"

#include "platform/zip.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <zip.h>

namespace testing {

namespace {
constexpr int kMediumFlags = 49;
}

FloppyDrive::FloppyDrive() {
    QDir(dir_.path()).mkpath(QStringLiteral("a"));
    QDir(dir_.path()).mkpath(QStringLiteral("c"));
    QDir(dir_.path()).mkpath(QStringLiteral("store"));
    qputenv("KOBU_DRIVE_A", QFile::encodeName(a()));
    qputenv("KOBU_DRIVE_C", QFile::encodeName(c()));
}

FloppyDrive::~FloppyDrive() {
    platform::setMsgBoxResponder({});
    qunsetenv("KOBU_DRIVE_A");
    qunsetenv("KOBU_DRIVE_C");
}

QString FloppyDrive::disk(int number) const {
    return dir_.filePath(QStringLiteral("store/disk%1").arg(number));
}

void FloppyDrive::takeOutLast() {
    if (QFile::exists(archive())) {
        QFile::remove(disk(disks_ + 1));
        QVERIFY(QFile::rename(archive(), disk(++disks_)));
    }
}

void FloppyDrive::insert(int number) {
    QFile::remove(archive());
    QVERIFY(QFile::copy(disk(number == 0 ? disks_ : number), archive()));
}

void FloppyDrive::serve(platform::zip::Component* component, bool backingUp) {
    platform::setMsgBoxResponder([this, component, backingUp](const platform::MsgBoxCall& call) {
        calls_.append(call);
        if (call.flags == kMediumFlags) {
            if (cancelMedia) {
                if (!otherDisk.isEmpty()) {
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
        zip_source_t* s = zip_source_buffer(z, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        QVERIFY(zip_file_add(z, m.first.constData(), s, ZIP_FL_ENC_UTF_8) >= 0);
    }
    QCOMPARE(zip_close(z), 0);
}

void damageArchive(const QString& path, Damage damage) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const int central = int(bytes.indexOf(QByteArray("PK\x01\x02", 4)));
    QVERIFY(central >= 0);
    if (damage == Damage::Crc)
        bytes[central + 16] = char(bytes[central + 16] ^ 0x55);
    else
        bytes[central + 27] = char(0x90); // the high byte of the unpacked size
    f.seek(0);
    f.write(bytes);
}

} // namespace testing
