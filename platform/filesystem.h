// The file-system object, and the one place where Windows paths become paths of this machine.
#pragma once

#include <QFile>
#include <QString>

#include <functional>
#include <sys/types.h>

class QIODevice;
class QFileDevice;

namespace platform {

// Translates a Windows path: "\" separators, drive letters mapped to folders (A: to $KOBU_DRIVE_A or
// /media/floppy0, C: to $KOBU_DRIVE_C or the user's own folder "kobu" in the user's cache folder), and each
// existing name matched without regard to case inside its folder. A name that does not exist keeps the
// spelling it was given. The drive C: folder is created readable by its owner only when it is missing
// (the user's cache folder too, for the default; $KOBU_DRIVE_C only where the folder it is in exists);
// where that cannot be done the path is still given, and its user finds no folder there.
QString nativePath(const QString& windowsPath);

// Creates each missing folder of the native path readable by its owner only; folders that exist stay as
// they are.
void makePrivatePath(const QString& folder);

// What stands at a path, the last name not followed when it is a symbolic link: nothing, a file or
// folder of this user's own, a symbolic link, or a file or folder that belongs to another user.
enum class Standing { Nothing, Own, SymbolicLink, OtherUser };
Standing standingOf(const QString& windowsPath);

// Writes a file's data, or a folder's names, through to the disk; true once they are there. A medium
// that cannot sync at all (fsync says EINVAL, as for a device, or EROFS, a read-only medium) holds
// nothing unwritten: that is success too.
bool syncToDisk(const QString& nativePath);

// What a durable replace came to: not made (`to` as it was), made and on the disk, or made but not
// confirmed: the new file has the name, and the folder's sync failed, so the disk has not said that the
// rename will last. As a truth value, only a replace made and on the disk is true.
enum class Replace { Failed, Done, Unconfirmed };
struct Replaced {
    Replace outcome = Replace::Failed;
    operator bool() const { return outcome == Replace::Done; }
    bool inPlace() const { return outcome != Replace::Failed; }
};

// Gives the file `from` the name `to` in the same folder, replacing the file that has it, so that the
// replacement lasts: the file is synced, renamed over `to`, and the folder synced. Not done, errno
// telling why, when a step fails; the steps before it stay done.
Replaced replaceDurably(const QString& from, const QString& to);

// Gives the file at the native path `to` the owner, group and mode of the file at the native path `from`,
// as far as this process may set them (the owner only root; a group of the user's own); a link at either
// name is not followed, and nothing is done when no file stands at `from`. False when `to` cannot be
// opened or the mode cannot be set.
bool takeOwnership(const QString& from, const QString& to);

// The name of the work file through which `target` is written anew: "<target>.new" beside it. A work file
// that a killed run left behind is removed by the next write of the same target.
QString workFileOf(const QString& target);

// Removes the work file that a write of the native `target`, killed before its end, left behind. Its
// caller makes sure that no write of that target is running.
void removeLeftWorkFile(const QString& target);

// Opens a new file at the native `path` for writing, whatever stood there: a file or a symbolic link at
// that name is removed first (a link as the link it is, never followed), then the file is created
// exclusively (O_CREAT | O_EXCL | O_NOFOLLOW) with exactly `mode`. The descriptor, or -1 with errno telling why.
int createExclusively(const QString& path, mode_t mode = 0600);

// Whose file a file written anew is: the process's, or, where a file stands at the target already, that
// file's owner and group (as far as this process may set them: root, run in another user's folder,
// leaves the user's file the user's).
enum class Owner { Process, OfTarget };

// Writes the native `target` anew, durably: `fill` writes the new contents into the work file (workFileOf),
// created exclusively with `mode`; the work file is flushed and synced, each step checked, renamed over
// `target` and the folder synced. Done once all of that is done. Not done, errno telling why, when a step
// fails (`fill` returning false counts as EIO unless it set errno): `target` is then as it was and the
// work file gone; Unconfirmed when only the folder's sync failed, after the rename.
Replaced writeDurably(const QString& target, const std::function<bool(QFileDevice&)>& fill, mode_t mode = 0600,
                      Owner owner = Owner::Process);

// The same durable write for a writer that writes its file bit by bit, or must see each write land
// (writeDurably is this with one fill): create() makes the work file, what is written goes into it, and
// commit() does the rest of writeDurably's steps. Until the commit the target stays as it was; a
// DurableFile abandoned, or destroyed uncommitted, removes its work file.
class DurableFile : public QFile {
  public:
    explicit DurableFile(const QString& target, mode_t mode = 0600, Owner owner = Owner::Process);
    ~DurableFile() override;
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    const QString& target() const { return target_; }
    const QString& workFile() const { return work_; }
    // Creates the work file, open for writing; false, errno telling why, when it cannot be.
    bool create();
    // Flush, sync, rename over the target, sync of the folder; what came of it, errno telling why, as
    // writeDurably.
    Replaced commit();
    // Closes and removes the work file; the target stays as it was.
    void abandon();

  private:
    const QString target_, work_;
    const mode_t mode_;
    const Owner owner_;
    bool created_ = false; // the work file is ours, and not yet renamed
};

// Copies what is left to read of `from` into `to`; false when a read or a write fails.
bool copyAll(QIODevice& from, QIODevice& to);

// Failures are platform::RuntimeError with the runtime's numbers: 53 "File not found",
// 58 "File already exists", 70 "Permission denied", 76 "Path not found"; a copy also fails with
// 57 "Device I/O error" or 61 "Disk full" when the disk does.
class FileSystemObject {
  public:
    bool FileExists(const QString& path) const;
    // A destination ending in a backslash names a folder; the copy keeps the source's file name in it. A
    // file it replaces leaves the copy its owner and group. The copy is in place unless it throws; whether
    // the disk confirmed it (Replace::Done) or only took it (Replace::Unconfirmed: the folder's sync
    // failed after the rename) is returned.
    Replace CopyFile(const QString& source, const QString& destination, bool overwrite = true);
    void DeleteFile(const QString& path, bool force = false);
    void MoveFile(const QString& source, const QString& destination);
    bool FolderExists(const QString& path) const;
    // The new folder is readable by its owner only.
    void CreateFolder(const QString& path);
    // Never follows a symbolic link: a link inside is removed as the link it is, and a link in the
    // folder's own place is refused (70) with nothing removed.
    void DeleteFolder(const QString& path, bool force = false);
};

} // namespace platform
