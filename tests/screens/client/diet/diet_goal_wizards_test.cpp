// The diet tab's set-up on the fake backend: the first set-up through the
// onboarding wizard (answers, the forward button per step, the summary's
// numbers and what the save sends, in order) and then the preferences
// wizard; refused saves that keep the answers; the manual targets sheet;
// the weekly plan builder reading a stored plan with gaps and saving a new
// one that the backend then holds; and its food picker's failed search.

#include "screens/client/diet/diet_screen.h"

#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "models/diet_plan_builder.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "screens/client/diet/diet_onboarding_wizard.h"
#include "screens/client/diet/diet_plan_food_sheet.h"
#include "screens/client/diet/diet_plan_wizard_screen.h"
#include "services/client_service.h"
#include "support/fake_connectivity.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/diet/diet_surfaces.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <QTest>

namespace {

using fake::Reply;
using testsupport::waitUntil;

constexpr int kGoalWizardsWait = 20000;  // generous: the machine may be busy
// The guided set-up posts to the first three of these, and the first test checks that order:
// targets, then answers, then goal weight. The last one is the stored plan the builder reads back
// with a GET.
const QString kAssign = QStringLiteral("/api/client/diet/self-assign");
const QString kOnboarding = QStringLiteral("/api/client/complete-onboarding");
const QString kGoal = QStringLiteral("/api/client/weight-goal");
const QString kPlanPath = QStringLiteral("/api/client/weekly-meal-plan");

// Fixture for tests that drive real widgets in a window of their own. A test signs in first,
// because that also sets the date, then calls host() or openTab(), since the widget lookups have
// nothing to search until the window exists.
class DietGoalWizardsTest : public testsupport::SessionTest, public testsupport::WindowDriving {
protected:
    QWidget* driven() const override { return window.get(); }
    void SetUp() override {
        SessionTest::SetUp();
        // Called on the class and not on a page, so what it resets outlives a single screen and
        // would otherwise carry over from one test to the next in the same process.
        DietScreen::_resetEntranceForTests();
    }
    void TearDown() override {
        // The global key outlives this window, so it has to let go of the navigator before the
        // window destroys it. The pointer is null when a test built no window.
        if (navigator) globalNavigatorKey().detach(navigator);
        window.reset();
        // Widgets released with deleteLater() are destroyed here, while the session and the fake
        // backend still exist. Without this call they would wait for an event loop turn after
        // SessionTest has taken those down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionTest::TearDown();
    }
    void signIn(const char* user) {
        const QDateTime noon(QDate(2026, 3, 12), QTime(12, 0));
        // jumpWallClock() takes a distance and not a date, hence the subtraction of the present
        // time. The fake gym gets the same day on the next line, so client and backend agree on
        // what today is. The age of 32 expected below rests on this year.
        clock.jumpWallClock(noon.toMSecsSinceEpoch() - clock.nowMs());
        backend.gym().setToday(noon.date());
        // A failed ASSERT in a helper returns from the helper and not from the test. The test goes
        // on, with the failure recorded.
        ASSERT_TRUE(session->signIn(QString::fromLatin1(user)));
    }
    // An empty window with the navigator, for surfaces opened by code.
    QWidget* host(int width = 1440, int height = 900) {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        // An empty page lies at the bottom of the navigator. Tests that open a wizard by code pass
        // it as the widget to open from, and openTab() pushes the diet tab above it.
        auto* root = new QWidget();
        navigator->pushPage(root);
        globalNavigatorKey().attach(navigator);
        window->show();
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void and this one
        // returns the root page.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        return root;
    }
    DietScreen* openTab(int width = 1440, int height = 900) {
        host(width, height);
        page = new DietScreen(session->container());
        navigator->pushPage(page);
        return page;
    }
    // Both wizards name their forward button alike, and on the last step the same button saves, so
    // this one helper drives the onboarding and the preferences. It insists on an enabled button,
    // so a step with a missing answer fails here and not somewhere later.
    void next() {
        auto* button = waitShown<AppActionButton>(QStringLiteral("dietWizardNext"));
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isShownEnabled());
        click(button);
    }
    // False covers two cases, a button that is greyed out and a button that did not show up within
    // the wait.
    bool nextEnabled() {
        auto* button = waitShown<AppActionButton>(QStringLiteral("dietWizardNext"));
        return button && button->isShownEnabled();
    }
    void type(const QString& name, const QString& text) {
        auto* field = waitShown<QLineEdit>(name);
        ASSERT_TRUE(field) << name.toStdString();
        // Clearing first makes a second call replace the earlier text. The new text then arrives
        // as key presses, so the field's own filtering of characters applies as it would for a
        // user.
        field->clear();
        field->setFocus();
        QTest::keyClicks(field, text);
        QCoreApplication::processEvents();
    }
    // Chips and option cards of one question share an object name, so the one to tap is picked by
    // a property as well, such as "key" equal to "moderate".
    void choose(const QString& name, const char* property, const QVariant& value) {
        QWidget* w = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (w = shownWith(name, property, value)) != nullptr; }, kGoalWizardsWait)) << name.toStdString();
        click(w);
    }
    // Looked up afresh at each call and null once the wizard is gone, which is why the waits below
    // test the pointer before they ask isSaving().
    DietOnboardingWizard* wizard() const { return shown<DietOnboardingWizard>(QStringLiteral("dietOnboardingWizard")); }
    // The first five steps of a woman born in 1994, 62,5 kg and 168 cm,
    // training with weights three to five times a week for an hour, going to 58 kg.
    void walkToSummary() {
        ASSERT_TRUE(waitShown<DietOnboardingWizard>(QStringLiteral("dietOnboardingWizard")));
        EXPECT_FALSE(nextEnabled());
        choose(QStringLiteral("onboardingSex"), "value", QStringLiteral("F"));
        EXPECT_FALSE(nextEnabled());  // no year yet
        click(waitShown(QStringLiteral("onboardingBirthYear")));
        ASSERT_TRUE(chooseMenuEntry(QStringLiteral("1994")));
        // 2026 less 1994 gives 32. The date of birth sent later is 1 January, so by 12 March that
        // birthday has passed.
        EXPECT_EQ(textOf(QStringLiteral("onboardingAge")), QStringLiteral("Età calcolata: 32 anni"));
        next();
        type(QStringLiteral("onboardingWeight"), QStringLiteral("0.5"));  // the point is refused: "05"
        type(QStringLiteral("onboardingHeight"), QStringLiteral("1000"));
        // One value is too low and the other too high, and both reasons show at the same time
        // while the button stays disabled.
        EXPECT_FALSE(nextEnabled());
        EXPECT_FALSE(textOf(QStringLiteral("onboardingWeightReason")).isEmpty());
        EXPECT_FALSE(textOf(QStringLiteral("onboardingHeightReason")).isEmpty());
        // The comma is the decimal separator this field takes. The same weight leaves as the
        // number 62.5 in the request.
        type(QStringLiteral("onboardingWeight"), QStringLiteral("62,5"));
        type(QStringLiteral("onboardingHeight"), QStringLiteral("168"));
        ASSERT_TRUE(nextEnabled());
        next();
        EXPECT_FALSE(nextEnabled());
        choose(QStringLiteral("onboardingActivity"), "key", QStringLiteral("moderate"));
        choose(QStringLiteral("onboardingTraining"), "key", QStringLiteral("weights"));
        choose(QStringLiteral("onboardingSession"), "minutes", 60);
        next();
        EXPECT_FALSE(nextEnabled());
        type(QStringLiteral("onboardingGoalWeight"), QStringLiteral("58"));
        // 62.5 less 58 leaves 4.5 kg to lose. A goal below the present weight selects
        // "Definizione", which the request later carries as "lose".
        EXPECT_EQ(textOf(QStringLiteral("onboardingGoalLine")), QStringLiteral("Definizione — 4,5 kg da perdere"));
        next();
        choose(QStringLiteral("onboardingAllergy"), "chip", QStringLiteral("Glutine"));
        // "Altro" opens the free text field. Its own label does not reach the summary, the typed
        // text stands in its place.
        choose(QStringLiteral("onboardingAllergy"), "chip", QStringLiteral("Altro"));
        type(QStringLiteral("onboardingOtherAllergies"), QStringLiteral("Kiwi"));
        EXPECT_EQ(textOf(QStringLiteral("onboardingAllergySummary")), QStringLiteral("Allergie: Glutine, Kiwi"));
        // The fifth step forward. Steps count from 0, so the summary reached here is step 5, the
        // number the refused saves below check.
        next();
    }
    // toInt() gives 0 for an absent label and for text with a unit or a separator, so the
    // summary's labels have to hold bare numbers.
    int shownNumber(const QString& name) { return textOf(name).toInt(); }

    // Owns the widgets below it. The two plain pointers that follow refer into it and are valid
    // for as long as this window stands.
    std::unique_ptr<QWidget> window;
    core::Navigator* navigator = nullptr;
    DietScreen* page = nullptr;
};

