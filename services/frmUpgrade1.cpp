#include "services/frmUpgrade1.h"

#include "core/globals.h"
#include "core/screens.h"
#include "core/logo.h"
#include "core/frame.h"
#include "platform/controls.h"
#include "platform/runtime.h"
#include "services/dbfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace kobu::services {

using namespace platform;

namespace {

QString versionNumber() { return QStringLiteral("%1.%2").arg(App::Major).arg(App::Minor); }

// The tables the copy fills, in their order, and the fields it sets in each: every column of the table.
// The Settings row gives only the window geometry; the new file keeps its own printer orientation.
const std::vector<kobu::SchemaTable>& copiedTables() {
    static const std::vector<kobu::SchemaTable> tables = [] {
        std::vector<kobu::SchemaTable> copied;
        for (const char* name : {"Settings", "BORR", "FILMREF", "FTYPE", "VFORMAT"})
            for (const kobu::SchemaTable& table : kobu::schemaTables())
                if (table.name == QLatin1String(name)) copied.push_back(table);
        copied.front().columns.removeAll(QStringLiteral("P_ORIENT"));
        return copied;
    }();
    return tables;
}

// The engine's refusals of a value the field cannot take: of the wrong kind, out of range, too long.
bool valueDoesNotFit(const RuntimeError& error) {
    return error.number() == 3421 || error.number() == 3349 || error.number() == 3163;
}

// Sets the field from the earlier row; a value the new field cannot take is carried as Null and counted.
void copyField(dao::Recordset& to, const dao::Recordset& from, const QString& field, int& emptied) {
    try {
        to.setField(field, from.field(field));
    } catch (const RuntimeError& error) {
        if (!valueDoesNotFit(error)) throw;
        to.setField(field, QVariant());
        ++emptied;
    }
}

const QString kDoNotCancel = QStringLiteral("  For your own sake do NOT cancel the upgrade!");
const QString kThanks = QStringLiteral("  Thanks for using Zantiv Video Library!");

} // namespace

struct frmUpgrade1::Page {
    QString caption;
    QString title;
    QString button;
    std::array<QString, 10> lines; // Label1 to Label10
};

namespace {

using Lines = std::array<QString, 10>;

Lines step1Lines() {
    return {QStringLiteral("  The upgrade module detected an old Database and will try to import"),
            QStringLiteral("  all records to the new Database."),
            QStringLiteral("  If you find, at the end of upgrading, some records are missing then"),
            QStringLiteral("  please contact me so I may help you."),
            QStringLiteral("  This is unlikely to happen, except for an unstable system."),
            QString(),
            QString(),
            QStringLiteral("  Click \"Start Upgrade\" to carry on the upgrade or"),
            QStringLiteral("  click  \"Quit For Now\" to suspend the upgrade and do it later on."),
            QStringLiteral("  Upgrade can NOT be suspended after started!  ")};
}

} // namespace

