/*
 * Gives the program a database layer over SQLite files. DBEngine opens a Connection per file, and
 * Database opens Recordsets on either a bare table name or one SELECT. DataControl reopens the
 * file and requeries on Refresh. Each Recordset passes its moves and reads to an Impl: TableSet
 * walks a table by rowid in growing blocks, KeySet keeps a query's row keys and fetches values by
 * key, and SnapshotSet keeps rows that cannot be written. AddNew or Edit starts buffering
 * converted values, and Update writes them as one INSERT, or one UPDATE by rowid. Every failure is
 * thrown as a RuntimeError carrying the engine's error number and message.
 */
#include "platform/dao.h"

#include "platform/filesystem.h"
#include "platform/runtime.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::dao {

namespace {

// Sentinels for TableSet::bound_. kMinRowid marks a dynaset opened on an empty table, and first()
// fetches from it inclusively. kMaxRowid makes every row a member of a table-type set, whether it
// is in the table now or added later.
constexpr qint64 kMinRowid = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRowid = std::numeric_limits<qint64>::max();
// A walk fetches 1, 4, 16, ... rows at a time, at most this many.
constexpr int kMaxBlock = 4096;
// How many keys one "rowid IN (...)" fetch names.
constexpr int kKeysPerFetch = 256;
// Given to sqlite3_busy_timeout, so a statement waits up to this long for another connection's
// lock before SQLITE_BUSY comes back; raise() then turns that into error 3218.
constexpr int kBusyTimeoutMs = 5000;
// Registered on each connection (not part of the file): equality of texts without regard to case.
constexpr char kSameText[] = "kobu_same_text";

// ---- the engine's errors -------------------------------------------------------------------

[[noreturn]] void fail(int number, const QString& text) {
    // Every engine error leaves through here. The helpers below are all [[noreturn]], so a switch
    // case may end in one of them without a break, and raise() relies on that.
    throw RuntimeError(number, text);
}
// Each helper below ties one error number to one message, so the same condition reads the same
// wherever it is raised.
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
[[noreturn]] void unrecognizedFormat(const QString& path) {
    fail(3343, QStringLiteral("Unrecognized database format '%1'.").arg(path));
}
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
// Both criteria helpers carry 3077. This one is for a malformed criterion, the next for a quoted
// text that never closes.
[[noreturn]] void criteriaSyntax() {
    fail(3077, QStringLiteral("Syntax error (missing operator) in expression."));
}
[[noreturn]] void criteriaString() {
    fail(3077, QStringLiteral("Syntax error in string in expression."));
}
// The unknown name is put into the message as the criterion spelled it.
[[noreturn]] void criteriaField(const QString& name) {
    fail(3070,
         QStringLiteral("The database engine does not recognize '%1' as a valid field name or expression.")
             .arg(name));
}
[[noreturn]] void criteriaMismatch() {
    fail(3464, QStringLiteral("Data type mismatch in criteria expression."));
}

// ---- column kinds and value conversion ----------------------------------------------------------

// The kind of a column, from its declared type.
enum class Kind { Any, Text, Integer, Real, Currency, YesNo, Date };

// Tests the upper-cased declared type by substring, and the first test that matches wins, so the
// order of the tests decides. "DATETIME" is Date before the INT test is reached, "BIGINT" is
// Integer, "VARCHAR(50)" is Text, and "NUMERIC" counts as Currency. A null declared type, as an
// expression column has, is Any.
Kind kindOf(const char* declared) {
    if (!declared) return Kind::Any;
    const QByteArray d = QByteArray(declared).toUpper();
    // Only the exact word "BIT" counts here; "BOOLEAN" is caught by the BOOL substring.
    if (d.contains("YESNO") || d.contains("BOOL") || d == "BIT") return Kind::YesNo;
    if (d.contains("DATE") || d.contains("TIME")) return Kind::Date;
    if (d.contains("CURRENCY") || d.contains("MONEY") || d.contains("DECIMAL") || d.contains("NUMERIC"))
        return Kind::Currency;
    if (d.contains("INT")) return Kind::Integer;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB") || d.contains("MEMO"))
        return Kind::Text;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") || d.contains("SINGLE"))
        return Kind::Real;
    return Kind::Any;
}

// Takes the first integer in parentheses as the width: "VARCHAR(50)" gives 50 and "TEXT" gives 0,
// meaning no limit. "DECIMAL(10,2)" does not match because of the comma, but callers only use the
// width for Text columns.
int maxLengthOf(const char* declared) {
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto m = size.match(QString::fromUtf8(declared ? declared : ""));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// A field of a recordset.
struct Field {
    QString name;
    // The kind decides both how a stored value is presented on read and how a written value is
    // converted by toStored.
    Kind kind = Kind::Any;
    int maxLength = 0;     // text columns: the declared width; 0 = no limit
    QByteArray column;     // the base table's column, quoted; empty when the field cannot be written
    QByteArray defaultSql; // the column's default as the schema spells it
};

// Doubles every embedded double quote and wraps the name, so a[quote]b becomes
// [quote]a[quote][quote]b[quote]. Any table or column name can then be spliced into SQL as an
// identifier.
QByteArray quoted(const QString& identifier) {
    QByteArray q = identifier.toUtf8();
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// Values as the engine stores them: Null, a whole number, a double or a text.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Dates are stored as text. storedDate uses the date-only form for midnight and this form
// otherwise, and presentText reads both back.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A YesNo column reads any nonzero as true, so a stored -1 reads as true. Real and Currency
// columns read a whole number as a double. Any other kind gives an int when the value fits 32 bits
// and a qlonglong when it does not: 3000000000 comes back as a qlonglong.
QVariant presentInteger(Kind kind, qint64 v) {
    switch (kind) {
    case Kind::YesNo:
        return QVariant(v != 0);
    case Kind::Real:
    case Kind::Currency:
        return QVariant(double(v));
    default:
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return QVariant(int(v));
        return QVariant(qlonglong(v));
    }
}

// A real stored in a YesNo column reads as a boolean by whether it is nonzero; in any other column
// it stays a double.
QVariant presentReal(Kind kind, double v) {
    return kind == Kind::YesNo ? QVariant(v != 0) : QVariant(v);
}

// A stored date: "yyyy-MM-dd" reads as a date, with a time as a date and time; anything else as text.
QVariant presentText(Kind kind, QString&& text) {
    if (kind == Kind::Date) {
        // Only a text of exactly ten characters is tried as a date. A text of 11 to 15 characters,
        // or one that does not parse, stays text unchanged.
        if (text.size() == 10) {
            const QDate d = QDate::fromString(text, kDateFormat);
            if (d.isValid()) return d;
        } else if (text.size() >= 16) {
            QString iso = text;
            // The stored form has a blank between date and time, and Qt's ISO parser wants a 'T'
            // there, so "yyyy-MM-dd HH:mm:ss" is turned into ISO form before parsing.
            if (iso[10] == u' ') iso[10] = u'T';
            const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
            if (dt.isValid()) return dt;
        }
    }
    return QVariant(std::move(text));
}

// Goes by the storage class the engine reports for this cell, not by the declared type; the
// field's kind then adjusts the result. Anything other than null, integer, float or text is
// returned as the blob's bytes.
QVariant readColumn(sqlite3_stmt* s, int col, Kind kind) {
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return presentInteger(kind, sqlite3_column_int64(s, col));
    case SQLITE_FLOAT:
        return presentReal(kind, sqlite3_column_double(s, col));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return presentText(kind, QString::fromUtf8(text, sqlite3_column_bytes(s, col)));
    }
    default: {
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(s, col));
        return QByteArray(blob, sqlite3_column_bytes(s, col));
    }
    }
}

// A stored value (as toStored gives it) as a read gives it.
QVariant presentStored(Kind kind, const QVariant& stored) {
    // Lets field() show a buffered value just as a read after Update would. A YesNo buffered as -1
    // shows true, a Currency buffered as a double stays a double, and a date text turns back into
    // a QDate.
    switch (stored.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::LongLong:
        return presentInteger(kind, stored.toLongLong());
    case QMetaType::Double:
        return presentReal(kind, stored.toDouble());
    case QMetaType::QString:
        return presentText(kind, stored.toString());
    default:
        return stored;
    }
}

// Bool is not in this list. Callers handle it on its own and turn true into -1.
bool isNumberType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Float and Double are numbers but not whole numbers, so they take the rounding path in toStored.
bool isWholeType(int typeId) {
    return isNumberType(typeId) && typeId != QMetaType::Double && typeId != QMetaType::Float;
}

// A number typed by the user: in the regional form first ("1,234.50" with the regional thousands
// separator, as the screens format it), then in the plain form.
std::optional<double> numberFromText(const QString& text) {
    // A text that is empty or all blanks is no number; the caller raises a conversion error for
    // it.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    // The regional parse is tried first and the C-locale parse only when it fails.
    if (!ok) v = QLocale::c().toDouble(t, &ok);
    // A result that is not finite is refused, so it never reaches a column.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// true becomes -1.0 and false 0.0, the engine's yes/no values. Numeric types convert directly and
// texts go through numberFromText. Anything else, such as a date or a text that is no number,
// raises 3421.
double numberFrom(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    if (isNumberType(v.typeId())) return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        if (const auto n = numberFromText(v.toString())) return *n;
    }
    conversionError();
}

} // namespace

