#include "platform/dates.h"

#include "platform/numbers.h"
#include "platform/text.h"

#include <QStringList>

namespace platform {

namespace {

const QString kIsoDate = QStringLiteral("yyyy-MM-dd");

// The region's short form with its year widened to four digits.
QString withFullYear(QString format) {
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// Day, month and year as numbers only: no month or weekday names.
bool isNumericForm(const QString& format) {
    return format.contains(u'd') && format.contains(u'M') && format.contains(QLatin1String("yy")) &&
           !format.contains(QLatin1String("MMM")) && !format.contains(QLatin1String("ddd"));
}

// The same form with day and month in their one-digit form ("dd" as "d", "MM" as "M"): it reads both
// "01/02/2002" and "1/2/2002".
QString withShortFields(QString format) {
    format.replace(QLatin1String("dd"), QLatin1String("d"));
    format.replace(QLatin1String("MM"), QLatin1String("M"));
    return format;
}

} // namespace

QString shortDateFormat(const QLocale& locale) {
    const QString format = withFullYear(locale.dateFormat(QLocale::ShortFormat));
    return isNumericForm(format) ? format : kIsoDate;
}

QString shortDateText(const QDate& date, const QLocale& locale) {
    if (!date.isValid()) return QString();
    return locale.toString(date, shortDateFormat(locale));
}

std::optional<QDateTime> parseDateText(const QString& text, const QLocale& locale) {
    // Direction marks (which the right-to-left regions put into their forms) are no part of a date.
    const QString t = withoutDirectionMarks(text).trimmed();
    if (t.isEmpty()) return std::nullopt;
    for (const QString& format :
         {kIsoDate, QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
          QStringLiteral("yyyy-MM-ddTHH:mm"), QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime dt = QDateTime::fromString(t, format);
        if (dt.isValid()) return dt;
    }
    const QString shown = shortDateFormat(locale);
    const QString regional = locale.dateFormat(QLocale::ShortFormat);
    QStringList formats = {shown,    withShortFields(shown),    withFullYear(regional),
                           regional, withShortFields(regional), locale.dateFormat(QLocale::LongFormat)};
    for (QString& format : formats) format = withoutDirectionMarks(format);
    formats.removeDuplicates();
    // The region's own digits are read as typed, and else as ASCII ones: the toolkit reads none beyond
    // U+FFFF (Adlam, Chakma), not even those it writes.
    QStringList texts = {t, withAsciiDigits(t, locale)};
    texts.removeDuplicates();
    for (const QString& text : texts)
        for (const QString& format : formats) {
            QDate d = locale.toDate(text, format);
            if (!d.isValid()) continue;
            // A two-digit year: 30 to 99 are 1930 to 1999, 00 to 29 are 2000 to 2029.
            if (!format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")) &&
                d.year() < 1930)
                d = d.addYears(100);
            return QDateTime(d, QTime(0, 0));
        }
    return std::nullopt;
}

} // namespace platform
