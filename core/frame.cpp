#include "core/frame.h"

#include "core/globals.h"
#include "core/screens.h"
#include "platform/com.h"
#include "platform/runtime.h"

using namespace platform;
using namespace ZantivGlobals;

namespace kobu {

namespace {
constexpr int kDispRebuild = 0x60030005;
}

void StoreWindowGeometry(dao::Recordset& settingsRow, const Form& window) {
    settingsRow.Edit();
    settingsRow.setField(QStringLiteral("USER_H"), double(window.Height()));
    settingsRow.setField(QStringLiteral("USER_L"), double(window.Left()));
    settingsRow.setField(QStringLiteral("USER_T"), double(window.Top()));
    settingsRow.setField(QStringLiteral("USER_W"), double(window.Width()));
    settingsRow.Update();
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
    for (const DataBinding& binding : design_.data) data_[binding.control].RecordSource = binding.table;
    // The resizing control as the stored design holds it: fonts rescaled, ratio free.
    resizer_ = com::CreateControl(QStringLiteral("rukResizer.Resizer"), client(),
                                  {{QStringLiteral("resizefont"), true}}, QStringLiteral("Resizer1"));
}

ScreenForm::~ScreenForm() = default;

dao::DataControl& ScreenForm::data(const QString& name) {
    const auto it = data_.find(name);
    if (it == data_.end()) throw RuntimeError(424, QStringLiteral("Object required"));
    return it->second;
}

QString ScreenForm::databasePath() { return App::Path() + QStringLiteral("\\kobu.mdb"); }

void ScreenForm::connectMenus() {
    for (const MenuEntry& e : kobu::menuBar(*design_.menuBar)) {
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
    row.MoveFirst();
    if (!ScreenPositionLoaded) {
        ScreenHeight = RoundTwips(row.field(QStringLiteral("USER_H")).toDouble());
        ScreenLeft = RoundTwips(row.field(QStringLiteral("USER_L")).toDouble());
        ScreenTop = RoundTwips(row.field(QStringLiteral("USER_T")).toDouble());
        ScreenWidth = RoundTwips(row.field(QStringLiteral("USER_W")).toDouble());
        ScreenPositionLoaded = true;
    }
}

void ScreenForm::SaveScreenPosition() {
    ScreenHeight = RoundTwips(Height());
    ScreenLeft = RoundTwips(Left());
    ScreenTop = RoundTwips(Top());
    ScreenWidth = RoundTwips(Width());
}

void ScreenForm::Navigate(const QString& target) {
    if (!screens::isRegistered(target)) return; // that screen is not built yet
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
    WriteGeometry();
    End();
}

void ScreenForm::Form_Unload(int& /*cancel*/) { UnloadScreen(); }

void ScreenForm::UnloadScreen() { WriteGeometry(); }

void ScreenForm::WriteGeometry() {
    setMousePointer(platform::Screen::vbHourglass);
    dao::DataControl& settings = data(QStringLiteral("Data11"));
    settings.Refresh();
    dao::Recordset& row = settings.recordset();
    row.MoveFirst();
    StoreWindowGeometry(row, *this);
    setMousePointer(platform::Screen::vbDefault);
}

} // namespace kobu