// A date typed by the user: ISO, or the regional short form (with a two- or four-digit year) or long form.
// A two-digit year is taken in the window 1930-2029.
std::optional<QDateTime> dateFromText(const QString& text) {
    // A blank text gives nothing, and toStored turns that into a conversion error for a Date
    // column.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // ISO forms come first, with seconds, with a 'T', with a blank, or with minutes only, so the
    // program's own stored texts always parse before any regional guess.
    for (const QString& format : {kDateFormat, QStringLiteral("yyyy-MM-ddTHH:mm:ss"), kDateTimeFormat,
                                  QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime dt = QDateTime::fromString(t, format);
        if (dt.isValid()) return dt;
    }
    std::vector<QLocale> locales = {QLocale()};
    // The system locale is added only when its name differs from the application's, so the same
    // formats are never tried twice.
    if (QLocale::system().name() != locales.front().name()) locales.push_back(QLocale::system());
    for (const QLocale& locale : locales) {
        const QString shortForm = locale.dateFormat(QLocale::ShortFormat);
        QString fullYear = shortForm;
        // When the short format has only "yy", a copy with "yyyy" is tried first, so a typed
        // four-digit year such as 3/5/2024 parses whole before the two-digit form can claim it.
        if (!shortForm.contains(QLatin1String("yyyy")))
            fullYear.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        for (const QString& format : {fullYear, shortForm, locale.dateFormat(QLocale::LongFormat)}) {
            QDate d = locale.toDate(t, format);
            if (!d.isValid()) continue;
            // Qt reads a two-digit year in the 1900s, so a year below 1930 is moved forward a
            // century: "29" becomes 2029, while "30" stays 1930.
            if (!format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")) &&
                d.year() < 1930)
                d = d.addYears(100);
            // Regional forms carry no time, so the result is midnight, and storedDate will keep
            // only the date.
            return QDateTime(d, QTime(0, 0));
        }
    }
    return std::nullopt;
}

namespace {

// Midnight is stored as the date alone, for example "2024-03-05"; any other time is stored with
// seconds. An invalid value raises 3421.
QString storedDate(const QDateTime& dt) {
    if (!dt.isValid()) conversionError();
    return dt.time() == QTime(0, 0) ? dt.date().toString(kDateFormat) : dt.toString(kDateTimeFormat);
}

// A value written to a field, converted to the column's kind. The conversions that cannot be made raise
// the engine's conversion error, so nothing unconvertible is stored.
QVariant toStored(const Field& f, const QVariant& v) {
    // Null or invalid input is stored as NULL whatever the column's kind.
    if (!v.isValid() || v.isNull()) return {};
    const int type = v.typeId();
    switch (f.kind) {
    case Kind::Text: {
        // true and false become "True" and "False", and a QDate becomes its ISO date; anything
        // else uses QVariant's text.
        const QString s = type == QMetaType::Bool
                              ? (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                          : type == QMetaType::QDate ? v.toDate().toString(kDateFormat)
                                                     : v.toString();
        // The width counts QString characters: 51 characters written to a VARCHAR(50) column raise
        // 3163 instead of being cut.
        if (f.maxLength > 0 && s.size() > f.maxLength) fieldTooSmall();
        return s;
    }
    case Kind::Integer: {
        // Whole numbers must fit 32 bits: 3000000000 raises 3349 rather than being stored.
        if (isWholeType(type)) {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                fieldOverflow();
            return n;
        }
        // A text that parses as a whole number once trimmed takes the exact path. Any other text
        // falls through to numberFrom, which also accepts regional forms and fractions.
        if (type == QMetaType::QString) {
            bool ok = false;
            const qlonglong n = v.toString().trimmed().toLongLong(&ok);
            if (ok) {
                if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                    fieldOverflow();
                return n;
            }
        }
        // Under the default rounding mode, nearbyint rounds half to even: 12.5 is stored as 12 and
        // 13.5 as 14.
        const double d = std::nearbyint(numberFrom(v)); // half to even, as the engine rounds
        if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) fieldOverflow();
        return qlonglong(d);
    }
    case Kind::Real:
        return numberFrom(v);
    case Kind::Currency: {
        const double d = numberFrom(v);
        // A magnitude past this limit raises 3349. Anything else is rounded to four decimals, half
        // away from zero: 1.23456 is stored as 1.2346.
        if (std::fabs(d) > 922337203685477.0) fieldOverflow();
        return std::round(d * 10000.0) / 10000.0;
    }
    case Kind::YesNo: {
        if (type == QMetaType::QString) {
            const QString t = v.toString().trimmed().toLower();
            // These words are matched case-blind. Any other text is taken as a number, so "2"
            // stores -1 and "abc" raises 3421.
            if (t == u"true" || t == u"yes" || t == u"on") return qlonglong(-1);
            if (t == u"false" || t == u"no" || t == u"off") return qlonglong(0);
        }
        return qlonglong(numberFrom(v) != 0 ? -1 : 0);
    }
    // Dates are accepted as a QDate (at midnight), a QDateTime, or a text dateFromText can read. A
    // number or anything else raises 3421 before anything is stored.
    case Kind::Date: {
        if (type == QMetaType::QDate) return storedDate(QDateTime(v.toDate(), QTime(0, 0)));
        if (type == QMetaType::QDateTime) return storedDate(v.toDateTime());
        if (type == QMetaType::QString) {
            if (const auto dt = dateFromText(v.toString())) return storedDate(*dt);
        }
        conversionError();
    }
    // A column of no known kind keeps the value's own type. Booleans become -1 or 0, whole numbers
    // int64, other numbers double, and dates ISO text. Bytes stay a blob and everything else
    // becomes text.
    case Kind::Any:
        break;
    }
    if (type == QMetaType::Bool) return qlonglong(v.toBool() ? -1 : 0);
    if (isWholeType(type)) return v.toLongLong();
    if (isNumberType(type)) return v.toDouble();
    if (type == QMetaType::QDate) return v.toDate().toString(kDateFormat);
    if (type == QMetaType::QDateTime) return storedDate(v.toDateTime());
    if (type == QMetaType::QByteArray) return v;
    return v.toString();
}

// ---- text comparison ----------------------------------------------------------------------------

// Equality without regard to case, Unicode-aware; ASCII is compared byte by byte, the rest as Qt folds it.
bool sameText(const char* a, int na, const char* b, int nb) {
    // Compares the ASCII prefix byte by byte through tolower and stops at the first byte with its
    // high bit set on either side. Only the rest goes through Qt. "ABC" and "abc" are decided on
    // the fast path, while "Öl" and "öl" break at the first byte and are compared by Qt.
    int i = 0;
    for (; i < na && i < nb; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x | y) & 0x80) break;
        if (x != y && std::tolower(x) != std::tolower(y)) return false;
    }
    // One side ran out inside the ASCII prefix, so the two are equal only if both ran out
    // together.
    if (i == na || i == nb) return na == nb; // case folding never makes a character vanish
    return QString::fromUtf8(a + i, na - i).compare(QString::fromUtf8(b + i, nb - i), Qt::CaseInsensitive) ==
           0;
}

// Registered as the SQL function kSameText. A NULL on either side gives 0, not NULL, so a text
// criterion never matches an empty column. Non-text values are compared through the engine's text
// form of them.
void sameTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const auto* a = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int na = sqlite3_value_bytes(argv[0]);
    const auto* b = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int nb = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, sameText(a, na, b, nb) ? 1 : 0);
}

// ---- the program's SQL ----------------------------------------------------------------------------

// A bare word of an SQL text: outside string literals, quoted names and comments.
struct SqlWord {
    // Offset and length in the text scanned, so a caller can compare the word or replace it in
    // place.
    qsizetype start;
    qsizetype length;
    int depth; // parentheses around it
};

// A small scanner. It skips literals in single, double or back quotes (a doubled quote stays
// inside), [bracketed] names, comments of both kinds and numbers, and records each remaining word
// with its parenthesis depth. An unclosed quote or comment runs to the end of the text.
std::vector<SqlWord> sqlWords(const QString& sql) {
    std::vector<SqlWord> words;
    int depth = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Leaves i just past the closing character; without a closing character, i ends past the text.
    auto skipTo = [&](QChar close) {
        for (++i; i < n; ++i) {
            if (sql[i] != close) continue;
            // 'it''s' stays one literal: the doubled quote is stepped over instead of ending it.
            if ((close == u'\'' || close == u'"') && i + 1 < n && sql[i + 1] == close) {
                ++i;
                continue;
            }
            break;
        }
        ++i;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            skipTo(c);
        } else if (c == u'[') {
            skipTo(u']');
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                ++i;
            // A word that follows a dot is the column part of a qualified name, as in Films.From,
            // and is not recorded, so it is never taken for a keyword.
            if (start == 0 || sql[start - 1] != u'.') words.push_back({start, i - start, depth});
        } else if (c.isDigit()) {
            // Letters and dots after a digit belong to the number, so 1e5 or 3.14 yields no word.
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'.'))
                ++i;
        } else {
            ++i;
        }
    }
    return words;
}

// True when the whole word equals `word`, case-blind; a word that merely begins with it does not
// count.
bool isWord(const QString& sql, const SqlWord& w, const char* word) {
    return QStringView(sql).mid(w.start, w.length).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The yes/no literals True and False are the stored -1 and 0.
QString withYesNoLiterals(const QString& sql, const std::vector<SqlWord>& words) {
    QString out = sql;
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        if (isWord(sql, *it, "TRUE"))
            out.replace(it->start, it->length, QStringLiteral("(-1)"));
        else if (isWord(sql, *it, "FALSE"))
            out.replace(it->start, it->length, QStringLiteral("0"));
    }
    return out;
}

} // namespace

// ---- the connection -----------------------------------------------------------------------------

class Connection {
  public:
    class Statement;