frmUpgrade1::frmUpgrade1() : Form(QStringLiteral("frmUpgrade1")) {
    setCaption(QStringLiteral("Zantiv Video Library - Upgrade Step 1"));
    setDesignSize(7395, 5310);
    // Sizable, but no control box: the title bar offers no system menu and no buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    cmdContinue = add<CommandButton>(client(), QStringLiteral("cmdContinue"),
                                     {.caption = QStringLiteral("Start Upgrade"),
                                      .at = {5040, 1344, 2064, 375},
                                      .font = {QStringLiteral("MS Sans Serif"), 8.25, Bold},
                                      .tip = QStringLiteral("Click For The Next Step.")});
    cmdQuit = add<CommandButton>(client(), QStringLiteral("cmdQuit"),
                                 {.caption = QStringLiteral("Quit For Now"),
                                  .at = {5040, 975, 2064, 375},
                                  .tip = QStringLiteral("Be Back!")});
    const Lines texts = step1Lines();
    lines_[9] = add<Label>(client(), QStringLiteral("Label10"),
                           {.caption = texts[9],
                            .at = {517, 4725, 6360, 285},
                            .font = {QStringLiteral("MS Sans Serif"), 12, Bold | Underline},
                            .fore = 0x0000FF});
    for (int i = 0; i < 9; ++i)
        lines_[size_t(i)] = add<Label>(client(), QStringLiteral("Label%1").arg(i + 1),
                                       {.caption = texts[size_t(i)],
                                        .at = {517, 1920.0 + 285.0 * i, 6360, 285},
                                        .font = {QStringLiteral("MS Sans Serif"), 9.75, Regular},
                                        .back = 0xC0E0FF});
    addLogoBanner(client(), QStringLiteral("Image2"));
    lblAddGroup = add<Label>(client(), QStringLiteral("lblAddGroup"),
                             {.caption = QStringLiteral("Upgrade Step 1 of 4"),
                              .at = {4560, 300, 2544, 492},
                              .font = {QStringLiteral("MS Sans Serif"), 12, Bold | Underline},
                              .fore = 0xC000C0,
                              .align = Align::Center});

    setTabOrder(cmdQuit, cmdContinue);
    connect(cmdContinue, &CommandButton::Click, this, &frmUpgrade1::cmdContinue_Click);
    connect(cmdQuit, &CommandButton::Click, this, &frmUpgrade1::cmdQuit_Click);
}

void frmUpgrade1::Form_Activate() {
    if (std::exchange(activated_, true)) return;
    cmdQuit->SetFocus();
}

void frmUpgrade1::Form_Load() {
    ZantivGlobals::MessageTitle = Caption();
    centreOnScreen(*this);
    Step2Pending = Step3Pending = Step4Pending = ChangeListPending = true;
}

// The window has no close box: it goes only by "Quit For Now" or "Done".
void frmUpgrade1::Form_Unload(int& cancel) {
    if (!leaving_) cancel = 1;
}

void frmUpgrade1::cmdQuit_Click() { End(); }

void frmUpgrade1::cmdContinue_Click() {
    const QString version = versionNumber();
    if (Step2Pending && !FilesReady()) return;
    if (Step2Pending) {
        RunStep({QStringLiteral("Zantiv Video Library - Upgrade Step 2"),
                 QStringLiteral("Upgrade Step 2 of 4"),
                 QStringLiteral("Next"),
                 {QString(), QStringLiteral("  The upgrade module is making a temporary backup of your"),
                  QStringLiteral("  old Database so can use it to update the new Database."), QString(),
                  QStringLiteral("  When done the button (Next) will be available."), QString(), QString(),
                  QString(), QString(), kDoNotCancel}},
                Step2Pending, &frmUpgrade1::SwapDatabaseFiles, &frmUpgrade1::ClosingAfterCopy);
    } else if (Step3Pending) {
        RunStep({QStringLiteral("Zantiv Video Library - Upgrade Step 3"),
                 QStringLiteral("Upgrade Step 3 of 4"),
                 QStringLiteral("Next"),
                 {QString(), QStringLiteral("  The upgrade module is copying the records from your"),
                  QStringLiteral("  old Database to the new Database."), QString(),
                  QStringLiteral("  When done the button (Next) will be available."), QString(), QString(),
                  QString(), QString(), kDoNotCancel}},
                Step3Pending, &frmUpgrade1::CopyOldRecords, &frmUpgrade1::ClosingAfterRecordCopy);
    } else if (Step4Pending) {
        RunStep({QStringLiteral("Zantiv Video Library - Upgrade Step 4"),
                 QStringLiteral("Upgrade Step 4 of 4"),
                 QStringLiteral("Finish"),
                 {QString(), QStringLiteral("  The upgrade module is cleaning the temporary files created during "),
                  QStringLiteral("  the upgrade. Then the program are ready for use."), QString(),
                  QStringLiteral("  When done the button (Finish) will be available"), QString(), QString(),
                  QString(), QString(), kThanks}},
                Step4Pending, &frmUpgrade1::CleanUpAndCompact, &frmUpgrade1::ClosingAfterCompact);
    } else if (ChangeListPending) {
        RunStep({QStringLiteral("Zantiv Video Library - Before You Go!"),
                 QStringLiteral("Before You Go! "),
                 QStringLiteral("Done"),
                 {QStringLiteral("  Before You Go! "),
                  QStringLiteral("  The changes in Zantiv Video Library Version ") + version + QStringLiteral(" are:"),
                  QStringLiteral("  Fix a nasty but if you type a letter in Cost Price"),
                  QStringLiteral("  Film Name increased to 80 characters."),
                  QStringLiteral("  Blank fields on Cost Price, Leading Actor and Supporting Actor."),
                  QStringLiteral("  Select printer orientation and one more printer report."),
                  QStringLiteral("  I would like to hear from you what you feel about Zantiv Video Library!"),
                  QStringLiteral("  "), QStringLiteral("  When done the button (DONE) will be available"), kThanks}},
                ChangeListPending, &frmUpgrade1::ShowChangeList, &frmUpgrade1::ClosingAfterChangeList);
    } else {
        // The Film Reference screen reads the Settings row, which now holds the earlier geometry.
        screens::show(QStringLiteral("frmFilmRef"));
        leaving_ = true;
        Unload();
    }
}

