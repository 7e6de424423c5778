#include "providers/diet_notifier.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "providers/auth_notifier.h"
#include "providers/client_data_providers.h"
#include "providers/swr.h"
#include "support/backend_test.h"
#include "support/fake_gym.h"
#include "support/session_harness.h"
#include "support/test_util.h"

using testsupport::waitUntil;

namespace {

const QString kMealLog = QStringLiteral("/api/client/diet/log");
const QString kPost = QStringLiteral("POST");
// The demo client's bundle before anything is logged.
constexpr double kDemoCalories = 1310;
constexpr double kDemoProtein = 92;

class DietNotifierTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        backend.loadDemoData();
        clearColdBootTracker();
        harness = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
    }
    void TearDown() override {
        settleBundle();
        context.reset();
        harness.reset();
        clearColdBootTracker();
        BackendTest::TearDown();
    }

    core::ProviderContainer& c() { return harness->container(); }

    // A reload still under way when its run ends would outlive the run's clock.
    void settleBundle() {
        if (!harness || !c().exists(clientDataProvider)) return;
        c().flush();
        waitUntil([&] { return c().read(clientDataProvider).isSettled(); });
    }
    DietNotifier& diet() { return c().notifier(dietNotifierProvider); }
    core::AsyncValue<DietProgress> progress() { return c().read(dietNotifierProvider); }

    // Watches the notifier (as the diet view does) until today's progress is in.
    void loadProgress() {
        c().watch(dietNotifierProvider, context.get(), [](const core::AsyncValue<DietProgress>&) {});
        ASSERT_TRUE(waitUntil([&] { return progress().isSettled() && progress().hasValue(); }));
    }
    // Waits until the reloaded bundle shows `calories`.
    bool settlesOn(double calories) {
        return waitUntil([&] {
            const auto p = progress();
            return p.isSettled() && p.hasValue() && p.value().calories.current == calories;
        });
    }

    // Moves virtual time in steps until the pending change ends (the transport
    // measures its time-outs on the same clock).
    template <class T>
    void advanceUntilDone(testsupport::Pending<T>& pending, qint64 totalMs) {
        for (qint64 t = 0; t < totalMs && !pending.done; t += 500) {
            clock.advance(500);
            QCoreApplication::processEvents();
        }
    }

    QString keyOf(const fake::RecordedRequest& r) const {
        return r.jsonObject().value(QStringLiteral("idempotency_key")).toString();
    }

public:  // the case tables reach these too
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    std::unique_ptr<testsupport::SessionHarness> harness;
    int backendMealsSoFar = 0;  // meals the backend saved in earlier cases
};

TEST_F(DietNotifierTest, LoggingBeforeTheBundleLoadedDoesNothing) {
    // The bundle is still on its way when the meal is logged.
    c().watch(dietNotifierProvider, context.get(), [](const core::AsyncValue<DietProgress>&) {});
    ASSERT_FALSE(progress().hasValue());
    testsupport::Pending<std::optional<int>> logged;
    testsupport::start(diet().logMeal(QStringLiteral("Mela"), QStringLiteral("Snack"), 80, 0, 20, 0), logged);
    ASSERT_TRUE(logged.done);
    EXPECT_FALSE(logged.value->has_value());
    EXPECT_FALSE(diet().running());

    // Once it arrives, the log shows nothing of it and nothing was sent.
    ASSERT_TRUE(settlesOn(kDemoCalories));
    EXPECT_EQ(progress().value().entriesFor(QStringLiteral("Snack")), 0);
    EXPECT_EQ(backend.count(kPost, kMealLog), 0);
}

TEST_F(DietNotifierTest, AMealShowsAtOnceAndRollsBackAfter15sOfSilence) {
    loadProgress();
    const DietProgress before = progress().value();
    ASSERT_EQ(before.calories.current, kDemoCalories);
    ASSERT_EQ(before.entriesFor(QStringLiteral("Snack")), 0);
    backend.script(kPost, kMealLog, fake::Reply::silent(), 1);

    testsupport::LogCapture logs;
    testsupport::Pending<std::optional<int>> logged;
    testsupport::start(diet().logMeal(QStringLiteral("Barretta proteica"), QStringLiteral("Snack"), 500, 20, 45, 12),
                       logged);

    // At once: totals and the log show the meal.
    const DietProgress shown = progress().value();
    EXPECT_EQ(shown.calories.current, kDemoCalories + 500);
    EXPECT_EQ(shown.protein.current, kDemoProtein + 20);
    EXPECT_EQ(shown.calories.target, before.calories.target);
    EXPECT_EQ(shown.entriesFor(QStringLiteral("Snack")), 1);
    EXPECT_TRUE(diet().running());
    ASSERT_TRUE(backend.waitForRequests(kPost, kMealLog, 1));

    // A reload of the bundle meanwhile does not overwrite the optimistic totals.
    c().invalidate(clientDataProvider);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/client/data"), 2));
    ASSERT_TRUE(waitUntil([&] { return c().read(clientDataProvider).isSettled(); }));
    EXPECT_EQ(progress().value().calories.current, kDemoCalories + 500);

    // The backend stays silent: the change is taken back within 15 s.
    clock.advance(10000);
    EXPECT_FALSE(logged.done);
    EXPECT_EQ(progress().value().calories.current, kDemoCalories + 500);
    advanceUntilDone(logged, 5000);
    ASSERT_TRUE(logged.done);
    EXPECT_FALSE(logged.value->has_value());
    EXPECT_EQ(progress().value(), before);
    EXPECT_FALSE(diet().running());
    EXPECT_TRUE(!logs.linesContaining(QStringLiteral("[Diet] logMeal failed, rolled back: ")).isEmpty());
    EXPECT_TRUE(!logs.linesContaining(QStringLiteral("[Optimistic] mutation failed, rolled back: ")).isEmpty());
}

