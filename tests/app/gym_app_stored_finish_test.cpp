// Finished workouts the backend never confirmed, stored on disk by the
// player, are sent again by the program itself after a restart, once the
// same account is signed in: once per stored finish and run, with the stored
// payload and key. A 2xx removes the stored copy, a temporary failure keeps
// it for the next start, a refusal drops the finish, keeps the session and
// says why. Another account's stored finish is neither sent nor dropped.

#include "gym_app.h"

#include "core/clock.h"
#include "core/provider_container.h"
#include "models/workout_finish.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/workout_session_providers.h"
#include "services/offline_mutations.h"
#include "services/workout_session_store.h"
#include "support/fake_gym.h"
#include "support/fake_workout_session_data.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_toast.h"

#include <QJsonArray>
#include <QLabel>
#include <gtest/gtest.h>

namespace gym_app_stored_finish_test {

const QString kSoloPath = QStringLiteral("/api/client/schedule/complete");
const QString kTrainerPath = QStringLiteral("/api/trainer/schedule/complete");

QJsonArray storedFinishExercises() {
    return QJsonArray{QJsonObject{{"name", "Panca piana"},
                                  {"performance", QJsonArray{QJsonObject{{"reps", "10"}, {"weight", "60"}}}}}};
}

workout::PendingFinish soloFinish(const QString& key) {
    workout::PendingFinish p;
    p.road = workout::FinishRoad::solo;
    p.durationSeconds = 1800;
    p.body = OfflineMutations::completionBody(QStringLiteral("2026-12-18"), 1800, storedFinishExercises(),
                                              QStringLiteral("w-resend"), key);
    return p;
}

workout::PendingFinish trainerFinish(const QString& key) {
    workout::PendingFinish p;
    p.road = workout::FinishRoad::trainer;
    p.durationSeconds = 2400;
    p.body = {{"date", "2026-12-18"},
              {"exercises", storedFinishExercises()},
              {"duration_seconds", 2400},
              {"idempotency_key", key}};
    return p;
}

// The entry as the player leaves it: its session copy with the finish beside it.
QJsonObject storedEntry(const workout::PendingFinish& p) {
    return {{"note", "copia della sessione"}, {QLatin1String(workout::kFinishingKey), p.toJson()}};
}

QString storedFinishToast() {
    QWidget* toast = currentAppToast();
    auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
    return label ? label->text() : QString();
}

class StoredFinishTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        startApp();
    }
    void TearDown() override {
        app.reset();
        SessionTest::TearDown();
    }
    void startApp() {
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1100, 760);
        app->show();
    }
    // The program ends and starts again over the same disk, signed in.
    void restartProgram() {
        app.reset();
        session->restart();
        ASSERT_EQ(session->settled().status, AuthStatus::authenticated);
        startApp();
    }
    QString signInAs(const QString& name) {
        if (session->state().user) testsupport::run(session->notifier().logout());
        EXPECT_TRUE(session->signIn(name));
        return session->state().user ? session->state().user->id : QString();
    }
    WorkoutSessionStore& store() { return *session->container().read(workoutSessionStoreProvider); }
    // The delay after sign-in passes and whatever it started ends.
    void letStartUpSend() {
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        clock.advance(GymApp::kStoredFinishDelayMs);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    const fake::WorkoutCompletions& saved() { return backend.gym().workoutCompletions(); }

    std::unique_ptr<GymApp> app;
};

}  // namespace gym_app_stored_finish_test

using gym_app_stored_finish_test::StoredFinishTest;

