#include "platform/zip.h"

#include "platform/controls.h"
#include "platform/filesystem.h"
#include "platform/keptcopies.h"
#include "platform/runtime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace platform::zip {

namespace {

constexpr std::uint32_t kLocalSig = 0x04034b50;
constexpr std::uint32_t kCentralSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kSpanSig = 0x08074b50;
constexpr std::int64_t kChunk = 1 << 18;
// Every medium must offer at least this much room: the headers of one member never split.
constexpr std::int64_t kMinRoom = 1024;

enum Flags { OkOnlyCritical = 16, OkCancelExclamation = 49, YesNoQuestion = 36 };

void put16(QByteArray& b, std::uint32_t v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
std::uint32_t get16(const char* p) { return std::uint8_t(p[0]) | std::uint32_t(std::uint8_t(p[1])) << 8; }
std::uint32_t get32(const char* p) { return get16(p) | get16(p + 2) << 16; }

// The MS-DOS time and date of a file's modification time.
std::uint32_t dosDateTime(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    if (d.year() < 1980) return (1 << 21) | (1 << 16);
    const std::uint32_t date = std::uint32_t((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const std::uint32_t time = std::uint32_t(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
    return date << 16 | time;
}

// Whether a segment opens a set: its first bytes are the spanning signature.
bool opensSet(const SegmentIdentity& id) { return id.head.size() >= 4 && get32(id.head.constData()) == kSpanSig; }

constexpr std::int64_t kEndSize = 22;

// The end record of an archive whose central directory is whole on medium `disk`.
QByteArray endRecord(int disk, std::uint32_t centralSize, std::uint32_t centralOffset) {
    QByteArray b;
    put32(b, kEndSig);
    put16(b, std::uint32_t(disk));
    put16(b, std::uint32_t(disk)); // the medium the central directory starts on
    put16(b, 1);                   // entries on this medium
    put16(b, 1);                   // entries in all
    put32(b, centralSize);
    put32(b, centralOffset);
    put16(b, 0);
    return b;
}

// Bytes in the files on a medium, but for the one named.
std::int64_t bytesOnMedium(const QString& folder, const QString& except) {
    std::int64_t used = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : files)
        if (f.absoluteFilePath() != QFileInfo(except).absoluteFilePath()) used += f.size();
    return used;
}

// A member name that stays inside the folder it is extracted into: relative, without "..", without a
// drive letter.
bool safeName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\')) return false;
    if (name.size() >= 2 && name[1] == u':') return false;
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    return std::none_of(parts.begin(), parts.end(), [](const QString& p) { return p == QLatin1String(".."); });
}

// The last part of a Windows or native path.
QString lastPart(const QString& path) { return QString(path).replace(u'\\', u'/').section(u'/', -1); }

} // namespace

// ---- what both components share ------------------------------------------------------------------

Component::Component(QObject* parent, const QString& name, const QString& title) : QObject(parent), title_(title) {
    setObjectName(name);
}

void Component::set(int id, const QVariant& value) {
    settings_[id] = value;
    if (value.toInt() != 0) operation(id, value);
}

int Component::message(int id, int flags, const QString& text) {
    std::int32_t messageId = id, messageFlags = flags, reserved1 = 0, reserved2 = 0, response = -1;
    QString messageText = text, title = title_;
    emit Event11(messageId, messageFlags, reserved1, reserved2, messageText, title, response);
    if (response == -1) response = MsgBox(messageText, messageFlags, title);
    return response;
}

void Component::fail(int id, const QString& text) {
    status_ = id;
    message(id, OkOnlyCritical, text);
}

bool Component::askMedium(int id, int number, const QString& text, const std::function<void()>& beforeCancel) {
    requested_ = number;
    if (message(id, OkCancelExclamation, text) == vbOK) return true;
    if (beforeCancel) beforeCancel();
    fail(6, QStringLiteral("The operation was cancelled."));
    return false;
}

void Component::progress(int event, const QString& text, std::int64_t done, std::int64_t total) {
    std::int32_t percent = total > 0 ? std::int32_t(std::clamp<std::int64_t>(done * 100 / total, 0, 100)) : 100;
    if (percent == lastPercent_[event] && text == lastText_[event]) return;
    lastPercent_[event] = percent;
    lastText_[event] = text;
    QString t = text;
    std::int32_t reserved = 0;
    if (event == 0)
        emit Event9(t, percent, reserved);
    else
        emit Event10(t, percent, reserved);
}

void Component::step(const QString& text, std::int64_t done, std::int64_t total) { progress(0, text, done, total); }

void Component::overall(const QString& text, std::int64_t done, std::int64_t total) {
    progress(1, text, done, total);
}

std::int64_t Component::room(const QString& folder) const {
    std::int64_t free = std::max<qint64>(QStorageInfo(folder).bytesAvailable(), 0);
    if (capacity_ > 0) free = std::min(free, capacity_ - bytesOnMedium(folder, {}));
    return std::max<std::int64_t>(free, 0);
}

// Writes the archive onto one medium after another: the states and what each leaves on the disk are in
// zip.h. The archive is laid out as one stream (the spanning signature when it spans, the local header,
// the member's packed data) followed by its tail (the central directory and the end record, which name
// the last medium and where the directory starts on it): each medium takes the stream from where the
// one before stopped, as far as it has room, and the last one the tail whole.
class ZipControl::SetWriter {
  public:
    SetWriter(ZipControl& zip, const QString& archive, QFile& packed, const QByteArray& local,
              std::int64_t packedSize, std::function<QByteArray(std::uint32_t)> central, std::int64_t centralSize,
              std::int64_t size, const QString& overallText);
    SetWriter(const SetWriter&) = delete;
    SetWriter& operator=(const SetWriter&) = delete;

    // Writes the whole archive; false when it stopped (its message raised).
    bool run();

  private:
    // What a step leads to: the next step on the medium in the drive, a medium request, or the end of
    // the backup (its message raised).
    struct Next {
        enum Kind { Go, Ask, Stop } kind = Go;
        int askId = 0;
        QString ask;
    };
    enum class Put { Done, Full, Failed };

    Next check(bool asked);
    // Writes segment disk_ from from_: Done when the tail is out too, Full when the medium (or the room
    // it said it had) ended first, Failed when the backup stopped.
    Put write();
    Next finish(bool last);
    // Another medium for segment disk_, the one in the drive given its earlier archive back first.
    Next askBlank(const QString& why);
    Next failed(int id, const QString& text);
    Next unwritable() { return failed(4, QStringLiteral("The disk in drive A: cannot be written.")); }
    void stop();
    void leave();
    bool keep();

    Put put(const char* data, std::int64_t n);
    // Bytes of the stream.
    bool readStream(std::int64_t at, char* data, std::int64_t n);
    std::int64_t startSize() const { return local_.size() + (spanned_ ? 4 : 0); }
    std::int64_t streamSize() const { return startSize() + packedSize_; }
    std::int64_t total() const { return streamSize() + centralSize_ + kEndSize; }

    ZipControl& zip_;
    EarlierCopies earlier_;
    const QString archive_, folder_;
    QFile& packed_;
    const QByteArray local_;
    const std::int64_t packedSize_;
    const std::function<QByteArray(std::uint32_t)> central_;
    const std::int64_t centralSize_, size_;
    const QString overallText_;

    bool spanned_ = false; // laid out as a set: decided on the first medium
    int disk_ = 0;         // the segment being written, numbered from 0
    std::int64_t from_ = 0; // where in the stream it starts
    std::unique_ptr<DurableFile> segment_; // its work file on the medium
    std::int64_t room_ = 0, written_ = 0;  // the room the medium offers it, and what it took so far
    std::int64_t usedBeside_ = 0;          // bytes in the other files of the medium (for a test's medium limit)
    int kept_ = 0;                         // the copy of the earlier archive of the medium in the drive
    std::vector<SegmentIdentity> finished_; // the segments finished so far, in their order
};

// ---- zip ----------------------------------------------------------------------------------------

ZipControl::ZipControl(QObject* parent, const QString& name) : Component(parent, name, QStringLiteral("Zip")) {}

void ZipControl::operation(int id, const QVariant& value) {
    if (id == 40 && value.toInt() == 4) {
        status_ = 0;
        requested_ = 0;
        writeArchive();
    }
}

void ZipControl::writeArchive() {
    const QString archive = nativePath(get(1).toString());
    const QString folder = QFileInfo(archive).absolutePath();
    const QString member = lastPart(get(2).toString());
    const QByteArray memberName = member.toUtf8();

    QFile in(nativePath(get(2).toString()));
    if (!QFileInfo(in.fileName()).isFile() || !in.open(QIODevice::ReadOnly)) {
        fail(3, QStringLiteral("The file %1 cannot be read.").arg(get(2).toString()));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        fail(2, QStringLiteral("There is no disk in drive A:."));
        return;
    }

    // The member is compressed first, so that its sizes are known before the first medium is written,
    // into a file beside it (the work folder of the file to add), not into the temporary folder.
    const std::int64_t size = in.size();
    const QString overallText = QStringLiteral("Backup of %1").arg(member);
    const QString workFolder = QFileInfo(in.fileName()).absolutePath();
    const QString noRoom = QStringLiteral("There is no room in %1 to compress %2.").arg(workFolder, member);
    QTemporaryFile packed(workFolder + QStringLiteral("/kobu-zip-XXXXXX"));
    if (!packed.open()) {
        fail(7, noRoom);
        return;
    }
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<char> input(kChunk), output(kChunk);
    std::uint32_t crc = crc32(0, nullptr, 0);
    std::int64_t read = 0;
    bool ok = true, written = true;
    for (int flush = Z_NO_FLUSH; flush != Z_FINISH && ok;) {
        const qint64 n = in.read(input.data(), kChunk);
        if (n < 0) ok = false;
        if (n <= 0) flush = Z_FINISH;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(input.data()), uInt(std::max<qint64>(n, 0)));
        read += std::max<qint64>(n, 0);
        z.next_in = reinterpret_cast<Bytef*>(input.data());
        z.avail_in = uInt(std::max<qint64>(n, 0));
        do {
            z.next_out = reinterpret_cast<Bytef*>(output.data());
            z.avail_out = uInt(kChunk);
            deflate(&z, flush);
            const qint64 have = kChunk - z.avail_out;
            if (packed.write(output.data(), have) != have) ok = written = false;
        } while (z.avail_out == 0 && ok);
        step(QStringLiteral("Compressing %1").arg(member), read, size);
        overall(overallText, read, 2 * size);
    }
    deflateEnd(&z);
    if (!written || (ok && !packed.flush())) {
        fail(7, noRoom);
        return;
    }
    if (!ok || read != size) {
        fail(3, QStringLiteral("The file %1 cannot be read.").arg(get(2).toString()));
        return;
    }
    const std::int64_t packedSize = packed.size();
    packed.seek(0);

    const std::uint32_t stamp = dosDateTime(QFileInfo(in.fileName()).lastModified());
    auto header = [&](bool central, std::uint32_t offset) {
        QByteArray b;
        put32(b, central ? kCentralSig : kLocalSig);
        if (central) put16(b, 20); // made by: MS-DOS, 2.0
        put16(b, 20);              // needed to extract
        put16(b, memberName == member.toLatin1() ? 0 : 0x800);
        put16(b, 8); // deflate
        put32(b, stamp);
        put32(b, crc);
        put32(b, std::uint32_t(packedSize));
        put32(b, std::uint32_t(size));
        put16(b, std::uint32_t(memberName.size()));
        put16(b, 0); // extra field
        if (central) {
            put16(b, 0); // comment
            put16(b, 0); // disk number start
            put16(b, 0); // internal attributes
            put32(b, 0); // external attributes
            put32(b, offset);
        }
        return b + memberName;
    };
    const QByteArray local = header(false, 0);
    const std::int64_t centralSize = header(true, 0).size();
    if (size >= 0xFFFFFFFFLL || packedSize >= 0xFFFFFFFFLL) {
        fail(5, QStringLiteral("The file %1 is too large for this archive.").arg(member));
        return;
    }

    // ---- the media ----
    SetWriter writer(*this, archive, packed, local, packedSize,
                     [&](std::uint32_t localOffset) { return header(true, localOffset); }, centralSize, size,
                     overallText);
    if (writer.run()) status_ = 0;
}

// ---- zip: the earlier archives ------------------------------------------------------------------------

namespace {
constexpr std::int64_t kInfoZipRead = 16384;
}

PutBack ZipControl::putBackEarlier(const QString& archive) { return EarlierCopies(nativePath(archive)).putBack(); }

// ---- zip: the media -------------------------------------------------------------------------------

ZipControl::SetWriter::SetWriter(ZipControl& zip, const QString& archive, QFile& packed, const QByteArray& local,
                                 std::int64_t packedSize, std::function<QByteArray(std::uint32_t)> central,
                                 std::int64_t centralSize, std::int64_t size, const QString& overallText)
    : zip_(zip), earlier_(archive, EarlierCopies::newBackupName()), archive_(archive),
      folder_(QFileInfo(archive).absolutePath()), packed_(packed), local_(local), packedSize_(packedSize), central_(std::move(central)), centralSize_(centralSize), size_(size),
      overallText_(overallText) {}

bool ZipControl::SetWriter::run() {
    Next next;
    bool asked = false;
    for (;;) {
        if (next.kind == Next::Stop) return false;
        if (next.kind == Next::Ask) {
            kept_ = 0; // whatever medium comes now, no copy of its archive is kept yet
            if (!zip_.askMedium(next.askId, disk_ + 1, next.ask, [this] { stop(); })) return false;
            asked = true;
        }
        next = check(asked);
        if (next.kind != Next::Go) continue;
        const Put result = write();
        if (result == Put::Failed) return false;
        if (result == Put::Done) {
            next = finish(true);
            if (next.kind == Next::Go) return true;
        } else if (written_ == 0 || written_ < startSize() - from_) {
            // The medium took nothing, or not the headers that open the archive: another one takes its place.
            next = askBlank(QStringLiteral("The disk in drive A: is full.\r\n"));
        } else if (!spanned_) {
            // The medium took less than it said it had room for, while the archive was laid out for it
            // alone: laid out again as a set, on the same medium.
            segment_.reset();
            spanned_ = true;
            next = {};
        } else {
            next = finish(false);
        }
    }
}

ZipControl::SetWriter::Next ZipControl::SetWriter::check(bool asked) {
    if (!QFileInfo(folder_).isDir()) {
        if (disk_ == 0 && !asked) return failed(2, QStringLiteral("There is no disk in drive A:."));
        return {Next::Ask, 1,
                QStringLiteral("There is no disk in drive A:.\r\nInsert disk %1 of the backup and click OK.")
                    .arg(disk_ + 1)};
    }
    // A medium that already holds a segment of this backup (the one just finished, or an earlier one given
    // again) is never written over.
    const auto ours = std::find(finished_.begin(), finished_.end(), SegmentIdentity::of(archive_));
    if (ours != finished_.end())
        return {Next::Ask, 1,
                QStringLiteral("The disk in drive A: is disk %1 of the backup.\r\nInsert disk %2 and click OK.")
                    .arg(ours - finished_.begin() + 1)
                    .arg(disk_ + 1)};
    // Anything at the archive's name that is not a file (a folder, a pipe, a device) is not the user's
    // backup to replace, and is never opened.
    const QFileInfo old(archive_);
    if ((old.exists() || old.isSymLink()) && !old.isFile())
        return failed(11, QStringLiteral("%1 on the disk in drive A: is not a file.").arg(old.fileName()));
    removeLeftWorkFile(archive_); // left by a backup that died
    const QString full = QStringLiteral("The disk in drive A: is full.\r\n");
    const std::int64_t oldSize = old.isFile() ? old.size() : 0;
    if (zip_.room(folder_) + oldSize < kMinRoom) return askBlank(full);
    // The medium carries this backup's marker before anything on it changes: an earlier archive goes back
    // only onto a medium that does.
    if (!earlier_.mark(disk_)) {
        if (errno != ENOSPC && errno != EDQUOT) return unwritable();
        if (oldSize == 0) return askBlank(full);
        // No room even for the marker beside the earlier archive: that archive makes way first, a copy of
        // it kept, and becomes the marker.
        if (!keep()) return askBlank(QString());
        if (!earlier_.markInPlaceOfArchive(disk_))
            return errno == ENOSPC || errno == EDQUOT ? askBlank(full) : unwritable();
    }
    std::int64_t free = zip_.room(folder_);
    if (free < total() - from_ && QFileInfo(archive_).isFile()) {
        // No room for the rest of the backup beside the earlier archive: the earlier one makes way, once
        // a copy of it is kept.
        if (!keep()) return askBlank(QString());
        if (!QFile::remove(archive_)) return unwritable();
        free = zip_.room(folder_);
    }
    segment_ = std::make_unique<DurableFile>(archive_, 0644);
    if (!segment_->create()) return errno == ENOSPC || errno == EDQUOT ? askBlank(full) : unwritable();
    usedBeside_ = zip_.mediumLimit() > 0 ? bytesOnMedium(folder_, segment_->workFile()) : 0;
    room_ = free;
    written_ = 0;
    if (disk_ == 0 && !spanned_) spanned_ = total() > room_;
    if (spanned_ && !zip_.get(23).toBool())
        return failed(10, QStringLiteral("The backup does not fit on the disk in drive A:."));
    return {};
}

ZipControl::SetWriter::Put ZipControl::SetWriter::write() {
    std::vector<char> buffer(kChunk);
    while (from_ + written_ < streamSize()) {
        if (written_ >= room_) return Put::Full;
        const std::int64_t n = std::min({kChunk, streamSize() - from_ - written_, room_ - written_});
        if (!readStream(from_ + written_, buffer.data(), n)) {
            failed(3, QStringLiteral("The file %1 cannot be read.").arg(zip_.get(2).toString()));
            return Put::Failed;
        }
        const Put result = put(buffer.data(), n);
        if (result == Put::Full) room_ = written_; // the medium is full: its segment ends at what it took
        if (result != Put::Done) return result;
    }
    // The central directory and the end record go whole onto the last medium.
    const std::int64_t at = written_;
    if (room_ - at < centralSize_ + kEndSize) return Put::Full;
    const QByteArray tail =
        central_(spanned_ ? 4 : 0) + endRecord(disk_, std::uint32_t(centralSize_), std::uint32_t(at));
    const Put result = put(tail.constData(), tail.size());
    if (result != Put::Full) return result;
    // What went out of the tail is taken back: it goes whole onto the next medium.
    if (::ftruncate(segment_->handle(), at) != 0 || ::lseek(segment_->handle(), at, SEEK_SET) != at) {
        unwritable();
        return Put::Failed;
    }
    written_ = room_ = at;
    return Put::Full;
}

ZipControl::SetWriter::Put ZipControl::SetWriter::put(const char* data, std::int64_t n) {
    std::int64_t allowed = n;
    if (zip_.mediumLimit() > 0)
        allowed = std::clamp<std::int64_t>(zip_.mediumLimit() - usedBeside_ - written_, 0, n);
    std::int64_t accepted = 0;
    int error = 0;
    while (accepted < allowed) {
        const ssize_t w = ::write(segment_->handle(), data + accepted, std::size_t(allowed - accepted));
        if (w > 0) {
            accepted += w;
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            error = w < 0 ? errno : ENOSPC;
            break;
        }
    }
    if (accepted < n && error == 0) error = ENOSPC; // the medium of a test, full at its limit
    written_ += accepted;
    const std::int64_t done = from_ + written_;
    zip_.step(QStringLiteral("Writing disk %1").arg(disk_ + 1), written_, std::min(room_, total() - from_));
    zip_.overall(overallText_, size_ + std::int64_t(double(done) * double(size_) / double(total())), 2 * size_);
    if (accepted == n) return Put::Done;
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return Put::Full;
    unwritable();
    return Put::Failed;
}

bool ZipControl::SetWriter::readStream(std::int64_t at, char* data, std::int64_t n) {
    QByteArray start;
    if (spanned_) put32(start, kSpanSig);
    start += local_;
    const std::int64_t fromStart = std::clamp<std::int64_t>(start.size() - at, 0, n);
    if (fromStart > 0) memcpy(data, start.constData() + at, std::size_t(fromStart));
    if (fromStart == n) return true;
    const std::int64_t packedAt = at + fromStart - start.size();
    return packed_.seek(packedAt) && packed_.read(data + fromStart, n - fromStart) == n - fromStart;
}

// The segment takes the archive's name once all of it is on the medium, and the name lasts.
ZipControl::SetWriter::Next ZipControl::SetWriter::finish(bool last) {
    if (!last) {
        // Info-ZIP's zip -s 0 stops reading a segment's share of the member too early when that share is
        // a whole number of its 16 KiB reads: such a segment gives its last byte to the next one.
        const std::int64_t share = written_ - std::max<std::int64_t>(0, startSize() - from_);
        if (share > 0 && share % kInfoZipRead == 0) {
            if (::ftruncate(segment_->handle(), written_ - 1) != 0)
                return unwritable();
            --written_;
        }
        // A segment that is not the last never replaces an earlier archive of which no copy is kept.
        if (QFileInfo(archive_).isFile() && !keep()) return askBlank(QString());
        QByteArray head(std::min(kHeadSize, written_), '\0');
        if (kept_ && (!readStream(from_, head.data(), head.size()) || !earlier_.setSegment(kept_, written_, head)))
            return failed(7, QStringLiteral("The folder %1 cannot be written.").arg(earlier_.folder()));
    }
    // Once the last segment has the archive's name the set is complete, whether or not the record is
    // cleared after it: the record tells that segment first.
    const SegmentIdentity segment = SegmentIdentity::of(segment_->workFile());
    if (last && !earlier_.setLast(disk_, segment))
        return failed(7, QStringLiteral("The folder %1 cannot be written.").arg(earlier_.folder()));
    if (!segment_->commit()) {
        if (last && SegmentIdentity::of(archive_) != segment) earlier_.setLast(-1, {});
        return unwritable();
    }
    segment_.reset();
    if (last) {
        earlier_.clear(); // the backup is complete: no earlier one is wanted back
        return {};
    }
    finished_.push_back(SegmentIdentity::of(archive_));
    if (kept_) earlier_.setPlaced(kept_);
    from_ += written_;
    ++disk_;
    return {Next::Ask, 1,
            QStringLiteral("Disk %1 of the backup is full.\r\nRemove it, insert disk %2 in drive A: and click OK.")
                .arg(disk_)
                .arg(disk_ + 1)};
}

// A copy of the medium's archive, kept before the archive is deleted or replaced.
bool ZipControl::SetWriter::keep() {
    kept_ = earlier_.keep(disk_);
    return kept_ != 0;
}

ZipControl::SetWriter::Next ZipControl::SetWriter::askBlank(const QString& why) {
    const int error = errno;
    leave();
    const QString reason =
        why.isEmpty() ? QStringLiteral("The backup on the disk in drive A: is not replaced, as no copy of it can be "
                                       "kept in %1 (%2).\r\n")
                            .arg(earlier_.folder(), QString::fromLocal8Bit(std::strerror(error)))
                      : why;
    return {Next::Ask, 0,
            reason + QStringLiteral("Insert a blank formatted disk as disk %1 of the backup and click OK.").arg(disk_ + 1)};
}

// A backup that stops leaves no work file, and the medium still in the drive as it was before the backup.
void ZipControl::SetWriter::stop() { leave(); }

// The medium in the drive as it was before this backup: its earlier archive put back, or a segment this
// backup finished on it removed, and this backup's marker gone (unless a copy still waits to go back).
// A medium without the marker is not touched.
void ZipControl::SetWriter::leave() {
    segment_.reset();
    const PutBack put = earlier_.putBack();
    if (put.outcome == PutBack::Failed || !earlier_.markedByThisBackup()) return;
    if (put.outcome == PutBack::Nothing &&
        std::find(finished_.begin(), finished_.end(), SegmentIdentity::of(archive_)) != finished_.end())
        QFile::remove(archive_);
    earlier_.unmark();
}

ZipControl::SetWriter::Next ZipControl::SetWriter::failed(int id, const QString& text) {
    stop();
    zip_.fail(id, text);
    return {Next::Stop, 0, {}};
}

// ---- unzip --------------------------------------------------------------------------------------

struct UnzipControl::Entry {
    QString name;
    std::uint32_t flags = 0, method = 0, crc = 0;
    std::int64_t packedSize = 0, size = 0, offset = 0;
    int disk = 0;
};

struct UnzipControl::SetInfo {
    QString archive, folder;
    int disks = 1;
    int inDrive = 0; // the medium the drive holds now
    std::vector<Entry> entries;
    std::map<int, SegmentIdentity> seen; // the media read so far (the last one first of all), by number

