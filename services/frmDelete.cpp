#include "services/frmDelete.h"

#include "core/globals.h"
#include "core/logo.h"
#include "platform/controls.h"
#include "platform/runtime.h"
#include "services/dbfiles.h"

namespace kobu::services {

using namespace platform;
using namespace ZantivGlobals;

namespace {

ScreenDesign deleteDesign() {
    // No data controls: the screen works through a database object of its own.
    ScreenDesign design;
    design.name = QStringLiteral("frmDelete");
    design.caption = QStringLiteral("Zantiv Video Library - Deleting Database Records");
    design.menuBar = MenuBar::Delete;
    return design;
}

const QString kStars = QString(77, QLatin1Char('*'));

// The countdown is shown at most this often.
constexpr qint64 kCountdownFrameMs = 20;

// The four tables the erase empties, in its order.
const char* const kTables[] = {"FILMREF", "BORR", "FTYPE", "VFORMAT"};

} // namespace

frmDelete::frmDelete() : ScreenForm(deleteDesign()) {
    addLogoBanner(client(), QStringLiteral("Image2"));

    add<Label>(client(), QStringLiteral("lblDelGroup"),
               {.caption = QStringLiteral("Deleting Database"),
                .at = {4920, 0, 3972, 396},
                .font = {QStringLiteral("Arial Black"), 15.75, Bold | Underline},
                .fore = 0xC000C0,
                .align = Align::Center});

    cmdCancel = add<CommandButton>(client(), QStringLiteral("cmdCancel"),
                                   {.caption = QStringLiteral("Cancel"),
                                    .at = {5280, 840, 3252, 500},
                                    .font = {QStringLiteral("MS Sans Serif"), 18, Bold},
                                    .tip = QStringLiteral("Click To Cancel and go back to the Zantiv Video "
                                                          "Library Screen")});
    List1 = add<ListBox>(client(), QStringLiteral("List1"),
                         {.at = {1201, 3240, 6972, 2010},
                          .tip = QStringLiteral("Warning!  Please read the following.")});
    Label1 = add<Label>(client(), QStringLiteral("Label1"),
                        {.caption = QStringLiteral("Are You Ready To Destroy All Database Records?"),
                         .at = {1200, 1800, 6975, 375},
                         .font = {QStringLiteral("MS Sans Serif"), 12, Regular},
                         .fore = 0xFF0000,
                         .align = Align::Center});
    cmdDelete = add<CommandButton>(client(), QStringLiteral("cmdDelete"),
                                   {.caption = QStringLiteral("Start Deleting"),
                                    .at = {3721, 5760, 1932, 375},
                                    .font = {QStringLiteral("MS Sans Serif"), 9.75, Regular},
                                    .tip = QStringLiteral("Click to delete the entire Database.")});
    Label2 = add<Label>(client(), QStringLiteral("Label2"),
                        {.caption = QStringLiteral("Warning!  Please read the following."),
                         .at = {1380, 2520, 6615, 375},
                         .font = {QStringLiteral("Times New Roman"), 13.5, Bold},
                         .fore = 0x0000FF,
                         .align = Align::Center});
    Label1->setBuddy(cmdDelete);
    Label2->setBuddy(List1);

    // The fixed warning, in its own order (the list is not sorted).
    List1->AddItems({kStars,
                     QString(),
                     QStringLiteral("WARNING!"),
                     QStringLiteral("Please read the following."),
                     QStringLiteral("It is very important!"),
                     QString(),
                     QStringLiteral("After clicking the Delete Button, all your records will be erased forever."),
                     QStringLiteral("It is NOT possible to recover any of these records after they have been "
                                    "erased."),
                     QStringLiteral("Backup your Zantiv Video Library database before erasing them."),
                     QStringLiteral("After deleting the database, you can recover by restoring it."),
                     QString(),
                     QStringLiteral("Are you 100% positive that you want to erase the database?"),
                     QString(),
                     QString(),
                     kStars});

    // Tab order: cmdCancel, List1, Label1, cmdDelete, Label2.
    setTabOrder(cmdCancel, List1);
    setTabOrder(List1, cmdDelete);

    connect(cmdCancel, &CommandButton::Click, this, &frmDelete::cmdCancel_Click);
    connect(cmdDelete, &CommandButton::Click, this, &frmDelete::cmdDelete_Click);
}

void frmDelete::Form_Activate() {
    if (std::exchange(activated_, true)) return;
    cmdCancel->SetFocus();
}

// Load, step 2: the screen's own database object.
void frmDelete::PrepareData() { Db = dao::DBEngine::OpenDatabase(databasePath()); }

// Load, step 3: the shared geometry from the Settings row, once per run.
void frmDelete::LoadGeometryRow() {
    Rs = Db.OpenRecordset(QStringLiteral("Settings"));
    LoadSharedGeometry(*Rs); // from the first row
}

// Load, steps 5 and 6: four empty tables give the empty state.
void frmDelete::InitialiseScreen() {
    long total = 0;
    for (const char* table : kTables) {
        Rs = Db.OpenRecordset(QString::fromLatin1(table));
        total += Rs->RecordCount();
    }
    if (total < 1) {
        Label1->setFontBold(true);
        List1->setEnabled(false);
        Label2->setCaption(QString());
        cmdDelete->setEnabled(false);
        cmdCancel->setCaption(QStringLiteral("Return"));
        Label1->setCaption(QStringLiteral("Database already empty."));
    }
}

void frmDelete::cmdDelete_Click() {
    if (erasing_) return; // the erase already runs
    const int flags = vbYesNo + vbQuestion + vbDefaultButton2;
    if (MsgBox(joinLines({QStringLiteral("?????? Did you read the Warning ??????"),
                          QStringLiteral("Click No to Return and read the Warning!.")}),
               flags, MessageTitle) == vbNo)
        return;
    if (MsgBox(joinLines({QStringLiteral("Are you 100% positive that you want to erase the database?"),
                          QStringLiteral("Click No to Return and read the Warning!.")}),
               flags, MessageTitle) == vbNo)
        return;

    erasing_ = true;
    Screen::setMousePointer(Screen::vbHourglass);
    EraseAllTables();
    Label1->setCaption(QStringLiteral("Database has been emptied."));
    DoEvents();

    Db.Close();
    Db = dao::Database();
    Rs.reset();
    Label1->setCaption(QStringLiteral("Compacting and Repairing Database."));
    DoEvents();
    CompactWorkingDatabase(FileSys);
    Db = dao::DBEngine::OpenDatabase(databasePath());

    Screen::setMousePointer(Screen::vbDefault);
    Label1->setCaption(QStringLiteral("Database has been Erased, Compacted and Repaired."));
    cmdDelete->setEnabled(false);
    cmdCancel->setCaption(QStringLiteral("Return"));
    cmdCancel->SetFocus();
    erasing_ = false;

    switch (std::exchange(leaveAfterErase_, Leave::None)) {
    case Leave::None:
        break;
    case Leave::Return:
        cmdCancel_Click();
        break;
    case Leave::Exit:
        ExitProgram();
        break;
    case Leave::Close:
        Unload();
        break;
    }
}

// Deletes the rows one at a time, counting down per table and letting the window events run after each.
// The whole erase is one transaction: should the program die on the way, every row is still there.
void frmDelete::EraseAllTables() {
    dao::Workspace::BeginTrans();
    for (const char* name : kTables) {
        const QString table = QString::fromLatin1(name);
        Rs = Db.OpenRecordset(table);
        if (Rs->RecordCount() > 0) {
            Rs->MoveLast();
            long n = Rs->RecordCount();
            Rs->MoveFirst();
            const QString status = QStringLiteral("Deleting All Records On ") + table + QStringLiteral(" Table  ->");
            for (long i = n; i > 0; --i) {
                Rs->Delete();
                Rs->MoveNext();
                ShowCountdown(status + QString::number(n));
                --n;
                stepDone("erase-row");
                DoEvents();
            }
        }
    }
    dao::Workspace::CommitTrans();
    Label1->setUpdatesEnabled(true);
    stepDone("erase-committed");
}

// The countdown's text changes with every row, but the label is painted at most once per frame: painting
// it for every row would take longer than the erase itself.
void frmDelete::ShowCountdown(const QString& text) {
    Label1->setUpdatesEnabled(false);
    Label1->setCaption(text);
    if (countdownClock_.isValid() && !countdownClock_.hasExpired(kCountdownFrameMs)) return;
    Label1->setUpdatesEnabled(true);
    Label1->update();
    countdownClock_.start();
}

void frmDelete::cmdCancel_Click() {
    if (erasing_) {
        leaveAfterErase_ = Leave::Return;
        return;
    }
    Navigate(QStringLiteral("frmFilmRef"));
}

void frmDelete::ExitProgram() {
    if (erasing_) {
        leaveAfterErase_ = Leave::Exit;
        return;
    }
    ScreenForm::ExitProgram();
}

void frmDelete::Form_Unload(int& cancel) {
    if (erasing_) { // the close box while the erase runs: the window closes when it is done
        if (leaveAfterErase_ == Leave::None) leaveAfterErase_ = Leave::Close;
        cancel = 1;
        return;
    }
    ScreenForm::Form_Unload(cancel);
}

void frmDelete::WriteGeometry() { SaveSettingsAndClose(); }

void frmDelete::SaveSettingsAndClose() {
    Screen::setMousePointer(Screen::vbHourglass);
    Rs = Db.OpenRecordset(QStringLiteral("Settings"));
    StoreWindowGeometry(*Rs, *this); // on the first row
    Db.Close();
    Db = dao::Database();
    Rs.reset();
    Screen::setMousePointer(Screen::vbDefault);
}

} // namespace kobu::services
