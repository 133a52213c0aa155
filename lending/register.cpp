#include "lending/register.h"

#include "core/screens.h"
#include "lending/frmFilmRef.h"
#include "lending/smallwindows.h"
#include "platform/forms.h"

namespace kobu::lending {

namespace {
// Stands in for the upgrade wizard until it is built: a plain window with the wizard's first caption.
class UpgradePlaceholder : public platform::Form {
  public:
    UpgradePlaceholder() : Form(QStringLiteral("frmUpgrade1")) {
        setCaption(QStringLiteral("Zantiv Video Library - Upgrade Step 1"));
        setDesignSize(7200, 4800);
    }
};
} // namespace

void registerScreens() {
    screens::registerScreen(QStringLiteral("frmFilmRef"), [] { return new frmFilmRef; });
    screens::registerScreen(QStringLiteral("frmUpgrade1"), [] { return new UpgradePlaceholder; });
    registerSmallWindows();
}

} // namespace kobu::lending