    // readOnly opens the file without write access; CompactDatabase uses that to read its source.
    explicit Connection(const QString& path, bool readOnly = false);
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Every operation goes through here, so use after close() raises 3420 instead of touching a
    // null handle.
    sqlite3* handle() const {
        if (!db_) objectClosed();
        return db_;
    }
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }
    // Compares the device and inode recorded at open, so a file replaced on disk under the same
    // name counts as another file.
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

  private:
    // A cache entry. busy is true while a Statement holds the prepared statement, so the same SQL
    // is never handed out twice at once.
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    sqlite3* db_ = nullptr;
    QString path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    // Keyed by the exact SQL bytes. unique_ptr keeps each busy flag at a fixed address while the
    // map rehashes, since handed-out Statements point at it.
    std::unordered_map<std::string, std::unique_ptr<Cached>> statements_;
    // Keyed by the case-folded table name, and cleared on close along with the statements.
    std::map<QString, Table> tables_;
};

// A prepared statement in use; reset (or finalized) when it goes.
class Connection::Statement {
  public:
    Statement(const Connection* conn, sqlite3_stmt* stmt, bool* busy)
        : conn_(conn), stmt_(stmt), busy_(busy) {}
    // The source gives up its statement, so only one destructor ever resets or finalizes it.
    Statement(Statement&& other) noexcept
        : conn_(other.conn_), stmt_(std::exchange(other.stmt_, nullptr)), busy_(other.busy_) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    // A cached statement is reset, its bindings cleared and its flag freed, so the next prepare of
    // the same SQL can reuse it. A statement of its own is finalized.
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
    // Maps the forms toStored produces: invalid becomes NULL, LongLong int64, Double double and
    // QByteArray a blob, and everything else is bound as UTF-8 text. SQLITE_TRANSIENT makes the
    // engine copy the bytes, because the QByteArray dies at the end of its case.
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
        // raise never returns, so no value falls off the end.
        conn_->raise(rc);
    }
    qint64 int64(int col) const { return sqlite3_column_int64(stmt_, col); }
    // Tells a NULL apart from a zero, which int64 cannot do.
    bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

  private:
    void check(int rc) const {
        if (rc != SQLITE_OK) conn_->raise(rc);
    }
    const Connection* conn_;
    sqlite3_stmt* stmt_;
    bool* busy_; // the cache's flag; nullptr for a statement of its own
};

namespace {

// A file that is not a database is refused before the engine touches it, so it stays as it was.
void checkDatabaseFile(const QString& path) {
    const QFileInfo info(path);
    // A missing path or a directory raises 3024, and an unreadable file 3051.
    if (!info.isFile()) fileNotFound(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) cannotOpen(path);
    // The sixteen bytes include the terminating zero of the literal.
    static const QByteArray header("SQLite format 3", 16); // with its closing zero
    // A file shorter than the engine's 100-byte header is refused too. That includes an empty
    // file, which the engine would otherwise take as a new empty database.
    if (file.size() < 100 || file.read(16) != header) unrecognizedFormat(path);
}

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    // false when stat failed; the device and inode are then zero.
    bool ok = false;
};

FileId fileId(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, true};
}

} // namespace

// The order of steps matters. The file is checked before the engine opens it, and the schema is
// read before anything relies on it. Identity is recorded only once everything succeeded.
Connection::Connection(const QString& path, bool readOnly) : path_(path) {
    checkDatabaseFile(path);
    // NOMUTEX leaves locking to the caller, so one connection must not be used from two threads at
    // once.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The engine can hand back a handle even when opening fails, so it is closed before 3051
        // is raised.
        sqlite3_close(db_);
        db_ = nullptr;
        cannotOpen(path);
    }
    // A throwing constructor never runs the destructor, so any failure from here on closes the
    // handle itself before passing the error on.
    try {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Pages are read through a memory map of the file: a walk copies no page. Writes still go
        // through the journal and the file, as without the map.
        sqlite3_exec(db_, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
        {
            // Reads the schema: a damaged file fails here.
            Statement check = prepare("SELECT count(*) FROM sqlite_master");
            // The count is thrown away; only a failure to read the schema matters here.
            check.step();
        }
        if (!readOnly) {
            // Rollback journal only: every committed change is in the file itself, so a plain copy of
            // the file holds it.
            bool wal = false;
            {
                // Reads the current journal mode. Only a "wal" answer is switched back to a
                // rollback journal.
                Statement mode = prepare("PRAGMA journal_mode");
                wal = mode.step() &&
                      qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0)), "wal") == 0;
            }
            if (wal) {
                Statement set = prepare("PRAGMA journal_mode=DELETE");
                set.step();
            }
        }
        // Registered on this connection with two arguments, marked deterministic and innocuous, so
        // SQL built by criterionSql can call it.
        sqlite3_create_function_v2(db_, kSameText, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, sameTextFunction, nullptr, nullptr, nullptr);
    } catch (...) {
        close();
        throw;
    }
    // If stat fails now, device and inode stay zero. sameFile then sees any later path whose stat
    // succeeds as another file.
    const FileId id = fileId(path);
    device_ = id.device;
    inode_ = id.inode;
}

// Can be called twice: the second call finds empty maps and a null handle. sqlite3_close_v2 keeps
// the handle alive until any statement not finalized here is finalized.
void Connection::close() {
    for (auto& [sql, cached] : statements_)
        sqlite3_finalize(cached->stmt);
    statements_.clear();
    tables_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Connection::sameFile(const QString& path) const {
    const FileId id = fileId(path);
    return id.ok && id.device == device_ && id.inode == inode_;
}

// Returns the cached statement for this SQL when it is free. When the cached one is in use, as
// with the same SQL nested inside a running walk, it returns a fresh statement that is finalized
// after use. Otherwise it prepares a persistent statement, caches it and hands it out marked busy.
Connection::Statement Connection::prepare(const QByteArray& sql) {
    sqlite3* db = handle();
    std::string key(sql.constData(), size_t(sql.size()));
    auto it = statements_.find(key);
    if (it != statements_.end() && !it->second->busy) {
        it->second->busy = true;
        return Statement(this, it->second->stmt, &it->second->busy);
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    // A failed prepare is finalized (harmless on null) and mapped through raise to the engine's
    // error number.
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise(rc);
    }
    if (it != statements_.end()) return Statement(this, stmt, nullptr); // the cached one is in use
    auto cached = std::make_unique<Cached>();
    cached->stmt = stmt;
    cached->busy = true;
    bool* busy = &cached->busy;
    statements_.emplace(std::move(key), std::move(cached));
    return Statement(this, stmt, busy);
}

void Connection::raise(int rc) const {
    // Extended result codes are masked to their primary code: an I/O read error becomes
    // SQLITE_IOERR and so 3043. Each case ends in a [[noreturn]] call, so none falls into the
    // next.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        fail(3218, QStringLiteral("Could not update; currently locked."));
    case SQLITE_READONLY:
        readOnlySet();
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        unrecognizedFormat(path_);
    case SQLITE_FULL:
        fail(3026, QStringLiteral("Not enough space on disk."));
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        fail(3043, QStringLiteral("Disk or network error."));
    default:
        // An unmapped code carries the engine's own message, or just the code once the connection
        // is closed.
        fail(3000, QStringLiteral("Reserved error (%1); there is no message for this error.")
                       .arg(db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::number(rc)));
    }
}

// Looks in the cache first. Otherwise it finds the stored spelling through a NOCASE match and
// reads the columns from table_info: column 1 is the name, 2 the declared type and 4 the default.
// An unknown table returns nullptr and is not cached, so a table created later is found.
const Connection::Table* Connection::table(const QString& name) {
    const QString key = name.toCaseFolded();
    if (auto it = tables_.find(key); it != tables_.end()) return &it->second;
    QString stored;
    {
        Statement find =
            prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        find.bind(1, QVariant(name));
        if (!find.step()) return nullptr;
        stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find.get(), 0)));
    }
    Table t;
    t.name = stored;
    t.quoted = quoted(stored);
    Statement info = prepare("PRAGMA table_info(" + t.quoted + ")");
    while (info.step()) {
        const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2));
        Field f;
        f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
        f.kind = kindOf(declared);
        f.maxLength = f.kind == Kind::Text ? maxLengthOf(declared) : 0;
        f.column = quoted(f.name);
        if (!info.isNull(4))
            f.defaultSql = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 4)));
        t.fields.push_back(std::move(f));
    }
    // std::map keeps the entry in place, so the pointer returned stays valid until close() clears
    // tables_.
    return &tables_.emplace(key, std::move(t)).first->second;
}

// data_version moves when another connection commits, and total_changes64 moves on this
// connection's own writes, so the pair changes on any write to the file.
std::pair<qint64, qint64> Connection::changeStamp() {
    Statement version = prepare("PRAGMA data_version");
    version.step();
    return {version.int64(0), sqlite3_total_changes64(handle())};
}

// ---- the recordset ----------------------------------------------------------------------------

