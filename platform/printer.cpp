#include "platform/printer.h"

#include "platform/filesystem.h"
#include "platform/runtime.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLibrary>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <algorithm>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr double kCmPerInch = 2.54;
// Margin of the printable area on a PDF page and on the recording device, in centimetres.
constexpr double kPdfMargin = 0.6;
// Resolution of a PDF page and of the recording device: what "device pixels" are there.
constexpr int kPdfDpi = 600;

[[noreturn]] void invalidProperty() { throw RuntimeError(380, QStringLiteral("Invalid property value")); }

double unitsPerCm(int scaleMode) {
    switch (scaleMode) {
    case vbTwips: return 1440.0 / kCmPerInch;
    case vbPoints: return 72.0 / kCmPerInch;
    case vbInches: return 1.0 / kCmPerInch;
    case vbMillimeters: return 10.0;
    default: return 1.0;
    }
}

QPageSize pageSizeOf(int paperSize) {
    return QPageSize(paperSize == vbPRPSLetter ? QPageSize::Letter : QPageSize::A4);
}

QPageLayout::Orientation qtOrientation(int orientation) {
    return orientation == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

// ---- Printer -----------------------------------------------------------------------------------

Printer::~Printer() = default;

void Printer::setScaleMode(int mode) {
    switch (mode) {
    case vbTwips:
    case vbPoints:
    case vbInches:
    case vbMillimeters:
    case vbCentimeters: scaleMode_ = mode; return;
    default: invalidProperty();
    }
}

void Printer::setPaperSize(int size) {
    if (size != vbPRPSA4 && size != vbPRPSLetter) invalidProperty();
    paperSize_ = size;
}

void Printer::setOrientation(int orientation) {
    if (orientation != vbPRORPortrait && orientation != vbPRORLandscape) invalidProperty();
    orientation_ = orientation;
}

void Printer::setDrawWidth(int pixels) {
    if (pixels < 1) invalidProperty();
    drawWidth_ = pixels;
}

double Printer::toCm(double v) const { return v / unitsPerCm(scaleMode_); }
double Printer::fromCm(double v) const { return v * unitsPerCm(scaleMode_); }

double Printer::ScaleWidth() {
    return fromCm(printableSizeCm(paperSize_, orientation_).width());
}

double Printer::ScaleHeight() {
    return fromCm(printableSizeCm(paperSize_, orientation_).height());
}

const QFont& Printer::currentFont() {
    metrics();
    return font_;
}

const Printer::Measures& Printer::metrics() {
    if (!metrics_) {
        int style = Regular;
        if (bold_) style |= Bold;
        if (italic_) style |= Italic;
        if (underline_) style |= Underline;
        font_ = toQFont(Font{fontName_, fontSize_, style});
        QPaintDevice* device = measuringDevice();
        const QFontMetricsF m(font_, device);
        metrics_.emplace(Measures{m, m.ascent(), double(device->logicalDpiX()),
                                  m.lineSpacing() / device->logicalDpiY() * kCmPerInch});
    }
    return *metrics_;
}

double Printer::TextWidth(const QString& text) {
    const Measures& m = metrics();
    return fromCm(m.metrics.horizontalAdvance(text) / m.dpiX * kCmPerInch);
}

double Printer::TextHeight() { return fromCm(metrics().lineSpacingCm); }

void Printer::openPage() {
    if (pageOpen_) return;
    try {
        beginPage(!inDocument_, paperSize_, orientation_);
    } catch (...) {
        resetDocument(); // the device gave the document up
        throw;
    }
    inDocument_ = true;
    pageOpen_ = true;
}

void Printer::resetDocument() {
    inDocument_ = false;
    pageOpen_ = false;
    page_ = 1;
    currentX_ = ScaleLeft();
    currentY_ = ScaleTop();
}

void Printer::Print(const QString& text, bool lineEnd) {
    openPage();
    if (!text.isEmpty()) drawText(toCm(currentX_), toCm(currentY_), text, currentFont(), metrics().ascent);
    if (lineEnd) {
        currentX_ = ScaleLeft();
        currentY_ += TextHeight();
    } else {
        currentX_ += TextWidth(text);
    }
}

void Printer::Line(double x1, double y1, double x2, double y2, ColorValue colour) {
    openPage();
    drawLine(toCm(x1), toCm(y1), toCm(x2), toCm(y2), drawWidth_, colour);
    currentX_ = x2;
    currentY_ = y2;
}

void Printer::NewPage() {
    openPage(); // a page that received nothing is still a page of the document
    pageOpen_ = false;
    ++page_;
    currentX_ = ScaleLeft();
    currentY_ = ScaleTop();
}

void Printer::EndDoc() {
    const bool open = inDocument_;
    resetDocument(); // whether or not the device can finish the document
    if (open) endDocument();
}

QSizeF Printer::paperLessMargins(int paperSize, int orientation, double margin) {
    QSizeF paper = pageSizeOf(paperSize).size(QPageSize::Millimeter) / 10.0;
    if (orientation == vbPRORLandscape) paper.transpose();
    return {paper.width() - 2 * margin, paper.height() - 2 * margin};
}

// ---- SystemPrinter -----------------------------------------------------------------------------

namespace {

[[noreturn]] void printerError() { throw RuntimeError(482, QStringLiteral("Printer error")); }

// Where a new document goes: the default printer, or a PDF file when $KOBU_PRINT_PDF is set or no
// printer is set up.
struct Destination {
    bool pdf = true;
    QString name; // printer name or file path
};

// The folder a report's PDF file is made in when no printer is set up.
QString documentsFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

Destination chooseDestination(bool forDocument) {
    const QString named = qEnvironmentVariable("KOBU_PRINT_PDF");
    if (!named.isEmpty()) return {true, named};
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) return {false, info.printerName()};
    if (!forDocument) return {true, QString()};
    const QString folder = documentsFolder();
    QDir().mkpath(folder);
    const QString stem = QStringLiteral("Zantiv Video Library ") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(stem + QStringLiteral(" (%1).pdf").arg(n));
    return {true, path};
}

const QString kDocName = QStringLiteral("Zantiv Video Library");

// The printer a document is measured on, and painted on when it goes to a printer. A PDF document is
// measured on a PDF printer of the resolution its file is written at.
std::unique_ptr<QPrinter> makePrinter(const Destination& d) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (d.pdf) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(kPdfDpi);
    } else {
        printer->setPrinterName(d.name);
    }
    printer->setDocName(kDocName);
    printer->setFullPage(false);
    return printer;
}

