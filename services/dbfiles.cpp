#include "services/dbfiles.h"

#include "core/globals.h"
#include "platform/dao.h"
#include "platform/filesystem.h"
#include "platform/runtime.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace kobu::services {

namespace {

StepListener& listener() {
    static StepListener l;
    return l;
}

// Gives `source` the name `destination` in the same folder, replacing the file that has it, in one step.
void replaceFile(const QString& source, const QString& destination) {
    if (!platform::replaceDurably(platform::nativePath(source), platform::nativePath(destination)))
        throw platform::RuntimeError(errno == EACCES || errno == EPERM ? 70 : 75,
                                     errno == EACCES || errno == EPERM ? QStringLiteral("Permission denied")
                                                                       : QStringLiteral("Path/File access error"));
}

} // namespace

void SettleBeforeMoving(const QString& path) {
    if (!platform::dao::DBEngine::SettleJournal(path))
        throw platform::RuntimeError(
            75, QStringLiteral("Path/File access error: the unfinished change beside '%1' could not be undone.")
                    .arg(QDir::toNativeSeparators(platform::nativePath(path))));
}

void WriteUpgradeMark() {
    const QString mark = platform::nativePath(programFile(ZantivGlobals::kUpgradeMarkName));
    const QString work = mark + QStringLiteral("-new");
    QFile file(work);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(ZantivGlobals::kUpgradeMarkText) != ZantivGlobals::kUpgradeMarkText.size() || !file.flush())
        throw platform::RuntimeError(75, QStringLiteral("Path/File access error"));
    file.close();
    replaceFile(work, mark);
}

void RemoveUpgradeMark() {
    const QString mark = platform::nativePath(programFile(ZantivGlobals::kUpgradeMarkName));
    if (!QFile::exists(mark)) return;
    if (!QFile::remove(mark)) throw platform::RuntimeError(70, QStringLiteral("Permission denied"));
    platform::syncToDisk(QFileInfo(mark).absolutePath());
}

QString programFile(const QString& name) { return platform::App::Path() + QStringLiteral("\\") + name; }

void setStepListener(StepListener l) { listener() = std::move(l); }

void stepDone(const char* step) {
    if (listener()) listener()(step);
}

void CompactWorkingDatabase(platform::FileSystemObject& fileSys) {
    const QString working = programFile(QStringLiteral("kobu.mdb"));
    const QString copy = programFile(QStringLiteral("kobu-b.mdb"));
    const QString compacted = programFile(QStringLiteral("kobu-c.mdb"));
    SettleBeforeMoving(working);
    fileSys.CopyFile(working, copy, true);
    stepDone("compact-copied");
    if (fileSys.FileExists(compacted)) fileSys.DeleteFile(compacted, false);
    platform::dao::DBEngine::CompactDatabase(copy, compacted);
    stepDone("compact-compacted");
    replaceFile(compacted, working);
    stepDone("compact-renamed");
    fileSys.DeleteFile(copy, false);
    stepDone("compact-done");
}

} // namespace kobu::services
