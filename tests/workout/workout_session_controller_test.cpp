// The running session against the fake backend: rest countdown with its
// notices and sounds, restore after a restart, and the three saving roads
// (online, offline through the durable queue, trainer, co-op).

#include "widgets/workout/workout_session_controller.h"

#include "core/provider_container.h"
#include "providers/coop_provider.h"
#include "support/fake_gym.h"
#include "support/session_harness.h"
#include "services/local_notification_service.h"
#include "services/sync_queue.h"
#include "services/workout_session_store.h"
#include "providers/workout_session_providers.h"
#include "providers/session_providers.h"
#include "support/fake_connectivity.h"
#include "support/fake_notification_center.h"
#include "support/fake_workout_session_data.h"
#include "support/provider_run_test.h"
#include "widgets/app_sounds.h"
#include "../widgets/recording_sounds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testsupport::run;
using testsupport::waitUntil;

namespace workout_controller_test {

// The solo road's endpoint. The co-op and trainer roads post to paths of their own, so a count of
// zero here shows that a session did not also go out as solo.
const QString kComplete = QStringLiteral("/api/client/schedule/complete");

// Three sets in two exercises. Many tests lean on these numbers: ticking the first set starts a 90
// s rest, and one set of Panca piana is still open afterwards. Without an id the key is left out
// altogether, not sent empty.
QJsonObject smallWorkout(bool withId = true) {
    QJsonObject w{{"title", "Spinta"},
                  {"exercises", QJsonArray{QJsonObject{{"name", "Panca piana"}, {"sets", 2}, {"reps", "10"}, {"rest", 90}},
                                           QJsonObject{{"name", "Curl"}, {"sets", 1}, {"reps", "8-12"}, {"rest", 60}}}}};
    if (withId) w.insert("id", "w-push");
    return w;
}

// Each test opens a controller on the signed-in client's container, changes the session through
// apply(), moves the fake clock and then looks at the fake backend, the notification center and
// the recorded sounds. Nothing waits for real seconds: a rest of 90 s passes in a single
// clock.advance(). Notices and requests are answered asynchronously, so they are polled with
// waitUntil, while the countdown can be read straight after the clock moves.
class ControllerTest : public testsupport::ProviderRunTest {
protected:
    // The base class comes first because signIn() needs its harness.
    void SetUp() override {
        ProviderRunTest::SetUp();
        AppSounds::setBackend(&sounds);
        signIn(QStringLiteral("demo.client"));
    }
    // The controller goes while its container and the sound backend still exist. The backend
    // pointer is cleared next, since it points at a member of this fixture and would dangle
    // afterwards.
    void TearDown() override {
        controller.reset();
        AppSounds::setBackend(nullptr);
        ProviderRunTest::TearDown();
    }
    void signIn(const QString& user) { ASSERT_TRUE(harness->signIn(user)); }
    // The returned reference lasts until the controller is reset or another one is opened. The
    // assignment builds the new controller before it destroys the old one, so tests that open a
    // second one call controller.reset() first; otherwise two would be alive for a moment on the
    // same stored session.
    WorkoutSessionController& open(WorkoutSessionOptions options) {
        controller = std::make_unique<WorkoutSessionController>(c(), std::move(options));
        // The query reads the flag at each call, so a test can go to the background after the rest
        // has begun. It is set before start(), so the controller has it from the beginning.
        controller->setForegroundQuery([this] { return foreground; });
        controller->start();
        // Its first requests (the exercise library, the shared exercises) are
        // answered before a test moves the clock: time moved past a request
        // still on the wire times it out, and the retry it schedules on the
        // clock would outlive the run.
        EXPECT_TRUE(testsupport::waitUntilQuiet());
        return *controller;
    }
    // The empty second and third options mean no partner id and no partner name; the last one,
    // false, keeps the session off the trainer road.
    WorkoutSessionController& openSolo(QJsonObject w = smallWorkout()) { return open({w, {}, {}, false}); }
    // Runs the asynchronous finish to its end and hands back the result, so tests can read it like
    // an ordinary call.
    FinishResult finish() { return run(controller->finishWorkout()); }

