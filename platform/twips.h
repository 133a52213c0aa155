// Twips per device pixel at the primary screen's logical resolution (1440 twips to the inch; 15 at
// 96 DPI). Header-only, so the control library shares the rule without linking the runtime.
#pragma once

#include <QGuiApplication>
#include <QScreen>

namespace platform {

inline double twipsPerPixel(Qt::Orientation orientation) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 15.0;
    return 1440.0 / (orientation == Qt::Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
}

} // namespace platform
