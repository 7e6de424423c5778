/*
 * Runs RemoteConfigService::init() against a scripted client and checks what reaches the client,
 * the log and the getters. The service is built from two callables, one telling whether Firebase
 * is up and one handing out the client, so a test can switch either off. Init registers defaults,
 * then settings, then fetches and activates, and it subscribes to live updates only when that
 * succeeds. A failing init ends in a log line rather than an exception, so the tests compare
 * captured lines. Fetch delays run on a virtual clock, while live updates need a turn of the Qt
 * event loop.
 */
#include "services/remote_config_service.h"

#include "core/clock.h"
#include "support/fake_remote_config.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using testsupport::FakeRemoteConfig;
using testsupport::run;

namespace {

// init as a task with a result, for testsupport::start.
QCoro::Task<bool> remoteConfigInitToEnd(RemoteConfigService* service) {
    // A failed or timed-out fetch is logged inside init and still reaches the next line, so true
    // means finished, not succeeded.
    co_await service->init();
    co_return true;
}

class RemoteConfigServiceTest : public ::testing::Test {
protected:
    // The clock is installed as a raw pointer to a fixture member, so TearDown has to take it out
    // before the fixture is destroyed.
    void SetUp() override { core::Clock::setInstance(&clock); }
    void TearDown() override { core::Clock::setInstance(nullptr); }

    // A service whose Firebase app is up (or not) and whose client is `fake`.
    std::unique_ptr<RemoteConfigService> makeService(bool firebaseUp = true) {
        // The second callable captures the fixture, so a service made here must not outlive it.
        return std::make_unique<RemoteConfigService>([firebaseUp] { return firebaseUp; },
                                                     [this]() -> platform::RemoteConfigClient& {
                                                         ++clientRequests;
                                                         return fake;
                                                     });
    }

    core::VirtualClock clock;
    FakeRemoteConfig fake;
    int clientRequests = 0;
};

}  // namespace

TEST_F(RemoteConfigServiceTest, RegistersTheTenDefaultsAndTheSettingsBeforeTheFirstFetch) {
    auto service = makeService();
    testsupport::LogCapture logs;
    run(service->init());

    // Comparing whole lists pins the order too: a fetch started before setSettings would run
    // without the timeout checked below.
    EXPECT_EQ(fake.calls(), QStringList({"setDefaults", "setSettings", "fetchAndActivate"}));
    const struct {
        const char* key;
        QVariant value;
    } expected[] = {
        {"offline_queue_enabled", true}, {"community_enabled", true},   {"nutrition_ai_enabled", true},
        {"rate_prompt_enabled", true},   {"kill_workout_coop", false},  {"kill_leaderboard", false},
        {"feed_page_size", 20},          {"rate_prompt_workouts_required", 5},
        {"min_supported_build", 1},      {"info_banner_text", QString()},
    };
    // The loop looks up only the names it knows, so the size is what catches an eleventh default.
    EXPECT_EQ(fake.defaults().size(), 10);
    for (const auto& e : expected) {
        const QVariant actual = fake.defaults().value(QString::fromLatin1(e.key));
        // QVariant's == converts between numeric types, so an int 1 would equal true; comparing
        // the type ids keeps flags and numbers apart.
        EXPECT_EQ(actual.typeId(), e.value.typeId()) << e.key;
        EXPECT_EQ(actual, e.value) << e.key;
    }
    ASSERT_TRUE(fake.settings());
    EXPECT_EQ(fake.settings()->fetchTimeout, std::chrono::seconds(10));
    EXPECT_EQ(fake.settings()->minimumFetchInterval, std::chrono::seconds(3600));
    EXPECT_EQ(logs.lines(), QStringList({"[RC] Activated. feed_page_size=20"}));
    EXPECT_EQ(service->client(), &fake);
    EXPECT_TRUE(fake.hasLiveUpdateSubscriber());
}

TEST_F(RemoteConfigServiceTest, ASuccessfulFetchActivatesTheRemoteValuesAndLogsTheActivePageSize) {
    // Remote values arrive as text. With none, the default 20 is active; "35" reads as 35; "many"
    // is no number and reads as 0, because a remote value hides the default even when it cannot be
    // parsed.
    const struct {
        QVariantMap remote;
        const char* logged;
        bool killLeaderboard;
    } cases[] = {
        {{}, "[RC] Activated. feed_page_size=20", false},
        {{{"feed_page_size", "35"}, {"kill_leaderboard", "true"}}, "[RC] Activated. feed_page_size=35", true},
        {{{"feed_page_size", "many"}}, "[RC] Activated. feed_page_size=0", false},
    };
    for (const auto& c : cases) {
        FakeRemoteConfig client;
        client.setRemoteValues(c.remote);
        // An empty first callable does not hold init back: the fetch still runs, as if Firebase
        // were up.
        RemoteConfigService service({}, [&client]() -> platform::RemoteConfigClient& { return client; });
        testsupport::LogCapture logs;
        run(service.init());
        EXPECT_EQ(logs.lines(), QStringList({QString::fromLatin1(c.logged)}));
        EXPECT_EQ(client.getBool(QStringLiteral("kill_leaderboard")), c.killLeaderboard) << c.logged;
        EXPECT_TRUE(client.getBool(QStringLiteral("community_enabled")));  // defaults fill the rest
    }
}