QPageLayout pdfLayout(int paperSize, int orientation) {
    return QPageLayout(pageSizeOf(paperSize), qtOrientation(orientation),
                       QMarginsF(kPdfMargin, kPdfMargin, kPdfMargin, kPdfMargin) * 10.0, QPageLayout::Millimeter);
}

// The print system (CUPS) as far as the printer object asks it: whether a printer takes jobs now, and
// whether the last job handed to it was taken. Qt hands a printer's document to CUPS at the end of the
// painting, on this thread, and tells nothing of the outcome; CUPS keeps the outcome of a thread's last
// request. The library is the one Qt's print support has loaded.
class Cups {
  public:
    static Cups& instance() {
        static Cups cups;
        return cups;
    }

    // The printer is there and accepting jobs (a paused one still queues them until it goes on).
    bool takesJobs(const QString& printer) {
        if (!getNamedDest_) return true;
        const QStringList parts = printer.split(u'/'); // "name/instance"
        const QByteArray name = parts.value(0).toLocal8Bit(), instance = parts.value(1).toLocal8Bit();
        Dest* dest = getNamedDest_(nullptr, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
        if (!dest) return false;
        const char* accepting = getOption_("printer-is-accepting-jobs", dest->numOptions, dest->options);
        const bool takes = !(accepting && qstrcmp(accepting, "false") == 0);
        freeDests_(1, dest);
        return takes;
    }

    // The last request to CUPS on this thread succeeded (its status is one of the successful ones).
    bool lastRequestSucceeded() { return !lastError_ || lastError_() < 0x0100; }

  private:
    struct Option {
        char* name;
        char* value;
    };
    struct Dest {
        char* name;
        char* instance;
        int isDefault;
        int numOptions;
        Option* options;
    };

    Cups() : library_(QStringLiteral("cups"), 2) {
        getNamedDest_ = reinterpret_cast<Dest* (*)(void*, const char*, const char*)>(library_.resolve("cupsGetNamedDest"));
        getOption_ = reinterpret_cast<const char* (*)(const char*, int, Option*)>(library_.resolve("cupsGetOption"));
        freeDests_ = reinterpret_cast<void (*)(int, Dest*)>(library_.resolve("cupsFreeDests"));
        lastError_ = reinterpret_cast<int (*)()>(library_.resolve("cupsLastError"));
        if (!getNamedDest_ || !getOption_ || !freeDests_) getNamedDest_ = nullptr;
    }

    QLibrary library_;
    Dest* (*getNamedDest_)(void*, const char*, const char*) = nullptr;
    const char* (*getOption_)(const char*, int, Option*) = nullptr;
    void (*freeDests_)(int, Dest*) = nullptr;
    int (*lastError_)() = nullptr;
};

} // namespace

