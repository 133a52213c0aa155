/*
 * Helpers and RAII fixtures for tests: a temporary program folder the application points at, file
 * and ownership probes, SQL for unusual database declarations, list and button probes for screens,
 * a scripted message-box responder, an end recorder, a resizer registration in a private registry,
 * and a clock pinned to a chosen day and time zone. Each fixture installs its hook or environment
 * variable in its constructor and removes it in its destructor, so it must outlive the code it
 * serves.
 */
#include "support/fixtures.h"

#include "core/globals.h"
#include "core/sampledb.h"
#include "platform/com.h"
#include "platform/dates.h"
#include "platform/controls.h"
#include "platform/forms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstdlib>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace testing {

ProgramFolder::ProgramFolder() {
    // QVERIFY2 returns from the constructor on failure, leaving the application path untouched.
    QVERIFY2(dir_.isValid(), "cannot create a temporary program folder");
    platform::App::setPath(dir_.path());
    // The globals are reset only after the path points at the new folder.
    ZantivGlobals::ResetForTests();
}

ProgramFolder::~ProgramFolder() { platform::App::setPath(QString()); }

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString ownership(const QString& path) {
    struct stat st {};
    // lstat does not follow a symbolic link, so the link itself is described; a missing path gives
    // an empty string.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    // Only the permission bits are kept and written in octal, so mode 0100640 becomes "640".
    return QStringLiteral("%1:%2 %3").arg(st.st_uid).arg(st.st_gid).arg(st.st_mode & 07777, 0, 8);
}

bool giveToAnotherAccount(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // The effective uid is checked first, so a non-root run never attempts chown and simply
    // returns false.
    return ::geteuid() == 0 && ::chown(name.constData(), 12345, 12345) == 0 && ::chmod(name.constData(), 0640) == 0;
}

QString extraDeclarationSql(const QString& which) {
    if (which == QLatin1String("trigger"))
        return QStringLiteral("CREATE TRIGGER hostile AFTER UPDATE ON Settings BEGIN DELETE FROM FILMREF; "
                              "DELETE FROM BORR; END");
    if (which == QLatin1String("check"))
        return QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'P_ORIENT    "
                              "YESNO', 'P_ORIENT    YESNO CHECK (P_ORIENT IN (0, -1))') WHERE name = 'Settings'");
    if (which == QLatin1String("strict"))
        return QStringLiteral("CREATE TABLE s2 (USER_H REAL, USER_L REAL, USER_T REAL, USER_W REAL, P_ORIENT INTEGER) "
                              "STRICT; INSERT INTO s2 SELECT USER_H, USER_L, USER_T, USER_W, P_ORIENT FROM Settings; "
                              "DROP TABLE Settings; ALTER TABLE s2 RENAME TO Settings");
    // Any other value, including "without rowid", falls through to here; %1 fills both the new
    // table's columns and the copied columns.
    const QString columns = QStringLiteral("REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, LEAD_ACTOR, SUP_ACTOR, "
                                           "COST, F_IO, F_OUT_DATE, BOR_NAME, BOR_TEL, BOR_NUMBER");
    return QStringLiteral("CREATE TABLE f2 (%1, PRIMARY KEY (REF_NUMBER)) WITHOUT ROWID; INSERT INTO f2 SELECT %1 FROM "
                          "FILMREF; DROP TABLE FILMREF; ALTER TABLE f2 RENAME TO FILMREF")
        .arg(columns);
}

bool ProgramFolder::exists(const QString& name) const { return QFileInfo::exists(file(name)); }

QStringList ProgramFolder::files() const {
    // Hidden files are listed too, sorted by name.
    return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void ProgramFolder::writeSample(const QString& name, int films) {
    kobu::SampleOptions options;
    options.films = films;
    kobu::writeSampleDatabase(file(name), options);
}

bool clickListEntry(platform::ListBox* list, const QString& text) {
    int row = -1;
    // The loop stops at the first matching row.
    for (int i = 0; i < list->ListCount() && row < 0; ++i)
        if (list->List(i) == text) row = i;
    if (row < 0) return false;
    const QModelIndex index = list->model()->index(row, 0);
    // An entry that is not visible has a visual rectangle outside the viewport, so it is scrolled
    // in before clicking.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    // The click only counts if the list's text now equals the entry.
    return list->Text() == text;
}

QString enabledMaintenanceButtons(const QWidget* window) {
    QStringList on;
    for (const char* name : {"cmdCancel", "cmdEdit", "cmdDelete", "cmdAdd", "cmdSaveAdd", "cmdSaveEdit"}) {
        const auto* button = window->findChild<const QWidget*>(QString::fromLatin1(name));
        // Missing buttons are skipped; mid(3) strips "cmd", so "cmdSaveAdd" becomes "SaveAdd".
        if (button && button->isEnabled()) on << QString::fromLatin1(name).mid(3);
    }
    return on.join(u',');
}

void ProgramFolder::writeEmpty(const QString& name) { kobu::writeEmptyDatabase(file(name)); }

QString ProgramFolder::sqlite(const QString& name, const QString& sql) const {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file(name), sql});
    // Only standard output is read and standard error is dropped, so a failing statement or an
    // absent sqlite3 yields an empty string.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString ProgramFolder::geometryRow() const {
    return sqlite(QStringLiteral("kobu.mdb"),
                  QStringLiteral("SELECT USER_H || '|' || USER_L || '|' || USER_T || '|' || USER_W FROM Settings"))
        .replace(QStringLiteral(".0"), QString());
}

