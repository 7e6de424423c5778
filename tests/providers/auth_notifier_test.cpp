/*
 * Runs the sign-in notifier inside a provider container against a fake backend and checks what
 * each way into or out of an account leaves behind: the published state, the stored token, the
 * owner of the cache, the account resets, navigation and queued work. The stores outlive the
 * container, so a test can sign in, call restart() and see what a new run makes of what the last
 * one kept. Each test calls restart() first and then settled(), because the session restore is
 * still going on when restart() returns. Awaited work goes through run(); work that nobody awaits
 * is polled with waitUntil(). The probe counters are shared by the whole process, so tests compare
 * them with a value taken earlier, not with zero.
 */
#include "providers/auth_notifier.h"
#include "providers/swr.h"

#include "config/api_config.h"
#include "core/box_store.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/prefs.h"
#include "providers/account_reset.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/image_cache.h"
#include "services/local_db.h"
#include "services/persistent_cache.h"
#include "services/storage_service.h"
#include "services/offline_mutations.h"
#include "services/sync_queue.h"
#include "support/fake_backend.h"
#include "support/fake_connectivity.h"
#include "support/fake_demo_media.h"
#include "support/fake_gym.h"
#include "support/fake_hosted_db.h"
#include "support/memory_secure_store.h"
#include "support/disk_commit_watch.h"
#include "support/test_util.h"
#include "utils/dead_image_urls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using testsupport::run;

namespace {

const QString kLogin = QStringLiteral("/api/auth/login");
const QString kRegister = QStringLiteral("/api/auth/register");
// The request with which the restore tests a stored token. Its count shows whether a start asked
// the server at all.
const QString kProbe = QStringLiteral("/api/notifications/unread-count");
const QString kClientData = QStringLiteral("/api/client/data");
const QString kPassword = QStringLiteral("demo1234");

// A data provider of the signed-in account: counts its builds.
int accountDataBuilds = 0;
// The value is the build number itself. Reading it again without an invalidation gives the same
// number; after one, the next read gives the number plus one.
const core::Provider<int> accountDataProbeProvider([](core::Ref&) { return ++accountDataBuilds; },
                                                   {.name = "accountDataProbeProvider"});
int memoryCacheClears = 0;
// The initializer runs before any test, so both probes are registered once for the process and not
// once per test or restart. The bool exists only to give the lambda a place to run.
const bool accountResetProbesRegistered = [] {
    AccountReset::registerDataProvider(accountDataProbeProvider);
    AccountReset::registerGlobalStep(QStringLiteral("memory_probe"), [] { ++memoryCacheClears; });
    return true;
}();

// Holds two kinds of members: fakes and paths that last for the whole test, and the objects of one
// run, which restart() replaces. References obtained from the container end with the run they came
// from.
class AuthNotifierTest : public ::testing::Test {
protected:
    // Prepares the surroundings only. No container exists until the test calls restart(), so a
    // test can still change the stores or the backend before the first start.
    void SetUp() override {
        ASSERT_TRUE(backend.listen());
        backend.loadDemoData();
        ApiConfig::setBaseUrl(backend.baseUrl());
        // The same virtual clock also goes to the cache and the container in restart(), so time
        // stands still until a test advances it.
        core::Clock::setInstance(&clock);
        // Both paths are fixed here and reused by every restart() of the test; that is what
        // carries data from one run to the next.
        const QString root = testsupport::freshDir(QStringLiteral("auth_notifier"));
        prefsPath = root + QStringLiteral("/prefs.ini");
        boxDir = root + QStringLiteral("/boxes");
        ASSERT_TRUE(run(hostedDb->start()));
    }
    void TearDown() override {
        // The run ends before the clock and the base URL are taken away, so nothing in the
        // container can still be using them.
        stop();
        // The clock is a member of the fixture, so the global pointer must not outlive it.
        core::Clock::setInstance(nullptr);
        ApiConfig::setBaseUrl({});
    }

    // A new run of the program over the same stores (secure store, preferences file, box folder).
    void restart() {
        // The old run lets go of the preferences file and the box folder before new objects open
        // the same paths.
        stop();
        prefs = std::make_shared<core::Prefs>(prefsPath);
        boxes = std::make_unique<core::BoxStore>(boxDir);
        localDb = std::make_unique<LocalDb>(*boxes);
        run(localDb->init());
        cache = std::make_unique<PersistentCache>(*boxes, &clock);
        // The box store, the local database and the cache are handed over as raw pointers. The
        // container does not own them, so they must live longer than it does.
        container = std::make_unique<core::ProviderContainer>(
            std::initializer_list<core::Override>{
                core::override(secureStoreProvider, std::shared_ptr<platform::SecureStore>(secure)),
                core::override(prefsProvider, prefs),
                core::override(hostedDbProvider, std::shared_ptr<platform::HostedDb>(hostedDb)),
                core::override(connectivityProvider, std::shared_ptr<platform::Connectivity>(connectivity)),
                core::override(boxStoreProvider, boxes.get()),
                core::override(localDbProvider, localDb.get()),
                core::override(persistentCacheProvider, cache.get()),
            },
            &clock);
        // A spy step on this run's reset registry.
        resets.clear();
        // The registry belongs to the container, so the spy has to be added again after every
        // restart. It records each change in order, and since the list was just emptied it holds
        // only this run's resets.
        container->read(accountResetProvider)->registerStep(QStringLiteral("spy"), AccountReset::SyncStep([this](const AccountChange& c) {
            resets.push_back(c);
        }));
        // The hook is set on this run's notifier, and the list is emptied afterwards, so what a
        // test finds in it comes from this run alone.
        auto& n = notifier();
        n.navigate = [this](const QString& location) { navigations.append(location); };
        navigations.clear();
    }
    // The order is the reverse of the one in restart(): the container goes first because it points
    // at the rest, then the cache and the database, which were built on the box store, and only
    // then the store. Calling it with nothing running does no harm, as resetting an empty pointer
    // does nothing.
    void stop() {
        container.reset();
        cache.reset();
        localDb.reset();
        boxes.reset();
        prefs.reset();
    }

