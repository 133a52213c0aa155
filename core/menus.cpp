/*
 * Builds each screen's menu bar as one flat, ordered list of entries. An entry's level (0 a top
 * menu, 1 its item, 2 a sub-menu item) places it under the nearest earlier entry one level up.
 * Small builders return pieces (File, Help, the Maintenance sub-menu, Tools, the backup items)
 * that menuBar joins per screen. Separators are entries captioned "-" with their own item names.
 * navigationTarget stands apart from menuBar and only looks item names up.
 */
#include "core/menus.h"

#include <QHash>

namespace kobu {

namespace {

MenuEntry item(const char* name, const char* caption, int level) {
    return MenuEntry{QString::fromLatin1(name), QString::fromLatin1(caption), level};
}

// The closing separator's name differs per screen (mnuFileBar on Film Reference, mnuFileBar1 on
// the others), so the caller passes it; it ends the File menu after Exit.
QList<MenuEntry> fileMenu(const char* closingBar) {
    return {item("mnuFileItem", "File", 0), item("mnuFileBar0", "-", 1), item("mnuExiteItem", "Exit", 1),
            item(closingBar, "-", 1)};
}

// With a null bar the Help menu is Contents then About with no separator between them, the form
// the Delete screen uses.
QList<MenuEntry> helpMenu(const char* bar) {
    QList<MenuEntry> entries{item("mnuHelpItem", "Help", 0), item("mnuContentsItem", "Contents", 1)};
    if (bar) entries << item(bar, "-", 1);
    entries << item("mnuAboutItem", "About", 1);
    return entries;
}

// The "Maintenance" sub-menu lists the maintenance screens in the order Borrower, Format, Genre, Video,
// leaving out the screen's own.
QList<MenuEntry> maintenanceItems(const QString& leaveOut) {
    // The Maintenance entry is a level-1 item whose level-2 entries form its sub-menu; items are
    // left out by name, so an empty leaveOut (Film Reference) keeps all four.
    QList<MenuEntry> entries{item("mnuMaintenanceItem", "Maintenance", 1)};
    const MenuEntry all[] = {item("mnuBorrMaintItem", "Borrower Maintenance", 2),
                             item("mnuVideoFormatItem", "Format Maintenance", 2),
                             item("mnuFilmTypeItem", "Genre Maintenance", 2),
                             item("mnuVideoMaintItem", "Video Maintenance", 2)};
    for (const MenuEntry& e : all)
        if (e.name != leaveOut) entries << e;
    return entries;
}

QList<MenuEntry> screenPosition() {
    return {item("mnuToolsItem", "Tools", 0), item("mnuScreenPositionItem", "Screen Position", 1),
            item("mnuScreenDefaultPositionItem", "Set Default Position", 2)};
}

// Levels 1 and 2: appended after screenPosition, Backup Database becomes a Tools item with Backup
// and Restore beneath it.
QList<MenuEntry> backupItems() {
    return {item("mnuBackupItem", "Backup Database", 1), item("mnuBackRestItem", "Backup and Restore", 2)};
}

// Maintenance and backup screens: "Menu" > "Film Reference", separator, "Maintenance" > the others.
QList<MenuEntry> maintenanceScreen(const QString& ownItem, bool withBackup) {
    // For the Format screen this gives File (separator, Exit, separator), Menu (Film Reference,
    // separator, Maintenance > Borrower, Genre, Video), Tools (Screen Position > Set Default
    // Position, Backup Database > Backup and Restore), Help (Contents, separator, About).
    QList<MenuEntry> entries = fileMenu("mnuFileBar1");
    entries << item("mnuMenuItem", "Menu", 0) << item("mnuFilmRefItem", "Film Reference", 1)
            << item("mnuFileBar2", "-", 1);
    entries << maintenanceItems(ownItem);
    entries << screenPosition();
    if (withBackup) entries << backupItems();
    entries << helpMenu("mnuFileBar3");
    return entries;
}

} // namespace

QList<MenuEntry> menuBar(MenuBar which) {
    switch (which) {
    case MenuBar::FilmReference: {
        // Film Reference has no Film Reference item of its own and adds Delete Database as a
        // further Tools item after the backup entries.
        QList<MenuEntry> entries = fileMenu("mnuFileBar");
        entries << item("mnuMenuItem", "Menu", 0) << maintenanceItems(QString());
        entries << screenPosition() << backupItems() << item("mnuDeleteDatabaseItem", "Delete Database", 1);
        entries << helpMenu("mnuFileBar2");
        return entries;
    }
    case MenuBar::VideoMaintenance: return maintenanceScreen(QStringLiteral("mnuVideoMaintItem"), true);
    case MenuBar::FormatMaintenance: return maintenanceScreen(QStringLiteral("mnuVideoFormatItem"), true);
    case MenuBar::GenreMaintenance: return maintenanceScreen(QStringLiteral("mnuFilmTypeItem"), true);
    case MenuBar::BorrowerMaintenance: return maintenanceScreen(QStringLiteral("mnuBorrMaintItem"), true);
    case MenuBar::Backup: {
        // The backup screen has no "Genre Maintenance" item and no "Backup Database" sub-menu.
        QList<MenuEntry> entries = maintenanceScreen(QStringLiteral("mnuFilmTypeItem"), false);
        return entries;
    }
    case MenuBar::Delete: {
        QList<MenuEntry> entries{item("mnuFileItem", "File", 0), item("mnuExiteItem", "Exit", 1)};
        entries << helpMenu(nullptr);
        return entries;
    }
    }
    // Reached only for a value outside the enumerators, giving an empty bar.
    return {};
}

QString navigationTarget(const QString& itemName) {
    static const QHash<QString, QString> targets{
        {QStringLiteral("mnuFilmRefItem"), QStringLiteral("frmFilmRef")},
        {QStringLiteral("mnuBorrMaintItem"), QStringLiteral("frmBor")},
        {QStringLiteral("mnuVideoFormatItem"), QStringLiteral("frmFormat")},
        {QStringLiteral("mnuFilmTypeItem"), QStringLiteral("frmType")},
        {QStringLiteral("mnuVideoMaintItem"), QStringLiteral("frmVideoMaint")},
        {QStringLiteral("mnuBackRestItem"), QStringLiteral("frmBackup")},
        {QStringLiteral("mnuDeleteDatabaseItem"), QStringLiteral("frmDelete")},
    };
    // Unknown names, such as mnuExiteItem or the separators, give the default empty QString.
    return targets.value(itemName);
}

} // namespace kobu
