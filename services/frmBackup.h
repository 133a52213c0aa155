// The backup and restore screen: copies the working database into a zip archive on the disks in drive A:
// and puts it back from there, through the work folder "c:\$dirzip$", driving the zip, unzip and status
// components and answering their progress and message events.
#pragma once

#include "core/frame.h"
#include "platform/filesystem.h"
#include "platform/folderlock.h"

#include <cstdint>
#include <functional>

namespace platform {
class CommandButton;
class Image;
class Label;
class MultiLineTextBox;
namespace zip {
class StatusBar;
class UnzipControl;
class ZipControl;
} // namespace zip
} // namespace platform

namespace kobu::services {

class frmBackup : public kobu::ScreenForm {
    Q_OBJECT
  public:
    frmBackup();
    ~frmBackup() override;

    static const QString kWorkFolder; // "c:\$dirzip$"

    // The failure texts of the backup and of the restore.
    static QString BackupFailureText();
    static QString RestoreFailureText();

    // Handlers, reachable by tests.
    void Command1_Click();
    void Command2_Click();
    void ProgressEvent(platform::zip::StatusBar* bar, const QString& text, std::int32_t percent, bool repaintNow);
    void DZIP1_Message(std::int32_t& id, std::int32_t& flags, QString& text, QString& title, std::int32_t& response);
    void DUNZIP1_Message(std::int32_t& id, std::int32_t& flags, QString& text, QString& title,
                         std::int32_t& response);

    platform::zip::ZipControl* DZIP1;
    platform::zip::UnzipControl* DUNZIP1;
    platform::zip::StatusBar* DynaStat1;
    platform::zip::StatusBar* DynaStat2;
    platform::Label* Label1;
    bool ZipFailed = false;

  protected:
    void PrepareData() override;
    void InitialiseScreen() override;
    void UnloadScreen() override;
    void ExitProgram() override;
    void Form_Unload(int& cancel) override;

  private:
    std::int16_t BackupToFloppy(const QString& archive, const QString& item);
    std::int16_t RestoreFromFloppy(const QString& archive, const QString& folder, const QString& member);
    void ResetZipControl();
    void ResetUnzipControl();
    // The upper, then the lower status bar to percentage 0 and empty text.
    void ClearProgress();
    // Whether the work folder may be used: missing, or a folder of the user's own, in a drive C: folder
    // that can be written and that no other screen (of this or another program folder) works in. A
    // symbolic link, anything that is not a folder, a folder or file of another user, a drive C: folder
    // that is missing or cannot be written, or one in use elsewhere, is refused (with a message titled
    // `title` when `tell` is set) and left as it is. While the screen may use it, it holds drive C:.
    bool WorkFolderUsable(const QString& title, bool tell = true);
    // Each false when the work folder was refused, the disk refused a step in it (said as the refusal
    // is), or the working database could not be settled.
    bool RemoveWorkFolder(const QString& title, bool tell = true);
    bool RecreateWorkFolder(const QString& title);
    bool StageDatabaseCopy();
    // Runs a step of the work in the work folder; a step the disk refuses (drive C: full, a sync refused)
    // is said, naming the folder and the reason, with false.
    bool WorkFolderStep(const QString& title, bool tell, const std::function<void()>& step);
    void RefuseWorkFolder(const QString& title, const QString& problem, const QString& outcome, const QString& advice);
    // Rolls back into the working database a change that was left unfinished beside it, so that the file
    // can be copied or replaced; false, with a message, when that cannot be done.
    bool SettleDatabase(bool restoring);
    void AskOverwrite(QString& text, std::int32_t& response);
    // Gives the disk in drive A: back the backup that a backup which never finished took from it, and says so.
    void PutEarlierBackupBack();

    // Held by the Backup and Restore handlers while they run (see running_).
    class Running;

    platform::FileSystemObject FileSys;
    platform::FolderLock driveC_;   // drive C: held while this screen may use its work folder
    bool ownCopy_ = false;          // the staged copy is the one this screen made
    bool running_ = false;          // a backup or restore runs: the menus and buttons do nothing
};

// Whether the file at a native path is a database of this program: an SQLite file, intact, holding the
// tables FILMREF, BORR, VFORMAT, FTYPE and Settings.
bool IsProgramDatabase(const QString& path);

} // namespace kobu::services
