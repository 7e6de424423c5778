// The root app: the redirect rules and the route table, pages recreated on a
// display-preference change, navigation and documents that wait for the
// root navigator, and a document kept until sign-in.

#include "gym_app.h"
#include "screens/auth/auth_frame.h"
#include "screens/community/comments_sheet.h"
#include "screens/auth/auth_screen.h"
#include "screens/auth/login_form.h"
#include "screens/auth/trainer_invite_screen.h"

#include "app_router.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "core/heap_trim.h"
#include "widgets/calendar_paint.h"
#include <QPainter>
#include "l10n/app_lang.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/gym_providers.h"
#include "platform/crash_reporting.h"
#include "providers/push_intents.h"
#include "services/file_open_service.h"
#include "services/local_notification_service.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/app_dialogs.h"
#include "support/fake_notification_center.h"
#include "support/fake_push_messaging.h"
#include "services/storage_service.h"
#include "services/sync_queue.h"
#include "providers/session_providers.h"
#include "support/fake_account_data.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/fake_biometrics.h"
#include "support/fake_gym.h"
#include "support/memory_secure_store.h"
#include "widgets/app_toast.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "core/prefs.h"
#include "services/system_wake_watcher.h"
#include "services/trainer_invite_flow.h"
#include "utils/accent_color_pref.h"
#include "widgets/app_button.h"
#include "widgets/account/language_sheet.h"
#include "widgets/shell/update_sheet.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the AuthState a rule is tested with. A user is filled in only for authenticated and
// locked, so role and mustChange have no effect with the other statuses: stateOf(unauthenticated,
// {}, false, true) gives a state with no user and only a pending social sign-up.
AuthState stateOf(AuthStatus status, QString role = QStringLiteral("client"), bool mustChange = false,
                  bool pendingSocial = false) {
    AuthState s;
    s.status = status;
    if (status == AuthStatus::authenticated || status == AuthStatus::locked) {
        User u;
        u.id = QStringLiteral("u1");
        u.username = QStringLiteral("anna");
        u.role = std::move(role);
        u.mustChangePassword = mustChange;
        s.user = u;
    }
    if (pendingSocial) s.pendingSocialSignup = SocialSignupRequired{};
    return s;
}

// The pages the route table builds start their reads: they go to a fake
// backend of the test's own on 127.0.0.1, never to the program's own
// address (unreachable from a test machine, where a read waited for its
// name lookup, on the wire into the next test).
class RouterRules : public testsupport::BackendTest {};

// Asks approuter::redirect directly, with no router or page involved: each row gives a state and a
// path, and the answer is either the new location or nullopt for staying. The pages that are
// themselves a redirect's target have a row of their own that stays, such as locked on "/unlock";
// if they redirected again, the router would never settle.
TEST_F(RouterRules, RedirectTable) {
    const AuthState out = stateOf(AuthStatus::unauthenticated);
    const AuthState loading = stateOf(AuthStatus::loading);
    const AuthState in = stateOf(AuthStatus::authenticated);
    const AuthState mustChange = stateOf(AuthStatus::authenticated, QStringLiteral("trainer"), true);
    const AuthState locked = stateOf(AuthStatus::locked);
    const AuthState social = stateOf(AuthStatus::unauthenticated, {}, false, true);
    const struct {
        const char* what;
        // A reference, not a copy: the rows point at the AuthState locals above, which therefore
        // have to outlive the table.
        const AuthState& state;
        const char* path;
        const char* to;  // nullptr: stay
    } cases[] = {
        {"signed out, post link", out, "/post/42", nullptr},
        {"signed out, plan link", out, "/plan/abc", nullptr},
        {"signed out, invite link", out, "/t/XY12", nullptr},
        {"signed out, home", out, "/home", "/login"},
        {"signed out, register", out, "/register", nullptr},
        {"loading counts as signed out", loading, "/owner", "/login"},
        {"locked anywhere", locked, "/home", "/unlock"},
        {"locked on unlock", locked, "/unlock", nullptr},
        {"pending social sign-up from login", social, "/login", "/social-signup"},
        {"pending social sign-up on its page", social, "/social-signup", nullptr},
        {"must change password, deep link", mustChange, "/post/1", "/change-password"},
        {"must change password, on its page", mustChange, "/change-password", nullptr},
        {"signed in on login", in, "/login", "/loading"},
        {"signed in on social sign-up", in, "/social-signup", "/loading"},
        {"signed in on unlock", in, "/unlock", "/loading"},
        {"signed in on loading", in, "/loading", nullptr},
        {"signed in on home", in, "/home", nullptr},
    };
    for (const auto& c : cases) {
        const auto to = approuter::redirect(c.state, QString::fromLatin1(c.path));
        if (c.to) {
            // Compares optional with optional, so an unexpected nullopt fails the row with its
            // name instead of being dereferenced.
            EXPECT_EQ(to, std::optional<QString>(QString::fromLatin1(c.to))) << c.what;
        } else {
            EXPECT_EQ(to, std::nullopt) << c.what;
        }
    }
    // The start location follows the same order of precedence as the table: a user who must change
    // the password goes to that page and not to "/loading", and a locked session goes to "/unlock"
    // even though it has a user.
    EXPECT_EQ(approuter::initialLocation(in), QStringLiteral("/loading"));
    EXPECT_EQ(approuter::initialLocation(mustChange), QStringLiteral("/change-password"));
    EXPECT_EQ(approuter::initialLocation(locked), QStringLiteral("/unlock"));
    EXPECT_EQ(approuter::initialLocation(out), QStringLiteral("/login"));
    // The width limit is inclusive: 1024 still allows the swipe, 1025 does not.
    EXPECT_TRUE(approuter::trainerSwipeOutAllowed(1024));
    EXPECT_FALSE(approuter::trainerSwipeOutAllowed(1025));
}

