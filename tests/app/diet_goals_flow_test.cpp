// The diet set-up in the whole program with the demo client who has none
// yet ("demo.nuovo"), in the dark and the light look: "Dieta" from the
// sidebar, "Calcola con assistente" through the onboarding wizard (the goal
// chart, the summary) and the preferences wizard, then a new weekly plan in
// the builder's card with a food from its picker; the tab then shows the
// new targets and the plan's meals. At 1000x760 the builder is a page and
// the manual targets a sheet. With MOVARA_SCREENSHOT_DIR set each step is
// kept as a picture (scripts/screenshot-diet-goals).

#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "gym_app.h"
#include "providers/client_data_providers.h"
#include "screens/client/diet/diet_desktop_view.h"
#include "screens/client/diet/diet_onboarding_wizard.h"
#include "screens/client/diet/diet_plan_food_sheet.h"
#include "screens/client/diet/diet_plan_wizard_screen.h"
#include "screens/client/diet/diet_screen.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/overlay_route.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <QTest>

namespace {

using testsupport::waitUntil;

// The limit for the waits that name one. The calls to waitShown, gone and clickWhenShown here pass
// none and use their own.
constexpr int kGoalsFlowWait = 20000;

// Adds to the session and window helpers the small moves a form needs: press the wizard's button,
// type into a named field, pick one of several alike choices. Their ASSERTs leave the helper and
// not the test, so the first failure reported is the one to read.
class DietGoalsFlowTest : public testsupport::SessionTest, public testsupport::WindowDriving {
protected:
    QWidget* driven() const override { return app.get(); }
    // The window goes first because it uses the session's container, then the shared light flag
    // returns to dark for whichever test runs next.
    void TearDown() override {
        app.reset();
        QCoreApplication::processEvents();
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    void keep(const QString& name) {
        // The order counts: moving the clock can start repaints and other work, and the wait for
        // quiet after it lets that end before the picture is taken.
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 600));  // sheets and pages settle on the program's clock
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        testsupport::keepScreenshot(app.get(), name);
    }
    DietScreen* dietPage() const {
        for (DietScreen* p : app->findChildren<DietScreen*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    // Serves both wizards, whose forward buttons share one object name. The enabled check makes a
    // step with a missing answer fail here, not later at a widget that did not appear.
    void next() {
        auto* button = waitShown<AppActionButton>(QStringLiteral("dietWizardNext"));
        ASSERT_TRUE(button && button->isShownEnabled());
        click(button);
    }
    // The keys go in at the cursor and nothing is cleared first, so the field is expected to be
    // empty.
    void type(const QString& name, const QString& text) {
        auto* field = waitShown<QLineEdit>(name);
        ASSERT_TRUE(field) << name.toStdString();
        field->setFocus();
        QTest::keyClicks(field, text);
        QCoreApplication::processEvents();
    }
    // The choices of one question share an object name and differ in a dynamic property. For
    // example, "onboardingSession" with "minutes" equal to 90 finds the 90 minute choice. The wait
    // stores the widget in w, so the click gets the one that matched.
    void choose(const QString& name, const char* property, const QVariant& value) {
        QWidget* w = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (w = shownWith(name, property, value)) != nullptr; }, kGoalsFlowWait)) << name.toStdString();
        click(w);
    }
    // Leaves the program on /diet with the page perhaps still loading, so callers wait for the
    // state they need. The look must be set before this call, because the widgets are built here.
    void openApp(int width, int height) {
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(width, height);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get(), testsupport::kWaitMs));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router() && app->router()->location() == QStringLiteral("/home"); }));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("clientSidebarTab1")));
        ASSERT_TRUE(waitUntil([&] { return app->router()->location() == QStringLiteral("/diet"); }, kGoalsFlowWait));
    }
    // A food typed by hand in the builder's picker, at 150 g.
    void addFoodByHand(const QString& name) {
        auto* picker = waitShown<PlanBuilderFoodSheet>(QStringLiteral("planBuilderFoodSheet"));
        ASSERT_TRUE(picker);
        // Switches the sheet from search to manual entry, which brings up the name field used
        // next.
        ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSheetModeLink")));
        type(QStringLiteral("foodSheetManualName"), name);
        // The kcal field is found by elimination: the first visible line edit that is neither the
        // name nor the search box. A new field placed ahead of it in the sheet would receive the
        // 140 instead.
        const QList<QLineEdit*> fields = picker->findChildren<QLineEdit*>();
        for (QLineEdit* f : fields)
            if (f->isVisible() && f->objectName() != QLatin1String("foodSheetManualName") && f->objectName() != QLatin1String("foodSheetQuery")) {
                f->setFocus();
                QTest::keyClicks(f, QStringLiteral("140"));
                break;  // the kcal per 100 g
            }
        ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSheetManualContinue")));
        // Five single steps raise the amount. The sheet is left open on purpose: the caller
        // presses "foodSheetAdd" itself and can take a picture before that.
        picker->stepGrams(1);
        picker->stepGrams(1);
        picker->stepGrams(1);
        picker->stepGrams(1);
        picker->stepGrams(1);
    }
    std::unique_ptr<GymApp> app;
};