// What the PDF writer writes goes through here to the file, so that a write the file refuses or cuts
// short is seen. After the first such write nothing more is written: the document is lost already.
class SystemPrinter::Output : public QIODevice {
  public:
    explicit Output(QIODevice& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool failed() const { return failed_; }
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!failed_ && file_.write(data, size) != size) failed_ = true;
        return failed_ ? -1 : size;
    }

  private:
    QIODevice& file_;
    bool failed_ = false;
};

SystemPrinter::SystemPrinter() = default;

SystemPrinter::~SystemPrinter() {
    if (painter_) finishDocument(false);
}

void SystemPrinter::configure(QPrinter& printer, int paperSize, int orientation) const {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        printer.setPageLayout(pdfLayout(paperSize, orientation));
        return;
    }
    printer.setPageSize(pageSizeOf(paperSize));
    printer.setPageOrientation(qtOrientation(orientation));
}

QPaintDevice* SystemPrinter::measuringDevice() {
    if (!printer_) setDestinationPrinter(makePrinter(chooseDestination(false)));
    return printer_.get();
}

QSizeF SystemPrinter::printableSizeCm(int paperSize, int orientation) {
    if (painter_) {
        QPrinter probe(QPrinter::HighResolution);
        if (printer_->outputFormat() == QPrinter::PdfFormat) probe.setOutputFormat(QPrinter::PdfFormat);
        else probe.setPrinterName(printer_->printerName());
        configure(probe, paperSize, orientation);
        return probe.pageLayout().paintRect(QPageLayout::Millimeter).size() / 10.0;
    }
    measuringDevice();
    configure(*printer_, paperSize, orientation);
    return printer_->pageLayout().paintRect(QPageLayout::Millimeter).size() / 10.0;
}

void SystemPrinter::setDestinationPrinter(std::unique_ptr<QPrinter> printer) {
    printer_ = std::move(printer);
    pixelsPerCm_ = printer_->resolution() / kCmPerInch;
    fontChanged();
}

std::unique_ptr<QIODevice> SystemPrinter::openPdfFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) { // a device or a pipe, written straight
        auto straight = std::make_unique<QFile>(path);
        if (!straight->open(QIODevice::WriteOnly)) return nullptr;
        return straight;
    }
    // Written beside its name and renamed over it once it is whole and on the disk; a report that
    // replaces another keeps that one's permissions.
    struct stat st {};
    const mode_t mode = ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    auto whole = std::make_unique<DurableFile>(path, mode);
    if (whole->create()) return whole;
    // A folder that takes no new file but holds a writable one of that name: written in place, as a
    // report always could be there (a failure is still reported, and what was written emptied out).
    auto inPlace = std::make_unique<QFile>(path);
    if (!info.isFile() || !inPlace->open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
    return inPlace;
}

bool SystemPrinter::closePdfFile(QIODevice& file, bool keep) {
    if (auto* whole = dynamic_cast<DurableFile*>(&file)) {
        // The commit puts the file on the disk before it takes the name; given up, it never takes it.
        if (keep) return whole->commit();
        whole->abandon();
        return false;
    }
    if (auto* straight = qobject_cast<QFileDevice*>(&file)) {
        bool ok = straight->flush();
        // A device or a pipe may not keep what it is given on a disk: that is not an error.
        ok = ok && syncToDisk(straight->fileName());
        // A report written in place that failed is emptied out rather than left looking whole.
        if ((!keep || !ok) && QFileInfo(straight->fileName()).isFile()) straight->resize(0);
        straight->close();
        return keep && ok && straight->error() == QFileDevice::NoError;
    }
    file.close();
    return keep;
}