// Runs the real route table in a real router, so redirects, parameters and page building are
// checked together. The container and auth are declared before the router because the routes and
// the redirect refer to them; locals are destroyed in reverse order, so the router goes first.
TEST_F(RouterRules, TheRouteTableResolvesEveryFixedLocation) {
    core::ProviderContainer container;
    AuthState auth = stateOf(AuthStatus::authenticated);
    core::RouterOptions options;
    options.initialLocation = QStringLiteral("/loading");
    options.errorLocation = QStringLiteral("/loading");
    // Captures auth by reference: assigning a new state to auth below changes what the next go()
    // decides, without building the router again.
    options.redirect = [&](const core::RouteState& s) { return approuter::redirect(auth, s.path); };
    core::Router router(approuter::routes(container, [&] { return auth; }), options);

    const struct {
        const char* role;
        const char* home;
    } homes[] = {{"trainer", "/trainer"}, {"owner", "/owner"}, {"staff", "/staff/members"},
                 {"nutritionist", "/nutritionist"}, {"client", "/home"}, {"receptionist", "/home"}};
    for (const auto& h : homes) {
        auth = stateOf(AuthStatus::authenticated, QString::fromLatin1(h.role));
        // "/" has no page of its own here: it leads to the home of the role now in auth. Staff
        // land on "/staff/members" rather than on "/staff", and a role without a home of its own,
        // such as receptionist, gets the client's "/home", as does a role that is not set at all.
        router.go(QStringLiteral("/"));
        EXPECT_EQ(router.location(), QString::fromLatin1(h.home)) << h.role;
    }
    EXPECT_EQ(GymApp::_homeForRole(std::nullopt), QStringLiteral("/home"));

    // One signed-in trainer visits all the rows, the owner's and nutritionist's pages included, so
    // these rows check how locations resolve and not who may see them. Aliases change the location
    // ("/trainer/schedule" becomes "/trainer/profile"), an unknown path falls back to
    // errorLocation, and a query string stays part of the location.
    auth = stateOf(AuthStatus::authenticated, QStringLiteral("trainer"));
    const struct {
        const char* from;
        const char* to;
        const char* page;
    } fixed[] = {
        {"/staff", "/staff/members", "StaffDashboardScreen"},
        {"/trainer/schedule", "/trainer/profile", "TrainerProfileScreen"},
        {"/nutritionist/settings", "/nutritionist/profile", "NutritionistProfileScreen"},
        {"/no/such/place", "/loading", "LoadingSplashScreen"},
        {"/community/post/9", "/community/post/9", "PostByIdPage"},
        {"/trainer/community/user/4", "/trainer/community/user/4", "UserProfileScreen"},
        {"/owner/facilities/spazi", "/owner/facilities/spazi", "FacilityPlacePrototypeScreen"},
        {"/owner/settings?section=billing", "/owner/settings?section=billing", "OwnerSettingsScreen"},
    };
    for (const auto& f : fixed) {
        router.go(QString::fromLatin1(f.from));
        EXPECT_EQ(router.location(), QString::fromLatin1(f.to)) << f.from;
        ASSERT_TRUE(router.currentPage()) << f.from;
        // A page may carry a "pageName" property, which wins over its C++ class name. The class
        // name is used only when the property is empty or not set, so either form can match the
        // expected name.
        const QString neutral = router.currentPage()->property("pageName").toString();
        EXPECT_EQ(neutral.isEmpty() ? QString::fromLatin1(router.currentPage()->metaObject()->className()) : neutral,
                  QString::fromLatin1(f.page))
            << f.from;
    }

    // The trainer shell builds branches 0, 1, 3 and 4 ahead; the courses when first opened.
    router.go(QStringLiteral("/trainer"));
    core::StatefulNavigationShell* shell = router.currentStatefulShell();
    ASSERT_TRUE(shell);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shell->isBranchBuilt(i), i != 2) << i;
    // Opening the branch is what builds it, and the location follows the branch, as it would after
    // a tap in the shell.
    shell->goBranch(2);
    EXPECT_EQ(router.location(), QStringLiteral("/trainer/courses"));
    // The pages' reads are answered before the pages, the router and the
    // container go: none is left waiting on a client that is gone.
    EXPECT_TRUE(testsupport::waitUntilQuiet());
}

// Gives each test a window of the root app over the session that SessionTest prepares. The app is
// built on the session's container, so the order is fixed: the base SetUp comes before the app,
// and the app is gone before the base TearDown.
class GymAppTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        GymApp::Options options;
        // Keeps the app from connecting its services, so nothing but the test's own calls starts
        // work. The test about updates builds its own app with the default options instead.
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1100, 760);
        app->show();
    }
    void TearDown() override {
        app.reset();
        // The backup opener and the pending file belong to the process and not to the app, so they
        // would carry over into the next test. The default opener is put back in case a test
        // replaced it, and a path still waiting is taken and thrown away.
        GymApp::openBackupFile() = GymApp::defaultBackupOpener();
        FileOpenService::instance().takePending();
        SessionTest::TearDown();
    }
    core::Router* router() { return app->router(); }
    // Names the page on top by the same rule as the route table test: the "pageName" property
    // first, then the class name. With no current page it returns an empty string, which makes a
    // comparison fail instead of crashing.
    QString pageName() {
        QWidget* top = router()->currentPage();
        if (!top) return {};
        const QString neutral = top->property("pageName").toString();
        return neutral.isEmpty() ? QString::fromLatin1(top->metaObject()->className()) : neutral;
    }

    std::unique_ptr<GymApp> app;
};

TEST_F(GymAppTest, SignInAndOutMoveTheRouterAndAPreferenceChangeRecreatesThePages) {
    ASSERT_TRUE(router());
    EXPECT_EQ(router()->location(), QStringLiteral("/login"));
    EXPECT_EQ(pageName(), QStringLiteral("AuthScreen"));

    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    // "/loading", then the owner's home.
    EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/owner"); }))
        << router()->location().toStdString();
    router()->go(QStringLiteral("/owner/crm"));
    ASSERT_EQ(router()->location(), QStringLiteral("/owner/crm"));
    // Branch 1 of the owner's shell holds the CRM page. A QPointer turns null when its widget is
    // destroyed, so it can tell a page that was recreated from one that was only repainted; a
    // plain pointer would dangle.
    QPointer<QWidget> crm = router()->currentStatefulShell()->branchNavigator(1)->topPage();
    ASSERT_TRUE(crm);

    // An accent change recreates every page; the location stays.
    AccentColorPref::set(QStringLiteral("green"), *session->prefs);
    EXPECT_TRUE(crm.isNull());
    EXPECT_EQ(router()->location(), QStringLiteral("/owner/crm"));
    EXPECT_TRUE(router()->currentStatefulShell()->branchNavigator(1)->topPage());
    AccentColorPref::set(QStringLiteral("orange"), *session->prefs);

    // Signing out sends the router to the login page, and a dialog the
    // account had open goes with it (answered as dismissed).
    testsupport::Pending<std::optional<bool>> asked;
    testsupport::start(showConfirmDialog(router(), QStringLiteral("Eliminare la scheda?"), QStringLiteral("Non si torna indietro.")),
                       asked);
    // The dialog has to be in the overlay before the logout starts. Otherwise the logout could
    // finish first and the test would say nothing about a dialog that was open.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !OverlayHost::of(router())->entries().isEmpty(); }));
    testsupport::run(session->notifier().logout());
    EXPECT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/login"); }))
        << router()->location().toStdString();
    EXPECT_TRUE(testsupport::waitUntil([&] { return asked.done; }));
    // Two levels of optional: asked.value says that the dialog's task finished, and the inner
    // value is its answer, where true or false would be a button and nullopt means closed without
    // one.
    ASSERT_TRUE(asked.value);
    EXPECT_EQ(*asked.value, std::nullopt);  // dismissed
    // Looks for dialog routes only, on the entry itself or among its children, rather than for an
    // empty overlay: entries that are not routes may stay without failing the test.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        for (QWidget* entry : OverlayHost::of(router())->entries())
            if (OverlayRoute::of(entry) || entry->findChild<OverlayRoute*>()) return false;
        return true;
    }));
}

