// Numbers as people write them in a region, read and grouped in one place: shared by the database engine
// (a text written to a number field) and the screens (the cost box, its key filter and its display).
//
// The locale argument defaults to QLocale(), the region the program runs in.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

// A number as written, exactly: its sign and its whole and fraction digits (ASCII, no separators).
struct DecimalDigits {
    bool negative = false;
    QString whole;    // may be empty (".5")
    QString fraction; // may be empty
};

// The value of a digit as the region writes it: an ASCII digit, or one of the region's own digits
// ("۱" in fa_IR, "١" in ar_EG, "১" in bn_BD, "१" in mr_IN, "၁" in my_MM); -1 for any other character.
int digitValue(char32_t c, const QLocale& locale = QLocale());
// The text with the region's own digits written as ASCII ones; every other character as it stands.
QString withAsciiDigits(QStringView text, const QLocale& locale = QLocale());

// Reads a number typed or pasted. Blanks around it and direction marks (platform/text.h) are no part of
// it; a leading "-" (or "−") makes it negative; digits may be ASCII or the region's own. Two forms:
//  - the region's: its decimal point, and its group separator only between groups where the region puts
//    them ("1,234,567.89" in en_US, "12,34,567.89" in hi_IN, "1.234.567,89" in de_DE);
//  - the plain one: "." as decimal point and "," between groups of three, each only where the region does
//    not give that character another part ("12.50" is read in fr_FR and fa_IR, not in de_DE, where "." is
//    the group separator; "1,234,567.89" is not read in hi_IN, where "," groups otherwise).
// A grouped whole part begins with a digit other than 0 ("0,500" and "00,001" are no numbers). Nothing
// when the text is neither.
std::optional<DecimalDigits> readDecimal(QStringView text, const QLocale& locale = QLocale());

// ASCII whole digits with the region's group separator where the region puts one: "1,234,567" in en_US,
// "12,34,567" in hi_IN, "1234" (no group below five digits) in es_ES and pl_PL; none in a region that
// does not group.
QString groupedDigits(const QString& wholeDigits, const QLocale& locale = QLocale());

} // namespace platform
