#include "maintenance/frmVideoMaint.h"

#include "core/filmfields.h"
#include "core/formats.h"
#include "core/globals.h"
#include "platform/runtime.h"
#include "platform/text.h"

#include <QScopedValueRollback>
#include <tuple>

using namespace platform;
using namespace ZantivGlobals;

namespace kobu {

namespace {

constexpr ColorValue kLabelBlue = 0xC00000;
constexpr ColorValue kPickCaption = 0x0000FF;

ScreenDesign videoDesign() {
    return ScreenDesign{QStringLiteral("frmVideoMaint"),
                        QStringLiteral("Zantiv Video Library - Video Maintenance"),
                        9375,
                        6285,
                        MenuBar::VideoMaintenance,
                        {{QStringLiteral("Data1"), QStringLiteral("FILMREF")},
                         {QStringLiteral("Data3"), QStringLiteral("FTYPE")},
                         {QStringLiteral("Data4"), QStringLiteral("VFORMAT")},
                         {QStringLiteral("Data11"), QStringLiteral("Settings")}}};
}

MaintenanceDescription maintenanceDescription() {
    MaintenanceDescription d;
    d.addQuestion = QStringLiteral("Do you want to Add New Record?");
    d.addedMessage = QStringLiteral("The New Record As Been Added!");
    d.deletedMessage = QStringLiteral("The Record As Been Deleted!");
    d.duplicateLine = QStringLiteral(" Film Name already exists!");
    d.addRetryLine = QStringLiteral("Please Try A Different Film Name!");
    d.numberField = QStringLiteral("REF_NUMBER");
    d.deleteNoEmptiesAutoFind = false;
    return d;
}

RecordListDescription listDescription() {
    return RecordListDescription{QStringLiteral("Video Maintenance"), QStringLiteral("Film Names"),
                                 QStringLiteral("Loading Film Names!"), QStringLiteral("F_NAME"),
                                 QStringLiteral("Data1")};
}

// One record box: its label, where both stand in the record frame, and the tooltip it carries while a
// record is added or edited.
struct BoxRow {
    const char* box;
    const char* label;
    const char* caption;
    Place labelAt;
    Align labelAlign;
    Place at;
    Align textAlign;
    const char* entryTip;
};

// In tab order: reference number, purchase date, format, genre, in/out, film name, actors, cost.
const BoxRow kBoxes[] = {
    {"txtRefNumber", "lblRefNumber", "Reference Number", {360, 200, 1750, 288}, Align::Left, {2112, 200, 650, 288},
     Align::Right, "An Automatic and Reusable number."},
    {"txtPurDate", "lblPurDate", "Purchase Date ", {360, 1644, 1750, 288}, Align::Left, {2112, 1620, 1500, 288},
     Align::Right, "If You want to change the default date, please use the format you chose in Regional."},
    {"txtFormat", "lblFormat", "Video Format", {360, 492, 1750, 288}, Align::Left, {2112, 480, 1000, 288},
     Align::Left, "Click to select the Video Format from the list (DVD, etc)."},
    {"txtFilmType", "lblFilmType", "Film Genre ", {3108, 492, 1152, 288}, Align::Right, {4272, 480, 1900, 288},
     Align::Left, "Click to select the Genre the film falls into (Action,etc)."},
    {"txtInOut", "lblInOut", "Film In/Out ", {3612, 1644, 1272, 288}, Align::Right, {4884, 1620, 650, 288},
     Align::Center, "This tells you if the film is in your possesion (In) or Borrowed out (Out)."},
    {"txtFilmName", "lblFilmName", "Film Name", {360, 780, 1750, 288}, Align::Left, {2112, 765, 4300, 288},
     Align::Left, "Type in the name of the film you want to enter into the Database."},
    {"txtLeadActor", "lblLeadActor", "Leading Actor", {360, 1068, 1750, 288}, Align::Left, {2112, 1050, 4300, 288},
     Align::Left, "The Main Actor of the film."},
    {"txtSupActor", "lblSupActor", "Supporting Actor", {360, 1356, 1750, 288}, Align::Left, {2112, 1335, 4300, 288},
     Align::Left, "The Secondary Actor to the Leading Actor of the film."},
    {"txtCost", "lblCost", "Cost Price ", {2760, 200, 1152, 288}, Align::Right, {3912, 200, 1350, 288}, Align::Right,
     "The price value of the item."},
};

const QString kClickOk = QStringLiteral("Click OK Button To Return.");

} // namespace

// A pick list: the hidden frame with its combo box, the box it fills, where the focus goes after a pick,
// the table it is filled from and the message when that table is empty.
struct frmVideoMaint::PickList {
    Frame* frame;
    ComboBox* combo;
    TextBox* box;
    TextBox* next;
    QString dataControl;
    QString field;
    QString emptyTable;
    QString emptyHint;
};

frmVideoMaint::frmVideoMaint() : MaintenanceScreen(videoDesign(), listDescription(), maintenanceDescription()) {
    buildLayout();
}

void frmVideoMaint::buildLayout() {
    Image1 = buildMaintenanceLayout(QStringLiteral("Video Maintenance"), SelectingRecord,
                                    {.title = {4920, 0, 3972, 396},
                                     .mode = {4920, 396, 3972, 396},
                                     .recordFrame = {180, 800, 9012, 2064},
                                     .listFrame = {180, 2916, 7312, 2640},
                                     .list = {204, 276, 6936, 2200},
                                     .autoFindFrame = {180, 5600, 7312, 600},
                                     .autoFind = {204, 200, 6940, 288}});
    lblVideoMant->setForeColor(0x800080);

    QList<TextBox*> boxes;
    QWidget* previous = nullptr;
    for (const BoxRow& row : kBoxes) {
        auto* box = add<TextBox>(FrameRecordResults, QString::fromLatin1(row.box),
                                 {.at = row.at, .align = row.textAlign});
        auto* label = add<Label>(FrameRecordResults, QString::fromLatin1(row.label),
                                 {.caption = QString::fromLatin1(row.caption), .at = row.labelAt,
                                  .font = {QStringLiteral("MS Sans Serif"), 9.75, Regular}, .fore = kLabelBlue,
                                  .align = row.labelAlign});
        label->setBuddy(box);
        box->setLocked(true);
        if (previous) setTabOrder(previous, box);
        previous = box;
        boxes << box;
    }
    auto named = [this](const char* name) { return FrameRecordResults->findChild<TextBox*>(QString::fromLatin1(name)); };
    txtRefNumber = named("txtRefNumber");
    txtPurDate = named("txtPurDate");
    txtCost = named("txtCost");
    txtFormat = named("txtFormat");
    txtFilmType = named("txtFilmType");
    txtInOut = named("txtInOut");
    txtFilmName = named("txtFilmName");
    txtLeadActor = named("txtLeadActor");
    txtSupActor = named("txtSupActor");
    // Locked, cleared and coloured together, in the order the record is shown.
    setRecordBoxes({txtRefNumber, txtPurDate, txtCost, txtFormat, txtFilmType, txtInOut, txtFilmName, txtLeadActor,
                    txtSupActor});
    setRecordRules({.keyBox = txtFilmName,
                    .numberBox = txtRefNumber,
                    .quoteReplaced = {txtFilmName, txtLeadActor, txtSupActor},
                    .blankChecks = {{txtFormat, QStringLiteral("Video Format")},
                                    {txtFilmType, QStringLiteral("Film Genre")},
                                    {txtFilmName, QStringLiteral("Film Name")}},
                    .lengthLimits = {{txtFilmName, 80, QStringLiteral("Film Name is HEIGHTY (80)!")},
                                     {txtLeadActor, 50, QStringLiteral("Leading Actor is FIFTY (50)!")},
                                     {txtSupActor, 50, QStringLiteral("Supporting Actor is FIFTY (50)!")}},
                    .textColumns = {{txtFormat, QStringLiteral("V_FORMAT"), QStringLiteral("Video Format")},
                                    {txtFilmType, QStringLiteral("F_TYPE"), QStringLiteral("Film Genre")},
                                    {txtFilmName, QStringLiteral("F_NAME"), QStringLiteral("Film Name")},
                                    {txtLeadActor, QStringLiteral("LEAD_ACTOR"), QStringLiteral("Leading Actor")},
                                    {txtSupActor, QStringLiteral("SUP_ACTOR"), QStringLiteral("Supporting Actor")}},
                    .focusAfterAdd = txtCost,
                    .focusAfterEdit = txtFilmName});
    buildButtons({.cancel = 3250, .edit = 3672, .del = 4092, .add = 4512, .saveAdd = 4932, .saveEdit = 5352, .menu = 5772});

    // The two pick lists, hidden, at the same place over the upper part of the name list.
    auto pickFrame = [this](const char* frameName, const char* caption, const char* comboName, const char* closeName) {
        auto* frame = add<Frame>(client(), QString::fromLatin1(frameName),
                                 {.caption = QString::fromLatin1(caption), .at = {2250, 2916, 3172, 1092},
                                  .font = {QStringLiteral("MS Sans Serif"), 9.75, Underline}, .fore = kPickCaption,
                                  .visible = false});
        auto* combo = add<ComboBox>(frame, QString::fromLatin1(comboName), {.at = {200, 360, 2772, 288}, .visible = false});
        auto* close = add<CommandButton>(frame, QString::fromLatin1(closeName),
                                         {.caption = QStringLiteral("Close"), .at = {1036, 720, 1100, 252}});
        return std::tuple{frame, combo, close};
    };
    std::tie(Frame2, Combo1, cmdFormatClose) =
        pickFrame("Frame2", "Select Video Format from the list", "Combo1", "cmdFormatClose");
    std::tie(Frame1, Combo2, cmdTypeClose) = pickFrame("Frame1", "Select Film Type from the list", "Combo2", "cmdTypeClose");

    const PickList formatList{Frame2, Combo1, txtFormat, txtFilmType, QStringLiteral("Data4"), QStringLiteral("V_FORMAT"),
                              QStringLiteral("Format Table is empty!"),
                              QStringLiteral("Click on Menu button and select Format Maintenance to add some.")};
    const PickList genreList{Frame1, Combo2, txtFilmType, txtFilmName, QStringLiteral("Data3"), QStringLiteral("F_TYPE"),
                             QStringLiteral("Genre Table is empty!"),
                             QStringLiteral("Click on Menu button and select Genre Maintenance to add some.")};
    for (const PickList& pick : {formatList, genreList}) {
        connect(pick.box, &TextBox::MouseDown, this, [this, pick] { OpenPickList(pick); });
        connect(pick.combo, &ComboBox::Click, this, [this, pick] { PickEntry(pick); });
        // The format and genre are never typed; the box is locked, so its text stays.
        connect(pick.box, &TextBox::KeyPress, this, [] {
            MsgBox(joinLines({QStringLiteral("Click The Box To Select From The List!"), kClickOk}), vbCritical,
                   MessageTitle);
        });
    }
    connect(cmdFormatClose, &CommandButton::Click, this, [this] {
        ClosePickLists();
        txtFormat->SetFocus();
    });
    connect(cmdTypeClose, &CommandButton::Click, this, [this] {
        ClosePickLists();
        txtFilmType->SetFocus();
    });

    connect(txtCost, &TextBox::KeyPress, this, [](int& key) { FilterNumericKey(key); });
    connect(txtCost, &TextBox::Change, this, [this] { CostChange(); });
    for (TextBox* box : {txtFilmName, txtLeadActor, txtSupActor})
        connect(box, &TextBox::KeyPress, this, [box](int& key) { key = CapitaliseWordStart(box, key); });
    connect(txtInOut, &TextBox::Change, this, [this] { InOutColour(); });
}

// ---- the read side, this screen's way -----------------------------------------------------------

void frmVideoMaint::ShowRecordFields() {
    txtFormat->setToolTipText(QString());
    txtFilmType->setToolTipText(QString());
    // The stored cost as shown is never refused by the check meant for typing (a text stored in the
    // cost column shows as it is).
    const QScopedValueRollback<bool> showing(showingRecord_, true);
    ShowFilmFields(listData().recordset(), {txtRefNumber, txtPurDate, txtCost, txtFormat, txtFilmType, txtInOut,
                                            txtFilmName, txtLeadActor, txtSupActor});
}

void frmVideoMaint::LockRecordFields() {
    MaintenanceScreen::LockRecordFields();
    for (TextBox* box : recordBoxes()) box->setToolTipText(QString());
    txtFormat->setMousePointer(PointerDefault);
    txtFilmType->setMousePointer(PointerDefault);
}

void frmVideoMaint::UnlockRecordFields() {
    MaintenanceScreen::UnlockRecordFields();
    txtInOut->setLocked(true);
    for (const BoxRow& row : kBoxes)
        FrameRecordResults->findChild<TextBox*>(QString::fromLatin1(row.box))->setToolTipText(QString::fromLatin1(row.entryTip));
    txtFormat->setMousePointer(PointerCustom);
    txtFilmType->setMousePointer(PointerCustom);
}

// Of the nine boxes only the cost, purchase date, film name and actors take typing; the format and genre
// come from their pick lists.
void frmVideoMaint::LockPickBoxes() {
    for (TextBox* box : {txtInOut, txtFormat, txtFilmType}) box->setLocked(true);
}

void frmVideoMaint::SetAddDefaults() {
    txtPurDate->setText(todayText());
    txtInOut->setText(QStringLiteral("IN"));
    LockPickBoxes();
}

void frmVideoMaint::EditOpened() { LockPickBoxes(); }

void frmVideoMaint::AfterListClick() { InOutColour(); }

void frmVideoMaint::InOutColour() { ColourInOut(txtInOut); }

// ---- the pick lists -----------------------------------------------------------------------------

void frmVideoMaint::ClosePickLists() {
    Combo1->Clear();
    Combo1->setVisible(false);
    Frame2->setVisible(false);
    Combo2->Clear();
    Combo2->setVisible(false);
    Frame1->setVisible(false);
}

void frmVideoMaint::HidePickLists() {
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, Frame1, Frame2}) w->setVisible(false);
}

