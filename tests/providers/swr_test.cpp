/*
 * Checks how swrFetch chooses between a stored copy and the network, and what makes it fetch
 * again: a delay after a cold start, a resume, a wake or another user. Each fixture test gives a
 * test provider a body that calls swrFetch against a local fake server, then compares the number
 * of builds and requests. The record of keys already tried from disk is shared by the process, so
 * tests clear it for a cold start or insert the key to skip one. The file also covers the
 * lifecycle observer, optimistic updates and idempotency keys.
 */
#include "providers/swr.h"

#include "config/api_config.h"
#include "core/box_store.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/prefs.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "services/api_client.h"
#include "services/persistent_cache.h"
#include "services/storage_service.h"
#include "support/fake_backend.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Serves both as the request path and as the name under which the stored copy is kept.
const QString kSwrKey = QStringLiteral("/api/client/data");

User swrTestUser(const QString& id, const QString& role) {
    User u;
    u.id = id;
    u.username = id;
    u.role = role;
    return u;
}

// The signed-in user as the tests set it; currentUserProvider follows it.
const core::StateProvider<std::optional<User>> swrTestUserState(std::optional<User>(swrTestUser(QStringLiteral("u1"),
                                                                                                QStringLiteral("client"))),
                                                                {.name = "swrTestUserState"});

// The provider under test; each test gives it its body through an override.
const core::FutureProvider<QJsonObject> swrTestDataProvider([](core::Ref&) -> QCoro::Task<QJsonObject> {
    co_return QJsonObject();
}, {.name = "swrTestDataProvider"});

// Declared ahead because the provider below uses it before its definition.
QJsonObject swrTestParseObject(const QJsonValue& raw);

// The disk side alone: the text of "from" in the warm copy, or "none".
const core::FutureProvider<QString> swrTestWarmProvider([](core::Ref& ref) -> QCoro::Task<QString> {
    const std::optional<QJsonObject> copy = co_await warmFromDisk(ref, kSwrKey, swrTestParseObject);
    // A copy without the "from" field gives an empty text, which stays distinct from "none".
    co_return copy ? copy->value(QStringLiteral("from")).toString() : QStringLiteral("none");
}, {.name = "swrTestWarmProvider"});

// The coroutine keeps just the pointer while it waits, so the client has to outlive the request.
QCoro::Task<QJsonObject> swrTestFetchClientData(ApiClient* api) {
    const http::HttpResponse response = co_await api->get(kSwrKey);
    co_return response.map();
}

// The path is taken by value so that the coroutine owns its text while suspended; a reference
// could outlive the caller's string.
QCoro::Task<int> swrTestPostMeal(ApiClient* api, QString path) {
    QJsonObject body;  // GCC 12 cannot keep an initializer list of literals in a coroutine frame
    body.insert(QStringLiteral("x"), 1);
    const http::HttpResponse response = co_await api->post(path, body);
    co_return response.statusCode;
}

QJsonObject swrTestParseObject(const QJsonValue& raw) {
    // Throwing is how a stored copy is rejected; several cases store an array to get here.
    if (!raw.isObject()) throw std::runtime_error("not an object");
    return raw.toObject();
}

// An exception pointer cannot be read directly, so it is thrown again to reach its text. Something
// not derived from std::exception would pass through to the caller.
QString swrTestErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

class SwrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Listening comes first, since the base URL used on the next line belongs to the running
        // server.
        ASSERT_TRUE(backend.listen());
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
        clearColdBootTracker();
        const QString dir = testsupport::freshDir(QStringLiteral("swr"));
        prefs = std::make_unique<core::Prefs>(dir + QStringLiteral("/p.ini"));
        storage = std::make_unique<StorageService>(secure, *prefs);
        store = std::make_unique<core::BoxStore>(dir + QStringLiteral("/boxes"));
        cache = std::make_unique<PersistentCache>(*store, &clock);
        // These two ids form the "rc:u1:g7:" part of the key that seedDisk writes by hand, so they
        // must change together.
        cache->setCacheUserId(QStringLiteral("u1"));
        cache->setCacheGymId(QStringLiteral("g7"));
        api = std::make_unique<ApiClient>(*storage, &clock);
        api->setActiveGymId(QStringLiteral("g7"));
        // The default answer is marked "network" and seeded copies are marked "disk", so a value
        // tells where it came from.
        backend.script(QStringLiteral("GET"), kSwrKey, fake::Reply::json(QJsonObject{{"from", "network"}}));
    }
    void TearDown() override {
        // The container goes before the client, because the provider's body holds a plain pointer
        // to it.
        if (container) container->dispose();
        container.reset();
        api.reset();
        clearColdBootTracker();
        // The global clock points to a member of this fixture, so it is reset before that member
        // is destroyed.
        core::Clock::setInstance(nullptr);
        ApiConfig::setBaseUrl({});
    }

    // A disk copy as the response cache stores it, under the raw key.
    void seedDisk(const QJsonValue& body) {
        // Writes the entry directly and not through the cache, so a test can store any body, even
        // one the parse rejects. The time is the test clock's present, which makes the copy new at
        // the moment of seeding.
        store->open(PersistentCache::kBoxName)
            ->put(QStringLiteral("rc:u1:g7:/api/client/data"),
                  QJsonObject{{"__pc", 1}, {"ts", PersistentCache::timestampText(clock.nowMs())}, {"data", body}});
    }

    // A container whose test provider runs swrFetch with the options, watched
    // by the test (so that an invalidation rebuilds it on the next turn).
    void startProvider(SwrOptions options = {}) {
        // The provider's body runs again after this function has returned, so it captures copies:
        // the client pointer, the counter's address and the options.
        ApiClient* client = api.get();
        int* builds = &buildCount;
        container = std::make_unique<core::ProviderContainer>(
            std::initializer_list<core::Override>{
                core::override(persistentCacheProvider, cache.get()),
                core::overrideWith(currentUserProvider, [](core::Ref& ref) { return ref.watch(swrTestUserState); }),
                core::overrideWith(swrTestDataProvider,
                                   [client, builds, options](core::Ref& ref) {
                                       // Counts each run of the body, including those answered
                                       // from disk or blocked by role, so it can be higher than
                                       // the number of requests.
                                       ++*builds;
                                       return swrFetch(
                                           ref, kSwrKey, [client] { return swrTestFetchClientData(client); },
                                           swrTestParseObject, options);
                                   }),
            },
            &clock);
        container->watch(swrTestDataProvider, &watcher,
                         [this](const core::AsyncValue<QJsonObject>& v) { seen.push_back(v); });
    }
    core::AsyncValue<QJsonObject> current() { return container->read(swrTestDataProvider); }
    // Runs pending rebuilds and waits until the provider settled.
    bool settle() {
        // Starts a pending rebuild first. Without this, the old settled value would end the wait
        // before the rebuild had begun.
        container->flush();
        return waitUntil([this] {
            // Flushes on each poll too, since an event handled during the wait may schedule
            // another rebuild.
            container->flush();
            return !current().isLoading();
        });
    }
    // Gives an empty text while there is no value, so a comparison fails without throwing.
    QString currentFrom() { return current().hasValue() ? current().value().value(QStringLiteral("from")).toString() : QString(); }
    int fetches() const { return backend.count(QStringLiteral("GET"), kSwrKey); }
    // Reaches swrFetch through the overridden current user, which follows this state.
    void setUser(std::optional<User> user) { container->notifier(swrTestUserState).set(std::move(user)); }

    // Each object is declared after those it is built from: storage after the secure store and
    // preferences, the cache after the box store, the client after storage. Members are destroyed
    // in reverse, so none loses what it refers to.
    fake::FakeBackend backend;
    core::VirtualClock clock;
    testsupport::MemorySecureStore secure;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<core::BoxStore> store;
    std::unique_ptr<PersistentCache> cache;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<core::ProviderContainer> container;
    QObject watcher;
    std::vector<core::AsyncValue<QJsonObject>> seen;
    int buildCount = 0;
};

}  // namespace

