/*
 * Runs the add, edit, delete and cancel flow of a record-keeping screen on top of RecordScreen,
 * driven by seven buttons that buildButtons creates and connects. Each click sets the mode
 * caption, the buttons through setButtons, the colour and lock of the record boxes, and whether
 * the list and Auto Find are open. The two saves ask first, then run ChecksPass, a duplicate-name
 * search and CheckBeforeWrite, and only then write through WriteRecordFields inside writeOrCancel.
 * The ZantivGlobals flags RecordActive, EntryPending, LengthsValid, NameBeforeEdit, BlankFieldName
 * and MessageTitle carry the state between these steps, and shownAtEdit_ keeps each box's text
 * from the moment Edit was clicked.
 */
#include "core/maintscreen.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/logo.h"
#include "platform/dates.h"
#include "platform/runtime.h"
#include "platform/text.h"

using namespace platform;
using namespace ZantivGlobals;

namespace kobu {

namespace {
const QString kClickOk = QStringLiteral("Click OK Button To Return.");
const QString kSaveOrCancel = QStringLiteral("Click YES to save it or NO to Cancel.");
const Font kButtonFont{QStringLiteral("MS Sans Serif"), 9.75, Bold};
const Font kFrameFont{QStringLiteral("MS Sans Serif"), 8.25, Bold | Italic};
constexpr ColorValue kFrameCaption = 0x0000FF;

// Runs the field writes of an AddNew or Edit; a value the engine refuses cancels the AddNew or Edit before
// the error goes on, so nothing half-set stays pending on the recordset.
template <class Write> void writeOrCancel(dao::Recordset& rs, Write write) {
    // Only RuntimeError is caught; after CancelUpdate it is rethrown unchanged, so the caller
    // still sees the failure and Update is never reached.
    try {
        write();
    } catch (const RuntimeError&) {
        rs.CancelUpdate();
        throw;
    }
}
} // namespace

const QString MaintenanceScreen::AddingNewRecord = QStringLiteral("Adding New Record");
const QString MaintenanceScreen::EditingCurrentRecord = QStringLiteral("Editing Current Record");
const QString MaintenanceScreen::DeletingCurrentRecord = QStringLiteral("Deleting Current Record");
const QString MaintenanceScreen::NoEntriesFound = QStringLiteral("No Entries Found");
const QString MaintenanceScreen::EmptyTableText =
    QStringLiteral("Table is Empty! Please Click The ADD Button To Begin Entering Data.");

MaintenanceScreen::MaintenanceScreen(const ScreenDesign& design, const RecordListDescription& list,
                                     const MaintenanceDescription& maintenance)
    : RecordScreen(design, list), maintenance_(maintenance) {}

// Twips; the list and Auto Find places are relative to their frames.
const RecordScreen::SharedPlaces MaintenanceScreen::MaintenancePlaces{.title = {4920, 0, 4092, 396},
                                                                      .mode = {4920, 396, 3972, 396},
                                                                      .recordFrame = {180, 800, 9012, 2300},
                                                                      .listFrame = {180, 3150, 7312, 2400},
                                                                      .list = {204, 276, 6936, 2010},
                                                                      .autoFindFrame = {180, 5600, 7312, 600},
                                                                      .autoFind = {204, 200, 6940, 288}};

Image* MaintenanceScreen::buildMaintenanceLayout(const QString& titleCaption, const QString& modeCaption,
                                                 const SharedPlaces& places) {
    auto* Image1 = addLogoBanner(client(), QStringLiteral("Image1"));
    buildSharedControls(places, titleCaption, modeCaption);
    lblSelectRecord->setFont(Font{QStringLiteral("MS Sans Serif"), 13.5, Bold | Italic | Underline});
    // The three frames share one caption font and colour.
    for (Frame* frame : {FrameRecordResults, framePNScroll, frameAutoFind}) {
        frame->setFont(kFrameFont);
        frame->setForeColor(kFrameCaption);
    }
    return Image1;
}

void MaintenanceScreen::buildButtons(const ButtonTops& tops, double left) {
    // Every button shares the same left edge and a 1700 by 421 twip size; only its top differs.
    auto button = [&](const char* name, const char* caption, double top, const char* tip) {
        return add<CommandButton>(client(), QString::fromLatin1(name),
                                  {.caption = QString::fromLatin1(caption), .at = {left, top, 1700, 421},
                                   .font = kButtonFont, .tip = QString::fromLatin1(tip)});
    };
    cmdCancel = button("cmdCancel", "Cancel", tops.cancel, "Cancel The Process.");
    cmdEdit = button("cmdEdit", "Edit", tops.edit, "Modifies The Current Record.");
    cmdDelete = button("cmdDelete", "Delete", tops.del, "Removes The Record From The Database.");
    cmdAdd = button("cmdAdd", "Add", tops.add, "Add a Record To the Database.");
    cmdSaveAdd = button("cmdSaveAdd", "Save Add", tops.saveAdd, "Saves The Record To The Database.");
    cmdSaveEdit = button("cmdSaveEdit", "Save Edit", tops.saveEdit, "Saves The Edited Record To The Database.");
    cmdMenu = button("cmdMenu", "Menu", tops.menu, "Brings out the menu when clicked.");
    connect(cmdCancel, &CommandButton::Click, this, [this] { CancelClick(); });
    connect(cmdEdit, &CommandButton::Click, this, [this] { EditClick(); });
    connect(cmdDelete, &CommandButton::Click, this, [this] { DeleteClick(); });
    connect(cmdAdd, &CommandButton::Click, this, [this] { AddClick(); });
    connect(cmdSaveAdd, &CommandButton::Click, this, [this] { SaveAddClick(); });
    connect(cmdSaveEdit, &CommandButton::Click, this, [this] { SaveEditClick(); });
    connect(cmdMenu, &CommandButton::Click, this, [this] { PopupMenuButton(); });
}

// ---- the read side, the maintenance screens' way ---------------------------------------------------

void MaintenanceScreen::setButtons(bool cancel, bool edit, bool del, bool add, bool saveAdd, bool saveEdit) {
    // Arguments run in the order cancel, edit, delete, add, save add, save edit; the Menu button
    // is never touched here.
    cmdCancel->setEnabled(cancel);
    cmdEdit->setEnabled(edit);
    cmdDelete->setEnabled(del);
    cmdAdd->setEnabled(add);
    cmdSaveAdd->setEnabled(saveAdd);
    cmdSaveEdit->setEnabled(saveEdit);
}

// While the list loads only Add is on, so a click cannot act on a row that is not yet shown.
void MaintenanceScreen::ListLoadStarting() { setButtons(false, false, false, true, false, false); }

void MaintenanceScreen::SwitchOffRecordActions() { setButtons(false, false, false, false, false, false); }

// Edit, Delete and Add are on for a shown row, and the focus goes back to Auto Find.
void MaintenanceScreen::ShowCurrentRecord() {
    RecordActive = false;
    ClosePickLists();
    setButtons(false, true, true, true, false, false);
    ShowRecordFields();
    txtAutoFind->SetFocus();
}

void MaintenanceScreen::LockRecordFields() {
    RecordActive = false;
    RecordScreen::LockRecordFields();
    List1->setToolTipText(ListTip);
    txtAutoFind->setToolTipText(AutoFindTip);
}

void MaintenanceScreen::UnlockRecordFields() {
    // The number box stays locked, so the number chosen by Add cannot be typed over.
    for (TextBox* box : recordBoxes())
        if (box != rules_.numberBox) box->setLocked(false);
    List1->setToolTipText(QString());
    txtAutoFind->setToolTipText(QString());
}

void MaintenanceScreen::WriteRecordFields(dao::Recordset& rs) {
    // Writes only the key column, from the key box's text as it stands.
    rs.setField(recordList().keyField, rules_.keyBox->Text());
}

bool MaintenanceScreen::KeptAsShown(const TextBox* box) const {
    // A box missing from shownAtEdit_ counts as changed; Add empties the map, so on an add every
    // field is written.
    const auto shown = shownAtEdit_.constFind(box);
    return shown != shownAtEdit_.cend() && *shown == box->Text();
}

void MaintenanceScreen::WriteUnlessKept(dao::Recordset& rs, const QString& field, const TextBox* box,
                                        const QVariant& value) {
    if (!KeptAsShown(box)) rs.setField(field, value);
}

// ---- start-up and the empty state ------------------------------------------------------------------

void MaintenanceScreen::InitialiseScreen() {
    // MoveLast comes before RecordCount so the count covers every row; if anything throws, counted
    // stays 0 and the empty state is shown.
    long counted = 0;
    try {
        dao::DataControl& table = listData();
        table.Refresh();
        table.recordset().MoveLast(); // fails on an empty table
        if (table.recordset().RecordCount() > 0) {
            counted = table.recordset().RecordCount();
            LoadNameList();
            LockRecordFields();
        }
    } catch (const RuntimeError&) {
        // Trapped: the empty state follows when no row was counted.
    }
    if (counted == 0) ShowEmptyState();
}

void MaintenanceScreen::ShowEmptyState() {
    List1->setEnabled(false);
    txtAutoFind->setToolTipText(QString());
    txtAutoFind->setText(EmptyTableText); // the Auto Find change runs: "Selecting Record", no button
    txtAutoFind->setLocked(true);
    cmdAdd->setEnabled(true);
    setMode(NoEntriesFound);
}

void MaintenanceScreen::ReopenListAndAutoFind() {
    List1->setBackColor(vbWindowBackground);
    txtAutoFind->setBackColor(vbWindowBackground);
    txtAutoFind->setLocked(false);
}

void MaintenanceScreen::CloseListAndAutoFind() {
    List1->Clear();
    // Closed, the list is emptied and both controls take the menu-bar colour.
    List1->setBackColor(vbMenuBar);
    txtAutoFind->setBackColor(vbMenuBar);
    txtAutoFind->setLocked(true);
}

// ---- Add and Save Add -----------------------------------------------------------------------------

qint32 MaintenanceScreen::LowestFreeNumber() {
    // An empty table gives 1 without running the query; otherwise the result is the query's n
    // column, cut to 32 bits.
    qint32 n = 1;
    dao::DataControl& table = listData();
    table.Refresh();
    if (table.recordset().RecordCount() == 0) return n;
    const auto found = table.database().OpenRecordset(QStringLiteral("SELECT LOWEST_FREE(%1) AS n FROM %2")
                                                          .arg(maintenance_.numberField, table.RecordSource));
    return qint32(found->field(QStringLiteral("n")).toLongLong());
}

void MaintenanceScreen::AddClick() {
    // Emptying shownAtEdit_ makes KeptAsShown false for every box.
    shownAtEdit_.clear();
    RecordActive = true;
    txtAutoFind->setText(QString());
    setMode(AddingNewRecord);
    EntryPending = true;
    setButtons(true, false, false, false, true, false);
    const bool numbered = !maintenance_.numberField.isEmpty();
    // The number is fetched before the boxes are cleared and unlocked; screens with no number
    // field get 0 and run no query.
    const qint32 number = numbered ? LowestFreeNumber() : 0;
    SetRecordFieldsColour(AddingColour);
    ClearRecordFields();
    UnlockRecordFields();
    // The number appears only when the screen has both a number field and a number box.
    if (numbered && rules_.numberBox) {
        rules_.numberBox->setBackColor(NumberBoxColour);
        rules_.numberBox->setText(QString::number(number));
    }
    SetAddDefaults();
    CloseListAndAutoFind();
    if (rules_.focusAfterAdd) rules_.focusAfterAdd->SetFocus();
}

void MaintenanceScreen::ReplaceQuotesInNames() {
    for (TextBox* box : rules_.quoteReplaced) box->setText(ReplaceQuotes(box->Text()));
}

void MaintenanceScreen::CheckFieldLengths() {
    for (const RecordBoxRules::Limit& limit : rules_.lengthLimits) {
        const QString text = trimBlanks(limit.box->Text());
        // Limits run in order on the trimmed text; the first one exceeded clears LengthsValid,
        // shows its rule, takes the focus and stops every later check.
        if (characterCount(text) > limit.maxLength) {
            LengthsValid = false;
            ShowTooLongError(text, limit.rule);
            limit.box->SetFocus();
            return;
        }
    }
    // The text as it will be written, blanks included, must fit its column.
    const dao::Recordset& rs = listData().recordset();
    for (const RecordBoxRules::TextColumn& column : rules_.textColumns) {
        const qsizetype length = characterCount(column.box->Text());
        const int width = rs.FieldSize(column.field);
        // A column size of 0 or less is not checked. Here the text is not trimmed: 51 characters
        // including a trailing blank are refused for a column of 50.
        if (width > 0 && length > width) {
            LengthsValid = false;
            MsgBox(joinLines({column.name + QStringLiteral(" is too long to be stored: %1 characters, blanks "
                                                           "included, where %2 fit!")
                                                .arg(length)
                                                .arg(width),
                              QStringLiteral("Please Try A Different One!"), kClickOk}),
                   vbCritical, MessageTitle);
            column.box->SetFocus();
            return;
        }
    }
}

bool MaintenanceScreen::ChecksPass() {
    // The order matters: quotes are replaced before the length checks, so a double quote, which
    // becomes two backquotes, counts as two characters.
    if (!CheckDate()) return false;
    ReplaceQuotesInNames();
    for (const RecordBoxRules::Blank& blank : rules_.blankChecks) {
        if (trimBlanks(blank.box->Text()).isEmpty()) {
            BlankFieldName = blank.name;
            ShowBlankFieldError();
            blank.box->SetFocus();
            return false;
        }
    }
    // LengthsValid is set first because CheckFieldLengths only ever clears it.
    LengthsValid = true;
    CheckFieldLengths();
    return LengthsValid;
}

bool MaintenanceScreen::CheckDateBox(TextBox* box, const QString& fieldName) {
    // Text that does not parse, or a date later than today, is refused with a message and the
    // focus returns to the box.
    const std::optional<DateAndTime> date = parseDateText(box->Text());
    QString refusal;
    if (!date)
        refusal = fieldName + QStringLiteral(" is an invalid date!");
    else if (isLaterThanToday(*date))
        refusal = fieldName + QStringLiteral(" not yet occured!");
    if (refusal.isEmpty()) return true;
    MsgBox(joinLines({refusal, QStringLiteral("Please Try A Different Date."), kClickOk}), vbCritical, MessageTitle);
    box->SetFocus();
    return false;
}

bool MaintenanceScreen::NameExists(const QString& name) {
    return findName(listData().recordset(), recordList().keyField, name);
}

void MaintenanceScreen::RefuseDuplicate(const QString& name, const QString& retryLine) {
    // The screen's duplicate line follows the name directly, so it supplies its own leading space.
    MsgBox(joinLines({name + maintenance_.duplicateLine, retryLine, kClickOk}), vbCritical, MessageTitle);
    rules_.keyBox->SetFocus();
}

// Ends an add or edit without writing; only the edit path asks for the stored row to be found and
// shown again.
void MaintenanceScreen::DropEntry(bool showStoredRow) {
    setMode(ViewingCurrentRecord);
    SetRecordFieldsColour(vbWindowBackground);
    if (showStoredRow) {
        // The row as stored (a refused save may have moved the set away from it).
        if (!locateShownRow(listData().recordset())) ShowUnexpectedError();
        ShowCurrentRecord();
    }
    ClearRecordFields();
    LoadNameList();
    ReopenListAndAutoFind();
    txtAutoFind->setText(QString());
}

void MaintenanceScreen::SaveAddClick() {
    MessageTitle = AddingNewRecord;
    // Any answer but Yes drops the entry, keeping nothing that was typed.
    if (MsgBox(joinLines({maintenance_.addQuestion, kSaveOrCancel}), vbYesNo + vbQuestion, MessageTitle) != vbYes) {
        DropEntry(false);
        return;
    }
    if (!ChecksPass()) return;
    const QString name = trimBlanks(rules_.keyBox->Text());
    if (NameExists(name)) {
        RefuseDuplicate(name, maintenance_.addRetryLine);
        return;
    }
    if (!CheckBeforeWrite()) return;
    dao::Recordset& rs = listData().recordset();
    setMousePointer(platform::Screen::vbHourglass);
    // AddNew, the field writes, Update, then MoveLast and rememberShownRow, so a later Edit or
    // Delete finds this row by its identity.
    rs.AddNew();
    writeOrCancel(rs, [&] { WriteRecordFields(rs); });
    rs.Update();
    rs.MoveLast(); // the row just added
    rememberShownRow();
    setMousePointer(platform::Screen::vbDefault);
    MsgBox(joinLines({maintenance_.addedMessage, kClickOk}), vbOKOnly + vbInformation, MessageTitle);
    setMode(ViewingCurrentRecord);
    SetRecordFieldsColour(vbWindowBackground);
    List1->setEnabled(true); // disabled while the table was empty
    ReopenListAndAutoFind();
    ShowCurrentRecord();
    LoadNameList();
}

// ---- Edit and Save Edit ---------------------------------------------------------------------------

void MaintenanceScreen::EditClick() {
    shownAtEdit_.clear();
    // The text of every box is kept as it is now, for KeptAsShown to compare against at save.
    for (const TextBox* box : recordBoxes()) shownAtEdit_.insert(box, box->Text());
    setMode(EditingCurrentRecord);
    RecordActive = true;
    // Kept trimmed, so blanks alone never make the name count as changed.
    NameBeforeEdit = trimBlanks(rules_.keyBox->Text());
    EntryPending = true;
    setButtons(true, false, false, false, false, true);
    SetRecordFieldsColour(EditingColour);
    UnlockRecordFields();
    if (rules_.numberBox) rules_.numberBox->setBackColor(NumberBoxColour);
    EditOpened();
    CloseListAndAutoFind();
    if (rules_.focusAfterEdit) rules_.focusAfterEdit->SetFocus();
}

void MaintenanceScreen::SaveEditClick() {
    MessageTitle = EditingCurrentRecord;
    if (MsgBox(joinLines({QStringLiteral("Do you want to change this Record?"), kSaveOrCancel}), vbYesNo + vbQuestion,
               MessageTitle) != vbYes) {
        // No drops the edit and shows the row as stored, undoing what was typed.
        DropEntry(true);
        return;
    }
    dao::Recordset& rs = listData().recordset();
    if (!ChecksPass()) return;
    const QString name = trimBlanks(rules_.keyBox->Text());
    // Only a changed name (letter case counts) is searched for.
    if (name != NameBeforeEdit && NameExists(name)) {
        RefuseDuplicate(name, QStringLiteral("Please Try A Different Name."));
        return;
    }
    if (!CheckBeforeWrite()) return;
    // The row being edited is the row shown, found by its identity rather than by its name.
    if (!locateShownRow(rs)) ShowUnexpectedError();
    setMousePointer(platform::Screen::vbHourglass);
    rs.Edit();
    writeOrCancel(rs, [&] { WriteRecordFields(rs); });
    rs.Update();
    setMousePointer(platform::Screen::vbDefault);
    MsgBox(joinLines({QStringLiteral("The Record Has Been Updated!"), kClickOk}), vbOKOnly + vbInformation,
           MessageTitle);
    setMode(ViewingCurrentRecord);
    SetRecordFieldsColour(vbWindowBackground);
    ReopenListAndAutoFind();
    txtAutoFind->setText(QString());
    ShowCurrentRecord();
    LoadNameList();
}

// ---- Delete and Cancel ----------------------------------------------------------------------------

void MaintenanceScreen::DeleteClick() {
    // vbDefaultButton2 makes No the default answer, so pressing Enter does not delete.
    setMode(DeletingCurrentRecord);
    setButtons(true, false, false, false, false, false);
    SetRecordFieldsColour(DeletingColour);
    const int answer = MsgBox(joinLines({QStringLiteral("Are You Positive you want to Delete This Record?"),
                                         QStringLiteral("Click YES to Delete it or NO to Cancel.")}),
                              vbYesNo + vbQuestion + vbDefaultButton2, MessageTitle);
    // On No the boxes are cleared and the list reloaded; only screens that ask for it also empty
    // Auto Find.
    if (answer != vbYes) {
        setMode(SelectingRecord);
        SetRecordFieldsColour(vbWindowBackground);
        ClearRecordFields();
        LoadNameList();
        if (maintenance_.deleteNoEmptiesAutoFind) txtAutoFind->setText(QString());
        return;
    }
    dao::Recordset& rs = listData().recordset();
    setMousePointer(platform::Screen::vbHourglass);
    // ShowUnexpectedError ends the program, so Delete runs only on the row that was shown.
    if (!locateShownRow(rs)) ShowUnexpectedError();
    rs.Delete();
    setMousePointer(platform::Screen::vbDefault);
    MsgBox(joinLines({maintenance_.deletedMessage, kClickOk}), vbOKOnly + vbInformation, MessageTitle);
    SetRecordFieldsColour(vbWindowBackground);
    ClearRecordFields();
    LoadNameList();
    // InitialiseScreen runs last so that deleting the final row leads to the empty state.
    InitialiseScreen();
}

void MaintenanceScreen::CancelClick() {
    // InitialiseScreen runs after the list and Auto Find are reopened, so an empty table locks
    // Auto Find again; the boxes are then cleared and the list loaded once more before the fields
    // are locked.
    setMode(ViewingCurrentRecord);
    setButtons(false, true, true, true, false, false);
    HidePickLists();
    SetRecordFieldsColour(vbWindowBackground);
    ReopenListAndAutoFind();
    txtAutoFind->setText(QString());
    EntryPending = false;
    InitialiseScreen();
    ClearRecordFields();
    LoadNameList();
    CancelLockRecordFields();
}

} // namespace kobu
