// Start-up: the steps run in their fixed order with their "[MAIN]" lines,
// every platform step is guarded, and the display preferences are in place
// before the first view.

#include "main.h"

#include "app_binding.h"
#include "config/app_colors.h"
#include "config/chat_font_scale.h"
#include "config/desktop_layout.h"
#include "core/box_store.h"
#include "core/prefs.h"
#include "l10n/app_lang.h"
#include "legal/licence_registry.h"
#include "platform/crash_reporting.h"
#include "platform/firebase_app.h"
#include "platform/media_engine.h"
#include "services/local_db.h"
#include "services/local_notification_service.h"
#include "services/remote_config_service.h"
#include "support/fake_backend.h"
#include "support/fake_crash_reporter.h"
#include "support/fake_hosted_db.h"
#include "support/fake_remote_config.h"
#include "support/test_util.h"
#include "utils/accent_color_pref.h"
#include "utils/date_format_pref.h"
#include "utils/ui_scale_pref.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

using testsupport::run;

namespace {

class FakeFirebaseApp final : public platform::FirebaseApp {
public:
    explicit FakeFirebaseApp(bool up) : m_up(up) {}
    QCoro::Task<void> initializeApp() override {
        if (!m_up) throw platform::FirebaseError("no Firebase project");
        m_has = true;
        co_return;
    }
    bool hasApp() const override { return m_has; }

private:
    bool m_up;
    bool m_has = false;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::freshDir(QStringLiteral("startup"));
        prefs = std::make_unique<core::Prefs>(dir + QStringLiteral("/prefs.ini"));
        boxes = std::make_unique<core::BoxStore>(dir + QStringLiteral("/boxes"));
        localDb = std::make_unique<LocalDb>(*boxes);
        remoteConfig = std::make_unique<RemoteConfigService>(
            nullptr, [this]() -> platform::RemoteConfigClient& { return remoteClient; });
        ASSERT_TRUE(backend.listen());
        platform::resetCrashReporting();
    }
    void TearDown() override {
        // Nothing a test held for a first frame waits into the next test.
        movara::releaseFirstFrameWork();
        platform::resetCrashReporting();
        AppLang::setRoleSilently(QString());
        // The start-up handed the process's notification service this test's
        // preferences, which go with the test.
        LocalNotificationService::I().setPrefs(nullptr);
    }

    movara::StartupEnvironment environment(platform::FirebaseApp& firebase) {
        movara::StartupEnvironment env;
        env.prefs = prefs.get();
        env.boxStore = boxes.get();
        env.localDb = localDb.get();
        env.hostedDb = &hostedDb;
        env.firebase = &firebase;
        env.crashReporter = &reporter;
        env.remoteConfig = remoteConfig.get();
        env.backendBaseUrl = backend.baseUrl();
        env.initMediaEngine = [] {};
        return env;
    }

    // The "[MAIN]" lines in the order they were logged, without their details.
    static QStringList mainSteps(const testsupport::LogCapture& logs) {
        QStringList steps;
        for (const QString& line : logs.lines()) {
            if (!line.startsWith(QLatin1String("[MAIN] "))) continue;
            const qsizetype colon = line.indexOf(QLatin1String(": "));
            steps << (colon < 0 ? line : line.left(colon));
        }
        return steps;
    }

    QString dir;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<core::BoxStore> boxes;
    std::unique_ptr<LocalDb> localDb;
    testsupport::FakeHostedDb hostedDb;
    testsupport::FakeCrashReporter reporter;
    testsupport::FakeRemoteConfig remoteClient;
    std::unique_ptr<RemoteConfigService> remoteConfig;
    fake::FakeBackend backend;
};

TEST_F(StartupTest, WithEveryServiceUpTheStepsRunInOrderAndCrashReportingTakesOver) {
    FakeFirebaseApp firebase(true);
    testsupport::LogCapture logs;
    run(movara::runStartup(environment(firebase)));
    EXPECT_EQ(mainSteps(logs), (QStringList{"[MAIN] Firebase initialized OK", "[MAIN] Supabase initialized OK",
                                            "[MAIN] Crashlytics initialized"}))
        << logs.joined().toStdString();
    EXPECT_TRUE(movara::AppBinding::_bindingIsUp());
    EXPECT_TRUE(hostedDb.supabaseReady());
    EXPECT_TRUE(localDb->isInitialized());
    EXPECT_TRUE(platform::crashReportingIsUp());

    // Network trouble is a non-fatal report, anything else a fatal one.
    platform::reportUncaughtError(QStringLiteral("ClientException: Failed host lookup: 'api.movara.fit'"));
    platform::reportUncaughtError(std::make_exception_ptr(std::logic_error("Bad state: no element")));
    ASSERT_EQ(reporter.reports().size(), 2);
    EXPECT_FALSE(reporter.reports()[0].fatal);
    EXPECT_TRUE(reporter.reports()[1].fatal);

    // The warm-up request reached the backend, and remote configuration started.
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/health"), 1));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !logs.linesContaining(QStringLiteral("[WarmUp] /health 200 in ")).isEmpty(); }))
        << logs.joined().toStdString();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !logs.linesContaining(QStringLiteral("[RC] Activated")).isEmpty(); }))
        << logs.joined().toStdString();
}

