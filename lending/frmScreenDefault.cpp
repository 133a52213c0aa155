/*
 * Builds the Set Default Position window: an OK button, a logo banner, five instruction labels,
 * and a data control on the Settings table. The data control gets its record source in the
 * constructor and its database file in Form_Load. It is only read when OK is clicked. That click
 * writes this window's geometry into the Settings recordset, clears the loaded-position flag,
 * opens frmFilmRef through the window registry and unloads this window.
 */
#include "lending/frmScreenDefault.h"

#include "core/frame.h"

#include "core/globals.h"
#include "core/screens.h"
#include "core/logo.h"
#include "platform/controls.h"
#include "platform/runtime.h"

namespace kobu::lending {

using namespace platform;

frmScreenDefault::frmScreenDefault() : Form(QStringLiteral("frmScreenDefault")) {
    setCaption(QStringLiteral("Zantiv Video Library - Screen Default Settings"));
    setBorderStyle(Border::Sizable, true, true);
    setDesignSize(9375, 6585);

    auto* Command1 = add<CommandButton>(client(), QStringLiteral("Command1"),
                                        {.caption = QStringLiteral("OK"),
                                         .at = {3660, 4250, 2052, 372},
                                         .font = {QStringLiteral("MS Sans Serif"), 8.25, Bold}});
    connect(Command1, &CommandButton::Click, this, &frmScreenDefault::Command1_Click);

    auto* Image1 = add<Image>(client(), QStringLiteral("Image1"), {.at = {2652, 840, 4068, 732}});
    Image1->setPicture(kobu::logoBanner(Image1->size()));

    // One font is shared by all five labels, which are built from the table below in its order.
    const Font labelFont{QStringLiteral("MS Sans Serif"), 9.75, Regular};
    // The label names skip from Label5 to Label10; they are kept as they stand. The first four
    // rows are 320 apart (2040, 2360, 2680, 3000), and Label10 stands lower at 3708 and is wider.
    const struct {
        const char* name;
        const char* caption;
        Place at;
    } labels[] = {
        {"Label1",
         "Zantiv Video Library window position and size have been set to the default.",
         {1494, 2040, 6384, 252}},
        {"Label3",
         "To set the position and window size to your liking, do the following:",
         {1494, 2360, 6384, 252}},
        {"Label4", "1. Drag the window to where you want the starting point;", {1494, 2680, 6384, 252}},
        {"Label5", "2. Resize the window to the size you like (or maximise it).", {1494, 3000, 6384, 252}},
        {"Label10", "Please click the OK button to exit this window!", {1494, 3708, 6996, 252}},
    };
    for (const auto& label : labels)
        add<Label>(client(), QString::fromLatin1(label.name),
                   {.caption = QString::fromLatin1(label.caption), .at = label.at, .font = labelFont});

    // Only the table is named here; the database file is set in Form_Load, and nothing is read
    // until Refresh in Command1_Click.
    Data11.RecordSource = QStringLiteral("Settings");
}

void frmScreenDefault::Form_Load() {
    // Message boxes from the shared code that take MessageTitle carry this window's caption while
    // it is open.
    ZantivGlobals::MessageTitle = Caption();
    // The window is designed at the outer size the full-size screens are designed for, and centred at
    // that size: it takes the size first, so that centring counts the whole window and not only its
    // client area.
    setHeight(6975);
    setWidth(9495);
    centreOnScreen(*this);
    // The database is the file beside the program, with the separator written as a backslash.
    Data11.DatabaseName = App::Path() + QStringLiteral("\\kobu.mdb");
}

// OK: this window's geometry becomes the one every full-size screen starts with.
void frmScreenDefault::Command1_Click() {
    // The hourglass covers the refresh and the store, and it is reset before the next screen is
    // shown.
    Screen::setMousePointer(Screen::vbHourglass);
    Data11.Refresh();
    dao::Recordset& settings = Data11.recordset();
    kobu::StoreWindowGeometry(settings, *this);
    // The move to the first row is skipped when the recordset is empty.
    if (settings.RecordCount() > 0) settings.MoveFirst();
    // Cleared after the store and before frmFilmRef is shown, so the flag is false when that
    // screen opens.
    ZantivGlobals::ScreenPositionLoaded = false;
    Screen::setMousePointer(Screen::vbDefault);
    // The next screen is opened before this one unloads.
    kobu::screens::show(QStringLiteral("frmFilmRef"));
    Unload();
}

} // namespace kobu::lending
