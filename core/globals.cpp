#include "core/globals.h"

#include "core/screens.h"
#include "platform/filesystem.h"
#include "platform/folderlock.h"
#include "platform/controls.h"
#include "platform/runtime.h"
#include "platform/dao.h"
#include "platform/numbers.h"
#include "core/dbcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <cmath>

using namespace platform;
using kobu::CheckProgramDatabase;
using kobu::DatabaseFault;
using kobu::PageCheck;

namespace ZantivGlobals {

std::int32_t ScreenHeight = 0;
std::int32_t ScreenLeft = 0;
std::int32_t ScreenTop = 0;
std::int32_t ScreenWidth = 0;
bool ScreenPositionLoaded = false;
QString MessageTitle;
bool RecordActive = false;
QString SelectedName;
bool EntryPending = false;
QString BlankFieldName;
bool LengthsValid = false;
QString NameBeforeEdit;

void ShowUnexpectedError() {
    MsgBox(joinLines({QStringLiteral("Oops! That was not supposed to happen!"),
                      QStringLiteral("There is a problem here, please report it.")}),
           vbCritical, MessageTitle);
    End();
}

void ShowBlankFieldError() {
    MsgBox(joinLines({BlankFieldName + QStringLiteral(" can NOT be Blank!"), QStringLiteral("Please Try Again!")}),
           vbCritical, MessageTitle);
}

QString ReplaceQuotes(const QString& text) {
    QString result = text;
    result.replace(QChar(39), QChar(96));
    result.replace(QChar(34), QStringLiteral("``"));
    return result;
}

int CapitaliseWordStart(QWidget* control, int keyAscii) {
    if (keyAscii < 97 || keyAscii > 122) return keyAscii;
    int caret = 0;
    QString text;
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        // The caret position is where the selection starts, so a key typed over a selection sees the
        // character before it.
        caret = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
        text = box->text();
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
        caret = box->textCursor().selectionStart();
        text = box->toPlainText();
    }
    if (caret == 0) return keyAscii - 32;
    const QChar before = caret <= text.size() ? text.at(caret - 1) : QChar();
    return before.unicode() < u'!' ? keyAscii - 32 : keyAscii;
}

void ShowTooLongError(const QString& text, const QString& rule) {
    LengthsValid = false;
    MsgBox(joinLines({QStringLiteral("(") + text + QStringLiteral(") Maximum characters for ") + rule,
                      QStringLiteral("Please Try A Different One!"), QStringLiteral("Click OK Button To Return.")}),
           vbCritical, MessageTitle);
}

void FilterNumericKey(int& keyAscii) {
    switch (keyAscii) {
    case 8:
    case 9:
    case 13:
    case 44:
    case 46:
        return;
    default:
        if (keyAscii >= 48 && keyAscii <= 57) return;
    }
    // The region's own digits, decimal point and group separator, as the region writes a number.
    const QLocale region;
    if (keyAscii > 0 && platform::digitValue(char32_t(keyAscii), region) >= 0) return;
    for (const QString& separator : {region.decimalPoint(), region.groupSeparator()})
        if (separator.size() == 1 && separator.at(0).unicode() == keyAscii) return;
    MsgBox(joinLines({QStringLiteral("You typed [ ") + QChar(keyAscii) +
                          QStringLiteral(" ], Only Numbers are allowed in this Box!"),
                      QStringLiteral("Please type a number or number separator!"),
                      QStringLiteral("Click OK Button To Return.")}),
           vbCritical, MessageTitle);
    keyAscii = 0;
}

void CheckNumericText(const QString& text, bool& refused) {
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        int code = text.at(i).unicode();
        FilterNumericKey(code);
        if (code == 0) {
            refused = true;
            return;
        }
    }
}

long SendMessageA(QWidget* window, int message, long wParam, const QString& lParam) {
    if (message == LB_SELECTSTRING)
        if (auto* list = qobject_cast<platform::ListBox*>(window)) return list->selectString(int(wParam), lParam);
    return 0;
}

std::int32_t RoundTwips(double value) { return std::int32_t(std::lrint(value)); }

