#include "main.h"

#include "app_binding.h"
#include "config/api_config.h"
#include "config/app_fonts.h"
#include "config/app_theme.h"
#include "config/chat_font_scale.h"
#include "config/desktop_layout.h"
#include "config/window_metrics.h"
#include "core/box_store.h"
#include "core/clock.h"
#include "core/http_client.h"
#include "core/ui_stretch_meter.h"
#include "core/log.h"
#include "core/log_times.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/start_pages.h"
#include "gym_app.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "l10n/qt_translations.h"
#include "legal/licence_registry.h"
#include "platform/app_updater.h"
#include "platform/crash_handler.h"
#include "platform/crash_reporting.h"
#include "platform/firebase_app.h"
#include "platform/hosted_db.h"
#include "platform/media_engine.h"
#include "platform/web_channel.h"
#include "providers/session_providers.h"
#include "services/storage_service.h"
#include "services/fiscal_desk_claims.h"
#include "services/local_db.h"
#include "services/local_notification_service.h"
#include "services/remote_config_service.h"
#include "services/share_intent_service.h"
#include "utils/accent_color_pref.h"
#include "utils/date_format_pref.h"
#include "utils/ui_scale_pref.h"
#include "widgets/after_paint.h"
#include "widgets/crash_notice.h"
#include "widgets/shell/ui_scale_wrapper.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace movara {

namespace {

// Runs one synchronous start-up step; a failure logs prefix + error and start-up goes on.
template <class F>
bool guarded(const QString& prefix, F&& step) {
    try {
        step();
        return true;
    } catch (...) {
        core::logLine(prefix + http::errorTextForLog(std::current_exception()));
        return false;
    }
}

// The preferences store and the box store keep their default locations on
// the desktop: one program instance per user, no per-instance folder.
void applyPreferenceScope() {}

// The icon set and the interface font, before the first frame.
void _preloadIconFonts() {
    AppFonts::install();
    try {
        IconLibrary::preload();
    } catch (...) {
        core::logLine(QStringLiteral("icon font preload failed: ") + http::errorTextForLog(std::current_exception()));
    }
}

const QString notoEmojiLicence = QStringLiteral(
    "Animated emoji artwork by Google — \"Noto Animated Emoji\", licensed under Creative Commons "
    "Attribution 4.0 (CC BY 4.0).\nhttps://creativecommons.org/licenses/by/4.0/");

QString& previousCrashReport() {
    static QString path;
    return path;
}

// Says once, in the window, that the last run closed unexpectedly and where
// its report is, until the person closes the notice.
void noticePreviousCrash(QWidget* window) {
    const QString report = previousCrashReport();
    if (report.isEmpty()) return;
    previousCrashReport().clear();
    core::logLine(QStringLiteral("[MAIN] the last run closed unexpectedly; its report: %1").arg(report));
    QPointer<QWidget> where(window);
    QTimer::singleShot(0, qApp, [where, report] {
        if (where) showCrashNotice(where, report);
    });
}

// The root view: the routed application in the main window (at the size
// and place the window was given, its remembered one).
void showRootView(QMainWindow& window, core::ProviderContainer& container, platform::FirebaseApp* firebase,
                  platform::CrashReporter* reporter) {
    GymApp::Options options;
    options.firebase = firebase;
    options.crashReporter = reporter;
    window.setCentralWidget(new GymApp(container, options, &window));
    core::logTimedMark("[MAIN] root view made");
    window.setWindowTitle(QStringLiteral("Movara Fit"));
    if (!window.isVisible()) window.show();
    core::logTimedMark("[MAIN] root view shown");
    noticePreviousCrash(window.centralWidget());
    // The tests' forced crash, once the window is up.
    if (!qEnvironmentVariableIsEmpty("MOVARA_TEST_CRASH")) {
        if (platform::forcedCrashAllowed()) QTimer::singleShot(0, qApp, [] { platform::crashForTest(); });
        else core::logLine(QStringLiteral("[MAIN] MOVARA_TEST_CRASH ignored: a product build crashes on purpose only with MOVARA_DEV_TOOLS=1"));
    }
}

struct FirstFrameWork {
    bool held = false;
    std::vector<std::function<void()>> waiting;
};

FirstFrameWork& firstFrameWork() {
    static FirstFrameWork work;
    return work;
}

}  // namespace

void holdUntilFirstFrame() { firstFrameWork().held = true; }

void afterFirstFrame(std::function<void()> work) {
    FirstFrameWork& first = firstFrameWork();
    if (first.held) {
        first.waiting.push_back(std::move(work));
        return;
    }
    work();
}

void releaseFirstFrameWork() {
    core::logTimedMark("[MAIN] first frame drawn");
    FirstFrameWork& first = firstFrameWork();
    first.held = false;
    std::vector<std::function<void()>> waiting;
    waiting.swap(first.waiting);
    for (std::function<void()>& work : waiting) ui::oneATurn(qApp, std::move(work));
}