TEST_F(GymAppTest, APageLeftBehindLetsGoOfItsKeptShapesOnceTheProgramIsQuiet) {
    // A shape painted from a kept image (a calendar pill, a field's outline)
    // is kept while it is drawn: once the page it was drawn on is left and
    // the program is quiet, its image goes; what the page shown now drew
    // since stays.
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/owner"); }))
        << router()->location().toStdString();
    int painted = 0;
    // Each call paints on a new image, so anything reused between two calls has to come from the
    // cache behind drawCachedShape. The callback runs only when the shape has to be painted anew,
    // which makes painted the number of cache misses: two draws of one look leave it at 1.
    const auto draw = [&painted](const QByteArray& look) {
        QImage target(80, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&target);
        calendar_paint::drawCachedShape(p, QRectF(2, 2, 50, 20), look, [&painted](QPainter& g, const QRectF& box) {
            ++painted;
            g.fillRect(box, Qt::blue);
        });
    };
    const QByteArray left = "gym-app-test:a pill of the page left";
    const QByteArray shown = "gym-app-test:a pill of the page shown";
    draw(left);
    draw(left);
    EXPECT_EQ(painted, 1) << "drawn again from its kept image";
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Without this step a trim asked for during sign-in could still be waiting, and the pending
    // trim checked below would not have to come from the page change.
    clock.advance(core::kHeapTrimDelayMs);  // a trim that was waiting runs

    router()->go(QStringLiteral("/owner/crm"));
    ASSERT_EQ(router()->location(), QStringLiteral("/owner/crm"));
    // Drawn after the navigation but before the trim runs, so it counts as used by the new page.
    // The same draw made before go() would belong to the page left behind.
    draw(shown);
    EXPECT_EQ(painted, 2);
    EXPECT_TRUE(core::heapTrimPending());
    clock.advance(core::kHeapTrimDelayMs);
    EXPECT_FALSE(core::heapTrimPending());
    // The order of these two draws carries the proof: the shape of the new page leaves the count
    // at 2, and only the old one raises it to 3. The trim therefore let go of one shape and did
    // not empty the whole cache.
    draw(shown);
    EXPECT_EQ(painted, 2) << "drawn since the page change: kept";
    draw(left);
    EXPECT_EQ(painted, 3) << "the page left behind: its shape was let go and is painted anew";
}

// Detaching the navigator's key makes every try fail, so both waits run to their limit. Navigation
// and documents have limits of their own, and lastTries() reports the count of the latest wait.
TEST_F(GymAppTest, NavigationAndDocumentsGiveUpWhenTheRootNavigatorNeverAppears) {
    ASSERT_TRUE(router());
    globalNavigatorKey().detach(router()->rootNavigator());
    app->deferredGo(QStringLiteral("/post/7"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return app->lastTries() == GymApp::kNavigationTries; }));
    // Waiting for quiet after the limit was reached gives one more try the chance to show up in
    // the count, which the next line would then notice.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(app->lastTries(), 20);  // no 21st try
    EXPECT_EQ(router()->location(), QStringLiteral("/login"));

    QStringList dropped;
    // A document that is given up is reported by this signal with its path, while a navigation
    // that is given up shows only in the location that did not change.
    QObject::connect(app.get(), &GymApp::documentDropped, app.get(), [&](const QString& p) { dropped << p; });
    app->openDocument(QStringLiteral("/tmp/Libreria.mvdoc"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !dropped.isEmpty(); }));
    EXPECT_EQ(app->lastTries(), GymApp::kDocumentTries);

    // With the navigator back, a post link opens (it works without a session).
    globalNavigatorKey().attach(router()->rootNavigator());
    app->deferredGo(QStringLiteral("/post/7"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/post/7"); }));
    // The count starts again with each request: after the document's failed tries this navigation
    // needs one try, as the navigator is there at once.
    EXPECT_EQ(app->lastTries(), 1);
}

// Follows a document through the wait for a session, the delay after sign-in and the immediate
// path once signed in. The clock moves only by hand, so the delay can be checked to the
// millisecond.
TEST_F(GymAppTest, ADocumentOpenedWhileSignedOutOpensTwoSecondsAfterSignIn) {
    QStringList opened;
    // openBackupFile() returns a reference to the function the app calls, so assigning to it
    // replaces the opener for the whole process. This one notes the path and reports success, so
    // no real file is needed; TearDown puts the default back.
    GymApp::openBackupFile() = [&](QWidget*, core::ProviderContainer&, QString path) -> QCoro::Task<bool> {
        opened << path;
        co_return true;
    };
    FileOpenService::instance().onFileOpened = [this](const QString& path) { app->openDocument(path); };
    app->openDocument(QStringLiteral("/tmp/first.mvdoc"));
    app->openDocument(QStringLiteral("/tmp/second.mvdoc"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(opened.isEmpty());  // waits for a session; the later one replaces the first

    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    // The delay has to be running before the clock moves. If the clock were advanced while the
    // work after sign-in was still under way, that time would not count towards the delay and the
    // checks below would no longer be exact.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    clock.advance(GymApp::kPendingDocumentDelayMs - 1);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(opened.isEmpty());
    // One millisecond less than the delay opened nothing, and this last one opens the document.
    // The pair of steps fixes the length from both sides.
    clock.advance(1);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{QStringLiteral("/tmp/second.mvdoc")});

    // Signed in: a document opens right after the next frame.
    app->openDocument(QStringLiteral("/tmp/third.mvdoc"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return opened.size() == 2; }));
    // The service is a single instance that lives longer than this test, and the callback holds a
    // pointer to the fixture. It is cleared so that a file opened later does not call into a
    // fixture that is gone.
    FileOpenService::instance().onFileOpened = nullptr;
}

}  // namespace