namespace {

// A parsed criterion: a field and the value it must equal.
struct Criterion {
    // The index of the field in the set's field list, valid once parseCriteria returns.
    int field = -1;
    QVariant value; // QString, qlonglong or double
    bool text = false;
};

// Only  FIELD = 'text'  (an apostrophe doubled inside) and  FIELD = number  exist; blanks are allowed
// around each part. Anything else is refused before anything runs.
Criterion parseCriteria(const QString& s, const std::function<int(const QString&)>& fieldIndex,
                        const std::vector<Field>& fields) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && (s[i] == u' ' || s[i] == u'\t'))
            ++i;
    };
    skipBlanks();
    const qsizetype nameStart = i;
    // The name is letters, digits and underscores only; a bracketed name is a syntax error.
    if (i < n && (s[i].isLetter() || s[i] == u'_')) {
        while (i < n && (s[i].isLetterOrNumber() || s[i] == u'_'))
            ++i;
    }
    if (i == nameStart) criteriaSyntax();
    const QString name = s.mid(nameStart, i - nameStart);
    skipBlanks();
    if (i >= n || s[i] != u'=') criteriaSyntax();
    ++i;
    skipBlanks();
    Criterion c;
    if (i < n && s[i] == u'\'') {
        QString text;
        for (++i;; ++i) {
            if (i >= n) criteriaString();
            if (s[i] == u'\'') {
                if (i + 1 < n && s[i + 1] == u'\'') {
                    text += u'\'';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            text += s[i];
        }
        c.value = text;
        c.text = true;
    } else {
        const qsizetype start = i;
        if (i < n && (s[i] == u'-' || s[i] == u'+')) ++i;
        qsizetype digits = 0;
        bool point = false;
        for (; i < n; ++i) {
            // Only ASCII digits count, and at most one point.
            if (s[i].isDigit() && s[i].unicode() < 128) {
                ++digits;
            } else if (s[i] == u'.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (digits == 0) criteriaSyntax();
        const QString number = s.mid(start, i - start);
        bool ok = false;
        // A whole number is kept exact as int64. A point, or a value past the int64 range such as
        // 99999999999999999999, falls back to a double.
        if (!point) {
            const qlonglong whole = number.toLongLong(&ok);
            if (ok) c.value = whole;
        }
        if (!ok) c.value = number.toDouble();
    }
    skipBlanks();
    // Anything left after the value, such as "A = 1 AND B = 2", is a syntax error, so only one
    // comparison ever reaches SQL.
    if (i != n) criteriaSyntax();
    c.field = fieldIndex(name);
    if (c.field < 0) criteriaField(name);
    switch (fields[size_t(c.field)].kind) {
    case Kind::Text:
        if (!c.text) criteriaMismatch();
        break;
    case Kind::Integer:
    case Kind::Real:
    case Kind::Currency:
    case Kind::YesNo:
        if (c.text) criteriaMismatch();
        break;
    case Kind::Date:
        // criteriaMismatch never returns, so Date never falls into the Any case.
        criteriaMismatch();
    case Kind::Any:
        break;
    }
    return c;
}

// The SQL test of a criterion on a column, its value bound as ?1.
QByteArray criterionSql(const Field& f, const Criterion& c) {
    // A text criterion becomes kSameText(column, ?1), a case-blind match; a number becomes column
    // = ?1, under the engine's numeric comparison, where 3 equals 3.0.
    return c.text ? QByteArray(kSameText) + '(' + f.column + ", ?1)" : f.column + " = ?1";
}

// The same test on a value already read.
bool criterionHolds(const QVariant& v, const Criterion& c) {
    // The in-memory rule for SnapshotSet. A null never matches, and a text criterion matches only
    // a text value, case-blind. A boolean counts as -1 or 0, and numbers are compared as doubles.
    if (!v.isValid() || v.isNull()) return false;
    if (c.text) {
        return v.typeId() == QMetaType::QString &&
               v.toString().compare(c.value.toString(), Qt::CaseInsensitive) == 0;
    }
    if (v.typeId() == QMetaType::Bool) return (v.toBool() ? -1.0 : 0.0) == c.value.toDouble();
    return isNumberType(v.typeId()) && v.toDouble() == c.value.toDouble();
}

} // namespace

struct Recordset::Impl {
    // Row: on a row. AfterLast: past the end, or an empty set. Nowhere: after a FindFirst that
    // failed. Deleted: after Delete, until the next move.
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
    // The base table's rowid of the current row, used by Update and Delete.
    virtual qint64 rowid() const = 0;
    // Called after an AddNew's INSERT with the new rowid, so the set can count the row and walk to
    // it.
    virtual void inserted(qint64 rowid) = 0;
    // Called after an Edit's UPDATE, so cached values are fetched again.
    virtual void updated() = 0;
    // Called after the DELETE while the deleted row is still current.
    virtual void deleted() = 0;

    // Opens on the first row.
    void start() {
        // An empty set opens with both BOF and EOF true.
        if (first()) {
            where = Where::Row;
            bof = eof = false;
        } else {
            where = Where::AfterLast;
            bof = eof = true;
        }
    }

    // Called first by every Recordset method, so a set whose database was closed raises 3420.
    sqlite3* db() const { return conn->handle(); }

    // The last hit is remembered under the exact spelling asked for; a new spelling searches again
    // case-blind. When two fields share a name, the first one wins.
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
    // Moves call this, so a pending AddNew or Edit is dropped without writing by MoveFirst,
    // MoveNext or FindFirst.
    void cancelEdit() {
        mode = Mode::None;
        buffer.clear();
    }
    // A deleted row raises 3167 before the general 3021 check.
    void requireCurrent() const {
        if (where == Where::Deleted) recordDeleted();
        if (where != Where::Row) noCurrentRecord();
    }
    void landed() {
        where = Where::Row;
        bof = eof = false;
    }

    // Evaluates the schema's default text as an expression: a default of 0 runs "SELECT 0" and
    // reads the result as the field's kind. No default reads as Null.
    QVariant defaultValue(int i) {
        const Field& f = fields[size_t(i)];
        if (f.defaultSql.isEmpty()) return {};
        Connection::Statement s = conn->prepare("SELECT " + f.defaultSql);
        return s.step() ? readColumn(s.get(), 0, f.kind) : QVariant();
    }

    std::shared_ptr<Connection> conn;
    Recordset::Type type;
    std::vector<Field> fields;
    // TableSet and KeySet set this; SnapshotSet leaves it empty, so AddNew, Edit and Delete raise
    // 3027.
    QByteArray table; // the base table, quoted; empty: the set cannot be written
    Where where = Where::AfterLast;
    bool bof = true;
    bool eof = true;
    bool noMatch = false;
    Mode mode = Mode::None;
    // Ordered by field index. Update walks it twice, once for the column list and once for the
    // binds, so the two always line up.
    std::map<int, QVariant> buffer; // stored values of the fields written since AddNew or Edit
    mutable QString lastName;
    mutable int lastIndex = -1;
};

namespace {

using Impl = Recordset::Impl;
using Statement = Connection::Statement;

// A stored value kept compactly: texts and blobs live in the block's arena until they are read.
struct Cell {
    // The storage class as the engine reports it; SQLITE_NULL for a cell not read.
    int type = SQLITE_NULL;
    qint64 whole = 0; // a whole number; a text or blob: its offset in the arena
    double real = 0;
    int size = 0; // a text or blob: its length in bytes
};

// Field values of a block of consecutive rows; a field's values are fetched when first read.
struct Block {
    // Rowids of the block in walk order; every per-row vector has the same length.
    std::vector<qint64> rows;
    std::vector<std::vector<Cell>> cells; // per field; empty until fetched
    std::vector<char> loaded;             // per field
    std::vector<char> gone;               // per row: no longer in the table
    // Cells keep offsets into this buffer rather than pointers, so appending more rows may
    // reallocate it without harm.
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
    // The text pointer is taken before the byte count, the order the engine needs for a correct
    // length. An empty text or blob records its offset and appends nothing.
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
    // Decodes on each read, so nothing is decoded for values never read.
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

// A table's rows in storage order. As a dynaset: the rows up to the last one at Refresh, then the rows
// this set added; as a table-type recordset: the live table.
class TableSet final : public Impl {
  public:
    // A table-type set takes every row, present or future. A dynaset bounds itself at the highest
    // rowid now present, or kMinRowid for an empty table, so rows other connections add later stay
    // out; rows this set adds are tracked in added_.
    TableSet(std::shared_ptr<Connection> c, Recordset::Type t, const Connection::Table& def)
        : Impl(std::move(c), t) {
        fields = def.fields;
        table = def.quoted;
        hot_.assign(fields.size(), 0);
        block_.reset(fields.size());
        if (t == Recordset::Type::Table) {
            bound_ = kMaxRowid;
        } else {
            Statement s = conn->prepare("SELECT rowid FROM " + table + " ORDER BY rowid DESC LIMIT 1");
            bound_ = s.step() ? s.int64(0) : kMinRowid;
        }
    }

    // Starts a walk with a block of one row, fetching the fields read before.
    bool first() override {
        grow_ = 1;
        return land(fetch(kMinRowid, true, 1, hotFields()));
    }

    // Jumps to the last row without fetching values; the first read loads them.
    bool last() override {
        const auto r = lastRow();
        if (r) jumpTo(*r);
        return r.has_value();
    }

    // Moves within the block when it can. After a jump, an update or a delete, at_ is -1, so the
    // place is found again by searching the block for cur_. Otherwise it fetches the next block
    // after cur_.
    bool next() override {
        size_t k;
        if (at_ >= 0)
            k = size_t(at_) + 1;
        else
            k = size_t(std::upper_bound(block_.rows.begin(), block_.rows.end(), cur_) - block_.rows.begin());
        if (k < block_.rows.size()) {
            at_ = qsizetype(k);
            cur_ = block_.rows[k];
            see(cur_);
            return true;
        }
        // A walk fetches blocks of 1, 4, 16, 64, 256, 1024 rows, then 4096 rows each.
        grow_ = std::min(grow_ * 4, kMaxBlock);
        return land(fetch(cur_, false, grow_, hotFields()));
    }

    QVariant value(int i) override {
        if (at_ < 0) {
            // Come to by a jump: this one row, every field at once.
            std::vector<int> all(fields.size());
            for (size_t k = 0; k < all.size(); ++k)
                all[k] = int(k);
            // A fetch from cur_ inclusive with a limit of one returns the next row when cur_ no
            // longer exists, hence the check on the front row.
            fetch(cur_, true, 1, all);
            if (spare_.rows.empty() || spare_.rows.front() != cur_) recordDeleted();
            std::swap(block_, spare_);
            at_ = 0;
        }
        // A field not yet in the block is loaded for every row of the block in one query.
        if (!block_.loaded[size_t(i)]) loadField(i);
        if (block_.gone[size_t(at_)]) recordDeleted();
        // The field is now hot, so the next block of the walk fetches it with the rows.
        hot_[size_t(i)] = 1;
        return block_.value(size_t(i), size_t(at_), fields[size_t(i)].kind);
    }

    // A table-type set, one not yet moved in, or one that has visited past its last row gives the
    // full count. Otherwise a dynaset counts only the rows up to the furthest one visited, plus
    // rows it added past that, and never less than one. Right after MoveFirst it gives 1; after
    // walking to its tenth row, 10.
    long count() override {
        const auto lastRowid = lastRow();
        if (!lastRowid) return 0;
        if (type == Recordset::Type::Table || !seenAny_ || seen_ >= *lastRowid) return total();
        // The rows visited so far (right after Refresh, the first alone), and the rows this set added.
        const auto firstRowid = firstRow();
        long n = firstRowid && seen_ <= *firstRowid ? 1 : countUpTo(seen_);
        for (qint64 a : added_)
            if (a > seen_ && exists(a)) ++n;
        return std::max<long>(1, n);
    }

    bool find(const Criterion& c) override {
        const auto r = lookup(c);
        if (r) jumpTo(*r);
        return r.has_value();
    }

    qint64 rowid() const override { return cur_; }

    // Only rows above the bound need tracking, and they are inserted in order. A table-type set's
    // bound is the maximum, so it tracks none.
    void inserted(qint64 r) override {
        if (r > bound_) added_.insert(std::upper_bound(added_.begin(), added_.end(), r), r);
    }

    // Drops the block, so the next read fetches the row's values again.
    void updated() override {
        block_.reset(fields.size());
        at_ = -1;
    }

    // Removes the row's slot from every per-row vector, keeping rows, gone and the loaded cells
    // aligned. A row this set added also leaves added_.
    void deleted() override {
        if (at_ >= 0) {
            const auto k = size_t(at_);
            block_.rows.erase(block_.rows.begin() + qsizetype(k));
            block_.gone.erase(block_.gone.begin() + qsizetype(k));
            for (auto& c : block_.cells)
                if (!c.empty()) c.erase(c.begin() + qsizetype(k));
        }
        at_ = -1;
        if (auto it = std::lower_bound(added_.begin(), added_.end(), cur_); it != added_.end() && *it == cur_)
            added_.erase(it);
    }

  private:
    // A row belongs to the set if it lies at or below the bound, or if this set added it.
    bool member(qint64 r) const { return r <= bound_ || std::binary_search(added_.begin(), added_.end(), r); }

    std::vector<int> hotFields() const {
        std::vector<int> sel;
        for (size_t i = 0; i < hot_.size(); ++i)
            if (hot_[i]) sel.push_back(int(i));
        return sel;
    }

    // rowid is result column 0; the chosen fields follow from column 1, which is why readRow reads
    // j + 1.
    QByteArray columnList(const std::vector<int>& sel) const {
        QByteArray cols = "rowid";
        for (int i : sel)
            cols += ", " + fields[size_t(i)].column;
        return cols;
    }

    // Up to `limit` rows of the set from `from` on, with the values of the fields `sel`.
    // The rows go into the spare block.
    Block& fetch(qint64 from, bool inclusive, int limit, const std::vector<int>& sel) {
        Block& b = spare_;
        b.reset(fields.size());
        b.rows.reserve(size_t(limit));
        b.gone.reserve(size_t(limit));
        for (int i : sel) {
            b.cells[size_t(i)].reserve(size_t(limit));
            b.loaded[size_t(i)] = 1;
        }
        const QByteArray cols = columnList(sel);
        auto readRow = [&](const Statement& s) {
            b.addRow(s.int64(0));
            for (size_t j = 0; j < sel.size(); ++j)
                b.cells[size_t(sel[j])].push_back(b.read(s.get(), int(j) + 1));
        };
        // Rows up to the bound come from one ranged query. The rows this set added, all above the
        // bound and ascending, are then fetched one by one until the limit, so the order stays
        // ascending.
        if (from <= bound_) {
            Statement s =
                conn->prepare("SELECT " + cols + " FROM " + table + " WHERE rowid " +
                              (inclusive ? ">=" : ">") + " ?1 AND rowid <= ?2 ORDER BY rowid LIMIT ?3");
            s.bind(1, from);
            s.bind(2, bound_);
            s.bind(3, qint64(limit));
            while (s.step())
                readRow(s);
        }
        for (qint64 a : added_) {
            if (int(b.rows.size()) >= limit) break;
            if (a < from || (a == from && !inclusive)) continue;
            Statement s = conn->prepare("SELECT " + cols + " FROM " + table + " WHERE rowid = ?1");
            s.bind(1, a);
            if (s.step()) readRow(s);
        }
        return b;
    }

    // A row come to out of the walk's order; its values are fetched when read.
    void jumpTo(qint64 r) {
        grow_ = 1;
        block_.reset(fields.size());
        block_.addRow(r);
        at_ = 0;
        cur_ = r;
        see(cur_);
    }

    // The swap makes the old block the spare, ready for the next fetch.
    bool land(Block& b) {
        if (b.rows.empty()) return false;
        std::swap(block_, b);
        at_ = 0;
        cur_ = block_.rows.front();
        see(cur_);
        return true;
    }

    // One field's values for the whole block.
    void loadField(int i) {
        const Field& f = fields[size_t(i)];
        auto& cells = block_.cells[size_t(i)];
        cells.assign(block_.rows.size(), Cell());
        std::vector<char> found(block_.rows.size(), 0);
        Statement s = conn->prepare("SELECT rowid, " + f.column + " FROM " + table +
                                    " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid");
        s.bind(1, block_.rows.front());
        s.bind(2, block_.rows.back());
        size_t k = 0;
        while (s.step() && k < block_.rows.size()) {
            const qint64 r = s.int64(0);
            while (k < block_.rows.size() && block_.rows[k] < r)
                ++k;
            if (k < block_.rows.size() && block_.rows[k] == r) {
                cells[k] = block_.read(s.get(), 1);
                found[k++] = 1;
            }
        }
        for (size_t j = 0; j < found.size(); ++j)
            if (!found[j]) block_.gone[j] = 1;
        block_.loaded[size_t(i)] = 1;
    }

    bool exists(qint64 r) {
        Statement s = conn->prepare("SELECT 1 FROM " + table + " WHERE rowid = ?1");
        s.bind(1, r);
        return s.step();
    }

    // The lowest stored row at or below the bound, or else the first added row that still exists.
    std::optional<qint64> firstRow() {
        if (bound_ > kMinRowid) {
            Statement s =
                conn->prepare("SELECT rowid FROM " + table + " WHERE rowid <= ?1 ORDER BY rowid LIMIT 1");
            s.bind(1, bound_);
            if (s.step()) return s.int64(0);
        }
        for (qint64 a : added_)
            if (exists(a)) return a;
        return std::nullopt;
    }

    // Added rows lie above the bound, so the highest one that still exists is last. Only when none
    // exists is the stored range asked.
    std::optional<qint64> lastRow() {
        for (auto it = added_.rbegin(); it != added_.rend(); ++it)
            if (exists(*it)) return *it;
        if (bound_ == kMinRowid) return std::nullopt;
        Statement s =
            conn->prepare("SELECT rowid FROM " + table + " WHERE rowid <= ?1 ORDER BY rowid DESC LIMIT 1");
        s.bind(1, bound_);
        if (s.step()) return s.int64(0);
        return std::nullopt;
    }

    // Gives 0 when the query yields no row.
    qint64 scalar(const QByteArray& sql, std::optional<qint64> arg = std::nullopt) {
        Statement s = conn->prepare(sql);
        if (arg) s.bind(1, *arg);
        return s.step() ? s.int64(0) : 0;
    }

    // Every row of the set.
    long total() {
        qint64 n = scalar("SELECT count(*) FROM " + table);
        if (bound_ != kMaxRowid) n -= scalar("SELECT count(*) FROM " + table + " WHERE rowid > ?1", bound_);
        for (qint64 a : added_)
            if (exists(a)) ++n;
        return long(n);
    }

    // The rows of the set up to row r.
    long countUpTo(qint64 r) {
        qint64 n = scalar("SELECT count(*) FROM " + table + " WHERE rowid <= ?1", std::min(r, bound_));
        for (qint64 a : added_)
            if (a <= r && exists(a)) ++n;
        return long(n);
    }

    // Only the highest rowid visited is kept; RecordCount counts up to it.
    void see(qint64 r) {
        if (!seenAny_ || r > seen_) seen_ = r;
        seenAny_ = true;
    }

    // FindFirst: the first row of the set holding the value. A search repeated on the same field of an
    // unchanged file (the screens' lowest-free-number loop) is answered from a sorted list of keys.
    std::optional<qint64> lookup(const Criterion& c) {
        // stamp_ starts at values no stamp has, so the first search always resets the counters and
        // sizes searches_.
        const auto stamp = conn->changeStamp();
        if (stamp != stamp_ || added_.size() != stampAdded_) {
            stamp_ = stamp;
            stampAdded_ = added_.size();
            index_.keys.clear();
            index_.field = -1;
            searches_.assign(fields.size(), 0);
        }
        // The second search on one field under an unchanged stamp builds a sorted index. A loop of
        // FindFirst "FilmNo = 1", "= 2", and so on then costs one scan and a binary search per
        // step.
        if (index_.field != c.field && ++searches_[size_t(c.field)] >= 2) buildIndex(c);
        // The index serves only criteria of the same kind it was built for; a number search
        // against a text index takes the SQL path.
        if (index_.field == c.field && index_.text == c.text) return indexLookup(c);
        const Field& f = fields[size_t(c.field)];
        Statement s =
            conn->prepare("SELECT rowid FROM " + table + " WHERE " + criterionSql(f, c) + " ORDER BY rowid");
        s.bind(1, c.value);
        while (s.step()) {
            const qint64 r = s.int64(0);
            // Rows outside a dynaset's membership are skipped, so the first member in rowid order
            // wins.
            if (member(r)) return r;
        }
        return std::nullopt;
    }

    // The key is the double's bit pattern, so an integer 3 and a real 3.0 share a key. -0 is made
    // +0 first, because their bit patterns differ.
    static quint64 numberKey(double d) {
        if (d == 0) d = 0; // -0 and +0 are one key
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        return bits;
    }
    // A key of a text's case-folded UTF-8 bytes: ASCII is folded byte by byte, anything else by Qt.
    static quint64 foldedBytesKey(const char* p, qsizetype n) {
        quint64 h = 14695981039346656037ull; // FNV-1a
        for (qsizetype i = 0; i < n; ++i) {
            h ^= static_cast<unsigned char>(p[i]);
            h *= 1099511628211ull;
        }
        return h;
    }
    // Lower-cases ASCII byte by byte. At the first non-ASCII byte it starts over and folds the
    // whole text with Qt, matching the QString overload: "ABC" and "abc" hash alike either way.
    static quint64 textKey(const char* p, qsizetype n) {
        quint64 h = 14695981039346656037ull;
        for (qsizetype i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            if (c & 0x80) {
                const QByteArray folded = QString::fromUtf8(p, n).toCaseFolded().toUtf8();
                return foldedBytesKey(folded.constData(), folded.size());
            }
            h ^= static_cast<unsigned char>(std::tolower(c));
            h *= 1099511628211ull;
        }
        return h;
    }
    static quint64 textKey(const QString& s) {
        const QByteArray folded = s.toCaseFolded().toUtf8();
        return foldedBytesKey(folded.constData(), folded.size());
    }

    // Indexes member rows only. A text criterion indexes TEXT cells only, a number criterion
    // INTEGER and FLOAT cells only, so a number stored as text is never found through the index.
    // The pairs are sorted by key and then rowid, so the lowest rowid comes first, as on the scan
    // path.
    void buildIndex(const Criterion& c) {
        const Field& f = fields[size_t(c.field)];
        index_.keys.clear();
        Statement s = conn->prepare("SELECT rowid, " + f.column + " FROM " + table + " ORDER BY rowid");
        while (s.step()) {
            const qint64 r = s.int64(0);
            if (!member(r)) continue;
            const int type = sqlite3_column_type(s.get(), 1);
            if (c.text) {
                if (type != SQLITE_TEXT) continue;
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
                index_.keys.emplace_back(textKey(t, sqlite3_column_bytes(s.get(), 1)), r);
            } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                index_.keys.emplace_back(numberKey(sqlite3_column_double(s.get(), 1)), r);
            }
        }
        std::sort(index_.keys.begin(), index_.keys.end());
        index_.field = c.field;
        index_.text = c.text;
    }

    std::optional<qint64> indexLookup(const Criterion& c) {
        const quint64 key = c.text ? textKey(c.value.toString()) : numberKey(c.value.toDouble());
        // Pairing the key with kMinRowid finds the first entry with that key.
        auto it = std::lower_bound(index_.keys.begin(), index_.keys.end(), std::make_pair(key, kMinRowid));
        for (; it != index_.keys.end() && it->first == key; ++it) {
            // For numbers, equal keys mean equal values, so the first entry is the answer.
            if (!c.text) return it->second;
            // Texts share a key by chance now and then: the row itself decides.
            Statement s = conn->prepare("SELECT 1 FROM " + table + " WHERE rowid = ?2 AND " +
                                        criterionSql(fields[size_t(c.field)], c));
            // The value binds ?1 and the rowid ?2, as the SQL built above numbers them.
            s.bind(1, c.value);
            s.bind(2, it->second);
            if (s.step()) return it->second;
        }
        return std::nullopt;
    }

    qint64 bound_ = kMinRowid;
    std::vector<qint64> added_; // rows this set added past the bound, ascending
    Block block_;
    Block spare_;       // the next block is fetched into it, then the two are swapped
    // -1 after an update or delete, when the block no longer holds the current row.
    qsizetype at_ = -1; // the current row's place in the block; -1: not in it
    qint64 cur_ = 0;
    std::vector<char> hot_; // fields read since Refresh: fetched with the next block
    int grow_ = 1;
    // A rowid, compared against rowids in count().
    qint64 seen_ = 0; // the last row visited: RecordCount counts the rows up to it
    bool seenAny_ = false;

    struct {
        int field = -1;
        bool text = false;
        std::vector<std::pair<quint64, qint64>> keys; // (value key, rowid)
    } index_;
    std::pair<qint64, qint64> stamp_{-1, -1};
    // Rows added by this set also make the index stale, even when the file's stamp has not moved
    // yet.
    size_t stampAdded_ = 0;
    std::vector<int> searches_;
};

// A set whose rows are in a fixed order, kept as a list.
class ListSet : public Impl {
  public:
    using Recordset::Impl::Impl;

    bool first() override {
        if (size() == 0) return false;
        pos_ = 0;
        jumped();
        see();
        return true;
    }
    bool last() override {
        if (size() == 0) return false;
        pos_ = size() - 1;
        jumped();
        see();
        return true;
    }
    // After Delete, the next key has slid into pos_, so next stays put: with keys 10, 20, 30 and
    // 20 deleted, it lands on 30 at the same position.
    bool next() override {
        const size_t n =
            where == Where::Deleted ? pos_ : pos_ + 1; // a deleted row left its place to the next
        if (n >= size()) {
            pos_ = size();
            return false;
        }
        pos_ = n;
        see();
        return true;
    }
    // The furthest position visited plus one, plus the rows added, capped at the list's size: 50
    // keys give 1 after MoveFirst and 50 after MoveLast.
    long count() override {
        if (size() == 0) return 0;
        if (type == Recordset::Type::Table) return long(size());
        return long(std::min(size(), seen_ + 1 + added_)); // the rows visited so far and those added
    }
    bool find(const Criterion& c) override {
        const auto p = findPosition(c);
        if (!p) return false;
        pos_ = *p;
        jumped();
        see();
        return true;
    }

  protected:
    virtual size_t size() const = 0;
    virtual void jumped() {}
    virtual std::optional<size_t> findPosition(const Criterion& c) = 0;
    void see() { seen_ = std::max(seen_, pos_); }
    // Deleting a row at or before the furthest position visited shrinks that position by one, so
    // the count drops with the row.
    void removed() {
        if (seen_ > 0 && seen_ >= pos_) --seen_;
    }

    size_t pos_ = 0;
    size_t seen_ = 0;
    // Rows added through AddNew; count() includes them.
    size_t added_ = 0;
};

// An SQL dynaset on one table: the keys of its rows in the query's order; values fetched by key.
class KeySet final : public ListSet {
  public:
    // Keys come in the query's order, with duplicates when a query repeats a row; values are
    // fetched later by key.
    KeySet(std::shared_ptr<Connection> c, const QByteArray& table, std::vector<Field> f,
           std::vector<qint64> keys)
        : ListSet(std::move(c), Recordset::Type::Dynaset), keys_(std::move(keys)) {
        this->table = table;
        fields = std::move(f);
        block_.reset(fields.size());
        hot_.assign(fields.size(), 0);
    }

    // The block covers the positions from blockStart_ up to blockStart_ plus its size; a position
    // outside it rebuilds the block.
    QVariant value(int i) override {
        if (pos_ < blockStart_ || pos_ >= blockStart_ + block_.rows.size()) {
            // A walk goes on into a growing block; a jump fetches the one row, every field at once.
            const bool walking = !block_.rows.empty() && pos_ == blockStart_ + block_.rows.size();
            grow_ = walking ? std::min(grow_ * 4, kMaxBlock) : 1;
            // The block never reaches past the last key.
            const size_t n = std::min(size_t(grow_), keys_.size() - pos_);
            // A walk fetches only the fields read before; a jump fetches every field of its one
            // row.
            const std::vector<char> hot = walking ? hot_ : std::vector<char>(fields.size(), 1);
            block_.reset(fields.size());
            block_.rows.assign(keys_.begin() + qsizetype(pos_), keys_.begin() + qsizetype(pos_ + n));
            block_.gone.assign(n, 0);
            blockStart_ = pos_;
            load(hot);
        }
        if (!block_.loaded[size_t(i)]) {
            std::vector<char> one(fields.size(), 0);
            one[size_t(i)] = 1;
            load(one);
        }
        const size_t k = pos_ - blockStart_;
        // A key the fetch did not find raises 3167.
        if (block_.gone[k]) recordDeleted();
        hot_[size_t(i)] = 1;
        return block_.value(size_t(i), k, fields[size_t(i)].kind);
    }

    qint64 rowid() const override { return keys_[pos_]; }
    // A new row is appended at the end, whatever the query's order, and counted in added_.
    void inserted(qint64 r) override {
        keys_.push_back(r);
        ++added_;
    }
    void updated() override { block_.reset(fields.size()); }
    // The key is removed, and the next key takes its position.
    void deleted() override {
        keys_.erase(keys_.begin() + qsizetype(pos_));
        removed();
        block_.reset(fields.size());
    }

  protected:
    size_t size() const override { return keys_.size(); }
    void jumped() override { grow_ = 1; }

    // Collects every matching rowid of the base table, then picks the first key in the query's
    // order, not the lowest rowid.
    std::optional<size_t> findPosition(const Criterion& c) override {
        std::unordered_set<qint64> matching;
        Statement s = conn->prepare("SELECT rowid FROM " + table + " WHERE " +
                                    criterionSql(fields[size_t(c.field)], c));
        s.bind(1, c.value);
        while (s.step())
            matching.insert(s.int64(0));
        if (matching.empty()) return std::nullopt;
        for (size_t p = 0; p < keys_.size(); ++p)
            if (matching.count(keys_[p])) return p;
        return std::nullopt;
    }

  private:
    // The values of the chosen fields for the block's rows.
    void load(const std::vector<char>& which) {
        std::vector<int> sel;
        QByteArray cols = "rowid";
        for (size_t i = 0; i < which.size(); ++i) {
            if (!which[i] || block_.loaded[i]) continue;
            sel.push_back(int(i));
            cols += ", " + fields[i].column;
            block_.cells[i].assign(block_.rows.size(), Cell());
            block_.loaded[i] = 1;
        }
        if (sel.empty()) return;
        std::vector<char> found(block_.rows.size(), 0);
        for (size_t from = 0; from < block_.rows.size(); from += kKeysPerFetch) {
            const size_t n = std::min<size_t>(kKeysPerFetch, block_.rows.size() - from);
            QByteArray sql = "SELECT " + cols + " FROM " + table + " WHERE rowid IN (?1";
            for (size_t j = 1; j < n; ++j)
                sql += ",?" + QByteArray::number(qulonglong(j + 1));
            sql += ')';
            Statement s = conn->prepare(sql);
            // emplace keeps the first slot of a repeated key, so fetched values land there, and
            // the loop below copies them on.
            std::unordered_map<qint64, size_t> place;
            for (size_t j = 0; j < n; ++j) {
                s.bind(int(j) + 1, block_.rows[from + j]);
                place.emplace(block_.rows[from + j], from + j);
            }
            while (s.step()) {
                const auto it = place.find(s.int64(0));
                if (it == place.end()) continue;
                found[it->second] = 1;
                for (size_t j = 0; j < sel.size(); ++j) {
                    const auto i = size_t(sel[j]);
                    block_.cells[i][it->second] = block_.read(s.get(), int(j) + 1);
                }
            }
        }
        // A key met twice (a query joining other tables) takes the values fetched for its first place.
        std::unordered_map<qint64, size_t> firstPlace;
        for (size_t k = 0; k < found.size(); ++k) {
            const size_t first = firstPlace.emplace(block_.rows[k], k).first->second;
            // With block keys 4, 9, 4, row 4's values are read into slot 0 and copied to slot 2.
            if (first != k && found[first]) {
                for (int i : sel)
                    block_.cells[size_t(i)][k] = block_.cells[size_t(i)][first];
                found[k] = 1;
            }
            if (!found[k]) block_.gone[k] = 1;
        }
    }

    std::vector<qint64> keys_;
    Block block_;
    size_t blockStart_ = 0;
    int grow_ = 1;
    std::vector<char> hot_; // fields read since the query ran: fetched with the next block
};

// Any other query: its rows as read when it was opened; it cannot be written.
class SnapshotSet final : public ListSet {
  public:
    SnapshotSet(std::shared_ptr<Connection> c, std::vector<Field> f, std::vector<std::vector<QVariant>> rows)
        : ListSet(std::move(c), Recordset::Type::Dynaset), rows_(std::move(rows)) {
        fields = std::move(f);
    }
    // Moves and requireCurrent keep pos_ inside the rows whenever a value is read.
    QVariant value(int i) override { return rows_[pos_][size_t(i)]; }
    // Never used for writing: the set has no table, so AddNew, Edit and Delete raise 3027 first.
    qint64 rowid() const override { return 0; }
    void inserted(qint64) override {}
    void updated() override {}
    void deleted() override {}

  protected:
    size_t size() const override { return rows_.size(); }
    // The first row, in the order read, whose value meets the criterion by the rule of
    // criterionHolds.
    std::optional<size_t> findPosition(const Criterion& c) override {
        for (size_t p = 0; p < rows_.size(); ++p)
            if (criterionHolds(rows_[p][size_t(c.field)], c)) return p;
        return std::nullopt;
    }

  private:
    std::vector<std::vector<QVariant>> rows_;
};

// "Films" and "[Film List]" name tables; "Films f" and any SELECT are queries.
bool isBareName(const QString& source) {
    static const QRegularExpression name(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*|\\[[^\\]]+\\])\\s*$"));
    return name.match(source).hasMatch();
}

// Strips the brackets of a name isBareName accepted.
QString bareName(const QString& source) {
    QString s = source.trimmed();
    if (s.startsWith(u'[')) s = s.mid(1, s.size() - 2);
    return s;
}

// Prepares one read-only statement of the program's SQL; anything else runs nothing and is refused.
Statement prepareQuery(Connection& conn, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(conn.handle(), text.constData(), int(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        const QString message = QString::fromUtf8(sqlite3_errmsg(conn.handle()));
        static const QLatin1String noTable("no such table: ");
        // A missing table reports 3078 with the name as the engine gave it; other failures go
        // through raise.
        if (message.startsWith(noTable)) tableNotFound(message.mid(noTable.size()));
        conn.raise(rc);
    }
    // Wrapped before the checks, so the statement is finalized when invalidOperation throws.
    Statement s(&conn, stmt, nullptr);
    // Only semicolons and blanks may follow the first statement: "SELECT 1;" passes, while "SELECT
    // 1; DELETE FROM Films" raises 3219 before running.
    const bool trailing = tail && QByteArray(tail).trimmed().replace(';', "").trimmed().size() > 0;
    // A text holding only a comment yields no statement. Any statement that writes raises 3219.
    if (!stmt || trailing || !sqlite3_stmt_readonly(stmt)) invalidOperation();
    return s;
}

std::unique_ptr<Impl> openQuery(const std::shared_ptr<Connection>& conn, const QString& source) {
    const std::vector<SqlWord> original = sqlWords(source);
    // The first word must be SELECT, so a query that begins with WITH raises 3219.
    if (original.empty() || !isWord(source, original.front(), "SELECT")) invalidOperation();
    const QString sql = withYesNoLiterals(source, original);
    // Words are found again in the new text, because replacing True with "(-1)" moved the offsets.
    const std::vector<SqlWord> words = sqlWords(sql);

    Statement query = prepareQuery(*conn, sql);
    sqlite3_stmt* s = query.get();
    const int columns = sqlite3_column_count(s);

    // One base table behind every column, no grouping, distinct or compound: the rows have keys.
    QString base;
    // Every result column must come from one table of the main database, compared case-blind. An
    // expression column has no table and makes the set a snapshot.
    bool keyed = columns > 0;
    for (int i = 0; i < columns && keyed; ++i) {
        const char* table = sqlite3_column_table_name(s, i);
        const char* db = sqlite3_column_database_name(s, i);
        if (!table || !db || qstrcmp(db, "main") != 0)
            keyed = false;
        else if (base.isEmpty())
            base = QString::fromUtf8(table);
        else if (base.compare(QString::fromUtf8(table), Qt::CaseInsensitive) != 0)
            keyed = false;
    }
    qsizetype fromAt = -1;
    for (size_t w = 0; w < words.size() && keyed; ++w) {
        if (words[w].depth != 0) continue;
        // DISTINCT or ALL right after SELECT, or any of these words at the top level, makes the
        // rows keyless. Words inside parentheses are ignored.
        if (w == 1 && (isWord(sql, words[w], "DISTINCT") || isWord(sql, words[w], "ALL"))) keyed = false;
        for (const char* k : {"GROUP", "UNION", "INTERSECT", "EXCEPT", "HAVING", "WINDOW"})
            if (isWord(sql, words[w], k)) keyed = false;
        // The first top-level FROM is where the rowid column will be inserted.
        if (fromAt < 0 && isWord(sql, words[w], "FROM")) fromAt = words[w].start;
    }
    const Connection::Table* def = keyed && fromAt > 0 ? conn->table(base) : nullptr;

    std::vector<Field> fields;
    for (int i = 0; i < columns; ++i) {
        Field f;
        f.name = QString::fromUtf8(sqlite3_column_name(s, i));
        const char* declared = sqlite3_column_decltype(s, i);
        f.kind = kindOf(declared);
        f.maxLength = f.kind == Kind::Text ? maxLengthOf(declared) : 0;
        if (def) {
            // A result column gets its base column, and so becomes updatable, only when its origin
            // name matches one of the table's columns.
            const QString origin = QString::fromUtf8(sqlite3_column_origin_name(s, i));
            for (const Field& col : def->fields)
                if (col.name.compare(origin, Qt::CaseInsensitive) == 0) {
                    f.column = col.column;
                    f.defaultSql = col.defaultSql;
                }
        }
        fields.push_back(std::move(f));
    }

    if (def) {
        // The same query with the base table's row key added as its last column.
        const QString keyedSql = sql.left(fromAt) + QStringLiteral(", ") + QString::fromUtf8(def->quoted) +
                                 QStringLiteral(".rowid ") + sql.mid(fromAt);
        const QByteArray text = keyedSql.toUtf8();
        sqlite3_stmt* k = nullptr;
        // The keyed query must prepare and add exactly one column, or the snapshot path is taken.
        if (sqlite3_prepare_v2(conn->handle(), text.constData(), int(text.size()), &k, nullptr) ==
                SQLITE_OK &&
            k && sqlite3_column_count(k) == columns + 1) {
            Statement keyQuery(conn.get(), k, nullptr);
            std::vector<qint64> keys;
            // Keys come from the added last column, in the query's own order.
            while (keyQuery.step())
                keys.push_back(keyQuery.int64(columns));
            return std::make_unique<KeySet>(conn, def->quoted, std::move(fields), std::move(keys));
        }
        sqlite3_finalize(k);
    }
    // A snapshot cannot be written, so none of its fields keeps a column.
    for (Field& f : fields)
        f.column.clear();
    std::vector<std::vector<QVariant>> rows;
    // The original statement runs once, and its rows are read into memory as they stand now.
    while (query.step()) {
        std::vector<QVariant> row(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i)
            row[size_t(i)] = readColumn(s, i, fields[size_t(i)].kind);
        rows.push_back(std::move(row));
    }
    return std::make_unique<SnapshotSet>(conn, std::move(fields), std::move(rows));
}

} // namespace

// ---- Recordset ----------------------------------------------------------------------------------

Recordset::Recordset(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Recordset::~Recordset() = default;

Recordset::Type Recordset::type() const {
    return d->type;
}

// The pending edit is dropped even when the set is empty and 3021 follows.
void Recordset::MoveFirst() {
    d->db();
    d->cancelEdit();
    if (!d->first()) noCurrentRecord();
    d->landed();
}

void Recordset::MoveLast() {
    d->db();
    d->cancelEdit();
    if (!d->last()) noCurrentRecord();
    d->landed();
}

void Recordset::MoveNext() {
    d->db();
    // Past the end, or after a failed FindFirst, MoveNext raises 3021. From a deleted row it goes
    // on to the following one.
    if (d->eof || d->where == Impl::Where::Nowhere) noCurrentRecord();
    d->cancelEdit();
    if (d->next()) {
        d->landed();
    } else {
        // Walking off the end sets EOF and leaves BOF as it was.
        d->where = Impl::Where::AfterLast;
        d->eof = true;
    }
}

bool Recordset::Eof() const {
    return d->eof;
}
bool Recordset::Bof() const {
    return d->bof;
}

long Recordset::RecordCount() const {
    d->db();
    return d->count();
}

void Recordset::FindFirst(const QString& criteria) {
    d->db();
    // The criterion is parsed before the pending edit is dropped, so a malformed criterion leaves
    // an AddNew or Edit in place.
    const Criterion c = parseCriteria(
        criteria, [this](const QString& name) { return d->fieldIndex(name); }, d->fields);
    d->cancelEdit();
    if (d->find(c)) {
        d->noMatch = false;
        d->landed();
    } else {
        d->noMatch = true;
        // After a failure there is no current record: field reads raise 3021, MoveNext refuses,
        // and BOF and EOF keep their values.
        d->where = Impl::Where::Nowhere;
    }
}

bool Recordset::NoMatch() const {
    return d->noMatch;
}

void Recordset::AddNew() {
    d->db();
    // A set without a base table raises 3027.
    if (d->table.isEmpty()) readOnlySet();
    d->cancelEdit();
    // AddNew needs no current row and does not move; the new row is written only by Update.
    d->mode = Impl::Mode::Add;
}

void Recordset::Edit() {
    d->db();
    if (d->table.isEmpty()) readOnlySet();
    d->requireCurrent();
    d->cancelEdit();
    d->mode = Impl::Mode::Edit;
}

void Recordset::Update() {
    d->db();
    if (d->mode == Impl::Mode::None) notEditing();
    // The INSERT lists the buffered columns in field order, with one placeholder each. A buffer
    // with no fields inserts a row of column defaults.
    if (d->mode == Impl::Mode::Add) {
        QByteArray cols;
        QByteArray marks;
        for (const auto& [i, v] : d->buffer) {
            if (!cols.isEmpty()) {
                cols += ", ";
                marks += ", ";
            }
            cols += d->fields[size_t(i)].column;
            marks += '?';
        }
        const QByteArray sql = cols.isEmpty()
                                   ? "INSERT INTO " + d->table + " DEFAULT VALUES"
                                   : "INSERT INTO " + d->table + " (" + cols + ") VALUES (" + marks + ")";
        qint64 rowid;
        {
            Statement s = d->conn->prepare(sql);
            int n = 0;
            for (const auto& [i, v] : d->buffer)
                s.bind(++n, v);
            s.step();
            // The position does not move to the new row. The set is only told its rowid, so it can
            // count the row and walk to it.
            rowid = sqlite3_last_insert_rowid(d->db());
        }
        d->cancelEdit();
        d->inserted(rowid);
        return;
    }
    // Editing a row deleted through this set raises 3167.
    if (d->where == Impl::Where::Deleted) recordDeleted();
    // An Edit with no field written runs no statement.
    if (!d->buffer.empty()) {
        QByteArray sets;
        for (const auto& [i, v] : d->buffer) {
            if (!sets.isEmpty()) sets += ", ";
            sets += d->fields[size_t(i)].column + " = ?";
        }
        Statement s = d->conn->prepare("UPDATE " + d->table + " SET " + sets + " WHERE rowid = ?");
        int n = 0;
        for (const auto& [i, v] : d->buffer)
            s.bind(++n, v);
        s.bind(++n, d->rowid());
        s.step();
        // No row changed means another writer deleted it. The error leaves Edit mode and the
        // buffer in place, because cancelEdit has not run yet.
        if (sqlite3_changes(d->db()) == 0) recordDeleted();
    }
    d->cancelEdit();
    d->updated();
}

// Drops the buffer without touching the file; without an AddNew or Edit it raises 3020.
void Recordset::CancelUpdate() {
    if (d->mode == Impl::Mode::None) notEditing();
    d->cancelEdit();
}

void Recordset::Delete() {
    d->db();
    if (d->table.isEmpty()) readOnlySet();
    d->requireCurrent();
    d->cancelEdit();
    {
        Statement s = d->conn->prepare("DELETE FROM " + d->table + " WHERE rowid = ?1");
        s.bind(1, d->rowid());
        // The statement is reset before sqlite3_changes is asked, which still reports this DELETE.
        s.step();
        if (sqlite3_changes(d->db()) == 0) recordDeleted();
    }
    d->deleted();
    // Until the next move, field reads and Edit raise 3167, and MoveNext continues from here.
    d->where = Impl::Where::Deleted;
}

// While adding or editing, a written field shows its buffered value as a read would show it. An
// unwritten field shows the column default while adding, or the current row's value while editing.
QVariant Recordset::field(const QString& name) const {
    d->db();
    const int i = d->requireField(name);
    if (d->mode != Impl::Mode::None) {
        if (const auto it = d->buffer.find(i); it != d->buffer.end())
            return presentStored(d->fields[size_t(i)].kind, it->second);
        if (d->mode == Impl::Mode::Add) return d->defaultValue(i);
    }
    d->requireCurrent();
    return d->value(i);
}

// Outside AddNew or Edit this raises 3020. A field with no base column raises 3164. Conversion
// errors are raised here, when the value is set, not at Update.
void Recordset::setField(const QString& name, const QVariant& value) {
    d->db();
    const int i = d->requireField(name);
    if (d->mode == Impl::Mode::None) notEditing();
    const Field& f = d->fields[size_t(i)];
    if (f.column.isEmpty()) fieldNotUpdatable();
    d->buffer[i] = toStored(f, value);
}

// ---- Database, DBEngine, DataControl ----------------------------------------------------------------

Database::Database(std::shared_ptr<Connection> connection) : conn_(std::move(connection)) {}

// A bare name opens table-type, and anything else opens as a dynaset.
std::shared_ptr<Recordset> Database::OpenRecordset(const QString& source) {
    return OpenRecordset(source, isBareName(source) ? Recordset::Type::Table : Recordset::Type::Dynaset);
}

// A bare name opened as a dynaset is a bounded TableSet. SQL asked for as a table raises 3219.
std::shared_ptr<Recordset> Database::OpenRecordset(const QString& source, Recordset::Type type) {
    if (!conn_) objectClosed();
    conn_->handle();
    std::unique_ptr<Recordset::Impl> impl;
    if (isBareName(source)) {
        const QString name = bareName(source);
        const Connection::Table* def = conn_->table(name);
        if (!def) tableNotFound(name);
        impl = std::make_unique<TableSet>(conn_, type, *def);
    } else {
        if (type == Recordset::Type::Table) invalidOperation();
        impl = openQuery(conn_, source);
    }
    impl->start();
    return std::make_shared<Recordset>(std::move(impl));
}

// The connection is shared with every recordset opened from it, so their later calls raise 3420
// through handle().
void Database::Close() {
    if (conn_) conn_->close();
    conn_.reset();
}

QString Database::Name() const {
    return conn_ ? conn_->path() : QString();
}

Database DBEngine::OpenDatabase(const QString& path) {
    return Database(std::make_shared<Connection>(nativePath(path)));
}

// The destination must not exist (3204) and its folder must exist (3044). The source is opened
// read-only, and VACUUM INTO writes a compacted copy. On failure a partial copy is removed.
void DBEngine::CompactDatabase(const QString& source, const QString& destination) {
    const QString from = nativePath(source);
    const QString to = nativePath(destination);
    if (QFileInfo::exists(to)) fail(3204, QStringLiteral("Database already exists."));
    const QFileInfo target(to);
    if (!target.absoluteDir().exists())
        fail(3044, QStringLiteral("'%1' isn't a valid path.").arg(target.absolutePath()));
    Connection conn(from, true);
    try {
        Statement vacuum = conn.prepare("VACUUM INTO ?1");
        vacuum.bind(1, QVariant(to));
        vacuum.step();
    } catch (...) {
        QFile::remove(to);
        throw;
    }
}

void DataControl::Refresh() {
    // The old recordset is released before the file is checked or opened again.
    rs_.reset();
    const QString path = nativePath(DatabaseName);
    // The file is opened again when it is another one now (a new name, or the file replaced on disk).
    if (!db_.conn_ || !db_.conn_->isOpen() || db_.conn_->path() != path || !db_.conn_->sameFile(path)) {
        // This control's hold on the old connection is released before the new one opens.
        db_ = Database();
        db_ = DBEngine::OpenDatabase(DatabaseName);
    }
    // A bare table name opens as a dynaset here too, so rows other connections add later stay out
    // until the next Refresh.
    rs_ = db_.OpenRecordset(RecordSource, Recordset::Type::Dynaset);
}

Recordset& DataControl::recordset() {
    // Before the first Refresh, any use raises 91.
    if (!rs_) fail(91, QStringLiteral("Object variable or With block variable not set"));
    return *rs_;
}

} // namespace platform::dao
