/*
 * Adds a factory to the name-keyed window registry for each of the three small windows; each call
 * of a factory makes a new window of its class.
 */
#include "lending/smallwindows.h"

#include "core/screens.h"
#include "lending/frmAbout.h"
#include "lending/frmHelpCont.h"
#include "lending/frmScreenDefault.h"

namespace kobu::lending {

void registerSmallWindows() {
    // For frmScreenDefault and frmHelpCont, the registry name is the same as the object name each
    // window passes to Form.
    screens::registerScreen(QStringLiteral("frmScreenDefault"), [] { return new frmScreenDefault; });
    screens::registerScreen(QStringLiteral("frmAbout"), [] { return new frmAbout; });
    screens::registerScreen(QStringLiteral("frmHelpCont"), [] { return new frmHelpCont; });
}

} // namespace kobu::lending
