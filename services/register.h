// Registers the listing, printing, backup, delete and upgrade windows by name.
#pragma once

namespace kobu::services {

void registerScreens();

} // namespace kobu::services