    // Whether the medium in the drive may be medium `disk`: the first one opens the set, the last one is
    // the one the directory was read from, and none is a medium of another number already read.
    bool holds(int disk) const {
        const SegmentIdentity id = SegmentIdentity::of(archive);
        if (id.size < 0) return false;
        for (const auto& [number, known] : seen)
            if ((number == disk) != (known == id)) return false;
        return disk == 0 ? opensSet(id) : disk == disks - 1 || !opensSet(id);
    }
};

UnzipControl::UnzipControl(QObject* parent, const QString& name)
    : Component(parent, name, QStringLiteral("Unzip")) {}

UnzipControl::~UnzipControl() = default;

void UnzipControl::operation(int id, const QVariant& value) {
    if (id != 34) return;
    requested_ = 0;
    if (value.toInt() == 1) {
        checkArchive();
    } else if (value.toInt() == 8) {
        if (!set_ || set_->archive != nativePath(get(1).toString())) checkArchive();
        if (set_) extractMember();
    }
    set(24, status_);
}

void UnzipControl::checkArchive() {
    set_.reset();
    status_ = 0;
    const QString archive = nativePath(get(1).toString());
    const QString folder = QFileInfo(archive).absolutePath();
    if (!QFileInfo(folder).isDir()) return fail(2, QStringLiteral("There is no disk in drive A:."));
    const QString damaged = QStringLiteral("The backup on the disk in drive A: is damaged.");
    bool ofSet = false; // the disk first given opened a set: the last disk of it was asked for
    for (;;) {
        QFile f(archive);
        if (!QFileInfo(archive).isFile() || !f.open(QIODevice::ReadOnly))
            return fail(3, QStringLiteral("There is no backup on the disk in drive A:."));
        const std::int64_t size = f.size();
        const std::int64_t tailSize = std::min<std::int64_t>(size, 0xFFFF + 22);
        f.seek(size - tailSize);
        const QByteArray tail = f.read(tailSize);
        std::int64_t end = -1;
        for (std::int64_t i = tail.size() - 22; i >= 0; --i)
            if (get32(tail.constData() + i) == kEndSig && i + 22 + get16(tail.constData() + i + 20) == tail.size()) {
                end = i;
                break;
            }
        if (end < 0) {
            f.seek(0);
            const bool opensSet = size >= 4 && get32(f.read(4).constData()) == kSpanSig;
            f.close(); // the user may now take the medium out
            if (opensSet || ofSet) {
                // The first medium of a set, or another one that is not the last: the directory is on the
                // last one.
                ofSet = true;
                if (!askMedium(0, 0,
                               QStringLiteral("This is not the last disk of the backup.\r\n"
                                              "Insert the LAST disk of the backup in drive A: and click OK.")))
                    return;
                continue;
            }
            return fail(4, damaged);
        }
        const char* e = tail.constData() + end;
        const int thisDisk = int(get16(e + 4)), centralDisk = int(get16(e + 6));
        const std::uint32_t count = get16(e + 10), centralSize = get32(e + 12), centralOffset = get32(e + 16);
        const std::int64_t endOffset = size - tailSize + end;
        if (thisDisk == 0xFFFF || centralDisk != thisDisk || centralOffset == 0xFFFFFFFFu ||
            std::int64_t(centralOffset) + centralSize > endOffset)
            return fail(4, damaged);
        f.seek(centralOffset);
        const QByteArray dir = f.read(centralSize);
        auto info = std::make_unique<SetInfo>();
        info->archive = archive;
        info->folder = folder;
        info->disks = thisDisk + 1;
        info->inDrive = thisDisk;
        f.close();
        if (thisDisk > 0) info->seen[thisDisk] = SegmentIdentity::of(archive);
        std::int64_t p = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (p + 46 > dir.size() || get32(dir.constData() + p) != kCentralSig) return fail(4, damaged);
            const char* c = dir.constData() + p;
            Entry entry;
            entry.flags = get16(c + 8);
            entry.method = get16(c + 10);
            entry.crc = get32(c + 16);
            entry.packedSize = get32(c + 20);
            entry.size = get32(c + 24);
            const int nameLength = int(get16(c + 28)), extra = int(get16(c + 30)), comment = int(get16(c + 32));
            entry.disk = int(get16(c + 34));
            entry.offset = get32(c + 42);
            if (p + 46 + nameLength > dir.size()) return fail(4, damaged);
            const QByteArray raw(c + 46, nameLength);
            entry.name = (entry.flags & 0x800) ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
            if (!safeName(entry.name))
                return fail(10, QStringLiteral("The backup names a file outside its folder: %1").arg(entry.name));
            if (entry.disk > thisDisk) return fail(4, damaged);
            info->entries.push_back(entry);
            p += 46 + nameLength + extra + comment;
        }
        set_ = std::move(info);
        step(QStringLiteral("Checked %1").arg(lastPart(get(1).toString())), 1, 1);
        return;
    }
}

