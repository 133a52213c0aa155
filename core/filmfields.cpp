/*
 * Fills the film boxes shared by two screens from a recordset's current row, and colours the
 * in/out box. ShowFilmFields reads each field by name and turns it into text through fieldText,
 * shortDate and formatCost. ColourInOut decides the colour from the box's current text, so it
 * reflects whatever ShowFilmFields last wrote there.
 */
#include "core/filmfields.h"

#include "core/formats.h"

using namespace platform;

namespace kobu {

void ShowFilmFields(const dao::Recordset& rs, const FilmBoxes& boxes) {
    auto field = [&rs](const char* name) { return rs.field(QString::fromLatin1(name)); };
    boxes.refNumber->setText(fieldText(field("REF_NUMBER")));
    boxes.purDate->setText(shortDate(field("PURCH_DATE")));
    boxes.cost->setText(formatCost(field("COST")));
    boxes.format->setText(fieldText(field("V_FORMAT")));
    boxes.filmType->setText(fieldText(field("F_TYPE")));
    const QVariant in = field("F_IO");
    boxes.inOut->setText(!in.isNull() && in.toBool() ? QStringLiteral("IN") : QStringLiteral("OUT"));
    boxes.filmName->setText(fieldText(field("F_NAME")));
    boxes.leadActor->setText(fieldText(field("LEAD_ACTOR")));
    boxes.supActor->setText(fieldText(field("SUP_ACTOR")));
}

void ColourInOut(TextBox* inOut) {
    constexpr ColorValue kLightRed = 0xC0C0FF;
    inOut->setBackColor(inOut->Text() == QLatin1String("OUT") ? kLightRed : vbTitleBarText);
}

} // namespace kobu
