// The criteria of FindFirst, parsed and never pasted into SQL.
#include "platform/dao/internal.h"
#include "platform/text.h"

namespace platform::dao {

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
        if (!point) {
            const qlonglong whole = number.toLongLong(&ok);
            if (ok) c.value = whole;
        }
        if (!ok) c.value = number.toDouble();
    }
    skipBlanks();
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
        criteriaMismatch();
    case Kind::Any:
        break;
    }
    return c;
}

// The SQL test of a criterion on a column, its value bound as ?1.
QByteArray criterionSql(const Field& f, const Criterion& c) {
    if (c.text) return QByteArray(kSameText) + '(' + f.column + ", ?1)";
    // A yes/no as a read gives it (one stored as text included).
    if (f.kind == Kind::YesNo) return QByteArray(kYesNo) + '(' + f.column + ") = ?1";
    return f.column + " = ?1";
}

// The same test on a value already read.
bool criterionHolds(const QVariant& v, const Criterion& c) {
    if (!v.isValid() || v.isNull()) return false;
    if (c.text) {
        return v.typeId() == QMetaType::QString && sameCaseBlind(v.toString(), c.value.toString());
    }
    if (v.typeId() == QMetaType::Bool) return (v.toBool() ? -1.0 : 0.0) == c.value.toDouble();
    return isNumberType(v.typeId()) && v.toDouble() == c.value.toDouble();
}

} // namespace platform::dao
