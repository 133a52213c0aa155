#include "services/register.h"

#include "core/screens.h"
#include "services/frmDelete.h"
#include "services/frmUpgrade1.h"

namespace kobu::services {

void registerScreens() {
    screens::registerScreen(QStringLiteral("frmDelete"), [] { return new frmDelete; });
    screens::registerScreen(QStringLiteral("frmUpgrade1"), [] { return new frmUpgrade1; });
}

} // namespace kobu::services
