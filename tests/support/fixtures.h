// Test fixtures: a temporary program folder, the scripted message-box responder and the end recorder.
#pragma once

#include "platform/runtime.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

namespace platform {
class Form;
class ListBox;
}

namespace testing {

// A left click on the list entry of that text, as the user makes it (scrolled into view first); returns
// whether the entry was there and is now selected.
bool clickListEntry(platform::ListBox* list, const QString& text);

// Which of a maintenance screen's six buttons are enabled, in the order Cancel, Edit, Delete, Add,
// Save Add, Save Edit, named without "cmd" and joined by commas ("Cancel,SaveAdd").
QString enabledMaintenanceButtons(const QWidget* window);

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

// A file's owner, group and mode as "uid:gid mode" ("12345:12345 640"); empty when nothing stands there.
QString ownership(const QString& path);
// Gives the file to another account (uid and gid 12345) with the mode 0640, as a user's file looks to root.
// False unless the test runs as root.
bool giveToAnotherAccount(const QString& path);

// SQL that makes a database of this program declare what the program's databases never do: "trigger" (a
// trigger hostile that empties FILMREF and BORR at the geometry write), "check" (on Settings), "strict"
// (Settings) or "without rowid" (FILMREF).
QString extraDeclarationSql(const QString& which);

// A fresh program folder; the application object points at it while the fixture lives.
class ProgramFolder {
  public:
    ProgramFolder();
    ~ProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    bool exists(const QString& name) const;
    QStringList files() const; // names of the files in the folder, sorted
    void writeSample(const QString& name = QStringLiteral("kobu120.mdb"), int films = 250);
    void writeEmpty(const QString& name = QStringLiteral("kobu.mdb"));
    // Runs SQL through the stock sqlite3 tool and returns its output (one line per row, '|' between fields).
    QString sqlite(const QString& name, const QString& sql) const;
    // USER_H, USER_L, USER_T and USER_W of kobu.mdb's Settings row as "h|l|t|w" (whole numbers without ".0").
    QString geometryRow() const;

  private:
    QTemporaryDir dir_;
};

// A window's height, left, top and width as its geometry write stores them, in geometryRow's form.
QString geometryOf(const platform::Form& window);

// Answers every message box from a script and records it. With the script exhausted, a box gets its
// default answer: OK for an OK or OK/Cancel box, Yes for a Yes/No box.
class MsgBoxScript {
  public:
    MsgBoxScript();
    ~MsgBoxScript();
    void answer(int code) { answers_.enqueue(code); }
    const QList<platform::MsgBoxCall>& calls() const { return calls_; }
    platform::MsgBoxCall last() const { return calls_.isEmpty() ? platform::MsgBoxCall{} : calls_.last(); }
    int count() const { return int(calls_.size()); }
    void clear() { calls_.clear(); }

  private:
    QQueue<int> answers_;
    QList<platform::MsgBoxCall> calls_;
};

// Records that the program would have ended; End() then unwinds to the outermost handler.
class EndRecorder {
  public:
    EndRecorder();
    ~EndRecorder();
    bool ended() const { return ended_; }
    void reset() { ended_ = false; }
    // Runs code that may end the program; returns true when it did.
    bool runs(const std::function<void()>& code);

  private:
    bool ended_ = false;
};

// Sets the region for the guard's life (what the program reads through QLocale()).
class RegionGuard {
  public:
    explicit RegionGuard(const QLocale& region) { QLocale::setDefault(region); }
    ~RegionGuard() { QLocale::setDefault(saved_); }

  private:
    QLocale saved_;
};

// Days on which daylight saving starts at local midnight in their time zone, so that the day has no
// 00:00 there: as data columns "zone" (a TZ name) and "day", one row per zone.
void addDaysWithoutMidnight();

// For its life the process runs in that time zone (TZ) and the program's clock stands at 10:00 there
// on that day (platform::setClockForTesting); the zone and the real clock come back after. Without
// arguments, the zone and the day of the current row of addDaysWithoutMidnight().
class ZoneClock {
  public:
    ZoneClock();
    ZoneClock(const QByteArray& zone, const QDate& day);
    ~ZoneClock();
    QDate day() const { return day_; }
    // Whether local midnight of the day exists in the zone: false shows the zone took effect.
    bool midnightExists() const;

  private:
    QByteArray savedZone_;
    bool hadZone_ = false;
    QDate day_;
};

// The resizing control registered, as a setup program would, in a registry of the test's own.
class ResizerRegistration {
  public:
    ResizerRegistration();
    ~ResizerRegistration();

  private:
    QTemporaryDir dir_;
};

} // namespace testing