TEST_F(RemoteConfigServiceTest, AFailingOrTimedOutFetchLogsKeepsTheDefaultsAndDoesNotSubscribe) {
    // The delays sit on both sides of the ten-second fetch timeout. A reply due at 10000 ms loses
    // to the timeout, while one due at 9999 ms is still activated.
    const struct {
        const char* failure;  // nullptr: the fetch itself succeeds
        qint64 delayMs;
        const char* logged;
    } cases[] = {
        {"network down", 0, "[RC] Init failed: network down"},
        {nullptr, 10000, "[RC] Init failed: fetch timed out"},
        {nullptr, 9999, "[RC] Activated. feed_page_size=7"},
    };
    for (const auto& c : cases) {
        FakeRemoteConfig client;
        client.setRemoteValues({{"feed_page_size", "7"}});
        if (c.failure) client.setFetchFailure(QString::fromLatin1(c.failure));
        client.setFetchDelayMs(c.delayMs);
        RemoteConfigService service({}, [&client]() -> platform::RemoteConfigClient& { return client; });
        testsupport::LogCapture logs;
        testsupport::Pending<bool> done;
        testsupport::start(remoteConfigInitToEnd(&service), done);
        if (c.delayMs > 0) {
            // Stopping one millisecond short shows that init is still waiting; the last step ends
            // it. For 9999 that is 9998 and then 1. With no delay, init has already ended inside
            // start.
            clock.advance(c.delayMs - 1);
            EXPECT_FALSE(done.done) << c.logged;
            clock.advance(1);
        }
        ASSERT_TRUE(done.done) << c.logged;
        EXPECT_FALSE(done.error);
        EXPECT_EQ(logs.lines(), QStringList({QString::fromLatin1(c.logged)}));
        const bool failed = QString::fromLatin1(c.logged).contains(QLatin1String("failed"));
        // After a failure the remote 7 stays inactive and the default 20 is read.
        EXPECT_EQ(client.getInt(QStringLiteral("feed_page_size")), failed ? 20 : 7);
        EXPECT_TRUE(client.getBool(QStringLiteral("offline_queue_enabled")));
        EXPECT_EQ(client.hasLiveUpdateSubscriber(), !failed);
        client.pushUpdate({{"feed_page_size", "9"}});
        QCoreApplication::processEvents();
        // QStringList::contains matches whole entries, so the earlier "fetchAndActivate" does not
        // count. An "activate" entry can only come from a subscriber reacting to the pushed
        // update.
        EXPECT_EQ(client.calls().contains(QStringLiteral("activate")), !failed) << c.logged;
    }
}

TEST_F(RemoteConfigServiceTest, AClientThatCannotBeObtainedLogsTheFailure) {
    RemoteConfigService service({}, []() -> platform::RemoteConfigClient& {
        // The exception leaves the callable while init is obtaining the client, so init has to
        // cover that step too, and client() stays null.
        throw platform::RemoteConfigError(QStringLiteral("no client"));
    });
    testsupport::LogCapture logs;
    run(service.init());
    EXPECT_EQ(logs.lines(), QStringList({"[RC] Init failed: no client"}));
    EXPECT_EQ(service.client(), nullptr);
}

TEST_F(RemoteConfigServiceTest, WithFirebaseDownInitReturnsAtOnceWithoutALogLine) {
    auto service = makeService(false);
    testsupport::LogCapture logs;
    testsupport::Pending<bool> done;
    testsupport::start(remoteConfigInitToEnd(service.get()), done);
    EXPECT_TRUE(done.done);  // without running the event loop or moving time
    EXPECT_TRUE(logs.lines().isEmpty());
    // Firebase is checked before the client is asked for; the other order would leave a request
    // counted here.
    EXPECT_EQ(clientRequests, 0);
    EXPECT_TRUE(fake.calls().isEmpty());
    EXPECT_EQ(service->client(), nullptr);
}

