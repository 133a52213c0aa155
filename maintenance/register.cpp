/*
 * Registers four catalogue maintenance screens with the screen registry under their class names.
 * Each factory lambda builds a new screen every time it is called.
 */
#include "maintenance/register.h"

#include "core/screens.h"
#include "maintenance/frmBor.h"
#include "maintenance/frmNameList.h"
#include "maintenance/frmVideoMaint.h"

namespace kobu::maintenance {

void registerScreens() {
    screens::registerScreen(QStringLiteral("frmFormat"), [] { return new frmFormat; });
    screens::registerScreen(QStringLiteral("frmType"), [] { return new frmType; });
    screens::registerScreen(QStringLiteral("frmVideoMaint"), [] { return new frmVideoMaint; });
    screens::registerScreen(QStringLiteral("frmBor"), [] { return new frmBor; });
}

} // namespace kobu::maintenance
