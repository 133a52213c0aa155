/*
 * Implements the Film Reference screen on top of RecordScreen. The constructor lays out the logo,
 * the shared list and Auto Find controls, thirteen record boxes, a hidden borrower picker and six
 * command buttons. The RecordScreen hooks decide which films the list holds and how the picked
 * film is shown. Picking a film that reads IN enables Lend It; any other film enables Return It.
 * Lend It fills the picker from BORR, and choosing a borrower asks for confirmation, copies that
 * borrower's number, name and telephone into the film row, and marks the film out with today's
 * date. Return It sets F_IO back to true.
 */
#include "lending/frmFilmRef.h"

#include "core/filmfields.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/logo.h"
#include "platform/dates.h"
#include "platform/runtime.h"

#include <cmath>

using namespace platform;
using namespace ZantivGlobals;

namespace kobu {

namespace {

constexpr ColorValue kLightRed = 0xC0C0FF;
constexpr ColorValue kFilmLabel = 0xC00000;
constexpr ColorValue kBorrowerLabel = 0x000080;

// The two tips swap on cmdOutOnly together with its caption, so the tip always describes what the
// next click does.
const QString kOutOnlyTip = QStringLiteral("Click to show the list of Films are Out Only.");
const QString kAllFilmsTip = QStringLiteral("Click to show the list of All Films.");

// Gives the screen's name, caption, design size and menu bar, and pairs each data control with the
// table it reads. Data1 (FILMREF) and Data2 (BORR) are the names the code below looks up.
ScreenDesign filmRefDesign() {
    return ScreenDesign{QStringLiteral("frmFilmRef"),
                        QStringLiteral("Zantiv Video Library - Film Reference"),
                        9375,
                        6285,
                        MenuBar::FilmReference,
                        {{QStringLiteral("Data11"), QStringLiteral("Settings")},
                         {QStringLiteral("Data1"), QStringLiteral("FILMREF")},
                         {QStringLiteral("Data2"), QStringLiteral("BORR")},
                         {QStringLiteral("Data3"), QStringLiteral("FTYPE")},
                         {QStringLiteral("Data4"), QStringLiteral("VFORMAT")}}};
}

// Describes the film list to RecordScreen: its captions, a loading message, the F_NAME column and
// the Data1 control over FILMREF.
RecordListDescription listDescription() {
    return RecordListDescription{QStringLiteral("Film Reference"), QStringLiteral("Film Names"),
                                 QStringLiteral("Loading Film Names!"), QStringLiteral("F_NAME"),
                                 QStringLiteral("Data1")};
}

const Font kButtonFont{QStringLiteral("MS Sans Serif"), 9.75, Bold};

} // namespace

frmFilmRef::frmFilmRef() : RecordScreen(filmRefDesign(), listDescription()) { buildLayout(); }

void frmFilmRef::buildLayout() {
    Image1 = add<Image>(client(), QStringLiteral("Image1"), {.at = {120, 100, 4068, 732}});
    // The banner is drawn at the image control's size, so it fills the 4068 by 732 area.
    Image1->setPicture(logoBanner(Image1->size()));
    buildSharedControls({.title = {4920, 0, 3972, 396},
                         .mode = {4920, 396, 3972, 396},
                         .recordFrame = {180, 800, 9012, 2064},
                         .listFrame = {180, 2916, 7312, 2640},
                         .list = {204, 276, 6936, 2200},
                         .autoFindFrame = {180, 5600, 7312, 600},
                         .autoFind = {120, 240, 7072, 300}},
                        QStringLiteral("Film Reference"), SelectingRecord);

    // The record boxes with their labels: film fields in dark blue, borrower fields in dark red.
    auto box = [this](const char* name, const char* label, Place labelAt, Place at, ColorValue labelColour,
                      const char* tip) {
        // The label's name comes from the box's: dropping the three-letter prefix turns
        // txtRefNumber into lblRefNumber. The lblBorNumber lookup below relies on this.
        auto* caption = add<Label>(FrameRecordResults, QStringLiteral("lbl") + QLatin1String(name).mid(3),
                                   {.caption = QString::fromLatin1(label), .at = labelAt, .fore = labelColour,
                                    .align = Align::Right});
        auto* text = add<TextBox>(FrameRecordResults, QString::fromLatin1(name),
                                  {.at = at, .tip = QString::fromLatin1(tip)});
        caption->setBuddy(text);
        return text;
    };
    // r1 to r5 are the tops of five rows spaced 360 apart, and h is the box height. Each label
    // starts 40 lower than its box.
    const double r1 = 240, r2 = 600, r3 = 960, r4 = 1320, r5 = 1680, h = 300;
    txtRefNumber = box("txtRefNumber", "Reference Number", {60, r1 + 40, 1360, 240}, {1440, r1, 1300, h}, kFilmLabel,
                       "An Automatic and Reusable number.");
    txtPurDate = box("txtPurDate", "Purchase Date ", {2820, r1 + 40, 1300, 240}, {4140, r1, 1500, h}, kFilmLabel,
                     "The date you purchased the film.");
    txtCost = box("txtCost", "Cost Price ", {5700, r1 + 40, 1300, 240}, {7020, r1, 1860, h}, kFilmLabel,
                  "The price value of the item.");
    txtFormat = box("txtFormat", "Video Format ", {60, r2 + 40, 1360, 240}, {1440, r2, 1300, h}, kFilmLabel,
                    "The Video Format of the item (DVD, VHS, etc.).");
    txtFilmType = box("txtFilmType", "Film Genre ", {2820, r2 + 40, 1300, 240}, {4140, r2, 1500, h}, kFilmLabel,
                      "The Genre the film falls under (Action, Drama, etc.).");
    txtInOut = box("txtInOut", "Film In/Out ", {5700, r2 + 40, 1300, 240}, {7020, r2, 1860, h}, kFilmLabel,
                   "This tells you if the film is in your possesion (In) or Borrowed out (Out).");
    txtFilmName = box("txtFilmName", "Film Name", {60, r3 + 40, 1360, 240}, {1440, r3, 7440, h}, kFilmLabel,
                      "The name of the film.");
    txtLeadActor = box("txtLeadActor", "Leading Actor", {60, r4 + 40, 1360, 240}, {1440, r4, 3000, h}, kFilmLabel,
                       "The Main Actor of the film");
    txtSupActor = box("txtSupActor", "Supporting Actor", {4500, r4 + 40, 1460, 240}, {6000, r4, 2880, h}, kFilmLabel,
                      "The secondary actor to the Leading Actor of the film.");
    txtBorName = box("txtBorName", "Borrower Name", {60, r5 + 40, 1360, 240}, {1440, r5, 2640, h}, kBorrowerLabel, "");
    txtBorNumber = box("txtBorNumber", "Number ", {60, r5 + 40, 1360, 240}, {1440, r5, 600, h}, kBorrowerLabel, "");
    // txtBorNumber shares the Borrower Name position but is hidden along with its label. It still
    // receives the borrower number when a film is shown or lent, and it stays one of the record
    // boxes.
    txtBorNumber->setVisible(false);
    FrameRecordResults->findChild<Label*>(QStringLiteral("lblBorNumber"))->setVisible(false);
    txtOutDate = box("txtOutDate", "Film Out Date", {4140, r5 + 40, 1140, 240}, {5300, r5, 1200, h}, kBorrowerLabel, "");
    txtBorTelNumber = box("txtBorTelNumber", "Tel Number ", {6500, r5 + 40, 1000, 240}, {7520, r5, 1360, h},
                          kBorrowerLabel, "");
    // Hands all thirteen boxes to RecordScreen as the record's fields.
    setRecordBoxes({txtOutDate, txtBorName, txtBorNumber, txtBorTelNumber, txtCost, txtFilmName, txtFilmType,
                    txtFormat, txtInOut, txtLeadActor, txtPurDate, txtRefNumber, txtSupActor});
    // Any change to the In/Out text, whether typed or set by ShowCurrentRecord or lending,
    // recolours that box through ColourInOut.
    connect(txtInOut, &TextBox::Change, this, [this] { InOutChange(); });

    // The borrower picker, hidden until "Lend It".
    Frame1 = add<Frame>(framePNScroll, QStringLiteral("Frame1"),
                        {.caption = QStringLiteral("Select the Borrow from the list"), .at = {650, 0, 6372, 1284},
                         .fore = 0x0000FF, .visible = false});
    // The picker and its frame start hidden. LendItClick shows both, and ClosePickLists hides both
    // again.
    Combo1 = add<ComboBox>(Frame1, QStringLiteral("Combo1"),
                           {.at = {120, 360, 6132, 315}, .tip = QStringLiteral("Click to select a Borrower in the list."),
                            .visible = false});
    cnmdBorClose = add<CommandButton>(Frame1, QStringLiteral("cnmdBorClose"),
                                      {.caption = QStringLiteral("Close"), .at = {2436, 720, 1500, 372},
                                       .font = {QStringLiteral("MS Sans Serif"), 9.75, Regular}});
    // Picking an entry starts the lend at once; the confirmation question is the only step before
    // the write.
    connect(Combo1, &ComboBox::Click, this, [this] { LendToPickedBorrower(); });
    // Close hides the picker without changing the film.
    connect(cnmdBorClose, &CommandButton::Click, this, [this] { ClosePickLists(); });

    // All six buttons share the 7560 column and the 1700 by 400 size. Their tops step 405 apart,
    // from 3000 to 5025.
    auto button = [this](const char* name, const char* caption, double top, const char* tip, bool enabled = true) {
        return add<CommandButton>(client(), QString::fromLatin1(name),
                                  {.caption = QString::fromLatin1(caption), .at = {7560, top, 1700, 400},
                                   .font = kButtonFont, .tip = QString::fromLatin1(tip), .enabled = enabled});
    };
    cmdMenu = button("cmdMenu", "Menu", 3000, "Brings out the menu when clicked.");
    // Lend It starts disabled; AfterListClick enables it, or Return It, once a film is picked.
    cmdOUT = button("cmdOUT", "Lend It", 3405, "Lend Film to Borrower", false);
    // Return It starts enabled, but LockRecordFields, which runs on each activation, disables it
    // together with Lend It.
    cmdIN = button("cmdIN", "Return It", 3810, "Returns Film To The Video Library");
    cmdFilmList = button("cmdFilmList", "Film List", 4215, "Lists the films currently in the database.");
    cmdPrintServ = button("cmdPrintServ", "Film Print", 4620, "Prints out the film library to the default printer.");
    cmdOutOnly = button("cmdOutOnly", "Out Only", 5025, "Click to show the list of Films are Out Only.");
    connect(cmdMenu, &CommandButton::Click, this, [this] { PopupMenuButton(); });
    connect(cmdOUT, &CommandButton::Click, this, [this] { LendItClick(); });
    connect(cmdIN, &CommandButton::Click, this, [this] { ReturnItClick(); });
    connect(cmdFilmList, &CommandButton::Click, this, [this] { Navigate(QStringLiteral("frmFilmList")); });
    connect(cmdPrintServ, &CommandButton::Click, this, [this] { Navigate(QStringLiteral("frmPrintServ")); });
    connect(cmdOutOnly, &CommandButton::Click, this, [this] { OutOnlyClick(); });

    Label1 = add<Label>(client(), QStringLiteral("Label1"),
                        {.caption = QStringLiteral("Numer of Units"), .at = {7560, 5475, 1695, 195},
                         .font = {QStringLiteral("Arial"), 9, Bold}, .fore = 0xFF0000, .align = Align::Center});
    // Label2 shows the film count written by InitialiseScreen; the 0000 text stays only until
    // then.
    Label2 = add<Label>(client(), QStringLiteral("Label2"),
                        {.caption = QStringLiteral("0000"), .at = {7560, 5790, 1695, 255},
                         .font = {QStringLiteral("Arial"), 12, Bold}, .fore = 0x800080, .align = Align::Center});
}

// ---- load and activation ----------------------------------------------------------------------

void frmFilmRef::InitialiseScreen() {
    // Each initialisation starts with all films listed.
    OutOnly = false;
    setMousePointer(platform::Screen::vbDefault);
    // The empty-table test: the one error this screen traps.
    long n = 0;
    // MoveLast comes before RecordCount so that the count covers the whole table. An empty FILMREF
    // makes this fail, and that error counts as zero films.
    try {
        dao::DataControl& films = data(QStringLiteral("Data1"));
        films.Refresh();
        films.recordset().MoveLast();
        n = films.recordset().RecordCount();
    } catch (const RuntimeError&) {
        n = 0;
    }
    if (n > 0) Label2->setCaption(QString::number(n));
    // With no films, the list, Film List and Film Print are disabled, and Auto Find is locked,
    // showing a notice in place of input.
    if (n < 1) {
        cmdFilmList->setEnabled(false);
        cmdPrintServ->setEnabled(false);
        List1->setEnabled(false);
        txtAutoFind->setToolTipText(QString());
        txtAutoFind->setText(QStringLiteral("Database is Empty"));
        txtAutoFind->setLocked(true);
        Label2->setCaption(QStringLiteral("0"));
    }
}

// Runs on each activation, so returning to this screen reloads the list and relocks the record
// boxes with both lending buttons off.
void frmFilmRef::Form_Activate() {
    LoadNameList();
    LockRecordFields();
}

// ---- the read side, this screen's way -----------------------------------------------------------

bool frmFilmRef::IncludeInList(dao::Recordset& rs) {
    // Under Out Only, a film is listed only when F_IO holds false. A film with a Null F_IO appears
    // among all films but is hidden under Out Only.
    if (!OutOnly) return true;
    const QVariant in = rs.field(QStringLiteral("F_IO"));
    return !in.isNull() && !in.toBool();
}

void frmFilmRef::ShowCurrentRecord() {
    // RecordActive is cleared and the picker closed first, so a film shown this way cannot be lent
    // until AfterListClick sets RecordActive again.
    RecordActive = false;
    ClosePickLists();
    dao::Recordset& rs = data(QStringLiteral("Data1")).recordset();
    ShowFilmFields(rs, {txtRefNumber, txtPurDate, txtCost, txtFormat, txtFilmType, txtInOut, txtFilmName, txtLeadActor,
                        txtSupActor});
    auto field = [&rs](const char* name) { return rs.field(QString::fromLatin1(name)); };
    txtBorName->setText(fieldText(field("BOR_NAME")));
    const QVariant number = field("BOR_NUMBER");
    // A borrower number of 0 (the column default) or Null shows as an empty box, as for a film
    // never lent.
    txtBorNumber->setText(number.isNull() || number.toLongLong() == 0 ? QString() : fieldText(number));
    txtOutDate->setText(shortDate(field("F_OUT_DATE")));
    txtBorTelNumber->setText(fieldText(field("BOR_TEL")));
    setMousePointer(platform::Screen::vbDefault);
    txtAutoFind->SetFocus();
}

void frmFilmRef::LockRecordFields() {
    RecordActive = false;
    // Adds to the base locking by clearing RecordActive and disabling both lending buttons.
    RecordScreen::LockRecordFields();
    cmdOUT->setEnabled(false);
    cmdIN->setEnabled(false);
}

void frmFilmRef::SwitchOffRecordActions() {
    ClosePickLists();
    RecordActive = false;
    cmdOUT->setEnabled(false);
    cmdIN->setEnabled(false);
}

void frmFilmRef::AfterListClick() {
    // Anything but exactly IN counts as out. OUT, a lower-case in, or an empty box all turn the
    // box light red and allow only Return It.
    if (txtInOut->Text() != QLatin1String("IN")) {
        txtInOut->setBackColor(kLightRed);
        cmdOUT->setEnabled(false);
        cmdIN->setEnabled(true);
    } else {
        txtInOut->setBackColor(vbTitleBarText);
        cmdOUT->setEnabled(true);
        cmdIN->setEnabled(false);
    }
    RecordActive = true;
}

void frmFilmRef::InOutChange() { ColourInOut(txtInOut); }

void frmFilmRef::ClosePickLists() {
    // Clearing the entries also drops the bookmarks stored with them, so the next picker starts
    // from fresh rows.
    Combo1->Clear();
    Combo1->setVisible(false);
    Frame1->setVisible(false);
}

// ---- the lending desk ---------------------------------------------------------------------------

void frmFilmRef::OutOnlyClick() {
    if (OutOnly) {
        OutOnly = false;
        cmdOutOnly->setCaption(QStringLiteral("Out Only"));
        cmdOutOnly->setToolTipText(kOutOnlyTip);
    } else {
        OutOnly = true;
        cmdOutOnly->setCaption(QStringLiteral("All Films"));
        cmdOutOnly->setToolTipText(kAllFilmsTip);
    }
    // The list is reloaded so that IncludeInList applies the new mode at once.
    LoadNameList();
}

void frmFilmRef::LendItClick() {
    // Ignored unless a film has been picked in the list.
    if (!RecordActive) return;
    ClosePickLists();
    Frame1->setVisible(true);
    Combo1->setVisible(true);
    dao::DataControl& borrowers = data(QStringLiteral("Data2"));
    // The borrower table is refreshed so the picker lists BORR as it is stored now.
    borrowers.Refresh();
    Combo1->Clear();
    dao::Recordset& rs = borrowers.recordset();
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
        while (!rs.Eof()) {
            // Each entry keeps its row: the borrower picked is the one lent to, whatever the names.
            Combo1->AddItem(fieldText(rs.field(QStringLiteral("BOR_NAME"))), rs.Bookmark());
            rs.MoveNext();
        }
    } else {
        // With an empty borrower table, the picker is closed again and the user is sent to
        // Borrower Maintenance.
        ClosePickLists();
        MsgBox(joinLines({QStringLiteral(" Borrower Table is empty!"),
                          QStringLiteral("Click on Menu button and select  Borrower Maintenance to add some."),
                          QStringLiteral("Click OK Button To Return.")}),
               vbCritical, MessageTitle);
    }
}

