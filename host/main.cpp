// Movara: the desktop host program. One program runs per user: a later
// launch hands its documents and links to it and ends. The first one creates
// the application and its main window and hands control to the App library.

#include "app_binding.h"
#include "app_delegate.h"
#include "config/app_fonts.h"
#include "config/client_colors.h"
#include "core/log_times.h"
#include "main.h"
#include "main_window.h"
#include "single_instance.h"

#include <QDir>

int main(int argc, char** argv) {
    core::logTimedMark("[MAIN] entered");
    // The system's font lists are read while the application object is made.
    AppFonts::prepareInBackground();
    movara::Application app(argc, argv);
    core::logTimedMark("[MAIN] application made");
    // MOVARA_LOOK=light starts in the light look (scripted runs under a virtual display take both looks).
    if (qEnvironmentVariable("MOVARA_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
    const QStringList arguments = absoluteArguments(app.arguments().mid(1), QDir::currentPath());

    SingleInstance instance(SingleInstance::defaultKey());
    if (SingleInstance::forwardArguments(instance.key(), arguments, 2000)) return 0;
    // A running program that holds the name but answers late (busy starting
    // up or building a page on a loaded machine) is waited for longer rather
    // than joined by a second program.
    if (!instance.listen() && SingleInstance::forwardArguments(instance.key(), arguments, 20000)) return 0;

    MainWindow window;
    AppDelegate delegate;
    delegate.setMainWindow(&window);
    delegate.applicationDidFinishLaunching();
    delegate.openArguments(arguments, true);
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &delegate, [&](const QStringList& forwarded) {
        delegate.openArguments(forwarded, false);
        window.bringToFront();
    });
    core::logTimedMark("[MAIN] window made");
    return movara::appMain(app, window);
}