void SystemPrinter::beginPage(bool first, int paperSize, int orientation) {
    if (!first) {
        flushTexts();
        // A file that has stopped taking the document fails it now, not after every page is drawn.
        if (output_ && output_->failed()) failDocument();
        if (pdf_) {
            pdf_->setPageLayout(pdfLayout(paperSize, orientation));
            if (pdf_->newPage()) return;
        } else {
            configure(*printer_, paperSize, orientation);
            if (printer_->newPage()) return;
        }
        failDocument();
    }
    const Destination d = chooseDestination(true);
    setDestinationPrinter(makePrinter(d));
    rawFont_ = QRawFont();
    configure(*printer_, paperSize, orientation);
    destination_ = d.name;
    if (d.pdf) {
        file_ = openPdfFile(d.name);
        if (!file_) {
            destination_.clear();
            printerError();
        }
        output_ = std::make_unique<Output>(*file_);
        pdf_ = std::make_unique<QPdfWriter>(output_.get());
        pdf_->setResolution(kPdfDpi);
        pdf_->setTitle(kDocName);
        pdf_->setPageLayout(pdfLayout(paperSize, orientation));
        target_ = pdf_.get();
    } else {
        if (!Cups::instance().takesJobs(d.name)) {
            destination_.clear();
            printerError();
        }
        target_ = printer_.get();
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(target_)) failDocument();
}

void SystemPrinter::drawText(double x, double y, const QString& text, const QFont& font, double ascent) {
    // Report texts are short lines of Latin script: their glyphs come straight from the font's character
    // map, without shaping each one anew, and the texts of one font go to the page as one run.
    if (!rawFont_.isValid() || font != rawFontOf_) {
        flushTexts();
        rawFontOf_ = font;
        rawFont_ = QRawFont::fromFont(QFont(font, target_));
    }
    const size_t at = glyphs_.size();
    int count = int(text.size());
    glyphs_.resize(at + size_t(count));
    quint32* const glyphs = glyphs_.data() + at;
    const bool plain = !font.underline() && !font.strikeOut() &&
                       rawFont_.glyphIndexesForChars(text.constData(), count, glyphs, &count) &&
                       std::find(glyphs, glyphs + count, 0u) == glyphs + count;
    if (!plain) {
        // Lines through or under the text, or a character the font lacks: the painter draws it whole
        // and finds a fallback font.
        glyphs_.resize(at);
        flushTexts();
        painter_->setPen(Qt::black);
        painter_->setFont(font);
        painter_->drawText(QPointF(x * pixelsPerCm(), y * pixelsPerCm() + ascent), text);
        return;
    }
    glyphs_.resize(at + size_t(count));
    advances_.resize(size_t(count));
    rawFont_.advancesForGlyphIndexes(glyphs_.data() + at, advances_.data(), count, QRawFont::KernedAdvances);
    QPointF pen(x * pixelsPerCm(), y * pixelsPerCm() + ascent);
    for (const QPointF& a : advances_) {
        positions_.push_back(pen);
        pen += a;
    }
}

void SystemPrinter::flushTexts() {
    if (glyphs_.empty()) return;
    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setRawData(glyphs_.data(), positions_.data(), int(glyphs_.size()));
    if (painter_->pen() != QPen(Qt::black)) painter_->setPen(Qt::black);
    painter_->drawGlyphRun(QPointF(), run);
    glyphs_.clear();
    positions_.clear();
}

void SystemPrinter::drawLine(double x1, double y1, double x2, double y2, int widthPixels, ColorValue colour) {
    flushTexts();
    QPen pen(toQColor(colour), widthPixels);
    pen.setCapStyle(Qt::FlatCap);
    painter_->setPen(pen);
    const double k = pixelsPerCm();
    painter_->drawLine(QPointF(x1 * k, y1 * k), QPointF(x2 * k, y2 * k));
}

