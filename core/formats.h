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
// A cost with the format "##,##0.00": thousands grouped by three, two decimals, with the region's
// (QLocale()) group separator and decimal point, ASCII digits and a leading "-" when negative. The amount
// is rounded half away from zero from its shortest decimal form, so every stored number shows in full,
// however large (no overflow). Null shows as 0.00; a text that reads as a plain number shows formatted;
// any other text, and a number that is not finite, shows as it stands.
QString formatCost(const QVariant& value);
// The amount a cost text states, rounded to two decimals as formatCost shows it; none when the text is no
// number the cost field holds (at most 922,337,203,685,477 either side of 0). Read in the region's form
// first (its decimal point, its group separator between groups of three), then in the plain form ("."
// and ","); ASCII digits, blanks around the text ignored, an optional leading "-". So every text
// formatCost gives for a number in that range reads back as the number it shows.
std::optional<double> costFromText(const QString& text);
// The text without leading and trailing blanks (other white space stays).
QString trimBlanks(const QString& text);
// "FIELD = '" & the name with every apostrophe doubled & "'" (and a blank after it when asked).
QString nameCriterion(const QString& field, const QString& name, bool trailingBlank = false);

} // namespace kobu