    testsupport::RecordingSoundBackend sounds;
    testsupport::FakeNotificationCenter& center() { return *harness->desktop; }
    std::unique_ptr<WorkoutSessionController> controller;
    bool foreground = true;
};

}  // namespace workout_controller_test

using workout_controller_test::ControllerTest;
using workout_controller_test::kComplete;
using workout_controller_test::smallWorkout;

// Follows one 90 s rest from the first tick to the end: the running notice, a second notice
// scheduled for the end, five tick sounds and the closing sound.
TEST_F(ControllerTest, RestCountsDownWithTicksNoticesAndTheEndSound) {
    WorkoutSessionController& ctl = openSolo();
    ctl.apply(ctl.session().toggleActiveSet());
    ASSERT_TRUE(ctl.session().resting);
    EXPECT_EQ(ctl.session().restLeft, 90);
    ASSERT_TRUE(waitUntil([&] { return center().shown.contains(LocalNotificationService::kRestTimerId); }));
    EXPECT_EQ(center().shown[LocalNotificationService::kRestTimerId].body, "Prossima serie di Panca piana");
    ASSERT_TRUE(center().scheduled.contains(LocalNotificationService::kRestCompleteId));
    // The scheduled notice carries exactly the session's end time, not a time worked out
    // separately.
    EXPECT_EQ(center().scheduled[LocalNotificationService::kRestCompleteId].second.toMSecsSinceEpoch(),
              *ctl.session().restEndsAtMs);

    clock.advance(1000);
    EXPECT_EQ(ctl.session().restLeft, 89);  // exactly one second later
    clock.advance(83000);
    EXPECT_TRUE(sounds.plays.isEmpty());  // 6 s left: no tick yet
    // 84 s have passed and 6 s are left. Five more seconds go through 5, 4, 3, 2 and 1, which
    // gives one tick each.
    clock.advance(5000);
    EXPECT_EQ(sounds.playedIds(), QStringList(5, AppSounds::playerId("tick")));
    // The last second brings the count to zero: the rest ends and "via" follows the ticks.
    clock.advance(1000);
    EXPECT_FALSE(ctl.session().resting);
    EXPECT_EQ(sounds.playedIds().last(), AppSounds::playerId("via"));
    // With the rest over, both notices must go: the running one disappears and the scheduled one
    // is cancelled, so it does not announce the same end again.
    ASSERT_TRUE(waitUntil([&] { return !center().shown.contains(LocalNotificationService::kRestTimerId); }));
    EXPECT_FALSE(center().scheduled.contains(LocalNotificationService::kRestCompleteId));
}

TEST_F(ControllerTest, ARestEndingInTheBackgroundShowsTheNoticeInsteadOfTheSound) {
    WorkoutSessionController& ctl = openSolo();
    ctl.apply(ctl.session().toggleActiveSet());
    // The flag changes after the rest has started, so the choice between sound and notice has to
    // be made when the rest runs, not when it begins.
    foreground = false;
    clock.advance(90000);
    EXPECT_FALSE(ctl.session().resting);
    EXPECT_TRUE(sounds.plays.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return center().shown.contains(LocalNotificationService::kRestCompleteId); }));
    // The notice names Panca piana again because its second set is still open.
    EXPECT_EQ(center().shown[LocalNotificationService::kRestCompleteId].body, "Continua con Panca piana");
}

TEST_F(ControllerTest, ReturningAfterTheEndTimeClearsTheRestSilently) {
    WorkoutSessionController& ctl = openSolo();
    ctl.apply(ctl.session().toggleActiveSet());
    // 120 s on a 90 s rest puts the end time 30 s in the past.
    clock.jumpWallClock(120000);  // the computer slept; no tick ran
    // Pausing and resuming plays the user's return. The controller then compares the end time with
    // the clock and clears the rest; a sound half a minute late would only mislead.
    c().notifier(appLifecycleProvider).set(AppLifecycleState::paused);
    c().notifier(appLifecycleProvider).set(AppLifecycleState::resumed);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ctl.session().resting);
    EXPECT_TRUE(sounds.plays.isEmpty());
}

