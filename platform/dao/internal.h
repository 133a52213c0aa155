// What the files of the database engine share: its errors, column kinds and value conversion, the
// program's SQL words, the connection and its statements, criteria, and the kinds of recordset.
// Private to platform/dao/; the engine's public face is platform/dao.h.
#pragma once

#include "platform/dao.h"
#include "platform/runtime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <sqlite3.h>
#include <sys/types.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::dao {

constexpr qint64 kMinRowid = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRowid = std::numeric_limits<qint64>::max();
// A walk fetches 1, 4, 16, ... rows at a time, at most this many.
constexpr int kMaxBlock = 4096;
// How many keys one "rowid IN (...)" fetch names.
constexpr int kKeysPerFetch = 256;
constexpr int kBusyTimeoutMs = 5000;
// Registered on each connection (not part of the file): equality of texts without regard to case.
constexpr char kSameText[] = "kobu_same_text";
// Registered on each connection (not part of the file): the order of texts by the same rule, applied to
// the ORDER BY terms of the program's queries that sort text.
constexpr char kTextOrder[] = "kobu_text";
// Registered on each connection (not part of the file): a stored yes/no as a read gives it, -1, 0 or Null,
// applied to the ORDER BY terms of the program's queries that sort a yes/no field.
constexpr char kYesNo[] = "kobu_yes_no";

// ---- the engine's errors (errors.cpp) ------------------------------------------------------------

[[noreturn]] void fail(int number, const QString& text);
[[noreturn]] void noCurrentRecord();
[[noreturn]] void recordDeleted();
[[noreturn]] void notEditing();
[[noreturn]] void conversionError();
[[noreturn]] void fieldOverflow();
[[noreturn]] void itemNotFound();
[[noreturn]] void readOnlySet();
[[noreturn]] void fieldNotUpdatable();
[[noreturn]] void objectClosed();
[[noreturn]] void invalidOperation();
[[noreturn]] void fieldTooSmall();
[[noreturn]] void fileNotFound(const QString& path);
[[noreturn]] void unrecognizedFormat(const QString& path);
[[noreturn]] void cannotOpen(const QString& path);
[[noreturn]] void tableNotFound(const QString& name);
[[noreturn]] void criteriaSyntax();
[[noreturn]] void criteriaString();
[[noreturn]] void criteriaField(const QString& name);
[[noreturn]] void criteriaMismatch();
[[noreturn]] void notValidBookmark();

// ---- column kinds and value conversion (values.cpp) ----------------------------------------------

// The kind of a column, from its declared type.
enum class Kind { Any, Text, Integer, Real, Currency, YesNo, Date };

// A field of a recordset.
struct Field {
    QString name;
    Kind kind = Kind::Any;
    int maxLength = 0;     // text columns: the declared width; 0 = no limit
    QByteArray column;     // the base table's column, quoted; empty when the field cannot be written
    QByteArray defaultSql; // the column's default as the schema spells it
};

Kind kindOf(const char* declared);
int maxLengthOf(const char* declared);
QByteArray quoted(const QString& identifier);
QVariant presentInteger(Kind kind, qint64 v);
QVariant presentReal(Kind kind, double v);
// A stored date: "yyyy-MM-dd" reads as a date, with a time as a date and time; anything else as text.
// A yes/no stored as text reads as yesNoFromText gives it, Null where it gives none.
QVariant presentText(Kind kind, QString&& text);
QVariant readColumn(sqlite3_stmt* s, int col, Kind kind);
// A stored value (as toStored gives it) as a read gives it.
QVariant presentStored(Kind kind, const QVariant& stored);
bool isNumberType(int typeId);
bool isWholeType(int typeId);
// A number written as text: as platform::readDecimal reads it (the region's form, or the plain one where it
// does not clash with the region's), else in the C form ("1e5", "1,234.5").
std::optional<double> numberFromText(const QString& text);
// A number stored as text, read alike in every region (the region's own forms are for what is typed):
// blanks around and direction marks left out, the decimal digits of every script ("۱", "١", "१", "𞥑")
// read as ASCII ones and "−" as "-", then the C form: "." the only decimal point, no group separators,
// an exponent allowed ("-1", "0.5", "1e3"). "0,5" and "1,000" are no numbers here, in any region.
std::optional<double> storedNumberFromText(const QString& text);
// A yes/no written or stored as text: "True", "Yes", "On" and "In" are yes, "False", "No", "Off" and
// "Out" no (any case, blanks around); a number (storedNumberFromText) is yes unless it is 0. Anything
// else is none. The same in every region, so all views read a stored value alike wherever they run.
std::optional<bool> yesNoFromText(const QString& text);
double numberFrom(const QVariant& v);
// A date as stored: "yyyy-MM-dd", followed by " HH:mm:ss" when it has a time other than 00:00.
QString storedDate(const QDate& day, const QTime& time);
QString storedDate(const QDateTime& dt);
// A value written to a field, converted to the column's kind. The conversions that cannot be made raise
// the engine's conversion error, so nothing unconvertible is stored.
QVariant toStored(const Field& f, const QVariant& v);

