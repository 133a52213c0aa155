#include "platform/zip.h"

#include "platform/controls.h"
#include "platform/filesystem.h"
#include "platform/runtime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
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

struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    std::int64_t mtime = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, st.st_size, std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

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

// Writes the archive onto one medium after another (see the header for what each medium holds).
class ZipControl::SetWriter {
  public:
    SetWriter(ZipControl& zip, const QString& archive, QFile& packed, std::int64_t size, std::int64_t packedSize,
              const QByteArray& local, std::int64_t centralSize, std::function<QByteArray(std::uint32_t)> central,
              const QString& overallText);
    ~SetWriter();
    SetWriter(const SetWriter&) = delete;
    SetWriter& operator=(const SetWriter&) = delete;

    // Writes the whole archive; false when it stopped (its message raised).
    bool run();

  private:
    enum class Put { Done, Full, Failed };
    // Makes the medium in the drive ready for segment `number`, asking for it first with `ask` (message
    // `askId`) when that is not empty; false when the backup stopped.
    bool prepare(int number, QString ask, int askId);
    // The room the medium in the drive offers: never more than the room it proved to have plus the
    // `freed` bytes of an earlier archive deleted since.
    std::int64_t roomInDrive(std::int64_t freed) const;
    // Writes to the segment; Full when the medium took only `accepted_` bytes of them.
    Put put(const char* data, std::int64_t n);
    Put writeStart();
    Put writeData();
    Put writeTail();
    bool nextDisk();
    bool finishSegment(bool last);
    void abandonSegment();
    void keepEarlier();
    void putEarlierBack();
    void giveBackEarlier();
    void stop();
    bool failed(int id, const QString& text);

    ZipControl& zip_;
    const QString archive_, folder_, work_;
    QFile& packed_;
    const std::int64_t size_, packedSize_;
    const QByteArray local_;
    const std::int64_t centralSize_;
    const std::function<QByteArray(std::uint32_t)> central_;
    const QString overallText_;
    const std::int64_t single_; // the archive's size when it is not spanned

    bool spanned_ = false;
    // The archive's size as laid out: a spanned one starts with the spanning signature.
    std::int64_t total() const { return single_ + (spanned_ ? 4 : 0); }
    std::int64_t archiveWritten_ = 0, packedDone_ = 0;
    int disk_ = 0;
    int fd_ = -1;
    std::int64_t segmentRoom_ = 0, segmentWritten_ = 0, accepted_ = 0;
    std::int64_t usedBeside_ = 0;  // bytes in the other files of the medium (for a test's medium limit)
    std::int64_t provenRoom_ = -1; // the room the medium in the drive proved to have, when it fell short
    FileIdentity previous_;        // the segment last completed
    // The earlier archive of the medium in the drive or of the one that holds the segment last
    // completed, kept while the backup may still stop before that medium leaves the drive.
    std::unique_ptr<QTemporaryFile> earlier_;
    bool earlierInDrive_ = false; // no other medium was asked for since it was kept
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

    // The member is compressed first, so that its sizes are known before the first medium is written.
    const std::int64_t size = in.size();
    const QString overallText = QStringLiteral("Backup of %1").arg(member);
    QTemporaryFile packed(QDir::tempPath() + QStringLiteral("/kobu-zip-XXXXXX"));
    if (!packed.open()) {
        fail(3, QStringLiteral("There is no room to compress %1.").arg(member));
        return;
    }
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<char> input(kChunk), output(kChunk);
    std::uint32_t crc = crc32(0, nullptr, 0);
    std::int64_t read = 0;
    bool ok = true;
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
            if (packed.write(output.data(), have) != have) ok = false;
        } while (z.avail_out == 0 && ok);
        step(QStringLiteral("Compressing %1").arg(member), read, size);
        overall(overallText, read, 2 * size);
    }
    deflateEnd(&z);
    if (!ok || read != size || !packed.flush()) {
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
        fail(4, QStringLiteral("The file %1 is too large for this archive.").arg(member));
        return;
    }

    // ---- the media ----
    SetWriter writer(*this, archive, packed, size, packedSize, local, centralSize,
                     [&](std::uint32_t localOffset) { return header(true, localOffset); }, overallText);
    if (writer.run()) status_ = 0;
}

// ---- zip: the media -------------------------------------------------------------------------------

ZipControl::SetWriter::SetWriter(ZipControl& zip, const QString& archive, QFile& packed, std::int64_t size,
                                 std::int64_t packedSize, const QByteArray& local, std::int64_t centralSize,
                                 std::function<QByteArray(std::uint32_t)> central, const QString& overallText)
    : zip_(zip), archive_(archive), folder_(QFileInfo(archive).absolutePath()),
      work_(archive + QStringLiteral(".part")), packed_(packed), size_(size), packedSize_(packedSize),
      local_(local), centralSize_(centralSize), central_(std::move(central)), overallText_(overallText),
      single_(local.size() + packedSize + centralSize + kEndSize) {}

