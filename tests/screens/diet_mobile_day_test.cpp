// The narrow day view of the diet tab with the demo client on the fake
// backend: today's slot cards (whole alternatives logged, a meal unticked,
// the followed alternative), other days read-only, the free day, today's
// own log without plan meals, "Crea la mia dieta", and the sheets a slot
// opens (another option at the next alternative, "Modifica pasto").

#include "screens/diet_mobile_day_view.h"
#include "screens/diet_screen.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/diet/meal_slot_card.h"
#include "widgets/diet/plan_add_sheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <QTest>

namespace {

using testsupport::waitUntil;

// Runs the diet tab in a narrow window against the fake backend and follows each action both ways:
// the request that reached the backend and the state the view shows after it. The date is pinned
// to a Thursday, so day 3 is today and other days are reached by the arrows or the picker. open()
// signs in, pushes the screen and waits for the first body, so changes to the fake data must come
// before it. The helpers then look up the view and its widgets afresh, because loading can replace
// them between steps.
constexpr int kDayWait = 20000;  // generous: the machine may be busy

const QString kDayLog = QStringLiteral("/api/client/diet/log");
// 2026-01-01 is a Thursday (index 3); the demo's free day is then Sunday.
const QDate kDayThursday(2026, 1, 1);

// Fixture that owns the window; navigator and page belong to it through Qt's parent chain and are
// plain pointers. Both stay null until open() is called.
class DietMobileDayTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The entrance state is static, so an earlier test in the same process could otherwise
        // change how the screen starts.
        DietScreen::_resetEntranceForTests();
        // The jump is a distance, not a target: noon of the chosen day minus the clock's present
        // reading. Noon stays clear of the change of date during a slow run.
        clock.jumpWallClock(QDateTime(kDayThursday, QTime(12, 0)).toMSecsSinceEpoch() - clock.nowMs());
        // The backend has its own idea of today. It must agree with the app's clock, or the day
        // shown as today and the day of the log entries would differ.
        backend.gym().setToday(kDayThursday);
    }
    void TearDown() override {
        // A test that ended before open() has no navigator to detach.
        if (navigator) globalNavigatorKey().detach(navigator);
        window.reset();
        // Objects released with deleteLater() are destroyed now, while the session they were built
        // on still exists; the base TearDown comes after that.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionTest::TearDown();
    }
    // A reference into the fake backend's own data, not a copy: clearing meals through it changes
    // what the next load returns.
    fake::DietStore::Client& store() { return backend.gym().dietStore().of(*backend.gym().account(QStringLiteral("demo.client"))); }

    // Signs in and opens the tab in a narrow window; waits for the day view's plan.
    DietMobileDayView* open(const QString& body = QStringLiteral("plan")) {
        // EXPECT is used in here because ASSERT needs a void function. The caller therefore checks
        // the returned view, which is null if it did not appear.
        EXPECT_TRUE(session->signIn(QStringLiteral("demo.client")));
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        page = new DietScreen(session->container());
        navigator->pushPage(page);
        globalNavigatorKey().attach(navigator);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(waitUntil([&] { return view() && view()->shownBody() == body; }, kDayWait)) << (view() ? view()->shownBody().toStdString() : "");
        // Forgets the requests made while signing in and loading, so that later counts cover the
        // test's own actions alone.
        backend.clearRequests();
        return view();
    }
    // Looked up on each call, so a view that was replaced after a reload or a change of day is not
    // used through an old pointer.
    DietMobileDayView* view() const { return testsupport::visibleChild<DietMobileDayView>(window.get(), QStringLiteral("dietMobileDayView")); }
    void click(QWidget* w) {
        ASSERT_TRUE(w) << "nothing to click";
        testsupport::clickThrough(window.get(), w);
    }
    template <typename T = QWidget>
    T* shown(const QString& name) const {
        return testsupport::visibleChild<T>(window.get(), name);
    }
    // The result lets the caller ASSERT on a widget that did not appear in time. The predicate
    // stores the target, so the click uses the one just found.
    bool clickWhenShown(const QString& name) {
        QWidget* target = nullptr;
        if (!waitUntil([&] { return (target = shown(name)) != nullptr; }, kDayWait)) return false;
        click(target);
        return true;
    }
    // The named child of a slot card (the card of the view as it is now).
    QWidget* inCard(const QString& slot, const QString& name) const {
        MealSlotCard* card = view() ? view()->slotCard(slot) : nullptr;
        if (!card) return nullptr;
        for (QWidget* w : card->findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Waits for the day number and for the end of loading; the number alone may already be right
    // while the body is still on its way.
    bool showsDay(int day) {
        return waitUntil([&] { return view() && view()->shownDayNumber() == day && view()->shownBody() != QLatin1String("loading"); }, kDayWait);
    }

    std::unique_ptr<QWidget> window;
    core::Navigator* navigator = nullptr;
    DietScreen* page = nullptr;
};

TEST_F(DietMobileDayTest, TodaysSlotsLogAWholeAlternativeAndUntickAMeal) {
    DietMobileDayView* v = open();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->todayShown());
    EXPECT_EQ(v->shownDayNumber(), 3);
    QStringList slots;
    for (MealSlotCard* card : v->slotCards()) slots << card->inputs().mealType;
    EXPECT_EQ(slots, (QStringList{"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena"}));
    // Lunch follows its second alternative.
    ASSERT_TRUE(v->slotCard(QStringLiteral("pranzo")));
    // Positions count from zero, so 1 is the second alternative.
    EXPECT_EQ(v->slotCard(QStringLiteral("pranzo"))->shownPosition(), 1);

    // The meals are taken before the click, since they give the number of requests to wait for and
    // the names expected in them.
    const QList<QJsonObject> breakfast = v->slotCard(QStringLiteral("colazione"))->shownMeals();
    ASSERT_FALSE(breakfast.isEmpty());
    click(inCard(QStringLiteral("colazione"), QStringLiteral("mealSlotRegister")));
    // One POST is expected per meal of the alternative, and the slot counts as eaten only later,
    // when the view has caught up; hence two separate waits.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kDayLog, int(breakfast.size()), kDayWait));
    ASSERT_TRUE(waitUntil([&] { return view()->slotCard(QStringLiteral("colazione"))->slotEaten(); }, kDayWait));
    QStringList sent;
    for (const auto& r : backend.requests(QStringLiteral("POST"), kDayLog)) {
        sent << r.jsonObject().value("name").toString();
        EXPECT_EQ(r.jsonObject().value("meal_type").toString(), QStringLiteral("colazione"));
    }
    QStringList planned;
    for (const QJsonObject& m : breakfast) planned << m.value("meal_name").toString();
    // Compared as lists, so the meals must be logged in the order the card shows them.
    EXPECT_EQ(sent, planned);
    EXPECT_FALSE(inCard(QStringLiteral("colazione"), QStringLiteral("mealSlotRegister"))) << "nothing left to log";

    // Unticking one meal removes its log entry.
    ASSERT_TRUE(waitUntil([&] { return inCard(QStringLiteral("colazione"), QStringLiteral("mealSlotUndo")) != nullptr; }, kDayWait));
    click(inCard(QStringLiteral("colazione"), QStringLiteral("mealSlotUndo")));
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& r : backend.requests())
            if (r.method == QLatin1String("DELETE") && r.path.startsWith(kDayLog)) return true;
        return false;
    }, kDayWait));
    // Taking back a single meal is enough for the slot to stop counting as eaten.
    ASSERT_TRUE(waitUntil([&] { return !view()->slotCard(QStringLiteral("colazione"))->slotEaten(); }, kDayWait));
}

