// The zip components of the backup screen: a zip component that writes an archive of one file onto
// removable media, an unzip component that checks such an archive and extracts one member from it, and
// a status bar that shows a percentage and a text. The components are set by dispatch id and run an
// operation when their operation code is set; while it runs they raise, synchronously on the caller's
// thread, events 9 and 10 (progress) and 11 (messages).
//
// The archive is a standard zip archive. When the medium in the drive has too little room, it spans
// several media in the standard split format: the first segment starts with the spanning signature
// 0x08074b50, each medium holds one segment under the archive's name, and the central directory and the
// end record carry the disk numbers, so Info-ZIP `zip -s 0` joins the segments once they are renamed
// .z01, .z02, ... and .zip (a segment's share of the member is never a whole number of 16 KiB, which
// Info-ZIP reads a segment in and stops early at). A medium is a folder; its room is the free space of
// that folder, or less when setMediumCapacity says so. A medium that takes less than its room says ("no
// space left", or a short write) is full at what it took: its segment ends there and the next medium is
// asked for.
//
// Each segment is written under a work name (platform::workFileOf the archive) and takes the archive's
// name only once all of it is on the medium, so that a partial archive never looks complete. Before
// anything on a medium changes, the writer marks it as a disk of this backup (keptcopies.h). An earlier
// archive on a medium is deleted, or replaced by a segment that is not the last, only after a copy of it
// is kept in the user's state folder with the record of what the backup left in its place (keptcopies.h).
// A backup that stops gives the medium in the drive its earlier archive back, and takes off it what it
// wrote there, only when the medium carries its marker; a medium that a backup killed or stopped
// elsewhere left without its archive gets it back from ZipControl::putBackEarlier, when its marker names
// that backup; once a backup is complete every copy goes.
//
// The writer's states, one medium at a time (n: the segment being written; "the copy": the kept copy of
// the medium's earlier archive; "marked": this backup's marker written on the medium):
//
//   state      event                                        next state       what stays on the disk
//   Ask n      OK                                           Check n          -
//   Ask n      Cancel                                       Stopped          (see Stopped)
//   Check n    no medium (the first check: no request yet)  Ask n (Stopped)  -
//   Check n    the medium holds a segment finished before   Ask n            that segment
//   Check n    the rest fits beside what the medium holds   Write n          marked; the earlier archive
//   Check n    it does not, and it holds an earlier one     Write n          marked, the copy kept, then the
//                                                                            earlier archive deleted
//   Check n    ... but no copy can be kept, or the medium   Ask n (blank)    the earlier archive
//              has no room at all
//   Write n    the stream and the tail all written          Finish last      work file
//   Write n    the medium full, the archive laid out for    Check 1, the     the work file removed
//              one medium                                   same medium,
//                                                           laid out as a set
//   Write n    the medium took nothing (on the first, less  Ask n (blank)    work file removed, the earlier
//              than the opening headers)                                     archive put back from the copy
//   Write n    the medium full (a set)                      Finish n         work file
//   Finish n   an earlier archive still there, no copy of   Ask n (blank)    the earlier archive; work file
//              it can be kept                                                removed
//   Finish n   renamed (a copy recorded with the segment)   Ask n+1          segment n
//   Finish     the last segment renamed (recorded first)    Done             the archive complete; every
//                                                                            copy and the marker removed
//   any        a failure, or Cancel                         Stopped          no work file; the medium in the
//                                                                            drive as it was when marked (its
//                                                                            earlier archive put back, or the
//                                                                            segment left on a blank medium
//                                                                            removed; the marker removed);
//                                                                            the copies of media that left
//                                                                            the drive stay kept
//
// What the writer keeps besides the medium and the copies: where the segment starts in the archive, the
// segment's room and what it took, whether the archive spans, which copy is the medium's, and the
// size and the first and last bytes of each segment finished (to tell a medium of this backup given again,
// whether it left the drive or not).
//
// Ids the components understand (others are accepted and kept):
//   zip    1 archive path, 2 the file to add (stored under its name, without a folder), 23 spanning
//          allowed, 40 operation code (4: write the archive).
//   unzip  1 archive path, 2 member to extract, 4 destination folder, 24 status (0 when the last
//          operation succeeded), 34 operation code (1: check the archive, 8: extract the member).
//   status 1 percentage, 2 text, 3 colour &H00BBGGRR, -515 the window (StatusBar::hWnd).
//
// Event 9 reports the step at work (its text and percentage), event 10 the whole operation.
// Messages (event 11) - id, flags, text; a failure stops the operation with a non-zero status. Each id
// has one meaning; the text says what the message is about.
//   zip    0 insert a blank medium: the one in the drive is full, or its archive cannot be kept (OK/Cancel,
//            49)
//          1 insert medium n: the one before is full, or the drive holds none or one of this backup
//            already written (OK/Cancel, 49)
//          2 no medium in the drive (16)             3 the file to add cannot be read (16)
//          4 the medium cannot be written (16)       5 the file to add is too large for a zip archive (16)
//          6 cancelled by the user (16)
//          7 a folder of the program's work cannot be written: the work folder has no room for the
//            compression, or the record of the kept copies cannot be written (16)
//         10 the archive does not fit on the medium, and spanning is not allowed (16)
//         11 something that is not a file (a folder, a pipe, a device) has the archive's name (16)
//   unzip  0 insert the last medium of the set (OK/Cancel, 49)
//          1 insert medium n of the set, or again after a medium of another number (OK/Cancel, 49)
//          2 no medium in the drive (16)             3 no archive on the medium (16)
//          4 the archive is damaged (16)
//          5 the member is encrypted or packed by a method other than stored or deflated (16)
//          6 cancelled by the user (16)              7 the destination cannot be written (16)
//          8 the member exists in the destination: overwrite? (answers 6 Yes, 7 No, 5 Yes to all,
//            2 Cancel; any other answer is No)
//         10 the archive names a member outside its folder (16)
//         11 the member is not in the archive (16)
//         12 the member is too large to extract (16)
// A handler that leaves the response at -1 lets the component show the message itself (a message box
// with the event's text, flags and title); the answer of that box is the response.
#pragma once

