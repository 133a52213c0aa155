// The lending library's small windows - Set Default Position, About and Help Contents - and what they
// share: each centres itself on the screen when it loads.
#pragma once

#include <cstdint>

namespace platform {
class Form;
}

namespace kobu::lending {

// Registers frmScreenDefault, frmAbout and frmHelpCont with the window registry.
void registerSmallWindows();

// The edge that centres a window of `windowTwips` on a screen of `screenTwips`: the difference rounded to
// whole twips (an exact half to the even neighbour), then halved dropping the remainder.
std::int32_t centredEdge(double screenTwips, double windowTwips);

// Moves the window so that it stands in the middle of the screen, at the size it has now.
void centreOnScreen(platform::Form& form);

} // namespace kobu::lending
