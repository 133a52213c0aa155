#include "lending/smallwindows.h"

#include "core/globals.h"
#include "core/screens.h"
#include "lending/frmAbout.h"
#include "lending/frmHelpCont.h"
#include "lending/frmScreenDefault.h"
#include "platform/runtime.h"

namespace kobu::lending {

void registerSmallWindows() {
    screens::registerScreen(QStringLiteral("frmScreenDefault"), [] { return new frmScreenDefault; });
    screens::registerScreen(QStringLiteral("frmAbout"), [] { return new frmAbout; });
    screens::registerScreen(QStringLiteral("frmHelpCont"), [] { return new frmHelpCont; });
}

std::int32_t centredEdge(double screenTwips, double windowTwips) {
    return ZantivGlobals::RoundTwips(screenTwips - windowTwips) / 2;
}

void centreOnScreen(platform::Form& form) {
    form.Move(centredEdge(platform::Screen::Width(), form.Width()),
              centredEdge(platform::Screen::Height(), form.Height()));
}

} // namespace kobu::lending