// ---- text comparison (compare.cpp) ---------------------------------------------------------------

// Texts ordered without regard to case (platform::compareCaseBlind, on UTF-8); 0 exactly when the texts
// are equal but for case.
int compareText(const char* a, int na, const char* b, int nb);
// The collation kTextOrder: compareText on UTF-8 texts.
int textOrderCollation(void*, int na, const void* a, int nb, const void* b);
// The SQL function kSameText: 1 when both texts are equal but for case, 0 otherwise (and for Null).
void sameTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv);
// The SQL function kYesNo: a stored yes/no read as presentInteger, presentReal and presentText read it.
void yesNoFunction(sqlite3_context* ctx, int, sqlite3_value** argv);

// ---- the aggregate LOWEST_FREE (lowestfree.cpp) ----------------------------------------------------

constexpr char kLowestFree[] = "LOWEST_FREE";
// LOWEST_FREE(x): the smallest whole number >= 1 that no row holds in x; other values are ignored.
void lowestFreeStep(sqlite3_context* ctx, int, sqlite3_value** argv);
void lowestFreeFinal(sqlite3_context* ctx);

// ---- the program's SQL (sqlwords.cpp) ------------------------------------------------------------

// A bare word of an SQL text: outside string literals, quoted names and comments.
struct SqlWord {
    qsizetype start;
    qsizetype length;
    int depth; // parentheses around it
};

// The bare words of an SQL text; with `commas`, also the places of the commas outside parentheses.
std::vector<SqlWord> sqlWords(const QString& sql, std::vector<qsizetype>* commas = nullptr);
bool isWord(const QString& sql, const SqlWord& w, const char* word);
// The yes/no literals True and False are the stored -1 and 0.
QString withYesNoLiterals(const QString& sql, const std::vector<SqlWord>& words);
// An ORDER BY term of the outer query: its expression is sql.mid(start, end - start).
struct OrderTerm {
    qsizetype start;
    qsizetype end;
    bool collated; // it names a collation of its own
};
// The terms of the outer query's ORDER BY, in order; none without one. `fromAt` and `orderAt` receive
// where the outer FROM and ORDER start (-1 when there is none).
std::vector<OrderTerm> orderTerms(const QString& sql, qsizetype* fromAt, qsizetype* orderAt);

// ---- the connection (connection.cpp) -------------------------------------------------------------

// Returns a file opened read-write from write-ahead mode to the program's rollback journal; the engine
// then writes the changes kept beside it into the file and removes its -wal and -shm. True when the file
// is in rollback mode now (or was already).
bool useRollbackJournal(sqlite3* db);


class Connection {
  public:
    class Statement;

    explicit Connection(const QString& path, bool readOnly = false);
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const {
        if (!db_) objectClosed();
        return db_;
    }
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }
    bool sameFile(const QString& path) const;
    void close();

    Statement prepare(const QByteArray& sql);
    [[noreturn]] void raise(int rc) const;

    struct Table {
        QString name;
        QByteArray quoted;
        std::vector<Field> fields;
    };
    // A table by name, without regard to case; nullptr when there is none.
    const Table* table(const QString& name);

    // Moves whenever this or any other connection changed the file.
    std::pair<qint64, qint64> changeStamp();

    // The program's queries as they run, by their text: with the engine's collation on each ORDER BY
    // term that sorts text. Worked out once per text and connection, as table() reads the schema once.
    std::map<QString, QString> textOrdered;

  private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    sqlite3* db_ = nullptr;
    QString path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::unordered_map<std::string, std::unique_ptr<Cached>> statements_;
    std::map<QString, Table> tables_;
};