    // The reference is valid for the current run only; fetch it again after restart().
    AuthNotifier& notifier() { return container->notifier(authProvider); }
    // Returns a copy, so a state kept in a variable does not follow later changes.
    AuthState state() { return container->read(authProvider); }
    StorageService& storage() { return *container->read(storageServiceProvider); }
    // Waits until the session restore at start has ended.
    AuthState settled() {
        // Only initial and loading count as unfinished, so a locked session is settled too. A
        // timeout is reported but does not stop the test; the state is returned as it then is.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            const AuthStatus s = state().status;
            return s != AuthStatus::initial && s != AuthStatus::loading;
        }));
        return state();
    }
    // Reads the secure store directly, past the notifier and the storage service, so it shows what
    // a later run would find. Without a token it gives nullopt.
    std::optional<QString> storedToken() const { return secure->value(QString::fromLatin1(StorageService::kTokenKey)); }
    // Signs in with the shared demo password and returns the published user. If the sign-in fails,
    // the expectation reports it and an empty User comes back, so callers that depend on the token
    // or id still get a value to compare.
    User signIn(const QString& username) {
        run(notifier().login(username, kPassword));
        EXPECT_EQ(state().status, AuthStatus::authenticated) << username.toStdString();
        return state().user.value_or(User{});
    }

    fake::FakeBackend backend;
    core::VirtualClock clock;
    // Kept in memory but owned by the fixture, so a token saved in one run is still there for the
    // next.
    std::shared_ptr<testsupport::MemorySecureStore> secure = std::make_shared<testsupport::MemorySecureStore>();
    std::shared_ptr<testsupport::FakeHostedDb> hostedDb = std::make_shared<testsupport::FakeHostedDb>();
    std::shared_ptr<testsupport::FakeConnectivity> connectivity = std::make_shared<testsupport::FakeConnectivity>();
    QString prefsPath;
    QString boxDir;
    std::shared_ptr<core::Prefs> prefs;
    // Declared in the order in which they are built. C++ destroys members in reverse, so the
    // container goes before what it points at even without a call to stop().
    std::unique_ptr<core::BoxStore> boxes;
    std::unique_ptr<LocalDb> localDb;
    std::unique_ptr<PersistentCache> cache;
    std::unique_ptr<core::ProviderContainer> container;
    std::vector<AccountChange> resets;
    QStringList navigations;
};

}  // namespace

TEST_F(AuthNotifierTest, LoginStoresTheSessionAuthenticatesAndScopesTheCache) {
    restart();
    EXPECT_EQ(settled(), AuthState::signedOut());
    // With an empty secure store there is no token to test, so the restore ends signed out without
    // a request.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kProbe), 0);

    ASSERT_TRUE(accountResetProbesRegistered);
    // This first read matters: it gives the reset a built value to invalidate. Without it the read
    // after the sign-in would be the first build and would raise the count by one even if nothing
    // had been invalidated.
    container->read(accountDataProbeProvider);
    const int buildsBefore = accountDataBuilds;
    const int clearsBefore = memoryCacheClears;
    // This gym and the path inserted below stand for what an earlier account left. Both must be
    // present before the sign-in, or finding them gone afterwards would prove nothing.
    container->read(apiClientProvider)->setActiveGymId(QStringLiteral("g1"));
    SwrRef::_coldBootServed().insert(QStringLiteral("/api/client/data"));

    const User user = signIn(QStringLiteral("demo.client"));
    // Cached reads answer from disk once more for the new account.
    EXPECT_TRUE(SwrRef::_coldBootServed().isEmpty());
    // An empty token has to stop the test here, because an empty byte string is contained in every
    // file and would confuse the search below.
    ASSERT_FALSE(user.token.isEmpty());
    // The account reset: memory caches cleared, data providers invalidated, no active gym.
    EXPECT_EQ(memoryCacheClears, clearsBefore + 1);
    // The provider is built again by this read, not by the reset itself. If 3 builds had been
    // counted before, the read gives 4; a value that was still cached would give 3.
    EXPECT_EQ(container->read(accountDataProbeProvider), buildsBefore + 1);
    EXPECT_FALSE(container->read(apiClientProvider)->activeGymId());
    ASSERT_TRUE(user.supabaseToken);
    EXPECT_EQ(user.username, QStringLiteral("demo.client"));
    EXPECT_FALSE(state().error);

    // The token in the secure store; the record in the preferences file without any token.
    EXPECT_EQ(storedToken(), user.token);
    // Flushes the preferences, so that the raw file read next holds what the sign-in wrote.
    prefs->sync();
    QFile file(prefsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    // Shows that the user record really is in the file. Without this, the two checks for missing
    // tokens would also pass on an empty file.
    EXPECT_TRUE(onDisk.contains("demo.client"));
    EXPECT_FALSE(onDisk.contains(user.token.toUtf8()));
    EXPECT_FALSE(onDisk.contains(user.supabaseToken->toUtf8()));

    ASSERT_FALSE(hostedDb->realtimeTokens().isEmpty());
    // The list keeps every token handed over, so the last one is the token now in use.
    EXPECT_EQ(hostedDb->realtimeTokens().last(), *user.supabaseToken);
    EXPECT_EQ(cache->cacheUserId(), user.id);
    EXPECT_EQ(container->read(currentUserProvider), user);

    // The reset ran once, for the new account.
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].kind, AccountChange::Kind::signIn);
    EXPECT_EQ(resets[0].userId, user.id);

    run(notifier().logout());
    EXPECT_EQ(state(), AuthState::signedOut());
    EXPECT_FALSE(storedToken());
    EXPECT_FALSE(cache->cacheUserId());
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(resets[1].kind, AccountChange::Kind::signOut);
    // A sign-out leads to no account, so the change carries no user id.
    EXPECT_FALSE(resets[1].userId);
    // Two in total from the starting value: one reset for the sign-in and one for the sign-out.
    EXPECT_EQ(memoryCacheClears, clearsBefore + 2);
    EXPECT_EQ(container->read(accountDataProbeProvider), buildsBefore + 2);
}