void frmUpgrade1::RunStep(const Page& page, bool& pending, void (frmUpgrade1::*work)(),
                          void (frmUpgrade1::*closing)()) {
    cmdQuit->setEnabled(false);
    setCaption(page.caption);
    lblAddGroup->setCaption(page.title);
    cmdContinue->setCaption(page.button);
    cmdContinue->setEnabled(false);
    for (size_t i = 0; i < lines_.size(); ++i)
        lines_[i]->setCaption(page.lines[i]);
    DoEvents();
    (this->*work)();
    pending = false;
    cmdContinue->setEnabled(true);
    (this->*closing)();
}

void frmUpgrade1::ClosingAfterCopy() {
    lines_[4]->setCaption(QString());
    lines_[6]->setCaption(QStringLiteral("  Click on (Next) button to proceed upgrading."));
}

// As after step 2; values that did not fit the new file are counted below the button's line, per table.
void frmUpgrade1::ClosingAfterRecordCopy() {
    ClosingAfterCopy();
    QStringList counts;
    for (const auto& [table, emptied] : emptied_)
        if (emptied > 0) counts << QStringLiteral("%1 in %2").arg(emptied).arg(table);
    if (counts.isEmpty()) return;
    lines_[7]->setCaption(QStringLiteral("  Some values did not fit the new Database and were left empty:"));
    lines_[8]->setCaption(QStringLiteral("  ") + counts.join(QStringLiteral(", ")));
}

void frmUpgrade1::ClosingAfterCompact() {
    lines_[4]->setCaption(QString());
    lines_[6]->setCaption(QStringLiteral("  Click on (Finish) button to start using Zantiv Video Library Version ") +
                          versionNumber());
}

void frmUpgrade1::ClosingAfterChangeList() {
    lines_[8]->setCaption(QStringLiteral("  Click on DONE button to start using Zantiv Video Library Version ") +
                          versionNumber());
}

