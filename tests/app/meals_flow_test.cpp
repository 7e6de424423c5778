// Logging meals and adding to the plan in the whole program with the demo
// client, in the dark and the light look: from "Dieta" the food search
// ("pasta", two foods ticked and logged together), the demo barcode from the
// camera corrected and logged, the add-meals wizard and the custom meals at
// 1440x900; then the narrow day view at 1000x760, where a recipe becomes
// one more lunch alternative. With MOVARA_SCREENSHOT_DIR set each step is
// kept as a picture (scripts/screenshot-meals).

#include "app_flow_fixture.h"
#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "gym_app.h"
#include "platform/camera_backend.h"
#include "screens/client/diet/diet_desktop_cards.h"
#include "screens/client/diet/diet_mobile_day_view.h"
#include "screens/client/diet/diet_screen.h"
#include "support/fake_camera.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/program_theme.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/app_menu.h"
#include "widgets/diet/diet_timeline.h"
#include "widgets/diet/food_search_sheet.h"
#include "widgets/diet/meal_slot_card.h"
#include "widgets/onboarding/onboarding_tour.h"
#include "widgets/search_field.h"

#include <QLineEdit>

#include <QTest>

namespace {

using testsupport::waitUntil;

constexpr int kMealsWait = 20000;
const QString kMealsLog = QStringLiteral("/api/client/diet/log");

class MealsFlowTest : public testsupport::AppFlowTest, public testsupport::WindowDriving {
protected:
    using testsupport::WindowDriving::shown;
    using testsupport::WindowDriving::waitShown;
    QWidget* driven() const override { return app.get(); }
    void TearDown() override {
        closeApp();
        platform::setCameraBackendFactoryForTesting({});
        AppFlowTest::TearDown();
    }
    // Noon of Thursday 1 January 2026 for the program and the backend, the
    // tour declined, the demo client signed in.
    void signInTheDemoClient() {
        const QDate thursday(2026, 1, 1);
        clock.jumpWallClock(QDateTime(thursday, QTime(12, 0)).toMSecsSinceEpoch() - clock.nowMs());
        backend.gym().setToday(thursday);
        session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    // The program's window at 1440x900 for the client signed in before, at
    // home, then "Dieta" shown in its desktop layout.
    void openDiet() {
        ASSERT_TRUE(openAppAs(QStringLiteral("demo.client"), QSize(1440, 900), [](const QString& at) { return at == QStringLiteral("/home"); },
                              /*signIn=*/false));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("clientSidebarTab1")));
        ASSERT_TRUE(waitUntil([&] { return dietPage() && dietPage()->shownState() == QStringLiteral("desktop"); }, kMealsWait));
    }
    // Closes a sheet with its close button.
    void closeSheet(const QString& sheet) {
        QWidget* s = shown(sheet);
        ASSERT_TRUE(s) << sheet.toStdString();
        click(testsupport::visibleChild(s, QStringLiteral("mealSheetClose")));
        ASSERT_TRUE(waitUntil([&] { return !shown(sheet); }, kMealsWait));
    }
    void keep(const QString& name) {
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        testsupport::keepScreenshot(app.get(), name);
    }
    DietScreen* dietPage() const {
        for (DietScreen* p : app->findChildren<DietScreen*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    QStringList loggedSince(int from) const {
        QStringList out;
        const QList<fake::RecordedRequest> logs = backend.requests(QStringLiteral("POST"), kMealsLog);
        for (int i = from; i < logs.size(); ++i) out << logs.at(i).jsonObject().value("name").toString();
        return out;
    }

    testsupport::FakeCamera* camera = nullptr;
};

TEST_F(MealsFlowTest, TheDemoClientLogsMealsAndAddsARecipeToThePlanInBothLooks) {
    ASSERT_NO_FATAL_FAILURE(signInTheDemoClient());
    const QList<platform::CameraInfo> cameras{{QStringLiteral("back"), QStringLiteral("Posteriore"), false}};
    platform::setCameraBackendFactoryForTesting([this, cameras] {
        auto cam = std::make_unique<testsupport::FakeCamera>(cameras, std::make_shared<testsupport::FakeCamera::Log>());
        camera = cam.get();
        return cam;
    });
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());

    for (const bool light : {false, true}) {
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        const QString wide = QStringLiteral("meals-1440x900-") + look;
        SCOPED_TRACE(look.toStdString());
        ClientColors::setLight(light);
        ASSERT_NO_FATAL_FAILURE(openDiet());

        // "Cerca alimento": "pasta", two foods ticked and logged together.
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietTimelineAdd")));
        ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Cerca alimento")));
        FoodSearchSheet* search = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (search = shown<FoodSearchSheet>(QStringLiteral("foodSearchSheet"))) != nullptr; }, kMealsWait));
        QTest::keyClicks(search->searchField()->input(), QStringLiteral("pasta"));
        clock.advance(FoodSearchSheet::kDebounceMs);
        ASSERT_TRUE(waitUntil([&] { return !search->results().isEmpty() && !search->isLoading(); }, kMealsWait));
        keep(wide + QStringLiteral("-search"));
        for (const QString& food : {QStringLiteral("Pasta di semola (cruda)"), QStringLiteral("Pasta integrale (cruda)")}) {
            QWidget* card = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (card = shownWith(QStringLiteral("foodResultCard"), "foodName", food)) != nullptr; }, kMealsWait));
            click(testsupport::visibleChild(card, QStringLiteral("foodResultMark")));
            ASSERT_TRUE(waitUntil([&] {
                QWidget* c = shownWith(QStringLiteral("foodResultCard"), "foodName", food);
                return c && c->property("selected").toBool();
            }, kMealsWait));
        }
        keep(wide + QStringLiteral("-search-ticked"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchContinue")));
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("batchPortionSheet")) != nullptr; }, kMealsWait));
        keep(wide + QStringLiteral("-portions"));
        const int logsBefore = backend.count(QStringLiteral("POST"), kMealsLog);
        ASSERT_TRUE(clickWhenShown(QStringLiteral("batchSaveAll")));
        ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("foodSearchSheet")) && testsupport::shownToastText() == QStringLiteral("2 pasti registrati"); },
                              kMealsWait));
        EXPECT_EQ(loggedSince(logsBefore), (QStringList{"Pasta di semola (cruda)", "Pasta integrale (cruda)"}));
        keep(wide + QStringLiteral("-logged"));

        // "Scansiona pasto": the demo yogurt's barcode, its portion corrected, logged.
        camera = nullptr;
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietTimelineAdd")));
        ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Scansiona pasto")));
        ASSERT_TRUE(waitUntil([&] {
            clock.advance(200);
            if (camera) camera->feed(testsupport::linearBarcodeImage(fake::DietStore::kYogurtBarcode));
            return shown(QStringLiteral("scannerConfirmButton")) != nullptr;
        }, kMealsWait));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("scannerConfirmButton")));
        QLineEdit* portion = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (portion = shown<QLineEdit>(QStringLiteral("scanPortion"))) != nullptr; }, kMealsWait));
        portion->selectAll();
        QTest::keyClicks(portion, QStringLiteral("250 g"));
        ASSERT_EQ(shown<QLineEdit>(QStringLiteral("scanCalories"))->text(), QStringLiteral("143")) << "57 kcal per 100 g";
        keep(wide + QStringLiteral("-scan"));
        const int logsBeforeScan = backend.count(QStringLiteral("POST"), kMealsLog);
        ASSERT_TRUE(clickWhenShown(QStringLiteral("scanRegister")));
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kMealsLog, logsBeforeScan + 1, kMealsWait));
        EXPECT_EQ(loggedSince(logsBeforeScan), QStringList{QStringLiteral("Yogurt greco 0% grassi")});
        // Its answer rebuilds the day's timeline: the next tap waits for it,
        // or it may land on a button that is about to go.
        ASSERT_TRUE(testsupport::waitUntilQuiet());

        // "Aggiungi manualmente" with a recent meal, and "I miei pasti".
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietTimelineAdd")));
        ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Aggiungi manualmente")));
        QWidget* recent = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (recent = shownWith(QStringLiteral("addMealsRecent"), "mealName", QStringLiteral("Mela e mandorle"))) != nullptr; },
                              kMealsWait));
        click(recent);
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("addMealsFood")) != nullptr; }, kMealsWait));
        keep(wide + QStringLiteral("-wizard"));
        closeSheet(QStringLiteral("addMealsWizard"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietTimelineAdd")));
        ASSERT_TRUE(chooseMenuEntry(QStringLiteral("I miei pasti")));
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("customMealRow")) != nullptr; }, kMealsWait));
        keep(wide + QStringLiteral("-custom"));
        closeSheet(QStringLiteral("myCustomMealsSheet"));

        // The narrow day view: lunch gets one more alternative, a recipe.
        app->resize(1000, 760);
        DietMobileDayView* day = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            DietScreen* page = dietPage();
            day = page ? page->findChild<DietMobileDayView*>() : nullptr;
            return page && page->shownState() == QStringLiteral("mobile") && day && day->slotCard(QStringLiteral("pranzo"));
        }, kMealsWait));
        const QString narrow = QStringLiteral("meals-1000x760-") + look;
        keep(narrow);
        const int before = day->slotCard(QStringLiteral("pranzo"))->alternativeCount();
        click(testsupport::visibleChild(day->slotCard(QStringLiteral("pranzo")), QStringLiteral("mealSlotHeader")));
        ASSERT_TRUE(waitUntil([&] { return !day->slotCard(QStringLiteral("pranzo"))->inputs().collapsed; }, kMealsWait));
        keep(narrow + QStringLiteral("-lunch"));
        click(testsupport::visibleChild(day->slotCard(QStringLiteral("pranzo")), QStringLiteral("mealSlotAddOption")));
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("planAddSheet")) != nullptr; }, kMealsWait));
        keep(narrow + QStringLiteral("-plan-add"));
        // A searched food's portion in pieces, then back to the recipes.
        auto* field = shown<QLineEdit>(QStringLiteral("planAddSearch"));
        ASSERT_TRUE(field);
        QTest::keyClicks(field, QStringLiteral("uovo"));
        clock.advance(350);
        ASSERT_TRUE(waitUntil([&] { return shownWith(QStringLiteral("planFoodTile"), "foodName", QStringLiteral("Uovo intero")) != nullptr; }, kMealsWait));
        click(shownWith(QStringLiteral("planFoodTile"), "foodName", QStringLiteral("Uovo intero")));
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("pickerPieces")) != nullptr; }, kMealsWait));
        keep(narrow + QStringLiteral("-picker"));
        closeSheet(QStringLiteral("planFoodPicker"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("planAddClear")));
        click(shownWith(QStringLiteral("dietFilterChip"), "label", QStringLiteral("Vegano")));
        keep(narrow + QStringLiteral("-plan-add-vegan"));
        click(shownWith(QStringLiteral("planRecipeTile"), "recipeName", QStringLiteral("Insalata di lenticchie e rucola")));
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("recipeDetailAdd")) != nullptr; }, kMealsWait));
        keep(narrow + QStringLiteral("-recipe"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("recipeDetailAdd")));
        ASSERT_TRUE(waitUntil([&] {
            MealSlotCard* lunch = day->slotCard(QStringLiteral("pranzo"));
            return !shown(QStringLiteral("planAddSheet")) && lunch && lunch->alternativeCount() == before + 1;
        }, kMealsWait));
        keep(narrow + QStringLiteral("-lunch-added"));
        closeApp();
    }
}

