#include "core/formats.h"
#include "platform/dates.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace kobu {

QString fieldText(const QVariant& value) {
    if (value.isNull()) return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: return shortDate(value);
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        // Whole numbers show without decimals; others with as many digits as they need.
        const double d = value.toDouble();
        return d == std::floor(d) && std::fabs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    default: return value.toString();
    }
}

namespace {

// A stored date field as text in a form of the region: Null is the empty text, a value that holds no
// date shows as it is.
QString dateText(const QVariant& value, QString (*form)(const QDate&)) {
    if (value.isNull()) return QString();
    QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    if (!date.isValid()) date = QDate::fromString(value.toString().left(10), Qt::ISODate);
    if (!date.isValid()) return value.toString();
    return form(date);
}

} // namespace

QString shortDate(const QVariant& value) {
    return dateText(value, [](const QDate& date) { return platform::shortDateText(date); });
}

QString longDate(const QVariant& value) {
    return dateText(value, [](const QDate& date) { return QLocale::system().toString(date, QLocale::LongFormat); });
}

QString todayText() { return shortDate(QDate::currentDate()); }

QString formatCost(const QVariant& value) {
    const double amount = value.isNull() ? 0.0 : value.toDouble();
    const bool negative = amount < 0;
    const qint64 cents = qint64(std::llround(std::fabs(amount) * 100.0));
    // The region's separators; the C locale's are "," and ".".
    const QLocale locale = QLocale::system();
    QString whole = QString::number(cents / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, locale.groupSeparator());
    return (negative ? QStringLiteral("-") : QString()) + whole + locale.decimalPoint() +
           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] == u' ') ++first;
    while (last > first && text[last - 1] == u' ') --last;
    return text.mid(first, last - first);
}

QString nameCriterion(const QString& field, const QString& name, bool trailingBlank) {
    QString quoted = name;
    quoted.replace(u'\'', QStringLiteral("''"));
    return field + QStringLiteral(" = '") + quoted + (trailingBlank ? QStringLiteral("' ") : QStringLiteral("'"));
}

} // namespace kobu
