// The whole program with the demo client: today's workout from the home
// bundle opens the player (as the home's start button does), the client
// ticks sets, finishes and lands on the completion page, whose button
// leads back home. Screenshots of the program when MOVARA_SCREENSHOT_DIR
// names a folder.

#include "gym_app.h"

#include "config/app_theme.h"
#include "core/async_value.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "models/client_profile.h"
#include "providers/client_data_providers.h"
#include "screens/client/workout/workout_screen.h"
#include "screens/client/workout/workout_view.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/app_button.h"
#include "widgets/workout/workout_complete_page.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

// The fixture owns one GymApp at a time, built on the container of the base fixture's session. The
// test runs the whole path once per window size within the same session and backend, so sign-in
// state and recorded requests carry over from the first pass to the second.
class WorkoutFlowTest : public testsupport::SessionTest {
protected:
    // The app was built on the session's container, so it has to go before the base class takes
    // the session down.
    void TearDown() override {
        app.reset();
        SessionTest::TearDown();
    }
    // Does nothing unless the variable is set, so an ordinary run writes no files. The folder is
    // created when missing, and pending events run first so that the grab shows the current
    // layout. A failed save is reported without stopping the test.
    void keepScreenshot(const QString& name) {
        const QString dir = qEnvironmentVariable("MOVARA_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        EXPECT_TRUE(app->grab().save(dir + QLatin1Char('/') + name));
    }
    std::unique_ptr<GymApp> app;
};

TEST_F(WorkoutFlowTest, TheDemoClientTrainsTodaysWorkoutAndSeesTheCompletionPage) {
    testsupport::ProgramTheme theme;  // as the program's start-up does
    for (const QSize size : {QSize(1440, 900), QSize(1000, 700)}) {
        SCOPED_TRACE(size.width());
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(size);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        // Only the first pass signs in; the second finds the session still authenticated.
        if (session->state().status != AuthStatus::authenticated) { ASSERT_TRUE(session->signIn(QStringLiteral("demo.client"))); }
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router() && app->router()->location() == "/home"; }));
        auto& c = session->container();
        c.watch(clientDataProvider, app.get(), [](const core::AsyncValue<ClientProfile>&) {});
        ASSERT_TRUE(testsupport::waitUntil([&] { return c.read(clientDataProvider).hasValue(); }));
        const auto today = c.read(clientDataProvider).value().todaysWorkout;
        // The value is dereferenced when the session opens, so a day without a workout has to stop
        // the test here.
        ASSERT_TRUE(today);

        // The home's start of today's workout.
        ASSERT_TRUE(openWorkoutSession(app->router(), *today));
        WorkoutView* view = nullptr;
        // findChildren also returns hidden views, hence the visibility check.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (WorkoutView* v : app->findChildren<WorkoutView*>())
                if (v->isVisible()) view = v;
            return view != nullptr;
        }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return view->controller().videosReady(); }));
        QCoreApplication::processEvents();
        keepScreenshot(QStringLiteral("workout-program-%1x%2.png").arg(size.width()).arg(size.height()));
        EXPECT_EQ(view->mainActionLabel(), "Completa serie 1");
        view->act(view->controller().session().setField(0, 0, "weight", "40"));
        view->mainAction();
        // Ticking the set starts its rest. Only the end of the label is compared, because the
        // start holds the running countdown.
        EXPECT_TRUE(view->mainActionLabel().endsWith("s  ·  Salta riposo"));
        clock.advance(2000);
        keepScreenshot(QStringLiteral("workout-program-rest-%1x%2.png").arg(size.width()).arg(size.height()));

        // Every set of the session, then the finish.
        auto& s = view->controller().session();
        for (int i = 0; i < s.exercises.size(); ++i)
            for (int j = 0; j < s.exercises[i].sets.size(); ++j)
                if (!s.exercises[i].sets[j].completed()) s.exercises[i].sets[j].setCompleted(true);
        // The rest begun by the first set is only two seconds old, so it is skipped before the
        // finish label is expected.
        view->act(s.switchExercise(int(s.exercises.size()) - 1));
        view->controller().skipRest();
        QCoreApplication::processEvents();
        EXPECT_EQ(view->mainActionLabel(), "Allenamento completato");
        // With the two seconds from before, this makes about 63 s, which the page shows as "1
        // min".
        clock.advance(61 * 1000);
        view->mainAction();
        WorkoutCompletePage* page = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            page = app->findChild<WorkoutCompletePage*>();
            return page && page->isVisible();
        }));
        EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("CompleteDuration"))->text().trimmed(), "1 min");
        keepScreenshot(QStringLiteral("workout-program-complete-%1x%2.png").arg(size.width()).arg(size.height()));
        // The backend keeps the requests of both passes: one after the 1440 pass, two after the
        // 1000 pass. That is also why the body is taken from the last request.
        ASSERT_EQ(backend.count("POST", "/api/client/schedule/complete"), size.width() == 1440 ? 1 : 2);
        const QJsonObject body = backend.requests("POST", "/api/client/schedule/complete").last().jsonObject();
        EXPECT_EQ(body["workout_id"].toString(), "w-push");
        EXPECT_EQ(body["exercises"].toArray().size(), s.exercises.size());
        page->continueNow();
        ASSERT_TRUE(testsupport::waitUntil([&] { return app->router()->location() == "/home"; }))
            << app->router()->location().toStdString();
        app.reset();
        // Objects released with deleteLater() go now, so none is left over in the next pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
