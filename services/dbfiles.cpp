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
#include <optional>
#include <sys/stat.h>

namespace kobu::services {

namespace {

StepListener& listener() {
    static StepListener l;
    return l;
}

// The runtime's error for a file operation that failed with errno.
[[noreturn]] void fileError() {
    throw platform::RuntimeError(errno == EACCES || errno == EPERM ? 70 : 75,
                                 errno == EACCES || errno == EPERM ? QStringLiteral("Permission denied")
                                                                   : QStringLiteral("Path/File access error"));
}

// Gives `source` the name `destination` in the same folder, replacing the file that has it, in one step.
void replaceFile(const QString& source, const QString& destination) {
    if (!platform::replaceDurably(platform::nativePath(source), platform::nativePath(destination))) fileError();
}

} // namespace

void SettleBeforeMoving(const QString& path) {
    if (!platform::dao::DBEngine::SettleName(path))
        throw platform::RuntimeError(
            75, QStringLiteral("Path/File access error: the unfinished change beside '%1' could not be undone.")
                    .arg(QDir::toNativeSeparators(platform::nativePath(path))));
}

void MoveDatabase(platform::FileSystemObject& fileSys, const QString& from, const QString& to) {
    SettleBeforeMoving(from);
    SettleBeforeMoving(to);
    fileSys.MoveFile(from, to);
}

void ReplaceDatabase(const QString& from, const QString& to) {
    SettleBeforeMoving(from);
    SettleBeforeMoving(to);
    replaceFile(from, to);
}

QString unconfirmedRestoreText(const QString& path) {
    return platform::joinLines({QStringLiteral("Your database %1").arg(platform::nativePath(path)),
                      QStringLiteral("has been replaced by the one from your backup, but the disk did not confirm"),
                      QStringLiteral("that it has kept the change (Device I/O error)."), QString(),
                      QStringLiteral("Check the disk. Should your database be as it was before, restart the Restore."),
                      QStringLiteral("Press the Ok Button to return.")});
}

void WriteUpgradeMark() {
    const QString mark = platform::nativePath(programFile(ZantivGlobals::kUpgradeMarkName));
    if (!platform::writeDurably(
            mark, [](QFileDevice& file) { return file.write(ZantivGlobals::kUpgradeMarkText) == ZantivGlobals::kUpgradeMarkText.size(); },
            0644))
        fileError();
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
    const QString target = platform::nativePath(working);
    SettleBeforeMoving(working);
    // What stands beside the names the compaction writes (a journal of a file no longer there, a link)
    // would be read by the engine as a change of the file written there: it goes first.
    platform::removeLeftWorkFile(target);
    SettleBeforeMoving(copy);
    SettleBeforeMoving(platform::workFileOf(target));
    fileSys.CopyFile(working, copy, true);
    stepDone("compact-copied");
    // The compacted copy is written into a work file made afresh beside kobu.mdb (never through a link)
    // and takes the name kobu.mdb in one rename; it keeps the owner, group and permissions of the file it
    // replaces.
    struct stat st {};
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    std::optional<platform::RuntimeError> failed;
    const platform::Replaced replaced = platform::writeDurably(
        target,
        [&](QFileDevice&) {
            try {
                platform::dao::DBEngine::CompactDatabase(copy, platform::workFileOf(target));
            } catch (const platform::RuntimeError& error) {
                failed = error;
                return false;
            }
            stepDone("compact-compacted");
            return true;
        },
        mode, platform::Owner::OfTarget);
    if (failed) throw *failed;
    // The compacted copy holds the records of the file it replaced: once it has the name, whichever of the
    // two a disk that did not confirm the rename keeps, the records under the name are the same.
    if (!replaced.inPlace()) fileError();
    stepDone("compact-renamed");
    fileSys.DeleteFile(copy, false);
    stepDone("compact-done");
}

} // namespace kobu::services
