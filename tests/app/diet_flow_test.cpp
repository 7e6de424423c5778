// The diet tab in the whole program with the demo client, in the dark and
// the light look: "Dieta" from the sidebar, lunch ticked again, another
// alternative, "Tutti i piani", a saved plan activated, tomorrow's shopping
// list copied, then the hero card of a narrower window. With
// MOVARA_SCREENSHOT_DIR set each step is kept as a picture
// (scripts/screenshot-diet).

#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "gym_app.h"
#include "screens/client/home/client_desktop_shell.h"
#include "screens/client/diet/diet_desktop_cards.h"
#include "screens/client/diet/diet_desktop_view.h"
#include "screens/client/diet/diet_screen.h"
#include "support/fake_gym.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/diet/diet_goal_card.h"
#include "widgets/diet/diet_meal_detail.h"
#include "widgets/diet/diet_timeline.h"
#include "widgets/diet/saved_diets_sheet.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/shell/sidebar_kit.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollArea>

#include <QTest>

namespace {

using testsupport::waitUntil;

// The limit handed to the polling waits in this test. A step whose condition never comes true
// fails at its own ASSERT instead of hanging the run.
constexpr int kWait = 20000;

// Joins a signed-in session over a fake backend and a virtual clock with helpers that press real
// widgets in a real window. The fixture owns the window, and the test builds a new one for each
// look while the session and the backend stay the same.
class DietFlowTest : public testsupport::SessionTest, public testsupport::WindowDriving {
protected:
    // Looked up on each call, so the helpers follow the window of the current pass. It is null
    // between a reset and the next GymApp.
    QWidget* driven() const override { return app.get(); }
    // The window is built on the session's container, so it has to go before the base class takes
    // the session down. The light flag is shared by the process: it is put back here because an
    // ASSERT that fails in the light pass leaves the body early.
    void TearDown() override {
        app.reset();
        QCoreApplication::processEvents();
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    // An ASSERT that fails in here returns from keep() alone: the test is marked as failed, but
    // its body goes on with the next step.
    void keep(const QString& name) {
        ASSERT_TRUE(testsupport::waitUntilQuiet());  // the last repaint's events
        testsupport::keepScreenshot(app.get(), name);
    }
    // Hidden diet pages may be among the children too, hence the visibility check. Null means that
    // none is shown yet, so callers ask again inside a wait.
    DietScreen* dietPage() const {
        for (DietScreen* p : app->findChildren<DietScreen*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    std::unique_ptr<GymApp> app;
};

TEST_F(DietFlowTest, TheDemoClientFollowsItsDayFromTheDietTabInBothLooks) {
    // Noon of a Thursday, for the backend's demo week too.
    const QDate thursday(2026, 1, 1);
    // The jump is a difference, not a date: noon of the day in milliseconds less the clock's
    // present reading. With the clock 5000 ms short of noon it jumps by 5000.
    clock.jumpWallClock(QDateTime(thursday, QTime(12, 0)).toMSecsSinceEpoch() - clock.nowMs());
    backend.gym().setToday(thursday);
    // Stored before a window exists, so the tour already counts as dismissed when the program
    // starts.
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());

    // The light pass starts from what the dark one left in the backend. The expected request count
    // and the plan to activate therefore depend on the look.
    for (const bool light : {false, true}) {
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        SCOPED_TRACE(look.toStdString());
        ClientColors::setLight(light);
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1440, 900);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        // Start-up needs the virtual clock to move, so this wait advances it. The router is
        // checked first because it may still be null.
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router() && app->router()->location() == QStringLiteral("/home"); }));

        // "Dieta" from the sidebar.
        ASSERT_TRUE(clickWhenShown(QStringLiteral("clientSidebarTab1")));
        ASSERT_TRUE(waitUntil([&] { return app->router()->location() == QStringLiteral("/diet"); }, kWait));
        DietScreen* page = nullptr;
        // The page can be visible before its data is in. Waiting for the day, the plan rows and a
        // total above zero keeps the baseline below from being read too early.
        ASSERT_TRUE(waitUntil([&] {
            page = dietPage();
            return page && page->desktopView() && !page->desktopView()->dayEmpty() &&
                   !page->desktopView()->plansCard()->rows().isEmpty() && page->desktopView()->totals().kcal > 0;
        }, kWait));
        DietDesktopView* view = page->desktopView();
        // The total with lunch counted, to which the ticks below are compared.
        const int before = view->totals().kcal;
        keep(QStringLiteral("diet-1440x900-") + look);