namespace {

TEST_F(GymAppTest, TheUpdateSheetShowsTheVersionAndClosesOnLater) {
    UpdateInfo info;
    info.version = QStringLiteral("42");
    info.displayVersion = QStringLiteral("1.5.0");
    info.downloadUrl = QUrl(QStringLiteral("https://downloads.movara.fit/Movara-1.5.0.dmg"));
    testsupport::Pending<bool> closed;
    // Wraps a task without a result into one that returns true, so that Pending<bool> can record
    // when the sheet closes. The lambda is a temporary and captures nothing on purpose: what the
    // coroutine needs arrives as parameters, which live in its own frame after the lambda is gone.
    testsupport::start([](QWidget* c, UpdateInfo i) -> QCoro::Task<bool> {
        QCoro::Task<void> shown = showUpdateAvailableSheet(c, std::move(i));
        co_await std::move(shown);
        co_return true;
    }(app.get(), info), closed);
    UpdateSheet* sheet = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (sheet = app->window()->findChild<UpdateSheet*>()) != nullptr; }));
    auto* version = sheet->findChild<QLabel*>(QStringLiteral("updateVersion"));
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->text().contains(QLatin1String("1.5.0")));
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("updateDownload")));
    EXPECT_FALSE(closed.done);
    AppActionButton* later = nullptr;
    // The button is found by its label, which ties the test to the Italian text. If the label
    // changes, later stays null and the assertion below stops the test before the pointer is used.
    for (auto* b : sheet->findChildren<AppActionButton*>()) {
        if (b->label() == QStringLiteral("Più tardi")) later = b;
    }
    ASSERT_TRUE(later);
    later->activate();
    EXPECT_TRUE(testsupport::waitUntil([&] { return closed.done; }));
}

// Checks the two moments at which an update is looked for, shortly after the start and after the
// computer wakes, each with a delay of its own. With no update on offer neither may open a sheet
// or leave an updater line in the log.
TEST_F(GymAppTest, WithoutAnUpdateNoSheetIsShownAtStartOrAfterAWake) {
    app.reset();
    GymApp::Options options;  // the services connected, as in the program
    // Set up before the app is built, so that lines written during the start are caught as well.
    testsupport::LogCapture logs;
    app = std::make_unique<GymApp>(session->container(), options);
    app->show();
    clock.advance(GymApp::kFirstUpdateCheckMs);
    Q_EMIT SystemWakeWatcher::instance().wakes(120000);
    clock.advance(GymApp::kWakeUpdateCheckMs);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(app->window()->findChild<UpdateSheet*>(), nullptr);
    EXPECT_TRUE(logs.linesContaining(QStringLiteral("[UPDATER]")).isEmpty());
}

}  // namespace

namespace {

// Covers the stored invite from saving to use: only a client's sign-in turns it into a navigation,
// and another role's sign-in removes it. The store is a single instance for the process, so the
// test sets it up again for each part.
TEST_F(GymAppTest, APendingTrainerInviteOpensAfterAClientSignsInAndIsDroppedForOtherRoles) {
    TrainerInviteIntentStore& store = TrainerInviteIntentStore::instance();
    TrainerInviteIntent intent;
    intent.inviteCode = QStringLiteral("AB12CD34");
    intent.origin = QStringLiteral("manual");
    store.set(intent);
    store.markAutoAccept();
    store.markAutoAccept();  // once is enough
    EXPECT_TRUE(store.value()->acceptOnSignIn);
    // It survives a restart of the program.
    store.resetForTests();
    store.load();
    ASSERT_TRUE(store.value());
    EXPECT_EQ(store.value()->inviteCode, QStringLiteral("AB12CD34"));

    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    clock.advance(TrainerInviteFlow::kDelayMs - 1);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Still one millisecond short of the delay. The location looked for is built from the intent:
    // the code becomes the path, and "?auto=1" is there because markAutoAccept() was called before
    // the sign-in.
    EXPECT_NE(router()->location(), QStringLiteral("/t/AB12CD34?auto=1"));
    clock.advance(1);
    EXPECT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/t/AB12CD34?auto=1"); }))
        << router()->location().toStdString();

    // A trainer signing in with an intent pending: removed, no navigation.
    testsupport::run(session->notifier().logout());
    // Without this step the router could stay on the invite page after the logout, and the last
    // check, that no "/t/" location is shown, would fail for a reason that has nothing to do with
    // the trainer.
    router()->go(QStringLiteral("/login"));  // the invite page itself works without a session
    store.set(intent);
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // The intent is gone before the delay has passed, so the role decides at sign-in. The clock is
    // then moved past the full delay to show that no navigation was left waiting either.
    EXPECT_FALSE(store.value());
    clock.advance(TrainerInviteFlow::kDelayMs);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(router()->location().startsWith(QLatin1String("/t/")));

    // Blank codes and missing fields read as the defaults.
    EXPECT_FALSE(TrainerInviteIntent::fromJson(QJsonObject{{"code", "   "}}));
    const auto read = TrainerInviteIntent::fromJson(QJsonObject{{"code", "  XY  "}});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->inviteCode, QStringLiteral("XY"));
    EXPECT_EQ(read->origin, QStringLiteral("link"));
    EXPECT_FALSE(read->acceptOnSignIn);
    store.clear();
}

}  // namespace

namespace {

// Returns the text of the toast on screen. No toast and a toast without a message label both give
// an empty string, so callers wait for a text that is not empty instead of checking for null.
QString shownToastText() {
    QWidget* toast = currentAppToast();
    auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
    return label ? label->text() : QString();
}

// Emits the application's own signal, since a test cannot count on the desktop to move the window
// to the back. With a direct connection the receivers in this thread have run when it returns.
// QGuiApplication::applicationState() itself does not change.
void sendApplicationState(Qt::ApplicationState state) {
    ASSERT_TRUE(QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Qt::DirectConnection,
                                          Q_ARG(Qt::ApplicationState, state)));
}

}  // namespace