TEST_F(DietMobileDayTest, OtherDaysAreReadOnlyAndTheFreeDaySaysSo) {
    DietMobileDayView* v = open();
    ASSERT_TRUE(v);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietDayNext")));
    ASSERT_TRUE(showsDay(4));
    EXPECT_EQ(view()->shownBody(), QStringLiteral("plan"));
    EXPECT_FALSE(view()->todayShown());
    for (MealSlotCard* card : view()->slotCards()) EXPECT_FALSE(card->inputs().canTick) << card->inputs().mealType.toStdString();
    EXPECT_FALSE(inCard(QStringLiteral("colazione"), QStringLiteral("mealSlotRegister")));
    EXPECT_TRUE(shown(QStringLiteral("dietOnlyToday")));
    EXPECT_EQ(page->selectedDay(), 4) << "the tab follows the day";

    // Sunday from the weekday picker: the free day.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietDayPicker")));
    // Weekdays count from Monday as 0, which makes 6 Sunday.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietWeekday-6")));
    ASSERT_TRUE(showsDay(6));
    EXPECT_EQ(view()->shownBody(), QStringLiteral("free"));
    EXPECT_TRUE(shown(QStringLiteral("dietFreeDay")));
    // Back from Monday wraps to Sunday.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietDayNext")));
    ASSERT_TRUE(showsDay(0));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietDayPrev")));
    ASSERT_TRUE(showsDay(6));
    // Moving through the days must not log anything. The count starts at open(), which cleared the
    // earlier requests.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kDayLog), 0);
}

