#include "maintenance/register.h"

#include "core/screens.h"
#include "maintenance/frmBor.h"

namespace kobu::maintenance {

void registerScreens() {
    screens::registerScreen(QStringLiteral("frmBor"), [] { return new frmBor; });
}

} // namespace kobu::maintenance
