// Registers the catalogue maintenance screens by name.
#pragma once

namespace kobu::maintenance {

void registerScreens();

} // namespace kobu::maintenance
