/*
 * Registers frmFilmRef's factory under its name, then hands over to registerSmallWindows for the
 * three small windows.
 */
#include "lending/register.h"

#include "core/screens.h"
#include "lending/frmFilmRef.h"
#include "lending/smallwindows.h"

namespace kobu::lending {

void registerScreens() {
    screens::registerScreen(QStringLiteral("frmFilmRef"), [] { return new frmFilmRef; });
    registerSmallWindows();
}

} // namespace kobu::lending
