// The program's pictures, drawn in code: the logo banner shown at the top of several windows and the
// small picture of the About box.
#pragma once

#include "platform/controls.h"

#include <QPixmap>
#include <QSize>

namespace kobu {

// The banner: the program's name on a blue-to-teal gradient between two rows of film sprocket holes,
// drawn at the given pixel size (image controls stretch it to theirs).
QPixmap logoBanner(QSize size);

// The banner's image control: named `name` on `parent` at `at` (twips; by default the top-left corner
// where the screens keep it), showing the banner drawn at the control's size.
platform::Image* addLogoBanner(QWidget* parent, const QString& name,
                               const platform::Place& at = {120, 100, 4068, 732});

// A film reel on the same gradient, for small square pictures.
QPixmap logoIcon(QSize size);

} // namespace kobu