void releaseAfterFirstPaint(QWidget* window) {
    if (!window) {
        releaseFirstFrameWork();
        return;
    }
    ui::afterNextPaint(window, [] { releaseFirstFrameWork(); });
}

int firstFrameWorkWaiting() { return int(firstFrameWork().waiting.size()); }

void setPreviousCrashReport(const QString& reportPath) { previousCrashReport() = reportPath; }

void warmUpBackend(const QString& baseUrl) {
    [](QString base) -> QCoro::Task<void> {
        // The TLS backend an https request sets up the first time (Qt's
        // OpenSSL plug-in and its library, 10-15 ms) is loaded on a worker
        // thread rather than on the UI thread in the request's making.
        if (base.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)) co_await platform::WebChannel::prepare();
        const qint64 started = core::Clock::instance().monotonicMs();
        http::BaseOptions options;
        options.baseUrl = base;
        options.connectTimeoutMs = 6000;  // no other time-out
        auto* client = new http::HttpClient(options, nullptr, nullptr);
        try {
            auto request = client->makeRequest(QStringLiteral("GET"), QStringLiteral("/health"));
            request.responseType = http::ResponseType::bytes;  // read whole, then dropped
            const http::HttpResponse reply = co_await client->fetch(std::move(request));
            const qint64 elapsed = core::Clock::instance().monotonicMs() - started;
            core::logLine(QStringLiteral("[WarmUp] /health %1 in %2ms").arg(reply.statusCode).arg(elapsed));
        } catch (...) {
            core::logLine(QStringLiteral("[WarmUp] failed (ignored): ") + http::errorTextForLog(std::current_exception()));
        }
        client->deleteLater();  // closes its connections
    }(baseUrl);
}

void initDesktopUpdater(platform::AppUpdater& updater, const QUrl& feedUrl) {
    if (feedUrl.isEmpty()) {
        core::logLine(QStringLiteral("[UPDATER] no update feed is configured"));
        return;
    }
    [](platform::AppUpdater* u, QUrl feed) -> QCoro::Task<void> {
        try {
            u->setFeedURL(feed);
            u->setUpdateCheckInterval(86400);
            co_await u->checkForUpdatesInBackground();
        } catch (...) {
            core::logLine(QStringLiteral("[UPDATER] ") + http::errorTextForLog(std::current_exception()));
        }
    }(&updater, feedUrl);
}

QUrl defaultUpdateFeedUrl() {
    const QString fromEnv = qEnvironmentVariable("MOVARA_UPDATE_FEED_URL");
    if (!fromEnv.isEmpty()) return QUrl(fromEnv);
    const QString project = platform::HostedDbSettings::fromBuild().url;
    if (project.isEmpty()) return {};
    return QUrl(project + QStringLiteral("/storage/v1/object/public/downloads/macos/appcast.xml"));
}

QCoro::Task<void> runStartup(StartupEnvironment env) {
    // 1-2: the binding (with the Control-click translator) and the store locations.
    AppBinding::ensureInitialized();
    applyPreferenceScope();
    // 4: layout values of the first frame; a broken store keeps the defaults.
    guarded(QStringLiteral("[MAIN] Side panel width restore failed: "), [&] { restoreSidePanelWidth(*env.prefs); });
    guarded(QStringLiteral("[MAIN] Chat font scale restore failed: "), [&] { restoreChatFontScale(*env.prefs); });
    // 5: the licence of artwork that is not in a package of its own.
    LicenceRegistry::add({QStringLiteral("Noto Animated Emoji")}, notoEmojiLicence);
    // 6: edge-to-edge display and system bars do not exist on the desktop.
    // 7: wake the backend early, once the first frame is drawn (its client,
    // its thread and, for https, the TLS backend are no part of that frame);
    // never awaited.
    afterFirstFrame([base = env.backendBaseUrl] { warmUpBackend(base); });
    // 8: the video engine.
    guarded(QStringLiteral("[MAIN] Media engine (libmpv) init failed: "), [&] {
        if (env.initMediaEngine) {
            env.initMediaEngine();
        } else {
            platform::mediaEngine().ensureInitialized(platform::libmpvPathForThisPlatform());
        }
    });
    // 9: Firebase, which crash reporting and remote configuration need.
    try {
        co_await env.firebase->initializeApp();
        core::logLine(QStringLiteral("[MAIN] Firebase initialized OK"));
    } catch (...) {
        core::logLine(QStringLiteral("[MAIN] Firebase init failed: ") + http::errorTextForLog(std::current_exception()));
    }
    // 10: local notifications; a failure is ignored.
    try {
        LocalNotificationService::I().setPrefs(env.prefs);
        co_await LocalNotificationService::I().init();
    } catch (...) {
    }
    // 11: media shared into the program (none reach a desktop program).
    guarded(QStringLiteral("[MAIN] ShareIntentService init failed: "), [] { ShareIntentService::instance().init(); });
    // 12: the hosted database ("[MAIN] Supabase …" lines); realtime stays off when it fails.
    co_await env.hostedDb->start();
    // 13: the box store; without it the program runs without local boxes.
    guarded(QStringLiteral("[MAIN] Box store init failed: "), [&] { env.boxStore->initFolder(); });
    // 14: local boxes, wiped and opened again once when damaged.
    co_await initLocalDbWithRecovery(*env.localDb);
    // 15: the display preferences, each keeping its default on failure.
    AccentColorPref::load(*env.prefs);
    DateFormatPref::load(*env.prefs);
    AppLang::load(*env.prefs);
    UiScalePref::load(*env.prefs);
    // 3: icons and fonts, so that no icon is drawn blank in the first frame:
    // after the steps that use no font, while the program's font database is
    // filled on a thread of its own (AppFonts::fillDatabaseInBackground),
    // which the font step waits for.
    _preloadIconFonts();
    // 16: remote configuration, never awaited.
    platform::FirebaseApp* firebase = env.firebase;
    env.remoteConfig->setFirebaseAppCheck([firebase] { return firebase->hasApp(); });
    platform::runDetached(env.remoteConfig->init());
    // 17-18: crash reporting when Firebase is up; otherwise the contained fallback.
    co_await platform::installCrashReporting(env.crashReporter, env.firebase->hasApp());
}