TEST_F(DietGoalWizardsTest, TheFirstSetUpSavesTargetsAnswersAndGoalThenThePreferences) {
    signIn("demo.nuovo");
    openTab();
    ASSERT_TRUE(waitUntil([&] { return page->shownState() == QStringLiteral("setup"); }, kGoalWizardsWait));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietSetupGuided")));
    walkToSummary();
    // The numbers are read now because the wizard closes after the save. The calories come from 10
    // × 62.5 + 6.25 × 168 − 5 × 32 − 161 = 1354, then 1354 × 1.55 = 2098.7, and less 500 that is
    // 1598.7, rounded to 1599.
    const int kcal = shownNumber(QStringLiteral("onboardingTargetKcal"));
    const int protein = shownNumber(QStringLiteral("onboardingProtein"));
    const int carbs = shownNumber(QStringLiteral("onboardingCarbs"));
    const int fat = shownNumber(QStringLiteral("onboardingFat"));
    // 62.5 kg, 168 cm, 32 years, a woman: 1354 kcal; × 1.55, cut −500, 1 h +0.
    EXPECT_EQ(kcal, 1599);
    EXPECT_EQ(protein, 138);
    EXPECT_EQ(textOf(QStringLiteral("onboardingMethod")),
              QStringLiteral("Calcolato con Mifflin-St Jeor · attività Moderato · obiettivo Definizione"));
    // Drops what signing in and loading the tab have sent, so the list below starts with the save.
    backend.clearRequests();
    auto* confirm = waitShown<AppActionButton>(QStringLiteral("dietWizardNext"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->label(), QStringLiteral("Conferma e attiva"));
    click(confirm);
    // The second wizard opens once the onboarding has finished saving, so the requests can be
    // compared from here on without a further wait.
    ASSERT_TRUE(waitShown(QStringLiteral("dietPreferencesWizard")));

    QStringList order;
    // Keeping just these three paths leaves out reads that the save may cause in between. A
    // request sent twice would still show up as an extra entry and fail the comparison.
    for (const fake::RecordedRequest& r : backend.requests())
        if (r.path == kAssign || r.path == kOnboarding || r.path == kGoal) order << r.path;
    EXPECT_EQ(order, QStringList({kAssign, kOnboarding, kGoal}));
    // value(0) on an empty list gives a default request, so a missing one fails the comparison and
    // does not crash. Whole objects are compared, so an extra key fails too.
    EXPECT_EQ(backend.requests("POST", kAssign).value(0).jsonObject(),
              QJsonObject({{"calories", kcal}, {"protein", protein}, {"carbs", carbs}, {"fat", fat}}));
    const QJsonObject answers = backend.requests("POST", kOnboarding).value(0).jsonObject();
    // The stored words differ from the wizard's: F becomes "female", "Definizione" becomes "lose",
    // and the birth year alone becomes the first of January of that year.
    EXPECT_EQ(answers, QJsonObject({{"fitness_goal", "lose"}, {"weight", 62.5}, {"height_cm", 168}, {"gender", "female"},
                                    {"allergies", "Glutine, Kiwi"}, {"activity_level", "moderate"}, {"date_of_birth", "1994-01-01"},
                                    {"training_type", "weights"}, {"session_duration_minutes", 60}}));
    // The goal weight travels in the query string and not in a body, written with one decimal, so
    // 58 goes out as "58.0".
    EXPECT_EQ(backend.requests("POST", kGoal).value(0).queryValue("weight_goal"), QStringLiteral("58.0"));

    // The preferences wizard, opened after the onboarding.
    backend.clearRequests();
    choose(QStringLiteral("preferencesTaste"), "chip", QStringLiteral("Salato"));
    choose(QStringLiteral("preferencesTaste"), "chip", QStringLiteral("Vegetariano"));
    next();
    // The number of meals has no preset answer, so this step holds the button until one is chosen.
    EXPECT_FALSE(nextEnabled());
    click(waitShown(QStringLiteral("preferencesMeals")));
    ASSERT_TRUE(chooseMenuEntry(QStringLiteral("4")));
    next();
    next();
    click(waitShown<AppActionButton>(QStringLiteral("dietWizardNext")));  // "Salva preferenze"
    ASSERT_TRUE(gone(QStringLiteral("dietPreferencesWizard")));
    // No cooking time was touched on the way, yet 30 is sent, so it is the wizard's preset. The
    // meal count goes out as text and the minutes as a number. None of the onboarding's answers is
    // repeated here, and the allergies still read back below.
    EXPECT_EQ(backend.requests("POST", kOnboarding).value(0).jsonObject(),
              QJsonObject({{"taste_preferences", "Salato, Vegetariano"}, {"meal_frequency", "4"}, {"cooking_time_minutes", 30}}));

    // The tab now shows the day with the new targets, and the stored answers read back.
    ASSERT_TRUE(waitUntil([&] { return page->shownState() == QStringLiteral("desktop"); }, kGoalWizardsWait)) << page->shownState().toStdString();
    const std::optional<ClientProfile> p = session->container().read(clientDataProvider).valueOpt();
    ASSERT_TRUE(p);
    EXPECT_EQ(int(p->dietProgress.calories.target), kcal);
    EXPECT_EQ(p->allergies, QStringLiteral("Glutine, Kiwi"));
    EXPECT_EQ(p->tastePreferences, QStringLiteral("Salato, Vegetariano"));
    EXPECT_EQ(p->weightGoal, 58.0);
    // Answers rebuilt from the stored profile must give the same calories as the summary did. This
    // shows that what the calculation needs survives being saved and read.
    const diet_targets::DietAnswers again = diet_targets::DietAnswers::fromProfile(*p, 2026);
    EXPECT_EQ(again.targetKcal(), kcal);
}

// Three tries on one open wizard. The first fails on the targets, the second on the profile, and
// the third succeeds, so each stage of the save is stopped once.
TEST_F(DietGoalWizardsTest, RefusedSavesKeepTheSummaryAndSayWhatWasKept) {
    signIn("demo.nuovo");
    QWidget* root = host();
    testsupport::Pending<bool> pending;
    testsupport::start(showDietBodyWizard(root, session->container(), std::nullopt), pending);
    walkToSummary();
    // The closing 1 limits the refusal to a single request. The next try gets the fake backend's
    // normal answer.
    backend.script("POST", kAssign, Reply::detail(422, QStringLiteral("Calorie fuori intervallo")), 1);
    next();
    EXPECT_TRUE(toastSays(QStringLiteral("Errore salvataggio target: Calorie fuori intervallo. Riprova.")));
    ASSERT_TRUE(waitUntil([&] { return wizard() && !wizard()->isSaving(); }, kGoalWizardsWait));
    EXPECT_EQ(wizard()->step(), 5);
    EXPECT_EQ(wizard()->answers().allergiesString(), QStringLiteral("Glutine, Kiwi"));
    // The save stops at the first refusal, so the answers have not been sent yet.
    EXPECT_EQ(backend.count("POST", kOnboarding), 0);

    backend.script("POST", kOnboarding, Reply::detail(500, QStringLiteral("Database non raggiungibile")), 1);
    next();
    ASSERT_TRUE(toastSays(QStringLiteral("Errore salvataggio profilo: Database non raggiungibile. Riprova.")));
    ASSERT_TRUE(waitUntil([&] { return wizard() && !wizard()->isSaving(); }, kGoalWizardsWait));
    EXPECT_EQ(wizard()->step(), 5);
    // A new try starts again from the targets, which makes two posts here, and the refused profile
    // keeps the goal weight from being sent.
    EXPECT_EQ(backend.count("POST", kAssign), 2);
    EXPECT_EQ(backend.count("POST", kGoal), 0);
    // The targets of the second try stay stored.
    EXPECT_EQ(testsupport::run(session->container().read(clientServiceProvider)->getWeeklyMealPlan()).value("targets").toObject().value("calories").toInt(),
              wizard()->answers().targetKcal());

    next();  // a third try goes through
    ASSERT_TRUE(waitUntil([&] { return pending.done; }, kGoalWizardsWait));
    // The wizard's result arrives after the third try, since a refused save leaves it open.
    EXPECT_EQ(pending.value, std::optional<bool>(true));
}

TEST_F(DietGoalWizardsTest, TheManualSheetChecksTheNumbersAndSendsThem) {
    signIn("demo.nuovo");
    openTab(1000, 760);
    ASSERT_TRUE(waitUntil([&] { return page->shownState() == QStringLiteral("setup"); }, kGoalWizardsWait));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietSetupManual")));
    ASSERT_TRUE(waitShown(QStringLiteral("manualTargetsSheet")));
    struct Case {
        const char* kcal;
        const char* protein;
        const char* toast;
    };
    // 499 and 10001 lie just outside the accepted range of 500 to 10000. A fraction is refused
    // with the same message as an empty field, because a target has to be a whole number.
    const QList<Case> refused{{"", "120", "Compila tutti i campi con un numero valido."},
                              {"1800,5", "120", "Compila tutti i campi con un numero valido."},
                              {"499", "120", "Le calorie devono essere tra 500 e 10000."},
                              {"10001", "120", "Le calorie devono essere tra 500 e 10000."}};
    // Typed once before the loop. The sheet stays open through the four refusals and keeps these
    // two. A fat target of 0 is a valid entry.
    type(QStringLiteral("manualCarbs"), QStringLiteral("200"));
    type(QStringLiteral("manualFat"), QStringLiteral("0"));
    for (const Case& c : refused) {
        type(QStringLiteral("manualKcal"), QString::fromLatin1(c.kcal));
        type(QStringLiteral("manualProtein"), QString::fromLatin1(c.protein));
        click(waitShown(QStringLiteral("manualTargetsSave")));
        EXPECT_TRUE(toastSays(QString::fromUtf8(c.toast))) << c.kcal;
    }
    EXPECT_EQ(backend.count("POST", kAssign), 0);
    // The spaces around the number are dropped, so 1800 is sent. The protein of 120 is still there
    // from the last refused row.
    type(QStringLiteral("manualKcal"), QStringLiteral(" 1800 "));
    click(waitShown(QStringLiteral("manualTargetsSave")));
    ASSERT_TRUE(gone(QStringLiteral("manualTargetsSheet")));
    EXPECT_EQ(backend.requests("POST", kAssign).value(0).jsonObject(),
              QJsonObject({{"calories", 1800}, {"protein", 120}, {"carbs", 200}, {"fat", 0}}));
    // The sheet is gone before the profile has necessarily been read again, so the new target is
    // waited for.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<ClientProfile> p = session->container().read(clientDataProvider).valueOpt();
        return p && int(p->dietProgress.calories.target) == 1800;
    }, kGoalWizardsWait));
}