TEST_F(AuthNotifierTest, RestoreProbeKeepsOrClearsTheStoredSessionAndResetsNothing) {
    const struct {
        const char* name;
        // nullopt leaves the fake backend to answer by itself, and it accepts the token it issued.
        std::optional<fake::Reply> probe;
        bool dropped;
        // Only 401 and 403 are a verdict on the token. A 500 or a lost connection says nothing
        // about it, so the user stays signed in with what is stored.
        bool kept;
    } cases[] = {
        {"accepted", std::nullopt, false, true},
        {"offline", fake::Reply::dropped(), true, true},
        {"server error", fake::Reply::detail(500, QStringLiteral("boom")), false, true},
        {"unauthorized", fake::Reply::detail(401, QStringLiteral("Not authenticated")), false, false},
        {"forbidden", fake::Reply::detail(403, QStringLiteral("Forbidden")), false, false},
    };
    for (const auto& c : cases) {
        // Clearing comes first because the session kept by the previous row is restored by the
        // next restart(), and that restore must not meet the previous row's scripted reply.
        backend.clearScripts();
        restart();
        settled();
        const User user = signIn(QStringLiteral("demo.client"));
        ASSERT_EQ(cache->cacheUserId(), user.id);
        // An entry written under this account, read back after the restart to see whether the
        // account's cache was kept.
        run(cache->write(kClientData, QJsonObject{{QStringLiteral("name"), QStringLiteral("Giulia")}}));

        // Scripted after the sign-in and before the second restart, so the restore is what
        // receives it.
        if (c.probe) backend.script(QStringLiteral("GET"), kProbe, *c.probe);
        // Starts capturing before the restart, so that the log line of the first connection error
        // cannot be missed.
        testsupport::LogCapture logs;
        restart();
        if (c.dropped) {
            // The REST client retries a GET once, 500 ms after a connection error.
            ASSERT_TRUE(testsupport::waitUntil([&] { return !logs.linesContaining(QStringLiteral("type=connectionError")).isEmpty(); }))
                << c.name;
            // The virtual clock does not move by itself, so without this step the retry would
            // never be sent and the restore would not end. It must come after the first failure,
            // because the delay is counted from there.
            clock.advance(ApiClient::kRetryDelayMs);
        }
        const AuthState restored = settled();
        // A lower bound, because the offline row sends the probe twice while the others need it
        // only once.
        EXPECT_GE(backend.count(QStringLiteral("GET"), kProbe), 1) << c.name;
        if (c.kept) {
            EXPECT_EQ(restored.status, AuthStatus::authenticated) << c.name;
            EXPECT_EQ(restored.user, user) << c.name;
            EXPECT_EQ(storedToken(), user.token) << c.name;
            EXPECT_EQ(cache->cacheUserId(), user.id) << c.name;
            EXPECT_TRUE(run(cache->read(kClientData))) << c.name;  // the cache of the same account stays
        } else {
            EXPECT_EQ(restored, AuthState::signedOut()) << c.name;
            EXPECT_FALSE(storedToken()) << c.name;
            EXPECT_FALSE(cache->cacheUserId()) << c.name;
        }
        // The second restart() emptied the list, so the sign-in's own reset is not counted.
        // Clearing a rejected session is therefore not an account change: the refused rows end
        // signed out with no reset either.
        EXPECT_TRUE(resets.empty()) << c.name;
    }
}

TEST_F(AuthNotifierTest, BiometricFlagLocksWithTheStoredUserAndSendsNoRequest) {
    restart();
    settled();
    const User user = signIn(QStringLiteral("demo.trainer"));
    storage().setBiometricEnabled(true);
    int requests = 0;
    // Declared after the counter and so destroyed before it, which ends the connection while the
    // counter still exists.
    QObject context;
    // Connected after the sign-in, so only the requests of the next run are counted.
    QObject::connect(&backend, &fake::FakeBackend::requestReceived, &context, [&requests] { ++requests; });

    restart();
    const AuthState restored = settled();
    // The user comes from the stores alone, as the server was not asked about the token. That is
    // why the state is locked and not authenticated, although the user is already filled in.
    EXPECT_EQ(restored.status, AuthStatus::locked);
    EXPECT_EQ(restored.user, user);
    EXPECT_FALSE(restored.error);
    EXPECT_EQ(storedToken(), user.token);
    ASSERT_TRUE(testsupport::waitUntilQuiet());  // nothing else may follow
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(resets.empty());
}

TEST_F(AuthNotifierTest, SignInErrorTextsPerStatus) {
    // The rows show the order of the choice. A 401 ignores the detail, so "User already exists"
    // still gives the text for wrong credentials. A 400 looks for known words without regard to
    // case, so "ALREADY" matches, then shows the detail itself, then a text that differs between
    // login and registration. A status with no text of its own, such as 418 or 409, shows the
    // detail if there is one.
    const struct {
        const char* name;
        QString path;
        fake::Reply reply;
        QString text;
    } cases[] = {
        {"401 any detail", kLogin, fake::Reply::detail(401, QStringLiteral("User already exists")), QStringLiteral("Username o password non validi")},
        {"400 already", kLogin, fake::Reply::detail(400, QStringLiteral("User ALREADY registered")),
         QStringLiteral("Username o email già registrati: hai già un account? Usa Accedi.")},
        {"400 password", kLogin, fake::Reply::detail(400, QStringLiteral("Password too short")),
         QStringLiteral("La password non soddisfa i requisiti")},
        {"400 other detail", kLogin, fake::Reply::detail(400, QStringLiteral("Campo strano")), QStringLiteral("Campo strano")},
        {"400 no body, login", kLogin, fake::Reply::empty(400), QStringLiteral("Credenziali non valide")},
        {"400 no body, registration", kRegister, fake::Reply::empty(400), QStringLiteral("Dati non validi")},
        {"403", kLogin, fake::Reply::detail(403, QStringLiteral("x")), QStringLiteral("Account in attesa di approvazione")},
        {"422", kLogin, fake::Reply::detail(422, QStringLiteral("x")), QStringLiteral("Dati mancanti o non validi")},
        {"503", kLogin, fake::Reply::empty(503), QStringLiteral("Errore del server. Riprova più tardi.")},
        {"418 no body", kLogin, fake::Reply::empty(418), QStringLiteral("Errore di connessione")},
        {"418 detail", kLogin, fake::Reply::detail(418, QStringLiteral("teiera")), QStringLiteral("teiera")},
        {"connection closed", kLogin, fake::Reply::dropped(), QStringLiteral("Impossibile connettersi al server. Verifica la connessione.")},
        {"reply not a map, login", kLogin, fake::Reply::json(QJsonArray{1, 2}), QStringLiteral("Errore durante il login")},
        {"409 registration", kRegister, fake::Reply::detail(409, QStringLiteral("Conflitto")), QStringLiteral("Conflitto")},
    };
    // One run serves all rows: each failure ends signed out, which is also where the next row has
    // to start.
    restart();
    settled();
    for (const auto& c : cases) {
        backend.clearScripts();
        backend.script(QStringLiteral("POST"), c.path, c.reply);
        if (c.path == kRegister) {
            RegisterArgs args;
            args.dateOfBirth = QStringLiteral("1990-01-01");
            args.password = kPassword;
            args.role = QStringLiteral("client");
            args.username = QStringLiteral("nuovo.utente");
            // register_ reports failure by returning false; the reason is found only in the state,
            // which is checked below for both paths.
            EXPECT_FALSE(run(notifier().register_(args))) << c.name;
        } else {
            // Checked for login only. register_ clears the caches before it sends its request, so
            // a rejected registration does leave a reset behind.
            resets.clear();
            run(notifier().login(QStringLiteral("demo.client"), kPassword));
            EXPECT_TRUE(resets.empty()) << c.name;  // a failed sign-in leaves the caches alone
        }
        EXPECT_EQ(state(), AuthState::signedOut(c.text)) << c.name;
    }
}