// How the first attempt of a meal ends, and what logging the same meal again sends.
struct RetryCase {
    const char* name;
    // Installs the backend's behaviour for the first POST.
    std::function<void(DietNotifierTest&)> firstAttempt;
    bool firstSucceeds;
    bool answerLate;    // the first reply misses the 15 s, so time must pass
    bool sameKey;       // the second attempt reuses the first key
    int mealsOnServer;  // meals the backend saved in the end
};

TEST_F(DietNotifierTest, ARetriedMealKeepsItsKeyAndIsLoggedOnce) {
    const std::vector<RetryCase> cases{
        // Saved, but the reply never arrives in time: the retry must not log it again.
        {"saved but timed out",
         [](DietNotifierTest& t) {
             bool first = true;
             fake::FakeBackend* backend = &t.backend;
             t.backend.setHandler(
                 [backend, first](const fake::RecordedRequest& r) mutable -> std::optional<fake::Reply> {
                     if (!first || r.method != kPost || r.path != kMealLog) return std::nullopt;
                     first = false;
                     std::optional<fake::Reply> saved = backend->gym().handle(r);
                     if (saved) saved->heldBack();  // saved, but the answer never comes in time
                     return saved;
                 });
         },
         false, true, true, 1},
        // A definite refusal: the next try is a new request.
        {"refused",
         [](DietNotifierTest& t) {
             t.backend.script(kPost, kMealLog, fake::Reply::detail(500, QStringLiteral("Errore interno")), 1);
         },
         false, false, false, 1},
        // Logged twice on purpose (two snacks): two meals.
        {"succeeded", [](DietNotifierTest&) {}, true, false, false, 2},
    };
    for (const RetryCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        settleBundle();
        context = std::make_unique<QObject>();
        harness.reset();
        harness = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.client")));
        backend.clearRequests();
        backend.setHandler({});
        const double start = kDemoCalories + 500 * backendMealsSoFar;
        loadProgress();
        ASSERT_EQ(progress().value().calories.current, start);
        tc.firstAttempt(*this);

        testsupport::Pending<std::optional<int>> first;
        testsupport::start(diet().logMeal(QStringLiteral("Toast"), QStringLiteral("Snack"), 500, 10, 60, 20), first);
        ASSERT_TRUE(backend.waitForRequests(kPost, kMealLog, 1));
        if (tc.answerLate) advanceUntilDone(first, 16000);
        ASSERT_TRUE(waitUntil([&] { return first.done; }));
        EXPECT_EQ(first.value->has_value(), tc.firstSucceeds);
        ASSERT_TRUE(settlesOn(tc.firstSucceeds ? start + 500 : start));

        testsupport::Pending<std::optional<int>> second;
        testsupport::start(diet().logMeal(QStringLiteral("Toast"), QStringLiteral("Snack"), 500, 10, 60, 20), second);
        ASSERT_TRUE(waitUntil([&] { return second.done; }));
        ASSERT_TRUE(second.value->has_value());

        const auto sent = backend.requests(kPost, kMealLog);
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(keyOf(sent[0]).size(), 36);
        EXPECT_EQ(keyOf(sent[0]) == keyOf(sent[1]), tc.sameKey);
        EXPECT_EQ(sent[1].duplicate, tc.sameKey);
        if (tc.sameKey) {
            EXPECT_EQ(QJsonDocument(sent[1].jsonObject()).toJson(), QJsonDocument(sent[0].jsonObject()).toJson());
        }
        // The bundle reloads from the backend: the meal counted as often as the server saved it.
        EXPECT_TRUE(settlesOn(kDemoCalories + 500 * (backendMealsSoFar + tc.mealsOnServer)));
        EXPECT_EQ(progress().value().entriesFor(QStringLiteral("Snack")), backendMealsSoFar + tc.mealsOnServer);
        backendMealsSoFar += tc.mealsOnServer;
        backend.setHandler({});
    }
}