// A press on the format or genre box opens its list, only while a record is added or edited.
void frmVideoMaint::OpenPickList(const PickList& pick) {
    if (!RecordActive) return;
    ClosePickLists();
    pick.frame->setVisible(true);
    pick.combo->setVisible(true);
    dao::DataControl& source = data(pick.dataControl);
    source.Refresh();
    dao::Recordset& rs = source.recordset();
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
        while (!rs.Eof()) {
            const QVariant name = rs.field(pick.field);
            if (!name.isNull()) pick.combo->AddItem(fieldText(name));
            rs.MoveNext();
        }
    }
    if (pick.combo->ListCount() == 0) {
        ClosePickLists();
        MsgBox(joinLines({pick.emptyTable, pick.emptyHint, kClickOk}), vbCritical, MessageTitle);
    }
}

// The picked entry goes into its box when a row still holds exactly that text.
void frmVideoMaint::PickEntry(const PickList& pick) {
    const QString picked = pick.combo->Text();
    pick.combo->Clear();
    dao::DataControl& source = data(pick.dataControl);
    source.Refresh();
    dao::Recordset& rs = source.recordset();
    if (rs.RecordCount() > 0) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const QVariant name = rs.field(pick.field);
            if (!name.isNull() && fieldText(name) == picked) {
                pick.box->setText(fieldText(name));
                pick.combo->setVisible(false);
                pick.frame->setVisible(false);
                break;
            }
        }
    }
    pick.next->SetFocus();
}