TEST_F(AuthNotifierTest, RegistrationAwaitingApprovalEndsSignedOutWithoutError) {
    restart();
    settled();
    backend.script(QStringLiteral("POST"), kRegister, fake::Reply::json(QJsonObject{{QStringLiteral("is_approved"), false}}));
    RegisterArgs args;
    args.dateOfBirth = QStringLiteral("1988-05-04");
    args.password = kPassword;
    args.role = QStringLiteral("trainer");
    args.username = QStringLiteral("nuovo.trainer");
    // False means that no session was opened, not that the call failed. The caller tells the two
    // apart by the error in the state, which is absent here.
    EXPECT_FALSE(run(notifier().register_(args)));
    EXPECT_EQ(state(), AuthState::signedOut());
    // No sign-in is tried with the new credentials while the account waits for approval.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kLogin), 0);
    EXPECT_FALSE(storedToken());
    // The caches were cleared before the call; the account was not known then.
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].kind, AccountChange::Kind::signIn);
    EXPECT_FALSE(resets[0].userId);
}

TEST_F(AuthNotifierTest, UnauthorizedReplySignsOutOnceWithoutReset) {
    restart();
    settled();
    signIn(QStringLiteral("demo.client"));
    // Drops the reset of the sign-in above, so that the empty list at the end speaks for the
    // rejected requests alone.
    resets.clear();
    // Scripted without a limit, so that both requests get the 401.
    backend.script(QStringLiteral("GET"), kClientData, fake::Reply::detail(401, QStringLiteral("Not authenticated")));
    // Two requests with the current token rejected together.
    auto api = container->read(apiClientProvider);
    // Both requests are started before either is awaited, so both carry the token that is still
    // current. Sent one after the other, the second would go out after the first had already
    // signed the user out.
    testsupport::Pending<http::HttpResponse> first, second;
    testsupport::start(api->get(kClientData), first);
    testsupport::start(api->get(kClientData), second);
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.done && second.done; }));
    // Each caller gets its own error, although the sign-out behind them happens once.
    EXPECT_TRUE(first.error && second.error);
    // Exactly two: a rejected GET is not sent again.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kClientData), 2);
    EXPECT_EQ(state(), AuthState::signedOut());
    EXPECT_FALSE(storedToken());
    EXPECT_FALSE(cache->cacheUserId());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !navigations.isEmpty(); }));
    // One more turn of the event loop gives a second navigation the chance to arrive. Without it
    // the comparison could pass merely by being early.
    QCoreApplication::processEvents();
    EXPECT_EQ(navigations, QStringList{QStringLiteral("/login")});
    // A session ended by the server does not count as a change of account. The account's data
    // stays, so that the same person can sign in again and go on, as the next test shows for
    // queued items.
    EXPECT_TRUE(resets.empty());
}

TEST_F(AuthNotifierTest, QueuedItemsSurviveTheSameAccountSigningInAgainButNotAnotherAccount) {
    restart();
    settled();
    const User client = signIn(QStringLiteral("demo.client"));
    auto queue = container->read(syncQueueProvider);
    // The queue starts in the background after the sign-in, so the test waits before it relies on
    // a send being tried.
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->isStarted(); }));

    // The backend cannot be reached for this path: the item stays queued.
    const QString path = QStringLiteral("/api/messages/send");
    backend.script(QStringLiteral("POST"), path, fake::Reply::dropped());
    run(queue->enqueue(QJsonObject{{QStringLiteral("content"), QStringLiteral("ciao")}}, path));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), path) >= 1; }));
    // The attempt has reached the backend and failed, and the item is still counted.
    EXPECT_EQ(queue->pendingCount(), 1);

    // Signed out by the server, then the same account signs in again.
    backend.script(QStringLiteral("GET"), kClientData, fake::Reply::detail(401, QStringLiteral("Not authenticated")), 1);
    // The script above answers 401 a single time, so later reads of this path get the normal
    // reply. run() passes the error on to the caller.
    EXPECT_THROW(run(container->read(apiClientProvider)->get(kClientData)), http::HttpError);
    ASSERT_EQ(state().status, AuthStatus::unauthenticated);
    EXPECT_EQ(signIn(QStringLiteral("demo.client")).id, client.id);
    // The send path is still scripted to drop the connection, so a new attempt after the sign-in
    // cannot be what empties the queue.
    EXPECT_EQ(queue->pendingCount(), 1);

    // Another account: the first account's items are dropped.
    const User trainer = signIn(QStringLiteral("demo.trainer"));
    // There is no logout in between: the trainer signs in over the client's open session, and it
    // is the new user id that makes the difference.
    EXPECT_NE(trainer.id, client.id);
    EXPECT_EQ(queue->pendingCount(), 0);
    EXPECT_EQ(cache->cacheUserId(), trainer.id);
}