TEST_F(DietNotifierTest, ALoggedMealReloadsTheBundleAndEveryDaysLog) {
    loadProgress();
    const QString today = QStringLiteral("2026-01-01");
    const QString yesterday = QStringLiteral("2025-12-31");
    for (const QString& day : {today, yesterday}) {
        c().watch(dietLogForDateProvider(day), context.get(), [](const core::AsyncValue<QJsonObject>&) {});
        ASSERT_TRUE(waitUntil([&] { return c().read(dietLogForDateProvider(day)).isSettled(); }));
    }
    backend.clearRequests();

    const std::optional<int> id = testsupport::run(
        diet().logMeal(QStringLiteral("Mela"), QStringLiteral("spuntino"), 80, 0, 20, 0, QStringLiteral("scan")));
    ASSERT_TRUE(id.has_value());
    EXPECT_GT(*id, 0);
    const auto sent = backend.requests(kPost, kMealLog);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].jsonObject().keys(),
              (QStringList{"cals", "carbs", "fat", "idempotency_key", "meal_type", "name", "protein", "source"}));
    EXPECT_EQ(sent[0].jsonObject().value("source").toString(), QStringLiteral("scan"));
    for (const QString& day : {today, yesterday})
        EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), dietLogForDateKey(day), 1)) << day.toStdString();
    EXPECT_TRUE(settlesOn(kDemoCalories + 80));
}

TEST_F(DietNotifierTest, RemovingAMealNeverShowsANegativeAmount) {
    loadProgress();
    const std::optional<int> id =
        testsupport::run(diet().logMeal(QStringLiteral("Pizza"), QStringLiteral("cena"), 900, 30, 100, 35));
    ASSERT_TRUE(id.has_value());
    ASSERT_TRUE(settlesOn(kDemoCalories + 900));
    const DietLog logBefore = progress().value().dietLog;

    testsupport::Pending<bool> removed;
    testsupport::start(diet().removeMeal(*id, 5000, 30, 100, 35), removed);
    // At once: the amount stops at 0 and the log is left as it was.
    EXPECT_EQ(progress().value().calories.current, 0);
    EXPECT_EQ(progress().value().protein.current, kDemoProtein);
    EXPECT_EQ(progress().value().dietLog, logBefore);
    ASSERT_TRUE(waitUntil([&] { return removed.done; }));
    EXPECT_TRUE(*removed.value);
    EXPECT_TRUE(settlesOn(kDemoCalories));

    // Removing it again: the backend refuses, the totals come back.
    testsupport::LogCapture logs;
    const bool again = testsupport::run(diet().removeMeal(*id, 100, 0, 0, 0));
    EXPECT_FALSE(again);
    EXPECT_EQ(progress().value().calories.current, kDemoCalories);
    EXPECT_TRUE(!logs.linesContaining(QStringLiteral("[Diet] removeMeal failed, rolled back: ")).isEmpty());
}

}  // namespace

TEST_F(DietNotifierTest, AKeptKeyIsForgottenOnAnAccountChangeAndAfterTenMinutes) {
    struct Case {
        const char* what;
        std::function<void(DietNotifierTest&)> between;
    } cases[] = {
        {"signed out and in again",
         [](DietNotifierTest& t) {
             testsupport::run(t.harness->notifier().logout());
             EXPECT_EQ(t.harness->container().notifier(dietNotifierProvider).unsettledKeyCount(), 0);
             ASSERT_TRUE(t.harness->signIn(QStringLiteral("demo.client")));
         }},
        {"ten minutes later",
         [](DietNotifierTest& t) { t.clock.advance(DietNotifier::kUnsettledKeyLifetimeMs); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        loadProgress();
        backend.clearRequests();
        // No answer: the outcome is unknown and the key is kept.
        backend.script(kPost, kMealLog, fake::Reply::silent(), 1);
        testsupport::Pending<std::optional<int>> first;
        testsupport::start(diet().logMeal(QStringLiteral("Yogurt"), QStringLiteral("Snack"), 120, 8, 10, 4), first);
        ASSERT_TRUE(backend.waitForRequests(kPost, kMealLog, 1));
        advanceUntilDone(first, 16000);
        ASSERT_TRUE(first.done);
        ASSERT_EQ(diet().unsettledKeyCount(), 1);

        c.between(*this);
        loadProgress();
        testsupport::Pending<std::optional<int>> second;
        testsupport::start(diet().logMeal(QStringLiteral("Yogurt"), QStringLiteral("Snack"), 120, 8, 10, 4), second);
        ASSERT_TRUE(waitUntil([&] { return second.done; }));
        const auto sent = backend.requests(kPost, kMealLog);
        ASSERT_EQ(sent.size(), 2);
        EXPECT_NE(keyOf(sent[0]), keyOf(sent[1])) << "a key outlived its account or its time";
        settleBundle();
    }
}