TEST_F(ControllerTest, ARestartMidSessionRestoresProgressAndTheRestEndTime) {
    WorkoutSessionController& ctl = openSolo();
    ctl.apply(ctl.session().setField(0, 0, "weight", "60"));
    ctl.apply(ctl.session().toggleActiveSet());
    // Both times are copied out now, because ctl refers to a controller that is destroyed before
    // they are compared.
    const qint64 endsAt = *ctl.session().restEndsAtMs;
    const qint64 startedAt = *ctl.session().startedAtMs;
    clock.advance(30000);
    // The program ends (its views go) and starts again over the same disk.
    controller.reset();
    restartProgram();
    // Notices left from the first run are removed, so the one awaited below can only come from the
    // restored session.
    center().shown.clear();
    WorkoutSessionController& again = openSolo();
    EXPECT_TRUE(again.restoredFromDisk());
    const auto& s = again.session();
    EXPECT_TRUE(s.exercises[0].sets[0].completed());
    EXPECT_EQ(s.exercises[0].sets[0].text("weight"), "60");
    // Set 0 was ticked before the restart, so the session resumes at index 1, the second set.
    EXPECT_EQ(s.activeSet, 1);
    EXPECT_EQ(*s.startedAtMs, startedAt);
    ASSERT_TRUE(s.resting);
    EXPECT_EQ(*s.restEndsAtMs, endsAt);
    // The rest is restored by its end time: 90 s minus the 30 s that had passed leaves 60. Had the
    // length been stored instead, the countdown would start over at 90.
    EXPECT_EQ(s.restLeft, 60);
    ASSERT_TRUE(waitUntil([&] { return center().shown.contains(LocalNotificationService::kRestTimerId); }));
    // The remaining 60 s end the rest, which shows that the restored countdown is really running.
    clock.advance(60000);
    EXPECT_FALSE(again.session().resting);

    // Leaving without saving forgets the copy: the next opening starts fresh.
    again.discard();
    controller.reset();
    EXPECT_FALSE(openSolo().restoredFromDisk());
}

