// Whether a file can serve as a database of this program, found without writing to it.
#pragma once

#include "core/schema.h"

#include <QString>
#include <vector>

namespace kobu {

// What keeps a file from being used as a database of this program.
struct DatabaseFault {
    enum Kind {
        None,
        Unreadable,    // missing, or it cannot be read
        NotADatabase,  // empty, or not a database file at all
        Damaged,       // a database whose pages do not pass the engine's check
        MissingTable,  // `table` is not in it
        MissingColumn, // `table` has no column `column`
    };
    Kind kind = None;
    QString table, column;
    explicit operator bool() const { return kind != None; }
};

// Whether the pages of the whole file are read through the engine's check as well (a large file takes
// a while), or only its header and tables.
enum class PageCheck { Run, Skip };

// Checks a file without writing to it (not even a journal): it must be an intact database holding each
// of the `required` tables with each of its columns (names compared without regard to case; other
// tables and columns are allowed). A journal beside the file is not looked at: settle it first.
DatabaseFault CheckProgramDatabase(const QString& path, const std::vector<SchemaTable>& required = schemaTables(),
                                   PageCheck pages = PageCheck::Run);

// One line that tells the user what is wrong with the file.
QString faultText(const DatabaseFault& fault);

} // namespace kobu
