// The file-system object, and the one place where Windows paths become paths of this machine.
#pragma once

#include <QString>

namespace platform {

// Translates a Windows path: "\" separators, drive letters mapped to folders (A: to $KOBU_DRIVE_A or
// /media/floppy0, C: to $KOBU_DRIVE_C or the system temporary folder), and each existing name matched
// without regard to case inside its folder. A name that does not exist keeps the spelling it was given.
QString nativePath(const QString& windowsPath);

// Failures are platform::RuntimeError with the runtime's numbers: 53 "File not found",
// 58 "File already exists", 70 "Permission denied", 76 "Path not found".
class FileSystemObject {
  public:
    bool FileExists(const QString& path) const;
    // A destination ending in a backslash names a folder; the copy keeps the source's file name in it.
    void CopyFile(const QString& source, const QString& destination, bool overwrite = true);
    void DeleteFile(const QString& path, bool force = false);
    void MoveFile(const QString& source, const QString& destination);
    bool FolderExists(const QString& path) const;
    void CreateFolder(const QString& path);
    void DeleteFolder(const QString& path, bool force = false);
};

} // namespace platform