// One meal as the stored plan lists it, with its alternative number in index. The macros are fixed
// because the tests look at calories alone, and the description is an explicit JSON null.
QJsonObject gapMeal(qint64 id, int day, const char* type, const char* name, int index, int kcal) {
    return QJsonObject{{"id", id},       {"day_of_week", day}, {"meal_type", type}, {"meal_name", name}, {"alternative_index", index},
                       {"calories", kcal}, {"protein", 10},    {"carbs", 20},        {"fat", 5},          {"description", QJsonValue()}};
}

TEST_F(DietGoalWizardsTest, TheBuilderReadsAStoredPlanWithGapsRenumbered) {
    signIn("demo.client");
    // Breakfast has alternatives 0 and 2 with 1 missing, and this answer is given once.
    backend.script("GET", kPlanPath,
                   Reply::json(QJsonObject{{"diet_structure", "per_day"},
                                           {"active_plan", QJsonObject{{"id", "sd-9"}, {"name", "Piano"}}},
                                           {"plan", QJsonObject{{"0", QJsonArray{gapMeal(1, 0, "colazione", "Avena (60g)", 0, 230),
                                                                                 gapMeal(2, 0, "colazione", "Uova (120 g)", 2, 170),
                                                                                 gapMeal(3, 0, "merenda", "Mela", 0, 80)}}}}}),
                   1);
    host();
    auto* builder = new DietPlanWizardScreen(session->container(), true);
    navigator->pushPage(builder);
    ASSERT_TRUE(waitUntil([&] { return !builder->isLoading(); }, kGoalWizardsWait));
    // With a stored plan the builder skips the opening steps and starts on the meals. A new plan,
    // as in the last test, has to walk there.
    EXPECT_EQ(builder->step(), 3);
    EXPECT_EQ(builder->savedDietId(), QStringLiteral("sd-9"));
    // The plan's declared structure decides this. Only one day holds meals here, and it still
    // counts as a per-day plan.
    EXPECT_FALSE(builder->state().singleDay);
    click(waitShown(QStringLiteral("builderSlot_colazione"))->findChild<QWidget*>(QStringLiteral("builderSlotHead")));
    // The stored alternative 2 now sits at place 1, directly after the first, and no option is
    // left under the old number.
    EXPECT_TRUE(waitShown(QStringLiteral("builderOption_colazione_1")));
    EXPECT_FALSE(shown(QStringLiteral("builderOption_colazione_2")));
    // The total takes the first option of a slot. The second breakfast, of 170 kcal, is an
    // alternative and is not added.
    EXPECT_EQ(textOf(QStringLiteral("builderTotalKcal")), QStringLiteral("310"));  // 230 + the snack's 80

    // A stored plan that cannot be read closes the builder and says so.
    backend.script("GET", kPlanPath, Reply::detail(500, QStringLiteral("Errore")), 1);
    auto* second = new DietPlanWizardScreen(session->container(), true);
    // A closed page may be deleted, so a guarded pointer watches it. The wait below accepts either
    // outcome, deleted or hidden.
    QPointer<DietPlanWizardScreen> watched(second);
    navigator->pushPage(second);
    EXPECT_TRUE(toastSays(QStringLiteral("Impossibile caricare il piano. Riprova.")));
    EXPECT_TRUE(waitUntil([&] { return watched.isNull() || !watched->isVisible(); }, kGoalWizardsWait));
}

