// What the delete, upgrade and crash tests share: the program's windows registered, stored rows compared
// field by field, and an earlier version's database beside a new sample.
#pragma once

#include "core/globals.h"
#include "core/screens.h"
#include "lending/register.h"
#include "services/register.h"
#include "platform/forms.h"
#include "services/dbfiles.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QObject>
#include <memory>

#include <QStringList>

namespace testing {

inline void registerProgramWindows() {
    kobu::screens::clear();
    kobu::lending::registerScreens();
    kobu::services::registerScreens();
}

// Every row of a table, each field as the stock tool quotes it (NULL, 'text', 12), one line per row,
// sorted. A fractional number is written with the four decimals a currency field keeps.
inline QString dumpTable(const ProgramFolder& folder, const QString& file, const QString& table) {
    const QString columns = folder.sqlite(
        file, QStringLiteral("SELECT group_concat('CASE typeof(' || name || ') WHEN ''real'' THEN printf(''%.4f'', ' || "
                             "name || ') ELSE quote(' || name || ') END', ' || ''|'' || ') FROM pragma_table_info('%1')")
                  .arg(table));
    return folder.sqlite(file, QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(columns, table));
}

// The rows of the four data tables.
inline QString dumpRecords(const ProgramFolder& folder, const QString& file) {
    QString all;
    for (const char* table : {"FILMREF", "BORR", "FTYPE", "VFORMAT"})
        all += QString::fromLatin1(table) + QStringLiteral(":\n") +
               dumpTable(folder, file, QString::fromLatin1(table)) + QStringLiteral("\n");
    return all;
}

inline int rowCount(const ProgramFolder& folder, const QString& file, const QString& table) {
    return folder.sqlite(file, QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

// An earlier version's kobu.mdb of `films` films, with a window geometry and orientation of its own, a
// few Nulls and a quote the screens would not have stored, beside the new version's kobu120.mdb.
inline void writeUpgradeFolder(ProgramFolder& folder, int films = 40) {
    folder.writeSample(QStringLiteral("kobu.mdb"), films);
    folder.sqlite(QStringLiteral("kobu.mdb"),
                  QStringLiteral("UPDATE Settings SET USER_H = 5000, USER_L = 300, USER_T = 450, USER_W = 8000, "
                                 "P_ORIENT = -1;"
                                 "UPDATE FILMREF SET LEAD_ACTOR = NULL, COST = NULL WHERE rowid = 3;"
                                 "UPDATE FILMREF SET F_NAME = 'O''Brien Story' WHERE rowid = 5;"
                                 "UPDATE BORR SET BOR_TEL = NULL WHERE rowid = 2;"));
    folder.writeSample(QStringLiteral("kobu120.mdb"), 250);
}

// One test function's program folder, scripted message boxes and end recorder, with the program's windows
// registered; the controls of the window under test found by name.
class WindowTestBase : public QObject {
  protected:
    ResizerRegistration registration;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MsgBoxScript> boxes;
    std::unique_ptr<EndRecorder> end;
    platform::Form* window = nullptr;

    template <class T> T* get(const char* name) {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    void setUp() {
        folder = std::make_unique<ProgramFolder>();
        boxes = std::make_unique<MsgBoxScript>();
        end = std::make_unique<EndRecorder>();
        platform::Form::setProgramEndHook([] {});
        ZantivGlobals::ResetForTests();
        registerProgramWindows();
        window = nullptr;
    }
    // Closes the windows still open (one that refuses to unload is deleted) while the folder exists.
    void tearDown() {
        kobu::services::setStepListener({});
        for (const char* name : {"frmDelete", "frmUpgrade1", "frmFilmRef"})
            if (auto* f = kobu::screens::loaded(QString::fromLatin1(name))) {
                f->Unload();
                if (f->isLoaded()) delete f;
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        end.reset();
        boxes.reset();
        folder.reset();
    }
};

} // namespace testing