// Before Start Upgrade moves anything: every file it will move is settled (a journal a crash left
// beside it rolled back into it), and the databases it will use are checked - the earlier one for every
// field the copy reads, the new one for every field the program uses. A file that fails is named in a
// message, with what is wrong and what the user can do; nothing is moved, and the window stays on its
// first page, so the next start finds the same files and says the same.
bool frmUpgrade1::FilesReady() {
    // Earlier: the earlier database; New: the sample file still to be moved; Moved: the new database,
    // already kobu.mdb, that the copy writes and the compaction copies; Stray: a kobuo.mdb to put aside.
    enum class Role { Earlier, New, Moved, Stray };
    const QString working = programFile(QStringLiteral("kobu.mdb"));
    const QString sample = programFile(QStringLiteral("kobu120.mdb"));
    const QString earlier = programFile(QStringLiteral("kobuo.mdb"));
    const bool bothStand = FileSys.FileExists(working) && FileSys.FileExists(sample);
    std::vector<std::pair<QString, Role>> files;
    if (bothStand) {
        files = {{working, Role::Earlier}, {sample, Role::New}};
        if (FileSys.FileExists(earlier)) files.emplace_back(earlier, Role::Stray);
    } else { // an upgrade that was started and did not finish: kobuo.mdb is the earlier database
        if (FileSys.FileExists(earlier)) files.emplace_back(earlier, Role::Earlier);
        if (FileSys.FileExists(working))
            files.emplace_back(working, Role::Moved);
        else if (FileSys.FileExists(sample))
            files.emplace_back(sample, Role::New);
    }

    for (const auto& [file, role] : files) {
        QString wrong;
        QStringList remedy;
        if (!dao::DBEngine::SettleJournal(file)) {
            wrong = QStringLiteral("It was left with an unfinished change that could not be undone: the file or "
                                   "the folder can not be written.");
            remedy << QStringLiteral("Make sure the program folder and the file can be written, then start the "
                                     "upgrade again.");
        } else if (role == Role::Earlier || role == Role::New) {
            const DatabaseFault fault =
                CheckProgramDatabase(file, role == Role::Earlier ? copiedTables() : kobu::schemaTables());
            if (!fault) continue;
            wrong = faultText(fault);
            if (role == Role::Earlier)
                remedy << QStringLiteral("Put a good copy of your old Database (from a backup) in its place, or "
                                         "move the file")
                       << QStringLiteral("out of the program folder to start with the new Database instead.");
            else if (bothStand)
                remedy << QStringLiteral("Install Zantiv Video Library again to get a good new Database, or move "
                                         "the file")
                       << QStringLiteral("out of the program folder to go on with your old Database.");
            else
                remedy << QStringLiteral("Install Zantiv Video Library again to get a good new Database.");
        } else {
            continue;
        }
        const QString heading = role == Role::Earlier ? QStringLiteral("The upgrade can not use your old Database:")
                                : role != Role::Stray
                                    ? QStringLiteral("The upgrade can not use the new Database of this version:")
                                    : QStringLiteral("The upgrade can not put aside this file, left from before:");
        MsgBox(joinLines(QStringList{heading, QDir::toNativeSeparators(nativePath(file)), wrong, QString(),
                                     QStringLiteral("Nothing has been moved or changed.")} +
                         remedy + QStringList{QStringLiteral("Click OK Button To Return.")}),
               vbCritical, ZantivGlobals::MessageTitle);
        return false;
    }
    return true;
}

// Step 2. The earlier database becomes kobuo.mdb and the sample file the working database. The mark
// goes down first, so that from the first move on start-up brings the window back until it is done.
//
// A kobuo.mdb found beside both files is no part of this upgrade: it is put aside under a free name
// (never deleted or overwritten). An upgrade that died after the first move finds kobuo.mdb beside one
// of the two: kobuo.mdb already holds the earlier records, and only the sample file's move, if it is
// still to be made, is made.
void frmUpgrade1::SwapDatabaseFiles() {
    const QString working = programFile(QStringLiteral("kobu.mdb"));
    const QString sample = programFile(QStringLiteral("kobu120.mdb"));
    const QString earlier = programFile(QStringLiteral("kobuo.mdb"));
    if (FileSys.FileExists(working) && FileSys.FileExists(sample)) {
        WriteUpgradeMark();
        stepDone("upgrade-marked");
        if (FileSys.FileExists(earlier)) {
            // A name nothing in the folder has, not even a journal that could be played into the file.
            QString aside;
            for (int n = 1; aside.isEmpty(); ++n) {
                const QString name = programFile(QStringLiteral("kobuo-%1.mdb").arg(n));
                if (!QFileInfo::exists(nativePath(name)) && !QFileInfo::exists(nativePath(name + "-journal")) &&
                    !QFileInfo::exists(nativePath(name + "-wal")))
                    aside = name;
            }
            SettleBeforeMoving(earlier);
            FileSys.MoveFile(earlier, aside);
            stepDone("upgrade-set-aside");
        }
        SettleBeforeMoving(working);
        FileSys.MoveFile(working, earlier);
        stepDone("upgrade-moved-old");
    }
    if (!FileSys.FileExists(working)) {
        SettleBeforeMoving(sample);
        FileSys.MoveFile(sample, working);
    }
    stepDone("upgrade-swapped");
}