QString VersionText(int major, int minor, int revision) {
    return QStringLiteral("%1.%2 Build %3").arg(major).arg(minor).arg(revision);
}

QString VersionText() { return VersionText(App::Major, App::Minor, App::Revision); }

namespace {

QString databaseFailureMessage() {
    return joinLines({
        QStringLiteral("Zantiv Video Library Program  Version ") + VersionText(),
        QString(),
        QStringLiteral("The Database was not found!"),
        QStringLiteral("You need to reinstall Zantiv Video Library."),
        QStringLiteral("After installation will be treated as new installation."),
        QStringLiteral("If still given you problems, uninstall Zantiv Video Library and delete the directory "
                       "then install it again."),
        QStringLiteral("To restore the contents of your old database is little a complicate."),
        QStringLiteral("Send me your old database (ONLY the file KOBU.MDB) but zip it first so I can make a "
                       "backup disk"),
        QStringLiteral("out of it and I will send you back with some instruction how to restore."),
        QString(), // the maker's contact block is left out
    });
}

QString newInstallationMessage() {
    return joinLines({
        QString(),
        QStringLiteral("Congratulations!"),
        QStringLiteral("You have succeeded in installing Zantiv Video Library!"),
        QString(),
        QStringLiteral("Included with Zantiv Video Library Version ") + VersionText(),
        QStringLiteral("is a 250 record database."),
        QStringLiteral("This database is included so you can test the program"),
        QStringLiteral("before you add some of your own into it."),
        QStringLiteral("This 250 record database can be deleted by the click of"),
        QStringLiteral("a button, no need to delete it manually."),
        QString(),
        QStringLiteral("I would like to hear from you about what you think of the Zantiv Video Library!"),
        QString(),
        QStringLiteral("Thanks for using Zantiv Video Library."),
        QStringLiteral("Click the OK button when you are ready."),
    });
}

// The lock that keeps a second copy of the program off this program folder while this one runs.
FolderLock g_programFolderLock;

QString alreadyRunningMessage() {
    return joinLines({
        QStringLiteral("Zantiv Video Library Program  Version ") + VersionText(),
        QString(),
        QStringLiteral("Zantiv Video Library is already running from this folder:"),
        QDir::toNativeSeparators(App::Path()),
        QString(),
        QStringLiteral("Only one copy of the program can use its database at a time."),
        QStringLiteral("Please switch to the copy that is already open."),
    });
}

// The database-failure message's title, also used when a database cannot be settled.
const QString kDatabaseFailureTitle = QStringLiteral("Zantiv Video Library - Database failure!");

// A journal, or changes kept in a -wal, beside the database that could not be settled into it.
QString unsettledJournalMessage(const QString& path) {
    const bool wal = QFileInfo::exists(nativePath(path) + QStringLiteral("-wal"));
    return joinLines({
        QStringLiteral("Zantiv Video Library Program  Version ") + VersionText(),
        QString(),
        wal ? QStringLiteral("The Database keeps changes beside it (its -wal file) that are not yet in the file itself:")
            : QStringLiteral("The Database was left with an unfinished change when the program last stopped:"),
        QDir::toNativeSeparators(nativePath(path)),
        wal ? QStringLiteral("They could not be written into it, because the file or the program folder can not be written.")
            : QStringLiteral("The change could not be undone, because the file or the program folder can not be written."),
        QString(),
        QStringLiteral("Nothing has been changed."),
        QStringLiteral("Make sure the program folder and the file can be written, then start the program again."),
    });
}

// A database the program cannot open: which file, what is wrong with it, and what the user can do.
QString unusableDatabaseMessage(const QString& path, const DatabaseFault& fault, bool sample) {
    QStringList lines{
        QStringLiteral("Zantiv Video Library Program  Version ") + VersionText(),
        QString(),
        sample ? QStringLiteral("The new Database of this version can not be used:")
               : QStringLiteral("The Database can not be used:"),
        QDir::toNativeSeparators(nativePath(path)),
        faultText(fault),
        QString(),
        QStringLiteral("Nothing has been changed."),
    };
    if (fault.aboutAccess())
        lines << kobu::accessRemedy(fault) + QStringLiteral(" then start the program again.");
    else if (sample)
        lines << QStringLiteral("Install Zantiv Video Library again to get a good new Database.");
    else
        lines << QStringLiteral("Put a good copy of your Database (from a backup) in its place, or move the file")
              << QStringLiteral("out of the program folder and install Zantiv Video Library again to start anew.");
    return joinLines(lines);
}

// Files beside the databases that held changes of other files, set aside rather than played into them.
QString setAsideMessage(const QStringList& names) {
    QStringList lines{
        QStringLiteral("Zantiv Video Library Program  Version ") + VersionText(),
        QString(),
        QStringLiteral("These files beside a Database did not belong to it: they hold changes of another file"),
        QStringLiteral("that had its name before. They were set aside, not written into it:"),
    };
    for (const QString& name : names) lines << QDir::toNativeSeparators(name);
    lines << QString() << QStringLiteral("Your Database is as it was in its own file.")
          << QStringLiteral("Delete the files set aside when you no longer need them.");
    return joinLines(lines);
}

// The new installation's copy took the name kobu.mdb, but the disk did not confirm that it keeps it.
QString unconfirmedInstallationMessage(const QString& path) {
    return joinLines({
        QStringLiteral("Zantiv Video Library Program  Version ") + VersionText(),
        QString(),
        QStringLiteral("The new Database was installed as:"),
        QDir::toNativeSeparators(nativePath(path)),
        QStringLiteral("but the disk did not confirm that it has kept it (Device I/O error)."),
        QString(),
        QStringLiteral("Check the disk. Should the Database be missing at the next start, install Zantiv Video "
                       "Library again."),
    });
}

} // namespace

