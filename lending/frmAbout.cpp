/*
 * Builds the About box in its constructor: an icon, a bold title, an empty version label, the
 * maker's text, a grey divider line, a word-wrapped dedication and an OK button. Form_Load then
 * centres the box on screen, replaces its caption and fills in the version text.
 */
#include "lending/frmAbout.h"

#include "core/globals.h"
#include "core/logo.h"
#include "core/frame.h"
#include "platform/controls.h"

namespace kobu::lending {

using namespace platform;

frmAbout::frmAbout() : Form(QStringLiteral("frmAbout")) {
    setCaption(QStringLiteral("About Zantiv Video Library"));
    setBorderStyle(Border::FixedDialog);
    setDesignSize(5730, 3870);

    auto* picIcon = add<Image>(client(), QStringLiteral("picIcon"), {.at = {240, 240, 720, 720}});
    // The icon is drawn at the image control's own size, so it fits the 720 by 720 area set just
    // above.
    picIcon->setPicture(kobu::logoIcon(picIcon->size()));

    add<Label>(client(), QStringLiteral("lblTitle"),
               {.caption = QStringLiteral("Zantiv Video Library"),
                .at = {1200, 240, 4290, 420},
                .font = {QStringLiteral("MS Sans Serif"), 12, Bold}});
    lblVersion = add<Label>(client(), QStringLiteral("lblVersion"), {.at = {1200, 720, 4290, 252}});

    // The maker's block.
    add<Label>(client(), QStringLiteral("lblMaker"),
               {.caption = QStringLiteral("Made by the Zantiv Video Library developers."),
                .at = {1200, 1200, 4290, 252},
                .font = {QStringLiteral("MS Sans Serif"), 8.25, Bold}});

    add<Line>(client(), QStringLiteral("Line1"), {.at = {240, 2880, 5490, 2880}, .fore = 0x808080});

    auto* lblMadeFor =
        add<Label>(client(), QStringLiteral("lblMadeFor"),
                   {.caption = QStringLiteral("Made for everyone who lends films from a private "
                                              "video collection to friends."),
                    .at = {240, 3120, 3840, 480}});
    lblMadeFor->setWordWrap(true);

    auto* cmdOK = add<CommandButton>(client(), QStringLiteral("cmdOK"),
                                     {.caption = QStringLiteral("OK"), .at = {4245, 3120, 1245, 420}});
    // As the cancel button, OK is also triggered by Esc; either way the box unloads.
    cmdOK->setCancel(true);
    connect(cmdOK, &CommandButton::Click, this, [this] { Unload(); });
}

void frmAbout::Form_Load() {
    centreOnScreen(*this);
    // The shorter caption set in the constructor is replaced with this longer one on every load.
    setCaption(QStringLiteral("About Zantiv Video Library database program"));
    // The version is read at load time, not at construction, so lblVersion stays empty until the
    // box loads.
    lblVersion->setCaption(QStringLiteral("Version ") + ZantivGlobals::VersionText());
}

} // namespace kobu::lending
