// The engine's errors: each carries the engine's error number and text.
#include "platform/dao/internal.h"

namespace platform::dao {

// Every error below goes through this function. Each one is [[noreturn]], so a caller can end a
// branch with it, as raise does in its switch.
[[noreturn]] void fail(int number, const QString& text) {
    throw RuntimeError(number, text);
}
[[noreturn]] void noCurrentRecord() {
    fail(3021, QStringLiteral("No current record."));
}
[[noreturn]] void recordDeleted() {
    fail(3167, QStringLiteral("Record is deleted."));
}
[[noreturn]] void notEditing() {
    fail(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
}
[[noreturn]] void conversionError() {
    fail(3421, QStringLiteral("Data type conversion error."));
}
[[noreturn]] void fieldOverflow() {
    fail(3349, QStringLiteral("Numeric field overflow."));
}
[[noreturn]] void itemNotFound() {
    fail(3265, QStringLiteral("Item not found in this collection."));
}
// Thrown by raise for SQLITE_READONLY.
[[noreturn]] void readOnlySet() {
    fail(3027, QStringLiteral("Cannot update. Database or object is read-only."));
}
[[noreturn]] void fieldNotUpdatable() {
    fail(3164, QStringLiteral("Field cannot be updated."));
}
[[noreturn]] void objectClosed() {
    fail(3420, QStringLiteral("Object invalid or no longer set."));
}
[[noreturn]] void invalidOperation() {
    fail(3219, QStringLiteral("Invalid operation."));
}
[[noreturn]] void fieldTooSmall() {
    fail(3163, QStringLiteral("The field is too small to accept the amount of data you attempted to add. "
                              "Try inserting or pasting less data."));
}
[[noreturn]] void fileNotFound(const QString& path) {
    fail(3024, QStringLiteral("Could not find file '%1'.").arg(path));
}
// Used by checkDatabaseFile, and by raise for SQLITE_NOTADB and SQLITE_CORRUPT.
[[noreturn]] void unrecognizedFormat(const QString& path) {
    fail(3343, QStringLiteral("Unrecognized database format '%1'.").arg(path));
}
// Used by checkDatabaseFile when the file cannot be read, and by the Connection constructor when
// the engine's open fails.
[[noreturn]] void cannotOpen(const QString& path) {
    fail(3051, QStringLiteral("The database engine cannot open the file '%1'. It is already opened "
                              "exclusively by another user, or you need permission to view its data.")
                   .arg(path));
}
[[noreturn]] void tableNotFound(const QString& name) {
    fail(3078, QStringLiteral("The database engine cannot find the input table or query '%1'. Make sure it "
                              "exists and that its name is spelled correctly.")
                   .arg(name));
}
[[noreturn]] void notValidBookmark() {
    fail(3159, QStringLiteral("Not a valid bookmark."));
}
// Shares number 3077 with criteriaString, which parseCriteria throws only for a quoted text that
// is never closed.
[[noreturn]] void criteriaSyntax() {
    fail(3077, QStringLiteral("Syntax error (missing operator) in expression."));
}
[[noreturn]] void criteriaString() {
    fail(3077, QStringLiteral("Syntax error in string in expression."));
}
// The name is shown as the criteria wrote it.
[[noreturn]] void criteriaField(const QString& name) {
    fail(3070,
         QStringLiteral("The database engine does not recognize '%1' as a valid field name or expression.")
             .arg(name));
}
// Thrown by parseCriteria when the kind of the value does not fit the field, and for any Date
// field.
[[noreturn]] void criteriaMismatch() {
    fail(3464, QStringLiteral("Data type mismatch in criteria expression."));
}

} // namespace platform::dao
