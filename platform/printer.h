// The printer object: a document drawn page by page in the units of the chosen scale, with a current
// print position, a current font and the line width, on A4 or Letter paper in either orientation.
//
//     platform::Printer& p = platform::printer();
//     p.setScaleMode(platform::vbCentimeters);
//     p.setPaperSize(platform::vbPRPSA4);
//     p.setCurrentX(2); p.setCurrentY(1);
//     p.setFontName("Arial"); p.setFontSize(10);
//     p.Print("Page:  1", false);      // stays on the line
//     p.Print("more");                  // ends the line: CurrentY moves one line of the current font down
//     p.Line(2, 3, 10, 3, 0);
//     p.NewPage(); ... p.EndDoc();
//
// Positions are measured from the top-left corner of the printable area, y growing downwards; a text is
// printed with its top-left corner at the current position. The first output of a document opens its
// first page; the settings (scale, paper, orientation, font, line width) outlive the document.
//
// Printer is abstract over its device: SystemPrinter draws with QPainter on the default printer or a PDF
// file, RecordingPrinter keeps every call for tests. Both measure text with the same fonts.
#pragma once

#include "platform/controls.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class QPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;

namespace platform {

enum PrinterScaleMode { vbTwips = 1, vbPoints = 2, vbInches = 5, vbMillimeters = 6, vbCentimeters = 7 };
enum PrinterPaperSize { vbPRPSLetter = 1, vbPRPSA4 = 9 };
enum PrinterOrientation { vbPRORPortrait = 1, vbPRORLandscape = 2 };

// Where documents go.
struct DocumentDestination {
    enum Kind {
        DefaultPrinter, // `name` is the printer's name
        PdfFile,        // `name` is the file's full path
        NewPdfFiles,    // each document into a new PDF file in the folder `name`
    };
    Kind kind = DefaultPrinter;
    QString name;
    bool operator==(const DocumentDestination&) const = default;
};

class Printer {
  public:
    virtual ~Printer();

    int ScaleMode() const { return scaleMode_; }
    void setScaleMode(int mode); // error 380 for a mode not listed above
    int PaperSize() const { return paperSize_; }
    void setPaperSize(int size);
    int Orientation() const { return orientation_; }
    void setOrientation(int orientation);

    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void setCurrentX(double x) { currentX_ = x; }
    void setCurrentY(double y) { currentY_ = y; }

    // The printable area in the scale's units; its top-left corner is 0, 0.
    double ScaleLeft() const { return 0; }
    double ScaleTop() const { return 0; }
    double ScaleWidth();
    double ScaleHeight();

    QString FontName() const { return fontName_; }
    void setFontName(const QString& name) { fontName_ = name; fontChanged(); }
    double FontSize() const { return fontSize_; }
    void setFontSize(double points) { fontSize_ = points; fontChanged(); }
    bool FontBold() const { return bold_; }
    void setFontBold(bool on) { bold_ = on; fontChanged(); }
    bool FontItalic() const { return italic_; }
    void setFontItalic(bool on) { italic_ = on; fontChanged(); }
    bool FontUnderline() const { return underline_; }
    void setFontUnderline(bool on) { underline_ = on; fontChanged(); }
    const QFont& currentFont();

    // In the scale's units, in the current font.
    double TextWidth(const QString& text);
    double TextHeight();

    // Prints the text at the current position. With a line end the position moves to the start of the
    // next line (one line of the current font further down); without one it moves to the text's end.
    void Print(const QString& text, bool lineEnd = true);
    // Line width in device pixels.
    int DrawWidth() const { return drawWidth_; }
    void setDrawWidth(int pixels);
    void Line(double x1, double y1, double x2, double y2, ColorValue colour = 0);

    // The page being printed, 1 on the first page of a document.
    int Page() const { return page_; }
    // Ends the page; the next output goes to a fresh one.
    void NewPage();
    // Ends the document and hands it to the printer; the next output starts a new document.
    void EndDoc();

    // Where the next document will go, as far as it is known before it starts.
    virtual DocumentDestination nextDocumentDestination() const = 0;
    // Where the last document that was ended went (PdfFile naming its file, or DefaultPrinter).
    virtual DocumentDestination lastDocumentDestination() const = 0;

  protected:
    // ---- the device's side; positions and sizes in centimetres -----------------------------------
    // The device that text is measured on.
    virtual QPaintDevice* measuringDevice() = 0;
    // The printable area of a page of that paper in that orientation.
    virtual QSizeF printableSizeCm(int paperSize, int orientation) = 0;
    // A page begins; the first of a document when `first`.
    virtual void beginPage(bool first, int paperSize, int orientation) = 0;
    // `ascent`: the font's ascent in the measuring device's pixels (the text's top is at y).
    virtual void drawText(double x, double y, const QString& text, const QFont& font, double ascent) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2, int widthPixels, ColorValue colour) = 0;
    virtual void endDocument() = 0;

    // The measuring device has changed: fonts are measured anew.
    void fontChanged() { metrics_.reset(); }

    // The printable area of the standard devices: the paper less a margin of `margin` cm all round.
    static QSizeF paperLessMargins(int paperSize, int orientation, double margin);

  private:
    // The current font's metrics on the measuring device, made when first needed, with what every
    // print asks of them.
    struct Measures {
        QFontMetricsF metrics;
        double ascent; // device pixels
        double dpiX;
        double lineSpacingCm;
    };
    const Measures& metrics();
    double toCm(double v) const;
    double fromCm(double v) const;
    void openPage();
    // No document: the next output starts one on page 1, at the top-left corner.
    void resetDocument();