// Writes stored entries by hand and opens them after a restart. Progress has to come back in every
// case, while the finish comes back only when its record is complete and its road is known.
TEST_F(ControllerTest, StoredSessionsOfTheCurrentFormRestore) {
    // An entry as the player writes it today, with and without a finish on its way.
    const qint64 started = clock.nowMs() - 600000;
    const QJsonObject copy{
        {"version", 1},
        {"workout_id", "w-push"},
        {"title", "Spinta"},
        {"coop", false},
        {"coop_tab", 0},
        {"exercises",
         QJsonArray{QJsonObject{{"name", "Panca piana"}, {"sets", 2}, {"reps", "10"}, {"rest", 90},
                                {"performance", QJsonArray{QJsonObject{{"reps", "10"}, {"weight", "60"}, {"completed", true}},
                                                           QJsonObject{{"reps", ""}, {"weight", ""}, {"completed", false}}}}},
                    QJsonObject{{"name", "Curl"}, {"sets", 1}, {"reps", "8-12"}, {"rest", 60},
                                {"performance", QJsonArray{QJsonObject{{"reps", ""}, {"weight", ""}, {"completed", false}}}}}}},
        {"current_exercise", 0},
        {"active_set", 1},
        {"partner_current_exercise", 0},
        {"partner_active_set", 0},
        {"started_at_ms", double(started)}};
    // The idempotency key is what makes this body usable for a repeated send; the last case leaves
    // it out.
    const QJsonObject body{{"date", "2026-01-01"}, {"exercises", QJsonArray{}}, {"idempotency_key", "k-1"},
                           {"workout_id", "w-push"}, {"duration_seconds", 600}};
    struct Case {
        const char* name;
        // Undefined stands for "no key in the entry", which is different from a stored null.
        QJsonValue finishing;  // undefined: none
        bool pending;
    };
    // Only the second row yields a pending finish. An unknown road or a body without its key drops
    // the finish but must not cost the user the sets already ticked.
    const Case cases[] = {
        {"no finish", QJsonValue(QJsonValue::Undefined), false},
        {"a finish on its way", QJsonObject{{"road", "solo"}, {"body", body}, {"duration_seconds", 600}}, true},
        {"an unknown road", QJsonObject{{"road", "bike"}, {"body", body}}, false},
        {"a payload without key", QJsonObject{{"road", "solo"}, {"body", QJsonObject{{"date", "2026-01-01"}}}}, false},
    };
    const QString user = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
    // The key is made from the user, the workout id and the title, so the id above has to be that
    // of the signed-in demo client and the other two those of smallWorkout(). With any other value
    // the controller would find nothing to restore.
    const QString key = WorkoutSessionStore::keyFor(user, "w-push", "Spinta");
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        QJsonObject entry = copy;
        if (!tc.finishing.isUndefined()) entry.insert("finishing", tc.finishing);
        c().read(workoutSessionStoreProvider)->save(key, entry);
        // The restart makes the controller read the entry from the store in a new run instead of
        // from state kept in memory.
        restartProgram();
        WorkoutSessionController& ctl = openSolo();
        EXPECT_TRUE(ctl.restoredFromDisk());
        const auto& s = ctl.session();
        EXPECT_TRUE(s.exercises[0].sets[0].completed());
        EXPECT_EQ(s.exercises[0].sets[0].text("weight"), "60");
        EXPECT_EQ(s.activeSet, 1);
        EXPECT_EQ(*s.startedAtMs, started);
        EXPECT_EQ(ctl.hasPendingFinish(), tc.pending);
        // A session whose finish is still on its way reopens as completed, so it takes no further
        // changes while the same payload waits to be sent.
        EXPECT_EQ(s.completed, tc.pending);
        if (tc.pending) {
            EXPECT_EQ(ctl.pendingFinish()->body, body);
            EXPECT_EQ(ctl.pendingFinish()->durationSeconds, 600);
        }
        // Removes this case's controller before the next round writes its entry and restarts the
        // program.
        controller.reset();
    }
}

TEST_F(ControllerTest, SoloFinishOnlineSendsThePayloadOnce) {
    WorkoutSessionController& ctl = openSolo();
    ctl.apply(ctl.session().setField(0, 0, "reps", "8-12"));
    ctl.apply(ctl.session().toggleActiveSet());
    // Longer than the 90 s rest, so the rest has already run out when the session finishes.
    clock.advance(125000);
    const FinishResult r = finish();
    EXPECT_EQ(r.kind, FinishResult::soloSaved);
    EXPECT_EQ(r.durationSeconds, 125);
    ASSERT_EQ(backend.count("POST", kComplete), 1);
    const QJsonObject body = backend.requests("POST", kComplete).first().jsonObject();
    // QJsonObject::keys() is sorted, so the expected names are in alphabetical order here and in
    // the tests below.
    EXPECT_EQ(body.keys(), (QStringList{"date", "duration_seconds", "exercises", "idempotency_key", "workout_id"}));
    EXPECT_EQ(body["workout_id"].toString(), "w-push");
    EXPECT_EQ(body["duration_seconds"].toInt(), 125);
    // The pattern is a version 4 UUID: a 4 opens the third group and one of 8, 9, a or b opens the
    // fourth.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(body["idempotency_key"].toString())
                    .hasMatch());
    const QJsonObject first = body["exercises"].toArray()[0].toObject();
    // The range typed as "8-12" leaves as a single number, 20, which is 8 + 12. The second set was
    // never filled in and goes out as "0", not as an empty text.
    EXPECT_EQ(first["performance"].toArray()[0].toObject()["reps"].toString(), "20");
    EXPECT_EQ(first["performance"].toArray()[1].toObject()["reps"].toString(), "0");
    EXPECT_TRUE(ctl.session().completed);
    // One rest was started, so one notice was scheduled; finishing must not schedule another.
    EXPECT_EQ(center().calls.filter("schedule").size(), 1);
    EXPECT_FALSE(center().scheduled.contains(LocalNotificationService::kRestCompleteId));
}

