// How stored values are shown in the boxes, and how names are quoted in a search criterion.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace kobu {

// A field as text; Null is the empty text.
QString fieldText(const QVariant& value);
// A date in the region's numeric short form with a four-digit year (platform::shortDateText; a date
// typed in a box is read back with platform::parseDateText); Null is the empty text.
QString shortDate(const QVariant& value);
// A date in the region's long date form; Null is the empty text.
QString longDate(const QVariant& value);
// Today's date as the boxes show it.
QString todayText();
// A cost with the format "##,##0.00": two decimals, the whole part grouped where the region groups
// (platform::groupedDigits: "1,234,567.89", "12,34,567.89" in hi_IN), with the region's (QLocale()) group
// separator and decimal point, ASCII digits and a leading "-" when negative. The amount is rounded half
// away from zero from its shortest decimal form, so every stored number shows in full, however large (no
// overflow). Null shows as 0.00; a text that reads as a plain number shows formatted; any other text, and
// a number that is not finite, shows as it stands.
QString formatCost(const QVariant& value);
// The amount a cost text states, rounded to two decimals as formatCost shows it; none when the text is no
// number (as platform::readDecimal reads a number typed in the region: its digits or ASCII ones, its
// grouping, or the plain form where that does not clash), when the amount is beyond what the cost field
// holds (922,337,203,685,477 either side of 0), or when it cannot be kept to the cent (a stored amount
// would show other cents: "922,337,203,685,476.99"). So every text formatCost gives for a number in that
// range reads back as the number it shows.
std::optional<double> costFromText(const QString& text);
// The text without leading and trailing blanks (other white space stays).
QString trimBlanks(const QString& text);
// "FIELD = '" & the name with every apostrophe doubled & "'" (and a blank after it when asked).
QString nameCriterion(const QString& field, const QString& name, bool trailingBlank = false);

} // namespace kobu
