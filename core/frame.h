// The frame shared by the full-size screens: the load sequence (message title, database paths, the
// shared window geometry read once per run, the resizing control's Rebuild, the geometry applied), the
// hand-over from one screen to the next, the menu bar with its standard items, the "Menu" button's pop-up
// and the geometry write into the Settings row when a screen unloads or the user chooses Exit.
#pragma once

#include "core/menus.h"
#include "platform/dao.h"
#include "platform/forms.h"

#include <QList>
#include <QRect>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace platform::com {
class Control;
}

namespace kobu {

struct DataBinding {
    QString control; // "Data11"
    QString table;   // "Settings"
};

struct ScreenDesign {
    QString name;    // "frmFilmRef"
    QString caption; // also the message title set at load
    double clientWidth = 9375;
    double clientHeight = 6285;
    std::optional<MenuBar> menuBar;
    // The data controls, in the order the load gives them their database path.
    QList<DataBinding> data;
    // Whether the load reads the Settings row while the shared geometry is not loaded (all screens but
    // the backup screen).
    bool readsGeometryRow = true;
    // Whether the load shows the hourglass (all screens but the backup screen).
    bool hourglassAtLoad = true;
};

// Opens the Settings row for editing: the set's current row, the first one when none is current. This is
// the one place a row is ever added, and only to a set that shows none (a table that has lost its row gets
// it back, printing in portrait), so the table never holds a second row. The set must show the table as it
// stands now: a set kept open while another screen may have written the row is opened anew before it is
// handed here with no row.
void EditSettingsRow(platform::dao::Recordset& settings);

// Writes the window's height, left, top and width (32-bit floating-point twips, as the window reports
// them) into the Settings row: EditSettingsRow, the four fields, update.
void StoreWindowGeometry(platform::dao::Recordset& settings, const platform::Form& window);

// A window's height, left, top and width in twips.
struct WindowGeometry {
    std::int32_t height = 0, left = 0, top = 0, width = 0;
    bool operator==(const WindowGeometry&) const = default;
};

// The geometry that a stored height, left, top and width give on screens whose areas are `areas` (pixels,
// the primary screen's first; see platform::screenAreas): the stored values, each rounded to a whole number
// of twips, when they give a usable window; else the default geometry, 9495 x 6975 twips centred on the
// primary screen. A usable window is at least half the default size each way (a smaller one is too small
// to read or use) and lies at least partly on one of the screens; a Null, a text or a value beyond 32-bit
// twips gives none. Where the window is shown it is kept whole on its screen (platform::keptWhole).
WindowGeometry GeometryFromRow(const QVariant& height, const QVariant& left, const QVariant& top,
                               const QVariant& width, const QList<QRect>& areas);

// Once per run: while the shared geometry is not loaded, copies the Settings row's height, left, top and
// width (the current row, the first one when none is current) into it through GeometryFromRow, and marks it
// loaded; later calls leave it as it is. A table without its row gives the default geometry.
void LoadSharedGeometry(platform::dao::Recordset& settings);

// The edge that centres a window of `windowTwips` on a screen of `screenTwips`: the difference rounded to
// whole twips (an exact half to the even neighbour), then halved dropping the remainder.
std::int32_t centredEdge(double screenTwips, double windowTwips);

// Moves the window to the middle of the screen by its outer size; a window system that frames the window
// once it is shown adds to that size, and the window is centred again then.
void centreOnScreen(platform::Form& window);

class ScreenForm : public platform::Form {
    Q_OBJECT
  public:
    explicit ScreenForm(const ScreenDesign& design);
    ~ScreenForm() override;

    const ScreenDesign& design() const { return design_; }
    platform::dao::DataControl& data(const QString& name);
    platform::com::Control* resizer() const { return resizer_.get(); }

    // Copies the window's height, left, top and width, each rounded to a whole number of twips, into the
    // shared geometry.
    void SaveScreenPosition();
    // SaveScreenPosition, show the target modeless (its load runs now), unload this screen. A target that
    // is not built yet leaves everything as it is.
    void Navigate(const QString& target);
    // Set Default Position: the Set Default Position window replaces this screen, without the copy.
    void SetDefaultPosition();
    // The help window and the About box, modal over this screen.
    void ShowContents();
    void ShowAbout();
    // "Menu" button: close the pick lists, then pop up the "Menu" menu at the mouse.
    void PopupMenuButton();
    // File > Exit: the geometry write, then the program ends at once (no unload handling runs).
    virtual void ExitProgram();

  protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    // Step 3 of the load: every data control gets the working database's path.
    virtual void PrepareData();
    // Steps 4 and 5: the geometry row made current and, while the shared geometry is not loaded, copied.
    virtual void LoadGeometryRow();
    // The screen's own initialisation, after the geometry is applied; the normal pointer follows.
    virtual void InitialiseScreen() {}
    // The unload handling: the geometry write, unless the screen does otherwise.
    virtual void UnloadScreen();
    // The geometry write through Data11.
    virtual void WriteGeometry();
    virtual void ClosePickLists() {}

    // The path of the working database, as every screen spells it.
    static QString databasePath();

  private:
    void connectMenus();

    ScreenDesign design_;
    std::map<QString, platform::dao::DataControl> data_;
    std::unique_ptr<platform::com::Control> resizer_;
};

} // namespace kobu