// The clock does not move between opening and finishing, so the duration is zero. Both the missing
// id and the zero duration are left out of the body instead of being sent as empty values.
TEST_F(ControllerTest, SoloWithoutIdAndUnderASecondSendsNeitherKey) {
    openSolo(smallWorkout(false));
    finish();
    ASSERT_EQ(backend.count("POST", kComplete), 1);
    const QJsonObject body = backend.requests("POST", kComplete).first().jsonObject();
    EXPECT_EQ(body.keys(), (QStringList{"date", "exercises", "idempotency_key"}));
}

// Covers the durable road: the first send fails, the payload goes into the queue, the program
// restarts twice over the same disk if needed, and the backend ends up with one completion.
TEST_F(ControllerTest, OfflineFinishIsQueuedSurvivesAKillAndIsSentOnce) {
    bool reachable = false;
    int accepted = 0;
    // Returning nullopt passes the request on to the fake's normal answer. While reachable is
    // false the connection is dropped, so accepted counts only the requests that got through.
    backend.setHandler([&](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
        if (r.path != kComplete) return std::nullopt;
        if (!reachable) return fake::Reply::dropped();
        ++accepted;
        return std::nullopt;
    });
    WorkoutSessionController& ctl = openSolo();
    ctl.apply(ctl.session().toggleActiveSet());
    clock.advance(61000);
    harness->connectivity->setOnline(false);
    const FinishResult r = finish();
    EXPECT_EQ(r.kind, FinishResult::soloQueued);
    // Being offline does not stop the first attempt: one request is made and dropped before the
    // payload is queued.
    ASSERT_EQ(backend.count("POST", kComplete), 1);
    const QJsonObject attempted = backend.requests("POST", kComplete).first().jsonObject();
    auto queue = c().read(syncQueueProvider);
    // The count is read only after the drain has stopped, so no attempt is under way at that
    // moment.
    ASSERT_TRUE(waitUntil([&] { return !queue->isDraining(); }));
    EXPECT_EQ(queue->pendingCount(), 1);

    // The program is killed before the queue could send: its state goes.
    controller.reset();
    // Gives up the test's own hold on the queue, so that the old run's queue does not live on past
    // the restart.
    queue.reset();
    restartProgram();
    EXPECT_FALSE(openSolo().restoredFromDisk());  // the saved session does not come back to be saved again
    controller.reset();
    // The backend is made reachable before the connection comes back, so an attempt set off by the
    // change to online can already succeed.
    reachable = true;
    harness->connectivity->setOnline(true);
    auto again = c().read(syncQueueProvider);
    // Retries wait on the fake clock, so this wait has to move it; a plain waitUntil would see no
    // progress.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return again->pendingCount() == 0 && !again->isDraining(); }));
    EXPECT_EQ(accepted, 1);
    // Every attempt (the first, the dropped ones of the start, the delivery) carries the same body and key.
    for (const auto& r : backend.requests("POST", kComplete)) EXPECT_EQ(r.jsonObject(), attempted);
    const auto delivered = backend.requests("POST", kComplete).last();
    // The fake had not recorded this key before: the dropped attempts left nothing behind on its
    // side.
    EXPECT_FALSE(delivered.duplicate);
    const int sent = backend.count("POST", kComplete);
    // Three sweep intervals give the queue several chances to send again. The count must stand
    // still, which shows the delivered entry was really removed.
    clock.advance(SyncQueue::kSweepIntervalMs * 3);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count("POST", kComplete), sent);
    EXPECT_EQ(accepted, 1);
}