TEST_F(StartupTest, WithServicesDownEveryStepIsLoggedAndTheFallbackContainsErrors) {
    FakeFirebaseApp firebase(false);
    hostedDb.setInitFailing(true);
    auto env = environment(firebase);
    env.initMediaEngine = [] { throw platform::MediaEngineError("libmpv.so.2: cannot open shared object file"); };
    env.backendBaseUrl = QStringLiteral("http://127.0.0.1:9");  // nobody listens there
    // A file where the box folder should be: neither the store nor the boxes come up.
    QDir(dir + QStringLiteral("/boxes")).removeRecursively();
    QFile blocker(dir + QStringLiteral("/boxes"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    testsupport::LogCapture logs;
    run(movara::runStartup(env));
    EXPECT_EQ(mainSteps(logs),
              (QStringList{"[MAIN] Media engine (libmpv) init failed", "[MAIN] Firebase init failed",
                           "[MAIN] Supabase init failed", "[MAIN] Box store init failed", "[MAIN] LocalDb init FAILED",
                           "[MAIN] LocalDb recovery FAILED"}))
        << logs.joined().toStdString();
    EXPECT_FALSE(localDb->isInitialized());
    EXPECT_FALSE(platform::crashReportingIsUp());
    EXPECT_TRUE(logs.linesContaining(QStringLiteral("[RC]")).isEmpty());  // no Firebase: no remote configuration

    // An uncaught error is contained: logged, nothing reported, the program goes on.
    logs.clear();
    platform::reportUncaughtError(std::make_exception_ptr(std::logic_error("Bad state: boom")));
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[MAIN] Uncaught async error (contained): ")).size(), 1) << logs.joined().toStdString();
    EXPECT_TRUE(reporter.reports().isEmpty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !logs.linesContaining(QStringLiteral("[WarmUp] failed (ignored): ")).isEmpty(); }))
        << logs.joined().toStdString();
}

// Counts the paints a widget receives.
class WindowPaints : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(StartupTest, TheWarmUpRequestWaitsForTheWindowsFirstPaint) {
    QWidget window;
    WindowPaints counter;
    window.installEventFilter(&counter);
    window.resize(320, 200);

    movara::holdUntilFirstFrame();
    FakeFirebaseApp firebase(true);
    testsupport::LogCapture logs;
    run(movara::runStartup(environment(firebase)));
    // The steps are over; the warm-up is kept, nothing was asked of the backend.
    EXPECT_EQ(movara::firstFrameWorkWaiting(), 1);
    int paintsWhenReleased = -1;
    movara::afterFirstFrame([&] { paintsWhenReleased = counter.paints; });
    EXPECT_EQ(movara::firstFrameWorkWaiting(), 2);

    window.show();
    movara::releaseAfterFirstPaint(&window);
    EXPECT_TRUE(backend.requests(QStringLiteral("GET"), QStringLiteral("/health")).isEmpty());
    // After the window's paint the warm-up goes out, then the next piece runs.
    EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/health"), 1));
    EXPECT_TRUE(testsupport::waitUntil([&] { return paintsWhenReleased >= 0; }));
    EXPECT_GE(paintsWhenReleased, 1);
    EXPECT_EQ(movara::firstFrameWorkWaiting(), 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !logs.linesContaining(QStringLiteral("[WarmUp] /health 200 in ")).isEmpty(); }))
        << logs.joined().toStdString();

    // Once released, work runs at once.
    bool ranAtOnce = false;
    movara::afterFirstFrame([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
}

TEST_F(StartupTest, TheDisplayPreferencesAreLoadedBeforeTheFirstView) {
    prefs->setString(QStringLiteral("accent_color"), QStringLiteral("blue"));
    prefs->setString(QStringLiteral("date_display_format"), QStringLiteral("mmDdYyyy"));
    prefs->setString(QStringLiteral("app_language"), QStringLiteral("en"));
    prefs->setDouble(QStringLiteral("ui_scale"), 1.2);
    prefs->setDouble(QStringLiteral("chat_font_scale"), 1.3);
    prefs->setDouble(QStringLiteral("desktop_side_panel_width"), 900);
    FakeFirebaseApp firebase(false);
    run(movara::runStartup(environment(firebase)));

    EXPECT_EQ(AccentColorPref::notifier().value(), QStringLiteral("blue"));
    EXPECT_EQ(AppColors::primary(), QColor::fromRgba(0xFF3982FF));
    EXPECT_EQ(DateFormatPref::notifier().value(), DateDisplayFormat::mmDdYyyy);
    EXPECT_DOUBLE_EQ(UiScalePref::notifier().value(), 1.2);
    EXPECT_DOUBLE_EQ(chatFontScale().value(), 1.3);
    EXPECT_DOUBLE_EQ(desktopSidePanelWidth().value(), 720);  // clamped to the panel's widest
    AppLang::setRoleSilently(QStringLiteral("client"));
    EXPECT_TRUE(AppLang::isEnglish());

    // The licence of the animated emoji artwork is listed.
    bool listed = false;
    for (const auto& entry : LicenceRegistry::entries()) listed |= entry.packages.contains(QStringLiteral("Noto Animated Emoji"));
    EXPECT_TRUE(listed);

    // Back to the defaults for the other tests of this program.
    AccentColorPref::set(QStringLiteral("orange"), *prefs);
    DateFormatPref::set(DateDisplayFormat::ddMmYyyy, *prefs);
    UiScalePref::set(1.0, *prefs);
    AppLang::set(QStringLiteral("it"), *prefs);
}

}  // namespace
