/*
 * Runs the owner's data providers against a scripted fake backend, a clock moved by hand and the
 * persistent cache. A test signs in, scripts a reply, watches a provider until it settles, then
 * compares the value with the requests the backend recorded. Replies must be scripted before the
 * watch that uses them, and the request record is cleared where a later count should cover only
 * what follows. The fixture can restart the program run, so that a value kept in memory can be
 * told apart from one read from disk.
 */
#include "providers/owner_data_providers.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <memory>

#include "providers/account_reset.h"
#include "providers/auth_notifier.h"
#include "providers/refresh_providers.h"
#include "providers/session_providers.h"
#include "providers/swr.h"
#include "services/api_client.h"
#include "services/persistent_cache.h"
#include "support/fake_gym.h"
#include "support/provider_run_test.h"

// Named so that nothing here can meet another test file's in a unity build.
namespace owner_providers_test {

using testsupport::waitUntil;

const QString kGet = QStringLiteral("GET");
const QString kDashboard = QStringLiteral("/api/owner/dashboard-bundle");
const QString kCrm = QStringLiteral("/api/owner/crm/bundle");
const QString kFacilities = QStringLiteral("/api/owner/facilities-bundle");
const QString kSettings = QStringLiteral("/api/owner/settings-bundle");
const QString kShifts = QStringLiteral("/api/owner/shifts");

class OwnerDataProvidersTest : public testsupport::ProviderRunTest {
protected:
    // The refresh test further down compares the owner's manual refresh names as an exact list, so
    // repeating the registration before each test must not add second entries.
    void SetUp() override {
        ProviderRunTest::SetUp();
        // Another test program's fixture may have emptied the refresh registry.
        registerOwnerDataProviders();
    }

    // Looked up through c() at each call, so that after restartRun() it answers with the cache of
    // the new run.
    PersistentCache& cache() { return *c().read(persistentCacheProvider); }

    // A new run: the watchers of this one end with it.
    void restartRun() {
        // The order matters: watched providers settle first, then replacing the context deletes
        // the old object and the watches bound to it, and only then does the program restart.
        settleWatched();
        context = std::make_unique<QObject>();
        restartProgram();
    }
};

// Pairs a bundle provider with the path it requests. The provider is a global, so the pointer owns
// nothing.
struct BundleCase {
    const char* name;
    const core::FutureProvider<QJsonObject>* provider;
    QString path;
};

// Returned by value; a range-for over the call keeps the vector alive until its loop ends.
std::vector<BundleCase> bundleCases() {
    return {{"dashboard", &ownerDashboardBundleProvider, kDashboard},
            {"crm", &ownerCrmBundleProvider, kCrm},
            {"facilities", &ownerFacilitiesBundleProvider, kFacilities},
            {"settings", &ownerSettingsBundleProvider, kSettings}};
}

TEST_F(OwnerDataProvidersTest, AnotherRoleGetsTheBlockedErrorWithoutARequest) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.staff")));
    for (const BundleCase& tc : bundleCases()) {
        SCOPED_TRACE(tc.name);
        const auto value = watchSettled(*tc.provider);
        ASSERT_TRUE(value.hasError());
        // For the dashboard the expected text reads: swrFetch "/api/owner/dashboard-bundle"
        // blocked: role not in {owner}.
        EXPECT_EQ(core::defaultErrorText(value.error()),
                  QStringLiteral("swrFetch \"%1\" blocked: role not in {owner}").arg(tc.path));
        // Zero requests shows that the role is checked before anything is sent, not that the
        // server refused.
        EXPECT_EQ(backend.count(kGet, tc.path), 0);
    }
}