QString geometryOf(const platform::Form& window) {
    return QStringLiteral("%1|%2|%3|%4")
        .arg(double(window.Height()))
        .arg(double(window.Left()))
        .arg(double(window.Top()))
        .arg(double(window.Width()));
}

MsgBoxScript::MsgBoxScript() {
    // The lambda captures this, which is why the destructor must clear the responder.
    platform::setMsgBoxResponder([this](const platform::MsgBoxCall& call) {
        calls_.append(call);
        if (!answers_.isEmpty()) return answers_.dequeue();
        // Queued answers are used in order; after that only the low three bits of the flags decide
        // between Yes and OK.
        return (call.flags & 0x7) == platform::vbYesNo ? int(platform::vbYes) : int(platform::vbOK);
    });
}

MsgBoxScript::~MsgBoxScript() { platform::setMsgBoxResponder({}); }

EndRecorder::EndRecorder() {
    platform::setEndHook([this] { ended_ = true; });
}

EndRecorder::~EndRecorder() { platform::setEndHook({}); }

bool EndRecorder::runs(const std::function<void()>& code) {
    // Cleared first so that an end recorded earlier does not count for this code.
    ended_ = false;
    platform::runHandler(code);
    return ended_;
}

ResizerRegistration::ResizerRegistration() {
    // The registry variable must be set before RegisterServer so the registration lands in this
    // fixture's temporary folder.
    qputenv("KOBU_REGISTRY", QFile::encodeName(dir_.filePath(QStringLiteral("registry.ini"))));
    QString folder = qEnvironmentVariable("KOBU_PROGRAM_DIR");
    // Without KOBU_PROGRAM_DIR, the library is looked for in ../bin relative to the test
    // executable.
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    platform::com::RegisterServer(QDir(folder).filePath(QStringLiteral("librukResizer.so")));
}

ResizerRegistration::~ResizerRegistration() { qunsetenv("KOBU_REGISTRY"); }

void addDaysWithoutMidnight() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");
    // Egypt on the last Friday of April; Brazil and Chile in spring (until 2019 there); Cuba, Lebanon
    // and Paraguay in their springs.
    const std::pair<const char*, QDate> days[] = {
        {"Africa/Cairo", QDate(2024, 4, 26)},     {"America/Sao_Paulo", QDate(2018, 11, 4)},
        {"America/Santiago", QDate(2019, 9, 8)},  {"America/Havana", QDate(2024, 3, 10)},
        {"Asia/Beirut", QDate(2024, 3, 31)},      {"America/Asuncion", QDate(2024, 10, 6)}};
    // Each zone name is also the row's name.
    for (const auto& [zone, day] : days) QTest::newRow(zone) << QByteArray(zone) << day;
}

ZoneClock::ZoneClock()
    : ZoneClock(*static_cast<QByteArray*>(QTest::qData("zone", QMetaType::QByteArray)),
                *static_cast<QDate*>(QTest::qData("day", QMetaType::QDate))) {}

ZoneClock::ZoneClock(const QByteArray& zone, const QDate& day) : day_(day) {
    // Whether TZ was set is recorded separately so the destructor can tell an unset TZ from an
    // empty one.
    hadZone_ = qEnvironmentVariableIsSet("TZ");
    savedZone_ = qgetenv("TZ");
    qputenv("TZ", zone);
    // tzset makes the C library reread TZ; without it the new zone would not take effect.
    tzset();
    // 10:00 is used because it exists even on a day whose midnight is skipped.
    platform::setClockForTesting(QDateTime(day, QTime(10, 0)));
}

ZoneClock::~ZoneClock() {
    platform::setClockForTesting(std::nullopt);
    if (hadZone_)
        qputenv("TZ", savedZone_);
    else
        qunsetenv("TZ");
    // Called again so the restored zone takes effect.
    tzset();
}

bool ZoneClock::midnightExists() const {
    const QDateTime midnight(day_, QTime(0, 0));
    // A skipped midnight shows up either as an invalid value or as a time moved off 00:00, so both
    // are checked.
    return midnight.isValid() && midnight.time() == QTime(0, 0);
}

} // namespace testing
