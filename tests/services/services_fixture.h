// What the delete, upgrade and crash tests share: the program's windows registered, stored rows compared
// field by field, and an earlier version's database beside a new sample.
#pragma once

#include "core/globals.h"
#include "core/screens.h"
#include "lending/register.h"
#include "services/register.h"
#include "platform/forms.h"
#include "services/dbfiles.h"
#include "support/screentest.h"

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

// The screen test of the delete and upgrade windows, with the program's windows registered; at the end the
// step listener is dropped and the windows still open are closed while the folder exists.
class WindowTestBase : public ScreenTest<> {
  protected:
    void setUp() { startScreens({kobu::lending::registerScreens, kobu::services::registerScreens}); }
    void tearDown() {
        kobu::services::setStepListener({});
        stopScreens({"frmDelete", "frmUpgrade1", "frmFilmRef"});
    }
};

} // namespace testing