TEST_F(SwrTest, ColdStartAnswersTheDiskCopyThenTheNetwork300msLater) {
    seedDisk(QJsonObject{{"from", "disk"}});
    startProvider();
    ASSERT_TRUE(settle());
    EXPECT_EQ(currentFrom(), QStringLiteral("disk"));
    EXPECT_EQ(fetches(), 0);
    EXPECT_TRUE(SwrRef::_coldBootServed().contains(kSwrKey));

    // One millisecond short of the delay nothing may happen; at 299 + 1 = 300 the second build
    // starts.
    clock.advance(299);
    container->flush();
    EXPECT_EQ(buildCount, 1);
    clock.advance(1);
    container->flush();
    EXPECT_EQ(buildCount, 2);
    ASSERT_TRUE(waitUntil([this] { return currentFrom() == QStringLiteral("network"); }));
    ASSERT_TRUE(settle());
    // Two builds but one request: the first build was answered from disk.
    EXPECT_EQ(fetches(), 1);
    EXPECT_EQ(buildCount, 2);

    // A later read in the same process goes to the network at once.
    container->invalidate(swrTestDataProvider);
    ASSERT_TRUE(settle());
    EXPECT_EQ(fetches(), 2);
    // Goes well past the 300 ms delay to show that an answer from the network schedules no further
    // refresh.
    clock.advance(1000);
    ASSERT_TRUE(settle());
    EXPECT_EQ(fetches(), 2);
}

