#include "maintenance/register.h"

#include "core/screens.h"

namespace kobu::maintenance {

void registerScreens() {
}

} // namespace kobu::maintenance
