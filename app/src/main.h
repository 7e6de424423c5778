#pragma once
// The App library's entry: the host program creates the application and its
// main window, then hands control here.

#include <QString>
#include <QUrl>
#include <functional>

#include <qcoro/qcorotask.h>

class QApplication;
class QMainWindow;
class LocalDb;
class RemoteConfigService;

namespace core {
class BoxStore;
class Prefs;
}
namespace platform {
class AppUpdater;
class CrashReporter;
class FirebaseApp;
class HostedDb;
}

namespace movara {

// What start-up talks to. The program fills it from its provider container;
// tests point it at temporary stores and fakes.
struct StartupEnvironment {
    core::Prefs* prefs = nullptr;
    core::BoxStore* boxStore = nullptr;
    LocalDb* localDb = nullptr;
    platform::HostedDb* hostedDb = nullptr;
    platform::FirebaseApp* firebase = nullptr;
    platform::CrashReporter* crashReporter = nullptr;
    RemoteConfigService* remoteConfig = nullptr;
    platform::AppUpdater* updater = nullptr;  // none: no desktop updater
    QString backendBaseUrl;                   // the warm-up request's target
    QUrl updateFeedUrl;                       // empty: the updater is not configured
    // Replaces the media-engine initialisation (tests); empty: libmpv.
    std::function<void()> initMediaEngine;
};

// The start-up steps before the root view, in their fixed order; each
// platform step is guarded (its failure is logged with "[MAIN] …" and
// start-up goes on). Never throws.
QCoro::Task<void> runStartup(StartupEnvironment env);

// Fire-and-forget GET <baseUrl>/health on a client of its own (6 s connect
// time-out) so that the backend is awake when the first real request comes.
// Logs "[WarmUp] /health <status> in <ms>ms" or "[WarmUp] failed (ignored): <error>".
void warmUpBackend(const QString& baseUrl);

// Configures the desktop updater (feed, daily checks) and asks for one
// background check; failures log "[UPDATER] <error>". Not awaited by start-up.
void initDesktopUpdater(platform::AppUpdater& updater, const QUrl& feedUrl);

// The update feed of the shipped configuration: the hosted storage's public
// "downloads/macos/appcast.xml" (empty when the hosted database is not configured),
// unless MOVARA_UPDATE_FEED_URL says otherwise.
QUrl defaultUpdateFeedUrl();

// The report a crashed last run left (platform::takePreviousCrash): once the
// window is shown the program logs "[MAIN] the last run closed unexpectedly;
// its report: <path>" and says so in a notice. Empty: nothing to say.
void setPreviousCrashReport(const QString& reportPath);

// Runs the start-up steps, shows the window and runs the event loop. Returns the exit code.
int appMain(QApplication& app, QMainWindow& window);

}  // namespace movara