// Runs the same course for two ways of coming back: an action fails to go out, the queue waits,
// the app comes back and the action is sent. The email is set as unverified before the sign-in, so
// that the signed-in user already has it that way.
TEST_F(GymAppTest, BackInTheForegroundOrAfterAWakeTheQueueDrainsAndAnUnverifiedEmailIsChecked) {
    backend.gym().account(QStringLiteral("demo.client"))->emailVerified = false;
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    const auto queue = session->container().read(syncQueueProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->isStarted(); }));
    const QString path = QStringLiteral("/api/client/schedule/complete");

    struct Step {
        const char* what;
        fake::Reply firstAnswer;
        int failures;  // a dropped connection is tried again at once: twice before the queue waits
        bool checksEmail;
        std::function<void()> comeBack;
    } steps[] = {
        {"foreground", fake::Reply::dropped(), 2, true,
         [] {
             // Both states are sent because a return to the foreground is a change from inactive
             // to active; the second one alone would follow no departure.
             sendApplicationState(Qt::ApplicationInactive);
             sendApplicationState(Qt::ApplicationActive);
         }},
        {"wake", fake::Reply::detail(503, QStringLiteral("busy")), 1, false,
         [] { Q_EMIT SystemWakeWatcher::instance().wakes(3600000); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Taken anew in each step, because the sign-in and the earlier step may have asked for the
        // account too. Only one more request than this counts as a check.
        const int meChecks = backend.count(QStringLiteral("GET"), QStringLiteral("/api/auth/me"));
        // The first attempt fails: the queue then waits before trying again.
        backend.clearScripts();
        // The answers are used in the order they are scripted. For "foreground" two dropped
        // connections are used up by the first attempt and its immediate retry; for "wake" one 503
        // is enough. The success that follows is left for the attempt made after coming back.
        backend.script(QStringLiteral("POST"), path, step.firstAnswer, step.failures);
        backend.script(QStringLiteral("POST"), path, fake::Reply::json(QJsonObject{{"ok", true}}));
        testsupport::run(queue->enqueue(QJsonObject{{"date", "2026-01-01"}}, path));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));
        // The starting point for the step: the action is still queued and the queue is waiting.
        // The clock is not advanced from here on, so the drain that follows is owed to comeBack()
        // and not to a wait that ran out.
        ASSERT_EQ(queue->pendingCount(), 1);
        ASSERT_TRUE(queue->isBackingOff());

        step.comeBack();
        ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); }));
        if (step.checksEmail) {
            ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/auth/me"), meChecks + 1));
        }
    }
    // One tick for each step, counted when the action went through; the failed attempts before it
    // add nothing.
    EXPECT_EQ(queue->syncedTick(), 2);
}

// Lets the secure store fail for the whole run and follows what the user sees: a session that
// works, one toast, and a clean logout and second sign-in. At the end a new run shows what was
// really saved.
TEST_F(GymAppTest, WithoutAKeyringTheSignInWorksForThisRunAndTheUserIsToldOnce) {
    session->secure->setFailing(true);
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shownToastText().isEmpty(); }));
    EXPECT_EQ(shownToastText(), AuthNotifier::sessionNotRememberedText());
    EXPECT_TRUE(shownToastText().contains(QStringLiteral("Portachiavi di sistema non disponibile")));
    // Requests of this run carry the session.
    EXPECT_TRUE(session->state().user.has_value());

    // Signing out works without the keyring; the next sign-in of the run says nothing.
    testsupport::run(session->notifier().logout());
    // Moves past the time a toast is shown and waits for it to go. If the first toast were still
    // there, the check after the second sign-in could not tell it from a new one.
    clock.advance(10000);
    ASSERT_TRUE(testsupport::waitUntil([] { return currentAppToast() == nullptr; }));
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    QCoreApplication::processEvents();
    EXPECT_EQ(currentAppToast(), nullptr) << "said twice in one run";

    // Nothing was remembered for the next start.
    app.reset();
    // The store works again before the restart. Being signed out then means that no session had
    // been written, and not merely that it could not be read. The app goes first because it uses
    // the container of the run that ends.
    session->secure->setFailing(false);
    session->restart();
    EXPECT_EQ(session->settled().status, AuthStatus::unauthenticated);
}

// The invite page of a signed-in client: "?auto=1" accepts without a tap,
// any other value waits for "Accetta".
TEST_F(GymAppTest, TheInvitePageAcceptsByItselfOnlyWithAutoOne) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/home"); }))
        << router()->location().toStdString();
    const QString code = QString::fromLatin1(fake::kDemoTrainerInviteCode);
    const QString acceptPath = QStringLiteral("/api/client/trainer-invite/accept");
    // The accepting case has to come last. The count of accept requests covers the whole test, so
    // it must still be 0 in the first two rows and becomes 1 only with "?auto=1". "?auto=true"
    // shows that the value is compared exactly.
    const struct {
        const char* query;
        bool accepts;
    } cases[] = {{"?auto=true", false}, {"", false}, {"?auto=1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        router()->go(QStringLiteral("/t/") + code + QString::fromLatin1(c.query));
        TrainerInviteScreen* page = nullptr;
        // Waits for the page to finish loading, since a page still reading its invite would look
        // the same as one that decided not to accept.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            page = qobject_cast<TrainerInviteScreen*>(router()->currentPage());
            return page && !page->isLoading();
        }));
        if (c.accepts) { ASSERT_TRUE(testsupport::waitUntil([&] { return page->isAccepted(); })); }
        // Lets work that is already queued run, so that a page accepting by mistake has a chance
        // to show it before the count is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(page->isAccepted(), c.accepts);
        EXPECT_EQ(backend.count(QStringLiteral("POST"), acceptPath), c.accepts ? 1 : 0);
        if (!c.accepts) {
            AppActionButton* accept = nullptr;
            // More than one button can carry this name, so the visible one is taken; it is the one
            // a person could tap.
            for (auto* b : page->findChildren<AppActionButton*>(QStringLiteral("inviteAccept")))
                if (b->isVisible()) accept = b;
            ASSERT_NE(accept, nullptr);
            EXPECT_EQ(accept->label(), QStringLiteral("Accetta"));
        }
    }
}

