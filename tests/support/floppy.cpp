#include "support/floppy.h"

#include "platform/zip.h"

#include <QDir>
#include <QFile>
#include <QTest>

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
            if (cancelMedia) return int(platform::vbCancel);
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

} // namespace testing