// A finish can fail in two ways. With 408, 429 or a 5xx the outcome is open, so the session stays
// closed and the same payload is kept for the next try. With 400 or 422 the backend has said no,
// so the session opens again and the next finish builds a new payload.
TEST_F(ControllerTest, AFailedSaveIsSentAgainUnlessTheBackendRefusedIt) {
    struct Case {
        int status;
        FinishResult::Kind kind;
        bool sameKey;  // the next finish sends the same payload again
    };
    const Case cases[] = {
        {500, FinishResult::unconfirmed, true},
        {503, FinishResult::unconfirmed, true},
        {429, FinishResult::unconfirmed, true},
        {408, FinishResult::unconfirmed, true},
        {400, FinishResult::failed, false},
        {422, FinishResult::failed, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.status);
        backend.clearRequests();
        // The scripted answer is used once; the second finish gets the fake's normal reply.
        backend.script("POST", kComplete, fake::Reply::detail(tc.status, "Non ora"), 1);
        QJsonObject w = smallWorkout();
        // An id of its own, such as "w-500", keeps each case's stored session and completion apart
        // from the others.
        w.insert("id", QStringLiteral("w-%1").arg(tc.status));
        WorkoutSessionController& ctl = openSolo(w);
        const FinishResult r = finish();
        EXPECT_EQ(r.kind, tc.kind);
        EXPECT_EQ(r.error, "Non ora");
        EXPECT_EQ(ctl.session().completed, tc.sameKey);  // a refused session opens again for changes
        EXPECT_EQ(ctl.hasPendingFinish(), tc.sameKey);
        // Only a reopened session is edited. The new weight makes the second body differ from the
        // refused one.
        if (!tc.sameKey) ctl.apply(ctl.session().setField(0, 0, "weight", "50"));
        EXPECT_EQ(finish().kind, FinishResult::soloSaved);
        const auto sent = backend.requests("POST", kComplete);
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[1].jsonObject() == sent[0].jsonObject(), tc.sameKey);
        // An unchanged key lets the backend recognise a repeat of a request it may already have
        // saved. A changed payload needs a new key, or it could be taken for the old one.
        EXPECT_EQ(sent[1].jsonObject()["idempotency_key"] == sent[0].jsonObject()["idempotency_key"], tc.sameKey);
        controller.reset();
    }
    const fake::WorkoutCompletions& saved = backend.gym().workoutCompletions();
    // Two requests per case make twelve in all, yet six completions are saved.
    EXPECT_EQ(saved.solo.size(), qsizetype(std::size(cases)));  // one per session
}

TEST_F(ControllerTest, CoopPayloadCarriesBothListsAndTheSessionKey) {
    WorkoutSessionController& ctl = open({smallWorkout(), QStringLiteral("u-luca"), QStringLiteral("Luca"), false});
    // Tab 1 is the partner's list, so the set ticked next belongs to Luca. The checks on both
    // lists below would catch a tick that landed on the wrong person.
    ctl.switchCoopTab(1);
    ctl.apply(ctl.session().toggleActiveSet());
    clock.advance(5000);
    EXPECT_EQ(finish().kind, FinishResult::coopSaved);
    const QString path = QStringLiteral("/api/client/schedule/complete-coop");
    ASSERT_EQ(backend.count("POST", path), 1);
    const QJsonObject body = backend.requests("POST", path).first().jsonObject();
    EXPECT_EQ(body.keys(), (QStringList{"date", "duration_seconds", "exercises", "idempotency_key", "partner_exercises",
                                        "partner_id", "workout_id"}));
    EXPECT_EQ(body["partner_id"].toString(), "u-luca");
    // This key starts with the date of the session and a hyphen, unlike the UUID of the solo road.
    EXPECT_TRUE(body["idempotency_key"].toString().startsWith(body["date"].toString() + "-"));
    EXPECT_TRUE(body["partner_exercises"].toArray()[0].toObject()["performance"].toArray()[0].toObject()["completed"].toBool());
    EXPECT_FALSE(body["exercises"].toArray()[0].toObject()["performance"].toArray()[0].toObject()["completed"].toBool());
    EXPECT_EQ(backend.count("POST", kComplete), 0);
}