ZipControl::SetWriter::~SetWriter() {
    if (fd_ >= 0) ::close(fd_);
}

bool ZipControl::SetWriter::run() {
    if (!prepare(0, {}, 1)) return false;
    for (;;) {
        spanned_ = single_ > segmentRoom_;
        if (spanned_ && !zip_.get(23).toBool())
            return failed(4, QStringLiteral("The backup does not fit on the disk in drive A:."));
        Put result = writeStart();
        if (result == Put::Done) result = writeData();
        if (result == Put::Done) result = writeTail();
        if (result == Put::Failed) return false;
        if (result == Put::Done) break;
        // The medium took less than it said it had room for, while the archive was laid out for it alone
        // (or before its first headers were out): laid out again for the room it proved to have.
        provenRoom_ = segmentWritten_;
        abandonSegment();
        archiveWritten_ = packedDone_ = 0;
        spanned_ = false;
        if (!prepare(0, {}, 1)) return false;
    }
    if (!finishSegment(true)) return false;
    earlier_.reset();
    return true;
}

bool ZipControl::SetWriter::prepare(int number, QString ask, int askId) {
    for (;;) {
        if (!ask.isEmpty()) {
            earlierInDrive_ = false; // the user may change the medium now
            if (!zip_.askMedium(askId, number + 1, ask, [this] { stop(); })) return false;
            provenRoom_ = -1;
        }
        if (!QFileInfo(folder_).isDir()) {
            if (number == 0 && ask.isEmpty()) return failed(2, QStringLiteral("There is no disk in drive A:."));
            ask = QStringLiteral("There is no disk in drive A:.\r\nInsert disk %1 of the backup and click OK.")
                      .arg(number + 1);
            askId = 1;
            continue;
        }
        if (number > 0) {
            if (identity(archive_) == previous_) {
                ask = QStringLiteral("The disk in drive A: is still disk %1 of the backup.\r\n"
                                     "Insert disk %2 and click OK.")
                          .arg(number)
                          .arg(number + 1);
                askId = 1;
                continue;
            }
            earlier_.reset(); // its medium has left the drive, with a complete part of this backup
        }
        QFile::remove(work_); // left by a backup that died
        const QFileInfo old(archive_);
        const std::int64_t oldSize = old.isFile() ? old.size() : 0;
        std::int64_t free = roomInDrive(0);
        if (free < total() - archiveWritten_) {
            // No room for the rest of the backup beside the earlier archive: the earlier one makes way.
            if (free + oldSize < kMinRoom) {
                giveBackEarlier();
                ask = QStringLiteral("The disk in drive A: is full.\r\n"
                                     "Insert a blank formatted disk as disk %1 of the backup and click OK.")
                          .arg(number + 1);
                askId = 0;
                continue;
            }
            if (oldSize > 0) {
                keepEarlier();
                if (!QFile::remove(archive_))
                    return failed(4, QStringLiteral("The disk in drive A: cannot be written."));
                free = roomInDrive(oldSize);
            }
        }
        fd_ = ::open(QFile::encodeName(work_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) return failed(4, QStringLiteral("The disk in drive A: cannot be written."));
        usedBeside_ = zip_.mediumLimit() > 0 ? bytesOnMedium(folder_, work_) : 0;
        segmentRoom_ = free;
        segmentWritten_ = 0;
        return true;
    }
}

std::int64_t ZipControl::SetWriter::roomInDrive(std::int64_t freed) const {
    const std::int64_t free = zip_.room(folder_);
    return provenRoom_ >= 0 ? std::min(free, provenRoom_ + freed) : free;
}

ZipControl::SetWriter::Put ZipControl::SetWriter::put(const char* data, std::int64_t n) {
    std::int64_t allowed = n;
    if (zip_.mediumLimit() > 0)
        allowed = std::clamp<std::int64_t>(zip_.mediumLimit() - usedBeside_ - segmentWritten_, 0, n);
    accepted_ = 0;
    int error = 0;
    while (accepted_ < allowed) {
        const ssize_t w = ::write(fd_, data + accepted_, std::size_t(allowed - accepted_));
        if (w > 0) {
            accepted_ += w;
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            error = w < 0 ? errno : ENOSPC;
            break;
        }
    }
    if (accepted_ < n && error == 0) error = ENOSPC; // the medium of a test, full at its limit
    segmentWritten_ += accepted_;
    archiveWritten_ += accepted_;
    zip_.step(QStringLiteral("Writing disk %1").arg(disk_ + 1), segmentWritten_,
              std::min(segmentRoom_, total() - (archiveWritten_ - segmentWritten_)));
    zip_.overall(overallText_,
                 size_ + std::int64_t(double(archiveWritten_) * double(size_) /
                                      double(std::max<std::int64_t>(total(), 1))),
                 2 * size_);
    if (accepted_ == n) return Put::Done;
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return Put::Full;
    failed(4, QStringLiteral("The disk in drive A: cannot be written."));
    return Put::Failed;
}

// The spanning signature and the local header, on the first medium; they never split.
ZipControl::SetWriter::Put ZipControl::SetWriter::writeStart() {
    QByteArray start;
    if (spanned_) put32(start, kSpanSig);
    start += local_;
    return put(start.constData(), start.size());
}

// The member's data, split wherever a medium is full.
ZipControl::SetWriter::Put ZipControl::SetWriter::writeData() {
    std::vector<char> buffer(kChunk);
    while (packedDone_ < packedSize_) {
        if (segmentWritten_ >= segmentRoom_ && !nextDisk()) return Put::Failed;
        const std::int64_t n = std::min({kChunk, packedSize_ - packedDone_, segmentRoom_ - segmentWritten_});
        if (!packed_.seek(packedDone_) || packed_.read(buffer.data(), n) != n) {
            failed(3, QStringLiteral("The file %1 cannot be read.").arg(zip_.get(2).toString()));
            return Put::Failed;
        }
        const Put result = put(buffer.data(), n);
        packedDone_ += accepted_;
        if (result == Put::Failed) return result;
        if (result == Put::Full) {
            if (!spanned_) return result;
            segmentRoom_ = segmentWritten_; // the medium is full: its segment ends at what it took
        }
    }
    return Put::Done;
}

// The central directory and the end record, together on the last medium.
ZipControl::SetWriter::Put ZipControl::SetWriter::writeTail() {
    for (;;) {
        if (segmentRoom_ - segmentWritten_ < centralSize_ + kEndSize && !nextDisk()) return Put::Failed;
        const std::int64_t at = segmentWritten_;
        const QByteArray tail =
            central_(spanned_ ? 4 : 0) + endRecord(disk_, std::uint32_t(centralSize_), std::uint32_t(at));
        const Put result = put(tail.constData(), tail.size());
        if (result != Put::Full || !spanned_) return result;
        // What went out of the tail is taken back: it goes whole onto the next medium.
        if (::ftruncate(fd_, at) != 0 || ::lseek(fd_, at, SEEK_SET) != at) {
            failed(4, QStringLiteral("The disk in drive A: cannot be written."));
            return Put::Failed;
        }
        archiveWritten_ -= segmentWritten_ - at;
        segmentWritten_ = segmentRoom_ = at;
    }
}

bool ZipControl::SetWriter::nextDisk() {
    if (segmentWritten_ == 0) {
        // The medium took nothing at all: another one takes its place.
        abandonSegment();
        giveBackEarlier();
        return prepare(disk_,
                       QStringLiteral("The disk in drive A: is full.\r\n"
                                      "Insert a blank formatted disk as disk %1 of the backup and click OK.")
                           .arg(disk_ + 1),
                       0);
    }
    if (!finishSegment(false)) return false;
    ++disk_;
    const QString ask = QStringLiteral("Disk %1 of the backup is full.\r\n"
                                       "Remove it, insert disk %2 in drive A: and click OK.")
                            .arg(disk_)
                            .arg(disk_ + 1);
    return prepare(disk_, ask, 1);
}

// The segment takes the archive's name once all of it is on the medium, and the name lasts.
bool ZipControl::SetWriter::finishSegment(bool last) {
    // An earlier archive replaced by a part of a set is kept until its medium leaves the drive.
    if (!last && !earlier_ && QFileInfo(archive_).isFile()) keepEarlier();
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed || !replaceDurably(work_, archive_))
        return failed(4, QStringLiteral("The disk in drive A: cannot be written."));
    previous_ = identity(archive_);
    return true;
}

