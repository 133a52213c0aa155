// kobu: builds the application and hands over to the start-up routine.
#include <QApplication>
#include <QDir>
#include <QFile>

#include "core/globals.h"
#include "lending/register.h"
#include "maintenance/register.h"
#include "services/register.h"
#include "platform/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

QByteArray g_program; // the program as it was started, for the messages below

// What to do without a desktop session, said after what is wrong.
void explainDesktop() {
    std::fprintf(stderr,
                 "Zantiv Video Library is a desktop program: start it from a desktop session (X11 or Wayland).\n"
                 "On a machine without one, run it on a virtual screen with a window manager and look at a\n"
                 "screenshot of that screen, for example:\n"
                 "    xvfb-run -a -s \"-screen 0 1280x1024x24\" sh -c \\\n"
                 "      'openbox & %s & sleep 5; import -window root kobu.png; kill $!'\n",
                 g_program.constData());
}

// The settings that name a desktop session ("DISPLAY=:0"), empty when there are none.
QByteArray desktopNamed() {
    QByteArrayList named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable)) named << QByteArray(variable) + '=' + qgetenv(variable);
    return named.join(", ");
}

// Qt gives up with an abort when the window system it is pointed at does not answer: the program says
// plainly what is wrong and ends as a start that failed.
QtMessageHandler g_toolkitMessages = nullptr;
void startingMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        g_toolkitMessages(type, context, message);
        return;
    }
    (void)context;
    (void)message; // the toolkit's own advice (reinstalling) does not apply
    std::fprintf(stderr, "kobu: the desktop session named by %s could not be reached.\n", desktopNamed().constData());
    explainDesktop();
    std::_Exit(1);
}

// Where the session names no runtime folder (a root shell, a container), Qt warns at every start and uses
// a private folder of its own in the temporary folder. The program names that same folder: nothing
// changes but the warning.
void nameRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const passwd* user = getpwuid(geteuid());
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(geteuid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + name));
}

} // namespace

int main(int argc, char** argv) {
    g_program = argc > 0 ? QByteArray(argv[0]) : QByteArray("kobu");
    if (desktopNamed().isEmpty()) {
        std::fprintf(stderr, "kobu: there is no desktop session to show the windows in "
                             "(neither DISPLAY nor WAYLAND_DISPLAY is set).\n");
        explainDesktop();
        return 1;
    }
    nameRuntimeFolder();
    g_toolkitMessages = qInstallMessageHandler(startingMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_toolkitMessages);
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