        // Lunch, eaten: unticked, then ticked again.
        click(view->timeline()->row(QStringLiteral("pranzo")));
        ASSERT_EQ(view->selectedSlotKey(), QStringLiteral("pranzo"));
        ASSERT_TRUE(view->mealCard()->eatenToggle()->isEaten());
        click(view->mealCard()->eatenToggle());
        // Two conditions: the toggle has turned, and no tick is still pending. The second click
        // then starts from a settled state.
        ASSERT_TRUE(waitUntil([&] { return view->pendingTicks().isEmpty() && !view->mealCard()->eatenToggle()->isEaten(); }, kWait));
        // Lunch is worth 680 kcal in the demo plan, so a total of 1500 would have to fall to 820.
        ASSERT_TRUE(waitUntil([&] { return view->totals().kcal == before - 680; }, kWait));
        click(view->mealCard()->eatenToggle());
        ASSERT_TRUE(waitUntil([&] { return view->pendingTicks().isEmpty() && view->mealCard()->eatenToggle()->isEaten(); }, kWait));
        // The total must come back exactly. Ticking lunch again also matters for the light pass,
        // which asserts that lunch is eaten before it touches the toggle.
        ASSERT_TRUE(waitUntil([&] { return view->totals().kcal == before; }, kWait));
        keep(QStringLiteral("diet-1440x900-") + look + QStringLiteral("-lunch"));

        // Dinner's second alternative.
        click(view->timeline()->row(QStringLiteral("cena")));
        // Guards the at(1) below, which needs a second pill to exist.
        ASSERT_GE(view->mealCard()->pills().size(), 2);
        click(view->mealCard()->pills().at(1));
        // Requests add up over both passes, since nothing clears them in between: one PUT after
        // the dark look, two after the light one.
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), QStringLiteral("/api/client/diet/chosen-alternative"), light ? 2 : 1, kWait));
        ASSERT_TRUE(waitUntil([&] { return view->slot(QStringLiteral("cena"))->chosenAlternative == 1; }, kWait));
        keep(QStringLiteral("diet-1440x900-") + look + QStringLiteral("-alternative"));

        // "Tutti i piani": the three saved plans, then closed.
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietAllPlans")));
        ASSERT_TRUE(waitUntil([&] {
            SavedDietsList* list = nullptr;
            for (SavedDietsList* l : app->findChildren<SavedDietsList*>())
                if (l->isVisible()) list = l;
            return list && !list->isLoading() && list->shownPlans().size() == 3;
        }, kWait));
        keep(QStringLiteral("diet-1440x900-") + look + QStringLiteral("-plans"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("savedDietsClose")));
        // Waits until the list objects are destroyed, not just hidden, so the sheet is out of the
        // way before a plan row is pressed.
        ASSERT_TRUE(waitUntil([&] { return app->findChildren<SavedDietsList*>().isEmpty(); }, kWait));

        // Another saved plan, after the confirmation.
        const QString other = light ? QStringLiteral("sd-1") : QStringLiteral("sd-2");
        // Dark activates sd-2 and light sd-1, so the second pass switches away from the plan the
        // first one left active.
        ASSERT_TRUE(clickWhenShown(QStringLiteral("diet-plan-row-") + other));
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("appDialogConfirm")) != nullptr; }, kWait));
        keep(QStringLiteral("diet-1440x900-") + look + QStringLiteral("-activate"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("appDialogConfirm")));
        ASSERT_TRUE(waitUntil([&] { return view->activePlanId() == std::optional<QString>(other); }, kWait));

        // Tomorrow's shopping list, copied.
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietShoppingButton")));
        QLabel* list = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (list = shown<QLabel>(QStringLiteral("diet-shopping-text"))) != nullptr; }, kWait));
        const QString text = list->property("plainText").toString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Colazione:")));
        keep(QStringLiteral("diet-1440x900-") + look + QStringLiteral("-shopping"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietShoppingCopy")));
        // The clipboard was emptied before the list was opened, so a match can't be the text
        // copied in the dark pass.
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::clipboard()->text() == text; }, kWait));

        // A narrower window: the hero card.
        app->resize(1000, 760);
        // The page is looked up again and must report the mobile state. The desktop view pointer
        // from above is not used after the resize.
        ASSERT_TRUE(waitUntil([&] {
            DietScreen* p = dietPage();
            return p && p->shownState() == QStringLiteral("mobile") && shown(QStringLiteral("dietHeroGoal"));
        }, kWait));
        keep(QStringLiteral("diet-1000x760-") + look);
        // Ends this pass's window before the next is made. Assigning a new GymApp over the old one
        // would build the second while the first still lived on the same container.
        app.reset();
        QCoreApplication::processEvents();
    }
}

}  // namespace