void ZipControl::SetWriter::abandonSegment() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    QFile::remove(work_);
}

// A copy of the medium's earlier archive, taken before it is deleted or replaced. Without room for the
// copy the earlier archive goes all the same, as it must to make room.
void ZipControl::SetWriter::keepEarlier() {
    auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/kobu-zip-XXXXXX"));
    QFile from(archive_);
    if (!copy->open() || !from.open(QIODevice::ReadOnly) || !copyAll(from, *copy) || !copy->flush()) return;
    earlier_ = std::move(copy);
    earlierInDrive_ = true;
}

// Gives the medium in the drive its earlier archive back, in place of what this backup left there.
void ZipControl::SetWriter::putEarlierBack() {
    abandonSegment();
    QFile::remove(archive_);
    QFile to(work_);
    const bool ok = earlier_->seek(0) && to.open(QIODevice::WriteOnly) && copyAll(*earlier_, to) && to.flush();
    to.close();
    if (!ok || !replaceDurably(work_, archive_)) QFile::remove(work_);
    earlier_.reset();
    earlierInDrive_ = false;
}

void ZipControl::SetWriter::giveBackEarlier() {
    if (earlier_ && earlierInDrive_) putEarlierBack();
}

// A backup that stops leaves no work file, and the medium still in the drive gets its earlier archive back.
void ZipControl::SetWriter::stop() {
    abandonSegment();
    const bool ours = earlierInDrive_ || (previous_.size >= 0 && identity(archive_) == previous_);
    if (earlier_ && ours) putEarlierBack();
    earlier_.reset();
}

