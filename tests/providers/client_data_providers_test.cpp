/*
 * Runs the client's data providers against a scripted fake backend and checks what they show,
 * which requests they send and what stays in the persistent cache. The tests share the fixture's
 * harness, test clock and provider container. Most follow one path: sign in, script a reply, watch
 * a provider until it settles, then cause a restart, an invalidation or a wake and look again.
 * Scripts have to be in place before the step that sends the request, and request counts are
 * cleared first where a test counts from zero. The later tests check which providers the refresh
 * registry and the account reset load again.
 */
#include "providers/client_data_providers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "providers/account_reset.h"
#include "providers/refresh_providers.h"
#include "providers/session_providers.h"
#include "services/persistent_cache.h"
#include "providers/swr.h"
#include "providers/unread_counters.h"
#include "support/backend_test.h"
#include "support/fake_gym.h"
#include "support/provider_run_test.h"
#include "support/session_harness.h"
#include "support/test_util.h"

using testsupport::waitUntil;

namespace {

const QString kGet = QStringLiteral("GET");
const QString kBundle = QStringLiteral("/api/client/data");
const QString kUnreadNotifications = QStringLiteral("/api/notifications/unread-count");
const QString kUnreadMessages = QStringLiteral("/api/messages/unread-count");

class ClientDataProvidersTest : public testsupport::ProviderRunTest {
protected:
    // The base set-up runs first; the registration after it may repeat an earlier one, which is
    // harmless because registering twice adds no second entry.
    void SetUp() override {
        ProviderRunTest::SetUp();
        // Another test program's fixture may have emptied the refresh registry.
        registerClientDataProviders();
    }

    // The streak of every settled bundle clientDataProvider showed, in order.
    void recordBundles() {
        // Loading states and states that carry an error are skipped, even when they still hold a
        // value, so the list holds clean results only. The watch is tied to context and records
        // until that object is replaced.
        c().watch(clientDataProvider, context.get(), [this](const core::AsyncValue<ClientProfile>& v) {
            if (v.isSettled() && v.hasValue() && !v.hasError()) shownStreaks.push_back(v.value().streak);
        });
    }

    static QJsonObject bundleWithStreak(int streak) {
        // Only the streak differs between bundles, so it serves as the mark that tells which reply
        // a shown bundle came from.
        return QJsonObject{{"profile", QJsonObject{{"name", "Giulia Rossi"}, {"streak", streak}}},
                           {"progress", QJsonObject()}};
    }

    // Filled by the watch callback. A test clears it before the step it wants to observe, since
    // entries from an earlier case would otherwise satisfy the waits.
    std::vector<qint64> shownStreaks;
};

// --- the home bundle: disk first, then the network ----------------------------

struct SecondRunCase {
    const char* name;
    // Given once, to the first bundle request after the restart.
    fake::Reply networkReply;
    // The first entry is the stored bundle and the last is what must remain at the end, on screen
    // and in the cache.
    std::vector<qint64> expectedStreaks;  // what the second run shows, in order
};

// Each case makes two runs of the program over the same disk. The first fills the cache with
// streak 12, the second shows that copy and then refreshes it with the case's reply. With a reply
// of 99 the list becomes 12, 99; with a failed or malformed reply it becomes 12, 12.
TEST_F(ClientDataProvidersTest, ClientDataAnswersTheStoredBundleFirstThenTheNetwork) {
    const std::vector<SecondRunCase> cases{
        {"network answers", fake::Reply::json(bundleWithStreak(99)), {12, 99}},
        // The refresh settles on the stored bundle again.
        {"network fails", fake::Reply::detail(503, QStringLiteral("down")), {12, 12}},
        // A bundle with a value of the wrong type fails its parse: the stored one stays, on screen and on disk.
        {"network answers a malformed bundle",
         fake::Reply::json(QJsonObject{{"profile", QJsonObject{{"name", "Giulia Rossi"}, {"streak", "tanti"}}}}),
         {12, 12}},
    };
    for (const SecondRunCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        backend.clearScripts();
        backend.clearRequests();
        // The old harness is destroyed before the new one is built. Assigning straight from
        // make_unique would build the second while the first was still alive on the same backend
        // and clock.
        harness.reset();
        harness = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));

