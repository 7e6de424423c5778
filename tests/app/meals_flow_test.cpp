// Logging meals and adding to the plan in the whole program with the demo
// client, in the dark and the light look: at 1440x900 the food search
// ("pasta", two foods ticked and logged in one go), the demo barcode's scan
// result logged, the add-meals wizard and the custom meals; at 1000x760 the
// narrow day view, where a recipe becomes another lunch option. With
// MOVARA_SCREENSHOT_DIR set each step is kept as a picture
// (scripts/screenshot-meals).

#include "config/client_colors.h"
#include "core/prefs.h"
#include "core/router.h"
#include "gym_app.h"
#include "screens/diet_desktop_view.h"
#include "screens/diet_mobile_day_view.h"
#include "screens/diet_screen.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/program_theme.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/camera_scanner.h"
#include "widgets/diet/food_search_sheet.h"
#include "widgets/diet/meal_slot_card.h"
#include "widgets/diet/plan_add_sheet.h"
#include "widgets/onboarding/onboarding_tour.h"

#include <QApplication>
#include <QLineEdit>

#include <QTest>

namespace {

using testsupport::waitUntil;

constexpr int kFlowWait = 20000;
const QString kMealsLog = QStringLiteral("/api/client/diet/log");
const QString kMealsAdd = QStringLiteral("/api/client/weekly-meal-plan/add");

class MealsFlowTest : public testsupport::SessionTest {
protected:
    void TearDown() override {
        app.reset();
        QCoreApplication::processEvents();
        ClientColors::setLight(false);
        SessionTest::TearDown();
    }
    template <typename T = QWidget>
    T* shown(const QString& name) const {
        return testsupport::visibleChild<T>(app.get(), name);
    }
    template <typename T = QWidget>
    T* waitShown(const QString& name) {
        T* w = nullptr;
        waitUntil([&] { return (w = shown<T>(name)) != nullptr; }, kFlowWait);
        return w;
    }
    void click(QWidget* w) {
        ASSERT_TRUE(w) << "nothing to click";
        testsupport::clickThrough(app.get(), w);
    }
    bool clickWhenShown(const QString& name) {
        QWidget* target = waitShown(name);
        if (target) click(target);
        return target != nullptr;
    }
    bool gone(const QString& name) {
        return waitUntil([&] { return shown(name) == nullptr; }, kFlowWait);
    }
    bool chooseMenuEntry(const QString& label) {
        QWidget* entry = nullptr;
        const bool found = waitUntil([&] { return (entry = testsupport::menuEntryLabelled(app.get(), label)) != nullptr; }, kFlowWait);
        if (found) click(entry);
        return found;
    }
    QWidget* withProperty(const QString& name, const char* property, const QString& value) const {
        for (QWidget* w : app->findChildren<QWidget*>(name))
            if (w->isVisible() && w->property(property).toString() == value) return w;
        return nullptr;
    }
    bool typeInto(const QString& name, const QString& text) {
        QWidget* holder = waitShown(name);
        auto* edit = holder ? qobject_cast<QLineEdit*>(holder) : nullptr;
        if (holder && !edit) edit = holder->findChild<QLineEdit*>();
        if (!edit) return false;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        return edit->text() == text;
    }
    void dismissTop() {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : app.get(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    void keep(const QString& name) {
        QTest::qWait(150);  // the last repaint
        testsupport::keepScreenshot(app.get(), name);
    }
    DietScreen* dietPage() const {
        for (DietScreen* p : app->findChildren<DietScreen*>())
            if (p->isVisible()) return p;
        return nullptr;
    }
    std::unique_ptr<GymApp> app;
};

TEST_F(MealsFlowTest, TheDemoClientLogsMealsAndAddsARecipeToThePlanInBothLooks) {
    const QDate thursday(2026, 1, 1);
    clock.jumpWallClock(QDateTime(thursday, QTime(12, 0)).toMSecsSinceEpoch() - clock.nowMs());
    backend.gym().setToday(thursday);
    session->prefs->setBool(OnboardingTourController::kDismissedKey, true);
    ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    testsupport::ProgramTheme theme(testsupport::ProgramTheme::picturesWanted());

    for (const bool light : {false, true}) {
        const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
        SCOPED_TRACE(look.toStdString());
        backend.clearRequests();
        ClientColors::setLight(light);
        GymApp::Options options;
        options.connectServices = false;
        app = std::make_unique<GymApp>(session->container(), options);
        app->resize(1440, 900);
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        ASSERT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return app->router() && app->router()->location() == QStringLiteral("/home"); }));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("clientSidebarTab1")));
        DietScreen* page = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            page = dietPage();
            return page && page->desktopView() && !page->desktopView()->dayEmpty();
        }, kFlowWait));

        // The food search: "pasta", two foods ticked, their portions, logged.
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietTimelineAdd")));
        ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Cerca alimento")));
        auto* search = waitShown<FoodSearchSheet>(QStringLiteral("foodSearchSheet"));
        ASSERT_TRUE(search);
        ASSERT_TRUE(typeInto(QStringLiteral("foodSearchField"), QStringLiteral("pasta")));
        clock.advance(FoodSearchSheet::kDebounceMs);
        ASSERT_TRUE(waitUntil([&] { return !search->isLoading() && search->results().size() >= 2; }, kFlowWait));
        QStringList ticked;
        for (const food_search::OffFood& f : search->results().mid(0, 3)) {
            if (ticked.size() == 2) break;
            QWidget* card = withProperty(QStringLiteral("foodResultCard"), "foodName", f.name);
            if (!card) continue;
            click(card->findChild<QWidget*>(QStringLiteral("foodResultMark")));
            ticked << f.name;
        }
        ASSERT_EQ(ticked.size(), 2);
        ASSERT_TRUE(waitUntil([&] { return search->selection().size() == 2; }, kFlowWait));
        keep(QStringLiteral("meals-1440x900-") + look + QStringLiteral("-search"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchContinue")));
        ASSERT_TRUE(waitShown(QStringLiteral("batchPortionSheet")));
        keep(QStringLiteral("meals-1440x900-") + look + QStringLiteral("-portions"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("batchSaveAll")));
        ASSERT_TRUE(gone(QStringLiteral("foodSearchSheet")));
        ASSERT_EQ(backend.count(QStringLiteral("POST"), kMealsLog), 2);
        QStringList logged;
        for (const auto& r : backend.requests(QStringLiteral("POST"), kMealsLog)) logged << r.jsonObject().value("name").toString();
        EXPECT_EQ(logged, ticked);

        // The demo barcode, its result checked and logged.
        ScanResult scan;
        scan.type = QStringLiteral("barcode");
        scan.barcode = fake::DietStore::kYogurtBarcode;
        testsupport::Pending<std::monostate> scanned;
        testsupport::start(page->handleScan(scan), scanned);
        ASSERT_TRUE(waitShown(QStringLiteral("scanResultDialog")));
        keep(QStringLiteral("meals-1440x900-") + look + QStringLiteral("-scan"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("scanRegister")));
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kMealsLog, 3, kFlowWait));
        EXPECT_EQ(backend.requests(QStringLiteral("POST"), kMealsLog).last().jsonObject().value("name").toString(),
                  QStringLiteral("Yogurt greco 0% grassi"));
        ASSERT_TRUE(waitUntil([&] { return scanned.done; }, kFlowWait));

        // The wizard and the custom meals, looked at.
        ASSERT_TRUE(gone(QStringLiteral("scanResultDialog")));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietTimelineAdd")));
        ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Aggiungi manualmente")));
        ASSERT_TRUE(waitShown(QStringLiteral("addMealsWizard")));
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("addMealsRecent")) != nullptr; }, kFlowWait));
        keep(QStringLiteral("meals-1440x900-") + look + QStringLiteral("-wizard"));
        dismissTop();
        ASSERT_TRUE(gone(QStringLiteral("addMealsWizard")));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietTimelineAdd")));
        ASSERT_TRUE(chooseMenuEntry(QStringLiteral("I miei pasti")));
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("customMealRow")) != nullptr; }, kFlowWait));
        keep(QStringLiteral("meals-1440x900-") + look + QStringLiteral("-custom"));
        dismissTop();
        ASSERT_TRUE(gone(QStringLiteral("myCustomMealsSheet")));

        // The narrow day view: a recipe as another lunch option.
        app->resize(1000, 760);
        DietMobileDayView* day = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            day = shown<DietMobileDayView>(QStringLiteral("dietMobileDayView"));
            return day && day->shownBody() == QStringLiteral("plan") && day->slotCard(QStringLiteral("pranzo"));
        }, kFlowWait));
        keep(QStringLiteral("meals-1000x760-") + look);
        const int options = day->slotCard(QStringLiteral("pranzo"))->alternativeCount();
        QWidget* more = nullptr;
        for (QWidget* w : day->slotCard(QStringLiteral("pranzo"))->findChildren<QWidget*>(QStringLiteral("mealSlotAddOption")))
            if (w->isVisible()) more = w;
        click(more);
        auto* sheet = waitShown<PlanAddSheet>(QStringLiteral("planAddSheet"));
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(clickWhenShown(QStringLiteral("planAddRecipesSwitch")));
        ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("planRecipeTile")) != nullptr; }, kFlowWait));
        keep(QStringLiteral("meals-1000x760-") + look + QStringLiteral("-add"));
        click(shown(QStringLiteral("planRecipeTile")));
        ASSERT_TRUE(waitShown(QStringLiteral("recipeDetailSheet")));
        keep(QStringLiteral("meals-1000x760-") + look + QStringLiteral("-recipe"));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("recipeDetailAdd")));
        ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kMealsAdd, 1, kFlowWait));
        const QJsonObject sent = backend.requests(QStringLiteral("POST"), kMealsAdd).first().jsonObject();
        EXPECT_EQ(sent.value("meal_type").toString(), QStringLiteral("pranzo"));
        EXPECT_EQ(sent.value("day_of_week").toInt(), 3);
        EXPECT_EQ(sent.value("alternative_index").toInt(), options);
        ASSERT_TRUE(gone(QStringLiteral("planAddSheet")));
        ASSERT_TRUE(waitUntil([&] {
            DietMobileDayView* v = shown<DietMobileDayView>(QStringLiteral("dietMobileDayView"));
            return v && v->slotCard(QStringLiteral("pranzo")) && v->slotCard(QStringLiteral("pranzo"))->alternativeCount() == options + 1;
        }, kFlowWait));
        keep(QStringLiteral("meals-1000x760-") + look + QStringLiteral("-added"));
        app.reset();
        QCoreApplication::processEvents();
    }
}

}  // namespace
