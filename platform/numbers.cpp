/*
 * Reads and groups decimal numbers as a locale writes them. `groupingOf` learns where a locale
 * puts group separators by formatting a long run of ones and measuring the groups. `readForm`
 * checks a text against one decimal point, one separator and one such grouping. `readDecimal`
 * strips direction marks, blanks and the sign, turns the region's digits to ASCII, then tries the
 * region's form and then the plain one. `groupedDigits` inserts separators from the same grouping.
 */
#include "platform/numbers.h"

#include "platform/text.h"

#include <QStringList>
#include <algorithm>

namespace platform {

namespace {

// Where a region puts its group separators, counted from the decimal point: `least` digits, then
// `higher` digits again and again; only in numbers of at least `least + minimum` whole digits.
struct Grouping {
    int least = 0; // 0: the region does not group
    int higher = 0;
    int minimum = 1;
};

// Read off the region's own way of writing whole numbers.
Grouping groupingOf(const QLocale& region) {
    QLocale l = region;
    // Cleared options, so that the sample numbers below are formatted with their group separators.
    l.setNumberOptions({});
    const QString separator = l.groupSeparator();
    Grouping g;
    if (separator.isEmpty()) return g;
    // A 19-digit sample: en_US gives groups of 1,3,…,3, so least = higher = 3; hi_IN ends
    // …,11,111, so least 3, higher 2.
    const QStringList groups = l.toString(qlonglong(1111111111111111111LL)).split(separator);
    if (groups.size() < 2) return g;
    g.least = int(characterCount(groups.last()));
    g.higher = groups.size() >= 3 ? int(characterCount(groups.at(groups.size() - 2))) : g.least;
    // Tries whole numbers of least+1 up to least+4 digits until one is grouped. For es_ES, 1000
    // has no separator and 10000 does, so minimum = 2. If none is grouped, minimum stays 1.
    for (int extra = 1; extra <= 4; ++extra) {
        qlonglong n = 1;
        for (int i = 1; i < g.least + extra; ++i) n *= 10;
        if (l.toString(n).contains(separator)) {
            g.minimum = extra;
            break;
        }
    }
    return g;
}

bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The number written with this decimal point (none: a whole number) and this group separator (none:
// no groups) at the places `grouping` gives.
std::optional<DecimalDigits> readForm(QStringView text, const QString& point, const QString& group,
                                      const Grouping& grouping) {
    // A point equal to the separator could not tell the two apart.
    if (!point.isEmpty() && point == group) return std::nullopt;
    const qsizetype at = point.isEmpty() ? -1 : text.indexOf(point);
    const QStringView whole = at < 0 ? text : text.left(at);
    const QStringView fraction = at < 0 ? QStringView() : text.mid(at + point.size());
    // Rejects a text with no digits at all, such as "." alone.
    if (!allDigits(fraction) || whole.size() + fraction.size() == 0) return std::nullopt;
    DecimalDigits d;
    if (!group.isEmpty() && whole.contains(group)) {
        if (grouping.least == 0) return std::nullopt;
        const QList<QStringView> groups = whole.split(group);
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const QStringView g = groups.at(i);
            // The first group has 1 to `higher` digits, the last exactly `least` and the middle
            // ones exactly `higher`; -1 never matches. For hi_IN "12,34,567": 2≤2, 2, 3.
            const qsizetype size = i == 0 ? (g.isEmpty() || g.size() > grouping.higher ? -1 : g.size())
                                   : i == groups.size() - 1 ? grouping.least
                                                            : grouping.higher;
            if (!allDigits(g) || g.size() != size) return std::nullopt;
        }
        if (groups.first().startsWith(u'0')) return std::nullopt; // no leading zero group
        for (const QStringView g : groups) d.whole += g;
    } else {
        if (!allDigits(whole)) return std::nullopt;
        d.whole = whole.toString();
    }
    d.fraction = fraction.toString();
    return d;
}

} // namespace

int digitValue(char32_t c, const QLocale& locale) {
    if (c >= U'0' && c <= U'9') return int(c - U'0');
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    // Without a non-ASCII zero, no other character counts as a digit.
    if (zero.isEmpty() || zero.first() == U'0') return -1;
    return c >= zero.first() && c <= zero.first() + 9 ? int(c - zero.first()) : -1;
}

QString withAsciiDigits(QStringView text, const QLocale& locale) {
    QString ascii;
    ascii.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        // Characters below 0x80 are kept as they stand, so ASCII digits pass unchanged.
        const int v = c >= 0x80 ? digitValue(c, locale) : -1;
        if (v >= 0)
            ascii += QChar(u'0' + v);
        else
            ascii += QString::fromUcs4(&c, 1);
    }
    return ascii;
}

std::optional<DecimalDigits> readDecimal(QStringView text, const QLocale& locale) {
    QString t = withoutDirectionMarks(text).trimmed();
    // A leading "+" is not taken off, and it then fails the digit checks.
    const bool negative = t.startsWith(u'-') || t.startsWith(u'\u2212');
    if (negative) t.remove(0, 1);
    const QString ascii = withAsciiDigits(t, locale);
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    std::optional<DecimalDigits> d = readForm(ascii, point, group, groupingOf(locale));
    if (!d) {
        // The plain form, where its characters mean nothing else in the region.
        const QString plainPoint = group == u"." ? QString() : QStringLiteral(".");
        const QString plainGroup = point == u"," || group == u"," ? QString() : QStringLiteral(",");
        d = readForm(ascii, plainPoint, plainGroup, Grouping{3, 3, 1});
    }
    if (d) d->negative = negative;
    return d;
}

QString groupedDigits(const QString& wholeDigits, const QLocale& locale) {
    const Grouping g = groupingOf(locale);
    if (g.least == 0 || wholeDigits.size() < g.least + g.minimum) return wholeDigits;
    const QString separator = locale.groupSeparator();
    QString grouped = wholeDigits;
    // Inserts from the right, so positions further left stay valid. For "1234567" in en_US: at 4,
    // then at 1, giving "1,234,567".
    for (qsizetype at = grouped.size() - g.least; at > 0; at -= g.higher) grouped.insert(at, separator);
    return grouped;
}

} // namespace platform
