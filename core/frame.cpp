/*
 * Keeps one window size and position for all full-size screens and carries it between them. Each
 * screen's load reads the Settings row through Data11 once per run into the shared globals,
 * falling back to a centred default when the stored values are missing or unusable, then applies
 * those globals to its window. Moving to another screen copies the window's rounded geometry into
 * the globals first, so the next screen's load shows it in the same place. Unload and Exit write
 * the geometry back into the Settings row.
 */
#include "core/frame.h"

#include "core/globals.h"
#include "core/screens.h"
#include "platform/com.h"
#include "platform/runtime.h"

#include <algorithm>
#include <cmath>

using namespace platform;
using namespace ZantivGlobals;

namespace kobu {

namespace {
constexpr int kDispRebuild = 0x60030005;

// The window every full-size screen is designed for, in twips.
constexpr double kDefaultHeight = 6975;
constexpr double kDefaultWidth = 9495;

// A stored value as twips that convert to a 32-bit whole number; none for a Null, a text or a value
// beyond that range.
std::optional<std::int32_t> storedTwips(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    bool ok = false;
    const double twips = value.toDouble(&ok);
    if (!ok || !std::isfinite(twips)) return std::nullopt;
    // The bounds keep the rounded value inside int32: 2147483647.4 rounds to INT32_MAX, while
    // 2147483647.5 is refused because RoundTwips (lrint, half to even) would give 2147483648.
    if (twips <= double(INT32_MIN) - 0.5 || twips >= double(INT32_MAX) + 0.5) return std::nullopt;
    return RoundTwips(twips);
}

// Whether a window of this size and place can be seen and used: no smaller than half the default size,
// and some of it on one of the screens.
bool usableWindow(const WindowGeometry& g, const QList<QRect>& areas) {
    // Half the default is 4747.5 by 3487.5 twips, so a stored width of 4747 is refused and 4748
    // passes.
    if (g.width < kDefaultWidth / 2 || g.height < kDefaultHeight / 2) return false;
    // The screen areas are in pixels, so the window is converted before the overlap test; a window
    // beside every area, with no shared pixel, is refused.
    const QRect window(twipsToPixelsX(g.left), twipsToPixelsY(g.top), twipsToPixelsX(g.width), twipsToPixelsY(g.height));
    return std::any_of(areas.begin(), areas.end(), [&](const QRect& area) { return area.intersects(window); });
}
} // namespace

void EditSettingsRow(dao::Recordset& settings) {
    // An empty set gets a new row that is left in add mode, so the caller's setField and Update
    // fill and save it.
    if (settings.RecordCount() == 0) {
        settings.AddNew();
        settings.setField(QStringLiteral("P_ORIENT"), false);
        return;
    }
    // Edit needs a current row; without one the first row is taken.
    if (settings.Eof() || settings.Bof()) settings.MoveFirst();
    settings.Edit();
}

void StoreWindowGeometry(dao::Recordset& settings, const Form& window) {
    EditSettingsRow(settings);
    settings.setField(QStringLiteral("USER_H"), double(window.Height()));
    settings.setField(QStringLiteral("USER_L"), double(window.Left()));
    settings.setField(QStringLiteral("USER_T"), double(window.Top()));
    settings.setField(QStringLiteral("USER_W"), double(window.Width()));
    settings.Update();
}

WindowGeometry GeometryFromRow(const QVariant& height, const QVariant& left, const QVariant& top,
                               const QVariant& width, const QList<QRect>& areas) {
    const auto h = storedTwips(height), l = storedTwips(left), t = storedTwips(top), w = storedTwips(width);
    // One unreadable field discards all four, so a stored size is never mixed with a default
    // position.
    if (h && l && t && w) {
        const WindowGeometry stored{*h, *l, *t, *w};
        if (usableWindow(stored, areas)) return stored;
    }
    // With no screen areas the empty rectangle gives a left edge of centredEdge(0, 9495) = -9495 /
    // 2 = -4747, because the division truncates toward zero.
    const QRect primary = areas.isEmpty() ? QRect() : areas.first();
    return WindowGeometry{std::int32_t(kDefaultHeight),
                          RoundTwips(pixelsToTwipsX(primary.left())) +
                              centredEdge(pixelsToTwipsX(primary.width()), kDefaultWidth),
                          RoundTwips(pixelsToTwipsY(primary.top())) +
                              centredEdge(pixelsToTwipsY(primary.height()), kDefaultHeight),
                          std::int32_t(kDefaultWidth)};
}

void LoadSharedGeometry(dao::Recordset& settings) {
    if (ScreenPositionLoaded) return;
    // With no row the four Nulls reach GeometryFromRow, which gives the default geometry.
    QVariant height, left, top, width; // Null: no row
    if (settings.RecordCount() > 0) {
        if (settings.Eof() || settings.Bof()) settings.MoveFirst();
        height = settings.field(QStringLiteral("USER_H"));
        left = settings.field(QStringLiteral("USER_L"));
        top = settings.field(QStringLiteral("USER_T"));
        width = settings.field(QStringLiteral("USER_W"));
    }
    const WindowGeometry g = GeometryFromRow(height, left, top, width, platform::screenAreas());
    // These globals are what every later screen's load applies, until SaveScreenPosition replaces
    // them.
    ScreenHeight = g.height;
    ScreenLeft = g.left;
    ScreenTop = g.top;
    ScreenWidth = g.width;
    ScreenPositionLoaded = true;
}

std::int32_t centredEdge(double screenTwips, double windowTwips) {
    // For example, centredEdge(10000, 9495) gives 505 / 2 = 252, and centredEdge(9000, 9495) gives
    // -495 / 2 = -247.
    return RoundTwips(screenTwips - windowTwips) / 2;
}

void centreOnScreen(Form& window) {
    const auto centre = [&window] {
        window.Move(centredEdge(platform::Screen::Width(), window.Width()),
                    centredEdge(platform::Screen::Height(), window.Height()));
    };
    centre();
    // The window is centred once now and once more when it is framed, so the frame's size is
    // counted in.
    window.whenFramed(centre);
}

ScreenForm::ScreenForm(const ScreenDesign& design) : Form(design.name), design_(design) {
    setCaption(design_.caption);
    if (design_.menuBar) {
        QList<MenuRow> rows;
        for (const MenuEntry& e : kobu::menuBar(*design_.menuBar)) rows.append(MenuRow{e.level, e.name, e.caption});
        buildMenus(rows);
        connectMenus();
    }
    setDesignSize(design_.clientWidth, design_.clientHeight);
    // operator[] creates each data control under its name. Its database path is set later, in
    // PrepareData at load.
    for (const DataBinding& binding : design_.data) data_[binding.control].RecordSource = binding.table;
    // The resizing control as the stored design holds it: fonts rescaled, ratio free.
    resizer_ = com::CreateControl(QStringLiteral("rukResizer.Resizer"), client(),
                                  {{QStringLiteral("resizefont"), true}}, QStringLiteral("Resizer1"));
}

ScreenForm::~ScreenForm() = default;

dao::DataControl& ScreenForm::data(const QString& name) {
    const auto it = data_.find(name);
    // A name with no data control raises runtime error 424 rather than creating an empty control.
    if (it == data_.end()) throw RuntimeError(424, QStringLiteral("Object required"));
    return it->second;
}

QString ScreenForm::databasePath() { return App::Path() + QStringLiteral("\\kobu.mdb"); }

void ScreenForm::connectMenus() {
    for (const MenuEntry& e : kobu::menuBar(*design_.menuBar)) {
        // A navigation target is checked before the standard items. An item that is neither a
        // target nor one of the four names gets no click handler.
        const QString target = navigationTarget(e.name);
        if (!target.isEmpty())
            onMenuClick(e.name, [this, target] { Navigate(target); });
        else if (e.name == QLatin1String("mnuExiteItem"))
            onMenuClick(e.name, [this] { ExitProgram(); });
        else if (e.name == QLatin1String("mnuScreenDefaultPositionItem"))
            onMenuClick(e.name, [this] { SetDefaultPosition(); });
        else if (e.name == QLatin1String("mnuContentsItem"))
            onMenuClick(e.name, [this] { ShowContents(); });
        else if (e.name == QLatin1String("mnuAboutItem"))
            onMenuClick(e.name, [this] { ShowAbout(); });
    }
}

void ScreenForm::Form_Load() {
    MessageTitle = design_.caption;
    if (design_.hourglassAtLoad) setMousePointer(platform::Screen::vbHourglass);
    PrepareData();
    if (design_.readsGeometryRow) LoadGeometryRow();
    // The designed layout is recorded while the window still has its designed size.
    resizer_->Invoke(kDispRebuild);
    // The window takes its shared geometry only after the Rebuild, so the resizing control scales
    // from the designed layout to this size.
    setHeight(ScreenHeight);
    setLeft(ScreenLeft);
    setTop(ScreenTop);
    setWidth(ScreenWidth);
    InitialiseScreen();
    setMousePointer(platform::Screen::vbDefault);
}

void ScreenForm::PrepareData() {
    for (const DataBinding& binding : design_.data) data_[binding.control].DatabaseName = databasePath();
}

void ScreenForm::LoadGeometryRow() {
    dao::DataControl& settings = data(QStringLiteral("Data11"));
    settings.Refresh();
    dao::Recordset& row = settings.recordset();
    // An empty set is handed on as it is; LoadSharedGeometry then uses the default geometry.
    if (row.RecordCount() > 0) row.MoveFirst();
    LoadSharedGeometry(row);
}

void ScreenForm::SaveScreenPosition() {
    // The values are rounded as they are stored, so the next screen gets exactly the int32 twips
    // that a loaded row would give.
    ScreenHeight = RoundTwips(Height());
    ScreenLeft = RoundTwips(Left());
    ScreenTop = RoundTwips(Top());
    ScreenWidth = RoundTwips(Width());
}

void ScreenForm::Navigate(const QString& target) {
    if (!screens::isRegistered(target)) return; // that screen is not built yet
    // This comes before show because the target's load runs at once. By then the shared geometry
    // is marked loaded, so that load applies these values instead of reading the row again.
    SaveScreenPosition();
    screens::show(target);
    Unload();
}

void ScreenForm::SetDefaultPosition() {
    if (!screens::isRegistered(QStringLiteral("frmScreenDefault"))) return;
    screens::show(QStringLiteral("frmScreenDefault"));
    Unload();
}

void ScreenForm::ShowContents() { screens::showModal(QStringLiteral("frmHelpCont")); }

void ScreenForm::ShowAbout() { screens::showModal(QStringLiteral("frmAbout")); }

void ScreenForm::PopupMenuButton() {
    ClosePickLists();
    PopupMenu(menu(QStringLiteral("mnuMenuItem")));
}

void ScreenForm::ExitProgram() {
    // End skips the unload handling, so the write is done here.
    WriteGeometry();
    End();
}

void ScreenForm::Form_Unload(int& /*cancel*/) { UnloadScreen(); }

void ScreenForm::UnloadScreen() { WriteGeometry(); }

void ScreenForm::WriteGeometry() {
    setMousePointer(platform::Screen::vbHourglass);
    dao::DataControl& settings = data(QStringLiteral("Data11"));
    // Refresh reopens the set, so that EditSettingsRow sees the table as it stands now and never
    // adds a second row that another screen already wrote.
    settings.Refresh();
    StoreWindowGeometry(settings.recordset(), *this);
    setMousePointer(platform::Screen::vbDefault);
}

} // namespace kobu
