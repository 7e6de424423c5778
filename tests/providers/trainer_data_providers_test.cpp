/*
 * Runs the trainer's data providers against a fake backend on a virtual clock and judges them
 * mostly by how many requests reach each path. The fixture signs a trainer in before each test, so
 * every provider starts with a session. Tests then settle providers, move the clock, drop watchers
 * or fire a refresh, and compare the request counts before and after. Those counts add up until
 * clearRequests(), so an expected 2 or 3 includes the requests made earlier in the same test.
 */
#include "providers/trainer_data_providers.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "providers/account_reset.h"
#include "providers/pro_calendar_providers.h"
#include "providers/refresh_providers.h"
#include "providers/swr.h"
#include "support/backend_test.h"
#include "support/fake_gym.h"
#include "support/provider_run_test.h"
#include "support/test_util.h"

using testsupport::waitUntil;

// Named, so that it cannot meet another test file's helpers in a unity build.
namespace trainer_providers_test {

const QString kGet = QStringLiteral("GET");
const QString kBundle = QStringLiteral("/api/trainer/data");
const QString kCorsi = QStringLiteral("/api/trainer/corsi-bundle");
const QString kAgenda = QStringLiteral("/api/pro/agenda");

// Runs from Monday 00:00 to Sunday 23:59 in local time, so week(7) is 9 to 15 March 2026. Each
// call builds a new value, which lets the tests show that equal ranges reach the same provider
// member.
DateTimeRange week(int offsetDays = 0) {
    const QDate monday = QDate(2026, 3, 2).addDays(offsetDays);
    return {QDateTime(monday, QTime(0, 0)), QDateTime(monday.addDays(6), QTime(23, 59))};
}

class TrainerDataProvidersTest : public testsupport::ProviderRunTest {
protected:
    void SetUp() override {
        ProviderRunTest::SetUp();
        // Another test program's fixture may have emptied the refresh registry.
        registerTrainerDataProviders();
        // A failed assertion in SetUp() makes the test framework skip the test body, so no test
        // runs without a session.
        ASSERT_TRUE(harness->signIn(QStringLiteral("demo.trainer")));
    }
};

TEST_F(TrainerDataProvidersTest, CachedListsFallBackToTheirStoredCopyOthersReportTheFailure) {
    // First run: everything from the network (the response cache keeps what it may).
    ASSERT_EQ(watchSettled(trainerDataProvider).value().clients.size(), 25);
    ASSERT_EQ(watchSettled(trainerWorkoutsProvider).value().size(), 120);
    ASSERT_EQ(watchSettled(workoutFoldersProvider).value().size(), 35);
    ASSERT_TRUE(watchSettled(trainerWorkoutsOverviewProvider).hasValue());
    settleWatched();
    // Destroying the old context object ends what was tied to its lifetime, so the first run's
    // watches do not reach into the second.
    context = std::make_unique<QObject>();

    // Second run with the backend failing.
    for (const char* path : {"/api/trainer/data", "/api/trainer/workouts", "/api/trainer/workout-folders",
                             "/api/trainer/workouts-overview"})
        backend.script(QStringLiteral("*"), QString::fromLatin1(path), fake::Reply::detail(503, QStringLiteral("down")));
    // The 503 replies are scripted before the restart, so any value seen from here on can only
    // come from what the first run stored.
    restartProgram();
    backend.clearRequests();
    const auto home = watchSettled(trainerDataProvider);
    ASSERT_TRUE(home.hasValue());
    EXPECT_EQ(home.value().name, QStringLiteral("Marco Bianchi"));
    EXPECT_EQ(backend.count(kGet, kBundle), 0);  // the stored bundle came first
    // Serving the stored copy does not cancel the network read, it only puts it off: the request
    // goes out once this delay has passed on the virtual clock.
    clock.advance(kSwrWarmRefreshMs);
    ASSERT_TRUE(backend.waitForRequests(kGet, kBundle, 1));
    ASSERT_TRUE(waitUntil([&] { return c().read(trainerDataProvider).isSettled(); }));
    EXPECT_FALSE(c().read(trainerDataProvider).hasError());  // the failed refresh keeps it
    EXPECT_EQ(watchSettled(trainerWorkoutsProvider).value().size(), 120);
    // These two have no stored copy to fall back on, so the 503 reaches the caller as an error
    // although the first run loaded both.
    EXPECT_TRUE(watchSettled(workoutFoldersProvider).hasError());
    EXPECT_TRUE(watchSettled(trainerWorkoutsOverviewProvider).hasError());
}

TEST_F(TrainerDataProvidersTest, CourseExercisesHoldOnlyCourseActivities) {
    const auto all = watchSettled(trainerExercisesProvider);
    const auto courses = watchSettled(courseExercisesProvider);
    ASSERT_TRUE(courses.hasValue());
    // The loop below would pass on an empty list, so the list must first be shown to hold
    // something.
    EXPECT_FALSE(courses.value().isEmpty());
    for (const QJsonObject& e : courses.value()) EXPECT_EQ(e.value("type"), QJsonValue("Course"));
    // Guards against a filter that lets nearly everything through: with 3 course exercises the
    // full list must hold at least 31.
    EXPECT_GT(all.value().size(), 10 * courses.value().size());
}

TEST_F(TrainerDataProvidersTest, CoursesBundleMemberIsHeldFor300sAfterItsBuild) {
    // Two reads of equal ranges: one member, one request, with the service's dates.
    const auto first = readSettled(trainerCorsiBundleProvider(week()));
    ASSERT_TRUE(first.hasValue());
    EXPECT_FALSE(first.value().value("lessons").toArray().isEmpty());
    const auto again = readSettled(trainerCorsiBundleProvider(week()));
    EXPECT_EQ(again.value(), first.value());
    ASSERT_EQ(backend.count(kGet, kCorsi), 1);
    const auto sent = backend.requests(kGet, kCorsi).first();
    // The times of day are dropped: Sunday 23:59 is sent as plain 2026-03-08, so the last day is
    // included by its date.
    EXPECT_EQ(sent.query, (QList<QPair<QString, QString>>{{"from", "2026-03-02"}, {"to", "2026-03-08"}}));

    // Unread, it stays for 300 s after its build…
    clock.advance(kCorsiBundleHoldMs - 1000);
    QCoreApplication::processEvents();
    readSettled(trainerCorsiBundleProvider(week()));
    EXPECT_EQ(backend.count(kGet, kCorsi), 1);

    // …and is rebuilt from the network when read again after that.
    clock.advance(2000);
    QCoreApplication::processEvents();
    // The event turn and this flush let the expiry take effect before the member is read again.
    c().flush();
    ASSERT_TRUE(readSettled(trainerCorsiBundleProvider(week())).hasValue());
    EXPECT_EQ(backend.count(kGet, kCorsi), 2);

    // A watched member outlives its hold; a UTC range of the same instants is another member.
    watchSettled(trainerCorsiBundleProvider(week(7)));
    clock.advance(kCorsiBundleHoldMs + 1000);
    QCoreApplication::processEvents();
    readSettled(trainerCorsiBundleProvider(week(7)));
    // Two requests for week() plus one for week(7); the read after the hold has added none because
    // the watch keeps the member.
    EXPECT_EQ(backend.count(kGet, kCorsi), 3);
    // QDateTime's == calls equal instants equal, so comparing the ends that way would merge this
    // range with the local one. The fourth request shows that the provider key also tells the time
    // representation apart.
    const DateTimeRange utc{week(7).from.toUTC(), week(7).to.toUTC()};
    readSettled(trainerCorsiBundleProvider(utc));
    EXPECT_EQ(backend.count(kGet, kCorsi), 4);
}

TEST_F(TrainerDataProvidersTest, AgendaMembersLiveWhileWatched) {
    const DateRange range{QDate(2026, 3, 2), QDate(2026, 3, 8)};
    auto watcherA = std::make_unique<QObject>();
    auto watcherB = std::make_unique<QObject>();
    c().watch(proAgendaProvider(range), watcherA.get(), [](const core::AsyncValue<QJsonObject>&) {});
    // Built anew instead of reusing range, so the single request below shows that both watchers
    // share one member by value.
    c().watch(proAgendaProvider(DateRange{QDate(2026, 3, 2), QDate(2026, 3, 8)}), watcherB.get(),
              [](const core::AsyncValue<QJsonObject>&) {});
    const auto agenda = readSettled(proAgendaProvider(range));
    ASSERT_TRUE(agenda.hasValue());
    EXPECT_FALSE(agenda.value().value("events").toArray().isEmpty());
    EXPECT_EQ(backend.count(kGet, kAgenda), 1);
    EXPECT_EQ(backend.requests(kGet, kAgenda).first().query,
              (QList<QPair<QString, QString>>{{"from", "2026-03-02"}, {"to", "2026-03-08"}}));

    // Dropped once the last watcher goes; watching again asks again.
    watcherA.reset();
    QCoreApplication::processEvents();
    readSettled(proAgendaProvider(range));
    // The second watcher still holds the member, so losing the first causes no new request.
    EXPECT_EQ(backend.count(kGet, kAgenda), 1);
    watcherB.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    watchSettled(proAgendaProvider(range));
    EXPECT_EQ(backend.count(kGet, kAgenda), 2);
}

// Which paths each trigger reads again.
struct ReloadCase {
    const char* name;
    std::function<void(TrainerDataProvidersTest&)> trigger;
    // Paths that must see at least one GET after the trigger.
    QStringList reloaded;
    // Paths that must see no GET at all after the trigger.
    QStringList kept;
};

TEST_F(TrainerDataProvidersTest, RefreshAndAccountResetReloadTheirProviders) {
    const QString workouts = QStringLiteral("/api/trainer/workouts");
    const QString folders = QStringLiteral("/api/trainer/split-folders");
    const QString pending = QStringLiteral("/api/trainer/appointments/pending");
    const QString courseExercises = QStringLiteral("/api/exercises");
    using Reason = RoleRefreshRegistry::Reason;
    const std::vector<ReloadCase> cases{
        {"manual refresh",
         [](TrainerDataProvidersTest& t) {
             RoleRefreshRegistry::instance().invalidate(Reason::manualRefresh, QStringLiteral("trainer"), t.c());
         },
         {kBundle, workouts, folders, pending},
         {courseExercises, kCorsi, kAgenda}},
        {"user-name change",
         [](TrainerDataProvidersTest& t) {
             RoleRefreshRegistry::instance().invalidate(Reason::usernameChange, QStringLiteral("trainer"), t.c());
         },
         {kBundle},
         {workouts, folders, pending, courseExercises, kCorsi, kAgenda}},
        {"account reset",
         [](TrainerDataProvidersTest& t) { t.c().read(accountResetProvider)->invalidateProviders(t.c()); },
         {kBundle, workouts, folders, pending, courseExercises, kCorsi, kAgenda},
         {}},
    };
    // All providers in the table are watched before the first trigger, because the loop only
    // invalidates and never reads: a new request has to come from the watch itself.
    watchSettled(trainerDataProvider);
    watchSettled(trainerWorkoutsProvider);
    watchSettled(splitFoldersProvider);
    watchSettled(trainerPendingAppointmentsProvider);
    watchSettled(courseExercisesProvider);
    watchSettled(trainerCorsiBundleProvider(week()));
    watchSettled(proAgendaProvider(DateRange{QDate(2026, 3, 2), QDate(2026, 3, 8)}));
    for (const ReloadCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        backend.clearRequests();
        tc.trigger(*this);
        for (const QString& path : tc.reloaded)
            EXPECT_TRUE(backend.waitForRequests(kGet, path, 1)) << path.toStdString();
        // Flushing carries out rebuilds still waiting in the container, so a provider invalidated
        // by mistake shows up in the zero counts below.
        c().flush();
        for (const QString& path : tc.kept) EXPECT_EQ(backend.count(kGet, path), 0) << path.toStdString();
        // Lets this case's reloads finish, so that none of them is counted in the next case.
        settleWatched();
    }
}

}  // namespace trainer_providers_test
