// kobu: builds the application and hands over to the start-up routine.
#include <QApplication>

#include "core/globals.h"
#include "lending/register.h"
#include "maintenance/register.h"
#include "services/register.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kobu"));
    kobu::lending::registerScreens();
    kobu::maintenance::registerScreens();
    kobu::services::registerScreens();
    bool started = false;
    platform::runHandler([&] {
        ZantivGlobals::Main();
        started = true;
    });
    if (!started) return 0;
    return QApplication::exec();
}
