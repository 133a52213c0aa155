// The lending library's small windows - Set Default Position, About and Help Contents. Each centres itself
// on the screen when it loads (centreOnScreen, core/frame.h).
#pragma once

namespace kobu::lending {

// Registers frmScreenDefault, frmAbout and frmHelpCont with the window registry.
void registerSmallWindows();

} // namespace kobu::lending