TEST_F(AuthNotifierTest, RefreshResendAndReplaceTheUserChangeOnlyTheUserFields) {
    const QString me = QStringLiteral("/api/auth/me");
    const QString resend = QStringLiteral("/api/auth/resend-verification");
    restart();
    settled();
    // Signed out: neither refresh sends anything.
    run(notifier().refreshCurrentUser());
    run(notifier().refreshIfEmailUnverified());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), me), 0);
    EXPECT_EQ(state(), AuthState::signedOut());

    // Points into the fake gym, so changing the account here changes what the server answers. The
    // flag is lowered before the sign-in so that the user starts out unverified.
    fake::GymAccount* account = backend.gym().account(QStringLiteral("demo.client"));
    ASSERT_TRUE(account);
    account->emailVerified = false;
    const User base = signIn(QStringLiteral("demo.client"));
    // These checks make sure that the starting user can show a change. An unverified flag can turn
    // true, and gyms that are not empty would reveal it if the reply's empty list were taken over.
    ASSERT_FALSE(base.emailVerified);
    ASSERT_TRUE(base.email && !base.email->isEmpty());
    ASSERT_FALSE(base.gyms.isEmpty());
    ASSERT_TRUE(base.supabaseToken);
    const QString mail = *base.email;
    // Puts the user back to base, in the state and in the store.
    const auto resetUser = [&] {
        notifier().updateUser(base);
        // updateUser stores the user without being awaited, so an awaited save makes sure that the
        // store is at base before the next request. Both write the same user, so it does not
        // matter which lands last.
        run(storage().saveUser(base));
        ASSERT_EQ(state().user, base);
    };

    // refreshCurrentUser: only username, e-mail and the verified flag; any failure changes nothing.
    const struct {
        const char* name;
        // A row whose three optional values are all nullopt expects the user to stay as it was,
        // whether the request failed or the reply could not be used.
        fake::Reply reply;
        std::optional<QString> username;  // none: kept
        std::optional<QString> email;     // none: kept
        std::optional<bool> verified;     // none: kept
    } refreshes[] = {
        {"all three, other keys ignored",
         fake::Reply::json(QJsonObject{{QStringLiteral("id"), QStringLiteral("u-other")},
                                       {QStringLiteral("username"), QStringLiteral("giulia.nuova")},
                                       {QStringLiteral("email"), QStringLiteral("giulia@nuova.it")},
                                       {QStringLiteral("email_verified"), true},
                                       {QStringLiteral("role"), QStringLiteral("owner")},
                                       {QStringLiteral("access_token"), QStringLiteral("tok_other")},
                                       {QStringLiteral("gyms"), QJsonArray{}}}),
         QStringLiteral("giulia.nuova"), QStringLiteral("giulia@nuova.it"), true},
        {"only the flag", fake::Reply::json(QJsonObject{{QStringLiteral("email_verified"), true}}), std::nullopt,
         std::nullopt, true},
        {"username only, e-mail absent",
         fake::Reply::json(QJsonObject{{QStringLiteral("username"), QStringLiteral("solo.nome")}}),
         QStringLiteral("solo.nome"), std::nullopt, std::nullopt},
        {"empty map", fake::Reply::json(QJsonObject{}), std::nullopt, std::nullopt, std::nullopt},
        {"server error", fake::Reply::detail(500, QStringLiteral("boom")), std::nullopt, std::nullopt, std::nullopt},
        {"reply not a map", fake::Reply::json(QJsonArray{1, 2}), std::nullopt, std::nullopt, std::nullopt},
        {"username not a text",
         fake::Reply::json(QJsonObject{{QStringLiteral("username"), 7}, {QStringLiteral("email_verified"), true}}),
         std::nullopt, std::nullopt, std::nullopt},
        {"flag not a flag",
         fake::Reply::json(QJsonObject{{QStringLiteral("username"), QStringLiteral("x")},
                                       {QStringLiteral("email_verified"), QStringLiteral("yes")}}),
         std::nullopt, std::nullopt, std::nullopt},
        {"e-mail not a text",
         fake::Reply::json(QJsonObject{{QStringLiteral("username"), QStringLiteral("x")}, {QStringLiteral("email"), false}}),
         std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : refreshes) {
        resetUser();
        backend.clearScripts();
        backend.script(QStringLiteral("GET"), me, c.reply);
        // The count runs on through the whole test, so each row measures from where it starts.
        const int before = backend.count(QStringLiteral("GET"), me);
        run(notifier().refreshCurrentUser());
        EXPECT_EQ(backend.count(QStringLiteral("GET"), me), before + 1) << c.name;
        // Built from base and not from the reply, so an id, role, token or gym list taken over
        // from the reply shows up as a difference.
        User expected = base;
        // A reply is taken whole or not at all. For username "x" with the flag sent as the text
        // "yes", the row expects base.username: one field of the wrong type discards the good ones
        // as well.
        expected.username = c.username.value_or(base.username);
        expected.email = c.email.value_or(mail);
        expected.emailVerified = c.verified.value_or(base.emailVerified);
        EXPECT_EQ(state().status, AuthStatus::authenticated) << c.name;
        EXPECT_FALSE(state().error) << c.name;
        EXPECT_EQ(state().user, expected) << c.name;
        // Read without polling: refreshCurrentUser must have stored the user by the time it ends,
        // unlike updateUser further down.
        EXPECT_EQ(run(storage().getUser()), expected) << c.name;
    }
    backend.clearScripts();

    // refreshIfEmailUnverified: a request only for an unverified, non-empty e-mail.
    // The gym now answers the account as verified.
    account->emailVerified = true;
    const struct {
        const char* name;
        bool verified;
        std::optional<QString> email;
        // Also decides the expected flag: whenever a request goes out, the gym's answer turns it
        // to true.
        bool sends;
    } unverified[] = {
        {"unverified", false, mail, true},
        {"verified", true, mail, false},
        {"unverified, empty e-mail", false, QString(), false},
        {"unverified, no e-mail", false, std::nullopt, false},
    };
    for (const auto& c : unverified) {
        User u = base;
        u.emailVerified = c.verified;
        // An empty text and a missing e-mail are different values here, and neither leads to a
        // request.
        u.email = c.email;
        // updateUser publishes at once, keeps the status, and stores the user.
        notifier().updateUser(u);
        EXPECT_EQ(state().user, u) << c.name;
        EXPECT_EQ(state().status, AuthStatus::authenticated) << c.name;
        EXPECT_EQ(cache->cacheUserId(), u.id) << c.name;
        // updateUser returns before the user is stored, so the store is polled until it matches.
        EXPECT_TRUE(testsupport::waitUntil([&] { return run(storage().getUser()) == u; })) << c.name;

        const int before = backend.count(QStringLiteral("GET"), me);
        run(notifier().refreshIfEmailUnverified());
        EXPECT_EQ(backend.count(QStringLiteral("GET"), me), before + (c.sends ? 1 : 0)) << c.name;
        User expected = u;
        // For the "unverified" row, one request goes out and the flag turns from false to true. In
        // the other rows the user must stay exactly as published.
        if (c.sends) expected.emailVerified = true;
        EXPECT_EQ(state().user, expected) << c.name;
    }

    // resendVerificationEmail: the reply's status, "error" on any failure;
    // "already_verified" marks the user verified.
    const struct {
        const char* name;
        fake::Reply reply;
        // The text handed to the caller. A successful reply without a known status counts as
        // "sent": "queued", an empty map and even the list holding "error" all give "sent". Only
        // the status "error" or a failed request gives "error".
        QString result;
    } resends[] = {
        {"sent", fake::Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("sent")}}), QStringLiteral("sent")},
        {"no status", fake::Reply::json(QJsonObject{}), QStringLiteral("sent")},
        {"unknown status", fake::Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("queued")}}),
         QStringLiteral("sent")},
        {"reply not a map", fake::Reply::json(QJsonArray{QStringLiteral("error")}), QStringLiteral("sent")},
        {"already verified", fake::Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("already_verified")}}),
         QStringLiteral("already_verified")},
        {"not configured", fake::Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("not_configured")}}),
         QStringLiteral("not_configured")},
        {"error status", fake::Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}}),
         QStringLiteral("error")},
        {"server error", fake::Reply::detail(500, QStringLiteral("boom")), QStringLiteral("error")},
        {"connection closed", fake::Reply::dropped(), QStringLiteral("error")},
    };
    for (const auto& c : resends) {
        // Needed for each row, as "already verified" leaves the user verified in both state and
        // store, and the rows after it expect the flag to be false.
        resetUser();
        backend.clearScripts();
        backend.script(QStringLiteral("POST"), resend, c.reply);
        const int before = backend.count(QStringLiteral("POST"), resend);
        EXPECT_EQ(run(notifier().resendVerificationEmail()), c.result) << c.name;
        // Exactly one more, also when the connection is closed: unlike a GET, this POST is not
        // repeated.
        EXPECT_EQ(backend.count(QStringLiteral("POST"), resend), before + 1) << c.name;
        User expected = base;
        // Only this result touches the user; the others, failures included, leave state and store
        // at base.
        if (c.result == QLatin1String("already_verified")) expected.emailVerified = true;
        EXPECT_EQ(state().status, AuthStatus::authenticated) << c.name;
        EXPECT_EQ(state().user, expected) << c.name;
        EXPECT_EQ(run(storage().getUser()), expected) << c.name;
    }
}