// The number in the payload tells which run's reply a value came from: 1 was stored by the first
// run, 2 is served only in the second.
TEST_F(OwnerDataProvidersTest, BundlesAnswerTheStoredCopyFirstThenTheNetwork) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    for (const BundleCase& tc : bundleCases()) {
        SCOPED_TRACE(tc.name);
        backend.script(kGet, tc.path, fake::Reply::json(QJsonObject{{"run", 1}}), 1);
        EXPECT_EQ(watchSettled(*tc.provider).value().value("run"), QJsonValue(1));
    }
    // From here on the counts cover the second run alone.
    backend.clearRequests();
    restartRun();
    for (const BundleCase& tc : bundleCases()) {
        SCOPED_TRACE(tc.name);
        // The new reply is ready before the watch starts, so a first value of 1 can only be the
        // stored copy.
        backend.script(kGet, tc.path, fake::Reply::json(QJsonObject{{"run", 2}}), 1);
        EXPECT_EQ(watchSettled(*tc.provider).value().value("run"), QJsonValue(1));  // from disk, at once
    }
    // Checked once all four have settled: until the clock moves, a stored copy must not cause a
    // request.
    for (const BundleCase& tc : bundleCases()) EXPECT_EQ(backend.count(kGet, tc.path), 0) << tc.name;
    // The delayed refresh follows the test's clock, so moving it by the full delay starts the
    // refresh without real waiting.
    clock.advance(kSwrWarmRefreshMs);
    for (const BundleCase& tc : bundleCases()) {
        SCOPED_TRACE(tc.name);
        // The default empty object lets the poll go on while the provider has no value to give.
        EXPECT_TRUE(waitUntil([&] { return c().read(*tc.provider).valueOr(QJsonObject()).value("run") == 2; }));
        EXPECT_EQ(backend.count(kGet, tc.path), 1);
    }
}

TEST_F(OwnerDataProvidersTest, TheDeviceKeyStaysInMemoryAndOffTheDisk) {
    const QJsonObject bundle{
        {"settings", QJsonObject{{"gym_name", "Movara Fitness Milano"}, {"device_api_key", "dk_5e1f0a77c2"}}},
        {"gym_code", "G1"}};
    // Inserting under an existing key replaces the whole settings object, so the copy loses
    // device_api_key but keeps gym_name and gym_code. The original bundle is unchanged.
    QJsonObject stored = bundle;
    stored.insert("settings", QJsonObject{{"gym_name", "Movara Fitness Milano"}});
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    backend.script(kGet, kSettings, fake::Reply::json(bundle), 1);
    EXPECT_EQ(watchSettled(ownerSettingsBundleProvider).value(), bundle);
    // The provider may settle before its disk write is finished, so the cache is polled until the
    // entry exists.
    ASSERT_TRUE(waitUntil([&] { return testsupport::run(cache().read(kSettings)).has_value(); }));
    EXPECT_EQ(testsupport::run(cache().read(kSettings)), std::optional<QJsonValue>(stored));

    // The network fails later in the run: the stored copy comes back with the key of this run.
    backend.script(kGet, kSettings, fake::Reply::detail(503, QStringLiteral("down")));
    c().invalidate(ownerSettingsBundleProvider);
    // Both conditions are needed: straight after the invalidation the old settled state could
    // still be read, and a second recorded request does not mean that its reply has been handled.
    ASSERT_TRUE(waitUntil([&] { return backend.count(kGet, kSettings) == 2 && c().read(ownerSettingsBundleProvider).isSettled(); }));
    // The disk copy has no key, so equality with the full bundle shows that the key held in memory
    // was put back into it.
    EXPECT_EQ(c().read(ownerSettingsBundleProvider).value(), bundle);
    EXPECT_FALSE(c().read(ownerSettingsBundleProvider).hasError());

    // A new run offline: the stored copy, without a key it never had on disk.
    restartRun();
    // The backend still answers 503 here, and the restart has dropped the key held in memory.
    EXPECT_EQ(watchSettled(ownerSettingsBundleProvider).value(), stored);
}