    int scaleMode_ = vbTwips;
    int paperSize_ = vbPRPSA4;
    int orientation_ = vbPRORPortrait;
    double currentX_ = 0, currentY_ = 0;
    QString fontName_ = QStringLiteral("Arial");
    double fontSize_ = 10;
    bool bold_ = false, italic_ = false, underline_ = false;
    QFont font_;
    std::optional<Measures> metrics_;
    int drawWidth_ = 1;
    int page_ = 1;
    bool inDocument_ = false; // a page has been opened
    bool pageOpen_ = false;   // the current page has received output
};

// The system's default printer (CUPS) when one is set up; otherwise a PDF file: the one $KOBU_PRINT_PDF
// names, else a new file in the user's documents folder. A document that does not reach its destination
// whole is printer error 482, raised by the page or the end of the document that finds it out: a PDF
// file that could not be written completely is not left behind (a file of that name keeps what it held
// before); a CUPS printer that does not accept jobs is not sent the document, and one
// that refuses it when it is handed over fails it.
class SystemPrinter : public Printer {
  public:
    SystemPrinter();
    ~SystemPrinter() override;
    // Where the document being printed goes: a printer's name or a PDF file's path ("" before the
    // first page).
    QString destination() const { return destination_; }
    DocumentDestination nextDocumentDestination() const override;
    DocumentDestination lastDocumentDestination() const override { return last_; }

  protected:
    QPaintDevice* measuringDevice() override;
    QSizeF printableSizeCm(int paperSize, int orientation) override;
    void beginPage(bool first, int paperSize, int orientation) override;
    void drawText(double x, double y, const QString& text, const QFont& font, double ascent) override;
    void drawLine(double x1, double y1, double x2, double y2, int widthPixels, ColorValue colour) override;
    void endDocument() override;

    // The file a PDF document is written to, open for writing, or null when it cannot be opened. A
    // regular file is written through the file system's durable write (platform::DurableFile): beside
    // its name, taking the name only when complete and on the disk; a device or a pipe is written
    // straight.
    virtual std::unique_ptr<QIODevice> openPdfFile(const QString& path);
    // Makes what was written to that file complete and lasting (flushed, on disk, under its name) and
    // closes it; false when it could not be. With `keep` false the document failed: nothing of it is to
    // stay under the file's name.
    virtual bool closePdfFile(QIODevice& file, bool keep);

  private:
    class Output;
    void configure(QPrinter& printer, int paperSize, int orientation) const;
    // The destination's device pixels in a centimetre.
    double pixelsPerCm() const { return pixelsPerCm_; }
    void setDestinationPrinter(std::unique_ptr<QPrinter> printer);
    // Draws the texts gathered since the last call.
    void flushTexts();
    // Ends the painting and lets go of the document; true when every byte reached its destination.
    bool finishDocument(bool keep);
    [[noreturn]] void failDocument();

    std::unique_ptr<QPrinter> printer_; // the destination: measuring, and painting on a printer
    double pixelsPerCm_ = 0;
    std::unique_ptr<QIODevice> file_;   // a PDF document's file, and what the painter writes to it
    std::unique_ptr<Output> output_;
    std::unique_ptr<QPdfWriter> pdf_;
    QPaintDevice* target_ = nullptr; // what the painter paints on
    std::unique_ptr<QPainter> painter_;
    QString destination_;
    DocumentDestination last_; // where the last finished document went

    // Texts in one font are gathered into one glyph run, drawn when the font changes, a line is drawn or
    // the page ends.
    QFont rawFontOf_;
    QRawFont rawFont_;
    std::vector<quint32> glyphs_;
    std::vector<QPointF> positions_;
    std::vector<QPointF> advances_;
};

// Keeps every call with its position, font and page; nothing is printed. Text is measured on a 600 dpi
// device with the fonts the system printer uses; the printable area is the paper less 0.6 cm all round.
class RecordingPrinter : public Printer {
  public:
    struct Call {
        enum Kind { Text, Line, NewPage, EndDoc } kind = Text;
        int page = 0;
        double x = 0, y = 0, x2 = 0, y2 = 0; // cm
        QString text;
        QString fontName;
        double fontSize = 0;
        bool bold = false, italic = false, underline = false;
        int drawWidth = 0;
        int orientation = 0;
    };
    RecordingPrinter();
    const QList<Call>& calls() const { return calls_; }
    // The texts of one page, in the order printed.
    QList<Call> texts(int page = 0) const;
    QList<Call> lines(int page = 0) const;
    int documents() const { return documents_; }
    void clear() { calls_.clear(); }
    // Where its documents are said to go, the next one and the last one ended: the default printer unless
    // a test says otherwise.
    void setDestinations(const DocumentDestination& next, const DocumentDestination& last) {
        next_ = next;
        last_ = last;
    }
    DocumentDestination nextDocumentDestination() const override { return next_; }
    DocumentDestination lastDocumentDestination() const override { return last_; }

  protected:
    QPaintDevice* measuringDevice() override { return &device_; }
    QSizeF printableSizeCm(int paperSize, int orientation) override;
    void beginPage(bool first, int paperSize, int orientation) override;
    void drawText(double x, double y, const QString& text, const QFont& font, double ascent) override;
    void drawLine(double x1, double y1, double x2, double y2, int widthPixels, ColorValue colour) override;
    void endDocument() override;

  private:
    // Appends a call of that kind with the page, orientation and current font and line width.
    Call& record(Call::Kind kind);

    QImage device_;
    QList<Call> calls_;
    int page_ = 0;
    int orientation_ = vbPRORPortrait;
    int documents_ = 0;
    DocumentDestination next_{DocumentDestination::DefaultPrinter, QStringLiteral("Recorder")}, last_ = next_;
};

// The program's one printer object: the system printer, unless another device was installed.
Printer& printer();
// Installs a device in its place (tests); null goes back to the system printer.
void installPrinter(std::unique_ptr<Printer> device);

} // namespace platform