TEST_F(AuthNotifierTest, OneTimeLinksAndTrainerInvitesSignInAfterClearingTheCaches) {
    const QString exchange = QStringLiteral("/api/auth/exchange-one-time-token");
    const QString verifyExpired = QStringLiteral("Link di verifica scaduto. Accedi manualmente per continuare.");
    const QString linkExpired = QStringLiteral("Link di accesso scaduto. Accedi con la nuova password.");
    enum class Kind { link, invite };
    const struct {
        const char* name;
        Kind kind;
        // Passed on with the token. It selects the fallback error text and decides whether the
        // toast is shown; the exchange with the server is the same.
        bool verified;
        bool validCredential;              // a token or code handed out by the gym
        // Used by the link rows only; the invites are always answered by the gym.
        std::optional<fake::Reply> reply;  // scripted instead of the gym's answer
        QString username;                  // the account signed in; empty on failure
        // The server's detail is shown when it is a text with content. A list, a map, an empty
        // text or no reply at all gives the fixed text chosen by the row's verified flag.
        QString error;                     // the error text on failure
    } cases[] = {
        {"sign-in link", Kind::link, false, true, std::nullopt, QStringLiteral("demo.trainer"), {}},
        {"verification link", Kind::link, true, true, std::nullopt, QStringLiteral("demo.client"), {}},
        {"used link, server detail", Kind::link, false, false, std::nullopt, {},
         QStringLiteral("Link expired or already used")},
        {"used verification link, server detail", Kind::link, true, false, std::nullopt, {},
         QStringLiteral("Link expired or already used")},
        {"sign-in link, detail a list", Kind::link, false, true,
         fake::Reply::json(QJsonObject{{QStringLiteral("detail"), QJsonArray{QStringLiteral("expired")}}}, 400), {},
         linkExpired},
        {"verification link, detail a map", Kind::link, true, true,
         fake::Reply::json(QJsonObject{{QStringLiteral("detail"), QJsonObject{{QStringLiteral("code"), 1}}}}, 400), {},
         verifyExpired},
        {"verification link, empty detail", Kind::link, true, true, fake::Reply::detail(400, QString()), {},
         verifyExpired},
        {"sign-in link, connection closed", Kind::link, false, true, fake::Reply::dropped(), {}, linkExpired},
        {"trainer invite", Kind::invite, false, true, std::nullopt, QStringLiteral("invitato.trainer"), {}},
        {"unknown invite", Kind::invite, false, false, std::nullopt, {}, QStringLiteral("Invalid or expired invite")},
    };
    restart();
    settled();
    QStringList toasts;
    notifier().showToast = [&toasts](const QString& text) { toasts.append(text); };
    // The rows share one run, so some of them start from an open session. "used link" follows the
    // sign-in of demo.client and must still end signed out, because the attempt has already given
    // up the earlier session.
    for (const auto& c : cases) {
        backend.clearScripts();
        resets.clear();
        navigations.clear();
        toasts.clear();
        const bool succeeds = !c.username.isEmpty();
        if (c.kind == Kind::link) {
            if (c.reply) backend.script(QStringLiteral("POST"), exchange, *c.reply);
            // Failing rows with a valid credential get a real token for demo.client, so the
            // scripted reply is the only reason for the failure. The other failing rows send a
            // token that the gym never handed out.
            const QString token = c.validCredential ? backend.gym().mintOneTimeToken(
                                                          c.username.isEmpty() ? QStringLiteral("demo.client") : c.username)
                                                    : QStringLiteral("ott_unknown");
            run(notifier().loginWithOneTimeToken(token, c.verified));
        } else {
            const QString code =
                c.validCredential ? backend.gym().createTrainerInvite(QStringLiteral("g2")) : QStringLiteral("NOPE");
            // A refused invite still has to submit a username, and the row has none because an
            // empty one marks failure.
            const QString username = succeeds ? c.username : QStringLiteral("rifiutato.trainer");
            const QString email = username + QStringLiteral("@example.com");
            EXPECT_EQ(run(notifier().acceptTrainerInvite(code, email, kPassword, username)), succeeds) << c.name;
        }
        // The caches are cleared before the call, whatever its outcome.
        ASSERT_EQ(resets.size(), 1u) << c.name;
        // Still one after a success: the reset is not repeated once the account is known.
        EXPECT_EQ(resets[0].kind, AccountChange::Kind::signIn) << c.name;

        if (succeeds) {
            const AuthState s = state();
            EXPECT_EQ(s.status, AuthStatus::authenticated) << c.name;
            EXPECT_FALSE(s.error) << c.name;
            ASSERT_TRUE(s.user) << c.name;
            EXPECT_EQ(s.user->username, c.username) << c.name;
            EXPECT_FALSE(s.user->token.isEmpty()) << c.name;
            EXPECT_EQ(storedToken(), s.user->token) << c.name;
            EXPECT_EQ(cache->cacheUserId(), s.user->id) << c.name;
            if (c.kind == Kind::invite) {
                // The call passes neither a role nor a gym. Both come with the invite code, which
                // was created for g2.
                EXPECT_EQ(s.user->role, QStringLiteral("trainer")) << c.name;
                ASSERT_EQ(s.user->gyms.size(), 1) << c.name;
                EXPECT_EQ(s.user->gyms[0].id, QStringLiteral("g2")) << c.name;
            }
        } else {
            EXPECT_EQ(state(), AuthState::signedOut(c.error)) << c.name;
        }

        // After the next frame: a signed-in link opens the loading page, a verification link also shows the toast.
        const bool linkSignedIn = succeeds && c.kind == Kind::link;
        // Waiting first for the expected page and then for quiet covers both directions: the page
        // must come, and nothing further may follow. Rows that expect no page only wait for quiet.
        if (linkSignedIn) { EXPECT_TRUE(testsupport::waitUntil([&] { return !navigations.isEmpty(); })) << c.name; }
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        // Only a link opens the loading page. An accepted invite signs in as well but leaves
        // navigation alone.
        EXPECT_EQ(navigations, linkSignedIn ? QStringList{QStringLiteral("/loading")} : QStringList{}) << c.name;
        EXPECT_EQ(toasts, linkSignedIn && c.verified ? QStringList{QStringLiteral("Email verificata!")} : QStringList{})
            << c.name;
    }
}