const QString kUpgradeMarkName = QStringLiteral("kobu-upgrade.mark");
const QByteArray kUpgradeMarkText = "Zantiv Video Library: an upgrade of the database is under way in this folder.\n";

bool UpgradeMarkStands() {
    const QString path = App::Path() + QStringLiteral("\\") + kUpgradeMarkName;
    QFile mark(nativePath(path));
    return standingOf(path) != Standing::SymbolicLink && mark.open(QIODevice::ReadOnly) &&
           mark.read(kUpgradeMarkText.size() + 1) == kUpgradeMarkText;
}

void Main() {
    // Two copies on one database would overwrite each other's lendings: a second start on this folder
    // says so and ends before any database file is touched. (A folder that cannot be locked at all is
    // let through: nothing can tell then whether another copy runs.)
    if (g_programFolderLock.lock(App::Path()) == FolderLock::Result::HeldElsewhere) {
        MsgBox(alreadyRunningMessage(), vbInformation, QStringLiteral("Zantiv Video Library - Already running!"));
        End();
    }

    FileSystemObject fso;
    const QString samplePath = App::Path() + QStringLiteral("\\kobu120.mdb");
    const QString workingPath = App::Path() + QStringLiteral("\\kobu.mdb");
    const QString earlierPath = App::Path() + QStringLiteral("\\kobuo.mdb");

    // A copy over kobu.mdb that a kill cut short (a restore, the new installation) left its work file:
    // kobu.mdb itself was never touched. No other copy runs on this folder now.
    removeLeftWorkFile(nativePath(workingPath));

    // A crash inside a write leaves a journal beside the file, and a file left in write-ahead mode keeps
    // its latest changes in a -wal beside it: each is settled into its own file before the folder is
    // looked at, so no file is ever checked, copied or moved without them. One that cannot be settled
    // keeps its file from being used (the upgrade window says so for its files).
    QStringList setAside;
    const bool sampleSettled = dao::DBEngine::SettleJournal(samplePath, &setAside);
    const bool workingSettled = dao::DBEngine::SettleJournal(workingPath, &setAside);
    dao::DBEngine::SettleJournal(earlierPath, &setAside);
    if (!setAside.isEmpty()) MsgBox(setAsideMessage(setAside), vbExclamation, kDatabaseFailureTitle);

    const bool haveSample = fso.FileExists(samplePath);
    const bool haveWorking = fso.FileExists(workingPath);

    // Only the upgrade window's own mark brings it back to finish what it started: while it stands,
    // kobuo.mdb holds the earlier records (alone, the window gives them back as kobu.mdb). A kobuo.mdb
    // without the mark is none of the program's business, and a file of the mark's name that is not the
    // program's changes nothing. A mark beside neither kobu.mdb nor kobuo.mdb has nothing left to finish.
    if (UpgradeMarkStands()) {
        if (haveWorking || fso.FileExists(earlierPath)) {
            kobu::screens::show(QStringLiteral("frmUpgrade1"));
            return;
        }
        QFile::remove(nativePath(App::Path() + QStringLiteral("\\") + kUpgradeMarkName));
    }

    if (!haveSample && !haveWorking) {
        MsgBox(databaseFailureMessage(), vbCritical, kDatabaseFailureTitle);
        End();
    }
    if (haveSample && haveWorking) {
        kobu::screens::show(QStringLiteral("frmUpgrade1"));
        return;
    }
    // The one database this start would use is looked at before anything is done with it: a file the
    // screens cannot open or write (a link, read-only, another user's, in a folder that cannot be
    // written) is named here, and nothing is changed, rather than failing at every start.
    const QString usedPath = haveSample ? samplePath : workingPath;
    if (!(haveSample ? sampleSettled : workingSettled)) {
        MsgBox(unsettledJournalMessage(usedPath), vbCritical, kDatabaseFailureTitle);
        End();
    }
    if (const DatabaseFault fault = CheckProgramDatabase(usedPath, kobu::schemaTables(), PageCheck::Skip, kobu::Use::Write)) {
        MsgBox(unusableDatabaseMessage(usedPath, fault, haveSample), vbCritical, kDatabaseFailureTitle);
        End();
    }
    if (!haveSample) {
        kobu::screens::show(QStringLiteral("frmFilmRef"));
        return;
    }
    const int answer = MsgBox(newInstallationMessage(), vbOKCancel + vbExclamation,
                              QStringLiteral("Zantiv Video Library Version ") + VersionText() +
                                  QStringLiteral(" - New Installation"));
    if (answer == vbCancel) End();
    // What a file no longer there left beside the name kobu.mdb would be played into the copy.
    if (!dao::DBEngine::SettleName(workingPath)) {
        MsgBox(unsettledJournalMessage(workingPath), vbCritical, kDatabaseFailureTitle);
        End();
    }
    // The copy stands in for the sample: it is the sample's owner's (root, installing in a user's folder,
    // leaves the user's database the user's).
    const Replace copied = fso.CopyFile(samplePath, workingPath, true);
    takeOwnership(nativePath(samplePath), nativePath(workingPath));
    // Once kobu.mdb stands, the sample goes, even when the disk did not confirm the copy: beside it, the
    // next start would take the sample for a new version and offer to upgrade kobu.mdb with it.
    fso.DeleteFile(samplePath, false);
    if (copied == Replace::Unconfirmed)
        MsgBox(unconfirmedInstallationMessage(workingPath), vbExclamation,
               QStringLiteral("Zantiv Video Library Version ") + VersionText() + QStringLiteral(" - New Installation"));
    DoEvents();
    kobu::screens::show(QStringLiteral("frmFilmRef"));
}

void ResetForTests() {
    DyZip::OverwriteAnswer = 0;
    ScreenHeight = ScreenLeft = ScreenTop = ScreenWidth = 0;
    ScreenPositionLoaded = false;
    MessageTitle.clear();
    RecordActive = false;
    SelectedName.clear();
    EntryPending = false;
    BlankFieldName.clear();
    LengthsValid = false;
    NameBeforeEdit.clear();
}

} // namespace ZantivGlobals

namespace DyZip {
std::int16_t OverwriteAnswer = 0;

void UpdateWindow(QWidget* window) {
    if (window) window->repaint();
}
} // namespace DyZip