void UnzipControl::extractMember() {
    status_ = 0;
    SetInfo& s = *set_;
    const QString member = get(2).toString();
    if (!safeName(member) || member.contains(u'/') || member.contains(u'\\'))
        return fail(10, QStringLiteral("%1 is not a file name of this folder.").arg(member));
    const auto found = std::find_if(s.entries.begin(), s.entries.end(), [&](const Entry& e) {
        return e.name.compare(member, Qt::CaseInsensitive) == 0;
    });
    if (found == s.entries.end())
        return fail(11, QStringLiteral("The backup on the disk in drive A: holds no %1.").arg(member));
    const Entry entry = *found;
    const QString damaged = QStringLiteral("The backup on the disk in drive A: is damaged.");
    if (entry.size >= kMaxMemberSize || entry.packedSize == 0xFFFFFFFFLL)
        return fail(12, QStringLiteral("%1 in the backup is too large to restore.").arg(member));
    if ((entry.flags & 1) || (entry.method != 0 && entry.method != 8))
        return fail(5, QStringLiteral("%1 in the backup is encrypted or packed in a way that cannot be read.").arg(member));

    const QString folderName = get(4).toString();
    const QString folder = nativePath(folderName);
    if (!QFileInfo(folder).isDir())
        return fail(7, QStringLiteral("The folder %1 cannot be written.").arg(folderName));
    const QString target = QDir(folder).filePath(member);
    if (QFileInfo::exists(target)) {
        const int answer = message(8, YesNoQuestion,
                                   QStringLiteral("The file %1\\%2 already exists.\r\nDo you want to overwrite it?")
                                       .arg(folderName, member));
        if (answer == vbCancel) {
            status_ = 6;
            return;
        }
        if (answer != vbYes && answer != 5) return;
    }

    // Reads the member's bytes medium by medium.
    QFile segment;
    std::int64_t consumed = 0;
    const QString overallText = QStringLiteral("Restore of %1").arg(member);
    z_stream z{};
    bool inflating = false; // z holds the member's stream as far as it was read
    std::int64_t produced = 0;
    // Whether the medium in the drive carries the packed stream on from where it stands, `pending` (what
    // was read of the medium before, not yet inflated) first: the bytes of a medium of another number do
    // not inflate. Only a medium of a set whose stream has begun can be told so.
    auto continuesStream = [&](const char* pending, std::int64_t pendingSize) {
        if (!inflating) return true;
        QFile candidate(s.archive);
        z_stream trial{};
        if (!candidate.open(QIODevice::ReadOnly)) return false;
        if (inflateCopy(&trial, &z) != Z_OK) return true;
        std::vector<char> input(kChunk), output(kChunk);
        std::int64_t left = std::min<std::int64_t>(entry.packedSize - consumed - pendingSize, candidate.size());
        std::int64_t out = produced;
        auto feed = [&](const char* data, std::int64_t n) {
            trial.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
            trial.avail_in = uInt(n);
            while (trial.avail_in > 0) {
                trial.next_out = reinterpret_cast<Bytef*>(output.data());
                trial.avail_out = uInt(kChunk);
                const int rc = inflate(&trial, Z_NO_FLUSH);
                out += kChunk - trial.avail_out;
                if ((rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) || out > entry.size) return false;
                if (rc == Z_STREAM_END) return trial.avail_in == 0 && left == 0; // the stream ends with the member
                if (rc == Z_BUF_ERROR) break;
            }
            return true;
        };
        bool fits = feed(pending, pendingSize);
        while (fits && left > 0) {
            const qint64 r = candidate.read(input.data(), std::min<std::int64_t>(kChunk, left));
            if (r <= 0) break;
            left -= r;
            fits = feed(input.data(), r);
        }
        inflateEnd(&trial);
        return fits;
    };
    auto openDisk = [&](int disk, const char* pending, std::int64_t pendingSize) {
        segment.close();
        if (s.disks > 1 && s.inDrive != disk) {
            QString ask = QStringLiteral("Insert disk %1 of %2 of the backup in drive A: and click OK.")
                              .arg(disk + 1)
                              .arg(s.disks);
            for (;;) {
                if (!askMedium(1, disk + 1, ask)) return false;
                if (s.holds(disk) && continuesStream(pending, pendingSize)) break;
                ask = QStringLiteral("The disk in drive A: is not disk %1 of the backup.\r\n"
                                     "Insert disk %1 of %2 and click OK.")
                          .arg(disk + 1)
                          .arg(s.disks);
            }
            s.inDrive = disk;
            s.seen[disk] = SegmentIdentity::of(s.archive);
        }
        segment.setFileName(s.archive);
        if (!segment.open(QIODevice::ReadOnly)) {
            fail(3, QStringLiteral("There is no backup on the disk in drive A:."));
            return false;
        }
        return true;
    };
    // Reads up to n bytes, going on to the next medium at the end of one; -1 when stopped.
    auto read = [&](char* buffer, std::int64_t n) -> std::int64_t {
        std::int64_t got = 0;
        while (got < n) {
            if (segment.atEnd()) {
                if (s.inDrive >= s.disks - 1) break;
                if (!openDisk(s.inDrive + 1, buffer, got)) return -1;
            }
            const qint64 r = segment.read(buffer + got, n - got);
            if (r < 0) break;
            got += r;
            step(QStringLiteral("Reading disk %1").arg(s.inDrive + 1), segment.pos(), segment.size());
        }
        return got;
    };

    if (!openDisk(entry.disk, nullptr, 0) || !segment.seek(entry.offset)) return status_ ? void() : fail(4, damaged);
    char head[30];
    const std::int64_t headRead = read(head, 30);
    if (headRead < 0) return;
    if (headRead != 30 || get32(head) != kLocalSig) return fail(4, damaged);
    std::vector<char> skip(get16(head + 26) + get16(head + 28));
    const std::int64_t skipped = read(skip.data(), std::int64_t(skip.size()));
    if (skipped < 0) return;
    if (skipped != std::int64_t(skip.size())) return fail(4, damaged);

    // Written beside the target and renamed over it once every byte has been checked and is on the disk.
    const QString unwritable = QStringLiteral("The folder %1 cannot be written.").arg(folderName);
    DurableFile out(target);
    if (!out.create()) return fail(7, unwritable);
    bool written = true;
    inflating = entry.method == 8 && inflateInit2(&z, -MAX_WBITS) == Z_OK;
    std::vector<char> input(kChunk), output(kChunk);
    std::uint32_t crc = crc32(0, nullptr, 0);
    bool ok = true, finished = entry.method == 0 && entry.packedSize == 0;
    while (consumed < entry.packedSize && ok) {
        const std::int64_t n = read(input.data(), std::min<std::int64_t>(kChunk, entry.packedSize - consumed));
        if (n < 0) {
            inflateEnd(&z);
            return;
        }
        if (n == 0) {
            ok = false;
            break;
        }
        consumed += n;
        overall(overallText, consumed, entry.packedSize);
        if (entry.method == 0) {
            produced += n;
            if (produced > entry.size) ok = false;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(input.data()), uInt(n));
            written = !ok || out.write(input.data(), n) == n;
            ok = ok && written;
            finished = produced == entry.size;
            continue;
        }
        z.next_in = reinterpret_cast<Bytef*>(input.data());
        z.avail_in = uInt(n);
        while (z.avail_in > 0 && ok && !finished) {
            z.next_out = reinterpret_cast<Bytef*>(output.data());
            z.avail_out = uInt(kChunk);
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) ok = false;
            const std::int64_t have = kChunk - z.avail_out;
            produced += have;
            if (produced > entry.size) ok = false; // more than the directory promised
            crc = crc32(crc, reinterpret_cast<const Bytef*>(output.data()), uInt(have));
            if (ok && out.write(output.data(), have) != have) ok = written = false;
            if (rc == Z_STREAM_END) finished = true;
        }
    }
    inflateEnd(&z);
    if (!written) return fail(7, unwritable);
    if (!ok || !finished || produced != entry.size || crc != entry.crc) return fail(4, damaged);
    if (!out.commit()) return fail(7, unwritable);
    overall(overallText, 1, 1);
}

// ---- status bar ---------------------------------------------------------------------------------

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void StatusBar::set(int id, const QVariant& value) {
    switch (id) {
    case 1: percent_ = value.toInt(); break;
    case 2: text_ = value.toString(); break;
    case 3: colour_ = value.toUInt(); break;
    default: return;
    }
    update();
}

QVariant StatusBar::get(int id) const {
    switch (id) {
    case 1: return percent_;
    case 2: return text_;
    case 3: return colour_;
    default: return {};
    }
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inside = rect().adjusted(2, 2, -2, -2);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const int filled = inside.width() * std::clamp(percent_, 0, 100) / 100;
    const QRect bar(inside.left(), inside.top(), filled, inside.height());
    p.fillRect(bar, toQColor(colour_));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(frame);
    // The text reads in the window's text colour beside the bar and in white over it.
    p.setFont(font());
    p.setPen(palette().color(QPalette::Text));
    p.drawText(inside, Qt::AlignCenter, text_);
    p.setClipRect(bar);
    p.setPen(Qt::white);
    p.drawText(inside, Qt::AlignCenter, text_);
}

} // namespace platform::zip
