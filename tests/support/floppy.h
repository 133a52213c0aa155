// The floppy drive of the backup tests: drive A:, drive C: and the user's state folder ($XDG_STATE_HOME)
// as temporary folders, and a user who changes disks when a zip component asks for the next one. A disk
// is all the files of drive A:; each disk taken out of the drive is kept in a store folder as disk1,
// disk2, ... (its archive; its other files in disk1.files, ...); the last one stays in the drive.
#pragma once

#include "platform/runtime.h"

#include <QList>
#include <QQueue>
#include <QTemporaryDir>

namespace platform::zip {
class Component;
}

namespace testing {

class FloppyDrive {
  public:
    FloppyDrive();
    // The drive of another process's test, whose folders are under `root`.
    explicit FloppyDrive(const QString& root);
    ~FloppyDrive();

    QString root() const { return root_; }
    QString a() const { return root_ + QStringLiteral("/a"); }
    QString c() const { return root_ + QStringLiteral("/c"); }
    QString archive() const { return a() + QStringLiteral("/kobudb.qdz"); }
    QString disk(int number) const; // the stored disk's archive, of that number (1-based)
    // The names of the files on that stored disk, and in the drive, sorted; a backup's marker (its name
    // holds the backup's random name) given as kMarker.
    QStringList onDisk(int number) const;
    QStringList inDrive() const;
    static const QString kMarker;
    int disks() const { return disks_; }
    int stored() const; // the number of disks in the store
    // The copies of earlier backups kept in the state folder, and their record (files and folders named
    // kobudb-earlier*).
    QStringList keptCopies() const;

    // The disks of a finished backup: the last one is taken out of the drive too.
    void takeOutLast();
    // Puts disk `number` into the drive (0: the last one), in place of what the drive held.
    void insert(int number);

    // Answers message boxes: a medium request of `component` (OK/Cancel with the exclamation icon) by
    // changing disks and OK, unless `cancelMedia` is set; every other box from the queue, else with its
    // default answer (OK, or Yes for a Yes/No box). Every box is recorded.
    void serve(platform::zip::Component* component, bool backingUp);
    void answer(int code) { answers_.enqueue(code); }
    bool cancelMedia = false;
    // With cancelMedia: before answering Cancel the user takes the disk out and puts in another one whose
    // kobudb.qdz holds these bytes (when they are not empty).
    QByteArray otherDisk;
    const QList<platform::MsgBoxCall>& calls() const { return calls_; }
    QList<platform::MsgBoxCall> callsExceptMedia() const;
    void clear() { calls_.clear(); }

  private:
    QTemporaryDir dir_;
    const QString root_;
    int disks_ = 0;
    QQueue<int> answers_;
    QList<platform::MsgBoxCall> calls_;
};

// A zip archive written by libzip whose members have the given names and contents.
void writeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& members);
// Changes the first member's directory entry: its CRC (the data no longer matches) or its size (2.25 GiB).
enum class Damage { Crc, HugeSize };
void damageArchive(const QString& path, Damage damage);

} // namespace testing