bool SystemPrinter::finishDocument(bool keep) {
    glyphs_.clear();
    positions_.clear();
    bool ok = painter_ && painter_->isActive() ? painter_->end() : false;
    painter_.reset();
    target_ = nullptr;
    if (pdf_) {
        pdf_.reset();
        ok = ok && !output_->failed();
        output_.reset();
        ok = closePdfFile(*file_, keep && ok) && ok;
        file_.reset();
    } else if (printer_ && ok) {
        // The painter's end has just handed the document to CUPS.
        const QPrinter::PrinterState state = printer_->printerState();
        ok = Cups::instance().lastRequestSucceeded() && state != QPrinter::Error && state != QPrinter::Aborted;
    }
    destination_.clear();
    return ok && keep;
}

void SystemPrinter::failDocument() {
    finishDocument(false);
    printerError();
}

void SystemPrinter::endDocument() {
    if (!painter_) return;
    flushTexts();
    const DocumentDestination went = pdf_ ? DocumentDestination{DocumentDestination::PdfFile,
                                                                QFileInfo(destination_).absoluteFilePath()}
                                          : DocumentDestination{DocumentDestination::DefaultPrinter, destination_};
    if (!finishDocument(true)) printerError();
    last_ = went;
}

DocumentDestination SystemPrinter::nextDocumentDestination() const {
    const Destination d = chooseDestination(false);
    if (!d.pdf) return {DocumentDestination::DefaultPrinter, d.name};
    if (d.name.isEmpty()) return {DocumentDestination::NewPdfFiles, documentsFolder()};
    return {DocumentDestination::PdfFile, QFileInfo(d.name).absoluteFilePath()};
}

// ---- RecordingPrinter --------------------------------------------------------------------------

RecordingPrinter::RecordingPrinter() : device_(1, 1, QImage::Format_RGB32) {
    const int dotsPerMeter = int(std::lround(kPdfDpi / 0.0254));
    device_.setDotsPerMeterX(dotsPerMeter);
    device_.setDotsPerMeterY(dotsPerMeter);
}

QSizeF RecordingPrinter::printableSizeCm(int paperSize, int orientation) {
    return paperLessMargins(paperSize, orientation, kPdfMargin);
}

RecordingPrinter::Call& RecordingPrinter::record(Call::Kind kind) {
    Call c;
    c.kind = kind;
    c.page = page_;
    c.orientation = orientation_;
    c.fontName = FontName();
    c.fontSize = FontSize();
    c.bold = FontBold();
    c.italic = FontItalic();
    c.underline = FontUnderline();
    c.drawWidth = DrawWidth();
    calls_.append(c);
    return calls_.last();
}

void RecordingPrinter::beginPage(bool first, int, int orientation) {
    page_ = first ? 1 : page_ + 1;
    orientation_ = orientation;
    if (!first) record(Call::NewPage);
}

void RecordingPrinter::drawText(double x, double y, const QString& text, const QFont&, double) {
    Call& c = record(Call::Text);
    c.x = x;
    c.y = y;
    c.text = text;
}

void RecordingPrinter::drawLine(double x1, double y1, double x2, double y2, int, ColorValue) {
    Call& c = record(Call::Line);
    c.x = x1;
    c.y = y1;
    c.x2 = x2;
    c.y2 = y2;
}

void RecordingPrinter::endDocument() {
    record(Call::EndDoc);
    ++documents_;
}

QList<RecordingPrinter::Call> RecordingPrinter::texts(int page) const {
    QList<Call> out;
    for (const Call& c : calls_)
        if (c.kind == Call::Text && (page == 0 || c.page == page)) out.append(c);
    return out;
}

QList<RecordingPrinter::Call> RecordingPrinter::lines(int page) const {
    QList<Call> out;
    for (const Call& c : calls_)
        if (c.kind == Call::Line && (page == 0 || c.page == page)) out.append(c);
    return out;
}

// ---- the program's printer ---------------------------------------------------------------------

namespace {
std::unique_ptr<Printer>& installed() {
    static std::unique_ptr<Printer> device;
    return device;
}
} // namespace

Printer& printer() {
    std::unique_ptr<Printer>& device = installed();
    if (!device) device = std::make_unique<SystemPrinter>();
    return *device;
}

void installPrinter(std::unique_ptr<Printer> device) { installed() = std::move(device); }

} // namespace platform
