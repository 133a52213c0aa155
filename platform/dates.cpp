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

namespace {

std::optional<QDateTime> testClock;

} // namespace

QDate today() { return testClock ? testClock->toLocalTime().date() : QDate::currentDate(); }

void setClockForTesting(const std::optional<QDateTime>& instant) { testClock = instant; }

std::optional<DateAndTime> parseDateText(const QString& text, const QLocale& locale) {
    // Direction marks (which the right-to-left regions put into their forms) are no part of a date.
    const QString t = withoutDirectionMarks(text).trimmed();
    if (t.isEmpty()) return std::nullopt;
    // ISO: the day, alone or followed by a time after a blank or a 'T', each read on its own (no local
    // date and time is built).
    const QDate isoDay = QDate::fromString(t, kIsoDate);
    if (isoDay.isValid()) return DateAndTime{isoDay};
    for (const QChar separator : {u' ', u'T'}) {
        const qsizetype at = t.indexOf(separator);
        const QDate day = at > 0 ? QDate::fromString(t.left(at), kIsoDate) : QDate();
        if (!day.isValid()) continue;
        for (const QString& format : {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
            const QTime time = QTime::fromString(t.mid(at + 1), format);
            if (time.isValid()) return DateAndTime{day, time};
        }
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
            return DateAndTime{d};
        }
    return std::nullopt;
}

bool isLaterThanToday(const DateAndTime& date) {
    const QDate now = today();
    return date.day > now || (date.day == now && date.time > QTime(0, 0));
}

} // namespace platform