        // First run: no disk copy, straight to the network (which the response cache stores).
        const auto first = watchSettled(clientDataProvider);
        ASSERT_TRUE(first.hasValue());
        EXPECT_EQ(first.value().streak, 12);
        // Exactly one request shows that a first run without a stored copy does not load the
        // bundle a second time.
        EXPECT_EQ(backend.count(kGet, kBundle), 1);

        // Second run: the stored bundle at once, without a request.
        backend.clearRequests();
        // Scripted before the restart, so that the reply is waiting whenever the second run first
        // asks for the bundle.
        backend.script(kGet, kBundle, tc.networkReply, 1);
        restartProgram();
        // Cleared after the restart and before the new watch starts, so the front entry is the
        // first bundle of the second run.
        shownStreaks.clear();
        recordBundles();
        ASSERT_TRUE(waitUntil([&] { return !shownStreaks.empty(); }));
        EXPECT_EQ(shownStreaks.front(), 12);
        // The test clock has not moved since the restart, so the delayed refresh cannot be due yet
        // and the value shown must have come from the disk.
        EXPECT_EQ(backend.count(kGet, kBundle), 0);

        // 300 ms later it asks the network; a failure keeps the stored bundle, without an error.
        clock.advance(kSwrWarmRefreshMs);
        // The request leaves before its reply is handled, so the test waits for the request first
        // and then for the provider to settle. Checking only for a settled state could pass on the
        // stored bundle.
        ASSERT_TRUE(backend.waitForRequests(kGet, kBundle, 1));
        ASSERT_TRUE(waitUntil([&] { return c().read(clientDataProvider).isSettled(); }));
        // Compares the whole list, so a bundle shown once too often fails as well as a wrong one.
        EXPECT_EQ(shownStreaks, tc.expectedStreaks);
        EXPECT_FALSE(c().read(clientDataProvider).hasError());
        EXPECT_EQ(c().read(clientDataProvider).value().streak, tc.expectedStreaks.back());
        settleWatched();
        // the cache writes follow the replies, two turns after them
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Reads the cache itself, under the request path as its key, because a correct screen does
        // not prove that a bad reply was kept off the disk.
        const auto stored = testsupport::run(c().read(persistentCacheProvider)->read(kBundle));
        ASSERT_TRUE(stored && stored->isObject());
        EXPECT_EQ(ClientProfile::fromJson(stored->toObject()).streak, tc.expectedStreaks.back());
        // Destroys the object the watches were registered with, so this case's callback does not
        // add to the next case's list.
        context = std::make_unique<QObject>();
    }
}

// Two reloads of the home bundle answered the other way round: the newer
// bundle stays; the older one, read into its model off the UI thread after
// it, never takes its place.
TEST_F(ClientDataProvidersTest, AnOlderBundleAnsweredLateNeverReplacesTheNewerOne) {
    // Takes the bundle by value and returns the changed copy. The number of events sets how much
    // work it is to read the bundle into its model.
    const auto withEvents = [](QJsonObject bundle, int events) {
        QJsonArray list;
        for (int i = 0; i < events; ++i)
            list.append(QJsonObject{{"id", i + 1}, {"date", "2026-02-01"}, {"title", QStringLiteral("Lezione %1").arg(i)}});
        bundle.insert(QStringLiteral("calendar"), QJsonObject{{"events", list}});
        return bundle;
    };
    // The newer bundle has 3 events in both cases. Against 4000 the older one takes longer to
    // read, against 1 it takes less, so the result must not depend on which parse ends first.
    const struct {
        const char* name;
        int olderEvents;
    } cases[] = {{"the older bundle is large", 4000}, {"the older bundle is small", 1}};
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    // Loads the bundle once before recording starts, so both invalidations in a case are reloads
    // of a provider that already has a value.
    ASSERT_EQ(watchSettled(clientDataProvider).value().streak, 12);
    recordBundles();
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        shownStreaks.clear();
        backend.clearScripts();
        // Scripts are used up in order: the first reload gets streak 1, the second streak 2. Both
        // replies are held until the test lets them go.
        backend.script(kGet, kBundle, fake::Reply::json(withEvents(bundleWithStreak(1), tc.olderEvents)).heldBack(), 1);
        backend.script(kGet, kBundle, fake::Reply::json(withEvents(bundleWithStreak(2), 3)).heldBack(), 1);
        c().invalidate(clientDataProvider);
        // The first request must have reached the backend before the second invalidation.
        // Otherwise the two could merge into one reload, and the replies would not be paired with
        // the requests as intended.
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kBundle) == 1; }));
        c().invalidate(clientDataProvider);
        ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kBundle) == 2; }));

        // Answers the second request first and waits until its bundle is shown; only then is the
        // older reply let through.
        ASSERT_TRUE(backend.releaseNewestHeld(kBundle));
        ASSERT_TRUE(waitUntil([&] { return !shownStreaks.empty(); }));
        backend.releaseHeld(kBundle);
        // An update that must not happen gives nothing to wait for, so the test lets all pending
        // work finish before it checks the list.
        ASSERT_TRUE(testsupport::waitUntilQuiet());

        // One entry of 2 means that the older bundle was not shown even for a moment.
        EXPECT_EQ(shownStreaks, std::vector<qint64>{2});
        const auto shown = c().read(clientDataProvider);
        ASSERT_TRUE(shown.hasValue());
        EXPECT_EQ(shown.value().streak, 2);
        // The event count comes from another part of the bundle than the streak, so a mix of the
        // two replies would show up here.
        EXPECT_EQ(shown.value().calendarEvents.size(), 3);
    }
}

