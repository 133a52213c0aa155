#include "maintenance/register.h"

#include "core/screens.h"
#include "maintenance/frmVideoMaint.h"

namespace kobu::maintenance {

void registerScreens() {
    screens::registerScreen(QStringLiteral("frmVideoMaint"), [] { return new frmVideoMaint; });
}

} // namespace kobu::maintenance
