#include "services/register.h"

#include "core/screens.h"
#include "services/frmBackup.h"
#include "services/frmOverwrite.h"

namespace kobu::services {

void registerScreens() {
    screens::registerScreen(QStringLiteral("frmBackup"), [] { return new frmBackup; });
    screens::registerScreen(QStringLiteral("frmOverwrite"), [] { return new frmOverwrite; });
}

} // namespace kobu::services
