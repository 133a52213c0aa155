// The work on the database files that the erase, the upgrade and the restore share: the compaction of the working database through its copy
// kobu-b.mdb, the upgrade's mark, and the names of the steps of that work.
#pragma once

#include "core/dbcheck.h"

#include <QString>
#include <functional>

namespace platform {
class FileSystemObject;
}

namespace kobu::services {

// The program folder's path followed by "\" and the file name.
QString programFile(const QString& name);

// Settles what a database file keeps beside it - a journal a crash left, changes in a -wal - or, at a
// name where no file stands, removes what a file no longer there left beside it
// (platform::dao::DBEngine::SettleName), and throws run-time error 75 naming the file when that stays:
// a file is never moved or copied away from its changes, nor moved to a name that has others.
void SettleBeforeMoving(const QString& path);

// Moves the database file `from` to the free name `to` in the same folder (FileSystemObject::MoveFile),
// both settled first (SettleBeforeMoving): nothing the file kept beside it stays behind at the old
// name, and nothing left at the new name is played into it.
void MoveDatabase(platform::FileSystemObject& fileSys, const QString& from, const QString& to);
// The same, over the file that has the name `to`, in one rename.
void ReplaceDatabase(const QString& from, const QString& to);

// The restore's message when the restored database took the name of `path` but the disk did not confirm
// that it keeps it (platform::Replace::Unconfirmed).
QString unconfirmedRestoreText(const QString& path);

// The upgrade's mark (ZantivGlobals::kUpgradeMarkName): written durably before the upgrade's first
// move (platform::writeDurably), removed after its last step.
void WriteUpgradeMark();
void RemoveUpgradeMark();

// Compacts and repairs the program folder's kobu.mdb. No database object may hold it open.
//
// The copy kobu-b.mdb is compacted into the work file of kobu.mdb (platform::writeDurably), which then
// takes the name kobu.mdb in one rename, so that at every moment a complete kobu.mdb stands in the
// folder; kobu-b.mdb is deleted last. A work file or kobu-b.mdb left by an earlier run that died is
// replaced, a link at either name as the link it is. What kobu.mdb keeps beside it is settled into it
// before the copy (SettleBeforeMoving). The compaction is done once the work file has the name, also
// where the folder's sync then fails: kobu.mdb holds the same records whichever file the disk keeps.
void CompactWorkingDatabase(platform::FileSystemObject& fileSys);

// Each step of the erase, the compaction and the upgrade announces itself by name once it is done
// ("erase-row" after each deleted row, "compact-copied", ...). Nothing listens in the program; a crash
// test installs a listener that kills its process at a chosen step.
using StepListener = std::function<void(const char* step)>;
void setStepListener(StepListener listener);
void stepDone(const char* step);

} // namespace kobu::services