// ---- the cost box -------------------------------------------------------------------------------

// Digits and the separators pass, as typed or pasted; so does a leading minus sign, as a negative stored
// cost shows it (typing one is still refused by the key filter). Direction marks, which a number copied
// from right-to-left text may carry, are no part of it.
void frmVideoMaint::CostChange() {
    if (showingRecord_) return;
    const QString text = withoutDirectionMarks(txtCost->Text());
    bool refused = false;
    CheckNumericText(text.startsWith(u'-') ? text.mid(1) : text, refused);
    if (!refused) return;
    txtCost->setText(QString());
    txtCost->SetFocus();
}

// ---- the checks and the write -------------------------------------------------------------------

bool frmVideoMaint::CheckDate() { return CheckDateBox(txtPurDate, QStringLiteral("Purchase Date")); }

bool frmVideoMaint::CheckBeforeWrite() {
    if (KeptAsShown(txtCost) || trimBlanks(txtCost->Text()).isEmpty() || costFromText(txtCost->Text())) return true;
    MsgBox(joinLines({QStringLiteral("Cost Price is an invalid number!"),
                      QStringLiteral("Please Try A Different Cost Price."), kClickOk}),
           vbCritical, MessageTitle);
    txtCost->SetFocus();
    return false;
}

// The reference number, purchase date, cost and in/out are left as stored when an edit keeps what they
// showed (the in/out box is never open on an edit: a yes/no stored as text, or Null, stays as it is).
void frmVideoMaint::WriteRecordFields(dao::Recordset& rs) {
    WriteUnlessKept(rs, QStringLiteral("REF_NUMBER"), txtRefNumber, txtRefNumber->Text());
    WriteUnlessKept(rs, QStringLiteral("PURCH_DATE"), txtPurDate, txtPurDate->Text());
    // A blank cost is the whole number 0; otherwise the amount the box states, to the cent.
    const QString cost = txtCost->Text();
    WriteUnlessKept(rs, QStringLiteral("COST"), txtCost,
                    trimBlanks(cost).isEmpty() ? QVariant(0) : QVariant(costFromText(cost).value_or(0.0)));
    rs.setField(QStringLiteral("V_FORMAT"), txtFormat->Text());
    rs.setField(QStringLiteral("F_TYPE"), txtFilmType->Text());
    WriteUnlessKept(rs, QStringLiteral("F_IO"), txtInOut, txtInOut->Text() == QLatin1String("IN"));
    rs.setField(QStringLiteral("F_NAME"), txtFilmName->Text());
    rs.setField(QStringLiteral("LEAD_ACTOR"), txtLeadActor->Text());
    rs.setField(QStringLiteral("SUP_ACTOR"), txtSupActor->Text());
}

} // namespace kobu