// A keyring that cannot be read from the start (no Secret Service): the
// restore finds no session, the sign-in form takes what is typed at once,
// the login goes out and the console opens, with the session in memory.
TEST_F(GymAppTest, WithAKeyringThatCannotBeReadThePersonTypesAtOnceAndSignsIn) {
    // The app from SetUp started with a keyring that worked. It is replaced after the store was
    // made to fail, so that the start itself goes through the failing restore.
    app.reset();
    session->secure->setFailing(true);
    session->restart();
    ASSERT_EQ(session->settled().status, AuthStatus::unauthenticated);
    GymApp::Options options;
    options.connectServices = false;
    app = std::make_unique<GymApp>(session->container(), options);
    app->resize(1100, 760);
    app->show();
    app->activateWindow();
    // The typing below goes to QApplication::focusWidget(), which is null while no window of the
    // program is active. The test therefore waits for the window to be active before it looks at
    // the form.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.get(), testsupport::kWaitMs));
    AuthScreen* signIn = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        signIn = qobject_cast<AuthScreen*>(router()->currentPage());
        return signIn && signIn->formBuilt();
    }));
    ASSERT_EQ(QApplication::focusWidget(), signIn->login().loginUsernameField())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string());
    // The focused widget is asked for again before each step because Return moves it: after the
    // user name the focus goes to the password field, and Return there sends the form. Nothing is
    // clicked, so the first field must have had the focus by itself.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("demo.owner"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("demo1234"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location().startsWith(QLatin1String("/owner")); }))
        << router()->location().toStdString();
    // Exactly one login request, so neither the failing store nor the Return keys led to a second
    // one. The session is marked as lasting for this run only, and no user data reaches the
    // preferences on disk.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/api/auth/login")), 1);
    EXPECT_TRUE(session->container().read(storageServiceProvider)->isSessionOnly());
    EXPECT_FALSE(session->prefs->contains(QStringLiteral("user_data")));
}

// The biometric shortcut under the mode link: hidden on this desktop; with
// local authentication that can work it shows, and a tap locks the stored
// session, which the router answers with the unlock page.
TEST_F(GymAppTest, TheBiometricShortcutShowsOnlyWhenAnUnlockCanWorkAndOpensTheUnlockPage) {
    testsupport::InstalledFakeBiometrics biometrics;
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    session->container().read(storageServiceProvider)->setBiometricEnabled(true);
    // The lock flag and a stored session, signed out: a start that was unlocked by hand.
    const auto startSignedOut = [&](bool hardware) {
        app.reset();
        session->restart();
        ASSERT_EQ(session->settled().status, AuthStatus::locked);
        testsupport::run(session->notifier().abandonBiometricUnlock());
        biometrics->available = hardware;
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1100, 760);
        app->show();
    };
    const auto page = [&] { return qobject_cast<AuthScreen*>(router()->currentPage()); };
    const auto shortcut = [&] { return page()->login().biometricShortcut(); };

    startSignedOut(false);
    // Also waits until the page has asked about the hardware. Before that the shortcut is hidden
    // in any case, and the check would pass without having tested the answer. In the second start
    // the counter is already above 0, so that wait looks at the shortcut's own state.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page() && page()->formBuilt() && biometrics->availabilityQuestions > 0; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page()->login().biometricShortcutAvailable());
    // isVisibleTo() tells whether the shortcut would show once the window does, so it depends on
    // the form's choice and not on whether the window is on screen.
    EXPECT_FALSE(shortcut()->isVisibleTo(app.get()));

    startSignedOut(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page() && page()->formBuilt() && page()->login().biometricShortcutAvailable(); }));
    EXPECT_TRUE(shortcut()->isVisibleTo(app.get()));
    testsupport::keepScreenshot(app.get(), QStringLiteral("login-biometric-shortcut"));
    // Registration mode hides it.
    router()->go(QStringLiteral("/register"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shortcut()->isVisibleTo(app.get()));
    router()->go(QStringLiteral("/login"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(shortcut()->isVisibleTo(app.get()));

    // Ignored while a sign-in runs.
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/auth/login"),
                   fake::Reply::detail(401, QStringLiteral("Credenziali non valide")).withDelay(300), 1);
    platform::runDetached(session->notifier().login(QStringLiteral("demo.client"), QStringLiteral("sbagliata")));
    ASSERT_EQ(session->state().status, AuthStatus::loading);
    QTest::mouseClick(shortcut(), Qt::LeftButton, Qt::NoModifier, shortcut()->rect().center());
    ASSERT_TRUE(testsupport::waitUntil([&] { return session->state().status == AuthStatus::unauthenticated; }));
    QCoreApplication::processEvents();
    // A tap that had got through would have locked the stored session and left the status at
    // locked instead of unauthenticated.
    EXPECT_EQ(session->state().status, AuthStatus::unauthenticated) << "the tap during the sign-in did nothing";

    QTest::mouseClick(shortcut(), Qt::LeftButton, Qt::NoModifier, shortcut()->rect().center());
    ASSERT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/unlock"); }))
        << router()->location().toStdString();
    EXPECT_EQ(session->state().status, AuthStatus::locked);
    // The locked state still has its user, read from the stored session, so the unlock page knows
    // whose session it opens.
    ASSERT_TRUE(session->state().user);
    EXPECT_EQ(session->state().user->username, QStringLiteral("demo.client"));
}

// A refusal differs from a failure that may pass: a 503 leaves the action in the queue to be tried
// again, while this 404 takes it out and counts it as failed. The user then has to be told,
// because nothing else would show that the action was lost.
TEST_F(GymAppTest, AQueuedActionTheServerRefusesIsToldToTheUser) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    const auto queue = session->container().read(syncQueueProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->isStarted(); }));
    const QString path = QStringLiteral("/api/community/posts/77/comments");
    backend.script(QStringLiteral("POST"), path, fake::Reply::detail(404, QStringLiteral("Post non trovato")));
    testsupport::run(queue->enqueue(QJsonObject{{"content", "ciao"}}, path));
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->failedCount() == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !shownToastText().isEmpty(); }));
    EXPECT_EQ(shownToastText(),
              QStringLiteral("Un'azione salvata offline è stata rifiutata dal server e non è stata inviata."));
    EXPECT_EQ(queue->pendingCount(), 0);
    // The app took the failure from this list when it showed the toast. An empty list means that
    // the same refusal will not be told again later.
    EXPECT_TRUE(queue->takeUnnotifiedFailures().isEmpty());  // told once
}