// A prepared statement in use; reset (or finalized) when it goes.
class Connection::Statement {
  public:
    Statement(const Connection* conn, sqlite3_stmt* stmt, bool* busy)
        : conn_(conn), stmt_(stmt), busy_(busy) {}
    Statement(Statement&& other) noexcept
        : conn_(other.conn_), stmt_(std::exchange(other.stmt_, nullptr)), busy_(other.busy_) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    ~Statement() {
        if (!stmt_) return;
        if (busy_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
            *busy_ = false;
        } else {
            sqlite3_finalize(stmt_);
        }
    }

    sqlite3_stmt* get() const { return stmt_; }

    void bind(int index, qint64 value) { check(sqlite3_bind_int64(stmt_, index, value)); }
    void bind(int index, const QVariant& value) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            check(sqlite3_bind_null(stmt_, index));
            break;
        case QMetaType::LongLong:
            check(sqlite3_bind_int64(stmt_, index, value.toLongLong()));
            break;
        case QMetaType::Double:
            check(sqlite3_bind_double(stmt_, index, value.toDouble()));
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            check(
                sqlite3_bind_blob64(stmt_, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT));
            break;
        }
        default: {
            const QByteArray t = value.toString().toUtf8();
            check(sqlite3_bind_text64(stmt_, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                      SQLITE_UTF8));
        }
        }
    }
    // Steps once: true on a row, false when done; a failure raises the engine's error.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        conn_->raise(rc);
    }
    qint64 int64(int col) const { return sqlite3_column_int64(stmt_, col); }
    bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

  private:
    void check(int rc) const {
        if (rc != SQLITE_OK) conn_->raise(rc);
    }
    const Connection* conn_;
    sqlite3_stmt* stmt_;
    bool* busy_; // the cache's flag; nullptr for a statement of its own
};

// ---- criteria (criteria.cpp) ---------------------------------------------------------------------

// A parsed criterion: a field and the value it must equal.
struct Criterion {
    int field = -1;
    QVariant value; // QString, qlonglong or double
    bool text = false;
};

// Only  FIELD = 'text'  (an apostrophe doubled inside) and  FIELD = number  exist; blanks are allowed
// around each part. Anything else is refused before anything runs.
Criterion parseCriteria(const QString& s, const std::function<int(const QString&)>& fieldIndex,
                        const std::vector<Field>& fields);
// The SQL test of a criterion on a column, its value bound as ?1.
QByteArray criterionSql(const Field& f, const Criterion& c);
// The same test on a value already read.
bool criterionHolds(const QVariant& v, const Criterion& c);

// ---- the recordset (recordset.cpp) and its kinds ---------------------------------------------------

struct Recordset::Impl {
    enum class Where { Row, AfterLast, Nowhere, Deleted };
    enum class Mode { None, Add, Edit };

    Impl(std::shared_ptr<Connection> c, Recordset::Type t) : conn(std::move(c)), type(t) {}
    virtual ~Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // ---- what each kind of set provides; the current row is `where == Row` (or Deleted) ----
    virtual bool first() = 0; // false: the set is empty
    virtual bool last() = 0;  // false: the set is empty
    virtual bool next() = 0;  // from the current (or just deleted) row; false: past the last
    virtual QVariant value(int field) = 0;
    virtual long count() = 0;
    virtual bool find(const Criterion& c) = 0;
    virtual qint64 rowid() const = 0;
    // Makes the row of that key current; false when the set does not hold it.
    virtual bool seek(qint64 rowid) = 0;
    virtual void inserted(qint64 rowid) = 0;
    virtual void updated() = 0;
    virtual void deleted() = 0;

    // Opens on the first row.
    void start() {
        if (first()) {
            where = Where::Row;
            bof = eof = false;
        } else {
            where = Where::AfterLast;
            bof = eof = true;
        }
    }

    sqlite3* db() const { return conn->handle(); }

