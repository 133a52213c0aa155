#include "services/frmUpgrade1.h"

#include "core/globals.h"
#include "core/screens.h"
#include "core/logo.h"
#include "core/frame.h"
#include "platform/controls.h"
#include "platform/runtime.h"
#include "services/dbfiles.h"

#include <QScopeGuard>

namespace kobu::services {

using namespace platform;

namespace {

QString versionNumber() { return QStringLiteral("%1.%2").arg(App::Major).arg(App::Minor); }

// The fields each table's copy sets, in their order.
struct CopiedTable {
    const char* table;
    std::vector<const char*> fields;
};
const std::vector<CopiedTable>& copiedTables() {
    static const std::vector<CopiedTable> tables{
        {"BORR", {"BOR_NUMBER", "BOR_NAME", "BOR_TEL", "BOR_DATE"}},
        {"FILMREF",
         {"REF_NUMBER", "PURCH_DATE", "V_FORMAT", "F_TYPE", "F_NAME", "LEAD_ACTOR", "SUP_ACTOR", "COST", "F_IO",
          "F_OUT_DATE", "BOR_NAME", "BOR_TEL", "BOR_NUMBER"}},
        {"FTYPE", {"F_TYPE"}},
        {"VFORMAT", {"V_FORMAT"}},
    };
    return tables;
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
                Step3Pending, &frmUpgrade1::CopyOldRecords, &frmUpgrade1::ClosingAfterCopy);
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

void frmUpgrade1::ClosingAfterCompact() {
    lines_[4]->setCaption(QString());
    lines_[6]->setCaption(QStringLiteral("  Click on (Finish) button to start using Zantiv Video Library Version ") +
                          versionNumber());
}

void frmUpgrade1::ClosingAfterChangeList() {
    lines_[8]->setCaption(QStringLiteral("  Click on DONE button to start using Zantiv Video Library Version ") +
                          versionNumber());
}

// Step 2. The earlier database becomes kobuo.mdb and the sample file the working database.
//
// A run that died after the first move left kobuo.mdb beside exactly one of kobu.mdb and kobu120.mdb
// (start-up brings the wizard back then): kobuo.mdb already holds the earlier records, and only the
// sample file's move, if it is still to be made, is made.
void frmUpgrade1::SwapDatabaseFiles() {
    const QString working = programFile(QStringLiteral("kobu.mdb"));
    const QString sample = programFile(QStringLiteral("kobu120.mdb"));
    const QString earlier = programFile(QStringLiteral("kobuo.mdb"));
    const bool resumed = FileSys.FileExists(earlier) && FileSys.FileExists(working) != FileSys.FileExists(sample);
    if (!resumed) {
        FileSys.MoveFile(working, earlier);
        stepDone("upgrade-moved-old");
    }
    if (!FileSys.FileExists(working)) FileSys.MoveFile(sample, working);
    stepDone("upgrade-swapped");
}

// Step 3. Every table of the new file gets exactly the earlier file's rows; the Settings row takes the
// earlier window geometry and keeps its printer orientation. The copy is one transaction: the new file
// holds either all the earlier records or none of them, while kobuo.mdb keeps them all.
void frmUpgrade1::CopyOldRecords() {
    dao::Database OldDb = dao::DBEngine::OpenDatabase(programFile(QStringLiteral("kobuo.mdb")));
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

    OldRs = OldDb.OpenRecordset(QStringLiteral("SELECT * FROM Settings"));
    NewRs = NewDb.OpenRecordset(QStringLiteral("SELECT * FROM Settings"));
    OldRs->MoveFirst();
    NewRs->MoveFirst();
    NewRs->Edit();
    for (const char* field : {"USER_H", "USER_L", "USER_T", "USER_W"})
        NewRs->setField(QString::fromLatin1(field), OldRs->field(QString::fromLatin1(field)));
    NewRs->Update();
    NewRs->MoveLast();

    for (const CopiedTable& copied : copiedTables()) {
        const QString table = QString::fromLatin1(copied.table);
        QStringList fields;
        for (const char* f : copied.fields) fields << QString::fromLatin1(f);
        OldRs = OldDb.OpenRecordset(table);
        NewRs = NewDb.OpenRecordset(table);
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
                for (const QString& field : fields) NewRs->setField(field, OldRs->field(field));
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
void frmUpgrade1::CleanUpAndCompact() {
    FileSys.DeleteFile(programFile(QStringLiteral("kobuo.mdb")), false);
    stepDone("upgrade-old-deleted");
    DoEvents();
    CompactWorkingDatabase(FileSys);
}

} // namespace kobu::services
