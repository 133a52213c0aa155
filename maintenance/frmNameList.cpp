/*
 * The format and genre screens, each built from one NameListDescription that holds everything that
 * differs between the twins. The NameListScreen constructor hands the design, list and maintenance
 * parts to MaintenanceScreen. It then restyles the shared title and list frame, adds the single
 * label and name box, the buttons, the record rules and the tab order. Of the description it keeps
 * only the key field name, which ShowRecordFields reads from the list's current row. frmFormat and
 * frmType only pass their own description.
 */
#include "maintenance/frmNameList.h"

#include "core/formats.h"
#include "core/globals.h"

using namespace platform;

namespace kobu {

// What one of the twins is: its window, table, box, texts and the few places where they differ.
struct NameListDescription {
    // The window and its data controls; the list's data control must be among them.
    ScreenDesign design;
    // keyField is used in three ways: as the list's column, as the box's column in the rules, and
    // as the column shown.
    RecordListDescription list;
    MaintenanceDescription maintenance;
    QString titleCaption;      // "Format Maintenance"
    ColorValue titleColour;    // the title label's fore colour
    QString designListCaption; // the list frame's caption until the first list load
    // The name box's and label's object names, the label's caption, and the box's tooltip.
    QString boxName, labelName, labelCaption, boxTip;
    // Places inside the record frame.
    Place labelAt, boxAt;
    Align labelAlign;
    // The field name that the blank check and the column rule use in their messages.
    QString blankName; // BlankFieldName
    // The longest name accepted; lengthRule is the text of the message shown when it is exceeded.
    int maxLength;
    QString lengthRule;
    // Seven button tops, in the order that buildButtons takes.
    MaintenanceScreen::ButtonTops buttons;
    bool boxFirstInTabOrder; // the format screen's box leads the tab order, the genre screen's follows Add...
};

namespace {

// Format: Data4 on VFORMAT, column V_FORMAT, names of up to 10 characters, and the box first in
// the tab order.
NameListDescription formatScreen() {
    return NameListDescription{
        .design = {QStringLiteral("frmFormat"),
                   QStringLiteral("Zantiv Video Library - Format Maintenance"),
                   9375,
                   6285,
                   MenuBar::FormatMaintenance,
                   {{QStringLiteral("Data4"), QStringLiteral("VFORMAT")}, {QStringLiteral("Data11"), QStringLiteral("Settings")}}},
        .list = {QStringLiteral("Format Maintenance"), QStringLiteral("Format Names"),
                 QStringLiteral("Loading Format Names!"), QStringLiteral("V_FORMAT"), QStringLiteral("Data4")},
        .maintenance = {.addQuestion = QStringLiteral("Do you want to Add New Record?"),
                        .addedMessage = QStringLiteral("The New Record Has Been Added!"),
                        .deletedMessage = QStringLiteral("The Record Has Been Deleted!"),
                        .duplicateLine = QStringLiteral(" Format Name already exists!"),
                        .addRetryLine = QStringLiteral("Please Try A Different Format Name!"),
                        .numberField = {}},
        .titleCaption = QStringLiteral("Format Maintenance"),
        .titleColour = 0x008000,
        .designListCaption = QStringLiteral("Format Names"),
        .boxName = QStringLiteral("txtFormat"),
        .labelName = QStringLiteral("lblFormat"),
        .labelCaption = QStringLiteral("Video Format"),
        .boxTip = QStringLiteral("Type in a Video Format to include in the database (DVD, etc)."),
        .labelAt = {1000, 1006, 1752, 288},
        .boxAt = {2748, 1006, 1000, 288},
        .labelAlign = Align::Left,
        .blankName = QStringLiteral("Video Format"),
        .maxLength = 10,
        .lengthRule = QStringLiteral("Format Name is TEN (10)!"),
        .buttons = {3250, 3675, 4095, 4515, 4935, 5355, 5775},
        .boxFirstInTabOrder = true};
}

// Genre: Data3 on FTYPE, column F_TYPE, names of up to 20 characters, and the box after saveAdd in
// the tab order.
NameListDescription genreScreen() {
    return NameListDescription{
        .design = {QStringLiteral("frmType"),
                   QStringLiteral("Zantiv Video Library - Genre Maintenance"),
                   9375,
                   6285,
                   MenuBar::GenreMaintenance,
                   {{QStringLiteral("Data3"), QStringLiteral("FTYPE")}, {QStringLiteral("Data11"), QStringLiteral("Settings")}}},
        .list = {QStringLiteral("Genre Maintenance"), QStringLiteral("Film Genre Names"),
                 QStringLiteral("Loading Film Genre Names!"), QStringLiteral("F_TYPE"), QStringLiteral("Data3")},
        .maintenance = {.addQuestion = QStringLiteral("Do you want to Add New Record?"),
                        .addedMessage = QStringLiteral("The New Record Has Been Added!"),
                        .deletedMessage = QStringLiteral("The Record Has Been Deleted!"),
                        .duplicateLine = QStringLiteral(" Film Genre Name already exists!"),
                        .addRetryLine = QStringLiteral("Please Try A Different Film Genre Name!"),
                        .numberField = {}},
        .titleCaption = QStringLiteral("Genre Maintenance"),
        .titleColour = 0x004080,
        .designListCaption = QStringLiteral("Film Type Names"),
        .boxName = QStringLiteral("txtFilmType"),
        .labelName = QStringLiteral("lblFilmType"),
        .labelCaption = QStringLiteral("Film Genre "),
        .boxTip = QStringLiteral("Type in a film Type to include in the Database (Action,etc)."),
        .labelAt = {1000, 1006, 1152, 288},
        .boxAt = {2148, 1006, 1900, 288},
        .labelAlign = Align::Right,
        .blankName = QStringLiteral("Film Genre"),
        .maxLength = 20,
        .lengthRule = QStringLiteral("Film Genre Name is TWENTY (20)!"),
        .buttons = {3250, 3672, 4092, 4512, 4932, 5352, 5772},
        .boxFirstInTabOrder = false};
}

} // namespace

// The description is a temporary from formatScreen or genreScreen, so only copies of its parts are
// kept, such as field_ here.
NameListScreen::NameListScreen(const NameListDescription& screen)
    : MaintenanceScreen(screen.design, screen.list, screen.maintenance), field_(screen.list.keyField) {
    // The shared SelectingRecord text is used where frmBor passes its own literal.
    buildMaintenanceLayout(screen.titleCaption, SelectingRecord);
    lblVideoMant->setForeColor(screen.titleColour);
    // Replaces the list frame's caption with the design-time one.
    framePNScroll->setCaption(screen.designListCaption);

    auto* label = add<Label>(FrameRecordResults, screen.labelName,
                             {.caption = screen.labelCaption, .at = screen.labelAt,
                              .font = {QStringLiteral("MS Sans Serif"), 9.75, Regular}, .fore = 0xC00000,
                              .align = screen.labelAlign});
    // nameBox_ is set here before the lambda below uses it.
    nameBox_ = add<TextBox>(FrameRecordResults, screen.boxName, {.at = screen.boxAt, .tip = screen.boxTip});
    label->setBuddy(nameBox_);
    connect(nameBox_, &TextBox::KeyPress, this,
            [this](int& keyAscii) { keyAscii = ZantivGlobals::CapitaliseWordStart(nameBox_, keyAscii); });
    // The one record box.
    setRecordBoxes({nameBox_});

    buildButtons(screen.buttons);
    // The name box serves as the key, the blank check, the length limit and the column rule; no
    // number box is given.
    setRecordRules({.keyBox = nameBox_,
                    .quoteReplaced = {nameBox_},
                    .blankChecks = {{nameBox_, screen.blankName}},
                    .lengthLimits = {{nameBox_, screen.maxLength, screen.lengthRule}},
                    .textColumns = {{nameBox_, screen.list.keyField, screen.blankName}},
                    .focusAfterAdd = nameBox_,
                    .focusAfterEdit = nameBox_});

    // Keyboard focus order.
    QList<QWidget*> order{cmdCancel, cmdEdit, cmdDelete, cmdAdd, List1, txtAutoFind, cmdSaveEdit, cmdSaveAdd};
    if (screen.boxFirstInTabOrder)
        order.prepend(nameBox_);
    else
        order.append(nameBox_);
    // Menu is always last.
    order.append(cmdMenu);
    // Each entry is chained to the one before it, so n entries take n − 1 calls.
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void NameListScreen::ShowRecordFields() {
    // Shows the key column of the current row, read through the field name that was copied at
    // construction.
    nameBox_->setText(fieldText(listData().recordset().field(field_)));
}

// All that is particular to frmFormat is its description.
frmFormat::frmFormat() : NameListScreen(formatScreen()) {}

// All that is particular to frmType is its description.
frmType::frmType() : NameListScreen(genreScreen()) {}

} // namespace kobu
