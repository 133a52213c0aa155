// The system printer's PDF documents: every text where the printer object puts it and in its font; a
// document that does not reach its file whole is printer error 482, whether the file cannot be opened,
// refuses a write part way (a full disk, a file size limit, a device that stops taking bytes), cannot
// be flushed or synced at the end; nothing of it is left under the file's name, and the next document
// prints as usual.
#include "failsync/failsync.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "support/filesizelimit.h"
#include "support/runtimeerrors.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <limits>
#include <optional>
#include <sys/resource.h>

using namespace platform;
using testing::errorOf;
using testing::FileSizeLimit;

namespace {

// Takes the first `limit` bytes written to it, then refuses every write.
class ShortDevice : public QIODevice {
  public:
    explicit ShortDevice(qint64 limit, QByteArray& kept) : limit_(limit), kept_(kept) { open(WriteOnly); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 room = qMax<qint64>(0, limit_ - kept_.size());
        kept_.append(data, qMin(size, room));
        return size <= room ? size : -1;
    }

  private:
    qint64 limit_;
    QByteArray& kept_;
};

// The system printer with its PDF file replaced by a ShortDevice.
class ShortPrinter : public SystemPrinter {
  public:
    explicit ShortPrinter(qint64 limit) : limit_(limit) {}
    QByteArray written;

  protected:
    std::unique_ptr<QIODevice> openPdfFile(const QString&) override {
        written.clear();
        return std::make_unique<ShortDevice>(limit_, written);
    }

  private:
    qint64 limit_;
};

// A report-like document of `pages` pages of 60 rows; `reached` follows the page being drawn.
void printPages(Printer& p, int pages, int* reached = nullptr) {
    p.setScaleMode(vbCentimeters);
    p.setPaperSize(vbPRPSA4);
    p.setFontName(QStringLiteral("Arial"));
    p.setFontSize(10);
    for (int page = 1; page <= pages; ++page) {
        if (reached) *reached = page;
        for (int row = 0; row < 60; ++row) {
            p.setCurrentX(1);
            p.setCurrentY(1 + 0.4 * row);
            p.Print(QStringLiteral("%1  Film number %2 on page %3").arg(row).arg(page * 100 + row).arg(page));
        }
        p.setDrawWidth(3);
        p.Line(1, 26, 19, 26, 0);
        if (page < pages) p.NewPage();
    }
    p.EndDoc();
}

} // namespace