// Tapped pushes and notifications in the running root app: the real router and "/loading" page.
TEST_F(GymAppTest, APushOfTheOwnersOtherGymSwitchesThroughTheLoadingPageThenOpensItsPage) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.owner")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/owner"); })) << router()->location().toStdString();
    QStringList visited;
    // Connected only after the owner's home is reached, so the first entry belongs to the push and
    // not to the "/loading" of the sign-in.
    QObject::connect(router(), &core::Router::locationChanged, app.get(), [&](const QString& l) { visited.append(l); });

    // The push names gym g2, which is not the active one, so the app has to change gym before it
    // opens the post. Opening the page first would look for the post with the account of the wrong
    // gym.
    session->push->deliverOpened(testsupport::FakePushMessaging::dataPush(
        {{"type", "community_comment"}, {"post_id", "p-31"}, {"comment_id", "k-2"}, {"gym_id", "g2"},
         {"gym_name", "Movara Fitness Torino"}}));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/owner/community"); })) << router()->location().toStdString();
    EXPECT_EQ(session->state().user->id, QStringLiteral("g2"));
    EXPECT_EQ(visited.first(), QStringLiteral("/loading"));
    EXPECT_EQ(session->container().read(activeGymIdProvider), QStringLiteral("g2"));
    // The community page takes the post and its comment (once) and opens them: the post is
    // unknown to this gym, so its comments sheet comes instead of its page.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return app->findChild<CommentsSheet*>() != nullptr;
    }));
    // Both pending ids are empty once the page has taken them. If they stayed, the next visit to
    // the community page would open the same comments again.
    EXPECT_FALSE(session->container().read(pendingOpenPostId));
    EXPECT_FALSE(session->container().read(pendingOpenCommentId));
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-31")), 1);
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/api/community/posts/p-31/comments")) >= 1;
    }));
}

TEST_F(GymAppTest, ClickingALocalNotificationOpensItsPage) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return router()->location() == QStringLiteral("/trainer"); })) << router()->location().toStdString();
    // The type in the payload decides the page, and the id 4242 ties the click below to this
    // notification.
    testsupport::run(session->notices->show(QStringLiteral("Corso approvato"), QStringLiteral("Pilates"),
                                            QStringLiteral("{\"type\":\"course_approved\"}"), 4242));
    session->desktop->click(4242);
    EXPECT_TRUE(testsupport::waitUntil([&] { return router()->location() == QStringLiteral("/trainer/courses"); })) << router()->location().toStdString();
}

namespace {

// A kit button shown anywhere in the program's window, by name.
AppActionButton* shownButton(QWidget* root, const QString& name) {
    for (AppActionButton* b : root->window()->findChildren<AppActionButton*>(name))
        if (b->isVisible()) return b;
    return nullptr;
}

// Whether a shown label of the program's window reads exactly so.
bool anyShownLabelReads(QWidget* root, const QString& text) {
    for (QLabel* l : root->window()->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == text) return true;
    return false;
}

}  // namespace

// The order of asking and exchanging depends on the session. Signed out, the link is exchanged
// first, as only the answer tells which account to ask about. Signed in, the question comes first
// and the exchange follows only on a yes. The number of exchange requests tells the two apart.
TEST_F(GymAppTest, AOneTimeLinkAsksBeforeSigningInAndBeforeSwitchingAccounts) {
    const QString exchange = QStringLiteral("/api/auth/exchange-one-time-token");
    // Signed out: the account the backend names is asked about first; "Annulla" keeps nobody signed in.
    struct First {
        const char* button;
        bool signedIn;
    };
    // Counts up with each pass, as a signed-out link is exchanged whether the answer is yes or no.
    // After the two passes it is 2, the number that the signed-in cases below start from.
    int exchanged = 0;
    for (const First& f : {First{"appDialogCancel", false}, First{"appDialogConfirm", true}}) {
        SCOPED_TRACE(f.button);
        // Each pass mints a new token, because the one before was already used up by its exchange.
        app->openOneTimeLink(backend.gym().mintOneTimeToken(QStringLiteral("demo.client")), false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return shownButton(app.get(), QString::fromLatin1(f.button)) != nullptr; }));
        EXPECT_EQ(backend.count(QStringLiteral("POST"), exchange), ++exchanged);
        EXPECT_TRUE(anyShownLabelReads(app.get(), QStringLiteral("Accedere come demo.client?")));
        EXPECT_NE(session->state().status, AuthStatus::authenticated) << "nothing is kept before the answer";
        shownButton(app.get(), QString::fromLatin1(f.button))->activate();
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        if (f.signedIn) { ASSERT_TRUE(testsupport::waitUntil([&] { return session->state().status == AuthStatus::authenticated; })); }
        EXPECT_EQ(session->state().status == AuthStatus::authenticated, f.signedIn);
        EXPECT_EQ(session->state().user.has_value(), f.signedIn);
        // Looks at the store as well as at the state: after "Annulla" no token may be left behind,
        // or the next start would sign the person in after all.
        if (!f.signedIn) { EXPECT_FALSE(testsupport::run(session->container().read(storageServiceProvider)->getToken()).has_value()); }
    }
    EXPECT_EQ(session->state().user->username, QStringLiteral("demo.client"));

    // Signed in: the question comes first; "Annulla" keeps the session and sends nothing.
    struct Case {
        const char* button;
        QString userAfter;
        int exchanges;
    };
    // The refusal comes first, because after the confirmation the session belongs to the trainer
    // and the question would name another account. The request count stays at 2 for the refusal
    // and goes to 3 for the confirmation.
    const Case cases[] = {
        {"appDialogCancel", QStringLiteral("demo.client"), 2},
        {"appDialogConfirm", QStringLiteral("demo.trainer"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        app->openOneTimeLink(backend.gym().mintOneTimeToken(QStringLiteral("demo.trainer")), false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return shownButton(app.get(), QString::fromLatin1(c.button)) != nullptr; }));
        auto* message = app->window()->findChild<QLabel*>(QStringLiteral("appDialogMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->text().contains(QStringLiteral("connesso come demo.client")));
        EXPECT_EQ(backend.count(QStringLiteral("POST"), exchange), 2);
        shownButton(app.get(), QString::fromLatin1(c.button))->activate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), exchange) == c.exchanges; }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return session->state().user && session->state().user->username == c.userAfter; }));
        // For "Annulla" the two waits above hold at once, since nothing has changed yet. Waiting
        // for quiet gives an unwanted exchange or switch the time to appear before the final
        // checks.
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(session->state().status, AuthStatus::authenticated);
        EXPECT_EQ(session->state().user->username, c.userAfter);
    }
}

