// Column kinds, and values converted between what the program writes, what is stored and what a read gives.
#include "platform/dao/internal.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "platform/text.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace platform::dao {

// Tests run in this order and the first match wins: "DATETIME" is a Date, "BIGINT" an Integer and
// "DECIMAL(10,2)" a Currency. A null declaration, or one matching none of them such as "BLOB", is
// Any.
Kind kindOf(const char* declared) {
    if (!declared) return Kind::Any;
    const QByteArray d = QByteArray(declared).toUpper();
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

// The first parenthesised whole number gives the length: "VARCHAR(50)" gives 50. "DECIMAL(10,2)",
// "TEXT" and a null declaration give 0, which toStored reads as no limit.
int maxLengthOf(const char* declared) {
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const auto m = size.match(QString::fromUtf8(declared ? declared : ""));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Each inner double quote is doubled and the whole is wrapped in double quotes: my"col becomes
// "my""col".
QByteArray quoted(const QString& identifier) {
    QByteArray q = identifier.toUtf8();
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// Values as the engine stores them: Null, a whole number, a double or a text.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// YesNo gives a bool, so the stored -1 reads as true. Real and Currency give a double. Other kinds
// give an int when the value fits that range and a qlonglong otherwise, so 3000000000 stays a
// qlonglong.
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

// Only a YesNo column changes a stored double: 0.0 reads false and 0.5 reads true.
QVariant presentReal(Kind kind, double v) {
    return kind == Kind::YesNo ? QVariant(v != 0) : QVariant(v);
}

// A stored date: "yyyy-MM-dd" reads as a date, with a time as a date and time; anything else as text.
QVariant presentText(Kind kind, QString&& text) {
    // A YesNo text is read by yesNoFromText, and one it cannot read gives Null rather than the
    // text.
    if (kind == Kind::YesNo) {
        const std::optional<bool> yes = yesNoFromText(text);
        return yes ? QVariant(*yes) : QVariant();
    }
    if (kind == Kind::Date) {
        // Exactly 10 characters is tried as a bare day. From 16 characters on, the text is tried
        // as a date and time, with the blank that storedDate writes at index 10 turned into 'T'
        // for ISO parsing. Lengths 11 to 15, or a failed parse, fall through to plain text.
        if (text.size() == 10) {
            const QDate d = QDate::fromString(text, kDateFormat);
            if (d.isValid()) return d;
        } else if (text.size() >= 16) {
            QString iso = text;
            if (iso[10] == u' ') iso[10] = u'T';
            const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
            if (dt.isValid()) return dt;
        }
    }
    return QVariant(std::move(text));
}

// The value's stored type chooses the branch, not the column's kind; the kind then shapes the
// result. The default branch returns a blob's raw bytes.
QVariant readColumn(sqlite3_stmt* s, int col, Kind kind) {
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return presentInteger(kind, sqlite3_column_int64(s, col));
    case SQLITE_FLOAT:
        return presentReal(kind, sqlite3_column_double(s, col));
    case SQLITE_TEXT: {
        // The text pointer is fetched before its byte count, so the count matches that text;
        // passing the count also keeps any embedded NUL.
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
    // Mirrors readColumn for a value held in memory, so a value just converted by toStored reads
    // as it would from the file. Types other than these four, such as a QByteArray, come back
    // unchanged.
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

// Bool is not a number type here, so numberFrom and toStored test for it first.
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

bool isWholeType(int typeId) {
    return isNumberType(typeId) && typeId != QMetaType::Double && typeId != QMetaType::Float;
}

std::optional<double> numberFromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    double v = 0;
    // The parts readDecimal gives are rebuilt as "whole.fraction0"; the appended '0' keeps the
    // text valid when the fraction is empty, so "12" becomes "12.0".
    if (const std::optional<DecimalDigits> d = readDecimal(t)) {
        v = (d->whole + u'.' + d->fraction + u'0').toDouble(&ok);
        if (d->negative) v = -v;
    }
    // When readDecimal finds nothing, or its rebuild fails to parse, the C locale reads the
    // trimmed text. Infinite and NaN results are refused below.
    if (!ok) v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> storedNumberFromText(const QString& text) {
    QString t;
    // Every decimal digit of any script becomes its ASCII digit and U+2212 becomes '-'. The C
    // locale then reads the result with group separators refused, so "1,000" fails.
    for (const char32_t c : withoutDirectionMarks(text).trimmed().toUcs4()) {
        const int digit = QChar::category(c) == QChar::Number_DecimalDigit ? QChar::digitValue(c) : -1;
        if (digit >= 0)
            t += QChar(u'0' + digit);
        else if (c == U'\u2212')
            t += u'-';
        else
            t += QString::fromUcs4(&c, 1);
    }
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = plain.toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<bool> yesNoFromText(const QString& text) {
    const QString t = text.trimmed();
    auto isOneOf = [&t](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&t](const char* w) { return t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; });
    };
    // Words match whole and ignore case. Other text falls to a stored number, so "0" and "0.0" are
    // false, "-1" is true and "maybe" gives nullopt.
    if (isOneOf({"true", "yes", "on", "in"})) return true;
    if (isOneOf({"false", "no", "off", "out"})) return false;
    if (const std::optional<double> n = storedNumberFromText(t)) return *n != 0;
    return std::nullopt;
}

double numberFrom(const QVariant& v) {
    // A bool becomes -1 or 0 and number types convert directly. A QString goes through
    // numberFromText; anything else, or unreadable text, raises the conversion error.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    if (isNumberType(v.typeId())) return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        if (const auto n = numberFromText(v.toString())) return *n;
    }
    conversionError();
}

QString storedDate(const QDate& day, const QTime& time) {
    if (!day.isValid() || !time.isValid()) conversionError();
    // Midnight leaves the time out: 2002-08-31 at 00:00 stores "2002-08-31", and at 14:05 it
    // stores "2002-08-31 14:05:00". presentText reads these back as a date and as a date and time.
    return time == QTime(0, 0) ? day.toString(kDateFormat)
                               : day.toString(kDateFormat) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

QString storedDate(const QDateTime& dt) {
    if (!dt.isValid()) conversionError();
    return storedDate(dt.date(), dt.time());
}

// A value written to a field, converted to the column's kind. The conversions that cannot be made raise
// the engine's conversion error, so nothing unconvertible is stored.
QVariant toStored(const Field& f, const QVariant& v) {
    // Null or invalid input stores Null whatever the column's kind.
    if (!v.isValid() || v.isNull()) return {};
    const int type = v.typeId();
    switch (f.kind) {
    case Kind::Text: {
        const QString s = type == QMetaType::Bool
                              ? (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                          : type == QMetaType::QDate ? v.toDate().toString(kDateFormat)
                                                     : v.toString();
        // The limit counts characters as characterCount gives them; with maxLength 0 any length
        // passes.
        if (f.maxLength > 0 && characterCount(s) > f.maxLength) fieldTooSmall();
        return s;
    }
    case Kind::Integer: {
        // Whole numbers are stored exactly but must fit the int range: 3000000000 overflows.
        if (isWholeType(type)) {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                fieldOverflow();
            return n;
        }
        // Integer text such as " 42 " is read exactly. Text like "2.5" falls through to numberFrom
        // and the rounding below.
        if (type == QMetaType::QString) {
            bool ok = false;
            const qlonglong n = v.toString().trimmed().toLongLong(&ok);
            if (ok) {
                if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                    fieldOverflow();
                return n;
            }
        }
        // Text "2.5" stores 2 and "3.5" stores 4; a bool reaches this line as -1 or 0.
        const double d = std::nearbyint(numberFrom(v)); // half to even, as the engine rounds
        if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) fieldOverflow();
        return qlonglong(d);
    }
    case Kind::Real:
        return numberFrom(v);
    case Kind::Currency: {
        const double d = numberFrom(v);
        // Values past the bound overflow. The rest round to four decimal places, so 1.23456 stores
        // 1.2346.
        if (std::fabs(d) > 922337203685477.0) fieldOverflow();
        return std::round(d * 10000.0) / 10000.0;
    }
    case Kind::YesNo: {
        // Text must read as a yes/no word or a number, or the conversion error is raised here.
        // Other values store -1 for anything non-zero and 0 for zero.
        if (type == QMetaType::QString) {
            if (const std::optional<bool> yes = yesNoFromText(v.toString())) return qlonglong(*yes ? -1 : 0);
            conversionError();
        }
        return qlonglong(numberFrom(v) != 0 ? -1 : 0);
    }
    case Kind::Date: {
        // The day as it is, never a local midnight (which some zones skip on some days).
        if (type == QMetaType::QDate) return storedDate(v.toDate(), QTime(0, 0));
        // A QDateTime keeps the date and time it holds; an invalid one raises the conversion
        // error.
        if (type == QMetaType::QDateTime) return storedDate(v.toDateTime());
        if (type == QMetaType::QString) {
            // what the boxes show, the region's forms, or ISO
            if (const auto read = parseDateText(v.toString())) return storedDate(read->day, read->time);
        }
        conversionError();
    }
    case Kind::Any:
        break;
    }
    // A column of no known kind keeps the value's own type, mapped to the engine's: bool as -1 or
    // 0, whole numbers as qlonglong, other numbers as double, dates as text, bytes unchanged, and
    // anything else as its text.
    if (type == QMetaType::Bool) return qlonglong(v.toBool() ? -1 : 0);
    if (isWholeType(type)) return v.toLongLong();
    if (isNumberType(type)) return v.toDouble();
    if (type == QMetaType::QDate) return v.toDate().toString(kDateFormat);
    if (type == QMetaType::QDateTime) return storedDate(v.toDateTime());
    if (type == QMetaType::QByteArray) return v;
    return v.toString();
}

} // namespace platform::dao
