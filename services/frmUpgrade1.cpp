#include "services/frmUpgrade1.h"

#include "core/globals.h"
#include "core/screens.h"
#include "core/logo.h"
#include "core/frame.h"
#include "platform/controls.h"
#include "platform/filesystem.h"
#include "platform/runtime.h"
#include "services/dbfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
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

// The row being copied, so that a row the new file refuses can be named: the table, and the row's name.
struct CopyPlace {
    QString table, name;
};

// The field that names a row of the table; none for the Settings row.
QString nameField(const QString& table) {
    static const QMap<QString, QString> names{{QStringLiteral("FILMREF"), QStringLiteral("F_NAME")},
                                              {QStringLiteral("BORR"), QStringLiteral("BOR_NAME")},
                                              {QStringLiteral("FTYPE"), QStringLiteral("F_TYPE")},
                                              {QStringLiteral("VFORMAT"), QStringLiteral("V_FORMAT")}};
    return names.value(table);
}

// Every table of the new file `to` gets exactly the rows of the earlier file `from`; the Settings row
// takes the earlier window geometry and keeps its printer orientation (an earlier file without the row
// leaves the new one as it is). A value that a field of the new file cannot take is carried as Null and
// counted in `emptied`, per table. The copy is one transaction: committed, the new file holds all the
// earlier records; otherwise (`commit` false, a trial, or a failure) none of them. `place` follows the row
// being copied.
void copyRecords(const QString& from, const QString& to, std::vector<std::pair<QString, int>>& emptied,
                 CopyPlace& place, bool commit) {
    emptied.clear();
    emptied.reserve(copiedTables().size());
    dao::Database OldDb = dao::DBEngine::OpenDatabase(from);
    dao::Database NewDb;
    std::shared_ptr<dao::Recordset> OldRs, NewRs;
    auto closeBoth = qScopeGuard([&] {
        OldRs.reset();
        NewRs.reset();
        OldDb.Close();
        NewDb.Close(); // a copy that did not finish is rolled back here
    });
    NewDb = dao::DBEngine::OpenDatabase(to);
    dao::Workspace::BeginTrans();

    const kobu::SchemaTable& settings = copiedTables().front();
    int& settingsEmptied = emptied.emplace_back(settings.name, 0).second;
    place = {settings.name, {}};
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
        int& count = emptied.emplace_back(copied->name, 0).second;
        place = {copied->name, {}};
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
                place.name = OldRs->field(nameField(copied->name)).toString();
                NewRs->AddNew();
                for (const QString& field : copied->columns) copyField(*NewRs, *OldRs, field, count);
                NewRs->Update();
                NewRs->MoveLast();
                OldRs->MoveNext();
                if (commit) stepDone("upgrade-copy-row");
            }
        }
    }
    if (commit)
        dao::Workspace::CommitTrans();
    else
        dao::Workspace::Rollback();
}