// English is chosen by four roles in the same way, and the title of the recreated invite page
// shows which of them get it. The choice is saved for all of them; staff and nutritionists still
// see Italian.
TEST_F(GymAppTest, TheLanguageSheetRecreatesThePagesInEnglishOnlyForClientsAndTrainers) {
    struct Case {
        const char* user;
        QString title;
    };
    const Case cases[] = {
        {"demo.client", QStringLiteral("Trainer invite")},
        {"demo.trainer", QStringLiteral("Trainer invite")},
        {"demo.staff", QStringLiteral("Invito del trainer")},
        {"demo.nutri", QStringLiteral("Invito del trainer")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // The language belongs to the process and the pass before has left it at English. Without
        // the reset the next page could already be in English, and the change would not be seen.
        AppLang::setLanguage(QStringLiteral("it"));
        ASSERT_TRUE(session->signIn(QString::fromLatin1(c.user)));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !router()->location().startsWith(QLatin1String("/loading")); }));
        router()->go(QStringLiteral("/t/marco-bianchi"));
        QPointer<QWidget> before = router()->currentPage();
        ASSERT_EQ(pageName(), QStringLiteral("TrainerInviteScreen"));
        testsupport::Pending<bool> closed;
        // The window and the preferences come in as parameters, so they are kept in the
        // coroutine's frame while the sheet is open; the lambda itself is gone after this
        // statement. The returned true only marks that the sheet has closed.
        testsupport::start([](QWidget* w, core::Prefs* p) -> QCoro::Task<bool> {
            co_await showLanguageSheet(w, *p);
            co_return true;
        }(router()->currentPage(), session->prefs.get()),
                           closed);
        KitPressable* english = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (KitPressable* row : app->window()->findChildren<KitPressable*>(QStringLiteral("languageRow_en")))
                if (row->isVisible()) english = row;
            return english != nullptr;
        }));
        english->activate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return closed.done; }));
        EXPECT_TRUE(before.isNull()) << "the page was recreated";
        auto* title = router()->currentPage()->findChild<QLabel*>(QStringLiteral("inviteTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.title);
        // Checked for the Italian rows too: the stored choice is the same for every role, and the
        // role decides only what is shown.
        EXPECT_EQ(session->prefs->getString(AppLang::prefsKey()), QStringLiteral("en"));
    }
    AppLang::setLanguage(QStringLiteral("it"));
}

// A start with a stored session: the router is up at "/login" while the
// session is restored, and the sign-in form waits for the restore's end.
class StoredSessionStartTest : public testsupport::SessionTest {
protected:
    // Starts a new run over the stores and follows its sign-in page until
    // the router leaves "/login"; tells whether the form was ever built.
    struct Seen {
        bool page = false;
        bool form = false;
    };
    // stepMs: how far the program's clock moves between looks (0: it stands
    // still, and the form's wait never runs out).
    Seen startAndFollow(const std::function<bool(core::Router&)>& until, qint64 stepMs = 0) {
        // The new run has to exist before the app, which takes its container. A caller that still
        // holds an app from an earlier run resets it first, so that it does not outlive the
        // container it uses.
        session->restart();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1100, 760);
        app->show();
        Seen seen;
        // The page can be destroyed between two looks, when the router moves on. The QPointer then
        // turns null and the block below is skipped, instead of asking a page that no longer
        // exists.
        QPointer<AuthScreen> signIn;
        const bool reached = testsupport::waitUntilAdvancing(clock, [&] {
            core::Router* r = app->router();
            if (!r) return false;
            if (auto* page = qobject_cast<AuthScreen*>(r->currentPage())) signIn = page;
            if (signIn) {
                seen.page = true;
                // Once true it stays true, so a form that was built and went away with its page is
                // still reported at the end.
                seen.form = seen.form || signIn->formBuilt();
            }
            return until(*r);
        }, stepMs);
        EXPECT_TRUE(reached) << (app->router() ? app->router()->location().toStdString() : std::string("no router"));
        return seen;
    }
    void TearDown() override {
        // The app uses the session's container, so it has to go before the base class takes the
        // session down.
        app.reset();
        SessionTest::TearDown();
    }
    std::unique_ptr<GymApp> app;
};

// Goes through three ends of a restore with the same stored user: it succeeds, the backend refuses
// it, and it takes too long. What differs is whether and when the form is built, so each part ends
// with a look at seen.form.
TEST_F(StoredSessionStartTest, TheSignInFormWaitsForTheRestoreAndAppearsOnlyWhenItIsNeeded) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    testsupport::MemorySecureStore& keyring = *session->secure;
    // The keyring answers once the sign-in page is up (and before the form's
    // wait runs out: the clock stands still). Restored: on to the splash,
    // the form never built.
    keyring.setSilent(true);
    bool answered = false;
    Seen seen = startAndFollow([&](core::Router& r) {
        // Answers once, and only when the page is up and a read is really waiting. Answering
        // earlier could end the restore before the sign-in page was shown, and the part would
        // prove nothing about the form being held back.
        if (!answered && qobject_cast<AuthScreen*>(r.currentPage()) && keyring.waiting() > 0) {
            answered = true;
            keyring.setSilent(false);
            keyring.answerWaiting();
        }
        return r.location() == QStringLiteral("/loading");
    });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(seen.page) << "the sign-in page was up while the session was restored";
    EXPECT_FALSE(seen.form);
    app.reset();

    // Refused by the backend: signed out, the form is built and enters.
    session->secure->set(QStringLiteral("jwt_token"), QStringLiteral("revoked-token"));
    seen = startAndFollow([this](core::Router& r) {
        auto* page = qobject_cast<AuthScreen*>(r.currentPage());
        return session->state().status == AuthStatus::unauthenticated && page && page->formBuilt() &&
               page->shell()->entranceValue() >= 1.0;
    });
    EXPECT_TRUE(seen.form);
    // The user name (offered again, selected so that typing replaces it) has the focus.
    auto* page = qobject_cast<AuthScreen*>(app->router()->currentPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(app->focusWidget(), page->login().loginUsernameField());
    EXPECT_EQ(page->login().loginUsernameField()->selectedText(), QStringLiteral("demo.client"));
    app.reset();

    // A restore that takes long (the keyring does not answer while time
    // passes): the form shows once the wait ran out, still loading.
    keyring.setSilent(true);
    // The start time is noted so that the wait can be measured on the program's clock. Moving by
    // 50 ms per look lets the wait run out, which the clock standing still in the first part
    // prevented.
    const qint64 started = clock.nowMs();
    seen = startAndFollow([](core::Router& r) {
        auto* page = qobject_cast<AuthScreen*>(r.currentPage());
        return page && page->formBuilt();
    }, 50);
    EXPECT_GE(clock.nowMs() - started, AuthScreen::kRestoreFormWaitMs) << "not before the wait ran out";
    // The form is there although the restore has not ended: what brought it was the time that
    // passed and not a change of state.
    EXPECT_EQ(session->state().status, AuthStatus::loading);
    EXPECT_TRUE(seen.form);
    page = qobject_cast<AuthScreen*>(app->router()->currentPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(app->focusWidget(), page->login().loginUsernameField());
    // The keyring answers at last: the restore ends before the test does.
    keyring.setSilent(false);
    keyring.answerWaiting();
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return session->state().status != AuthStatus::loading; }));
}