#include "platform/keptcopies.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace platform::zip {

// What the zip and unzip components share: the settings by id, the medium and the events.
class Component : public QObject {
    Q_OBJECT
  public:
    explicit Component(QObject* parent, const QString& name, const QString& title);

    void set(int id, const QVariant& value);
    QVariant get(int id) const { return settings_.value(id); }

    // The size of a medium when above 0 (a test's 1.44 MB floppy): the room it offers is then at most that
    // size less the files on it.
    void setMediumCapacity(std::int64_t bytes) { capacity_ = bytes; }
    std::int64_t mediumCapacity() const { return capacity_; }
    // A test's medium that takes at most `bytes` in all (its files and the one being written) when above
    // 0, whatever room it reports: a write past that is cut short as on a full disk.
    void setMediumLimit(std::int64_t bytes) { limit_ = bytes; }
    std::int64_t mediumLimit() const { return limit_; }
    // The medium (1-based) the last "insert medium" message asked for.
    int requestedMedium() const { return requested_; }

    // The largest member the unzip component extracts.
    static constexpr std::int64_t kMaxMemberSize = std::int64_t(1) << 31;

  signals:
    void Event9(QString& text, std::int32_t& percent, std::int32_t& reserved);
    void Event10(QString& text, std::int32_t& percent, std::int32_t& reserved);
    void Event11(std::int32_t& id, std::int32_t& flags, std::int32_t& reserved1, std::int32_t& reserved2,
                 QString& text, QString& title, std::int32_t& response);

  protected:
    // Runs the operation that setting `id` to `value` starts; none by default.
    virtual void operation(int id, const QVariant& value) {
        (void)id;
        (void)value;
    }

    // Raises message 11 and returns the response (the component's own box when the handler left -1).
    int message(int id, int flags, const QString& text);
    // Raises a failure message and sets the status.
    void fail(int id, const QString& text);
    // Asks for medium `number`; false when the user cancels: `beforeCancel` (what a writer puts back) is
    // done then, and the cancel message raised after it.
    bool askMedium(int id, int number, const QString& text, const std::function<void()>& beforeCancel = {});
    // Progress of the step (event 9) and of the whole operation (event 10); raised when they change.
    void step(const QString& text, std::int64_t done, std::int64_t total);
    void overall(const QString& text, std::int64_t done, std::int64_t total);
    // Room the medium folder offers beside the files on it.
    std::int64_t room(const QString& folder) const;

    int status_ = 0;
    int requested_ = 0;

  private:
    void progress(int event, const QString& text, std::int64_t done, std::int64_t total);

    QMap<int, QVariant> settings_;
    QString title_;
    std::int64_t capacity_ = 0;
    std::int64_t limit_ = 0;
    QString lastText_[2];
    int lastPercent_[2] = {-1, -1};
};

class ZipControl : public Component {
    Q_OBJECT
  public:
    explicit ZipControl(QObject* parent, const QString& name = QStringLiteral("DZIP1"));

    // Puts back onto the medium in the drive the earlier archive that a backup deleted or replaced on it,
    // when the medium is the one that backup wrote and holds what it left there in its place (see
    // keptcopies.h). `archive`: the archive's Windows path.
    using PutBack = platform::zip::PutBack;
    static PutBack putBackEarlier(const QString& archive);

  protected:
    void operation(int id, const QVariant& value) override;

  private:
    class SetWriter;
    void writeArchive();
};

class UnzipControl : public Component {
    Q_OBJECT
  public:
    explicit UnzipControl(QObject* parent, const QString& name = QStringLiteral("DUNZIP1"));
    ~UnzipControl() override;

    struct Entry;
    struct SetInfo;

  protected:
    void operation(int id, const QVariant& value) override;

  private:
    void checkArchive();
    void extractMember();

    std::unique_ptr<SetInfo> set_;
};

// A status bar: a sunken bar filled in its colour up to the percentage, its text in the middle.
class StatusBar : public QWidget {
    Q_OBJECT
  public:
    explicit StatusBar(QWidget* parent = nullptr);

    void set(int id, const QVariant& value);
    QVariant get(int id) const;
    // Dispatch id -515: the window, for an immediate repaint.
    QWidget* hWnd() { return this; }

    std::int32_t percent() const { return percent_; }
    QString text() const { return text_; }
    std::uint32_t colour() const { return colour_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::int32_t percent_ = 0;
    QString text_;
    std::uint32_t colour_ = 0xFF0000;
};

} // namespace platform::zip
