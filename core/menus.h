// The menu bars of the full-size screens: captions, separators and item names, in order.
#pragma once

#include <QList>
#include <QString>

namespace kobu {

struct MenuEntry {
    QString name;    // the item's name (its objectName)
    QString caption; // "-" is a separator line
    int level;       // 0 a top-level menu, 1 its item, 2 an item of a sub-menu
};

enum class MenuBar { FilmReference, VideoMaintenance, FormatMaintenance, GenreMaintenance, BorrowerMaintenance, Backup, Delete };

QList<MenuEntry> menuBar(MenuBar which);

// The screen a navigation item leads to, or an empty text for the items that do something else.
QString navigationTarget(const QString& itemName);

} // namespace kobu
