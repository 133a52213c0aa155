// The copies of earlier backups that a backup deleted or replaced on their disks, and how each one goes
// back onto its own disk, and only there.
//
// Where they live. The copies belong to one program folder: they are kept in the user's state folder,
// which cache cleaners leave alone, as $XDG_STATE_HOME/kobu/<key> (~/.local/state/kobu/<key> when
// $XDG_STATE_HOME names no absolute folder), where <key> stands for the program folder's canonical path
// (programFolderKey). The folders are made owner-only (0700), the files in them too (0600); a folder
// there that is a symbolic link or belongs to another user is not used, and no copy is kept. The file
// "folder.txt" names the program folder, for people who look.
//
// What is kept, in that folder: "kobudb-earlier-1.qdz", ... (one copy an archive), and the record
// "kobudb-earlier.txt", one line a copy:
//   copy <number> <backup> <disk> <size> <head> <placed>
// the backup that made way for it (a random name each backup is given when it starts), the disk of that
// backup the copy's archive was on (0 for the first), the size and the first bytes (hexadecimal, "-"
// while unknown) of the segment the backup left there in its place (size -1 while it is written), and
// 1 once that segment has the archive's name. Before the last segment of a backup takes its name, a line
//   last <backup> <disk> <size> <head> <tail>
// tells that segment, so that a complete set is known again even if the record is never cleared.
//
// The marker. Before a backup writes anything onto a disk it puts the empty file
// "<archive>.<backup>-<disk>.mark" there in place of any other marker (an empty file takes no block: it
// fits on a disk that an earlier set filled to the last), and syncs the disk's folder. The marker is how
// a disk is told positively: a copy goes back only onto a disk whose one marker names the backup and the
// disk of the copy's line, never onto a disk the backup did not write, whatever that disk holds
// (nothing, other files, or a segment of this or another backup whose bytes are the same). The marker
// goes when the disk is as it was before the backup (its archive back, or what the backup wrote on it
// removed), and from the last disk when the set is complete; the disks of a complete set that left the
// drive keep theirs, which name a backup no record knows any more.
//
// The put-back (putBack): the disk in the drive gets its copy back when its marker names a line of the
// record and it holds what that backup left there: no archive while the segment had not taken the name,
// or that segment. Nothing is put back over a segment of a set whose last segment may have taken its
// name (a "last" line of that backup): the disk that holds that last segment clears the record instead,
// and the disk that was to take it, seen without it, drops that line (the set never was: each of its
// disks may take its copy back again), and takes its own copy back if it kept one, or else loses the
// backup's work file and marker (it kept its earlier archive). The copy goes back through the marker:
// written into it, which then takes the archive's name, so that a put-back needs no room on the disk
// for a file of its own. A line whose copy is no longer there is dropped, and its copy named once.
//
// A complete backup removes every copy and the record (clear).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform::zip {

constexpr std::int64_t kHeadSize = 64; // the bytes of a segment that tell it from any other

// What tells one medium's segment from another's, whatever medium or mount it is read from: its size,
// and its first and last bytes. (A file's inode does not: a FAT disk numbers its files anew at each mount.)
struct SegmentIdentity {
    std::int64_t size = -1;
    QByteArray head, tail;
    bool operator==(const SegmentIdentity&) const = default;

    // The identity of the regular file at a path; an empty one (size -1) where no such file can be read
    // whole at its start and end.
    static SegmentIdentity of(const QString& path);
};

// What a put-back did.
struct PutBack {
    enum Outcome { Nothing, Done, Failed } outcome = Nothing;
    QString copy;     // the copy put back, or the one that stays where it is as it could not be
    QStringList gone; // copies the record named that are no longer there (their lines dropped)
};

// The key of a program folder among the kept copies: a hash of its canonical path.
QString programFolderKey(const QString& programFolder);
// The folder of the kept copies of the program folder the application runs from (see above); it is
// made only when `make` is set.
QString keptCopiesFolder(bool make = false);

class EarlierCopies {
  public:
    // `archive`: the native path of the archive on the medium; `backup`: the name of the backup that
    // writes (empty for a put-back outside a backup).
    explicit EarlierCopies(const QString& archive, const QString& backup = {});

    // A new random name for a backup.
    static QString newBackupName();

    // Writes the marker of this backup's disk `disk` onto the medium; false, errno telling why.
    bool mark(int disk);
    // The same where the medium has no room for it beside its archive, once a copy is kept: the archive
    // itself takes the marker's name and is emptied, so that the medium never holds neither.
    bool markInPlaceOfArchive(int disk);
    // Whether the medium's marker names this backup.
    bool markedByThisBackup() const;
    // Removes the marker from the medium when it names this backup.
    void unmark();

    // Copies the medium's archive and records the copy for disk `disk`; its number, or 0 (errno telling
    // why) when no copy could be kept.
    int keep(int disk);
    // Records the segment that takes the place of copy `number`'s archive on its medium, before it takes
    // the archive's name, and then that it has taken it.
    bool setSegment(int number, std::int64_t size, const QByteArray& head);
    void setPlaced(int number);
    // Records the last segment of this backup, on disk `disk`, before it takes the archive's name (disk
    // -1: it never took it); true when there is nothing to record.
    bool setLast(int disk, const SegmentIdentity& last);
    // Puts a copy back onto the medium in the drive (see above).
    PutBack putBack();
    // Removes the record and every copy, and the marker of the medium in the drive, once a backup is complete.
    void clear();

    QString folder() const { return keptCopiesFolder(); }

  private:
    struct Entry {
        int number = 0;
        QString backup;
        int disk = 0;
        std::int64_t size = -1;
        QByteArray head;
        bool placed = false;
    };
    struct Last {
        QString backup;
        int disk = -1;
        SegmentIdentity segment;
    };
    struct Record {
        QList<Entry> entries;
        Last last;
    };
    struct Marker {
        QString backup;
        int disk = -1;
    };
    Record read() const;
    bool write(const Record& record) const;
    QString markerPath(const Marker& marker) const;
    QList<Marker> markers() const;
    // The one marker on the medium; none where there is none, or more than one.
    Marker marker() const;
    QString copyPath(int number) const;
    QString recordPath() const;

    const QString archive_, medium_, backup_, stem_, suffix_;
};

} // namespace platform::zip
