#include "services/frmPrintServ.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/logo.h"
#include "platform/controls.h"
#include "platform/printer.h"
#include "platform/runtime.h"

#include <QDir>
#include <QLocale>
#include <QTime>

using namespace platform;
using namespace ZantivGlobals;

namespace kobu {

const QString FreewareNotice =
    QStringLiteral("Zantiv Video Library is freeware: you may use it and give it away free of charge.");

namespace {

ScreenDesign printServDesign() {
    // No menu bar and no data controls: the screen opens the database itself.
    ScreenDesign design;
    design.name = QStringLiteral("frmPrintServ");
    design.caption = QStringLiteral("Zantiv Video Library - Printing Services");
    design.clientWidth = 9375;
    design.clientHeight = 6570;
    return design;
}

const QString kPortraitText = QStringLiteral("Printer Paper Orientation Set To Portrait");
const QString kLandscapeText = QStringLiteral("Printer Paper Orientation Set To Landscape");
const QString kToPrinterText = QStringLiteral("All Print Outs Will Be Sent To The Default Printer");
const Font kReportButtonFont{QStringLiteral("MS Sans Serif"), 12, Bold};
const QString kPrintTip = QStringLiteral("Click To Start Printing.");

// The five columns' distances from x, for headings, rows and underlines.
constexpr float kColumnStep[] = {1.4f, 0.9f, 2.4f, 4.8f};
struct Underline {
    float from, to;
};
constexpr Underline kUnderlines[] = {{0, 1.2f}, {1.4f, 2.1f}, {2.3f, 4.4f}, {4.7f, 9.2f}, {9.5f, 18.2f}};

// The page width the title, the notice and the subtitle are centred on, in both orientations.
constexpr float kCentreWidth = 21;

void printCentred(Printer& p, const QString& text, float y) {
    p.setCurrentX((kCentreWidth - p.TextWidth(text)) / 2);
    p.setCurrentY(y);
    p.Print(text);
}

// Prints the five texts of a heading or a row at y, each with line end.
void printColumns(Printer& p, float x, float y, const QString (&texts)[5]) {
    float columnX = x;
    for (int i = 0; i < 5; ++i) {
        p.setCurrentX(columnX);
        p.setCurrentY(y);
        p.Print(texts[i]);
        if (i < 4) columnX += kColumnStep[i];
    }
}

} // namespace

struct frmPrintServ::ReportButton {
    const char* name;
    const char* caption;
    double top;
    const char* orderName; // null: left as it is
    const char* orderField1;
    bool outOnly;
    const char* confirmation;
};

frmPrintServ::frmPrintServ() : ScreenForm(printServDesign()) { buildLayout(); }

void frmPrintServ::buildLayout() {
    Image1 = addLogoBanner(client(), QStringLiteral("Image1"));
    lblVideoMant = add<Label>(client(), QStringLiteral("lblVideoMant"),
                              {.caption = QStringLiteral(" Printing Services"), .at = {2640, 840, 4095, 400},
                               .font = {QStringLiteral("Arial Black"), 16.5, Bold}, .fore = 0x004080,
                               .align = Align::Center});
    Label2 = add<Label>(client(), QStringLiteral("Label2"),
                        {.caption = QStringLiteral("Printer Paper Orientation Set To "), .at = {1680, 1485, 6015, 255},
                         .font = {QStringLiteral("Arial"), 12, Bold}, .fore = 0xFF0000, .align = Align::Center});
    Label1 = add<Label>(client(), QStringLiteral("Label1"),
                        {.caption = kToPrinterText,
                         .at = {720, 1980, 8295, 495}, .font = {QStringLiteral("MS Sans Serif"), 13.5, Bold | Italic},
                         .fore = 0x0000C0, .align = Align::Center});

    static const ReportButton kButtons[] = {
        {"cmdPrintFN", "Send To Printer All Films By Order Of Film Name", 2640, "Film Name", "F_NAME", false,
         "A List Of Films By Order Of Film Name"},
        {"cmdPrintRN", "Send To Printer All Films By Order Of Reference Number", 3045, "Reference Number",
         "REF_NUMBER", false, "A List Of Films By Order Of Reference Number"},
        {"cmdPrintGenre", "Send To Printer All Films By Order Of Genre", 3450, "Genre", "F_TYPE", false,
         "A List Of Films By Order Of Genre"},
        {"cmdPrintIO", "Send To Printer All Films By Order Of In-Out", 3855, "In Out", "F_IO", false,
         "A List Of Films By Order Of In-Out"},
        {"cmdPrintFormat", "Send To Printer All Films By Order Of Format", 4260, "Format", "V_FORMAT", false,
         "A List Of Films By Order Of Format"},
        {"cmdPrintOut", "Send To Printer Only Films that are Out, by Order Of Date", 4665, nullptr, "F_OUT_DATE", true,
         "A List Of Films that are Out, by Order Of Date"},
    };
    CommandButton** targets[] = {&cmdPrintFN, &cmdPrintRN, &cmdPrintGenre, &cmdPrintIO, &cmdPrintFormat, &cmdPrintOut};
    for (int i = 0; i < 6; ++i) {
        const ReportButton& b = kButtons[i];
        auto* button = add<CommandButton>(client(), QString::fromLatin1(b.name),
                                          {.caption = QString::fromLatin1(b.caption), .at = {600, b.top, 8300, 400},
                                           .font = kReportButtonFont, .tip = kPrintTip});
        connect(button, &CommandButton::Click, this, [this, &b] { ReportClick(b); });
        *targets[i] = button;
    }
    cmdPrintOrient = add<CommandButton>(client(), QStringLiteral("cmdPrintOrient"),
                                        {.caption = QStringLiteral("Change Printer Paper Orientation"),
                                         .at = {1980, 5355, 5415, 495}, .font = {QStringLiteral("Arial"), 12, Bold}});
    cmdReturnFR = add<CommandButton>(client(), QStringLiteral("cmdReturnFR"),
                                     {.caption = QStringLiteral("Return To Film Reference Screen"),
                                      .at = {2280, 6090, 4815, 375},
                                      .font = {QStringLiteral("MS Sans Serif"), 9.75, Bold | Italic},
                                      .tip = QStringLiteral("Click To go back to Film Reference.")});
    connect(cmdPrintOrient, &CommandButton::Click, this, [this] { OrientClick(); });
    connect(cmdReturnFR, &CommandButton::Click, this, [this] { Navigate(QStringLiteral("frmFilmRef")); });
    Label2->setBuddy(cmdPrintOrient);
    Label1->setBuddy(cmdPrintFN);

    // Tab order: the return button first (it holds the focus when the screen opens), then the report
    // buttons, the orientation switch and the films-out button.
    QWidget* order[] = {cmdReturnFR, cmdPrintFN, cmdPrintRN, cmdPrintGenre, cmdPrintIO, cmdPrintFormat, cmdPrintOrient,
                        cmdPrintOut};
    for (size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

// ---- load, orientation, unload ----------------------------------------------------------------

void frmPrintServ::PrepareData() {
    Db = dao::DBEngine::OpenDatabase(App::Path() + QStringLiteral("\\Kobu.mdb"));
    SettingsRs = Db.OpenRecordset(QStringLiteral("SELECT * FROM Settings"));
}

void frmPrintServ::LoadGeometryRow() {
    // An empty P_ORIENT, which the program never writes, counts as portrait, and so does a database
    // without its Settings row (the first write adds it).
    Landscape = SettingsRs->RecordCount() > 0 && SettingsRs->field(QStringLiteral("P_ORIENT")).toBool();
    LoadSharedGeometry(*SettingsRs);
}

void frmPrintServ::InitialiseScreen() {
    ShowOrientation();
    ShowDestination();
}

void frmPrintServ::Form_Activate() { cmdReturnFR->SetFocus(); }

void frmPrintServ::ShowOrientation() { Label2->setCaption(Landscape ? kLandscapeText : kPortraitText); }

void frmPrintServ::ShowDestination() {
    const DocumentDestination to = printer().nextDocumentDestination();
    const QString where = QDir::toNativeSeparators(to.name);
    switch (to.kind) {
    case DocumentDestination::DefaultPrinter:
        Label1->setCaption(kToPrinterText);
        break;
    case DocumentDestination::PdfFile:
        Label1->setCaption(QStringLiteral("All Print Outs Will Be Saved In The PDF File ") + where);
        break;
    case DocumentDestination::NewPdfFiles:
        Label1->setCaption(QStringLiteral("All Print Outs Will Be Saved As PDF Files In ") + where);
        break;
    }
}

// The screen's Settings set, opened anew when it shows no row: the screen this one replaced writes the
// row at its unload, after this screen opened the set, and a table that had none has one from then on.
static dao::Recordset& settingsAsTheyStand(dao::Database& db, std::shared_ptr<dao::Recordset>& settings) {
    if (settings->RecordCount() == 0) settings = db.OpenRecordset(QStringLiteral("SELECT * FROM Settings"));
    return *settings;
}

void frmPrintServ::OrientClick() {
    // The row is written before the flag and the label change.
    EditSettingsRow(settingsAsTheyStand(Db, SettingsRs));
    SettingsRs->setField(QStringLiteral("P_ORIENT"), !Landscape);
    SettingsRs->Update();
    Landscape = !Landscape;
    ShowOrientation();
}

void frmPrintServ::UnloadScreen() {
    setMousePointer(Screen::vbHourglass);
    StoreWindowGeometry(settingsAsTheyStand(Db, SettingsRs), *this);
    Db = dao::Database();
    ReportRs.reset();
    SettingsRs.reset();
    setMousePointer(Screen::vbDefault);
}

void frmPrintServ::ReportClick(const ReportButton& b) {
    if (b.orderName) OrderName = QString::fromLatin1(b.orderName);
    OrderField1 = QString::fromLatin1(b.orderField1);
    OrderField2 = QStringLiteral("F_NAME");
    if (b.outOnly)
        PrintFilmsOut();
    else
        PrintFilmList();
    // A report written to a file instead of a printer says so, and names the file.
    const DocumentDestination went = printer().lastDocumentDestination();
    QStringList lines{QString::fromLatin1(b.confirmation)};
    if (went.kind == DocumentDestination::PdfFile)
        lines << QStringLiteral("Has Been Saved As The PDF File") << QDir::toNativeSeparators(went.name);
    else
        lines << QStringLiteral("Has Been Sent To The Default Printer");
    lines << QStringLiteral("Click OK Button To Return.");
    MsgBox(joinLines(lines), vbInformation, MessageTitle);
    ShowDestination();
}

// ---- the report engine ------------------------------------------------------------------------

void frmPrintServ::PrintFilmList() { PrintReport(false); }

void frmPrintServ::PrintFilmsOut() { PrintReport(true); }

void frmPrintServ::PrintReport(bool outOnly) {
    const QString subtitle = outOnly ? QStringLiteral("Films Out indexed by Date") : QStringLiteral("Indexed by ") + OrderName;
    ReportRs = Db.OpenRecordset(QStringLiteral("SELECT * FROM FilmRef ORDER By ") + OrderField1 + QStringLiteral(", ") +
                                OrderField2);
    Printer& p = printer();
    p.setScaleMode(vbCentimeters);
    p.setPaperSize(vbPRPSA4);
    float x, y;
    if (!Landscape) {
        p.setOrientation(vbPRORPortrait);
        x = float(p.CurrentX()) - 0.6f;
        y = float(p.CurrentY()) - 0.6f;
    } else {
        p.setOrientation(vbPRORLandscape);
        x = float(p.CurrentX()) + 0.5f;
        y = float(p.CurrentY()) - 0.4f;
    }
    // 1 cm above the lower edge of the printable area.
    const float bottom = float(p.ScaleTop() + p.ScaleHeight()) - 1;

    p.Print(QString(), false); // opens the first page
    y += 1.5f;
    x += 1.5f;
    p.setFontName(QStringLiteral("Arial"));
    p.setFontSize(25);
    p.setFontBold(true);
    printCentred(p, QStringLiteral("Zantiv Video Library"), y);
    y += 1;
    p.setFontSize(10);
    p.setFontBold(false);
    printCentred(p, FreewareNotice, y);
    y += 0.4f;
    PrintPageHeader(p, x, y, subtitle, outOnly);

    const QString in = QStringLiteral("IN"), out = QStringLiteral("OUT");
    while (!ReportRs->Eof()) {
        const QVariant io = ReportRs->field(QStringLiteral("F_IO"));
        // The films-out report passes over every film that is not plainly out (in, or an empty F_IO).
        if (outOnly && (io.isNull() || io.toBool())) {
            ReportRs->MoveNext();
            continue;
        }
        const QString name = fieldText(ReportRs->field(QStringLiteral("F_NAME")));
        const QString ref = fieldText(ReportRs->field(QStringLiteral("REF_NUMBER")));
        y += 0.4f;
        if (outOnly) {
            printColumns(p, x, y,
                         {ref, out, shortDate(ReportRs->field(QStringLiteral("F_OUT_DATE"))),
                          fieldText(ReportRs->field(QStringLiteral("BOR_NAME"))), name});
        } else {
            printColumns(p, x, y,
                         {ref, io.toBool() ? in : out, fieldText(ReportRs->field(QStringLiteral("V_FORMAT"))),
                          fieldText(ReportRs->field(QStringLiteral("F_TYPE"))), name});
        }
        // The film name ended its line: the position is one line below the row.
        if (p.CurrentY() >= bottom) {
            p.NewPage();
            y = 1;
            PrintPageHeader(p, x, y, subtitle, outOnly);
        }
        ReportRs->MoveNext();
    }
    p.EndDoc();
    ReportRs.reset();
}

// The header of every page from the date line down: date and time, page number and subtitle, the
// column headings and their underlines. Leaves y where the next row is measured from.
void frmPrintServ::PrintPageHeader(Printer& p, float x, float& y, const QString& subtitle, bool outOnly) {
    const QLocale locale = QLocale::system();
    p.setCurrentX(x);
    p.setCurrentY(y);
    p.Print(QStringLiteral("Date:  ") + todayText() + QStringLiteral("  Time:  ") +
            locale.toString(QTime::currentTime(), QLocale::ShortFormat));
    y += 0.4f;

    p.setCurrentX(x);
    p.setCurrentY(y);
    p.Print(QStringLiteral("Page:  ") + QString::number(p.Page()), false);
    p.setFontBold(true);
    p.setFontItalic(true);
    printCentred(p, subtitle, y);
    p.setFontItalic(false);
    y += 0.4f;

    const QString headings[5] = {QStringLiteral("Ref.No."), QStringLiteral("I/O"),
                                 outOnly ? QStringLiteral("Out Date") : QStringLiteral("Format"),
                                 outOnly ? QStringLiteral("Borrower Name") : QStringLiteral("Genre"),
                                 QStringLiteral("Film Name")};
    printColumns(p, x, y, headings);

    const float underlineY = y + 0.4f;
    p.setFontBold(false);
    const float underlineX = Landscape ? x - 0.1f : x;
    p.setDrawWidth(3);
    for (const Underline& u : kUnderlines) p.Line(underlineX + u.from, underlineY, underlineX + u.to, underlineY, 0);
    y += 0.1f;
}

} // namespace kobu