TEST_F(SwrTest, KeyIsTriedFromDiskOncePerTracker) {
    // Each case runs two containers in turn. The last field is what the second one shows first,
    // which depends on whether the key was already tried and not on whether a copy exists.
    struct Case {
        const char* what;
        bool disk;
        bool clearTracker;
        const char* secondContainerFirstValue;
    } cases[] = {
        {"served once: a new container fetches", true, false, "network"},
        {"after clearColdBootTracker the disk answers again", true, true, "disk"},
        {"no copy at first: the key still counts as served", false, false, "network"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearColdBootTracker();
        store->open(PersistentCache::kBoxName)->clear();
        if (c.disk) seedDisk(QJsonObject{{"from", "disk"}});
        startProvider();
        ASSERT_TRUE(settle());
        EXPECT_EQ(currentFrom(), QString::fromLatin1(c.disk ? "disk" : "network"));
        container->dispose();
        // Stored for every case, so when the second container still goes to the network, the lack
        // of a copy cannot be the reason.
        seedDisk(QJsonObject{{"from", "disk"}});
        // The tracker belongs to the process and not to a container, so a new container alone does
        // not bring back the cold start.
        if (c.clearTracker) clearColdBootTracker();
        startProvider();
        ASSERT_TRUE(settle());
        EXPECT_EQ(currentFrom(), QString::fromLatin1(c.secondContainerFirstValue));
        container->dispose();
    }
}

TEST_F(SwrTest, WarmFromDiskAnswersOncePerKey) {
    struct Case {
        const char* what;
        QJsonValue disk;
        const char* first;
    } cases[] = {
        {"a copy that parses", QJsonObject{{"from", "disk"}}, "disk"},
        {"a copy the parse rejects", QJsonArray{1}, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearColdBootTracker();
        seedDisk(c.disk);
        core::ProviderContainer providers({core::override(persistentCacheProvider, cache.get())}, &clock);
        // Invalidates after each run, so the next call executes the body again and does not return
        // the finished result.
        const auto warm = [&providers]() -> QString {
            const QString text = testsupport::run(providers.future(swrTestWarmProvider));
            providers.invalidate(swrTestWarmProvider);
            return text;
        };
        EXPECT_EQ(warm(), QString::fromLatin1(c.first));
        // The key is used up even when the copy was rejected; trying counts, not succeeding.
        EXPECT_TRUE(SwrRef::_coldBootServed().contains(kSwrKey));
        // The copy is still on disk in both cases, so "none" comes from the tracker.
        EXPECT_EQ(warm(), QStringLiteral("none"));
        providers.dispose();
    }
}

TEST_F(SwrTest, FailedFetchFallsBackToTheDiskCopy) {
    struct Case {
        const char* what;
        // An empty optional means nothing is stored, which differs from a stored value that the
        // parse rejects.
        std::optional<QJsonValue> disk;
        const char* expectedFrom;  // nullptr: the fetch's error
    } cases[] = {
        {"disk copy", QJsonValue(QJsonObject{{"from", "disk"}}), "disk"},
        {"no disk copy", std::nullopt, nullptr},
        {"disk copy the parse rejects", QJsonValue(QJsonArray{1, 2}), nullptr},
    };
    backend.clearScripts();
    backend.script(QStringLiteral("GET"), kSwrKey, fake::Reply::detail(503, QStringLiteral("down")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->open(PersistentCache::kBoxName)->clear();
        if (c.disk) seedDisk(*c.disk);
        SwrRef::_coldBootServed().insert(kSwrKey);  // past the cold start
        // Requests add up over the cases, so each one is measured against the count before it.
        const int before = fetches();
        startProvider();
        ASSERT_TRUE(settle());
        EXPECT_EQ(fetches(), before + 1);
        const auto value = current();
        if (c.expectedFrom) {
            EXPECT_FALSE(value.hasError());
            EXPECT_EQ(currentFrom(), QString::fromLatin1(c.expectedFrom));
        } else {
            // With a rejected copy two things go wrong, the request and the parse. The caller must
            // get the request's 503 and not the parse error.
            ASSERT_TRUE(value.hasError());
            EXPECT_FALSE(value.hasValue());
            try {
                std::rethrow_exception(value.error());
            } catch (const http::HttpError& e) {
                EXPECT_EQ(e.statusCode(), std::optional<int>(503));
            } catch (...) {
                ADD_FAILURE() << "not the fetch's error";
            }
        }
        container->dispose();
    }
}

TEST_F(SwrTest, RoleOutsideAllowedRolesNeverReachesTheNetwork) {
    struct Case {
        const char* what;
        QStringList roles;
        QString userRole;
        bool disk;
        const char* expectedFrom;   // nullptr: an error
        const char* expectedError;  // with expectedFrom nullptr
        int expectedFetches;
    } cases[] = {
        {"blocked, no copy", {QStringLiteral("owner")}, QStringLiteral("client"), false, nullptr,
         "swrFetch \"/api/client/data\" blocked: role not in {owner}", 0},
        {"blocked, two roles", {QStringLiteral("owner"), QStringLiteral("staff")}, QStringLiteral("client"), false,
         nullptr, "swrFetch \"/api/client/data\" blocked: role not in {owner, staff}", 0},
        {"blocked, disk copy shown", {QStringLiteral("owner")}, QStringLiteral("client"), true, "disk", nullptr, 0},
        {"allowed role fetches", {QStringLiteral("owner")}, QStringLiteral("owner"), false, "network", nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no key tried, no recorded requests and no stored copy, so its
        // counts stand alone.
        clearColdBootTracker();
        backend.clearRequests();
        store->open(PersistentCache::kBoxName)->clear();
        if (c.disk) seedDisk(QJsonObject{{"from", "disk"}});
        startProvider({.allowedRoles = c.roles});
        // The container starts with a client, so the role of the case is set afterwards.
        setUser(swrTestUser(QStringLiteral("u1"), c.userRole));
        // A new role under the same id does not cause a rebuild, as the user change test shows, so
        // the provider is invalidated by hand.
        container->invalidate(swrTestDataProvider);
        ASSERT_TRUE(settle());
        // The allowed case counts one request: the first build, still as a client, is blocked and
        // sends none.
        EXPECT_EQ(fetches(), c.expectedFetches);
        if (c.expectedFrom) {
            EXPECT_EQ(currentFrom(), QString::fromLatin1(c.expectedFrom));
        } else {
            ASSERT_TRUE(current().hasError());
            EXPECT_EQ(swrTestErrorText(current().error()), QString::fromUtf8(c.expectedError));
            try {
                // The type is checked as well as the text, so callers can tell a blocked role from
                // a failed request.
                std::rethrow_exception(current().error());
            } catch (const SwrStateError&) {
            } catch (...) {
                ADD_FAILURE() << "not a state error";
            }
        }
        container->dispose();
    }
}

TEST_F(SwrTest, ResumeRefreshesOnlyStaleValuesOfAllowedRoles) {
    struct Case {
        const char* what;
        qint64 afterMs;
        std::optional<QStringList> roles;
        AppLifecycleState from;
        int expectedBuilds;
    } cases[] = {
        {"10 s after the build: fresh", 10000, std::nullopt, AppLifecycleState::paused, 1},
        {"31 s after the build: stale", 31000, std::nullopt, AppLifecycleState::paused, 2},
        {"stale, from hidden", 31000, std::nullopt, AppLifecycleState::hidden, 2},
        {"stale but the role is outside", 31000, QStringList{QStringLiteral("owner")}, AppLifecycleState::paused, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        buildCount = 0;
        // Skips the cold start. A disk answer would schedule its own refresh, and moving the clock
        // would then add a build that the resume did not cause.
        SwrRef::_coldBootServed().insert(kSwrKey);
        // Matters to the case with the role outside: being blocked, it settles on this copy and
        // not on an error.
        seedDisk(QJsonObject{{"from", "disk"}});
        startProvider({.allowedRoles = c.roles});
        ASSERT_TRUE(settle());
        // The app must leave the foreground first, because the refresh reacts to the change back
        // to resumed.
        container->notifier(appLifecycleProvider).set(c.from);
        clock.advance(c.afterMs);
        container->notifier(appLifecycleProvider).set(AppLifecycleState::resumed);
        ASSERT_TRUE(settle());
        EXPECT_EQ(buildCount, c.expectedBuilds);
        container->dispose();
    }
}

TEST_F(SwrTest, WakeRefreshesAtOnceAndAgain20sLaterWhenStale) {
    // The age of the value decides each step. With 40 s asleep and a 15 s limit, the wake finds 40
    // s and refreshes, and 20 s later the new value is stale again: 3 builds. With a 30 s limit
    // that second age of 20 s is still fresh: 2 builds. After 10 s asleep the wake does nothing,
    // but the follow-up finds 10 + 20 = 30 s, and reaching the limit counts as stale.
    struct Case {
        const char* what;
        qint64 sleptMs;
        qint64 staleMs;
        std::optional<QStringList> roles;
        int buildsAfterWake;
        int buildsAfterFollowUp;
    } cases[] = {
        {"40 s, default staleness: at once only", 40000, 30000, std::nullopt, 2, 2},
        {"40 s, 15 s staleness: both", 40000, 15000, std::nullopt, 2, 3},
        {"10 s: only the follow-up", 10000, 30000, std::nullopt, 1, 2},
        {"40 s, role outside: never", 40000, 15000, QStringList{QStringLiteral("owner")}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        buildCount = 0;
        SwrRef::_coldBootServed().insert(kSwrKey);
        seedDisk(QJsonObject{{"from", "disk"}});
        startProvider({.allowedRoles = c.roles, .staleAfter = std::chrono::milliseconds(c.staleMs)});
        ASSERT_TRUE(settle());
        int drains = 0;
        {
            QWidget* child = new QWidget;
            // The observer refers to the container, so this inner block ends its life before the
            // container is disposed of.
            AppLifecycleObserver observer(*container, child);
            observer.drainSyncQueue = [&drains] { ++drains; };
            // Moves the wall clock as a sleep would; the wake itself is then announced by calling
            // the handler.
            clock.jumpWallClock(c.sleptMs);
            observer._onSystemWake();
            EXPECT_EQ(container->read(systemWakeProvider), 1);
            ASSERT_TRUE(settle());
            EXPECT_EQ(buildCount, c.buildsAfterWake);
            // Stops one millisecond before the follow-up to show that it does not come early.
            clock.advance(AppLifecycleObserver::kWakeFollowUpMs - 1);
            EXPECT_EQ(container->read(systemWakeProvider), 1);
            clock.advance(1);
            EXPECT_EQ(container->read(systemWakeProvider), 2);
            ASSERT_TRUE(settle());
            EXPECT_EQ(buildCount, c.buildsAfterFollowUp);
            // The queue is drained at the wake and again at the follow-up, whatever the role or
            // the age of the value.
            EXPECT_EQ(drains, 2);
        }
        container->dispose();
    }
}

// The first wake plans a follow-up at 20 s, and the second, at 15 s, moves it to 35 s. At 30 s the
// count is therefore 2, one for each wake; had the first plan stayed, it would be 3. The last 5 s
// bring the single follow-up.
TEST_F(SwrTest, SecondWakeRestartsTheFollowUp) {
    container = std::make_unique<core::ProviderContainer>(std::initializer_list<core::Override>{}, &clock);
    AppLifecycleObserver observer(*container, new QWidget);
    observer._onSystemWake();
    clock.advance(15000);
    observer._onSystemWake();
    clock.advance(15000);  // 30 s after the first wake, 15 s after the second
    EXPECT_EQ(container->read(systemWakeProvider), 2);
    clock.advance(5000);
    EXPECT_EQ(container->read(systemWakeProvider), 3);
}

TEST_F(SwrTest, ObserverMapsTheApplicationState) {
    container = std::make_unique<core::ProviderContainer>(std::initializer_list<core::Override>{}, &clock);
    AppLifecycleObserver observer(*container, new QWidget);
    int drains = 0;
    int emailRefreshes = 0;
    observer.drainSyncQueue = [&drains] { ++drains; };
    observer.refreshIfEmailUnverified = [&emailRefreshes] { ++emailRefreshes; };
    observer.show();
    // The counts are running totals over one observer. They stay at 0 through the three background
    // states and reach 1 when the application becomes active.
    struct Step {
        Qt::ApplicationState qt;
        AppLifecycleState expected;
        int drains;
    } steps[] = {
        {Qt::ApplicationInactive, AppLifecycleState::inactive, 0},
        {Qt::ApplicationHidden, AppLifecycleState::hidden, 0},
        {Qt::ApplicationSuspended, AppLifecycleState::paused, 0},
        {Qt::ApplicationActive, AppLifecycleState::resumed, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.qt));
        // Raises Qt's own signal by name, so the test does not depend on real window focus. The
        // direct connection type makes the call finish before the state is read.
        ASSERT_TRUE(QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Qt::DirectConnection,
                                              Q_ARG(Qt::ApplicationState, s.qt)));
        EXPECT_EQ(container->read(appLifecycleProvider), s.expected);
        EXPECT_EQ(drains, s.drains);
        // Shares the expected number with the drains, since both callbacks run on the same change
        // to resumed.
        EXPECT_EQ(emailRefreshes, s.drains);
    }
}

TEST_F(SwrTest, UserChangeRefreshesAtOnce) {
    struct Case {
        const char* what;
        std::optional<User> next;
        int expectedBuilds;
    } cases[] = {
        {"another user", swrTestUser(QStringLiteral("u2"), QStringLiteral("client")), 2},
        {"signed out", std::nullopt, 1},
        {"same id, other fields", swrTestUser(QStringLiteral("u1"), QStringLiteral("owner")), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        buildCount = 0;
        // Keeps the delayed refresh after a disk answer out of the count, so a second build can
        // only come from the user change.
        SwrRef::_coldBootServed().insert(kSwrKey);
        startProvider();
        ASSERT_TRUE(settle());
        // Each new container starts with u1. Going to u2 rebuilds, while signing out or changing
        // other fields under the same id does not.
        setUser(c.next);
        ASSERT_TRUE(settle());
        EXPECT_EQ(buildCount, c.expectedBuilds);
        container->dispose();
    }
}

// Works without the fixture, so it sets the global clock and base URL itself and resets both at
// the end.
TEST(SwrOptimistic, AppliesAtOnceAndRollsBackOnFailure) {
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    core::VirtualClock clock;
    core::Clock::setInstance(&clock);
    ApiConfig::setBaseUrl(backend.baseUrl());
    testsupport::MemorySecureStore secure;
    core::Prefs prefs(testsupport::freshDir(QStringLiteral("swr-opt")) + QStringLiteral("/p.ini"));
    StorageService storage(secure, prefs);
    ApiClient api(storage, &clock);
    const QString path = QStringLiteral("/api/client/diet/meal");

    struct Case {
        const char* what;
        int status;
        QStringList expectedStates;
        bool expectedResult;
        int expectedErrors;
    } cases[] = {
        {"success keeps the new state", 200, {QStringLiteral("new")}, true, 0},
        {"failure rolls back", 500, {QStringLiteral("new"), QStringLiteral("old")}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend.clearScripts();
        backend.script(QStringLiteral("POST"), path, fake::Reply::json(QJsonObject{{"ok", c.status == 200}}, c.status));
        QStringList states;
        int errors = 0;
        testsupport::LogCapture log;
        // Two levels of result: whether the task has finished, and inside that an optional which
        // is empty when the mutation failed.
        testsupport::Pending<std::optional<int>> out;
        testsupport::start(
            runOptimistic([&states](QString s) { states.append(s); }, QStringLiteral("new"), QStringLiteral("old"),
                          [&api, path] { return swrTestPostMeal(&api, path); },
                          [&errors](std::exception_ptr) { ++errors; }),
            out);
        // The new state is applied while the task is being started, before the reply can arrive,
        // so the screen changes without waiting.
        EXPECT_EQ(states, QStringList{QStringLiteral("new")});  // before any waiting
        EXPECT_FALSE(out.done);
        ASSERT_TRUE(waitUntil([&out] { return out.done; }));
        // A failed mutation does not throw out of the task; it shows as an empty result and one
        // call of the error callback.
        EXPECT_FALSE(out.error);
        ASSERT_TRUE(out.value);
        EXPECT_EQ(out.value->has_value(), c.expectedResult);
        if (c.expectedResult) {
            // The first star opens the finished task's value, the second the status inside it.
            EXPECT_EQ(**out.value, 200);
        }
        // On failure the list reads new, then old: the rollback is a second call of the same
        // function.
        EXPECT_EQ(states, c.expectedStates);
        EXPECT_EQ(errors, c.expectedErrors);
        EXPECT_EQ(log.linesContaining(QStringLiteral("[Optimistic] mutation failed, rolled back: ")).size(),
                  c.expectedErrors);
    }
    // The clock is a local variable, so the global pointer must be cleared before this function
    // returns.
    core::Clock::setInstance(nullptr);
    ApiConfig::setBaseUrl({});
}

TEST(SwrIdempotencyKey, IsAVersion4UuidText) {
    // The third group starts with 4 for the version and the fourth with 8, 9, a or b for the
    // variant. The length of 36 is 32 hex digits plus four hyphens.
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const QString a = generateIdempotencyKey();
    EXPECT_EQ(a.size(), 36);
    EXPECT_TRUE(shape.match(a).hasMatch()) << a.toStdString();
    // Two calls in a row must differ, or separate requests would share one key.
    EXPECT_NE(a, generateIdempotencyKey());
}