int appMain(QApplication& app, QMainWindow& window) {
    QApplication::setApplicationName(QStringLiteral("Movara"));
    QApplication::setOrganizationName(QStringLiteral("Movara"));
    holdUntilFirstFrame();
    core::startUiStretchMeterFromEnvironment();
    AppTheme::install(app);

    auto* container = new core::ProviderContainer({}, nullptr);
    container->setParent(&app);
    StartupEnvironment env;
    env.prefs = container->read(prefsProvider).get();
    env.boxStore = container->read(boxStoreProvider);
    env.localDb = container->read(localDbProvider);
    env.hostedDb = container->read(hostedDbProvider).get();
    env.firebase = &platform::firebaseApp();
    env.crashReporter = &platform::crashReporter();
    env.remoteConfig = &RemoteConfigService::I();
    env.updater = &platform::appUpdater();
    env.backendBaseUrl = ApiConfig::baseUrl();
    env.updateFeedUrl = defaultUpdateFeedUrl();
    core::logLine(QStringLiteral("[MAIN] backend %1").arg(env.backendBaseUrl));

    [](StartupEnvironment e, QPointer<QMainWindow> w, core::ProviderContainer* c) -> QCoro::Task<void> {
        platform::AppUpdater* updater = e.updater;
        const QUrl feed = e.updateFeedUrl;
        platform::FirebaseApp* firebase = e.firebase;
        platform::CrashReporter* reporter = e.crashReporter;
        co_await runStartup(std::move(e));
        core::logTimedMark("[MAIN] start-up steps done");
        // Qt's own texts (dialogs, context menus) in the language just loaded.
        l10n::followLanguageWithQtTranslations();
        // 19: the root view (in the chosen UI scale); 20: the desktop updater, never awaited.
        if (WindowMetrics::scale() != 1.0) AppTheme::apply(*qApp);
        if (w) showRootView(*w, *c, firebase, reporter);
        // What waited for the first frame comes once the window has painted.
        releaseAfterFirstPaint(w);
        // The keyring's first answer is slow: the stored session's tokens are
        // read on the keychain's thread from now on, while the first frame is
        // drawn. Not earlier: without a session bus the keychain library
        // launches one, which would hold back the first window.
        c->read(storageServiceProvider)->preloadToken();
        if (updater) initDesktopUpdater(*updater, feed);
        // A second later the first frame is drawn and the start's own work
        // is over: what only it needed goes back to the system.
        QTimer::singleShot(1000, qApp, [] {
            const core::StartPagesReleased released = core::releaseStartOnlyPages();
            core::logLine(QStringLiteral("[MAIN] start-only memory released: loader tables %1 KB%2")
                              .arg(released.loaderTableBytes / 1024)
                              .arg(released.heapTrimmed ? QStringLiteral(", free heap pages") : QString()));
        });
    }(env, &window, container);
    const int code = app.exec();
    // What was set last (the window's size, a choice made just before
    // quitting) may still be on its way to the preferences file.
    core::Prefs::waitForWrites();
    FiscalDeskClaims::deskIdWriter().waitForDone();
    AppFonts::waitForBackgroundWork();
    return code;
}

}  // namespace movara