TEST_F(StoredFinishTest, AfterARestartTheStoredFinishIsSavedOnceAndAnotherAccountsWaitsForItsOwner) {
    using namespace gym_app_stored_finish_test;
    const QString trainerId = signInAs(QStringLiteral("demo.trainer"));
    const QString clientId = signInAs(QStringLiteral("demo.client"));
    ASSERT_FALSE(trainerId.isEmpty());
    ASSERT_FALSE(clientId.isEmpty());
    const workout::PendingFinish own = soloFinish(QStringLiteral("k-client-1"));
    const workout::PendingFinish other = trainerFinish(QStringLiteral("k-trainer-1"));
    const QString ownKey = WorkoutSessionStore::keyFor(clientId, QStringLiteral("w-resend"), QString());
    const QString otherKey = WorkoutSessionStore::keyFor(trainerId, QStringLiteral("w-other"), QString());
    store().save(ownKey, storedEntry(own));
    store().save(otherKey, storedEntry(other));
    const qsizetype soloBefore = saved().solo.size();
    const qsizetype trainerBefore = saved().trainer.size();
    backend.clearRequests();

    restartProgram();
    // Nothing goes out before the delay after sign-in.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    clock.advance(GymApp::kStoredFinishDelayMs - 1);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count("POST", kSoloPath), 0);
    clock.advance(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return saved().solo.size() == soloBefore + 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store().load(ownKey).has_value(); }));
    EXPECT_EQ(saved().solo.last(), own.body);  // the stored payload and key
    EXPECT_EQ(backend.count("POST", kSoloPath), 1);
    // The trainer's finish is not the client's to send: untouched.
    EXPECT_EQ(backend.count("POST", kTrainerPath), 0);
    ASSERT_TRUE(store().load(otherKey).has_value());
    EXPECT_EQ(workout::PendingFinish::fromJson(store().load(otherKey)->value(workout::kFinishingKey))->body, other.body);

    // Confirmed and removed: neither later in this run nor after another restart.
    clock.advance(60000);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    restartProgram();
    // Nothing of this account waits: the program sets no timer for it.
    int appTimersFired = 0;
    QObject::connect(&clock, &core::VirtualClock::fired, app.get(), [&](core::ClockTimer* t) {
        if (t->parent() == app.get()) ++appTimersFired;
    });
    letStartUpSend();
    clock.advance(GymApp::kStoredFinishDelayMs);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(appTimersFired, 0);
    EXPECT_EQ(backend.count("POST", kSoloPath), 1);
    EXPECT_EQ(saved().solo.size(), soloBefore + 1);

    // Its own account signed in: the trainer's finish goes, once.
    signInAs(QStringLiteral("demo.trainer"));
    letStartUpSend();
    ASSERT_TRUE(testsupport::waitUntil([&] { return saved().trainer.size() == trainerBefore + 1; }));
    EXPECT_EQ(saved().trainer.last(), other.body);
    EXPECT_EQ(backend.count("POST", kTrainerPath), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !store().load(otherKey).has_value(); }));
}

TEST_F(StoredFinishTest, ATemporaryFailureKeepsTheFinishForTheNextStartAndARefusalDropsItAndSaysWhy) {
    using namespace gym_app_stored_finish_test;
    struct Case {
        const char* name;
        fake::Reply reply;
        bool kept;  // the finish stays stored for the next start
    };
    const Case cases[] = {
        {"unavailable", fake::Reply::detail(503, QStringLiteral("Servizio non disponibile")), true},
        {"time-out", fake::Reply::detail(408, QStringLiteral("Tempo scaduto")), true},
        {"refused", fake::Reply::detail(400, QStringLiteral("Data fuori dal piano")), false},
    };
    const QString trainerId = signInAs(QStringLiteral("demo.trainer"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const workout::PendingFinish finish = trainerFinish(QStringLiteral("k-case-%1").arg(++n));
        const QString key = WorkoutSessionStore::keyFor(trainerId, QStringLiteral("w-case-%1").arg(n), QString());
        store().save(key, storedEntry(finish));
        const qsizetype savedBefore = saved().trainer.size();
        backend.clearRequests();
        backend.script("POST", kTrainerPath, c.reply, 1);

        restartProgram();
        letStartUpSend();
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count("POST", kTrainerPath) == 1; }));
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(saved().trainer.size(), savedBefore);
        const std::optional<QJsonObject> entry = store().load(key);
        ASSERT_TRUE(entry.has_value()) << "the session copy is lost";
        EXPECT_EQ(entry->value("note").toString(), QStringLiteral("copia della sessione"));
        const auto left = workout::PendingFinish::fromJson(entry->value(workout::kFinishingKey));
        EXPECT_EQ(left.has_value(), c.kept);
        if (left) {
            EXPECT_EQ(left->body, finish.body);
        }
        if (!c.kept) {
            EXPECT_TRUE(storedFinishToast().contains(QStringLiteral("Data fuori dal piano"))) << storedFinishToast().toStdString();
        }

        // Tried once in this run, whatever the answer.
        clock.advance(60000);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        EXPECT_EQ(backend.count("POST", kTrainerPath), 1);

        // The next start: a kept finish is saved once with its key; a refused one is not sent.
        restartProgram();
        letStartUpSend();
        if (c.kept) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return saved().trainer.size() == savedBefore + 1; }));
            EXPECT_EQ(saved().trainer.last(), finish.body);
            EXPECT_EQ(backend.count("POST", kTrainerPath), 2);
            ASSERT_TRUE(testsupport::waitUntil([&] { return !store().load(key).has_value(); }));
        } else {
            EXPECT_EQ(backend.count("POST", kTrainerPath), 1);
            EXPECT_EQ(saved().trainer.size(), savedBefore);
            store().clear(key);
        }
        clock.advance(10000);  // the toast goes
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
}