    int fieldIndex(const QString& name) const {
        if (lastIndex >= 0 && name == lastName) return lastIndex;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                lastName = name;
                lastIndex = int(i);
                return lastIndex;
            }
        }
        return -1;
    }
    int requireField(const QString& name) const {
        const int i = fieldIndex(name);
        if (i < 0) itemNotFound();
        return i;
    }
    void cancelEdit() {
        mode = Mode::None;
        buffer.clear();
    }
    void requireCurrent() const {
        if (where == Where::Deleted) recordDeleted();
        if (where != Where::Row) noCurrentRecord();
    }
    void landed() {
        where = Where::Row;
        bof = eof = false;
    }

    QVariant defaultValue(int i) {
        const Field& f = fields[size_t(i)];
        if (f.defaultSql.isEmpty()) return {};
        Connection::Statement s = conn->prepare("SELECT " + f.defaultSql);
        return s.step() ? readColumn(s.get(), 0, f.kind) : QVariant();
    }

    std::shared_ptr<Connection> conn;
    Recordset::Type type;
    std::vector<Field> fields;
    QByteArray table; // the base table, quoted; empty: the set cannot be written
    Where where = Where::AfterLast;
    bool bof = true;
    bool eof = true;
    bool noMatch = false;
    Mode mode = Mode::None;
    std::map<int, QVariant> buffer; // stored values of the fields written since AddNew or Edit
    mutable QString lastName;
    mutable int lastIndex = -1;
};

using Impl = Recordset::Impl;
using Statement = Connection::Statement;

// A stored value kept compactly: texts and blobs live in the block's arena until they are read.
struct Cell {
    int type = SQLITE_NULL;
    qint64 whole = 0; // a whole number; a text or blob: its offset in the arena
    double real = 0;
    int size = 0; // a text or blob: its length in bytes
};

// Field values of a block of consecutive rows; a field's values are fetched when first read.
struct Block {
    std::vector<qint64> rows;
    std::vector<std::vector<Cell>> cells; // per field; empty until fetched
    std::vector<char> loaded;             // per field
    std::vector<char> gone;               // per row: no longer in the table
    std::string arena;

    // Empties the block, keeping its memory for the next one.
    void reset(size_t fieldCount) {
        rows.clear();
        cells.resize(fieldCount);
        for (auto& c : cells)
            c.clear();
        loaded.assign(fieldCount, 0);
        gone.clear();
        arena.clear();
    }
    void addRow(qint64 rowid) {
        rows.push_back(rowid);
        gone.push_back(0);
    }
    Cell read(sqlite3_stmt* s, int col) {
        Cell c;
        c.type = sqlite3_column_type(s, col);
        switch (c.type) {
        case SQLITE_INTEGER:
            c.whole = sqlite3_column_int64(s, col);
            break;
        case SQLITE_FLOAT:
            c.real = sqlite3_column_double(s, col);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const char* p = c.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(s, col))
                                                  : static_cast<const char*>(sqlite3_column_blob(s, col));
            c.size = sqlite3_column_bytes(s, col);
            c.whole = qint64(arena.size());
            if (c.size > 0) arena.append(p, size_t(c.size));
            break;
        }
        default:
            break;
        }
        return c;
    }
    QVariant value(size_t field, size_t row, Kind kind) const {
        const Cell& c = cells[field][row];
        switch (c.type) {
        case SQLITE_INTEGER:
            return presentInteger(kind, c.whole);
        case SQLITE_FLOAT:
            return presentReal(kind, c.real);
        case SQLITE_TEXT:
            return presentText(kind, QString::fromUtf8(arena.data() + c.whole, c.size));
        case SQLITE_BLOB:
            return QByteArray(arena.data() + c.whole, c.size);
        default:
            return {};
        }
    }
};

// A table's rows (tableset.cpp).
std::unique_ptr<Impl> openTable(std::shared_ptr<Connection> conn, Recordset::Type type,
                                const Connection::Table& def);

// The workspace's transactions (transactions.cpp): every open connection is known to the workspace.
void joinWorkspace(Connection* conn);
void leaveWorkspace(Connection* conn); // an open transaction is rolled back when the file closes

// The sets of an SQL query (querysets.cpp).
bool isBareName(const QString& source);
QString bareName(const QString& source);
// Prepares one read-only statement of the program's SQL; anything else runs nothing and is refused.
Statement prepareQuery(Connection& conn, const QString& sql);
std::unique_ptr<Impl> openQuery(const std::shared_ptr<Connection>& conn, const QString& source);

} // namespace platform::dao