// Each look goes through the whole set-up at the wide size, then resets the data under the open
// window and goes through the narrow variant. The kcal shown in the wizard's summary is carried
// along and compared with the stored profile and with the builder.
TEST_F(DietGoalsFlowTest, AClientSetsUpTheDietThroughBothWizardsAndBuildsAWeek) {
    const QDate thursday(2026, 3, 12);
    // The clock takes a difference, so its present reading is subtracted from noon of the chosen
    // day. The backend keeps a day of its own, which is set to the same date next.
    clock.jumpWallClock(QDateTime(thursday, QTime(12, 0)).toMSecsSinceEpoch() - clock.nowMs());
    backend.gym().setToday(thursday);
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.nuovo")));
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());

    for (const bool light : {false, true}) {
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        SCOPED_TRACE(look.toStdString());
        backend.gym().dietStore().restart();  // the set-up again, from nothing
        // The container outlives the window, so its providers still hold the last pass's profile,
        // week and saved plans. They are invalidated after the store restarts; the other way
        // round, a reload could fetch the old data again.
        session->container().invalidate(clientDataProvider);
        session->container().invalidate(weeklyMealPlanProvider);
        session->container().invalidate(savedDietsProvider);
        ClientColors::setLight(light);
        openApp(1440, 900);
        DietScreen* page = nullptr;
        // The condition also assigns page, and the null check comes first, so a poll made before
        // the page exists just counts as not yet.
        ASSERT_TRUE(waitUntil([&] { return (page = dietPage()) && page->shownState() == QStringLiteral("setup"); }, kGoalsFlowWait));
        keep(QStringLiteral("dietgoals-1440x900-") + look + QStringLiteral("-setup"));

        // The onboarding wizard in its dialog.
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietSetupGuided")));
        ASSERT_TRUE(waitShown(QStringLiteral("dietOnboardingWizard")));
        choose(QStringLiteral("onboardingSex"), "value", QStringLiteral("M"));
        // The year comes from a menu, not a text field: the click opens it and the next line picks
        // the entry.
        click(waitShown(QStringLiteral("onboardingBirthYear")));
        ASSERT_TRUE(chooseMenuEntry(QStringLiteral("1991")));
        next();
        // The weight is typed with a decimal comma, as an Italian user would.
        type(QStringLiteral("onboardingWeight"), QStringLiteral("82,4"));
        type(QStringLiteral("onboardingHeight"), QStringLiteral("178"));
        next();
        choose(QStringLiteral("onboardingActivity"), "key", QStringLiteral("moderate"));
        choose(QStringLiteral("onboardingTraining"), "key", QStringLiteral("weights"));
        // Matched as the number 90, whereas the neighbouring choices are matched by text keys.
        choose(QStringLiteral("onboardingSession"), "minutes", 90);
        choose(QStringLiteral("onboardingSteps"), "key", QStringLiteral("4k_to_10k"));
        keep(QStringLiteral("dietgoals-1440x900-") + look + QStringLiteral("-activity"));
        next();
        // 76 against the 82,4 typed before means losing 6,4 kg, so the goal picture shows a
        // falling weight.
        type(QStringLiteral("onboardingGoalWeight"), QStringLiteral("76"));
        keep(QStringLiteral("dietgoals-1440x900-") + look + QStringLiteral("-goal"));
        next();
        choose(QStringLiteral("onboardingAllergy"), "chip", QStringLiteral("Lattosio"));
        next();
        // toInt gives 0 for text that is not a plain whole number, so the check below also catches
        // an empty or formatted label.
        const int kcal = waitShown<QLabel>(QStringLiteral("onboardingTargetKcal"))->text().toInt();
        ASSERT_GT(kcal, 1500);
        keep(QStringLiteral("dietgoals-1440x900-") + look + QStringLiteral("-summary"));
        next();

        // The preferences wizard follows.
        ASSERT_TRUE(waitShown(QStringLiteral("dietPreferencesWizard")));
        choose(QStringLiteral("preferencesTaste"), "chip", QStringLiteral("Salato"));
        // A second taste on the same step: the question takes more than one answer.
        choose(QStringLiteral("preferencesTaste"), "chip", QStringLiteral("Proteico"));
        keep(QStringLiteral("dietgoals-1440x900-") + look + QStringLiteral("-tastes"));
        next();
        click(waitShown(QStringLiteral("preferencesMeals")));
        ASSERT_TRUE(chooseMenuEntry(QStringLiteral("5")));
        next();
        keep(QStringLiteral("dietgoals-1440x900-") + look + QStringLiteral("-cooking"));
        // The cooking step and the one after it are passed with their preset answers. The second
        // press finishes the wizard, which must then disappear.
        next();
        next();
        ASSERT_TRUE(gone(QStringLiteral("dietPreferencesWizard")));

        // The day with the new targets, then a new weekly plan in the card.
        ASSERT_TRUE(waitUntil([&] { return (page = dietPage()) && page->desktopView(); }, kGoalsFlowWait));
        // Polls the provider itself, since the day view may appear before the profile is reloaded.
        // While there is no value the optional is empty and the wait goes on. The cast drops
        // decimals: a target of 2310.6 matches a label of 2310.
        ASSERT_TRUE(waitUntil([&] {
            const std::optional<ClientProfile> p = session->container().read(clientDataProvider).valueOpt();
            return p && int(p->dietProgress.calories.target) == kcal;
        }, kGoalsFlowWait));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietNewPlan")));
        auto* builder = waitShown<DietPlanWizardScreen>(QStringLiteral("dietPlanWizard"));
        ASSERT_TRUE(builder);
        // The builder fills its state after it appears, so the kcal is compared once that is done.
        ASSERT_TRUE(waitUntil([&] { return builder->isHydrated(); }, kGoalsFlowWait));
        // The builder keeps its kcal between 1000 and 8000: 2300 stays 2300, while 9000 would
        // become 8000. The lower limit plays no part here, as the summary was above 1500.
        EXPECT_EQ(builder->state().kcal, std::clamp(kcal, 1000, 8000));
        keep(QStringLiteral("dietgoals-1440x900-") + look + QStringLiteral("-builder"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("builderContinue")));
        keep(QStringLiteral("dietgoals-1440x900-") + look + QStringLiteral("-macros"));
        // Two presses: the first leaves the macros, the second accepts the structure step as it
        // stands. The narrow run below stops there to choose the per-day structure.
        ASSERT_TRUE(clickWhenShown(QStringLiteral("builderContinue")));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("builderContinue")));
        // The head's object name is the same in the different meal slots, so it is searched inside
        // the breakfast slot.
        click(waitShown(QStringLiteral("builderSlot_colazione"))->findChild<QWidget*>(QStringLiteral("builderSlotHead")));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("builderAddOption")));
        addFoodByHand(QStringLiteral("Porridge di avena"));
        keep(QStringLiteral("dietgoals-1440x900-") + look + QStringLiteral("-picker"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSheetAdd")));
        ASSERT_TRUE(waitUntil([&] { return builder->state().anyFood(); }, kGoalsFlowWait));
        // Adds to the option just made, where "builderAddOption" would start another alternative.
        ASSERT_TRUE(clickWhenShown(QStringLiteral("builderAddToOption")));
        addFoodByHand(QStringLiteral("Yogurt greco"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSheetAdd")));
        // Both foods must be in the first option. value(0) gives an empty list when there is no
        // option yet, so an early poll is false and not out of range.
        ASSERT_TRUE(waitUntil([&] { return builder->state().groups(QStringLiteral("colazione")).value(0).size() == 2; }, kGoalsFlowWait));
        keep(QStringLiteral("dietgoals-1440x900-") + look + QStringLiteral("-meals"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("builderSaveComplete")));
        ASSERT_TRUE(gone(QStringLiteral("dietPlanWizard")));
        // The page is looked up again, and the day has to hold meals: closing the builder does not
        // yet mean that the new plan has been loaded.
        ASSERT_TRUE(waitUntil([&] {
            page = dietPage();
            return page && page->desktopView() && !page->desktopView()->dayEmpty();
        }, kGoalsFlowWait));
        keep(QStringLiteral("dietgoals-1440x900-") + look + QStringLiteral("-day"));

        // A narrower window: the day's hero, then the set-up again with the
        // manual targets as a sheet and the builder as a page.
        app->resize(1000, 760);
        ASSERT_TRUE(waitUntil([&] { return (page = dietPage()) && page->shownState() == QStringLiteral("mobile"); }, kGoalsFlowWait));
        keep(QStringLiteral("dietgoals-1000x760-") + look);
        backend.gym().dietStore().restart();
        // This time the window is open: invalidating the providers makes the page on screen load
        // the emptied data and return to the set-up.
        session->container().invalidate(clientDataProvider);
        session->container().invalidate(weeklyMealPlanProvider);
        session->container().invalidate(savedDietsProvider);
        ASSERT_TRUE(waitUntil([&] { return (page = dietPage()) && page->shownState() == QStringLiteral("setup"); }, kGoalsFlowWait));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietSetupManual")));
        ASSERT_TRUE(waitShown(QStringLiteral("manualTargetsSheet")));
        keep(QStringLiteral("dietgoals-1000x760-") + look + QStringLiteral("-manual"));
        // Closes the sheet without saving targets, so the set-up page is still there for the
        // guided button pressed next.
        OverlayRoute::pop(shown(QStringLiteral("manualTargetsSheet")));
        ASSERT_TRUE(gone(QStringLiteral("manualTargetsSheet")));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietSetupGuided")));  // narrow: straight to the builder
        // The earlier builder is gone, so the pointer is taken afresh from the page that has just
        // opened.
        builder = waitShown<DietPlanWizardScreen>(QStringLiteral("dietPlanWizard"));
        ASSERT_TRUE(builder);
        ASSERT_TRUE(testsupport::advanceQuietly(clock, 800));  // the page's way in, on the program's clock
        ASSERT_TRUE(clickWhenShown(QStringLiteral("builderContinue")));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("builderContinue")));
        // Must be chosen before going on, because the next press leaves the structure step.
        ASSERT_TRUE(clickWhenShown(QStringLiteral("builderStructurePerDay")));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("builderContinue")));
        click(waitShown(QStringLiteral("builderSlot_pranzo"))->findChild<QWidget*>(QStringLiteral("builderSlotHead")));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("builderAddOption")));
        addFoodByHand(QStringLiteral("Riso basmati"));
        keep(QStringLiteral("dietgoals-1000x760-") + look + QStringLiteral("-picker"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSheetAdd")));
        // Adding the food is the last thing checked: this plan is not saved, and the builder is
        // still open when the window is destroyed.
        ASSERT_TRUE(waitUntil([&] { return builder->state().anyFood(); }, kGoalsFlowWait));
        keep(QStringLiteral("dietgoals-1000x760-") + look + QStringLiteral("-builder"));
        // After this the page and builder pointers are dangling; the next pass looks both up again
        // in its own window.
        app.reset();
        QCoreApplication::processEvents();
    }
}

}  // namespace
