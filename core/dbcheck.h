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
        ExtraRule,     // it declares what the program's databases never do: a trigger `table`, or, for the
                       // table `table`, a check, a strict table or one without row ids (`column`: which)
        // With Use::Write only:
        Link,           // a symbolic link stands in the file's place
        ReadOnly,       // the file is read-only
        OtherUser,      // the file belongs to another user and can not be written
        FolderReadOnly, // the folder it is in can not be written
    };
    Kind kind = None;
    QString table, column;
    explicit operator bool() const { return kind != None; }
    // Whether the file is refused for where it stands or who may write it, not for what it holds.
    bool aboutAccess() const { return kind >= Link; }
};

// Whether the pages of the whole file are read through the engine's check as well (a large file takes
// a while), or only its header and tables.
enum class PageCheck { Run, Skip };

// Whether the file is only read, or used as the program uses its own database: written, moved, replaced
// and deleted without force.
enum class Use { Read, Write };

// Checks a file without writing to it (not even a journal): it must be an intact database holding each
// of the `required` tables with each of its columns (names compared without regard to case; other
// tables and columns, indexes and views are allowed), and declaring nothing that would act on the
// program's writes: no trigger, and none of those tables with a check, strict, or without row ids. A
// journal or -wal beside the file is not looked at: settle it first (DBEngine::SettleJournal). With
// Use::Write it must also be a file of its own in its place, not a symbolic link, that this user may
// write and that is not read-only, in a folder this user may write.
DatabaseFault CheckProgramDatabase(const QString& path, const std::vector<SchemaTable>& required = schemaTables(),
                                   PageCheck pages = PageCheck::Run, Use use = Use::Read);

// Whether the database declares, for one of the tables, anything that can refuse a row the program
// adds: a required column, a key or a unique index, a check, a strict table, or a trigger. The program's
// own databases declare none. True as well when the file cannot be read.
bool DeclaresRowRules(const QString& path, const std::vector<SchemaTable>& tables);

// One line that tells the user what is wrong with the file.
QString faultText(const DatabaseFault& fault);

// For a fault about access, what the user can do, ending in a comma (the caller says what to start again).
QString accessRemedy(const DatabaseFault& fault);

} // namespace kobu
