#include "services/register.h"

#include "core/screens.h"
#include "services/frmBackup.h"
#include "services/frmFilmList.h"
#include "services/frmOverwrite.h"
#include "services/frmPrintServ.h"

namespace kobu::services {

void registerScreens() {
    screens::registerScreen(QStringLiteral("frmFilmList"), [] { return new frmFilmList; });
    screens::registerScreen(QStringLiteral("frmPrintServ"), [] { return new frmPrintServ; });
    screens::registerScreen(QStringLiteral("frmBackup"), [] { return new frmBackup; });
    screens::registerScreen(QStringLiteral("frmOverwrite"), [] { return new frmOverwrite; });
}

} // namespace kobu::services