// The rule of the new file that an earlier row breaks, in the program's words, from the engine's report
// of the refusal; the engine's own words for a refusal of another kind.
QString brokenRule(const QString& description) {
    static const QRegularExpression refusal(QStringLiteral("(NOT NULL|UNIQUE|PRIMARY KEY|CHECK) constraint failed: ([^)]*)"));
    const QRegularExpressionMatch m = refusal.match(description);
    if (!m.hasMatch()) return description;
    QStringList fields = m.captured(2).split(QStringLiteral(", "));
    for (QString& field : fields) field = field.section(u'.', -1); // "FILMREF.F_NAME": F_NAME
    const QString kind = m.captured(1);
    // A unique index on an expression is named by the engine as the index ("index 'Name'"), not by fields.
    static const QRegularExpression index(QStringLiteral("^index '(.*)'$"));
    const QRegularExpressionMatch byIndex = index.match(m.captured(2));
    const QString named = byIndex.hasMatch() ? QStringLiteral("index %1").arg(byIndex.captured(1))
                          : fields.size() == 1
                              ? QStringLiteral("field %1").arg(fields.first())
                              : QStringLiteral("fields %1 together").arg(fields.join(QStringLiteral(", ")));
    if (kind == QLatin1String("NOT NULL"))
        return QStringLiteral("Its %1 must hold a value, and this old record leaves it empty.").arg(named);
    if (kind == QLatin1String("CHECK"))
        return QStringLiteral("Its check %1 refuses this old record.").arg(m.captured(2));
    return QStringLiteral("Its %1 may hold each value only once, and another of your old records has this one.").arg(named);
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
    try {
        (this->*work)();
    } catch (const RuntimeError& error) {
        // An upgrade resumed after a stop does not come back at every start: a failure ends it here.
        if (!resumed_) throw;
        GiveUp({QStringLiteral("Run-time error %1: %2").arg(error.number()).arg(error.description())}, {});
        return;
    }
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

// Before Start Upgrade moves anything, everything the upgrade will need is checked: what each file it
// will move keeps beside it is settled into it (a journal a crash left, changes in a -wal); the earlier
// database holds every field the copy reads, the new one every field the program uses; both are files of
// their own that can be written, moved and deleted, in a folder that can be written; the mark's name is
// free or holds the program's own mark; and, where the new file declares rules a row can break (a
// required field, a unique index, ...), the copy is tried and rolled back, so that the earlier rows are
// known to fit. A file that fails is named in a message, with what is wrong and what the user can do;
// nothing is moved, and the window stays on its first page, so the next start finds the same files and
// says the same. Once the earlier database has been moved, a failure ends the upgrade instead (GiveUp).
//
// While the program's mark stands, kobuo.mdb is the earlier database, whatever stands beside it: the
// upgrade resumes from it. Without the mark, kobu.mdb beside kobu120.mdb is, and a kobuo.mdb beside them
// belongs to no upgrade of this window.
bool frmUpgrade1::FilesReady() {
    enum class Role { Earlier, New, Stray };
    const QString working = programFile(QStringLiteral("kobu.mdb"));
    const QString sample = programFile(QStringLiteral("kobu120.mdb"));
    const QString earlier = programFile(QStringLiteral("kobuo.mdb"));
    const QString mark = programFile(ZantivGlobals::kUpgradeMarkName);
    resumed_ = ZantivGlobals::UpgradeMarkStands();
    const bool bothStand = FileSys.FileExists(working) && FileSys.FileExists(sample);
    const bool haveEarlier = FileSys.FileExists(earlier);
    stray_.clear();
    if (bothStand && !(haveEarlier && resumed_)) {
        earlier_ = working;
        new_ = sample;
        if (haveEarlier) stray_ = earlier;
    } else {
        earlier_ = haveEarlier ? earlier : QString();
        new_ = FileSys.FileExists(sample) ? sample : FileSys.FileExists(working) ? working : QString();
    }
    const bool started = earlier_ != working; // the earlier database has been moved already

    std::vector<std::pair<QString, Role>> files;
    if (!earlier_.isEmpty()) files.emplace_back(earlier_, Role::Earlier);
    if (!new_.isEmpty()) files.emplace_back(new_, Role::New);
    if (!stray_.isEmpty()) files.emplace_back(stray_, Role::Stray);

    QString file, heading, wrong, detail; // detail: a second line, the engine's own words
    QStringList remedy;
    const QString startAgain = QStringLiteral(" then start the upgrade again.");
    for (const auto& [path, role] : files) {
        heading = role == Role::Earlier ? QStringLiteral("The upgrade can not use your old Database:")
                  : role == Role::New   ? QStringLiteral("The upgrade can not use the new Database of this version:")
                                        : QStringLiteral("The upgrade can not put aside this file, left from before:");
        file = path;
        if (!dao::DBEngine::SettleJournal(path)) {
            wrong = QFileInfo::exists(nativePath(path) + QStringLiteral("-wal"))
                        ? QStringLiteral("It keeps changes beside it (its -wal file) that could not be written into "
                                         "it: the file or the folder can not be written.")
                        : QStringLiteral("It was left with an unfinished change that could not be undone: the file "
                                         "or the folder can not be written.");
            remedy = {QStringLiteral("Make sure the program folder and the file can be written,") + startAgain};
            break;
        }
        if (role == Role::Stray) continue;
        const DatabaseFault fault = CheckProgramDatabase(
            path, role == Role::Earlier ? copiedTables() : kobu::schemaTables(), PageCheck::Run, Use::Write);
        if (!fault) continue;
        wrong = faultText(fault);
        if (fault.aboutAccess())
            remedy = {kobu::accessRemedy(fault) + startAgain};
        else if (role == Role::Earlier)
            remedy = {QStringLiteral("Put a good copy of your old Database (from a backup) in its place, or move the "
                                     "file"),
                      QStringLiteral("out of the program folder to start with the new Database instead.")};
        else if (bothStand)
            remedy = {QStringLiteral("Install Zantiv Video Library again to get a good new Database, or move the "
                                     "file"),
                      QStringLiteral("out of the program folder to go on with your old Database.")};
        else
            remedy = {QStringLiteral("Install Zantiv Video Library again to get a good new Database.")};
        break;
    }
    if (wrong.isEmpty() && !earlier_.isEmpty() && new_.isEmpty()) {
        file = sample;
        heading = QStringLiteral("The upgrade can not use the new Database of this version:");
        wrong = QStringLiteral("The file is missing.");
    }
    if (wrong.isEmpty() && !started && !resumed_ && standingOf(mark) != Standing::Nothing) {
        file = mark;
        heading = QStringLiteral("The upgrade can not write its mark in place of this file:");
        wrong = QStringLiteral("It is not a mark the upgrade wrote.");
        remedy = {QStringLiteral("Move the file out of the program folder,") + startAgain};
    }
    // The names the upgrade will write once the mark is down: kobuo.mdb takes the earlier database (where no
    // file stands at it, nothing else may: not a link that leads nowhere, not a folder), and the
    // compaction writes kobu-b.mdb and kobu.mdb's work file, which no folder may hold. What stands beside
    // those names where no file stands - a journal, a link - goes now (SettleName).
    if (wrong.isEmpty() && !started && !resumed_) {
        const QString copy = programFile(QStringLiteral("kobu-b.mdb"));
        const QString work = workFileOf(nativePath(working));
        for (const QString& name : {earlier, copy, work}) {
            const bool taken = name == earlier ? !haveEarlier && standingOf(name) != Standing::Nothing
                                               : QFileInfo(nativePath(name)).isDir();
            if (taken) {
                file = name;
                wrong = QStringLiteral("Something that is not a file of its own stands there (a link that leads "
                                       "nowhere, or a folder).");
            } else if ((name != earlier || !haveEarlier) && !dao::DBEngine::SettleName(name)) {
                file = name;
                wrong = QStringLiteral("What stands beside this name (its -journal, -wal or -shm) can not be "
                                       "removed.");
            }
            if (wrong.isEmpty()) continue;
            heading = QStringLiteral("The upgrade can not write a file of this name:");
            remedy = {QStringLiteral("Move it out of the program folder,") + startAgain};
            break;
        }
    }
    if (wrong.isEmpty() && !earlier_.isEmpty() && DeclaresRowRules(new_, copiedTables())) {
        std::vector<std::pair<QString, int>> emptied;
        CopyPlace place;
        try {
            copyRecords(earlier_, new_, emptied, place, false);
        } catch (const RuntimeError& error) {
            file = new_;
            heading = QStringLiteral("The upgrade can not use the new Database of this version:");
            wrong = QStringLiteral("Your old records do not fit its tables: %1%2")
                        .arg(place.table, place.name.isNull() ? QString() : QStringLiteral(" \"%1\"").arg(place.name));
            detail = brokenRule(error.description());
            remedy = {QStringLiteral("To keep working with your old Database, move this file out of the program "
                                     "folder,"),
                      QStringLiteral("or put a good new Database in its place (install Zantiv Video Library "
                                     "again), then start the upgrade again.")};
        }
    }
    if (wrong.isEmpty()) return true;

    QStringList problem{wrong};
    if (!detail.isEmpty()) problem << detail;
    if (started) {
        GiveUp(problem, file);
        return false;
    }
    MsgBox(joinLines(QStringList{heading, QDir::toNativeSeparators(nativePath(file))} + problem +
                     QStringList{QString(), QStringLiteral("Nothing has been moved or changed.")} + remedy +
                     QStringList{QStringLiteral("Click OK Button To Return.")}),
           vbCritical, ZantivGlobals::MessageTitle);
    return false;
}

// An upgrade that cannot go on once the earlier database was moved, or that failed again when resumed
// after a stop, ends here rather than at every start. The database that holds the earlier records takes
// the name kobu.mdb again - kobuo.mdb while the copy is not done (the new database goes back to
// kobu120.mdb), or kobu.mdb itself once it holds them - and the mark goes. The user is told once what
// went wrong and where the records are, and goes on with them in the Film Reference screen. Should even
// that fail (a folder that cannot be written), the message says where the records are and what to do,
// and the program ends. `file` is the file the problem is about, if any: it is named as it is called then.
void frmUpgrade1::GiveUp(const QStringList& problem, const QString& file) {
    const QString working = programFile(QStringLiteral("kobu.mdb"));
    const QString sample = programFile(QStringLiteral("kobu120.mdb"));
    const QString earlier = programFile(QStringLiteral("kobuo.mdb"));
    const auto shown = [](const QString& path) { return QDir::toNativeSeparators(nativePath(path)); };
    const auto problemLines = [&](const QString& path) {
        return path.isEmpty() ? problem : QStringList{shown(path)} + problem;
    };
    const bool copied = !Step3Pending || earlier_.isEmpty();
    // Until the copy is done, a kobuo.mdb holds the earlier records: the window puts aside one it finds
    // beside both files before it moves anything.
    const bool inEarlier = !copied && FileSys.FileExists(earlier);
    QString named = file; // where the file the problem is about stands at the end
    QStringList lines{QStringLiteral("The upgrade could not be finished:")};
    bool goOn = true;
    try {
        if (inEarlier) {
            if (!FileSys.FileExists(working)) {
                MoveDatabase(FileSys, earlier, working);
            } else if (FileSys.FileExists(sample)) { // the new version installed again: the moved copy goes
                ReplaceDatabase(earlier, working);
                if (named == working) named.clear();
            } else {
                MoveDatabase(FileSys, working, sample);
                if (named == working) named = sample;
                MoveDatabase(FileSys, earlier, working);
            }
            if (named == earlier) named = working;
        }
        RemoveUpgradeMark();
        lines << problemLines(named) << QString();
        if (copied) {
            lines << QStringLiteral("Your records are in this file, in the new Database:") << shown(working);
            if (FileSys.FileExists(earlier))
                lines << QStringLiteral("The file kobuo.mdb beside it still holds them as they were before the upgrade.");
        } else {
            lines << QStringLiteral("Your records are in this file, as they were before the upgrade:") << shown(working)
                  << (FileSys.FileExists(sample)
                          ? QStringLiteral("The upgrade will be offered again at the next start.")
                          : QStringLiteral("Install Zantiv Video Library again to upgrade them."));
        }
    } catch (const RuntimeError& error) {
        goOn = false;
        lines << problemLines(named) << QString() << QStringLiteral("Your records are in this file:")
              << shown(inEarlier && FileSys.FileExists(earlier) ? earlier : working)
              << QStringLiteral("It could not take the place of kobu.mdb again (run-time error %1: %2).")
                     .arg(error.number())
                     .arg(error.description())
              << QStringLiteral("Make sure the program folder and the files can be written, then start the program "
                                "again.");
    }
    lines << QStringLiteral("Click OK Button To Return.");
    MsgBox(joinLines(lines), vbCritical, ZantivGlobals::MessageTitle);
    if (!goOn || CheckProgramDatabase(working, kobu::schemaTables(), PageCheck::Skip, Use::Write)) End();
    screens::show(QStringLiteral("frmFilmRef"));
    leaving_ = true;
    Unload();
}

// Step 2. The earlier database becomes kobuo.mdb and the sample file the working database.
//
// A kobuo.mdb found beside both files is no part of this upgrade: it is put aside under a free name
// (never deleted or overwritten) before the mark goes down, so that while the mark stands kobuo.mdb is
// always the earlier database. From the first move on, start-up brings the window back until it is done.
// An upgrade resumed from the mark finds kobuo.mdb beside the sample: only the sample's move, if it is
// still to be made, is made - over the earlier sample, when a new version was installed again meanwhile.
void frmUpgrade1::SwapDatabaseFiles() {
    const QString working = programFile(QStringLiteral("kobu.mdb"));
    const QString sample = programFile(QStringLiteral("kobu120.mdb"));
    const QString earlier = programFile(QStringLiteral("kobuo.mdb"));
    if (earlier_ == working) {
        if (!stray_.isEmpty() && FileSys.FileExists(earlier)) {
            // A name nothing in the folder has, not even a journal or -wal that could be played into the file.
            QString aside;
            for (int n = 1; aside.isEmpty(); ++n) {
                const QString name = programFile(QStringLiteral("kobuo-%1.mdb").arg(n));
                if (standingOf(name) == Standing::Nothing && standingOf(name + "-journal") == Standing::Nothing &&
                    standingOf(name + "-wal") == Standing::Nothing)
                    aside = name;
            }
            MoveDatabase(FileSys, earlier, aside);
            stepDone("upgrade-set-aside");
        }
        WriteUpgradeMark();
        stepDone("upgrade-marked");
        MoveDatabase(FileSys, working, earlier);
        stepDone("upgrade-moved-old");
    }
    if (new_ == sample) {
        if (FileSys.FileExists(working))
            ReplaceDatabase(sample, working);
        else
            MoveDatabase(FileSys, sample, working);
    }
    // The new database stands in for the earlier one: it takes that file's owner, group and mode (root,
    // upgrading in a user's folder, leaves the user's database the user's).
    if (FileSys.FileExists(earlier)) takeOwnership(nativePath(earlier), nativePath(working));
    stepDone("upgrade-swapped");
}

// Step 3. The earlier records replace the samples (copyRecords). Without kobuo.mdb the copy was made by a
// run that stopped after it.
void frmUpgrade1::CopyOldRecords() {
    emptied_.clear();
    const QString earlier = programFile(QStringLiteral("kobuo.mdb"));
    if (!FileSys.FileExists(earlier)) return;
    CopyPlace place;
    copyRecords(earlier, programFile(QStringLiteral("kobu.mdb")), emptied_, place, true);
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