// Step 3. Every table of the new file gets exactly the earlier file's rows; the Settings row takes the
// earlier window geometry and keeps its printer orientation (an earlier file without the row leaves the
// new one as it is). A value that a field of the new file cannot take is carried as Null and counted.
// The copy is one transaction: the new file holds either all the earlier records or none of them, while
// kobuo.mdb keeps them all. Without kobuo.mdb the copy was made by a run that died after it.
void frmUpgrade1::CopyOldRecords() {
    emptied_.clear();
    emptied_.reserve(copiedTables().size());
    const QString earlier = programFile(QStringLiteral("kobuo.mdb"));
    if (!FileSys.FileExists(earlier)) return;
    dao::Database OldDb = dao::DBEngine::OpenDatabase(earlier);
    dao::Database NewDb;
    std::shared_ptr<dao::Recordset> OldRs, NewRs;
    auto closeBoth = qScopeGuard([&] {
        OldRs.reset();
        NewRs.reset();
        OldDb.Close();
        NewDb.Close(); // a copy that did not finish is rolled back here
    });
    NewDb = dao::DBEngine::OpenDatabase(programFile(QStringLiteral("kobu.mdb")));
    dao::Workspace::BeginTrans();

    const kobu::SchemaTable& settings = copiedTables().front();
    int& settingsEmptied = emptied_.emplace_back(settings.name, 0).second;
    OldRs = OldDb.OpenRecordset(QStringLiteral("SELECT * FROM Settings"));
    NewRs = NewDb.OpenRecordset(QStringLiteral("SELECT * FROM Settings"));
    if (OldRs->RecordCount() > 0 && NewRs->RecordCount() > 0) {
        OldRs->MoveFirst();
        NewRs->MoveFirst();
        NewRs->Edit();
        for (const QString& field : settings.columns) copyField(*NewRs, *OldRs, field, settingsEmptied);
        NewRs->Update();
        NewRs->MoveLast();
    }

    for (auto copied = copiedTables().begin() + 1; copied != copiedTables().end(); ++copied) {
        int& emptied = emptied_.emplace_back(copied->name, 0).second;
        OldRs = OldDb.OpenRecordset(copied->name);
        NewRs = NewDb.OpenRecordset(copied->name);
        if (NewRs->RecordCount() > 0) {
            NewRs->MoveFirst();
            while (!NewRs->Eof()) {
                NewRs->Delete();
                NewRs->MoveNext();
            }
        }
        if (OldRs->RecordCount() > 0) {
            OldRs->MoveFirst();
            while (!OldRs->Eof()) {
                NewRs->AddNew();
                for (const QString& field : copied->columns) copyField(*NewRs, *OldRs, field, emptied);
                NewRs->Update();
                NewRs->MoveLast();
                OldRs->MoveNext();
                stepDone("upgrade-copy-row");
            }
        }
    }
    dao::Workspace::CommitTrans();
    stepDone("upgrade-copied");
}

// Step 4. The earlier database goes only now, when the copy is complete on disk; then the compaction.
// The mark goes last: a run that dies before then is finished by the next start.
void frmUpgrade1::CleanUpAndCompact() {
    const QString earlier = programFile(QStringLiteral("kobuo.mdb"));
    if (FileSys.FileExists(earlier)) FileSys.DeleteFile(earlier, false);
    stepDone("upgrade-old-deleted");
    DoEvents();
    CompactWorkingDatabase(FileSys);
    RemoveUpgradeMark();
    stepDone("upgrade-unmarked");
}

} // namespace kobu::services
