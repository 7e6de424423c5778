// Finishing a session on each road (trainer, solo, co-op) when the line or
// the program fails: the program stopped while the completion is out and
// started again over the same disk, "Riprova" after a time-out whose request
// did arrive, and a refusal of the backend. The backend must end with the
// session saved exactly once, with the payload of the finish.

#include "screens/client/workout/workout_view.h"

#include "core/provider_container.h"
#include "services/api_client.h"
#include "support/fake_gym.h"
#include "support/fake_workout_session_data.h"
#include "support/program_theme.h"
#include "support/provider_run_test.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/workout/workout_complete_page.h"
#include "../widgets/recording_sounds.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace workout_finish_test {

enum class Road { trainer, solo, coop };

struct RoadCase {
    Road road;
    const char* name;
    const char* user;
    const char* path;
};

const RoadCase kRoads[] = {
    {Road::trainer, "Trainer", "demo.trainer", "/api/trainer/schedule/complete"},
    {Road::solo, "Solo", "demo.client", "/api/client/schedule/complete"},
    {Road::coop, "Coop", "demo.client", "/api/client/schedule/complete-coop"},
};

class FinishTest : public testsupport::ProviderRunTest, public ::testing::WithParamInterface<RoadCase> {
protected:
    void SetUp() override {
        ProviderRunTest::SetUp();
        AppAnim::setEnabled(false);
        AppSounds::setBackend(&sounds);
        ASSERT_TRUE(harness->signIn(QString::fromLatin1(GetParam().user)));
    }
    void TearDown() override {
        backend.setAnswersHeld(false);
        stopPage();
        AppSounds::setBackend(nullptr);
        AppAnim::setEnabled(true);
        ProviderRunTest::TearDown();
    }
    QString path() const { return QString::fromLatin1(GetParam().path); }
    static QJsonObject workout(const QString& id) {
        return {{"id", id},
                {"title", "Breve"},
                {"exercises", QJsonArray{QJsonObject{{"name", "Panca piana"}, {"sets", 1}, {"reps", "8-12"}, {"rest", 0}}}}};
    }
    WorkoutView& open(const QString& id) {
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        auto* box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        WorkoutSessionOptions options;
        options.workout = workout(id);
        options.isTrainer = GetParam().road == Road::trainer;
        if (GetParam().road == Road::coop) {
            options.partnerId = QStringLiteral("u-luca");
            options.partnerName = QStringLiteral("Luca");
        }
        view = new WorkoutView(c(), options, window.get());
        box->addWidget(view);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        settle();
        return *view;
    }
    // The page goes with everything on it (the program ends or the user left).
    void stopPage() {
        window.reset();
        view = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The program ends with the completion out. Its page goes; its request
    // then ends unanswered (the old run's receive time-out), after which that
    // run can no longer do anything: what is left is the disk, as after a kill.
    void stopProgramWithTheRequestOut() {
        testsupport::LogCapture logs;
        stopPage();
        const QString ended = QStringLiteral("POST ") + path() + QStringLiteral(" status=null type=receiveTimeout");
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return !logs.linesContaining(ended).isEmpty(); }, 1000));
        restartProgram();
    }
    // Lets the program go quiet: queued calls, replies and background work done.
    void settle() { ASSERT_TRUE(testsupport::waitUntilQuiet()); }
    // The only set, typed and ticked, then the page's finish.
    void trainAndFinish(WorkoutView& v) {
        v.controller().apply(v.controller().session().setField(0, 0, "weight", "60"));
        v.mainAction();
        settle();
        ASSERT_EQ(v.mainActionLabel(), "Allenamento completato");
        clock.advance(95000);
        v.mainAction();
    }
    const QList<QJsonObject>& saved() {
        const fake::WorkoutCompletions& all = backend.gym().workoutCompletions();
        switch (GetParam().road) {
        case Road::trainer: return all.trainer;
        case Road::coop: return all.coop;
        case Road::solo: break;
        }
        return all.solo;
    }
    template <typename T>
    T* shown(const QString& name = QString()) {
        if (!window) return nullptr;
        for (T* w : window->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The page of a confirmed save: the completion page, or the co-op dialog.
    bool confirmedOnPage() {
        return GetParam().road == Road::coop ? shown<QWidget>(QStringLiteral("CoopContinue")) != nullptr
                                             : shown<WorkoutCompletePage>() != nullptr;
    }
    QString toastText() {
        QWidget* toast = currentAppToast();
        auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("appToastMessage")) : nullptr;
        return label ? label->text() : QString();
    }
    QString bannerStatus() {
        auto* status = shown<QLabel>(QStringLiteral("ClosedStatus"));
        return status ? status->text() : QString();
    }

    testsupport::RecordingSoundBackend sounds;
    std::unique_ptr<QWidget> window;
    WorkoutView* view = nullptr;
};

std::string roadName(const ::testing::TestParamInfo<RoadCase>& info) { return info.param.name; }

}  // namespace workout_finish_test

using workout_finish_test::FinishTest;

