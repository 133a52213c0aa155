// Registers the windows of the lending desk (and stand-ins for those not built yet) by name.
#pragma once

namespace kobu::lending {

void registerScreens();

} // namespace kobu::lending
