#include "core/formats.h"
#include "platform/dates.h"
#include "platform/numbers.h"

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

QString todayText() { return shortDate(platform::today()); }

namespace {

// An amount as decimal digits: its whole part and its fraction, without sign or separators.
struct Digits {
    bool negative = false;
    QString whole, fraction;
};

// The amount rounded half away from zero to two decimals ("0" when the whole part is empty).
Digits roundedToCents(Digits d) {
    if (d.whole.isEmpty()) d.whole = QStringLiteral("0");
    const bool up = d.fraction.size() > 2 && d.fraction.at(2) >= u'5';
    d.fraction = d.fraction.left(2).leftJustified(2, u'0');
    if (up) {
        QString all = d.whole + d.fraction;
        qsizetype i = all.size() - 1;
        for (; i >= 0 && all.at(i) == u'9'; --i) all[i] = u'0';
        if (i >= 0)
            all[i] = QChar(all.at(i).unicode() + 1);
        else
            all.prepend(u'1');
        d.whole = all.left(all.size() - 2);
        d.fraction = all.right(2);
    }
    while (d.whole.size() > 1 && d.whole.at(0) == u'0') d.whole.remove(0, 1);
    return d;
}

// A finite number's shortest decimal form, as digits.
Digits digitsOf(double amount) {
    const QString plain = QString::number(std::fabs(amount), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = plain.indexOf(u'.');
    return Digits{amount < 0, point < 0 ? plain : plain.left(point), point < 0 ? QString() : plain.mid(point + 1)};
}

// The digits formatCost shows for an amount.
Digits shownDigits(double amount) { return roundedToCents(digitsOf(amount)); }

} // namespace

QString formatCost(const QVariant& value) {
    double amount = 0.0;
    if (value.typeId() == QMetaType::QString) {
        bool number = false;
        amount = value.toString().trimmed().toDouble(&number);
        if (!number) return value.toString();
    } else if (!value.isNull()) {
        amount = value.toDouble();
    }
    if (!std::isfinite(amount)) return fieldText(value);
    const Digits d = shownDigits(amount);
    const QLocale region;
    const bool zero = d.whole == u"0" && d.fraction == u"00";
    return (d.negative && !zero ? QStringLiteral("-") : QString()) + platform::groupedDigits(d.whole, region) +
           region.decimalPoint() + d.fraction;
}

std::optional<double> costFromText(const QString& text) {
    const std::optional<platform::DecimalDigits> read = platform::readDecimal(text);
    if (!read) return std::nullopt;
    const Digits cents = roundedToCents(Digits{false, read->whole, read->fraction});
    bool ok = false;
    const double amount = (cents.whole + u'.' + cents.fraction).toDouble(&ok);
    // The currency field holds at most 922,337,203,685,477.5807; and the amount must be kept to the cent,
    // shown again as it was written (a double holds cents only up to some 2^53 hundredths).
    if (!ok || amount > 922337203685477.0) return std::nullopt;
    const Digits kept = shownDigits(amount);
    if (kept.whole != cents.whole || kept.fraction != cents.fraction) return std::nullopt;
    return read->negative && amount != 0 ? -amount : amount;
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
