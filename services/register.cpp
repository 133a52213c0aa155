#include "services/register.h"

#include "core/screens.h"
#include "services/frmFilmList.h"
#include "services/frmPrintServ.h"

namespace kobu::services {

void registerScreens() {
    screens::registerScreen(QStringLiteral("frmFilmList"), [] { return new frmFilmList; });
    screens::registerScreen(QStringLiteral("frmPrintServ"), [] { return new frmPrintServ; });
}

} // namespace kobu::services
