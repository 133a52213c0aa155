/*
 * Builds the Help Contents window: a multi-line text box with the fixed help text, a logo banner
 * under the caption, and an OK button that unloads the window. All three are placed in design
 * units against the 7515 by 4740 design size in the constructor. Form_Load then centres the
 * finished window on the screen.
 */
#include "lending/frmHelpCont.h"

#include "core/logo.h"
#include "core/frame.h"
#include "platform/controls.h"
#include "platform/runtime.h"

#include <QStringList>

namespace kobu::lending {

using namespace platform;

namespace {

// The help text. Its version line is the one it was written for, not the program's version.
QString helpText() {
    // The empty QString entries give the blank lines between the text's sections.
    return joinLines({
        QString(),
        QStringLiteral("Zantiv Video Library Program Version 1.20"),
        QString(),
        QStringLiteral("There is no help file for this program: the tool tips are the help"),
        QStringLiteral("(what a tool tip is, is explained at the bottom of this text)."),
        QStringLiteral("The program was made to explain itself as you use it."),
        QStringLiteral("If anything is not clear to you, please report it."),
        QString(),
        QStringLiteral("What can Zantiv Video Library do?"),
        QString(),
        QStringLiteral("Catalogue your private video collection."),
        QStringLiteral("Keep the details of every film, such as its genre and its leading actor."),
        QStringLiteral("Record the friend you lend a video to, and the date you lent it."),
        QStringLiteral("Easy Find: type the first letters of a film's name, and the film list"),
        QStringLiteral("narrows to the names that begin with those letters."),
        QStringLiteral("Backup And Restore Services: make and restore your own backups."),
        QStringLiteral("Delete the Database in one go: easy deletion of the database."),
        QStringLiteral("Five different Printing Service Categories are Indexed."),
        QStringLiteral("And there are many more features."),
        QString(),
        QStringLiteral("What Is A Tool Tip?"),
        QString(),
        QStringLiteral("Point at an object on the screen and wait a second or two: a line"),
        QStringLiteral("appears, the tool tip, which tells you what the object is or what"),
        QStringLiteral("to do with it."),
    });
}

} // namespace

frmHelpCont::frmHelpCont() : Form(QStringLiteral("frmHelpCont")) {
    setCaption(QStringLiteral("Zantiv Video Library - Help Contents"));
    setBorderStyle(Border::Sizable, false, false);
    // Every Place below is in these units. For example, Text1 runs from 480 to 7092 across and
    // from 960 to 3972 down, clear of the OK button, which starts at 4200 and ends at 4572, inside
    // 4740.
    setDesignSize(7515, 4740);

    // Text1 comes first in the tab order.
    add<MultiLineTextBox>(client(), QStringLiteral("Text1"),
                          {.caption = helpText(), .at = {480, 960, 6612, 3012}});

    // The control is added first, so that its placed size is known when the banner picture is made
    // for it.
    auto* Image1 = add<Image>(client(), QStringLiteral("Image1"), {.at = {1590, 120, 4332, 732}});
    // The banner is drawn for the image's current size, so a change to Image1's Place changes the
    // picture's size with it.
    Image1->setPicture(kobu::logoBanner(Image1->size()));

    auto* Command1 = add<CommandButton>(client(), QStringLiteral("Command1"),
                                        {.caption = QStringLiteral("OK"),
                                         .at = {2970, 4200, 1572, 372},
                                         .font = {QStringLiteral("MS Sans Serif"), 9.75, Bold}});
    // The form is the connection's context, so the handler goes away with the form that it
    // unloads.
    connect(Command1, &CommandButton::Click, this, [this] { Unload(); });
}

void frmHelpCont::Form_Load() {
    // Centring waits for the load, when the design size and border set in the constructor are
    // already in place.
    centreOnScreen(*this);
}

} // namespace kobu::lending