// Empties the Auto Find box for a new search, in the read colours.
void frmFilmRef::ResetAutoFind() {
    List1->setBackColor(vbWindowBackground);
    txtAutoFind->setBackColor(vbWindowBackground);
    // Unlocking undoes the lock InitialiseScreen sets on an empty database.
    txtAutoFind->setLocked(false);
    txtAutoFind->setText(QString());
}

// No to the lending or return question: the boxes emptied and the list reloaded.
void frmFilmRef::ClearAfterNo() {
    // After No, the boxes are emptied and recoloured, and the list is reloaded before Auto Find is
    // reset.
    setMode(ViewingCurrentRecord);
    SetRecordFieldsColour(vbWindowBackground);
    ClearRecordFields();
    LoadNameList();
    ResetAutoFind();
}

// After a lend or a return: the film shown as it is now, and the list reloaded with nothing selected.
void frmFilmRef::ShowUpdatedFilm() {
    setMousePointer(platform::Screen::vbDefault);
    SetRecordFieldsColour(vbWindowBackground);
    ResetAutoFind();
    // The film is shown before the list reload, while the film recordset still stands on the row
    // just written.
    ShowCurrentRecord();
    LoadNameList();
}

void frmFilmRef::LendToPickedBorrower() {
    setMousePointer(platform::Screen::vbHourglass);
    // The picked name is shown at once during the question. The name shown before is kept so that
    // a refused borrower can be put back.
    const QString borrowerName = trimBlanks(Combo1->Text());
    // The item data is the bookmark LendItClick stored with this entry; findRow uses it to reach
    // the exact borrower row.
    const QByteArray borrowerRow = Combo1->ItemData(Combo1->ListIndex()).toByteArray();
    const QString shownBorrower = txtBorName->Text();
    txtBorName->setText(borrowerName);
    const QString filmName = txtFilmName->Text();
    const int answer = MsgBox(joinLines({QStringLiteral("Do you want to LEND [") + trimBlanks(filmName) + u']',
                                         QStringLiteral("Click YES to save it or NO to Cancel.")}),
                              vbYesNo + vbQuestion, MessageTitle);
    // On No, ShowCurrentRecord never runs and RecordActive is not set again, so Lend It stays
    // disabled until a film is picked.
    if (answer == vbNo) {
        ClearAfterNo();
        ClosePickLists();
        cmdOUT->setEnabled(false);
        return;
    }
    // The borrower is the row picked, as the film is the row shown (two may share a name, but for case).
    dao::DataControl& borrowers = data(QStringLiteral("Data2"));
    // Both tables are refreshed and their rows found again, so the values copied and the row
    // written are those stored now.
    borrowers.Refresh();
    dao::Recordset& borrower = borrowers.recordset();
    if (!findRow(borrower, borrowerRow)) ShowUnexpectedError();
    const QVariant number = borrower.field(QStringLiteral("BOR_NUMBER"));
    const QString name = fieldText(borrower.field(QStringLiteral("BOR_NAME")));
    const QString tel = fieldText(borrower.field(QStringLiteral("BOR_TEL")));

    dao::DataControl& films = data(QStringLiteral("Data1"));
    films.Refresh();
    dao::Recordset& film = films.recordset();
    if (!locateShownRow(film)) ShowUnexpectedError();
    // What the film row cannot hold of the borrower's (no whole number, a text too long for its column) is
    // refused before anything is written; the film stays shown and the picker open for another choice.
    film.Edit();
    // CopyBorrower writes into the edit buffer one field at a time. On a refusal, CancelUpdate
    // drops whatever went in before it; for example, a number already written when the name was
    // refused.
    const QString refused = CopyBorrower(film, number, name, tel);
    if (!refused.isEmpty()) {
        film.CancelUpdate();
        txtBorName->setText(shownBorrower);
        setMousePointer(platform::Screen::vbDefault);
        MsgBox(joinLines({refused, QStringLiteral("Please correct this Borrower in Borrower Maintenance, or pick another one."),
                          QStringLiteral("Click OK Button To Return.")}),
               vbCritical, MessageTitle);
        return;
    }
    const QDate lentOn = platform::today(); // one day for the box and the row, also at midnight
    txtOutDate->setText(shortDate(lentOn));
    txtInOut->setText(QStringLiteral("OUT"));
    txtBorName->setText(name);
    txtBorNumber->setText(fieldText(number));
    txtBorTelNumber->setText(tel);
    // F_IO false marks the film as out, and ReturnItClick sets it back to true. The boxes above
    // are filled first, but only Update writes the row.
    film.setField(QStringLiteral("F_IO"), false);
    film.setField(QStringLiteral("F_OUT_DATE"), lentOn); // the day alone
    film.Update();

    ShowUpdatedFilm();
    ClosePickLists();
    // ShowCurrentRecord inside ShowUpdatedFilm has cleared RecordActive, so the same film cannot
    // be lent twice without being picked again.
    cmdOUT->setEnabled(false);
}