TEST_F(DietGoalWizardsTest, ANewWeeklyPlanIsBuiltWithThePickerAndSaved) {
    signIn("demo.client");
    QWidget* root = host(1000, 760);
    testsupport::Pending<bool> saved;
    testsupport::start(showDietPlanWizard(root, session->container(), false), saved);
    auto* builder = waitShown<DietPlanWizardScreen>(QStringLiteral("dietPlanWizard"));
    ASSERT_TRUE(builder);
    // The starting numbers come in after the page is shown, so its state is read once they have
    // arrived.
    ASSERT_TRUE(waitUntil([&] { return builder->isHydrated(); }, kGoalWizardsWait));
    EXPECT_EQ(builder->state().kcal, 2200);  // the demo client's target
    // The weight changed here is sent with the save, where it is checked as 63.9.
    click(waitShown(QStringLiteral("builderWeightPlus")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("builderContinue")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("builderContinue")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("builderStructureSingle")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("builderContinue")));
    click(waitShown(QStringLiteral("builderSlot_pranzo"))->findChild<QWidget*>(QStringLiteral("builderSlotHead")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("builderAddOption")));

    // The picker: a failed search says so and keeps the text.
    auto* picker = waitShown<PlanBuilderFoodSheet>(QStringLiteral("planBuilderFoodSheet"));
    ASSERT_TRUE(picker);
    backend.script("GET", "/api/client/diet/food-search", Reply::detail(503, QStringLiteral("Non disponibile")), 1);
    type(QStringLiteral("foodSheetQuery"), QStringLiteral("zzq"));
    // This wait is given the fake clock to move forward, so that a search which starts some time
    // after the last key press can begin.
    ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return shown(QStringLiteral("foodSheetFailed")) != nullptr; }));
    EXPECT_EQ(waitShown<QLineEdit>(QStringLiteral("foodSheetQuery"))->text(), QStringLiteral("zzq"));
    // By hand: Frittata, 150 kcal per 100 g, 120 g.
    click(waitShown(QStringLiteral("foodSheetModeLink")));
    type(QStringLiteral("foodSheetManualName"), QStringLiteral("Frittata"));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSheetManualContinue")));
    ASSERT_TRUE(picker->pickedFood());
    // Two steps up from the starting portion end at the 120 g checked below.
    picker->stepGrams(1);
    picker->stepGrams(1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSheetAdd")));
    ASSERT_TRUE(waitUntil([&] { return builder->state().anyFood(); }, kGoalWizardsWait));
    // A slot holds a list of options and an option a list of foods, so first().first() is the
    // first food of the first option.
    const plan_builder::SlotOptions lunch = builder->state().groups(QStringLiteral("pranzo"));
    ASSERT_EQ(lunch.size(), 1);
    EXPECT_EQ(lunch.first().first().name, QStringLiteral("Frittata"));
    EXPECT_EQ(lunch.first().first().grams, 120);

    // A copy, taken while the builder is still open. It is compared with what the backend holds
    // after the builder has closed.
    const plan_builder::MealMap want = builder->state().meals;
    // Offline the save is refused at once: nothing sent, nothing deleted.
    session->connectivity->setOnline(false);
    backend.clearRequests();
    ASSERT_TRUE(clickWhenShown(QStringLiteral("builderSaveComplete")));
    EXPECT_TRUE(toastSays(QStringLiteral("Sei offline: il piano non è stato salvato. Riprova quando torni in rete.")));
    // The refusal leaves no save running, so the same button works again once the connection is
    // back.
    EXPECT_FALSE(builder->isSaving());
    EXPECT_EQ(backend.count("POST", kAssign), 0);
    EXPECT_EQ(backend.count("GET", kPlanPath), 0);
    EXPECT_EQ(backend.count("POST", "/api/client/weekly-meal-plan/add"), 0);
    session->connectivity->setOnline(true);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("builderSaveComplete")));
    ASSERT_TRUE(waitUntil([&] { return saved.done; }, kGoalWizardsWait));
    EXPECT_EQ(saved.value, std::optional<bool>(true));
    EXPECT_EQ(backend.requests("POST", "/api/client/log-weight").value(0).queryValue("weight"), QStringLiteral("63.9"));
    // Fetched from the backend again and parsed anew, so the comparison is with what was stored
    // and not with what the builder remembers.
    const plan_builder::StoredPlan back =
        plan_builder::readStoredPlan(testsupport::run(session->container().read(clientServiceProvider)->getWeeklyMealPlan()));
    EXPECT_TRUE(back.singleDay);
    // Keys join the day and the slot, as in "0:pranzo". A single-day plan keeps its meals under
    // day 0.
    EXPECT_EQ(back.meals, want);
    EXPECT_EQ(back.meals.value(QStringLiteral("0:pranzo")).first().first().calories, 0);  // only a name was typed
}

}  // namespace
