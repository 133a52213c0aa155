// The program's pictures, drawn in code: the logo banner shown at the top of several windows and the
// small picture of the About box.
#pragma once

#include <QPixmap>
#include <QSize>

namespace kobu {

// The banner: the program's name on a blue-to-teal gradient between two rows of film sprocket holes,
// drawn at the given pixel size (image controls stretch it to theirs).
QPixmap logoBanner(QSize size);

// A film reel on the same gradient, for small square pictures.
QPixmap logoIcon(QSize size);

} // namespace kobu