TEST_F(AuthNotifierTest, TheResetForgetsFailedImagesAndAGymSwitchEmptiesTheQueue) {
    restart();
    settled();
    signIn(QStringLiteral("demo.client"));
    const auto reset = container->read(accountResetProvider);
    // The test registers no step of this name, so finding it shows that the container's registry
    // brings it along.
    EXPECT_TRUE(reset->stepNames().contains(QStringLiteral("net_image_failures")));

    // An image that failed for this account is tried again after a sign-out.
    markDeadImageUrl(QStringLiteral("https://cdn.example.test/a.jpg"));
    // Makes sure that the mark was set, as otherwise its absence after the logout would prove
    // nothing.
    ASSERT_TRUE(isDeadImageUrl(QStringLiteral("https://cdn.example.test/a.jpg")));
    run(notifier().logout());
    EXPECT_FALSE(isDeadImageUrl(QStringLiteral("https://cdn.example.test/a.jpg")));

    // A gym switch drops what was queued for the previous gym, unsent.
    signIn(QStringLiteral("demo.client"));
    auto queue = container->read(syncQueueProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->isStarted(); }));
    const QString path = QStringLiteral("/api/client/schedule/complete");
    backend.script(QStringLiteral("POST"), path, fake::Reply::dropped());
    run(queue->enqueue(QJsonObject{{QStringLiteral("date"), QStringLiteral("2026-01-01")}}, path));
    // Waits for the failed attempt to end, so that the item is counted at rest and not in the
    // middle of a send.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));
    ASSERT_EQ(queue->pendingCount(), 1);
    AccountChange gymSwitch;
    gymSwitch.kind = AccountChange::Kind::gymSwitch;
    // The same user as before, so it is the kind of the change that empties the queue here, not a
    // different id.
    gymSwitch.userId = state().user->id;
    gymSwitch.operation = QStringLiteral("switchGym");
    EXPECT_TRUE(run(reset->run(gymSwitch)).isEmpty());
    EXPECT_EQ(queue->pendingCount(), 0);
}

