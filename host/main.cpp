// Movara: the desktop host program. One program runs per user: a later
// launch hands its documents and links to it and ends. The first one creates
// the application and its main window and hands control to the App library.
//
// Before that: the command line (command_line.h; --help, --version and a
// refused line answer without a display), the log file and Qt's messages (core/log_file.h,
// core/log.h), and the crash handler (platform/crash_handler.h), whose
// report of a crashed last run the window mentions once.

#include "app_binding.h"
#include "app_delegate.h"
#include "command_line.h"
#include "config/api_config.h"
#include "config/app_fonts.h"
#include "config/build_info.h"
#include "config/client_colors.h"
#include "core/heap_arenas.h"
#include "core/log.h"
#include "core/log_file.h"
#include "core/log_times.h"
#include "l10n/qt_translations.h"
#include "main.h"
#include "main_window.h"
#include "platform/crash_handler.h"
#include "platform/session_bus_ahead.h"
#include "single_instance.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cstdio>

#include <sys/stat.h>

namespace {

QStringList rawArguments(int argc, char** argv) {
    QStringList out;
    for (int i = 0; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
    return out;
}

void setProgramIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Movara"));
    QCoreApplication::setOrganizationName(QStringLiteral("Movara"));
    QCoreApplication::setApplicationVersion(BuildInfo::version());
}

// Prints what the command line asked for; the exit code.
int answer(const CommandLine& commandLine) {
    const QByteArray text = commandLine.message.toLocal8Bit();
    const bool failed = commandLine.action == CommandLine::Action::fail;
    std::fputs(text.constData(), failed ? stderr : stdout);
    std::fflush(failed ? stderr : stdout);
    return failed ? 2 : 0;
}

// The program's icon from its drawing, at the sizes desktops ask for (drawn
// here rather than through Qt's SVG icon plug-in, which a start need not load).
QIcon programIcon() {
    QSvgRenderer drawing(QStringLiteral(":/assets/app-icon.svg"));
    QIcon icon;
    if (!drawing.isValid()) return icon;
    for (int side : {32, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawing.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread: every thread allocates in an arena of its own (no
    // worker shares the UI thread's lock), and the allocator's thresholds stay
    // where they start, so the arenas give back what the workers freed.
    core::boundHeapArenas();
    // A shared front-desk computer: whatever this process writes (its own
    // stores, the files it saves for the person, the caches of the libraries
    // it loads) is readable by its user only. The stores set their modes
    // themselves as well (core/private_files).
    ::umask(077);
    core::logTimedMark("[MAIN] entered");
    const QStringList raw = rawArguments(argc, argv);
    if (answersWithoutDisplay(raw)) {
        // No display is needed to say how the program is used, nor that a
        // line is refused (a display that cannot be opened says nothing).
        QCoreApplication app(argc, argv);
        setProgramIdentity();
        l10n::installQtTranslations(QStringLiteral("it"));
        CommandLine commandLine = parseCommandLine(withoutQtOptions(app.arguments()));
        if (commandLine.action == CommandLine::Action::run) commandLine.action = CommandLine::Action::fail;
        return answer(commandLine);
    }
    // The system's font lists are read while the application object is made.
    AppFonts::prepareInBackground();
    // On a desktop the window's first show joins the session bus on the UI
    // thread (the accessibility bridge) and waits for it, for a bus that has
    // to be launched first too: joined meanwhile on a thread of its own.
    if (platform::platformJoinsSessionBus(raw, qEnvironmentVariable("QT_QPA_PLATFORM"))) platform::SessionBusAhead::start();
    movara::Application app(argc, argv);
    // Qt's font database is filled from those lists meanwhile too. Every way
    // out of main (a second launch that hands its arguments over ends here
    // at once) waits for that thread before the application object goes,
    // and for the bus's join before the program's statics go.
    AppFonts::fillDatabaseInBackground();
    const auto startThreadsEnded = qScopeGuard([] {
        AppFonts::waitForBackgroundWork();
        platform::SessionBusAhead::waitUntilJoined(5000);
    });
    setProgramIdentity();
    core::logTimedMark("[MAIN] application made");
    const CommandLine commandLine = parseCommandLine(app.arguments());
    if (commandLine.action != CommandLine::Action::run) return answer(commandLine);
    if (!commandLine.backendUrl.isEmpty()) ApiConfig::setBaseUrl(commandLine.backendUrl);

    // Every line from here on, Qt's own warnings too, also goes to the log file.
    core::installMessageHandler();
    const bool logFileOpen = core::openLogFile({core::defaultLogFilePath()});
    // MOVARA_LOOK=light starts in the light look (scripted runs under a virtual display take both looks).
    if (qEnvironmentVariable("MOVARA_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
    const QStringList arguments = absoluteArguments(commandLine.positional, QDir::currentPath());

    SingleInstance instance(SingleInstance::defaultKey());
    if (SingleInstance::forwardArguments(instance.key(), arguments, 2000)) return 0;
    // A running program that holds the name but answers late (busy starting
    // up or building a page on a loaded machine) is waited for longer rather
    // than joined by a second program.
    if (!instance.listen() && SingleInstance::forwardArguments(instance.key(), arguments, 20000)) return 0;

    // The one running program: a crash of this run leaves a report, and the
    // report of a crashed last run is mentioned once.
    const QString stateFolder = core::stateFolder();
    movara::setPreviousCrashReport(platform::takePreviousCrash(stateFolder));
    platform::installCrashHandler(stateFolder, BuildInfo::version().toUtf8());
    core::logLine(logFileOpen ? QStringLiteral("[MAIN] log file %1").arg(core::logFilePath())
                              : QStringLiteral("[MAIN] no log file (%1 cannot be written)").arg(core::defaultLogFilePath()));

    // The desktop matches the window to its entry (Wayland's app id, X11's class).
    QGuiApplication::setDesktopFileName(BuildInfo::appId());
    // The icon once the window has drawn its first frame: drawn at four
    // sizes and handed to the window system as one large property (about
    // 350 KB), it held back the window's first appearance by a couple of
    // milliseconds, and set in the event loop's first turn it still came
    // before the first paint; a desktop takes an icon given later as well.
    movara::holdUntilFirstFrame();
    movara::afterFirstFrame([] { QApplication::setWindowIcon(programIcon()); });
    MainWindow window;
    window.restorePlace();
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