class TestPrinter : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> folder;

    QString pdfPath() const { return folder->filePath(QStringLiteral("report.pdf")); }

  private slots:
    void init() { folder.emplace(); }
    void cleanup() {
        qunsetenv("KOBU_PRINT_PDF");
        folder.reset();
    }

    // Files that cannot take the document: error 482 and no report under the name; a file of that name
    // keeps what it held.
    void unwritableFile_data() {
        QTest::addColumn<QString>("path"); // "" for report.pdf in the test's folder
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("sizeLimit"); // bytes, 0 for none
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("failingSync"); // the disk refuses to sync what it was given
        QTest::newRow("/dev/full, one page") << "/dev/full" << 1 << 0 << false << false;
        QTest::newRow("/dev/full, many pages") << "/dev/full" << 40 << 0 << false << false;
        QTest::newRow("folder that does not exist") << "/nonexistent/folder/report.pdf" << 1 << 0 << false << false;
        QTest::newRow("disk full part way") << "" << 40 << 16384 << false << false;
        QTest::newRow("disk full part way, earlier report kept") << "" << 40 << 16384 << true << false;
        QTest::newRow("sync refused, earlier report kept") << "" << 2 << 0 << true << true;
    }
    void unwritableFile() {
        QFETCH(QString, path);
        QFETCH(int, pages);
        QFETCH(int, sizeLimit);
        QFETCH(bool, existing);
        QFETCH(bool, failingSync);
        if (path.isEmpty()) path = pdfPath();
        if (existing) {
            QFile earlier(pdfPath());
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier report");
        }
        qputenv("KOBU_PRINT_PDF", path.toUtf8());
        SystemPrinter printer;
        {
            std::optional<FileSizeLimit> limit;
            if (sizeLimit) limit.emplace(rlim_t(sizeLimit));
            int reached = 0;
            kobuFailSync(failingSync, nullptr);
            const int error = errorOf([&] { printPages(printer, pages, &reached); });
            kobuFailSync(0, nullptr);
            QCOMPARE(error, 482);
            // A long document is failed at the page break that finds the file refusing, not drawn to its end.
            if (pages > 1 && !failingSync) QVERIFY2(reached < pages, qPrintable(QString::number(reached)));
        }
        if (path == pdfPath()) {
            // Nothing beside it either: the half-written document is gone.
            QCOMPARE(QDir(folder->path()).entryList(QDir::Files), existing ? QStringList{"report.pdf"} : QStringList{});
            if (existing) {
                QFile earlier(pdfPath());
                QVERIFY(earlier.open(QIODevice::ReadOnly));
                QCOMPARE(earlier.readAll(), QByteArray("an earlier report"));
            }
        }

        // The printer starts the next document afresh, on page 1.
        qputenv("KOBU_PRINT_PDF", folder->filePath(QStringLiteral("next.pdf")).toUtf8());
        QCOMPARE(errorOf([&] { printPages(printer, 2); }), 0);
        QCOMPARE(printer.Page(), 1);
        QFile next(folder->filePath(QStringLiteral("next.pdf")));
        QVERIFY(next.open(QIODevice::ReadOnly));
        QVERIFY(next.readAll().trimmed().endsWith("%%EOF"));
    }

    // A device that stops taking bytes anywhere, up to the document's very last byte, fails the
    // document; one that takes them all receives the whole document.
    void deviceThatStopsTakingBytes_data() {
        QTest::addColumn<int>("shortBy"); // bytes refused at the end of the whole document; -1: the first write
        QTest::newRow("first write") << -1;
        QTest::newRow("part way") << -2;
        QTest::newRow("the last byte") << 1;
    }
    void deviceThatStopsTakingBytes() {
        QFETCH(int, shortBy);
        qputenv("KOBU_PRINT_PDF", pdfPath().toUtf8());
        ShortPrinter whole(std::numeric_limits<qint64>::max());
        QCOMPARE(errorOf([&] { printPages(whole, 3); }), 0);
        QVERIFY(whole.written.startsWith("%PDF-"));
        QVERIFY(whole.written.trimmed().endsWith("%%EOF"));

        const qint64 size = whole.written.size();
        const qint64 limit = shortBy == -1 ? 0 : shortBy == -2 ? size / 3 : size - shortBy;
        ShortPrinter cut(limit);
        QCOMPARE(errorOf([&] { printPages(cut, 3); }), 482);
        QCOMPARE(cut.written.size(), limit);
    }

    // Each text lands in the PDF where the printer object puts it, in its font (a text's width in the
    // file is its width in that font), whatever fonts and lines come between, on every page.
    void textsWhereAndAsPrinted() {
        qputenv("KOBU_PRINT_PDF", pdfPath().toUtf8());
        SystemPrinter printer;
        printer.setScaleMode(vbCentimeters);
        printer.setPaperSize(vbPRPSA4);
        printer.setFontName(QStringLiteral("Arial"));
        struct Placed {
            QString text;
            int page;
            double x, y, width;
        };
        QList<Placed> placed;
        const struct {
            double size;
            bool bold, italic;
        } fonts[] = {{10, false, false}, {10, true, false}, {25, true, false}, {10, true, true}};
        for (int page = 1; page <= 2; ++page) {
            for (int i = 0; i < 12; ++i) {
                const auto& f = fonts[i % 4];
                printer.setFontSize(f.size);
                printer.setFontBold(f.bold);
                printer.setFontItalic(f.italic);
                const QString text = QStringLiteral("Word%1x%2").arg(page).arg(i);
                const double x = 1 + (i % 3) * 5.5, y = 1 + i * 1.7;
                printer.setCurrentX(x);
                printer.setCurrentY(y);
                placed.append({text, page, x, y, printer.TextWidth(text)});
                printer.Print(text, i % 2 == 0);
                if (i % 5 == 0) printer.Line(1, y + 1.2, 18, y + 1.2, 0);
            }
            if (page == 1) printer.NewPage();
        }
        printer.EndDoc();

        QProcess bbox;
        bbox.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath(), QStringLiteral("-")});
        QVERIFY(bbox.waitForFinished());
        const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
        QList<QStringList> words; // page, xMin, yMin, xMax, text
        int page = 0;
        static const QRegularExpression tag(QStringLiteral(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
        for (auto m = tag.globalMatch(html); m.hasNext();) {
            const QRegularExpressionMatch w = m.next();
            if (w.captured(0).startsWith(QLatin1String("<page"))) ++page;
            else words.append({QString::number(page), w.captured(1), w.captured(2), w.captured(3), w.captured(4)});
        }
        QCOMPARE(words.size(), placed.size());
        const double cm = 72 / 2.54, margin = 0.6;
        for (int i = 0; i < placed.size(); ++i) {
            const Placed& p = placed[i];
            const QStringList& w = words[i];
            QCOMPARE(w[4], p.text);
            QCOMPARE(w[0].toInt(), p.page);
            QVERIFY2(qAbs(w[1].toDouble() / cm - margin - p.x) < 0.01, qPrintable(p.text + " left " + w[1]));
            QVERIFY2(qAbs(w[2].toDouble() / cm - margin - p.y) < 0.02, qPrintable(p.text + " top " + w[2]));
            QVERIFY2(qAbs((w[3].toDouble() - w[1].toDouble()) / cm - p.width) < 0.01,
                     qPrintable(p.text + " width " + QString::number((w[3].toDouble() - w[1].toDouble()) / cm)));
        }
    }

    // Where the printer says documents go: the file $KOBU_PRINT_PDF names, by its full path also when it is
    // named from the working folder, before and after the document; without it and without a printer, a new
    // file for each document in the documents folder.
    void destinations() {
        const QString workingFolder = QDir::currentPath();
        QDir::setCurrent(folder->path());
        qputenv("KOBU_PRINT_PDF", "report.pdf");
        SystemPrinter printer;
        const DocumentDestination file{DocumentDestination::PdfFile, QDir::current().absoluteFilePath("report.pdf")};
        QCOMPARE(printer.nextDocumentDestination(), file);
        QCOMPARE(errorOf([&] { printPages(printer, 1); }), 0);
        QCOMPARE(printer.lastDocumentDestination(), file);
        QDir::setCurrent(workingFolder);

        qunsetenv("KOBU_PRINT_PDF");
        if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("a printer is set up on this machine");
        const DocumentDestination next = printer.nextDocumentDestination();
        QCOMPARE(next.kind, DocumentDestination::NewPdfFiles);
        QVERIFY(QDir::isAbsolutePath(next.name));
    }
};

QTEST_MAIN(TestPrinter)
#include "test_printer.moc"