// The program's image cache keeps the previous account's pictures (its
// clients' faces, their photos) in memory and on disk: every account change
// empties both layers.
TEST_F(AuthNotifierTest, EveryAccountChangeEmptiesTheImageCacheInMemoryAndOnDisk) {
    restart();
    settled();
    signIn(QStringLiteral("demo.client"));
    const auto reset = container->read(accountResetProvider);
    // One object for the whole process, so its folder is remembered here and put back at the end
    // for the tests that follow.
    ImageCache& images = ImageCache::instance();
    const QString formerFolder = images.diskFolder();
    // A folder of its own, so that the check for remaining files sees only what this test has
    // stored.
    images.setDiskFolder(testsupport::freshDir(QStringLiteral("account-images")));
    const QString url = backend.baseUrl() + fake::demoMediaPath(QStringLiteral("reset-check.jpg"));
    struct Case {
        const char* name;
        AccountChange::Kind kind;
    };
    for (const Case& c : {Case{"sign-in of another account", AccountChange::Kind::signIn},
                          Case{"gym switch", AccountChange::Kind::gymSwitch},
                          Case{"sign-out", AccountChange::Kind::signOut}}) {
        // Loaded anew for each kind of change, because the reset of the previous round has emptied
        // the cache.
        ASSERT_TRUE(run(images.load(url)).ok) << c.name;
        // The image must be in both layers beforehand, or its absence after the reset would say
        // nothing about one of them.
        ASSERT_TRUE(images.contains(url) && images.onDisk(url)) << c.name;
        AccountChange change;
        change.kind = c.kind;
        change.operation = QString::fromLatin1(c.name);
        EXPECT_TRUE(run(reset->run(change)).isEmpty()) << c.name;
        EXPECT_FALSE(images.contains(url)) << c.name;
        EXPECT_FALSE(images.onDisk(url)) << c.name;
        // Looks at the folder itself and not only at this URL, so a file left under any other name
        // is found too.
        EXPECT_TRUE(QDir(images.diskFolder()).entryList(QDir::Files).isEmpty()) << c.name;
    }
    images.setDiskFolder(formerFolder);
}

TEST_F(AuthNotifierTest, TheProgramsOfflineActionsQueueThroughItsOwnQueue) {
    restart();
    settled();
    signIn(QStringLiteral("demo.client"));
    const auto mutations = container->read(offlineMutationsProvider);
    // Compares the pointers: a second read must give the same object, not a new one.
    EXPECT_EQ(container->read(offlineMutationsProvider), mutations);  // one for the run
    auto queue = container->read(syncQueueProvider);
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->isStarted(); }));
    backend.script(QStringLiteral("POST"), QStringLiteral("/api/messages/send"), fake::Reply::dropped());
    const std::optional<QJsonObject> reply =
        run(mutations->sendMessage(QStringLiteral("ciao"), QStringLiteral("u-2")));
    // An empty reply is how the caller learns that the message was queued and not answered by the
    // server.
    EXPECT_FALSE(reply);  // queued
    // Counted on the queue from syncQueueProvider, which proves that the actions use that queue
    // and not one of their own.
    EXPECT_EQ(queue->pendingCount(), 1);
}

TEST_F(AuthNotifierTest, AClearTheDiskFailsFailsTheSignInAndTheLastAccountsDataIsNeverReadAsTheNext) {
    restart();
    settled();
    signIn(QStringLiteral("demo.client"));
    // The account's data on the disk, as the last run left it.
    run(localDb->saveConversations(QJsonArray{QJsonObject{{"id", "c-old"}, {"last_message_at", "2026-01-01T10:00:00Z"}}}));
    run(localDb->saveMessages(QStringLiteral("c-old"), QJsonArray{QJsonObject{
                                                            {"id", "m-old"},
                                                            {"conversation_id", "c-old"},
                                                            {"created_at", "2026-01-01T10:00:00Z"},
                                                        }}));
    // The box writes are committed on another thread, so the test waits for them before it ends
    // the run that made them.
    ASSERT_TRUE(core::BoxStore::waitForLaterWrites());
    restart();
    ASSERT_EQ(settled().status, AuthStatus::authenticated);
    // The same account gets its data back after a restart. This also proves that there is
    // something to lose when the next account signs in.
    ASSERT_EQ(localDb->getConversations().size(), 1);

    {
        // The clears are committed on the store's writer thread: there the disk fails them.
        const testsupport::DiskCommitsRefused refused({LocalDb::kConversationsBox, LocalDb::kMessagesBox});
        // Signs in over the open session of demo.client, so the boxes of that account have to be
        // cleared first. The call must stay inside this block, because the commits are refused
        // only while the guard above exists.
        run(notifier().login(QStringLiteral("demo.staff"), kPassword));
        // The refusals happen on the writer thread, so they can be counted only once it has
        // finished its work.
        ASSERT_TRUE(core::BoxStore::waitForLaterWrites());
        // At least one refused commit for each of the two boxes.
        EXPECT_GE(refused.refused(), 2);
        EXPECT_NE(state().status, AuthStatus::authenticated) << "the sign-in fails";
        // Neither account is left in the state: the old one has been given up and the new one was
        // not let in.
        EXPECT_FALSE(state().user.has_value());
        // What the disk still holds is not read by anyone meanwhile.
        EXPECT_TRUE(localDb->getConversations().isEmpty());
        // Looks the message up by its own id, a different way in from the conversation list, and
        // it must be closed as well.
        EXPECT_EQ(localDb->getMessage(QStringLiteral("m-old")), std::nullopt);
    }
    // A new run after the failed sign-in: no session of the new account
    // over the last account's data.
    EXPECT_EQ(storedToken(), std::nullopt);
    restart();
    const AuthState next = settled();
    EXPECT_EQ(next.status, AuthStatus::unauthenticated);
    EXPECT_FALSE(next.user.has_value());
    // The next sign-in, the disk well again, empties the boxes first; nothing
    // of the last account is read by the new one, in this run or the next.
    signIn(QStringLiteral("demo.staff"));
    EXPECT_TRUE(localDb->getConversations().isEmpty());
    // The clears must have reached the disk before the restart, or the next run could load the old
    // rows again.
    ASSERT_TRUE(core::BoxStore::waitForLaterWrites());
    restart();
    EXPECT_EQ(settled().user.value_or(User{}).username, QStringLiteral("demo.staff"));
    // Nothing held in memory survives the restart, so these reads show what is on the disk. After
    // the failed sign-in the old rows were merely kept from being read; now the list, the lookup
    // by id and the conversation's messages must all come up empty from a fresh load.
    EXPECT_TRUE(localDb->getConversations().isEmpty());
    EXPECT_EQ(localDb->getMessage(QStringLiteral("m-old")), std::nullopt);
    EXPECT_TRUE(localDb->getMessages(QStringLiteral("c-old")).isEmpty());
}