// Both providers load well before the restart, yet report an error after it. Unlike the home
// bundle, an earlier success leaves nothing for them to fall back on.
TEST_F(ClientDataProvidersTest, KeysWithoutAStoredCopyReportTheNetworkFailure) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    // Read once while the network works, then again after a restart with the network failing.
    watchSettled(weeklyMealPlanProvider);
    watchSettled(weightHistoryProvider(QStringLiteral("month")));
    // The period is part of the key, so each period has a key of its own.
    EXPECT_EQ(weightHistoryKey(QStringLiteral("month")), QStringLiteral("/api/client/weight-history?period=month"));
    // These scripts carry no use count, so the failure also covers repeated requests. They name
    // the path without the query.
    backend.script(QStringLiteral("*"), QStringLiteral("/api/client/weekly-meal-plan"),
                   fake::Reply::detail(503, QStringLiteral("down")));
    backend.script(QStringLiteral("*"), QStringLiteral("/api/client/weight-history"),
                   fake::Reply::detail(503, QStringLiteral("down")));
    restartProgram();
    EXPECT_TRUE(watchSettled(weeklyMealPlanProvider).hasError());
    const auto history = watchSettled(weightHistoryProvider(QStringLiteral("month")));
    EXPECT_TRUE(history.hasError());
    // The last request is the one made after the restart; its period shows that the provider's
    // argument still reaches the query.
    EXPECT_EQ(backend.requests(kGet, QStringLiteral("/api/client/weight-history")).last().queryValue("period"),
              QStringLiteral("month"));
}

TEST_F(ClientDataProvidersTest, ConversationsAskForGroups) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    const auto list = watchSettled(conversationsProvider);
    ASSERT_TRUE(list.hasValue());
    EXPECT_EQ(list.value().size(), 7);  // four one-to-one chats (one a request) and three groups
    const auto sent = backend.requests(kGet, QStringLiteral("/api/messages/conversations"));
    ASSERT_EQ(sent.size(), 1);
    // Only the presence of the parameter is checked, not its value.
    EXPECT_TRUE(sent.first().queryValue(QStringLiteral("include_groups")).has_value());
}

// --- the unread counters ----------------------------------------------------------

TEST_F(ClientDataProvidersTest, BumpCountsOnFromTheLastCount) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    backend.script(kGet, kUnreadNotifications, fake::Reply::json(QJsonObject{{"unread_count", 4}}), 1);
    ASSERT_EQ(watchSettled(unreadNotificationsProvider).value(), 4);
    // The reference is used again after the invalidation below, so the same notifier has to
    // survive a rebuild of its provider.
    auto& counter = c().notifier(unreadNotificationsProvider);
    for (int i = 0; i < 3; ++i) counter.bump();
    // Three bumps on a fetched count of 4 give 7, without another request.
    EXPECT_EQ(c().read(unreadNotificationsProvider).value(), 7);
    EXPECT_TRUE(c().read(unreadNotificationsProvider).isSettled());

    // A failed refresh keeps counting from the last count.
    backend.script(kGet, kUnreadNotifications, fake::Reply::detail(500, QStringLiteral("boom")), 1);
    c().invalidate(unreadNotificationsProvider);
    // The error state still holds the earlier value, 7, which is why the next bump gives 8 and not
    // 1.
    ASSERT_TRUE(waitUntil([&] { return c().read(unreadNotificationsProvider).hasError(); }));
    counter.bump();
    EXPECT_EQ(c().read(unreadNotificationsProvider).value(), 8);
}