TEST_F(RemoteConfigServiceTest, LiveUpdatesAreActivatedAndLoggedAndAFailedOneIsIgnoredSilently) {
    auto service = makeService();
    run(service->init());
    // Capturing starts after init, so its own "Activated" line is not among those compared below.
    testsupport::LogCapture logs;

    fake.pushUpdate({{"feed_page_size", "40"}, {"info_banner_text", "Manutenzione alle 22"}});
    QCoreApplication::processEvents();
    EXPECT_EQ(logs.lines(), QStringList({"[RC] Live update activated"}));
    EXPECT_EQ(fake.getInt(QStringLiteral("feed_page_size")), 40);
    EXPECT_EQ(fake.getString(QStringLiteral("info_banner_text")), QStringLiteral("Manutenzione alle 22"));

    fake.setActivateFailing(true);
    // The 60 is fetched but its activation fails, so 40 stays active and no second line is logged.
    fake.pushUpdate({{"feed_page_size", "60"}});
    QCoreApplication::processEvents();
    EXPECT_EQ(logs.lines().size(), 1);
    EXPECT_EQ(fake.getInt(QStringLiteral("feed_page_size")), 40);

    // The subscription outlives the failure.
    fake.setActivateFailing(false);
    // This update names only the switch, yet its activation also brings in the 60 still waiting
    // from the failed one.
    fake.pushUpdate({{"kill_workout_coop", "1"}});
    QCoreApplication::processEvents();
    EXPECT_EQ(logs.lines(), QStringList({"[RC] Live update activated", "[RC] Live update activated"}));
    EXPECT_EQ(fake.getInt(QStringLiteral("feed_page_size")), 60);  // fetched earlier, activated now
    EXPECT_TRUE(fake.getBool(QStringLiteral("kill_workout_coop")));
}

TEST_F(RemoteConfigServiceTest, ThisPlatformsClientServesTheDefaultsAndItsFetchReportsNoService) {
    platform::DefaultRemoteConfigClient client;
    RemoteConfigService service({}, [&client]() -> platform::RemoteConfigClient& { return client; });
    testsupport::LogCapture logs;
    run(service.init());
    // The client logs its own line first, then its failing fetch ends init with the second.
    // Defaults and settings were handed over before that, so the getters below still answer.
    EXPECT_EQ(logs.lines(),
              QStringList({"[RemoteConfig] No remote configuration service on this platform; serving the in-app defaults",
                           "[RC] Init failed: no service: remote configuration is not available on this platform"}));
    EXPECT_EQ(client.settings().fetchTimeout, std::chrono::seconds(10));
    EXPECT_EQ(client.getInt(QStringLiteral("feed_page_size")), 20);
    EXPECT_EQ(client.getInt(QStringLiteral("rate_prompt_workouts_required")), 5);
    EXPECT_TRUE(client.getBool(QStringLiteral("nutrition_ai_enabled")));
    EXPECT_FALSE(client.getBool(QStringLiteral("kill_workout_coop")));
    EXPECT_EQ(client.getString(QStringLiteral("info_banner_text")), QString());
    EXPECT_EQ(&RemoteConfigService::I(), &RemoteConfigService::I());
}

TEST_F(RemoteConfigServiceTest, GettersReadRemoteTextsLeniently) {
    // Each getter parses the text by its own rules: "yes" is true but 0 as a number, and " 42 " is
    // 42 but false as a flag. Only the number parsing drops the spaces; getString returns them
    // unchanged.
    const struct {
        const char* text;
        bool asBool;
        qint64 asInt;
    } cases[] = {
        {"true", true, 0}, {"TRUE", true, 0}, {"1", true, 1}, {"yes", true, 0}, {"on", true, 0},
        {"false", false, 0}, {"0", false, 0}, {"", false, 0}, {" 42 ", false, 42}, {"-3", false, -3},
    };
    for (const auto& c : cases) {
        FakeRemoteConfig client;
        // No service is subscribed here, so the pushed text becomes readable only through the
        // explicit activate().
        client.pushUpdate({{"k", QString::fromLatin1(c.text)}});
        run(client.activate());
        EXPECT_EQ(client.getBool(QStringLiteral("k")), c.asBool) << c.text;
        EXPECT_EQ(client.getInt(QStringLiteral("k")), c.asInt) << c.text;
        EXPECT_EQ(client.getString(QStringLiteral("k")), QString::fromLatin1(c.text));
    }
    FakeRemoteConfig empty;
    EXPECT_FALSE(empty.getBool(QStringLiteral("missing")));
    EXPECT_EQ(empty.getInt(QStringLiteral("missing")), 0);
    EXPECT_EQ(empty.getString(QStringLiteral("missing")), QString());
    // Typed defaults read like their text form: true gives "true", which is no number and so 0 for
    // getInt.
    run(empty.setDefaults({{"b", true}, {"n", 20}}));
    EXPECT_EQ(empty.getString(QStringLiteral("b")), QStringLiteral("true"));
    EXPECT_EQ(empty.getInt(QStringLiteral("b")), 0);
    EXPECT_EQ(empty.getString(QStringLiteral("n")), QStringLiteral("20"));
}
