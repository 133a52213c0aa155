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

bool allDigits(QStringView text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The digits of an amount written with this decimal point and group separator: groups of three after the
// first (which holds one to three digits), or no grouping at all; at least one digit.
std::optional<Digits> readAmount(QStringView text, const QString& point, const QString& group) {
    if (point.isEmpty() || point == group) return std::nullopt;
    const qsizetype at = text.indexOf(point);
    const QStringView whole = at < 0 ? text : text.left(at);
    const QStringView fraction = at < 0 ? QStringView() : text.mid(at + point.size());
    if (!allDigits(fraction) || whole.size() + fraction.size() == 0) return std::nullopt;
    Digits d;
    const QList<QStringView> groups = group.isEmpty() ? QList<QStringView>{whole} : whole.split(group);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView g = groups.at(i);
        if (!allDigits(g)) return std::nullopt;
        if (groups.size() > 1 && (i == 0 ? g.isEmpty() || g.size() > 3 : g.size() != 3)) return std::nullopt;
        d.whole += g;
    }
    if (d.whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    d.fraction = fraction.toString();
    return d;
}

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
    const Digits d = roundedToCents(digitsOf(amount));
    const QLocale region;
    QString whole = d.whole;
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, region.groupSeparator());
    const bool zero = d.whole == u"0" && d.fraction == u"00";
    return (d.negative && !zero ? QStringLiteral("-") : QString()) + whole + region.decimalPoint() + d.fraction;
}

std::optional<double> costFromText(const QString& text) {
    QStringView t = QStringView(text).trimmed();
    const bool negative = t.startsWith(u'-');
    if (negative) t = t.mid(1);
    const QLocale region;
    std::optional<Digits> d = readAmount(t, region.decimalPoint(), region.groupSeparator());
    if (!d) d = readAmount(t, QStringLiteral("."), QStringLiteral(","));
    if (!d) return std::nullopt;
    const Digits cents = roundedToCents(*d);
    bool ok = false;
    const double amount = (cents.whole + u'.' + cents.fraction).toDouble(&ok);
    // The currency field holds at most 922,337,203,685,477.5807.
    if (!ok || amount > 922337203685477.0) return std::nullopt;
    return negative && amount != 0 ? -amount : amount;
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