TEST_F(OwnerDataProvidersTest, EqualShiftRangesShareOneRequestAndEveryRangeStaysCached) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    // Echoes the requested start date, so an answer can be matched to its range. Returning nullopt
    // leaves other paths, such as those of the sign-in, to the fake's usual answers.
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.path != QLatin1String("/api/owner/shifts")) return std::nullopt;
        return fake::Reply::json(QJsonObject{{"from", r.queryValue("from").value_or("")}, {"shifts", QJsonArray()}});
    });
    const QDateTime march1(QDate(2026, 3, 1), QTime(0, 0));
    // The end day is included: 1 March plus 6 days gives 7 March, sent as to=2026-03-07.
    const DateTimeRange week{march1, march1.addDays(6)};
    // Built from separate dates, so the two ranges share a request only if the family compares its
    // arguments by value.
    const DateTimeRange sameWeek{QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 7), QTime(0, 0))};
    // Each view owns its watch, so deleting the view ends that watch and leaves the others alone.
    auto firstView = std::make_unique<QObject>();
    auto secondView = std::make_unique<QObject>();
    watchSettled(ownerShiftsBundleProvider(week), firstView.get());
    EXPECT_EQ(watchSettled(ownerShiftsBundleProvider(sameWeek), secondView.get()).value().value("from"),
              QJsonValue("2026-03-01"));
    const auto sent = backend.requests(kGet, kShifts);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().query, (QList<QPair<QString, QString>>{{"from", "2026-03-01"}, {"to", "2026-03-07"}}));

    // The views move on to the next week; the first week stays cached.
    firstView.reset();
    secondView.reset();
    const DateTimeRange next{march1.addDays(7), march1.addDays(13)};
    watchSettled(ownerShiftsBundleProvider(next));
    // Gives the container its chance to drop the range nobody watches. Had it done so, watching
    // the first week again would send a third request.
    c().flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.count(kGet, kShifts), 2);
    EXPECT_EQ(watchSettled(ownerShiftsBundleProvider(week)).value().value("from"), QJsonValue("2026-03-01"));
    EXPECT_EQ(backend.count(kGet, kShifts), 2);

    // Invalidating the family reloads the ranges shown.
    c().invalidate(ownerShiftsBundleProvider);
    // Two requests were already counted and two ranges are now watched, this week and the next, so
    // reloading both brings the total to 4.
    EXPECT_TRUE(backend.waitForRequests(kGet, kShifts, 4));
}

