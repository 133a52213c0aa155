#include "core/globals.h"

#include "core/screens.h"
#include "platform/filesystem.h"
#include "platform/runtime.h"

using namespace platform;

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

} // namespace

void Main() {
    FileSystemObject fso;
    const QString samplePath = App::Path() + QStringLiteral("\\kobu120.mdb");
    const QString workingPath = App::Path() + QStringLiteral("\\kobu.mdb");

    const bool haveSample = fso.FileExists(samplePath);
    const bool haveWorking = fso.FileExists(workingPath);

    if (!haveSample && !haveWorking) {
        MsgBox(databaseFailureMessage(), vbCritical, QStringLiteral("Zantiv Video Library - Database failure!"));
        End();
    }
    if (!haveSample) {
        kobu::screens::show(QStringLiteral("frmFilmRef"));
        return;
    }
    if (!haveWorking) {
        const int answer = MsgBox(newInstallationMessage(), vbOKCancel + vbExclamation,
                                  QStringLiteral("Zantiv Video Library Version ") + VersionText() +
                                      QStringLiteral(" - New Installation"));
        if (answer == vbCancel) End();
        fso.CopyFile(samplePath, workingPath, true);
        fso.DeleteFile(samplePath, false);
        DoEvents();
        kobu::screens::show(QStringLiteral("frmFilmRef"));
        return;
    }
    kobu::screens::show(QStringLiteral("frmUpgrade1"));
}

void ResetForTests() {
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
