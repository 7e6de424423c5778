// The trainer library's mobile tabs inside the running program: pulling the
// tabs past the first one leaves for the dashboard branch, past the last one
// for the community branch, through the route table's own wiring.

#include "gym_app.h"

#include "core/router.h"
#include "screens/trainer/trainer_workouts_screen.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "widgets/home_pager.h"

#include <QTest>

namespace {

class TrainerSwipeOutTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1000, 700);
        app->show();
        // Mouse events are sent to this window later, so it must be exposed first. A failure here
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    }
    void TearDown() override {
        app.reset();
        // Events still queued after the app is gone are handled before the session is torn down.
        QCoreApplication::processEvents();
        SessionTest::TearDown();
    }
    core::Router* router() { return app->router(); }
    // Waits on the fixture's clock for an exact match, so "/trainer/workouts" does not pass for
    // "/trainer". A false result means the wait ran out.
    bool at(const QString& location) {
        return testsupport::waitUntilAdvancing(clock, [&] { return router() && router()->location() == location; });
    }
    // Several library screens may exist under the app, so only a visible one with a mobile pager
    // counts. Returns null when none turns up in time.
    TrainerWorkoutsScreen* library() {
        TrainerWorkoutsScreen* shown = nullptr;
        testsupport::waitUntilAdvancing(clock, [&] {
            for (auto* s : app->findChildren<TrainerWorkoutsScreen*>())
                if (s->isVisible() && s->mobilePager()) shown = s;
            return shown != nullptr;
        });
        return shown;
    }
    void pull(QWidget* w, int dx) {
        const QPoint from = w->rect().center();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        // Six even steps make the jump a drag: -150 gives -25, -50 and so on to -150. Multiplying
        // before dividing makes the last step land exactly on dx, even when dx is not a multiple
        // of six.
        for (int i = 1; i <= 6; ++i) QTest::mouseMove(w, from + QPoint(dx * i / 6, 0));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
        QCoreApplication::processEvents();
    }
    std::unique_ptr<GymApp> app;
};

TEST_F(TrainerSwipeOutTest, PullingPastTheFirstOrLastLibraryTabLeavesForTheNeighbouringBranch) {
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.trainer")));
    ASSERT_TRUE(at(QStringLiteral("/trainer")));
    struct Case {
        int tab;
        int dx;
        const char* leavesFor;
    };
    // Dragging left on tab 2 leaves for the community, dragging right on tab 0 for the dashboard.
    for (const Case& k : {Case{2, -150, "/trainer/community"}, Case{0, 150, "/trainer"}}) {
        router()->go(QStringLiteral("/trainer/workouts"));
        ASSERT_TRUE(at(QStringLiteral("/trainer/workouts")));
        // Looked up again in each round, since the round before left this route.
        TrainerWorkoutsScreen* screen = library();
        ASSERT_TRUE(screen) << "the mobile layout on a 1000 px window";
        screen->setMobileTab(k.tab);
        QCoreApplication::processEvents();
        QWidget* page = screen->mobilePager()->page(k.tab);
        // A pull inside the tabs (away from the end) stays on the page.
        pull(page, -k.dx);
        EXPECT_EQ(router()->location(), QStringLiteral("/trainer/workouts")) << k.leavesFor;
        // The inward pull may have moved to the neighbouring tab, so the end tab is chosen again
        // before the outward pull.
        screen->setMobileTab(k.tab);
        pull(page, k.dx);
        EXPECT_TRUE(at(QString::fromLatin1(k.leavesFor))) << router()->location().toStdString();
    }
}

}  // namespace