TEST_P(FinishTest, AProgramStoppedWhileTheCompletionIsOutSavesItOnceAfterTheRestart) {
    struct Loss {
        const char* name;
        bool arrived;  // the backend saved before the program stopped (its answer was held)
    };
    const Loss losses[] = {{"the answer is held", true}, {"the request is lost", false}};
    int run = 0;
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.name);
        const QString id = QStringLiteral("w-stop-%1").arg(++run);
        const qsizetype savedBefore = saved().size();
        backend.clearRequests();
        if (loss.arrived)
            backend.setAnswersHeld(true, path());
        else
            backend.script("POST", path(), fake::Reply::silent(), 1);
        trainAndFinish(open(id));
        ASSERT_TRUE(backend.waitForRequests("POST", path()));
        const QJsonObject sent = backend.requests("POST", path()).first().jsonObject();
        EXPECT_EQ(saved().size(), savedBefore + (loss.arrived ? 1 : 0));

        // The program ends with the request out and starts again over the same disk.
        stopProgramWithTheRequestOut();
        backend.setAnswersHeld(false);
        backend.releaseHeld();
        WorkoutView& again = open(id);
        EXPECT_TRUE(again.controller().session().completed);  // closed while its finish is unconfirmed
        ASSERT_TRUE(waitUntil([&] { return confirmedOnPage(); }));
        const auto requests = backend.requests("POST", path());
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[1].jsonObject(), sent);  // the same payload and key
        EXPECT_EQ(requests[1].duplicate, loss.arrived);
        ASSERT_EQ(saved().size(), savedBefore + 1);
        EXPECT_EQ(saved().last(), sent);
        EXPECT_EQ(saved().last()["exercises"].toArray()[0].toObject()["performance"].toArray()[0].toObject()["weight"],
                  "60");

        // Confirmed: the disk copy is gone, the next opening is a new session.
        stopPage();
        restartProgram();
        WorkoutView& fresh = open(id);
        EXPECT_FALSE(fresh.controller().session().completed);
        EXPECT_FALSE(fresh.controller().restoredFromDisk());
        EXPECT_EQ(backend.count("POST", path()), 2);
        stopPage();
    }
}

TEST_P(FinishTest, RetryAfterATimeOutWhoseRequestArrivedSavesNothingTwice) {
    const testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());
    backend.setAnswersHeld(true, path());  // the backend saves at once; its answer waits
    WorkoutView& v = open(QStringLiteral("w-retry"));
    trainAndFinish(v);
    ASSERT_TRUE(backend.waitForRequests("POST", path()));
    EXPECT_EQ(bannerStatus(), "Salvataggio in corso…");
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("FinishRetry")), nullptr);
    const qint64 startedWaiting = clock.nowMs();
    // The answer does not come within the receive time-out (12 s of the program's clock).
    ASSERT_TRUE(testsupport::waitUntilAdvancing(
        clock, [&] { return toastText().startsWith("Errore nel completamento: "); }, 1000));
    EXPECT_GE(clock.nowMs() - startedWaiting, ApiClient::kReceiveTimeoutMs);
    // Saved on the backend, unknown here: the session stays closed with its payload.
    EXPECT_EQ(saved().size(), 1);
    EXPECT_TRUE(v.controller().session().completed);
    EXPECT_EQ(v.mainActionLabel(), QString());
    EXPECT_EQ(bannerStatus(), "Non ancora salvato: il server non ha confermato");
    if (testsupport::ProgramTheme::picturesWanted()) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        QDir().mkpath(dir);
        settle();
        EXPECT_TRUE(window->grab().save(
            QStringLiteral("%1/workout-unconfirmed-%2.png").arg(dir, QString::fromLatin1(GetParam().name).toLower())));
    }

    backend.setAnswersHeld(false);
    backend.releaseHeld();
    auto* retry = shown<AppActionButton>(QStringLiteral("FinishRetry"));
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton, Qt::NoModifier, retry->rect().center());
    ASSERT_TRUE(waitUntil([&] { return confirmedOnPage(); }));
    const auto requests = backend.requests("POST", path());
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].jsonObject(), requests[0].jsonObject());
    EXPECT_TRUE(requests[1].duplicate);
    ASSERT_EQ(saved().size(), 1);
    EXPECT_EQ(saved().first(), requests[0].jsonObject());
    EXPECT_EQ(saved().first()["idempotency_key"], requests[0].jsonObject()["idempotency_key"]);
}

TEST_P(FinishTest, ARefusalShowsItsDetailAndTheSessionIsKeptUntilTheUserLeaves) {
    backend.script("POST", path(), fake::Reply::detail(400, "Data fuori dal piano"), 1);
    WorkoutView& v = open(QStringLiteral("w-refused"));
    trainAndFinish(v);
    ASSERT_TRUE(waitUntil([&] { return toastText() == "Errore nel completamento: Data fuori dal piano"; }));
    EXPECT_FALSE(v.controller().session().completed);  // open again for changes
    EXPECT_EQ(v.mainActionLabel(), "Allenamento completato");
    EXPECT_TRUE(saved().isEmpty());

    // Still on the page: a restart brings the session back as it was, open.
    stopPage();
    restartProgram();
    WorkoutView& again = open(QStringLiteral("w-refused"));
    EXPECT_TRUE(again.controller().restoredFromDisk());
    EXPECT_FALSE(again.controller().session().completed);
    EXPECT_FALSE(again.controller().hasPendingFinish());
    EXPECT_TRUE(again.controller().session().exercises[0].sets[0].completed());
    settle();
    EXPECT_EQ(backend.count("POST", path()), 1);  // nothing is sent by itself

    // The user leaves without saving: the copy goes.
    auto leaving = again.confirmExit();
    settle();
    AppActionButton* exit = nullptr;
    for (auto* b : window->findChildren<AppActionButton*>(QStringLiteral("ExitChoice")))
        if (b->isVisible() && b->label() == "Esci") exit = b;
    ASSERT_NE(exit, nullptr);
    QTest::mouseClick(exit, Qt::LeftButton, Qt::NoModifier, exit->rect().center());
    ASSERT_TRUE(waitUntil([&] { return leaving.isReady(); }));
    stopPage();
    restartProgram();
    EXPECT_FALSE(open(QStringLiteral("w-refused")).controller().restoredFromDisk());
    EXPECT_TRUE(saved().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Roads, FinishTest, ::testing::ValuesIn(workout_finish_test::kRoads),
                         workout_finish_test::roadName);
