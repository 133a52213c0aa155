/*
 * Builds the restore's overwrite warning: a word-wrapped text label above four answer buttons.
 * Each button writes its own answer code into DyZip::OverwriteAnswer and unloads the window.
 * Form_Load shares the caption as the message title, centres the window and focuses Yes.
 */
#include "services/frmOverwrite.h"

#include "core/frame.h"
#include "core/globals.h"
#include "platform/controls.h"

namespace kobu::services {

using namespace platform;

frmOverwrite::frmOverwrite() : Form(QStringLiteral("frmOverwrite")) {
    setCaption(QStringLiteral("Zantiv Video Library - Restore Services Warning!"));
    setBorderStyle(Border::Sizable, true, false);
    setDesignSize(7215, 1830);

    OverwriteBody = add<Label>(client(), QStringLiteral("OverwriteBody"), {.at = {360, 120, 6495, 615}});
    OverwriteBody->setWordWrap(true);
    // Each entry gives a button's name, caption, left edge and the code its click stores; the
    // array order also sets the tab order.
    const struct {
        const char* name;
        const char* caption;
        double left;
        std::int16_t answer;
    } buttons[] = {{"Command1", "&Yes", 360, 6}, {"Command2", "&No", 2160, 7}, {"Command3", "Yes-to-&All", 3840, 5},
                   {"Command4", "&Cancel", 5640, 2}};
    QWidget* previous = nullptr;
    for (const auto& b : buttons) {
        auto* button = add<CommandButton>(client(), QString::fromLatin1(b.name),
                                          {.caption = QString::fromLatin1(b.caption), .at = {b.left, 1200, 1335, 495}});
        // The code is captured by value, so each button keeps its own answer.
        const std::int16_t answer = b.answer;
        connect(button, &CommandButton::Click, this, [this, answer] { Answer(answer); });
        // The first button becomes the label's buddy; each later one follows the previous button
        // in the tab order.
        if (previous)
            setTabOrder(previous, button);
        else
            OverwriteBody->setBuddy(button);
        previous = button;
    }
}

void frmOverwrite::Form_Load() {
    ZantivGlobals::MessageTitle = Caption();
    centreOnScreen(*this);
    findChild<CommandButton*>(QStringLiteral("Command1"))->SetFocus();
}

void frmOverwrite::Answer(std::int16_t answer) {
    DyZip::OverwriteAnswer = answer;
    Unload();
}

} // namespace kobu::services
