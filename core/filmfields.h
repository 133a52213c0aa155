// The film's catalogue boxes that the Film Reference and Video Maintenance screens both show: the nine
// fields of a FILMREF row as text, and the in/out box's colour rule.
#pragma once

#include "platform/controls.h"
#include "platform/dao.h"

namespace kobu {

struct FilmBoxes {
    platform::TextBox *refNumber, *purDate, *cost, *format, *filmType, *inOut, *filmName, *leadActor, *supActor;
};

// Fills the boxes from the current row in the order reference number, purchase date, cost, format,
// genre, in/out, film name, leading and supporting actor: "IN" when F_IO is True, "OUT" when it is False
// or Null; a Null text shows empty.
void ShowFilmFields(const platform::dao::Recordset& rs, const FilmBoxes& boxes);

// The in/out box turns light red for "OUT" and takes the title-bar text colour for any other text.
void ColourInOut(platform::TextBox* inOut);

} // namespace kobu