TEST_F(DietMobileDayTest, WithoutPlanMealsTodayShowsTheOwnLogAndOtherDaysOfferAPlan) {
    // Done before open(), so the first load already finds a plan without meals and the day opens
    // on the body "self".
    store().plan.meals.clear();
    DietMobileDayView* v = open(QStringLiteral("self"));
    ASSERT_TRUE(v);
    EXPECT_TRUE(shown(QStringLiteral("dietSelfSlot")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietDayNext")));
    ASSERT_TRUE(showsDay(4));
    EXPECT_EQ(view()->shownBody(), QStringLiteral("create"));
    EXPECT_TRUE(shown(QStringLiteral("dietCreatePlanPrompt")));
}

TEST_F(DietMobileDayTest, AnotherOptionOpensAtTheNextAlternativeAndAMealCanBeEdited) {
    DietMobileDayView* v = open();
    ASSERT_TRUE(v);
    // Starts at -1 so that a dinner without alternatives is caught by the ASSERT below and not
    // taken for index 0.
    int highest = -1;
    for (const QJsonObject& m : store().plan.meals)
        if (m.value("day_of_week").toInt() == 3 && m.value("meal_type").toString() == QLatin1String("cena"))
            highest = std::max(highest, m.value("alternative_index").toInt());
    ASSERT_GE(highest, 0);
    click(inCard(QStringLiteral("cena"), QStringLiteral("mealSlotAddOption")));
    PlanAddSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = shown<PlanAddSheet>(QStringLiteral("planAddSheet"))) != nullptr; }, kDayWait));
    EXPECT_EQ(sheet->dayOfWeek(), 3);
    EXPECT_EQ(sheet->mealType(), QStringLiteral("cena"));
    // The new option takes the next free index. With alternatives 0 and 1, highest is 1, the sheet
    // opens at 2, and the card later counts 3, which is highest + 2.
    EXPECT_EQ(sheet->alternativeIndex(), highest + 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planAddManual")));
    QLineEdit* name = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (name = shown<QLineEdit>(QStringLiteral("manualName"))) != nullptr; }, kDayWait));
    name->setText(QStringLiteral("Orata al cartoccio"));
    shown<QLineEdit>(QStringLiteral("manualKcal"))->setText(QStringLiteral("320"));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("manualAdd")));
    // The sheet has to close first; the longer wait for the reloaded plan follows separately, so a
    // failure tells which of the two steps stuck.
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("planAddSheet")); }, kDayWait));
    // The plan reloads and the slot offers one alternative more.
    ASSERT_TRUE(waitUntil([&] {
        MealSlotCard* card = view() ? view()->slotCard(QStringLiteral("cena")) : nullptr;
        return card && card->alternativeCount() == highest + 2;
    }, kDayWait));

    // "Modifica pasto" from a meal's options.
    const QJsonObject meal = view()->slotCard(QStringLiteral("colazione"))->shownMeals().first();
    testsupport::Pending<std::monostate> options;
    // The options sheet is started without waiting for its result, because the task goes on while
    // the sheet is open and the test has to click an entry in it meanwhile.
    testsupport::start(view()->_showMealOptions(meal), options);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietMealOption-edit")));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("editPlanMealSheet")) != nullptr; }, kDayWait));
    // The edit sheet opens filled with the meal that was passed in, which shows that the choice
    // carried the right meal along.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("editPlanName"))->text(), meal.value("meal_name").toString());
}

}  // namespace
