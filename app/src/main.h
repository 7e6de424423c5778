#pragma once
// The App library's entry: the host program creates the application and its
// main window, then hands control here.

#include <QString>
#include <QUrl>
#include <functional>

#include <qcoro/qcorotask.h>

class QApplication;
class QMainWindow;
class QWidget;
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

// Work that waits for the main window's first frame, so that it neither
// holds that frame back nor lands in the stretch that draws it. Once
// holdUntilFirstFrame() is called, afterFirstFrame() keeps its work until
// releaseAfterFirstPaint(window) sees the window's next paint (or
// releaseFirstFrameWork() is called); then the kept pieces run in the order
// given, one a turn. Without a hold (the start-up steps alone, as tests run
// them), or once released, afterFirstFrame() runs its work at once.
void holdUntilFirstFrame();
void afterFirstFrame(std::function<void()> work);
void releaseAfterFirstPaint(QWidget* window);
void releaseFirstFrameWork();
// How many pieces wait for the first frame.
int firstFrameWorkWaiting();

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