// Writes the borrower's number, name and telephone into the film row being edited. The refusal's first
// line when the row cannot hold one of them as the borrower row has it; empty when all three are written.
QString frmFilmRef::CopyBorrower(dao::Recordset& film, const QVariant& number, const QString& name,
                                 const QString& tel) {
    auto refusal = [](const QString& field, const QString& value) {
        return field + QStringLiteral(" (") + value + QStringLiteral(") can not be stored with the Film!");
    };
    // fits tries the write itself. The three listed error numbers are taken as the field refusing
    // the value and become false; any other error is passed on.
    auto fits = [&film](const QString& field, const QVariant& value) {
        try {
            film.setField(field, value);
        } catch (const RuntimeError& e) {
            if (e.number() == 3421 || e.number() == 3349 || e.number() == 3163) return false;
            throw;
        }
        return true;
    };
    // The number must be a whole number (not Null, no other text) in the field's range.
    bool whole = false;
    const double n = number.toDouble(&whole);
    whole = whole && !number.isNull() && n == std::trunc(n);
    // The number is written as its text, so the column's own conversion and range decide whether
    // it fits. The checks run in order (number, name, telephone) and stop at the first refusal.
    if (!whole || !fits(QStringLiteral("BOR_NUMBER"), fieldText(number)))
        return refusal(QStringLiteral("Borrower Number"), fieldText(number));
    if (!fits(QStringLiteral("BOR_NAME"), name)) return refusal(QStringLiteral("Borrower Name"), name);
    if (!fits(QStringLiteral("BOR_TEL"), tel)) return refusal(QStringLiteral("Borrower Tel Number"), tel);
    return QString();
}