TEST_F(OwnerDataProvidersTest, ResetReloadsEverythingAndManualRefreshTheBundles) {
    const QStringList bundles{kDashboard, kCrm, kFacilities, kSettings};
    const QStringList lists{QStringLiteral("/api/owner/data"), QStringLiteral("/api/owner/gym-code"),
                            QStringLiteral("/api/owner/pending-trainers"), QStringLiteral("/api/owner/approved-trainers"),
                            QStringLiteral("/api/owner/subscription-plans"), QStringLiteral("/api/owner/offers"),
                            QStringLiteral("/api/owner/activity-types"), QStringLiteral("/api/owner/shifts/requests"),
                            kShifts};
    EXPECT_EQ(RoleRefreshRegistry::instance().names(RoleRefreshRegistry::Reason::manualRefresh, QStringLiteral("owner")),
              (QStringList{"ownerDashboardBundleProvider", "ownerCrmBundleProvider", "ownerFacilitiesBundleProvider",
                           "ownerSettingsBundleProvider"}));
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    // Paths ending in trainers, plans, offers or types get an array, as their providers expect a
    // list. The gym code gets its own object and the rest a plain one.
    backend.setHandler([](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.path == QLatin1String("/api/owner/gym-code")) return fake::Reply::json(QJsonObject{{"gym_code", "G1"}});
        const bool list = r.path.endsWith(QLatin1String("trainers")) || r.path.endsWith(QLatin1String("plans")) ||
                          r.path.endsWith(QLatin1String("offers")) || r.path.endsWith(QLatin1String("types"));
        return list ? fake::Reply::json(QJsonArray{QJsonObject{{"id", "x"}}}) : fake::Reply::json(QJsonObject{{"ok", true}});
    });
    // The providers are all watched before the invalidations, so that each is live and has
    // something to reload.
    for (const BundleCase& tc : bundleCases()) watchSettled(*tc.provider);
    EXPECT_EQ(watchSettled(ownerGymCodeProvider).value(), QStringLiteral("G1"));
    EXPECT_EQ(watchSettled(ownerSubscriptionPlansProvider).value().size(), 1);
    watchSettled(ownerDataProvider);
    watchSettled(ownerPendingTrainersProvider);
    watchSettled(ownerApprovedTrainersProvider);
    watchSettled(ownerOffersProvider);
    watchSettled(ownerActivityTypesProvider);
    watchSettled(ownerShiftRequestsProvider);
    // An empty QTime beside a valid date makes Qt use midnight.
    watchSettled(ownerShiftsBundleProvider(DateTimeRange{QDateTime(QDate(2026, 3, 2), QTime()), QDateTime(QDate(2026, 3, 8), QTime())}));
    EXPECT_EQ(backend.requests(kGet, QStringLiteral("/api/owner/subscription-plans")).first().queryValue("include_inactive"),
              QStringLiteral("true"));

    backend.clearRequests();
    RoleRefreshRegistry::instance().invalidate(RoleRefreshRegistry::Reason::manualRefresh, QStringLiteral("owner"), c());
    for (const QString& path : bundles) EXPECT_TRUE(backend.waitForRequests(kGet, path, 1)) << path.toStdString();
    // The lists are checked only after the bundles' requests have arrived and pending work is
    // flushed; checked earlier, zero would prove nothing.
    c().flush();
    for (const QString& path : lists) EXPECT_EQ(backend.count(kGet, path), 0) << path.toStdString();

    backend.clearRequests();
    c().read(accountResetProvider)->invalidateProviders(c());
    // The reset must reach all 13 paths, 4 bundles and 9 lists.
    for (const QString& path : bundles + lists) EXPECT_TRUE(backend.waitForRequests(kGet, path, 1)) << path.toStdString();
}

TEST_F(OwnerDataProvidersTest, SignOutRemovesTheOwnersDataAndALateReplyStaysOffTheDisk) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.owner")));
    // Copied now, because after the sign-out there is no user to take it from.
    const QString ownerId = harness->state().user->id;
    backend.script(kGet, kCrm, fake::Reply::json(QJsonObject{{"at_risk", QJsonArray{QJsonObject{{"name", "Giulia"}}}}}), 1);
    watchSettled(ownerCrmBundleProvider);
    ASSERT_TRUE(waitUntil([&] { return testsupport::run(cache().read(kCrm)).has_value(); }));
    // Kept so that the owner's part of the cache can be selected again after the sign-out.
    const CacheScope ownerScope = cache().scope();

    // A read is under way when the owner signs out.
    backend.script(kGet, kCrm, fake::Reply::json(QJsonObject{{"late", true}}).heldBack(), 1);
    testsupport::Pending<http::HttpResponse> late;
    testsupport::start(c().read(apiClientProvider)->get(kCrm), late);
    // The first request was the provider's, the second is the held one. Waiting for it ensures the
    // read is under way before the sign-out starts.
    ASSERT_TRUE(backend.waitForRequests(kGet, kCrm, 2));
    testsupport::run(harness->notifier().logout());
    EXPECT_EQ(harness->state().status, AuthStatus::unauthenticated);
    backend.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return late.done; }));
    // The caller still gets its late reply; only storing it is ruled out.
    EXPECT_FALSE(late.error);

    // Points the cache back at the owner's scope by hand. Read under the signed-out scope, a
    // missing entry would not show that the owner's data is gone.
    cache().setCacheUserId(ownerId);
    cache().setCacheGymId(ownerScope.gymId);
    EXPECT_EQ(testsupport::run(cache().read(kCrm)), std::nullopt);
    cache().setCacheUserId(std::nullopt);
    cache().setCacheGymId(std::nullopt);
}

}  // namespace owner_providers_test
