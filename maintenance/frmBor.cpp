/*
 * Borrower maintenance, built on MaintenanceScreen from three descriptions. The window design
 * binds Data2 to BORR and Data11 to Settings. The list is filled from BOR_NAME through Data2. The
 * messages and the BOR_NUMBER number column complete the set. buildLayout then adds the four
 * locked record boxes, the seven buttons, the record rules and the tab order. The overrides fill
 * the boxes from the list's current row, put today's date into an added record, check the date and
 * write the boxes back to the row.
 */
#include "maintenance/frmBor.h"

#include "core/formats.h"
#include "core/globals.h"
#include "platform/dao.h"

using namespace platform;
using namespace ZantivGlobals;

namespace kobu {

namespace {

// The fore colour of the four record captions.
constexpr ColorValue kRecordLabel = 0x000080; // dark red

// Data11 on Settings is the same pairing that frmScreenDefault uses for the stored window
// geometry.
ScreenDesign borrowerDesign() {
    return ScreenDesign{QStringLiteral("frmBor"),
                        QStringLiteral("Zantiv Video Library - Borrower Maintenance"),
                        9375,
                        6285,
                        MenuBar::BorrowerMaintenance,
                        {{QStringLiteral("Data2"), QStringLiteral("BORR")},
                         {QStringLiteral("Data11"), QStringLiteral("Settings")}}};
}

// The list shows BOR_NAME from Data2, the data control that borrowerDesign binds to BORR.
RecordListDescription borrowerList() {
    return RecordListDescription{QStringLiteral("Borrower Maintenance"), QStringLiteral("Borrower Names"),
                                 QStringLiteral("Loading Borrower Names!"), QStringLiteral("BOR_NAME"),
                                 QStringLiteral("Data2")};
}

MaintenanceDescription borrowerTexts() {
    // The text of duplicateLine starts with a blank, and numberField names the column for the
    // number that is given when Add is pressed.
    return MaintenanceDescription{.addQuestion = QStringLiteral("Do you want to Add a New Record?"),
                                  .addedMessage = QStringLiteral("The New Record As Been Added!"),
                                  .deletedMessage = QStringLiteral("The Record Has Been Deleted!"),
                                  .duplicateLine = QStringLiteral(" Borrower Name already exists!"),
                                  .addRetryLine = QStringLiteral("Please Try A Different Name."),
                                  .numberField = QStringLiteral("BOR_NUMBER")};
}

} // namespace

// buildLayout runs only after the base constructor has made the shared controls
// (FrameRecordResults, lblVideoMant) that it places into and restyles.
frmBor::frmBor() : MaintenanceScreen(borrowerDesign(), borrowerList(), borrowerTexts()) { buildLayout(); }

void frmBor::buildLayout() {
    // After this call the base's title label exists, and the next two lines restyle it.
    buildMaintenanceLayout(QStringLiteral("Borrower Maintenance"), QStringLiteral("Selecting Record??"));
    lblVideoMant->setFont(Font{QStringLiteral("Arial Black"), 13.5, Bold});
    lblVideoMant->setForeColor(0x008080); // olive

    // The four record boxes, each with its label at left 660 at the height of the box.
    auto box = [this](const char* name, const char* label, double top, double width, Align align,
                      const char* tip) {
        // The label's name is made from the box's: "txtBorNumber".mid(3) is "BorNumber", which
        // gives "lblBorNumber". The label ends at 660 + 1500 = 2160, and its box starts at 2200.
        auto* caption = add<Label>(FrameRecordResults, QStringLiteral("lbl") + QLatin1String(name).mid(3),
                                   {.caption = QString::fromLatin1(label), .at = {660, top, 1500, 288},
                                    .font = {QStringLiteral("MS Sans Serif"), 9.75, Regular}, .fore = kRecordLabel});
        auto* text = add<TextBox>(FrameRecordResults, QString::fromLatin1(name),
                                  {.at = {2200, top, width, 288}, .align = align, .tip = QString::fromLatin1(tip)});
        text->setLocked(true); // opened only while a record is added or edited
        caption->setBuddy(text);
        // Both controls go back, so that each caller can keep its pair of pointers.
        return std::pair{caption, text};
    };
    // The tops 600, 888 and 1176 are one box height (288) apart, so these boxes stack edge to
    // edge; the telephone box follows at 1455.
    std::tie(lblBorNumber, txtBorNumber) =
        box("txtBorNumber", "Number ", 600, 650, Align::Right, "An Automatic and Reusable number.");
    std::tie(lblBorName, txtBorName) = box("txtBorName", "Borrower Name", 888, 4300, Align::Left,
                                           "Enter the name of the Borrower to add in the Database.");
    std::tie(lblBorDate, txtBorDate) =
        box("txtBorDate", "Borrower Date", 1176, 1500, Align::Right,
            "If You want to change the default date, please use the format you chose in Regional.");
    std::tie(lblBorTelNumber, txtBorTelNumber) = box("txtBorTelNumber", "Tel Number ", 1455, 1900, Align::Right,
                                                     "Enter the Borrower's Telephone Number.");
    setRecordBoxes({txtBorDate, txtBorName, txtBorNumber, txtBorTelNumber});
    // The handler may change the typed key; the value written into keyAscii is the key the box
    // receives. Only the name box capitalises.
    connect(txtBorName, &TextBox::KeyPress, this,
            [this](int& keyAscii) { keyAscii = CapitaliseWordStart(txtBorName, keyAscii); });

    // Seven tops, in the order cancel, edit, delete, add, save add, save edit and menu, about 420
    // apart.
    buildButtons({3250, 3672, 4092, 4512, 4932, 5352, 5772});
    // Only the name is the key box that duplicates are tested on, so two borrowers may share a
    // telephone. The name is limited to 50 characters and the telephone to 20.
    setRecordRules({.keyBox = txtBorName,
                    .numberBox = txtBorNumber,
                    .quoteReplaced = {txtBorName, txtBorTelNumber},
                    .blankChecks = {{txtBorName, QStringLiteral("Borrower Name")},
                                    {txtBorTelNumber, QStringLiteral("Borrower Tel Number")}},
                    .lengthLimits = {{txtBorName, 50, QStringLiteral("Borrower Name is FIFTY (50)!")},
                                     {txtBorTelNumber, 20, QStringLiteral("Borrower Tel Number is TWENTY (20)!")}},
                    .textColumns = {{txtBorName, QStringLiteral("BOR_NAME"), QStringLiteral("Borrower Name")},
                                    {txtBorTelNumber, QStringLiteral("BOR_TEL"), QStringLiteral("Borrower Tel Number")}},
                    .focusAfterAdd = txtBorName,
                    .focusAfterEdit = txtBorName});

    // Tab order: name, number, date, telephone.
    QWidget::setTabOrder(txtBorName, txtBorNumber);
    // Each call places the second box right after the first, so the three calls chain name,
    // number, date and telephone.
    QWidget::setTabOrder(txtBorNumber, txtBorDate);
    QWidget::setTabOrder(txtBorDate, txtBorTelNumber);
}

void frmBor::ShowRecordFields() {
    dao::Recordset& rs = listData().recordset();
    // Every value is read from the list data control's current row.
    txtBorName->setText(fieldText(rs.field(QStringLiteral("BOR_NAME"))));
    // A borrower numbered 0 (a row copied from an earlier version) shows an empty box.
    const QVariant number = rs.field(QStringLiteral("BOR_NUMBER"));
    // Null and 0 show an empty box, and so does a stored text that toLongLong cannot read, because
    // it also gives 0. A stored 7 shows "7".
    txtBorNumber->setText(number.isNull() || number.toLongLong() == 0 ? QString() : fieldText(number));
    // The date is shown through shortDate.
    txtBorDate->setText(shortDate(rs.field(QStringLiteral("BOR_DATE"))));
    txtBorTelNumber->setText(fieldText(rs.field(QStringLiteral("BOR_TEL"))));
}

// Only the date gets a default here.
void frmBor::SetAddDefaults() { txtBorDate->setText(todayText()); }

// The name passed is the one the date messages use.
bool frmBor::CheckDate() { return CheckDateBox(txtBorDate, QStringLiteral("Borrower Date")); }

// The number (always, on an edit: its box is locked) and the date are left as stored when an edit keeps
// what they showed: a row numbered 0, without a number or with a text in it (copied from an earlier
// version) shows an empty or odd box that the engine could not convert back.
void frmBor::WriteRecordFields(dao::Recordset& rs) {
    // WriteUnlessKept gets the box itself as well as its text, so it can tell whether an edit kept
    // what the box showed.
    WriteUnlessKept(rs, QStringLiteral("BOR_NUMBER"), txtBorNumber, txtBorNumber->Text());
    // The name and telephone are written every time, as typed.
    rs.setField(QStringLiteral("BOR_NAME"), txtBorName->Text());
    rs.setField(QStringLiteral("BOR_TEL"), txtBorTelNumber->Text());
    WriteUnlessKept(rs, QStringLiteral("BOR_DATE"), txtBorDate, txtBorDate->Text());
}

} // namespace kobu