// A bump before the first reply has no count to build on, so it shows 1 as a settled value. The
// reply then sets 5; the bump is not added to make 6.
TEST_F(ClientDataProvidersTest, BumpWhileTheFirstCountLoadsIsReplacedByTheFetchedCount) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    backend.script(kGet, kUnreadNotifications, fake::Reply::json(QJsonObject{{"unread_count", 5}}).withDelay(150), 1);
    // The callback is empty because the watch is there just to start the provider and keep it in
    // use while the reply is delayed.
    c().watch(unreadNotificationsProvider, context.get(), [](const core::AsyncValue<int>&) {});
    ASSERT_TRUE(c().read(unreadNotificationsProvider).isLoading());
    c().notifier(unreadNotificationsProvider).bump();
    EXPECT_EQ(c().read(unreadNotificationsProvider).value(), 1);
    EXPECT_TRUE(c().read(unreadNotificationsProvider).isSettled());
    ASSERT_TRUE(waitUntil([&] { return c().read(unreadNotificationsProvider).value() == 5; }));
}

// Without any earlier count a bump starts from zero, gives 1 and replaces the error with a settled
// value.
TEST_F(ClientDataProvidersTest, BumpOnAFailedFirstCountStartsFromZero) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    backend.script(kGet, kUnreadNotifications, fake::Reply::detail(500, QStringLiteral("boom")), 1);
    ASSERT_TRUE(watchSettled(unreadNotificationsProvider).hasError());
    c().notifier(unreadNotificationsProvider).bump();
    EXPECT_EQ(c().read(unreadNotificationsProvider).value(), 1);
    EXPECT_FALSE(c().read(unreadNotificationsProvider).hasError());
}

struct CounterCase {
    const char* name;
    QString path;
    // Hides which provider is read, so one test body can serve both counters.
    std::function<int(core::ProviderContainer&)> read;
};

std::vector<CounterCase> counterCases() {
    return {
        {"notifications", kUnreadNotifications,
         [](core::ProviderContainer& c) { return c.read(unreadNotificationsProvider).value(); }},
        {"messages", kUnreadMessages,
         [](core::ProviderContainer& c) { return c.read(unreadMessagesProvider).value(); }},
    };
}

TEST_F(ClientDataProvidersTest, CountersRefreshAfterAWakeOnlyWhenOlderThan15s) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    for (const CounterCase& tc : counterCases()) {
        SCOPED_TRACE(tc.name);
        backend.clearRequests();
        // The first reply answers the initial build, the second the refresh after the wake. Seeing
        // 6 therefore proves that a second request was made.
        backend.script(kGet, tc.path, fake::Reply::json(QJsonObject{{"unread_count", 3}}), 1);
        backend.script(kGet, tc.path, fake::Reply::json(QJsonObject{{"unread_count", 6}}), 1);
        if (tc.path == kUnreadNotifications)
            watchSettled(unreadNotificationsProvider);
        else
            watchSettled(unreadMessagesProvider);
        EXPECT_EQ(tc.read(c()), 3);

        // 10 s after the build: a wake changes nothing.
        clock.advance(10000);
        // A wake is signalled by changing this number; the counters react to the change.
        c().notifier(systemWakeProvider).update([](int n) { return n + 1; });
        // Runs the provider work the wake may have caused, so that an unchanged request count
        // means no refresh was started.
        c().flush();
        EXPECT_EQ(backend.count(kGet, tc.path), 1);

        // 16 s after it: the wake refreshes the count.
        clock.advance(6000);
        // The two advances add up to 16 s since the count was fetched, just past the 15 s limit;
        // the earlier wake did not restart that age.
        c().notifier(systemWakeProvider).update([](int n) { return n + 1; });
        ASSERT_TRUE(waitUntil([&] { return tc.read(c()) == 6; }));
        EXPECT_EQ(backend.count(kGet, tc.path), 2);
    }
}