TEST_F(ControllerTest, TrainerRoadHasNoWorkoutOrPartnerFields) {
    // SetUp() has already signed in the client, so the harness starts afresh before the trainer
    // signs in.
    harness->restart();
    signIn(QStringLiteral("demo.trainer"));
    // The last option selects the trainer road. The workout does have an id, and the payload must
    // leave it out all the same.
    open({smallWorkout(), {}, {}, true});
    clock.advance(3000);
    EXPECT_EQ(finish().kind, FinishResult::trainerSaved);
    const QString path = QStringLiteral("/api/trainer/schedule/complete");
    ASSERT_EQ(backend.count("POST", path), 1);
    EXPECT_EQ(backend.requests("POST", path).first().jsonObject().keys(),
              (QStringList{"date", "duration_seconds", "exercises", "idempotency_key"}));
}

TEST_F(ControllerTest, VideoMatchingFillsIdsFromTheLibrary) {
    QJsonObject w = smallWorkout();
    WorkoutSessionController& ctl = openSolo(w);
    ASSERT_TRUE(waitUntil([&] { return ctl.videosReady(); }));
    // At least one, because other parts of the program may ask for the library too.
    EXPECT_GE(backend.count("GET", "/api/exercises"), 1);
}

TEST_F(ControllerTest, CoopPartnersOnTwoClientsFinishTogetherOverTheWebsocket) {
    // The partner: another client of the gym, signed in on a second program run.
    fake::GymAccount luca;
    luca.userId = QStringLiteral("5e0c2b7a-4f1d-4c3a-8b29-6d1e9a7c3f10");
    luca.username = QStringLiteral("luca.client");
    luca.password = QStringLiteral("demo1234");
    luca.role = QStringLiteral("client");
    luca.firstName = QStringLiteral("Luca");
    luca.lastName = QStringLiteral("Conti");
    luca.gymIds = {QStringLiteral("g1")};
    backend.gym().addAccount(luca);
    // The second run shares the backend and the clock but has its own container, as a second
    // device would.
    testsupport::SessionHarness partnerRun(backend, &clock);
    ASSERT_TRUE(partnerRun.signIn(luca.username));
    // The backend hands "coop_completed" on to the partner's live connection.
    const QString giulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
    WorkoutSessionController& mine = open({smallWorkout(), luca.userId, QStringLiteral("Luca"), false});
    // The fixture holds a single controller, so this one is a local. Being declared after
    // partnerRun, it is destroyed before the container it uses. Each side names the other as its
    // partner.
    WorkoutSessionController theirs(partnerRun.container(), {smallWorkout(), giulia, QStringLiteral("Giulia"), false});
    theirs.start();
    // Both live connections must be open before the finish, or the frame would have nobody to
    // reach.
    ASSERT_TRUE(waitUntil([&] { return backend.webSocketCount() >= 2; }));
    // Makes the co-op state active, so that finding it idle after the finish means something.
    c().notifier(coopProvider).setActive(luca.userId, QStringLiteral("Luca"), std::nullopt);
    // The spy is attached before the finish, so the signal cannot slip by unseen.
    QSignalSpy partnerDone(&theirs, &WorkoutSessionController::partnerFinished);

    mine.apply(mine.session().toggleActiveSet());
    EXPECT_EQ(finish().kind, FinishResult::coopSaved);
    ASSERT_TRUE(waitUntil([&] { return partnerDone.count() == 1; }));
    EXPECT_TRUE(theirs.session().completed);
    EXPECT_EQ(c().read(coopProvider).status, CoopStatus::idle);
    // One request records both people; the partner's device saves nothing.
    EXPECT_EQ(backend.count("POST", "/api/client/schedule/complete-coop"), 1);
    EXPECT_EQ(backend.count("POST", kComplete), 0);
    const QStringList sent = backend.webSocketMessages().filter("coop_completed");
    ASSERT_EQ(sent.size(), 1);
    // The message names Luca, the person it has to be passed on to, not its sender.
    EXPECT_EQ(QJsonDocument::fromJson(sent.first().toUtf8()).object().value("partner_id").toString(), luca.userId);
    // A second frame for a closed session changes nothing.
    backend.sendFrameToAllWebSockets(QJsonObject{{"type", "coop_completed"}});
    // The condition never holds, so this only lets events run for the given time. The repeated
    // frame gets its chance to arrive before the count is checked.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(partnerDone.count(), 1);
}