void frmFilmRef::ReturnItClick() {
    // Return It mirrors the lend: a question, then on Yes a single write to the shown film row.
    setMousePointer(platform::Screen::vbHourglass);
    const QString filmName = txtFilmName->Text();
    const int answer = MsgBox(joinLines({QStringLiteral("Do you want to RETURN [") + trimBlanks(filmName) + u']',
                                         QStringLiteral("Click YES to save it or NO to Cancel.")}),
                              vbYesNo + vbQuestion, MessageTitle);
    if (answer == vbNo) {
        // On No, everything is cleared and reloaded, and Return It is disabled along with Lend It
        // by ShowCurrentRecord's absence of a pick.
        ClearAfterNo();
        return;
    }
    dao::DataControl& films = data(QStringLiteral("Data1"));
    films.Refresh();
    dao::Recordset& film = films.recordset();
    if (!locateShownRow(film)) ShowUnexpectedError();
    film.Edit();
    // Only F_IO changes. The borrower and out date stay in the row, and ShowCurrentRecord shows
    // them again beside IN.
    film.setField(QStringLiteral("F_IO"), true);
    film.Update();
    ShowUpdatedFilm();
    // Return It is disabled because the film just shown is now in.
    cmdIN->setEnabled(false);
}

} // namespace kobu
