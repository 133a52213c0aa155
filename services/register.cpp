#include "services/register.h"

#include "core/screens.h"

namespace kobu::services {

void registerScreens() {
}

} // namespace kobu::services
