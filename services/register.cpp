/*
 * Binds each of six window names to a factory that builds a new window of that type on every call.
 * The screen registry can then create any of them on demand by name; a name left out here cannot
 * be built by the registry.
 */
#include "services/register.h"

#include "core/screens.h"
#include "services/frmBackup.h"
#include "services/frmDelete.h"
#include "services/frmFilmList.h"
#include "services/frmOverwrite.h"
#include "services/frmPrintServ.h"
#include "services/frmUpgrade1.h"

namespace kobu::services {

void registerScreens() {
    screens::registerScreen(QStringLiteral("frmFilmList"), [] { return new frmFilmList; });
    screens::registerScreen(QStringLiteral("frmPrintServ"), [] { return new frmPrintServ; });
    screens::registerScreen(QStringLiteral("frmBackup"), [] { return new frmBackup; });
    screens::registerScreen(QStringLiteral("frmOverwrite"), [] { return new frmOverwrite; });
    screens::registerScreen(QStringLiteral("frmDelete"), [] { return new frmDelete; });
    screens::registerScreen(QStringLiteral("frmUpgrade1"), [] { return new frmUpgrade1; });
}

} // namespace kobu::services
