/*
 * Runs the backup and restore screen. The constructor builds the labels, the two progress bars and
 * the three buttons, and routes the zip and unzip components' progress and message events to this
 * form's handlers. At load the screen makes a fresh work folder on drive C:, copies the working
 * database into it, and puts back an earlier backup that an interrupted run had replaced. Backup
 * has the zip component write that staged copy to the archive on drive A:. Restore extracts the
 * archive into the work folder, checks that the file is a program database and, once the user
 * confirms, copies it over the working database. The message handlers report failure by setting
 * ZipFailed, which the buttons read and clear; ownCopy_ records whether the staged copy is this
 * screen's own, and running_ keeps a second operation from starting while one runs.
 */
#include "services/frmBackup.h"

#include "core/globals.h"
#include "core/logo.h"
#include "platform/controls.h"
#include "platform/dao.h"
#include "platform/runtime.h"
#include "platform/zip.h"
#include "services/dbfiles.h"
#include "services/frmOverwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>

#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace platform::zip;
using namespace ZantivGlobals;

namespace kobu::services {

namespace {

const QString kBackupTitle = QStringLiteral("Zantiv Video Library - Backup Services");
const QString kRestoreTitle = QStringLiteral("Zantiv Video Library - Restore Services");
const QString kIdleCaption = QStringLiteral("Backup and Restore Progress Indicator");
// The staged copy lies inside kWorkFolder, so removing or recreating that folder deletes it too,
// and it must then be staged again.
const QString kStagedCopy = QStringLiteral("c:\\$dirzip$\\kobu.mdb");
// Backup writes this archive; Restore passes its own lower-case spelling of the same path to
// RestoreFromFloppy.
const QString kArchive = QStringLiteral("A:\\kobudb.qdz");
// Each button sets both bars to its colour before it starts, so the bars show which kind of
// operation is running.
constexpr std::int32_t kBackupColour = 0xFF0000;
constexpr std::int32_t kRestoreColour = 0xC000;

ScreenDesign backupDesign() {
    ScreenDesign design{QStringLiteral("frmBackup"), kBackupTitle, 9375, 6285, MenuBar::Backup, {}};
    // This screen turns off the design's geometry-row read and the hourglass at load; every other
    // field keeps its constructed value.
    design.readsGeometryRow = false;
    design.hourglassAtLoad = false;
    return design;
}

// These lines are joined with CRLF, and a final CRLF is added, to form Text1's caption.
const QStringList kAdvice = {
    QStringLiteral("Backup And Restore Services"),
    QString(),
    QStringLiteral("Always format your Floppies before using the Backup Service."),
    QStringLiteral("The Higher Quality the Floppy disk, the more reliable the floppy disk is."),
    QStringLiteral("Please take Note: "),
    QStringLiteral("Floppies are not a reliable source to make a backup, so please make"),
    QStringLiteral("more than one floppy-based backup."),
    QString(),
    QStringLiteral("During the Backup or the Restore, the program may ask you to insert a disk"),
    QStringLiteral("more than once or it may repeat a question already asked. There is no way to "),
    QStringLiteral("work around this problem yet and I am still looking for the solution."),
    QString(),
    QStringLiteral("To backup your database, simply click the Backup button"),
    QStringLiteral("and follow the prompts. Have your Formatted Floppy Disks ready."),
    QString(),
    QStringLiteral("To restore your previously made backup, simply click the Restore"),
    QStringLiteral("button and follow the prompts. "),
};

// One assignment of a reset: the id and the value it gets.
struct Assignment {
    int id;
    QVariant value;
};
// These are shared values for the reset tables. Empty is an empty string, not a null variant, and
// i16 and i32 fix the integer width stored for each id.
const QVariant No(false);
const QVariant Yes(true);
const QVariant Empty(QString{});
QVariant i16(std::int16_t v) { return QVariant::fromValue(v); }
QVariant i32(std::int32_t v) { return QVariant::fromValue(v); }

// Ids are set in list order, so if an id appeared twice, the later value would win.
void assign(Component& control, const QList<Assignment>& assignments) {
    for (const Assignment& a : assignments) control.set(a.id, a.value);
}

const Font kButtonFont{QStringLiteral("MS Sans Serif"), 9.75, Bold};

} // namespace

// Every check, removal and creation of the work folder goes through this one path. nativePath
// turns it into the real location.
const QString frmBackup::kWorkFolder = QStringLiteral("c:\\$dirzip$");

QString frmBackup::BackupFailureText() {
    return joinLines({QStringLiteral("The Backup System Failed To Read The Floppy Drive."), QString(),
                      QStringLiteral("Possible Causes."), QStringLiteral("No Floppy In The Drive or Is Not Formatted"),
                      QStringLiteral("Floppy Is Damaged or Floppy Drive Is Faulty"), QString(),
                      QStringLiteral("After fixing the problem, please restart the Backup again."),
                      QStringLiteral("Press the Ok Button to return.")});
}

QString frmBackup::RestoreFailureText() {
    return joinLines({QStringLiteral("The Restore System Failed To Read The Floppy Drive."), QString(),
                      QStringLiteral("Possible Causes."), QStringLiteral("No Floppy In The Drive or Is Damaged"),
                      QStringLiteral("Floppy Drive Not Responding"), QString(),
                      QStringLiteral("After fixing the problem, please restart the Restore again."),
                      QStringLiteral("Press the Ok Button to return.")});
}

// The form's size and title come from backupDesign; controls are placed in twips on the client
// area.
frmBackup::frmBackup() : ScreenForm(backupDesign()) {
    auto* Image1 = addLogoBanner(client(), QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    auto* Label2 = add<Label>(client(), QStringLiteral("Label2"),
                              {.caption = QStringLiteral("Backup and Restore Services"),
                               .at = {1020, 1080, 7335, 450},
                               .font = {QStringLiteral("MS Sans Serif"), 13.5, Bold | Italic | Underline},
                               .fore = 0xFF0000,
                               .align = Align::Center});
    auto* Text1 = add<MultiLineTextBox>(client(), QStringLiteral("Text1"),
                                        {.caption = kAdvice.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                         .at = {660, 1920, 8055, 1935},
                                         .back = 0xC0FFFF});
    // The buddy links the label to the advice text, so the label's mnemonic moves focus there.
    Label2->setBuddy(Text1);
    Label1 = add<Label>(client(), QStringLiteral("Label1"),
                        {.caption = kIdleCaption,
                         .at = {240, 4320, 8895, 375},
                         .font = {QStringLiteral("MS Sans Serif"), 12, Bold},
                         .align = Align::Center});
    // Both progress bars share their left edge, width and font and differ only in their top. With
    // tops of 4695 and 5100 and a height of 405, the first ends exactly where the second begins.
    auto bar = [this](const char* name, double top) {
        auto* b = new StatusBar(client());
        b->setObjectName(QString::fromLatin1(name));
        detail::placeInTwips(b, 240, top, 8895, 405);
        b->setFont(toQFont({QStringLiteral("MS Sans Serif"), 12, Bold}));
        return b;
    };
    DynaStat1 = bar("DynaStat1", 4695);
    DynaStat2 = bar("DynaStat2", 5100);
    Label1->setBuddy(DynaStat1);

    // The three buttons share a top of 5640 and a width of 1700; their left edges step by 1695
    // twips: 2142, 3837, 5532.
    auto button = [this](const char* name, const char* caption, double left, const char* tip) {
        return add<CommandButton>(client(), QString::fromLatin1(name),
                                  {.caption = QString::fromLatin1(caption), .at = {left, 5640, 1700, 421},
                                   .font = kButtonFont, .tip = QString::fromLatin1(tip)});
    };
    auto* Command1 = button("Command1", "Backup", 2142, "Makes a backup of the current database.");
    auto* Command2 = button("Command2", "Restore", 3837, "Restores a previous backup and overwrites the current Database.");
    auto* cmdMenu = button("cmdMenu", "Menu", 5532, "Brings out the menu when clicked.");
    // The tab order runs Menu, Backup, Restore, then the advice text.
    setTabOrder(cmdMenu, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Text1);
    connect(Command1, &CommandButton::Click, this, [this] { Command1_Click(); });
    connect(Command2, &CommandButton::Click, this, [this] { Command2_Click(); });
    connect(cmdMenu, &CommandButton::Click, this, [this] { PopupMenuButton(); });

    // Both components are children of the form, so they are destroyed with it.
    DZIP1 = new ZipControl(this);
    DUNZIP1 = new UnzipControl(this);
    // Both components feed the same two bars. Event9 drives DynaStat1 and Event10 drives
    // DynaStat2, and only the Event10 path asks for an immediate repaint.
    for (Component* control : {static_cast<Component*>(DZIP1), static_cast<Component*>(DUNZIP1)}) {
        connect(control, &Component::Event9, this,
                [this](QString& text, std::int32_t& percent, std::int32_t&) { ProgressEvent(DynaStat1, text, percent, false); });
        connect(control, &Component::Event10, this,
                [this](QString& text, std::int32_t& percent, std::int32_t&) { ProgressEvent(DynaStat2, text, percent, true); });
    }
    // The message events go to separate handlers, which differ in the title they use and in which
    // ids end the operation.
    connect(DZIP1, &Component::Event11, this,
            [this](std::int32_t& id, std::int32_t& flags, std::int32_t&, std::int32_t&, QString& text, QString& title,
                   std::int32_t& response) { DZIP1_Message(id, flags, text, title, response); });
    connect(DUNZIP1, &Component::Event11, this,
            [this](std::int32_t& id, std::int32_t& flags, std::int32_t&, std::int32_t&, QString& text, QString& title,
                   std::int32_t& response) { DUNZIP1_Message(id, flags, text, title, response); });
}

frmBackup::~frmBackup() = default;

// ---- the work folder ------------------------------------------------------------------------------

// What keeps the work folder from being used, said as the line of the message that follows its path;
// empty when it may be used. `advice` gets the line that tells the user what to do. Drive C: is taken
// for this screen once it may be used: the staged copy and the work in the work folder are its own.
static QString WorkFolderProblem(FolderLock& driveLock, QString& advice) {
    // This default advice holds for the problems found at the end of the function; the drive check
    // and the lock check each set their own advice before returning.
    advice = QStringLiteral("Remove it, then open the Backup and Restore Services again.");
    const QString work = nativePath(frmBackup::kWorkFolder);
    // absolutePath of the work folder is its parent, so driveC names the folder that contains the
    // work folder.
    const QString driveC = QFileInfo(work).absolutePath();
    const QFileInfo c(driveC);
    // Write and search access to the parent is needed, because the work folder is created and
    // deleted inside it.
    if (!c.isDir() || ::access(QFile::encodeName(driveC).constData(), W_OK | X_OK) != 0) {
        advice = QStringLiteral("Make sure the folder %1 exists and can be written, then open the Backup and "
                                "Restore Services again.")
                     .arg(driveC);
        // The nearest of the folders on the way that stands tells what is wrong.
        QFileInfo standing = c;
        // The loop walks up until a path exists or the root is reached, where the parent is the
        // path itself. For a missing a/b/c where a is a regular file, it stops at a and reports
        // that a is not a folder.
        while (!standing.exists() && standing.absolutePath() != standing.absoluteFilePath())
            standing = QFileInfo(standing.absolutePath());
        if (!standing.isDir()) return QStringLiteral("cannot be made: %1 is not a folder.").arg(standing.absoluteFilePath());
        if (!c.exists()) return QStringLiteral("cannot be made: the folder %1 does not exist.").arg(driveC);
        return QStringLiteral("cannot be made: the folder %1 cannot be written.").arg(driveC);
    }
    // Another program folder's screen (another installation, a copy of the folder) shares drive C:. A
    // drive C: that is the program folder itself is held already, by the program's own lock on it.
    const bool programFolder = QDir(driveC).canonicalPath() == QDir(App::Path()).canonicalPath();
    // Only a lock held elsewhere stops use here; any other result falls through to the checks on
    // the work folder itself.
    if (!programFolder && driveLock.lock(driveC) == FolderLock::Result::HeldElsewhere) {
        advice = QStringLiteral("Close the Backup and Restore Services that use it, then open them here again.");
        return QStringLiteral("is in use by the Backup and Restore Services of another copy of the program.");
    }
    // An absent work folder is acceptable because it will be made. One owned by this user must be
    // a folder; a symbolic link or another user's folder is refused.
    switch (standingOf(frmBackup::kWorkFolder)) {
    case Standing::Nothing: return {};
    case Standing::Own: return QFileInfo(work).isDir() ? QString() : QStringLiteral("is not a folder.");
    case Standing::SymbolicLink: return QStringLiteral("is a symbolic link to another place.");
    case Standing::OtherUser: break;
    }
    return QStringLiteral("belongs to another user.");
}

// Every refusal box has the same layout: the folder's path, the problem, the outcome, a blank
// line, the advice, then the closing line.
void frmBackup::RefuseWorkFolder(const QString& title, const QString& problem, const QString& outcome,
                                 const QString& advice) {
    MsgBox(joinLines({QStringLiteral("The work folder %1").arg(nativePath(kWorkFolder)), problem, outcome, QString(),
                      advice, QStringLiteral("Press the Ok Button to return.")}),
           vbCritical, title);
}

// Clearing ownCopy_ on refusal makes the next Backup stage a fresh copy rather than rely on the
// old one.
bool frmBackup::WorkFolderUsable(const QString& title, bool tell) {
    QString advice;
    const QString problem = WorkFolderProblem(driveC_, advice);
    if (problem.isEmpty()) return true;
    ownCopy_ = false;
    if (tell)
        RefuseWorkFolder(title, problem,
                         QStringLiteral("The Backup and Restore Services do not use it, and have left it as it is."),
                         advice);
    return false;
}

// This runs one file-system step and turns a RuntimeError into a refusal box built from the
// error's description; any other exception passes through to the caller.
bool frmBackup::WorkFolderStep(const QString& title, bool tell, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const RuntimeError& error) {
        ownCopy_ = false;
        if (tell)
            RefuseWorkFolder(title, QStringLiteral("cannot be written: %1.").arg(error.description()),
                             QStringLiteral("The Backup and Restore Services cannot use it."),
                             QStringLiteral("Make sure the folder %1 has room and can be written, then open the "
                                            "Backup and Restore Services again.")
                                 .arg(QFileInfo(nativePath(kWorkFolder)).absolutePath()));
        return false;
    }
}

// The folder is checked before anything is deleted, so a link or another user's folder is never
// removed. ownCopy_ is cleared first because the staged copy goes with the folder.
bool frmBackup::RemoveWorkFolder(const QString& title, bool tell) {
    if (!WorkFolderUsable(title, tell)) return false;
    ownCopy_ = false;
    return WorkFolderStep(title, tell, [this] {
        if (FileSys.FolderExists(kWorkFolder)) FileSys.DeleteFolder(kWorkFolder, false);
    });
}

bool frmBackup::RecreateWorkFolder(const QString& title) {
    // The && stops early, so a folder that could not be removed is never recreated.
    return RemoveWorkFolder(title) && WorkFolderStep(title, true, [this] { FileSys.CreateFolder(kWorkFolder); });
}

// The steps run in order: refuse an unusable folder, make it if absent, settle the database so the
// copy holds only finished changes, then copy. Only when all of them succeed is ownCopy_ set.
bool frmBackup::StageDatabaseCopy() {
    if (!WorkFolderUsable(kBackupTitle)) return false;
    if (!WorkFolderStep(kBackupTitle, true, [this] {
            if (!FileSys.FolderExists(kWorkFolder)) FileSys.CreateFolder(kWorkFolder);
        }))
        return false;
    if (!SettleDatabase(false)) return false;
    // A copy the disk refused part of is no copy: it goes, so that no backup is made of it.
    if (!WorkFolderStep(kBackupTitle, true, [this] { FileSys.CopyFile(databasePath(), kStagedCopy, true); })) {
        QFile::remove(nativePath(kStagedCopy));
        return false;
    }
    ownCopy_ = true;
    return true;
}

// restoring only changes the sentence about the outcome and the title, so the same check serves
// both the staging of a copy and the overwrite during a restore.
bool frmBackup::SettleDatabase(bool restoring) {
    // A true result means the database has nothing left beside it to settle. Otherwise the message
    // names the -wal if one exists, and the journal if not.
    if (dao::DBEngine::SettleJournal(databasePath())) return true;
    // Changes another program left in write-ahead mode sit in a -wal; a crash's change in a journal.
    const bool wal = QFileInfo::exists(nativePath(databasePath()) + QStringLiteral("-wal"));
    MsgBox(joinLines({QStringLiteral("Your database %1").arg(nativePath(databasePath())),
                      wal ? QStringLiteral("keeps changes in the file kobu.mdb-wal beside it,")
                          : QStringLiteral("holds a change that was never finished (the file kobu.mdb-journal beside it),"),
                      wal ? QStringLiteral("and they could not be written into it.")
                          : QStringLiteral("and that change could not be rolled back."),
                      restoring ? QStringLiteral("Your existing database has not been changed.")
                                : QStringLiteral("No backup can be made of it until it is."),
                      QString(),
                      QStringLiteral("Make sure the program's folder can be written, then start the program again."),
                      QStringLiteral("Press the Ok Button to return.")}),
           vbCritical, restoring ? kRestoreTitle : kBackupTitle);
    return false;
}

// The load stages a fresh copy of the working database before the window takes its geometry.
void frmBackup::PrepareData() {
    // A copy is staged only when the folder was recreated; the earlier backup is put back either
    // way.
    if (RecreateWorkFolder(kBackupTitle)) StageDatabaseCopy();
    PutEarlierBackupBack();
}

void frmBackup::PutEarlierBackupBack() {
    // put.gone lists copies that are no longer present. outcome says whether the earlier backup
    // was put back or failed, and on failure put.copy tells the user where it is kept.
    const ZipControl::PutBack put = ZipControl::putBackEarlier(kArchive);
    if (!put.gone.isEmpty())
        MsgBox(joinLines(QStringList{QStringLiteral("A backup that did not finish had replaced an earlier backup on a disk."),
                                     QStringLiteral("The copy of that earlier backup kept in")} +
                         put.gone +
                         QStringList{QStringLiteral("is no longer there, so it cannot be put back on its disk."), QString(),
                                     QStringLiteral("Press the Ok Button to return.")}),
               vbExclamation, kBackupTitle);
    if (put.outcome == ZipControl::PutBack::Done)
        MsgBox(joinLines({QStringLiteral("A backup onto the disk in drive A: did not finish."),
                          QStringLiteral("The backup that was on that disk before it has been put back on it."),
                          QString(), QStringLiteral("Press the Ok Button to return.")}),
               vbInformation, kBackupTitle);
    else if (put.outcome == ZipControl::PutBack::Failed)
        MsgBox(joinLines({QStringLiteral("A backup onto the disk in drive A: did not finish, and the backup that was on"),
                          QStringLiteral("that disk before it could not be put back on it. A copy of it is kept in"),
                          QDir::toNativeSeparators(put.copy) + QStringLiteral("."), QString(),
                          QStringLiteral("After fixing the problem, please open the Backup and Restore Services again."),
                          QStringLiteral("Press the Ok Button to return.")}),
               vbCritical, kBackupTitle);
}

// Focus starts on Menu, the first button in the tab order.
void frmBackup::InitialiseScreen() { findChild<CommandButton*>(QStringLiteral("cmdMenu"))->SetFocus(); }

// The folder is removed without messages when the screen is left, and the lock on drive C: is
// released whether or not the removal succeeded.
void frmBackup::UnloadScreen() {
    RemoveWorkFolder(kBackupTitle, false);
    driveC_.unlock();
}

// Cleanup runs as on unload before End, because the program stops here without unloading the
// screen.
void frmBackup::ExitProgram() {
    RemoveWorkFolder(kBackupTitle, false);
    driveC_.unlock();
    End();
}

// The screen stays while a backup or restore runs: what it would leave is in use.
void frmBackup::Form_Unload(int& cancel) {
    // Setting cancel keeps the form open; otherwise the base class decides.
    if (running_)
        cancel = 1;
    else
        ScreenForm::Form_Unload(cancel);
}

// ---- the components -------------------------------------------------------------------------------

void frmBackup::ClearProgress() {
    // Both bars get value 0 and empty text, through properties 1 and 2, the same ones
    // ProgressEvent writes.
    for (StatusBar* bar : {DynaStat1, DynaStat2}) {
        bar->set(1, i32(0));
        bar->set(2, Empty);
    }
}

// The zip component gets this whole fixed set before every backup, so no setting from an earlier
// run carries over. The values are applied in list order.
void frmBackup::ResetZipControl() {
    assign(*DZIP1, {{40, i16(0)}, {19, No},   {21, No},    {3, No},     {20, Empty}, {8, i16(5)},  {18, No},
                    {22, Empty},  {15, No},   {33, No},    {30, No},    {6, No},     {35, Empty},  {34, No},
                    {27, Empty},  {26, No},   {12, No},    {13, No},    {16, No},    {25, Empty},  {24, No},
                    {29, No},     {14, No},   {2, Empty},  {4, No},     {36, No},    {5, No},      {37, i32(0)},
                    {28, No},     {17, No},   {23, No},    {10, No},    {9, No},     {7, No},      {31, Empty},
                    {11, Empty},  {1, Empty}, {38, i32(0)}, {32, No},   {42, Empty}, {44, Empty},  {41, i32(0)}});
}

// The same kind of fixed reset is applied to the unzip component before every restore, and
// RestoreFromFloppy also applies it before opening the archive.
void frmBackup::ResetUnzipControl() {
    assign(*DUNZIP1, {{34, i16(0)}, {5, No},     {19, No},     {21, Empty},  {20, No},     {4, Empty},   {18, No},
                      {24, i16(0)}, {2, Empty},  {8, No},      {6, No},      {22, No},     {7, No},      {15, Yes},
                      {13, Yes},    {10, No},    {11, No},     {14, Yes},    {16, i32(0)}, {17, Empty},  {12, No},
                      {3, i32(-1)}, {23, i32(0)}, {9, No},     {33, i32(0)}, {28, i16(0)}, {29, i16(0)}, {30, i32(0)},
                      {27, i32(0)}, {31, Empty}, {32, Empty},  {25, i32(0)}, {26, i32(0)}, {1, Empty},   {35, No},
                      {37, Empty},  {43, i32(0)}, {42, i32(0)}, {38, i32(0)}, {39, i32(0)}});
}

// Setting 40 to 4 comes after the archive, the item and the options, and the bars are cleared on
// both sides of it. Failure is reported only through ZipFailed, set by DZIP1_Message; this
// function returns 0 in every case.
std::int16_t frmBackup::BackupToFloppy(const QString& archive, const QString& item) {
    assign(*DZIP1, {{1, archive}, {2, item}, {23, Yes}, {36, Yes}, {37, i32(34560)}, {17, Yes}, {4, Yes}, {5, Yes},
                    {3, Yes}});
    ClearProgress();
    DZIP1->set(40, i16(4));
    ClearProgress();
    return 0;
}

// The archive is first opened with 34 set to 1 and 24 is read. Only when 24 reads 0 are the folder
// and member set and 34 set to 8. The value returned is 24 afterwards, so a non-zero first reading
// is returned without any extraction.
std::int16_t frmBackup::RestoreFromFloppy(const QString& archive, const QString& folder, const QString& member) {
    ResetUnzipControl();
    assign(*DUNZIP1, {{1, archive}, {22, Yes}, {34, i16(1)}});
    if (std::int16_t(DUNZIP1->get(24).toInt()) == 0) {
        assign(*DUNZIP1, {{1, archive}, {4, folder}, {2, member}, {6, Yes}, {7, Yes}});
        ClearProgress();
        DUNZIP1->set(34, i16(8));
        ClearProgress();
    }
    return std::int16_t(DUNZIP1->get(24).toInt());
}

// ---- the buttons ----------------------------------------------------------------------------------

// While a backup or restore runs, with its questions and boxes, the screen's menu items and buttons do
// nothing however they are invoked (the mouse, a shortcut, an action triggered through the accessibility
// interface): each would work in the work folder under the operation, or leave the screen.
class frmBackup::Running {
  public:
    // Only the outermost operation claims running_ and blocks signals; a nested one only records
    // already_. Blockers cover every action and button found at that moment and restore each one's
    // earlier blocking state when the vector is destroyed.
    explicit Running(frmBackup& screen) : screen_(screen), already_(screen.running_) {
        if (already_) return;
        screen.running_ = true;
        for (QAction* item : screen.findChildren<QAction*>()) quiet_.emplace_back(item);
        for (CommandButton* button : screen.findChildren<CommandButton*>()) quiet_.emplace_back(button);
    }
    ~Running() {
        // The blockers in quiet_ are destroyed after this body runs, so signals come back after
        // running_ is cleared.
        if (!already_) screen_.running_ = false;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    // Whether another operation was running already: this one does nothing then.
    bool already() const { return already_; }

  private:
    frmBackup& screen_;
    const bool already_;
    std::vector<QSignalBlocker> quiet_;
};

void frmBackup::Command1_Click() {
    const Running running(*this);
    if (running.already()) return;
    // A work folder refused at the load, or a copy the load could not make, stops the backup here; a copy
    // this screen did not make (drive C: taken over from another program's screen) is made again first.
    if (!WorkFolderUsable(kBackupTitle) ||
        (!(ownCopy_ && FileSys.FileExists(kStagedCopy)) && !(RecreateWorkFolder(kBackupTitle) && StageDatabaseCopy())))
        return;
    // A leftover from an interrupted backup is dealt with before a new archive is written to drive
    // A:.
    PutEarlierBackupBack();
    DynaStat1->set(3, i32(kBackupColour));
    DynaStat2->set(3, i32(kBackupColour));
    Label1->setCaption(QStringLiteral("Backup Progress"));
    ResetZipControl();
    BackupToFloppy(kArchive, kStagedCopy);
    // ZipFailed means a failure box was already shown; it is cleared so the next operation starts
    // clean, and the success box is shown only otherwise.
    if (ZipFailed)
        ZipFailed = false;
    else
        MsgBox(joinLines({QStringLiteral("The Backup is Done!"), QStringLiteral("Place the floppies in a safe place!"),
                          QStringLiteral("Click the OK button to return!")}),
               vbInformation, MessageTitle);
    Label1->setCaption(kIdleCaption);
}

void frmBackup::Command2_Click() {
    const Running running(*this);
    // Restore extracts into a freshly emptied folder; this also deletes the staged backup copy,
    // which is staged again at the end.
    if (running.already() || !RecreateWorkFolder(kRestoreTitle)) return;
    PutEarlierBackupBack();
    DynaStat1->set(3, i32(kRestoreColour));
    DynaStat2->set(3, i32(kRestoreColour));
    Label1->setCaption(QStringLiteral("Restore Progress"));
    ResetUnzipControl();
    const std::int16_t status = RestoreFromFloppy(QStringLiteral("a:\\kobudb.qdz"), kWorkFolder, QStringLiteral("kobu.mdb"));
    const QString restored = nativePath(kStagedCopy);
    bool restage = true; // false once a journal beside the working database could not be settled
    if (ZipFailed) {
        ZipFailed = false;
    } else if (status != 0 || !QFile::exists(restored)) {
        // The component stopped without a message: nothing was extracted, so there is nothing to restore.
        MsgBox(RestoreFailureText(), vbCritical, kRestoreTitle);
    } else if (!IsProgramDatabase(restored)) {
        // A file that fails the check never reaches the overwrite question.
        MsgBox(joinLines({QStringLiteral("The backup on the floppy is not a Zantiv Video Library database."), QString(),
                          QStringLiteral("Your existing database has not been changed."),
                          QStringLiteral("Press the Ok Button to return.")}),
               vbCritical, kRestoreTitle);
    } else {
        MsgBox(joinLines({QStringLiteral("The Restore is Done!"), QStringLiteral("Place the floppies in a safe place!"),
                          QStringLiteral("Click the OK button to return!")}),
               vbInformation, MessageTitle);
        // vbDefaultButton2 makes No the default, so pressing Enter cancels the overwrite.
        const int answer = MsgBox(
            joinLines({QString(), QStringLiteral("WARNING!"),
                       QStringLiteral("The Restore Services is about to OVERWRITE your existing "),
                       QStringLiteral("database with the one from your backup"), QString(),
                       QStringLiteral("If you click YES the existing database can NOT be recovered."),
                       QStringLiteral("Your existing database will be replaced by the backup database."), QString(),
                       QStringLiteral("If you click No the operation will be cancelled.")}),
            vbYesNo | vbQuestion | vbDefaultButton2, MessageTitle);
        // The copy is written beside the working database and renamed over it once it is on the disk; a
        // copy the disk refuses leaves the working database as it was, and says so.
        if (answer == vbYes) {
            // If the working database cannot be settled, nothing is copied, and restage stays
            // false, so the end does not copy the unsettled database again.
            restage = SettleDatabase(true);
            if (restage) {
                // The copy takes its permissions from the staged file: it keeps those of the database it
                // replaces (the owner's own reading and writing always among them).
                struct stat st {};
                // The restored file gets the working database's mode bits plus the owner's read
                // and write; a 0440 database, for example, gives 0640. If stat fails, the restored
                // file keeps its own mode.
                if (::stat(QFile::encodeName(nativePath(databasePath())).constData(), &st) == 0)
                    ::chmod(QFile::encodeName(restored).constData(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
                try {
                    // Copying into the program folder, given with a trailing backslash, keeps the
                    // name kobu.mdb and overwrites. Unconfirmed means the file has the name but
                    // the disk did not confirm that it kept it.
                    if (FileSys.CopyFile(kStagedCopy, App::Path() + QStringLiteral("\\"), true) == Replace::Unconfirmed)
                        MsgBox(unconfirmedRestoreText(databasePath()), vbExclamation, kRestoreTitle);
                } catch (const RuntimeError& error) {
                    MsgBox(joinLines({QStringLiteral("Your database %1").arg(nativePath(databasePath())),
                                      QStringLiteral("could not be replaced by the one from your backup (%1).")
                                          .arg(error.description()),
                                      QStringLiteral("Your existing database has not been changed."), QString(),
                                      QStringLiteral("Make sure the program's folder can be written, then "
                                                     "restart the Restore again."),
                                      QStringLiteral("Press the Ok Button to return.")}),
                           vbCritical, kRestoreTitle);
                }
            }
        }
    }
    // Whatever happened, the work folder is emptied and, unless settling failed, the present
    // working database is staged again for the next Backup.
    if (RecreateWorkFolder(kRestoreTitle) && restage) StageDatabaseCopy();
    Label1->setCaption(kIdleCaption);
}

// ---- the events -----------------------------------------------------------------------------------

void frmBackup::ProgressEvent(StatusBar* bar, const QString& text, std::int32_t percent, bool repaintNow) {
    // When the percent changed, both value and text are written; when only the text changed, just
    // the text is written; an unchanged report writes nothing.
    if (bar->get(1).toInt() != percent) {
        bar->set(1, i32(percent));
        bar->set(2, text);
    } else if (bar->get(2).toString() != text) {
        bar->set(2, text);
    }
    // The repaint always targets DynaStat2, the bar that Event10 drives; only Event10 passes
    // repaintNow as true.
    if (repaintNow) DyZip::UpdateWindow(DynaStat2->hWnd());
}

void frmBackup::DZIP1_Message(std::int32_t& id, std::int32_t& flags, QString& text, QString& title,
                              std::int32_t& response) {
    // The response stays -1 unless a box is shown. Failure ids have their text replaced by this
    // program's own failure text.
    response = -1;
    auto shown = [&] {
        title = kBackupTitle;
        response = MsgBox(text, flags, title);
    };
    switch (id) {
    // These ids show the failure text and mark the backup as failed. Ids 8, 9 and 12 show the same
    // text without setting ZipFailed, so Command1_Click still shows the success box afterwards.
    case 2: case 3: case 4: case 5: case 6: case 7: case 10: case 11:
        text = BackupFailureText();
        shown();
        ZipFailed = true;
        break;
    case 8: case 9: case 12:
        text = BackupFailureText();
        shown();
        break;
    default: // 0, 1, 13 and any other id
        title = kBackupTitle;
        break;
    }
}

void frmBackup::DUNZIP1_Message(std::int32_t& id, std::int32_t& flags, QString& text, QString& title,
                                std::int32_t& response) {
    response = -1;
    auto shown = [&] {
        title = kRestoreTitle;
        response = MsgBox(text, flags, title);
    };
    // Ids 2 to 7, 10 and 11 show the restore failure text and mark failure. Id 8 asks about
    // overwriting. Ids 9 and 12 show the component's own text and mark failure. Id 13 changes
    // nothing beyond the response already set to -1.
    switch (id) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 10: case 11:
        text = RestoreFailureText();
        shown();
        ZipFailed = true;
        break;
    case 8:
        AskOverwrite(text, response);
        break;
    case 9: case 12:
        shown();
        ZipFailed = true;
        break;
    case 13:
        break;
    default: // 0, 1 and any other id
        title = kRestoreTitle;
        break;
    }
}

void frmBackup::AskOverwrite(QString& text, std::int32_t& response) {
    // While OverwriteAnswer holds 5 from an earlier answer, that answer is returned without asking
    // again. Otherwise the modal dialog shows the component's text, and its answer is read back
    // from OverwriteAnswer.
    if (DyZip::OverwriteAnswer == 5) {
        response = 5;
        return;
    }
    auto* question = new frmOverwrite;
    question->OverwriteBody->setCaption(text);
    question->ShowModal();
    response = DyZip::OverwriteAnswer;
}

// ---- checking a restored file ---------------------------------------------------------------------

// Only an intact database holding every column the program reads and writes in each of its five tables
// may replace the working one.
bool IsProgramDatabase(const QString& path) { return !CheckProgramDatabase(path); }

} // namespace kobu::services
