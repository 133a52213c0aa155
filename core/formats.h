// How stored values are shown in the boxes, and how names are quoted in a search criterion.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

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
// A number with the format "##,##0.00": thousands grouped, two decimals, with the region's separators.
QString formatCost(const QVariant& value);
// The text without leading and trailing blanks (other white space stays).
QString trimBlanks(const QString& text);
// "FIELD = '" & the name with every apostrophe doubled & "'" (and a blank after it when asked).
QString nameCriterion(const QString& field, const QString& name, bool trailingBlank = false);

} // namespace kobu