// "Aggiungi alimento" on the dinner card: the foods go to dinner unless
// another meal is picked (here by the keyboard), and each shows in its meal's
// card and timeline row as soon as the log answered.
TEST_F(MealsFlowTest, AFoodAddedFromAMealCardGoesToThatMealOrThePickedOneAndShowsThere) {
    ASSERT_NO_FATAL_FAILURE(signInTheDemoClient());
    ASSERT_NO_FATAL_FAILURE(openDiet());

    const auto row = [&](const QString& key) -> DietTimelineRow* {
        for (DietTimelineRow* r : app->findChildren<DietTimelineRow*>(QStringLiteral("diet-timeline-") + key))
            if (r->isVisible()) return r;
        return nullptr;
    };
    const auto card = [&]() -> DietMealCard* {
        for (DietMealCard* c : app->findChildren<DietMealCard*>())
            if (c->isVisible()) return c;
        return nullptr;
    };
    const auto cardNames = [&] {
        QStringList out;
        if (DietMealCard* c = card())
            for (const DietMealCard::Food& f : c->model().foods) out << f.meal.value("meal_name").toString();
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("cena")) && row(QStringLiteral("colazione")); }, kMealsWait));
    // The rows stand before the day's meals are read (the home's cards under
    // its top, which read them too, come a turn later): what they held
    // before is what they show once the reads are in.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const DietTimelineMeal dinnerBefore = row(QStringLiteral("cena"))->meal();
    const DietTimelineMeal breakfastBefore = row(QStringLiteral("colazione"))->meal();
    click(row(QStringLiteral("cena")));
    ASSERT_TRUE(waitUntil([&] { return card() && card()->model().slot.key == QStringLiteral("cena"); }, kMealsWait));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QString add = shown(QStringLiteral("dietMealAddFood")) ? QStringLiteral("dietMealAddFood") : QStringLiteral("dietEmptyAddFood");
    ASSERT_TRUE(clickWhenShown(add));

    FoodSearchSheet* search = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (search = shown<FoodSearchSheet>(QStringLiteral("foodSearchSheet"))) != nullptr; }, kMealsWait));
    QTest::keyClicks(search->searchField()->input(), QStringLiteral("pasta"));
    clock.advance(FoodSearchSheet::kDebounceMs);
    ASSERT_TRUE(waitUntil([&] { return !search->results().isEmpty() && !search->isLoading(); }, kMealsWait));
    const QStringList foods{QStringLiteral("Pasta di semola (cruda)"), QStringLiteral("Pasta integrale (cruda)")};
    for (const QString& food : foods) {
        QWidget* result = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (result = shownWith(QStringLiteral("foodResultCard"), "foodName", food)) != nullptr; }, kMealsWait));
        click(testsupport::visibleChild(result, QStringLiteral("foodResultMark")));
        ASSERT_TRUE(waitUntil([&] {
            QWidget* c = shownWith(QStringLiteral("foodResultCard"), "foodName", food);
            return c && c->property("selected").toBool();
        }, kMealsWait));
    }
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchContinue")));
    QWidget* batch = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (batch = shown(QStringLiteral("batchPortionSheet"))) != nullptr; }, kMealsWait));
    QList<AppDropdown*> slots = batch->findChildren<AppDropdown*>(QStringLiteral("batchSlot"));
    ASSERT_EQ(slots.size(), 2);
    for (AppDropdown* slot : slots) EXPECT_EQ(slot->shownText(), QStringLiteral("Cena")) << "the meal whose card was used";

    // The second food to breakfast from the keyboard: the drop-down shows it.
    // Under a display server the window takes the keyboard only once active.
    slots.at(1)->window()->activateWindow();
    slots.at(1)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return slots.at(1)->hasFocus(); }, kMealsWait));
    QTest::keyClick(slots.at(1), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return testsupport::menuEntryLabelled(app.get(), QStringLiteral("Colazione")) != nullptr; }, kMealsWait));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return slots.at(1)->shownText() == QStringLiteral("Colazione"); }, kMealsWait));
    EXPECT_EQ(slots.at(0)->shownText(), QStringLiteral("Cena"));

    const int logsBefore = backend.count(QStringLiteral("POST"), kMealsLog);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("batchSaveAll")));
    ASSERT_TRUE(waitUntil([&] { return testsupport::shownToastText() == QStringLiteral("2 pasti registrati"); }, kMealsWait));
    const QList<fake::RecordedRequest> logs = backend.requests(QStringLiteral("POST"), kMealsLog);
    ASSERT_EQ(logs.size(), logsBefore + 2);
    EXPECT_EQ(logs.at(logsBefore).jsonObject().value("meal_type").toString(), QStringLiteral("cena"));
    EXPECT_EQ(logs.at(logsBefore + 1).jsonObject().value("meal_type").toString(), QStringLiteral("colazione"));
    const int dinnerKcal = logs.at(logsBefore).jsonObject().value("cals").toInt();
    const int breakfastKcal = logs.at(logsBefore + 1).jsonObject().value("cals").toInt();

    // At once, without leaving the page: the dinner card lists its food, both rows count theirs.
    ASSERT_TRUE(waitUntil([&] { return cardNames().contains(foods.at(0)); }, kMealsWait)) << cardNames().join(", ").toStdString();
    EXPECT_FALSE(cardNames().contains(foods.at(1)));
    EXPECT_EQ(row(QStringLiteral("cena"))->meal().foods, dinnerBefore.foods + 1);
    EXPECT_EQ(row(QStringLiteral("cena"))->meal().kcal, dinnerBefore.kcal + dinnerKcal);
    // Each log's answer reloads the day: the second one may land a turn later.
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("colazione")) && row(QStringLiteral("colazione"))->meal().foods == breakfastBefore.foods + 1; },
                          kMealsWait));
    EXPECT_EQ(row(QStringLiteral("colazione"))->meal().kcal, breakfastBefore.kcal + breakfastKcal);
    keep(QStringLiteral("meals-1440x900-dark-logged-into-dinner"));
}

}  // namespace
