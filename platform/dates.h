// Dates as the program shows them and reads them back: one formatter and one parser, shared by the
// database engine (a text written to a date field) and the screens (the boxes and their date checks).
//
// The locale argument defaults to QLocale(), the region the program runs in.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace platform {

// The region's numeric short date form with a four-digit year, as a QDate format: "dd/MM/yyyy" in
// en_GB, "M/d/yyyy" in en_US, "dd.MM.yyyy" in de_DE. A region whose short form is not numeric (the
// C/POSIX locale gives "d MMM yyyy") has "yyyy-MM-dd".
QString shortDateFormat(const QLocale& locale = QLocale());

// A date in shortDateFormat(locale): "31/08/2002", "8/31/2002", "31.08.2002", "2002-08-31" (C).
// An invalid date gives the empty text.
QString shortDateText(const QDate& date, const QLocale& locale = QLocale());

// Today's date: the day the local clock shows. Every "today" of the program (the boxes' default, the
// check "not later than today", the lending date, the reports' headers) comes from here.
QDate today();
// Makes the clock stand at that instant (UTC or any zone), for tests; today() is then the instant's day
// in the local time zone. No instant: the real clock again.
void setClockForTesting(const std::optional<QDateTime>& instant);

// A date as read from a text: its day, and the time of day the text names after it (00:00 when it
// names none). The two stay apart: in a zone where daylight saving starts at midnight (Cairo, Santiago,
// Havana, Beirut), that day's local midnight does not exist, and a local date and time built from
// them would be invalid or shifted.
struct DateAndTime {
    QDate day;
    QTime time{0, 0};
    bool operator==(const DateAndTime&) const = default;
};

// Reads a date typed in a box or shown by one. Accepted, after trimming white space and leaving out
// direction marks (ar_EG shows its dates with a right-to-left mark after the day and after the month;
// "1/3/1996" and "١/٣/١٩٩٦" typed there read as the same day), in ASCII digits or the region's own:
//  - the form shortDateText gives (day and month with or without a leading zero);
//  - the region's own short form, with a two-digit year taken in the window 1930-2029;
//  - the region's long form;
//  - ISO "yyyy-MM-dd", also followed by a time "HH:mm" or "HH:mm:ss" (after a blank or a 'T').
// Strict: only real dates pass ("31/02/2002", "2002-02-30", "abc" and "" give nullopt).
std::optional<DateAndTime> parseDateText(const QString& text, const QLocale& locale = QLocale());

// Whether a date read from a text lies after the start of today(): a later day, or today with a time
// after 00:00.
bool isLaterThanToday(const DateAndTime& date);

} // namespace platform
