#include "maintenance/frmBor.h"

#include "core/formats.h"
#include "core/globals.h"
#include "platform/dao.h"
#include "platform/runtime.h"

#include <QDateTime>

using namespace platform;
using namespace ZantivGlobals;

namespace kobu {

namespace {

constexpr ColorValue kRecordLabel = 0x000080; // dark red

ScreenDesign borrowerDesign() {
    return ScreenDesign{QStringLiteral("frmBor"),
                        QStringLiteral("Zantiv Video Library - Borrower Maintenance"),
                        9375,
                        6285,
                        MenuBar::BorrowerMaintenance,
                        {{QStringLiteral("Data2"), QStringLiteral("BORR")},
                         {QStringLiteral("Data11"), QStringLiteral("Settings")}}};
}

RecordListDescription borrowerList() {
    return RecordListDescription{QStringLiteral("Borrower Maintenance"), QStringLiteral("Borrower Names"),
                                 QStringLiteral("Loading Borrower Names!"), QStringLiteral("BOR_NAME"),
                                 QStringLiteral("Data2")};
}

const Font kButtonFont{QStringLiteral("MS Sans Serif"), 9.75, Bold};

} // namespace

frmBor::frmBor() : RecordScreen(borrowerDesign(), borrowerList()) { buildLayout(); }

void frmBor::buildLayout() {
    Image1 = add<Image>(client(), QStringLiteral("Image1"), {.at = {120, 100, 4068, 732}});
    buildSharedControls({.title = {4920, 0, 4092, 396},
                         .mode = {4920, 396, 3972, 396},
                         .recordFrame = {180, 800, 9012, 2300},
                         .listFrame = {180, 3150, 7312, 2400},
                         .list = {204, 276, 6936, 2010},
                         .autoFindFrame = {180, 5600, 7312, 600},
                         .autoFind = {204, 200, 6940, 288}},
                        QStringLiteral("Borrower Maintenance"), QStringLiteral("Selecting Record??"));
    lblVideoMant->setFont(Font{QStringLiteral("Arial Black"), 13.5, Bold});
    lblVideoMant->setForeColor(0x008080); // olive
    lblSelectRecord->setFont(Font{QStringLiteral("MS Sans Serif"), 13.5, Bold | Italic | Underline});

    // The four record boxes, each with its label at left 660 at the height of the box.
    auto box = [this](const char* name, const char* label, double top, double left, double width, Align align,
                      const char* tip) {
        auto* caption = add<Label>(FrameRecordResults, QStringLiteral("lbl") + QLatin1String(name).mid(3),
                                   {.caption = QString::fromLatin1(label), .at = {660, top, 1500, 288},
                                    .font = {QStringLiteral("MS Sans Serif"), 9.75, Regular}, .fore = kRecordLabel});
        auto* text = add<TextBox>(FrameRecordResults, QString::fromLatin1(name),
                                  {.at = {left, top, width, 288}, .align = align, .tip = QString::fromLatin1(tip)});
        caption->setBuddy(text);
        return std::pair{caption, text};
    };
    std::tie(lblBorNumber, txtBorNumber) =
        box("txtBorNumber", "Number ", 600, 2200, 650, Align::Right, "An Automatic and Reusable number.");
    std::tie(lblBorName, txtBorName) = box("txtBorName", "Borrower Name", 888, 2200, 4300, Align::Left,
                                           "Enter the name of the Borrower to add in the Database.");
    std::tie(lblBorDate, txtBorDate) =
        box("txtBorDate", "Borrower Date", 1176, 2200, 1500, Align::Right,
            "If You want to change the default date, please use the format you chose in Regional.");
    std::tie(lblBorTelNumber, txtBorTelNumber) = box("txtBorTelNumber", "Tel Number ", 1455, 2200, 1900,
                                                     Align::Right, "Enter the Borrower's Telephone Number.");
    // Tab order: name, number, date, telephone.
    QWidget::setTabOrder(txtBorName, txtBorNumber);
    QWidget::setTabOrder(txtBorNumber, txtBorDate);
    QWidget::setTabOrder(txtBorDate, txtBorTelNumber);
    setRecordBoxes({txtBorDate, txtBorName, txtBorNumber, txtBorTelNumber});
    connect(txtBorName, &TextBox::KeyPress, this,
            [this](int& keyAscii) { keyAscii = CapitaliseWordStart(txtBorName, keyAscii); });

    auto button = [this](const char* name, const char* caption, double top, const char* tip) {
        return add<CommandButton>(client(), QString::fromLatin1(name),
                                  {.caption = QString::fromLatin1(caption), .at = {7560, top, 1700, 421},
                                   .font = kButtonFont, .tip = QString::fromLatin1(tip)});
    };
    cmdCancel = button("cmdCancel", "Cancel", 3250, "Cancel The Process.");
    cmdEdit = button("cmdEdit", "Edit", 3672, "Modifies The Current Record.");
    cmdDelete = button("cmdDelete", "Delete", 4092, "Removes The Record From The Database.");
    cmdAdd = button("cmdAdd", "Add", 4512, "Add a Record To the Database.");
    cmdSaveAdd = button("cmdSaveAdd", "Save Add", 4932, "Saves The Record To The Database.");
    cmdSaveEdit = button("cmdSaveEdit", "Save Edit", 5352, "Saves The Edited Record To The Database.");
    cmdMenu = button("cmdMenu", "Menu", 5772, "Brings out the menu when clicked.");
    connect(cmdMenu, &CommandButton::Click, this, [this] { PopupMenuButton(); });
}

// ---- the read side, this screen's way -----------------------------------------------------------

void frmBor::ShowCurrentRecord() {
    RecordActive = false;
    cmdEdit->setEnabled(true);
    cmdDelete->setEnabled(true);
    cmdAdd->setEnabled(true);
    cmdCancel->setEnabled(false);
    cmdSaveAdd->setEnabled(false);
    cmdSaveEdit->setEnabled(false);
    dao::Recordset& rs = listData().recordset();
    txtBorName->setText(fieldText(rs.field(QStringLiteral("BOR_NAME"))));
    // A borrower numbered 0 (a row copied from an earlier version) shows an empty box.
    const QVariant number = rs.field(QStringLiteral("BOR_NUMBER"));
    txtBorNumber->setText(number.isNull() || number.toLongLong() == 0 ? QString() : fieldText(number));
    txtBorDate->setText(shortDate(rs.field(QStringLiteral("BOR_DATE"))));
    txtBorTelNumber->setText(fieldText(rs.field(QStringLiteral("BOR_TEL"))));
    txtAutoFind->SetFocus();
}

void frmBor::LockRecordFields() {
    RecordActive = false;
    RecordScreen::LockRecordFields();
    List1->setToolTipText(QStringLiteral("Click on an item to select it."));
    txtAutoFind->setToolTipText(QStringLiteral(
        "Type in a letter to start a search, adding more letters provide better results from the Auto Find."));
}

void frmBor::UnlockRecordFields() {
    txtBorDate->setLocked(false);
    txtBorName->setLocked(false);
    txtBorTelNumber->setLocked(false);
    txtBorNumber->setLocked(true);
    List1->setToolTipText(QString());
    txtAutoFind->setToolTipText(QString());
}

// ---- the write side, this screen's way ----------------------------------------------------------

bool frmBor::CheckBorrowerDate() {
    auto refuse = [this](const QString& first) {
        MsgBox(joinLines({first, QStringLiteral("Please Try A Different Date."),
                          QStringLiteral("Click OK Button To Return.")}),
               vbCritical, MessageTitle);
        txtBorDate->SetFocus();
        return false;
    };
    const std::optional<QDateTime> date = dao::dateFromText(txtBorDate->Text());
    if (!date) return refuse(QStringLiteral("Borrower Date is an invalid date!"));
    if (*date > QDateTime(QDate::currentDate(), QTime(0, 0)))
        return refuse(QStringLiteral("Borrower Date not yet occured!"));
    return true;
}

void frmBor::WriteRecordFields(dao::Recordset& rs) {
    // A row numbered 0 or without a number (copied from an earlier version) shows an empty box; its
    // stored number is kept as it is rather than replaced by an empty text the engine cannot convert.
    if (!txtBorNumber->Text().isEmpty()) rs.setField(QStringLiteral("BOR_NUMBER"), txtBorNumber->Text());
    rs.setField(QStringLiteral("BOR_NAME"), txtBorName->Text());
    rs.setField(QStringLiteral("BOR_TEL"), txtBorTelNumber->Text());
    rs.setField(QStringLiteral("BOR_DATE"), txtBorDate->Text());
}

} // namespace kobu
