#include "platform/printer.h"

#include "platform/runtime.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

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

const QFontMetricsF& Printer::metrics() {
    if (!metrics_) {
        int style = Regular;
        if (bold_) style |= Bold;
        if (italic_) style |= Italic;
        if (underline_) style |= Underline;
        font_ = toQFont(Font{fontName_, fontSize_, style});
        metrics_.emplace(font_, measuringDevice());
    }
    return *metrics_;
}

double Printer::TextWidth(const QString& text) {
    const QFontMetricsF& m = metrics();
    return fromCm(m.horizontalAdvance(text) / measuringDevice()->logicalDpiX() * kCmPerInch);
}

double Printer::TextHeight() {
    const QFontMetricsF& m = metrics();
    return fromCm(m.lineSpacing() / measuringDevice()->logicalDpiY() * kCmPerInch);
}

void Printer::openPage() {
    if (pageOpen_) return;
    beginPage(!inDocument_, paperSize_, orientation_);
    inDocument_ = true;
    pageOpen_ = true;
}

void Printer::Print(const QString& text, bool lineEnd) {
    openPage();
    if (!text.isEmpty()) drawText(toCm(currentX_), toCm(currentY_), text, currentFont(), metrics().ascent());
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
    if (inDocument_) endDocument();
    inDocument_ = false;
    pageOpen_ = false;
    page_ = 1;
    currentX_ = ScaleLeft();
    currentY_ = ScaleTop();
}

QSizeF Printer::paperLessMargins(int paperSize, int orientation, double margin) {
    QSizeF paper = pageSizeOf(paperSize).size(QPageSize::Millimeter) / 10.0;
    if (orientation == vbPRORLandscape) paper.transpose();
    return {paper.width() - 2 * margin, paper.height() - 2 * margin};
}

// ---- SystemPrinter -----------------------------------------------------------------------------

namespace {

// Where a new document goes: the default printer, or a PDF file when $KOBU_PRINT_PDF is set or no
// printer is set up.
struct Destination {
    bool pdf = true;
    QString name; // printer name or file path
};

Destination chooseDestination(bool forDocument) {
    const QString named = qEnvironmentVariable("KOBU_PRINT_PDF");
    if (!named.isEmpty()) return {true, named};
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) return {false, info.printerName()};
    if (!forDocument) return {true, QString()};
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    QDir().mkpath(folder);
    const QString stem = QStringLiteral("Zantiv Video Library ") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(stem + QStringLiteral(" (%1).pdf").arg(n));
    return {true, path};
}

std::unique_ptr<QPrinter> makePrinter(const Destination& d) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (d.pdf) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(kPdfDpi);
        if (!d.name.isEmpty()) printer->setOutputFileName(d.name);
    } else {
        printer->setPrinterName(d.name);
    }
    printer->setDocName(QStringLiteral("Zantiv Video Library"));
    printer->setFullPage(false);
    return printer;
}

} // namespace

SystemPrinter::SystemPrinter() = default;

SystemPrinter::~SystemPrinter() {
    if (painter_ && painter_->isActive()) painter_->end();
}

void SystemPrinter::configure(QPrinter& printer, int paperSize, int orientation) const {
    printer.setPageSize(pageSizeOf(paperSize));
    printer.setPageOrientation(qtOrientation(orientation));
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setPageMargins(QMarginsF(kPdfMargin, kPdfMargin, kPdfMargin, kPdfMargin) * 10.0,
                               QPageLayout::Millimeter);
}

QPaintDevice* SystemPrinter::measuringDevice() {
    if (!printer_) {
        printer_ = makePrinter(chooseDestination(false));
        fontChanged();
    }
    return printer_.get();
}

QSizeF SystemPrinter::printableSizeCm(int paperSize, int orientation) {
    if (painter_ && painter_->isActive()) {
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

double SystemPrinter::pixelsPerCm() const { return printer_->resolution() / kCmPerInch; }

void SystemPrinter::beginPage(bool first, int paperSize, int orientation) {
    if (first) {
        const Destination d = chooseDestination(true);
        printer_ = makePrinter(d);
        rawFont_ = QRawFont();
        fontChanged();
        configure(*printer_, paperSize, orientation);
        destination_ = d.name;
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(printer_.get())) {
            painter_.reset();
            throw RuntimeError(482, QStringLiteral("Printer error"));
        }
        return;
    }
    configure(*printer_, paperSize, orientation);
    if (!printer_->newPage()) throw RuntimeError(482, QStringLiteral("Printer error"));
}

void SystemPrinter::drawText(double x, double y, const QString& text, const QFont& font, double ascent) {
    // Report texts are short lines of Latin script: their glyphs come straight from the font's character
    // map, without shaping each one anew.
    if (!rawFont_.isValid() || font != rawFontOf_) {
        rawFontOf_ = font;
        rawFont_ = QRawFont::fromFont(QFont(font, printer_.get()));
    }
    if (painter_->pen().color() != Qt::black) painter_->setPen(Qt::black);
    QList<quint32> glyphs = rawFont_.glyphIndexesForString(text);
    if (glyphs.contains(0u)) { // a character the font lacks: let the painter find a fallback
        painter_->setFont(font);
        painter_->drawText(QPointF(x * pixelsPerCm(), y * pixelsPerCm() + ascent), text);
        return;
    }
    const QList<QPointF> advances = rawFont_.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    QPointF at;
    for (const QPointF& a : advances) {
        positions.append(at);
        at += a;
    }
    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter_->drawGlyphRun(QPointF(x * pixelsPerCm(), y * pixelsPerCm() + ascent), run);
}

void SystemPrinter::drawLine(double x1, double y1, double x2, double y2, int widthPixels, ColorValue colour) {
    QPen pen(toQColor(colour), widthPixels);
    pen.setCapStyle(Qt::FlatCap);
    painter_->setPen(pen);
    const double k = pixelsPerCm();
    painter_->drawLine(QPointF(x1 * k, y1 * k), QPointF(x2 * k, y2 * k));
}

void SystemPrinter::endDocument() {
    if (painter_) {
        const bool ok = painter_->end();
        painter_.reset();
        if (!ok) throw RuntimeError(482, QStringLiteral("Printer error"));
    }
    lastDestination_ = destination_;
    destination_.clear();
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