bool ZipControl::SetWriter::failed(int id, const QString& text) {
    stop();
    zip_.fail(id, text);
    return false;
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
    std::int64_t lastSize = 0;
    int inDrive = 0; // the medium the drive holds now
    std::vector<Entry> entries;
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
            if (size >= 4 && get32(f.read(4).constData()) == kSpanSig) {
                // The first or a middle medium of a set: the directory is on the last one.
                if (!askMedium(1, 0,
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
        info->lastSize = size;
        info->inDrive = thisDisk;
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
        return fail(5, QStringLiteral("%1 in the backup is too large to restore.").arg(member));
    if ((entry.flags & 1) || (entry.method != 0 && entry.method != 8)) return fail(4, damaged);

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
    auto plausible = [&](int disk) {
        QFile f(s.archive);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const bool first = f.size() >= 4 && get32(f.read(4).constData()) == kSpanSig;
        if (disk == 0) return first;
        if (disk == s.disks - 1) return f.size() == s.lastSize;
        return !first;
    };
    auto openDisk = [&](int disk) {
        segment.close();
        if (s.disks > 1 && s.inDrive != disk) {
            QString ask = QStringLiteral("Insert disk %1 of %2 of the backup in drive A: and click OK.")
                              .arg(disk + 1)
                              .arg(s.disks);
            for (;;) {
                if (!askMedium(1, disk + 1, ask)) return false;
                if (plausible(disk)) break;
                ask = QStringLiteral("The disk in drive A: is not disk %1 of the backup.\r\n"
                                     "Insert disk %1 of %2 and click OK.")
                          .arg(disk + 1)
                          .arg(s.disks);
            }
            s.inDrive = disk;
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
                if (!openDisk(s.inDrive + 1)) return -1;
            }
            const qint64 r = segment.read(buffer + got, n - got);
            if (r < 0) break;
            got += r;
            step(QStringLiteral("Reading disk %1").arg(s.inDrive + 1), segment.pos(), segment.size());
        }
        return got;
    };

    if (!openDisk(entry.disk) || !segment.seek(entry.offset)) return status_ ? void() : fail(4, damaged);
    char head[30];
    const std::int64_t headRead = read(head, 30);
    if (headRead < 0) return;
    if (headRead != 30 || get32(head) != kLocalSig) return fail(4, damaged);
    std::vector<char> skip(get16(head + 26) + get16(head + 28));
    const std::int64_t skipped = read(skip.data(), std::int64_t(skip.size()));
    if (skipped < 0) return;
    if (skipped != std::int64_t(skip.size())) return fail(4, damaged);

    // Written beside the target and renamed over it once every byte has been checked.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(7, QStringLiteral("The folder %1 cannot be written.").arg(folderName));
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    std::vector<char> input(kChunk), output(kChunk);
    std::uint32_t crc = crc32(0, nullptr, 0);
    std::int64_t produced = 0;
    bool ok = true, finished = entry.method == 0 && entry.packedSize == 0;
    while (consumed < entry.packedSize && ok) {
        const std::int64_t n = read(input.data(), std::min<std::int64_t>(kChunk, entry.packedSize - consumed));
        if (n < 0) {
            inflateEnd(&z);
            out.cancelWriting();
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
            ok = ok && out.write(input.data(), n) == n;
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
            if (ok && out.write(output.data(), have) != have) ok = false;
            if (rc == Z_STREAM_END) finished = true;
        }
    }
    inflateEnd(&z);
    if (!ok || !finished || produced != entry.size || crc != entry.crc) {
        out.cancelWriting();
        return fail(4, damaged);
    }
    if (!out.commit()) return fail(7, QStringLiteral("The folder %1 cannot be written.").arg(folderName));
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