// A reply without the expected field counts as zero unread and not as an error, and the unrelated
// number 9 is not picked up.
TEST_F(ClientDataProvidersTest, CountersAreZeroWithoutUnreadCount) {
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    backend.script(kGet, kUnreadNotifications, fake::Reply::json(QJsonObject{{"other", 9}}), 1);
    backend.script(kGet, kUnreadMessages, fake::Reply::json(QJsonObject{{"other", 9}}), 1);
    EXPECT_EQ(watchSettled(unreadNotificationsProvider).value(), 0);
    EXPECT_EQ(watchSettled(unreadMessagesProvider).value(), 0);
}

// --- registrations: manual refresh, user-name change, account change ----------

TEST_F(ClientDataProvidersTest, ClientRefreshListsNameTheProviders) {
    const auto& r = RoleRefreshRegistry::instance();
    // The comparison covers the order of the names as well as the names themselves.
    EXPECT_EQ(r.names(RoleRefreshRegistry::Reason::manualRefresh, QStringLiteral("client")),
              (QStringList{"clientDataProvider", "clientWorkoutsProvider", "unreadMessagesProvider",
                           "unreadNotificationsProvider", "notificationsProvider", "conversationsProvider",
                           "leaderboardProvider", "appointmentsProvider"}));
    EXPECT_EQ(r.names(RoleRefreshRegistry::Reason::usernameChange, QStringLiteral("client")),
              (QStringList{"clientDataProvider", "leaderboardProvider"}));
    // Registering again adds nothing twice.
    registerClientDataProviders();
    EXPECT_EQ(r.names(RoleRefreshRegistry::Reason::usernameChange, QStringLiteral("client")).size(), 2);
}

// Which paths each trigger reads again.
struct ReloadCase {
    const char* name;
    // Receives the running test, so the trigger can act on that test's container.
    std::function<void(ClientDataProvidersTest&)> trigger;
    QStringList reloaded;
    QStringList kept;
};

// Every provider is loaded and watched before the first trigger, so any request seen after the
// counts are cleared is a reload caused by that trigger.
TEST_F(ClientDataProvidersTest, RefreshAndAccountResetReloadTheirProviders) {
    const QString workouts = QStringLiteral("/api/client/workouts");
    const QString notifications = QStringLiteral("/api/notifications");
    const QString friends = QStringLiteral("/api/friends");
    const QString savedDiets = QStringLiteral("/api/client/saved-diets");
    const QString today = QStringLiteral("/api/client/diet-log/2026-01-01");
    const std::vector<ReloadCase> cases{
        {"manual refresh",
         [](ClientDataProvidersTest& t) {
             RoleRefreshRegistry::instance().invalidate(RoleRefreshRegistry::Reason::manualRefresh,
                                                        QStringLiteral("client"), t.c());
         },
         {kBundle, workouts, notifications, kUnreadNotifications, kUnreadMessages},
         {friends, savedDiets, today}},
        {"user-name change",
         [](ClientDataProvidersTest& t) {
             RoleRefreshRegistry::instance().invalidate(RoleRefreshRegistry::Reason::usernameChange,
                                                        QStringLiteral("client"), t.c());
         },
         {kBundle},
         {workouts, notifications, kUnreadNotifications, friends, savedDiets, today}},
        {"account reset",
         [](ClientDataProvidersTest& t) { t.c().read(accountResetProvider)->invalidateProviders(t.c()); },
         {kBundle, workouts, notifications, kUnreadNotifications, kUnreadMessages, friends, today},
         {savedDiets}},
    };
    ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    watchSettled(clientDataProvider);
    watchSettled(clientWorkoutsProvider);
    watchSettled(notificationsProvider);
    watchSettled(unreadNotificationsProvider);
    watchSettled(unreadMessagesProvider);
    watchSettled(friendsProvider);
    watchSettled(savedDietsProvider);
    watchSettled(dietLogForDateProvider(QStringLiteral("2026-01-01")));
    for (const ReloadCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Clears the requests of the initial loads or of the previous case, which would otherwise
        // count as reloads.
        backend.clearRequests();
        tc.trigger(*this);
        for (const QString& path : tc.reloaded)
            EXPECT_TRUE(backend.waitForRequests(kGet, path, 1)) << path.toStdString();
        // The expected reloads are awaited and pending provider work is run before the kept paths
        // are checked, so a wrong reload has had its chance to appear.
        c().flush();
        for (const QString& path : tc.kept) EXPECT_EQ(backend.count(kGet, path), 0) << path.toStdString();
    }
}

}  // namespace
