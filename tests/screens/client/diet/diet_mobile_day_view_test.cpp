// The day view of narrow windows with the demo client on the fake backend:
// the header's arrows and weekday picker, what each kind of day shows (the
// plan's slots in slot order, a free day, today's own log by slot, the
// prompt to create a plan), "Registra" and its undo on today's meals only,
// alternatives picked by a dot or a swipe, "oppure…" adding a recipe as
// the next alternative, and a meal's options ("Modifica pasto", "Elimina
// pasto"). The slot card alone: what its inputs make it show.

#include "screens/client/diet/diet_mobile_day_view.h"

#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "screens/client/diet/diet_screen.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/diet/meal_slot_card.h"
#include "widgets/diet/plan_add_sheet.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <QTest>

#include <functional>
#include <vector>

namespace {

using fake::Reply;
using testsupport::waitUntil;

constexpr int kDayWait = 20000;  // generous: the machine may be busy

// New entries are posted here and removed under this path followed by a slash and their id. The
// list of a whole day is read from another address, which one test scripts with its date.
const QString kDayLog = QStringLiteral("/api/client/diet/log");
const QString kDayPlan = QStringLiteral("/api/client/weekly-meal-plan");
const QString kDayPlanAdd = QStringLiteral("/api/client/weekly-meal-plan/add");
const QString kDayChoice = QStringLiteral("/api/client/diet/chosen-alternative");

// 2026-01-01 is a Thursday (weekday 3); the demo plan's free day is Sunday.
const QDate kDayThursday(2026, 1, 1);

// Fixture for the day view in a narrow window, with today fixed to a Thursday. Taps lead to
// requests and redraws, so a test acts, waits for settled() and then looks its widgets up again by
// slot name.
class DietMobileDayViewTest : public testsupport::SessionTest, public testsupport::WindowDriving {
protected:
    QWidget* driven() const override { return window.get(); }
    void SetUp() override {
        SessionTest::SetUp();
        DietScreen::_resetEntranceForTests();
        // The jump is a distance from the present fake time to Thursday noon. The backend's today
        // is set to the same date, because what may be ticked and which body is shown both depend
        // on which weekday is today.
        clock.jumpWallClock(QDateTime(kDayThursday, QTime(12, 0)).toMSecsSinceEpoch() - clock.nowMs());
        backend.gym().setToday(kDayThursday);
    }
    void TearDown() override {
        // The global key must drop the navigator while it still exists. The window's destruction
        // on the next line takes the navigator with it.
        if (navigator) globalNavigatorKey().detach(navigator);
        window.reset();
        // Runs the pending deleteLater() calls while the session that those widgets use is still
        // there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionTest::TearDown();
    }

    // The diet tab of a 1000 px window, signed in as the demo client, once
    // its day view has drawn the loaded plan.
    DietMobileDayView* open() {
        // A null result stands for a failed sign-in, since ASSERT cannot be used in a function
        // that returns a value. Callers assert on the pointer.
        if (!session->signIn(QStringLiteral("demo.client"))) return nullptr;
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
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        // The order matters: settled() goes through view() without checking it, so view() has to
        // be known to exist first. At a width of 1000 the page reports the "mobile" state.
        EXPECT_TRUE(waitUntil([&] { return page->shownState() == QStringLiteral("mobile") && view() && settled(); }, kDayWait));
        return view();
    }
    DietMobileDayView* view() const { return page ? page->findChild<DietMobileDayView*>() : nullptr; }
    // Two conditions, a body past its loading state and no activity left. While the body is still
    // loading the second one is not even tried.
    bool settled() const { return view()->shownBody() != QStringLiteral("loading") && testsupport::waitUntilQuiet(); }
    // Shows another weekday through the header's arrows.
    void showDay(int day) {
        // Goes forward one day per click and relies on Sunday leading on to Monday, so Thursday to
        // Tuesday takes five clicks. The day has to be from 0, Monday, to 6, Sunday, or the loop
        // would not end.
        while (view()->inputs().selectedDay != day) {
            click(shown(QStringLiteral("dietDayNext")));
            ASSERT_TRUE(waitUntil([&] { return settled(); }, kDayWait));
        }
    }
    // A null root gives null back, so a lookup inside a slot that is not there at the moment ends
    // as a failed check and not as a crash.
    template <typename T = QWidget>
    T* shownIn(QWidget* root, const QString& name) const {
        return root ? testsupport::visibleChild<T>(root, name) : nullptr;
    }
    QStringList slotOrder() const {
        QStringList keys;
        // Reads the cards in the order the view keeps them and leaves out hidden ones, so the
        // result is the order of the slots on screen.
        for (MealSlotCard* c : view()->slotCards())
            if (c->isVisible()) keys << c->inputs().mealType;
        return keys;
    }
    // The card of a slot as drawn now (every redraw builds the cards again:
    // never keep one across a turn of the event loop).
    MealSlotCard* slot(const QString& key) const { return view()->slotCard(key); }
    // Opens a slot's card; true once it shows expanded.
    bool expand(const QString& key) {
        if (!slot(key)) return false;
        // The header toggles, so it is tapped just when the card is collapsed. A tap on an open
        // card would close it.
        if (slot(key)->inputs().collapsed) click(shownIn(slot(key), QStringLiteral("mealSlotHeader")));
        // The card is looked up again at every check of the wait, because the tap has it rebuilt
        // and the earlier pointer would be stale.
        return waitUntil([&] { return slot(key) && slot(key)->isVisible() && !slot(key)->inputs().collapsed && settled(); }, kDayWait);
    }
    QWidget* inSlot(const QString& key, const QString& name) const { return shownIn(slot(key), name); }
    // Finds a meal's row by the name stored on it as a property. Hidden rows do not count, and the
    // card has to exist.
    QWidget* mealRow(MealSlotCard* card, const QString& name) const {
        for (QWidget* row : card->findChildren<QWidget*>(QStringLiteral("mealSlotMeal")))
            if (row->isVisible() && row->property("mealName").toString() == name) return row;
        return nullptr;
    }
    void rightClick(QWidget* w) {
        ASSERT_TRUE(w);
        // The menu event is built by hand with the widget's centre in both local and screen
        // coordinates. It is delivered at once, and the pass through the event loop lets the menu
        // it asks for appear.
        QContextMenuEvent e(QContextMenuEvent::Mouse, w->rect().center(), w->mapToGlobal(w->rect().center()));
        QCoreApplication::sendEvent(w, &e);
        QCoreApplication::processEvents();
    }
    // The plan meals of a slot on a day, as the backend holds them.
    QList<QJsonObject> storedMeals(int day, const QString& slot) {
        QList<QJsonObject> out;
        // Looks straight into the fake's store and sends nothing, so the recorded requests that
        // tests count stay untouched. The parameter named slot hides the method of that name here.
        for (const QJsonObject& m : backend.gym().dietStore().of(*backend.gym().account(QStringLiteral("demo.client"))).plan.meals)
            if (m.value("day_of_week").toInt() == day && m.value("meal_type").toString() == slot) out << m;
        return out;
    }

    std::unique_ptr<QWidget> window;
    core::Navigator* navigator = nullptr;
    QPointer<DietScreen> page;
};

TEST_F(DietMobileDayViewTest, TheArrowsGoRoundTheWeekAndThePickerJumpsToADay) {
    DietMobileDayView* v = open();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->inputs().selectedDay, 3);
    EXPECT_EQ(textOf(QStringLiteral("dietDayTitle")), QStringLiteral("Oggi"));
    EXPECT_EQ(textOf(QStringLiteral("dietDayDate")), QStringLiteral("Gio 1 gen"));
    showDay(6);
    EXPECT_EQ(textOf(QStringLiteral("dietDayTitle")), QStringLiteral("Dom"));
    // Thursday the 1st plus three clicks is Sunday the 4th, the last day of the same week.
    EXPECT_EQ(textOf(QStringLiteral("dietDayDate")), QStringLiteral("Dom 4 gen"));
    click(shown(QStringLiteral("dietDayNext")));
    ASSERT_TRUE(waitUntil([&] { return v->inputs().selectedDay == 0; }, kDayWait)) << "Sunday goes on to Monday";
    // Going on from Sunday stays within the shown week. Its Monday is 29 December, and not 5
    // January.
    EXPECT_EQ(textOf(QStringLiteral("dietDayDate")), QStringLiteral("Lun 29 dic"));
    click(shown(QStringLiteral("dietDayPrev")));
    ASSERT_TRUE(waitUntil([&] { return v->inputs().selectedDay == 6; }, kDayWait)) << "and back to Sunday";

    // The weekday picker: today marked, the shown day in the accent, a tap jumps.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietDayPicker")));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("dietWeekdayPicker")) != nullptr; }, kDayWait));
    QStringList todayMarks;
    // The shown day is Sunday at this point while the mark sits on Thursday, so the mark follows
    // today and not the selection. Comparing the whole list also shows that it appears once.
    for (QLabel* l : shown(QStringLiteral("dietWeekdayPicker"))->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("oggi")) todayMarks << l->parentWidget()->objectName();
    EXPECT_EQ(todayMarks, QStringList{QStringLiteral("dietWeekday-3")});
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietWeekday-1")));
    // Picking a day does two things, it selects that day and closes the picker, and both are
    // waited for together.
    ASSERT_TRUE(waitUntil([&] { return v->inputs().selectedDay == 1 && !shown(QStringLiteral("dietWeekdayPicker")); }, kDayWait));
    EXPECT_EQ(page->selectedDay(), 1) << "the page owns the day";
}

TEST_F(DietMobileDayViewTest, EachKindOfDayShowsItsOwnBody) {
    ASSERT_TRUE(open());
    // The plan's slots in slot order, whatever the order of the stored list.
    EXPECT_EQ(view()->shownBody(), QStringLiteral("plan"));
    EXPECT_EQ(slotOrder(), (QStringList{"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena"}));
    EXPECT_FALSE(shown(QStringLiteral("dietOnlyToday")));
    // The demo plan's Sunday holds only the free-day marker.
    showDay(6);
    // A day whose list holds the marker and nothing else is a free day. Friday in the second half
    // of this test has a meal beside the marker and is treated differently.
    EXPECT_EQ(view()->shownBody(), QStringLiteral("free"));
    EXPECT_TRUE(shown(QStringLiteral("dietFreeDay")));
    // Ends the first half. The guarded page pointer turns null with its window, and open() builds
    // a fresh window for the plan scripted below.
    window.reset();

    // A plan with Thursday empty and an "altro" meal on Friday: today shows
    // the client's own log, one tile per slot of its five meals, then what
    // it logged under another type; Friday its one slot; Saturday the prompt.
    QJsonObject plan{{"4", QJsonArray{QJsonObject{{"id", 1}, {"meal_type", "altro"}, {"meal_name", "Barretta"}, {"calories", 180}},
                                      QJsonObject{{"id", 2}, {"meal_type", "free_day"}}}}};
    backend.script(QStringLiteral("GET"), kDayPlan, Reply::json(QJsonObject{{"plan", plan}, {"plan_mode", "fixed"}}));
    // The address carries the fixed date of today. "Snack" is none of the five slot names, so this
    // entry has no tile of its own among the regular ones.
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/diet-log/2026-01-01"),
                   Reply::json(QJsonObject{{"meals", QJsonArray{QJsonObject{{"id", 9}, {"meal_type", "colazione"}, {"meal_name", "Caffelatte"},
                                                                           {"calories", 120}, {"time", "07:10"}},
                                                               QJsonObject{{"id", 10}, {"meal_type", "Snack"}, {"calories", 90}}}}}));
    // The container belongs to the session and outlives the window, so it would still hold the
    // first plan. Invalidating it makes the next page read the scripted one.
    session->container().invalidate(weeklyMealPlanProvider);
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitUntil([&] { return view()->shownBody() == QStringLiteral("self") && settled(); }, kDayWait));
    QStringList tiles, subtitles;
    // Tile names and subtitles are collected side by side, so the same position in both lists
    // belongs to the same tile.
    for (QWidget* t : window->findChildren<QWidget*>(QStringLiteral("dietSelfSlot"))) {
        if (!t->isVisible()) continue;
        tiles << t->property("slotKey").toString();
        subtitles << shownIn<QLabel>(t, QStringLiteral("dietSelfSubtitle"))->text();
    }
    // The five slots come first, whether filled or not, and the unknown type follows under the
    // name it was logged with.
    EXPECT_EQ(tiles, (QStringList{"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena", "Snack"}));
    // A filled tile shows the time and name that were logged. An empty one, such as lunch below,
    // shows the slot's usual time and says that there is no meal.
    EXPECT_EQ(subtitles.value(0), QStringLiteral("07:10 · Caffelatte"));
    EXPECT_EQ(subtitles.value(2), QStringLiteral("13:00 · Nessun pasto"));
    // A tile opens the add-meals menu.
    QWidget* lunchTile = nullptr;
    for (QWidget* t : window->findChildren<QWidget*>(QStringLiteral("dietSelfSlot")))
        if (t->isVisible() && t->property("slotKey") == QStringLiteral("pranzo")) lunchTile = t;
    click(lunchTile);
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("dietAddMealsMenu")) != nullptr; }, kDayWait));
    // Sent to whatever widget has the focus, so the open menu has to hold the focus for Escape to
    // close it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("dietAddMealsMenu")); }, kDayWait));
    showDay(4);
    EXPECT_EQ(view()->shownBody(), QStringLiteral("plan")) << "a marker beside meals is no free day";
    EXPECT_EQ(slotOrder(), QStringList{QStringLiteral("altro")});
    // Saturday and Thursday are both missing from this plan. Today falls back to the client's own
    // log, another day offers to create a plan.
    showDay(5);
    EXPECT_EQ(view()->shownBody(), QStringLiteral("create"));
    ASSERT_TRUE(shown(QStringLiteral("dietCreatePlanPrompt")));
}

// A slot's header is a push button for a screen reader (and an
// accessibility-driven walk), named by what it shows: the slot with its
// first meal and total while collapsed, the slot and its badge while open. Its press
// and, from the keyboard, Tab then Return or Space open and close it.
TEST_F(DietMobileDayViewTest, ASlotsHeaderIsANamedButtonThatAScreenReaderOrTheKeyboardOpensAndCloses) {
    ASSERT_TRUE(open());
    const QString dinner = QStringLiteral("cena");
    // Header and state are functions because the card is built anew after each toggle. The second
    // one needs the slot to exist, so the waits below test that first.
    auto header = [&] { return shownIn(slot(dinner), QStringLiteral("mealSlotHeader")); };
    auto collapsed = [&] { return slot(dinner)->inputs().collapsed; };
    // Starts from a collapsed card, so the first pass of the inner loop opens it.
    if (!collapsed()) {
        click(header());
        ASSERT_TRUE(waitUntil([&] { return slot(dinner) && collapsed() && settled(); }, kDayWait));
    }
    auto* summaryLabel = shownIn<QLabel>(slot(dinner), QStringLiteral("mealSlotSummary"));
    auto* totalLabel = shownIn<QLabel>(slot(dinner), QStringLiteral("mealSlotTotal"));
    ASSERT_TRUE(summaryLabel && totalLabel);
    // The texts are copied while the card is collapsed, since the labels do not outlast the redraw
    // that opens it. They are the expected name in the later rounds.
    const QString summary = summaryLabel->text();
    const QString total = totalLabel->text();
    ASSERT_FALSE(summary.isEmpty());
    // One way of pressing the header, with a label for the failure message. The press receives the
    // header that is on screen at that moment.
    struct Case {
        const char* how;
        std::function<void(QWidget*)> press;
    };
    const std::vector<Case> cases{
        {"a screen reader's press",
         [](QWidget* h) {
             // The press goes through the accessibility interface, with no mouse event involved,
             // and the action has to be offered by name before it is used.
             QAccessibleInterface* button = QAccessible::queryAccessibleInterface(h);
             ASSERT_TRUE(button && button->actionInterface());
             ASSERT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
             button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
         }},
        {"Return", [](QWidget* h) { h->setFocus(Qt::TabFocusReason); QTest::keyClick(h, Qt::Key_Return); }},
        {"Space", [](QWidget* h) { h->setFocus(Qt::TabFocusReason); QTest::keyClick(h, Qt::Key_Space); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // One press opens and the next one closes, so each way of pressing leaves the card
        // collapsed for the one after it.
        for (const bool opening : {true, false}) {
            QWidget* h = header();
            ASSERT_TRUE(h);
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(h);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->role(), QAccessible::Button);
            EXPECT_FALSE(button->state().disabled);
            EXPECT_TRUE(h->focusPolicy() & Qt::TabFocus) << "Tab stops on the header";
            if (opening) {
                // The expected name is the one of the state before the press. A card about to be
                // opened is still collapsed, so it reads the slot, its first meal and its total.
                EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Cena, %1, %2").arg(summary, total));
            } else {
                // The slot and, with alternatives, the badge of the one shown ("1/3").
                auto* badge = shownIn<QLabel>(slot(dinner), QStringLiteral("mealSlotBadge"));
                // The badge is there just when the slot has more than one alternative, and without
                // it the name is the slot alone.
                EXPECT_EQ(button->text(QAccessible::Name), badge ? QStringLiteral("Cena, ") + badge->text() : QStringLiteral("Cena"));
            }
            c.press(h);
            // An opening press is done when the card is no longer collapsed, a closing one when it
            // is again. Comparing with the opposite value covers both.
            ASSERT_TRUE(waitUntil([&] { return slot(dinner) && collapsed() != opening && settled(); }, kDayWait))
                << (opening ? "opened" : "closed");
        }
    }
}

// The day's tap surfaces are push buttons a screen reader names by what they
// show (a dot by its alternative, checked while shown) and presses as a tap.
TEST_F(DietMobileDayViewTest, TheDaysTapSurfacesAreButtonsAScreenReaderPresses) {
    ASSERT_TRUE(open());
    const QString dinner = QStringLiteral("cena");
    // The dots and the ingredients link belong to the open card, so the cases below need it
    // expanded.
    ASSERT_TRUE(expand(dinner));
    // Null when there are fewer dots than asked for, which the wait before each press takes as not
    // ready yet.
    const auto dot = [&](int i) -> QWidget* {
        const QList<QWidget*> dots = slot(dinner) ? slot(dinner)->findChildren<QWidget*>(QStringLiteral("mealSlotDot")) : QList<QWidget*>();
        return i < dots.size() ? dots.at(i) : nullptr;
    };
    struct Case {
        const char* what;
        // A function and not a pointer, because the widget may not exist until an earlier case has
        // run, and redraws replace it.
        std::function<QWidget*()> surface;
        QString name;                  // empty: any
        std::optional<bool> checked;   // the state before the press
        std::function<bool()> happened;
    };
    // The order counts, as the cases build on each other. The second presses the dot that the
    // first one selected, and the last needs the picker that the one before it opened.
    const std::vector<Case> cases{
        {"a dot picks its alternative", [&] { return dot(2); }, QStringLiteral("Opzione 3"), false,
         [&] { return backend.count(QStringLiteral("PUT"), kDayChoice) == 1 && slot(dinner) && slot(dinner)->shownPosition() == 2; }},
        {"the dot of the shown one", [&] { return dot(2); }, QStringLiteral("Opzione 3"), true,
         [&] { return slot(dinner) && slot(dinner)->shownPosition() == 2; }},
        {"the ingredients open", [&] { return inSlot(dinner, QStringLiteral("mealSlotDetails")); }, QStringLiteral("Ingredienti"),
         std::nullopt, [&] { return slot(dinner) && slot(dinner)->showDetails(); }},
        {"the day's title opens the weekday picker", [&] { return shown(QStringLiteral("dietDayPicker")); }, QStringLiteral("Oggi, Gio 1 gen"),
         std::nullopt, [&] { return shown(QStringLiteral("dietWeekdayPicker")) != nullptr; }},
        {"a weekday of the picker shows that day", [&] { return shown(QStringLiteral("dietWeekday-4")); }, QString(), std::nullopt,
         [&] { return view()->inputs().selectedDay == 4 && !shown(QStringLiteral("dietWeekdayPicker")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Waits until the surface is there and the previous case's redraw is over, then takes the
        // pointer used for the whole round.
        ASSERT_TRUE(waitUntil([&] { return c.surface() != nullptr && settled(); }, kDayWait));
        QWidget* w = c.surface();
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(button && button->actionInterface());
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_FALSE(button->state().disabled);
        EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus) << "Tab stops on it";
        if (c.name.isEmpty()) EXPECT_FALSE(button->text(QAccessible::Name).isEmpty());
        else EXPECT_EQ(button->text(QAccessible::Name), c.name);
        // Having an expected state at all means that the surface is checkable. That holds for the
        // dots, while the other surfaces are plain buttons.
        EXPECT_EQ(button->state().checkable, c.checked.has_value());
        if (c.checked) { EXPECT_EQ(bool(button->state().checked), *c.checked); }
        ASSERT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The effect is checked by its outcome, such as the new position or the open picker, and
        // not by the press being accepted.
        EXPECT_TRUE(waitUntil([&] { return c.happened() && settled(); }, kDayWait));
    }
}

TEST_F(DietMobileDayViewTest, RegistraLogsTheShownAlternativeInOrderAndItsUndoRemovesOne) {
    ASSERT_TRUE(open());
    const QString dinner = QStringLiteral("cena");
    // Dinner: the first alternative's two meals, not eaten yet.
    ASSERT_TRUE(expand(dinner));
    ASSERT_FALSE(slot(dinner)->slotEaten());
    EXPECT_EQ(qobject_cast<QLabel*>(inSlot(dinner, QStringLiteral("mealSlotBadge")))->text(), QStringLiteral("1/3"));
    backend.clearRequests();
    click(inSlot(dinner, QStringLiteral("mealSlotRegister")));
    // The shown alternative holds two meals and each is logged by a request of its own. The slot's
    // other alternatives send nothing.
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("POST"), kDayLog) == 2 && settled(); }, kDayWait));
    QStringList logged;
    for (const fake::RecordedRequest& r : backend.requests(QStringLiteral("POST"), kDayLog)) {
        logged << r.jsonObject().value("name").toString();
        EXPECT_EQ(r.jsonObject().value("meal_type").toString(), dinner);
    }
    // The order of the posts follows the order of the meals on the card.
    EXPECT_EQ(logged, (QStringList{"Tagliata di manzo con rucola", "Patate al forno"}));
    ASSERT_TRUE(slot(dinner)->slotEaten());
    EXPECT_FALSE(inSlot(dinner, QStringLiteral("mealSlotRegister"))) << "an eaten slot has no Registra";
    EXPECT_TRUE(inSlot(dinner, QStringLiteral("mealSlotEatenTick")));

    // One of the two unticked: the card stays green, Registra stays hidden.
    click(shownIn(mealRow(slot(dinner), QStringLiteral("Patate al forno")), QStringLiteral("mealSlotUndo")));
    // The id of a log entry is part of the address, so removals are counted by method and by the
    // path up to the slash.
    const auto removals = [&] {
        int n = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.method == QStringLiteral("DELETE") && r.path.startsWith(kDayLog + QLatin1Char('/'))) ++n;
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return removals() == 1 && settled(); }, kDayWait));
    EXPECT_FALSE(mealRow(slot(dinner), QStringLiteral("Patate al forno"))->property("eaten").toBool());
    EXPECT_TRUE(mealRow(slot(dinner), QStringLiteral("Tagliata di manzo con rucola"))->property("eaten").toBool());
    // One eaten meal is enough for the slot to count as eaten, so removing the potatoes does not
    // bring the button back while the meat stays ticked.
    EXPECT_TRUE(slot(dinner)->slotEaten());
    EXPECT_FALSE(inSlot(dinner, QStringLiteral("mealSlotRegister")));

    // An undo while the tick's log is still on its way removes nothing: the
    // meal stays logged once its answer comes.
    const QString snack = QStringLiteral("spuntino_pomeriggio");
    ASSERT_TRUE(expand(snack));
    // Requests to the log still arrive but their answers are kept back, which opens the gap
    // between a tick and its confirmation.
    backend.setAnswersHeld(true, kDayLog);
    click(inSlot(snack, QStringLiteral("mealSlotRegister")));
    // The slot already looks eaten with the answer still held, so the tick is drawn ahead of the
    // backend's reply.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(kDayLog) == 1 && slot(snack) && slot(snack)->slotEaten(); }, kDayWait));
    click(shownIn(mealRow(slot(snack), QStringLiteral("Skyr con noci e miele")), QStringLiteral("mealSlotUndo")));
    // Holding is switched off before the waiting answer is let go, so requests that follow are
    // answered normally.
    backend.setAnswersHeld(false, kDayLog);
    backend.releaseHeld(kDayLog);
    ASSERT_TRUE(waitUntil([&] { return settled(); }, kDayWait));
    // The one removal is the earlier one from dinner. The undo pressed too early has sent none.
    EXPECT_EQ(removals(), 1);
    EXPECT_TRUE(slot(snack)->slotEaten());
}

TEST_F(DietMobileDayViewTest, OnlyTodaysMealsCanBeTickedAndARefusedTickGoesBack) {
    ASSERT_TRUE(open());
    const QString snack = QStringLiteral("spuntino_pomeriggio");
    ASSERT_TRUE(expand(snack));
    // A single refusal, for the one meal this slot is about to log.
    backend.script(QStringLiteral("POST"), kDayLog, Reply::detail(500, QStringLiteral("Errore del server")), 1);
    click(inSlot(snack, QStringLiteral("mealSlotRegister")));
    ASSERT_TRUE(toastSays(QStringLiteral("Pasto non registrato. Riprova.")));
    // The tick shown ahead of the answer is taken back, and the button returns so that the client
    // can try again.
    ASSERT_TRUE(waitUntil([&] { return slot(snack) && !slot(snack)->slotEaten() && settled(); }, kDayWait));
    EXPECT_TRUE(inSlot(snack, QStringLiteral("mealSlotRegister")));

    // Friday: the same slots, read-only.
    showDay(4);
    ASSERT_EQ(view()->shownBody(), QStringLiteral("plan"));
    ASSERT_TRUE(expand(snack));
    EXPECT_FALSE(inSlot(snack, QStringLiteral("mealSlotRegister")));
    EXPECT_TRUE(shown(QStringLiteral("dietOnlyToday")));
    const int logs = backend.count(QStringLiteral("POST"), kDayLog);
    // Calls the action directly, since there is no button to press on this day. The rule that only
    // today can be logged therefore has to hold behind the button too.
    slot(snack)->registerShown();
    // Nothing is expected to be sent, so there is no request to wait for. The count is read once
    // all activity has ended.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kDayLog), logs) << "nothing logged from another weekday";
}

TEST_F(DietMobileDayViewTest, AnAlternativeIsPickedByADotOrAFastSwipeAndStored) {
    ASSERT_TRUE(open());
    const QString dinner = QStringLiteral("cena");
    ASSERT_TRUE(expand(dinner));
    // The ingredients shown stay shown through a change of alternative.
    click(inSlot(dinner, QStringLiteral("mealSlotDetails")));
    ASSERT_TRUE(waitUntil([&] { return slot(dinner)->showDetails() && inSlot(dinner, QStringLiteral("mealSlotDescription")); }, kDayWait));
    // The dots are fetched after the redraw that the ingredients caused, as the ones from before
    // it are gone.
    const QList<QWidget*> dots = slot(dinner)->findChildren<QWidget*>(QStringLiteral("mealSlotDot"));
    ASSERT_EQ(dots.size(), 3);
    click(dots.at(2));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), kDayChoice, 1, kDayWait));
    // Dots count from 0, so the third one stores index 2, together with today's weekday and the
    // slot.
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), kDayChoice).last().jsonObject(),
              (QJsonObject{{"day_of_week", 3}, {"meal_type", "cena"}, {"alternative_index", 2}}));
    ASSERT_TRUE(waitUntil([&] { return slot(dinner) && slot(dinner)->shownPosition() == 2 && settled(); }, kDayWait));
    EXPECT_EQ(qobject_cast<QLabel*>(inSlot(dinner, QStringLiteral("mealSlotBadge")))->text(), QStringLiteral("3/3"));
    // Moving to a later alternative slides one way, 1, and going back slides the other, -1, as the
    // swipe below shows.
    EXPECT_EQ(slot(dinner)->slideDirection(), 1);
    // The card was rebuilt for the new alternative, so the open ingredients had to be carried over
    // to it.
    EXPECT_TRUE(slot(dinner)->showDetails());

    // A fast swipe to the right goes back one; a slow one changes nothing.
    const auto swipe = [&](qint64 ms) {
        MealSlotCard* card = slot(dinner);
        const QPoint centre = card->rect().center();
        QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, centre);
        // The fake clock moves between press and release, so the test decides the speed. 120 px in
        // 100 ms is 1200 px per second, while the same distance in 2000 ms is 60.
        clock.advance(ms);
        QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier, centre + QPoint(120, 0));
        ASSERT_TRUE(waitUntil([&] { return settled(); }, kDayWait));
    };
    swipe(100);
    // From the third alternative, position 2, one back is position 1.
    ASSERT_EQ(slot(dinner)->shownPosition(), 1);
    EXPECT_EQ(slot(dinner)->slideDirection(), -1);
    swipe(2000);
    EXPECT_EQ(slot(dinner)->shownPosition(), 1);
    // The dot and the fast swipe stored a choice each. The slow swipe sent nothing.
    EXPECT_EQ(backend.count(QStringLiteral("PUT"), kDayChoice), 2);

    // A pick the backend refuses, or that gets no answer, goes back and says so.
    const struct {
        const char* name;
        fake::Reply reply;
    } refusals[] = {{"a refusal", fake::Reply::detail(500, QStringLiteral("Errore"))}, {"no answer", fake::Reply::dropped()}};
    // A refusal and a lost connection must end the same way, so both run through the same steps.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        backend.script(QStringLiteral("PUT"), kDayChoice, r.reply, 1);
        // Taken anew in each round, because the card is rebuilt after the previous pick was
        // reversed.
        const QList<QWidget*> now = slot(dinner)->findChildren<QWidget*>(QStringLiteral("mealSlotDot"));
        ASSERT_EQ(now.size(), 3);
        click(now.at(0));
        ASSERT_TRUE(toastSays(QStringLiteral("Scelta non salvata. Riprova.")));
        // The way back leads to position 1, the choice the swipe stored last, and not to the
        // alternative the plan opened with.
        ASSERT_TRUE(waitUntil([&] { return slot(dinner) && slot(dinner)->shownPosition() == 1 && settled(); }, kDayWait))
            << "back to the alternative stored";
    }
}

TEST_F(DietMobileDayViewTest, OppureAddsARecipeAsTheNextAlternativeOfTheSlot) {
    ASSERT_TRUE(open());
    const QString lunch = QStringLiteral("pranzo");
    ASSERT_TRUE(expand(lunch));
    ASSERT_EQ(slot(lunch)->alternativeCount(), 2);
    click(inSlot(lunch, QStringLiteral("mealSlotAddOption")));
    PlanAddSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = shown<PlanAddSheet>(QStringLiteral("planAddSheet"))) != nullptr; }, kDayWait));
    EXPECT_EQ(sheet->dayOfWeek(), 3);
    EXPECT_EQ(sheet->mealType(), lunch);
    // Lunch has two alternatives with 1 as the highest index, so the new one gets 2 and does not
    // join an existing alternative.
    EXPECT_EQ(sheet->alternativeIndex(), 2) << "one more than the slot's largest index";
    EXPECT_EQ(shownIn<QLabel>(sheet, QStringLiteral("mealSheetTitle"))->text(), QStringLiteral("Aggiungi alternativa — Pranzo"));

    // "Insalata di lenticchie e rucola", vegan and quick.
    QWidget* recipe = nullptr;
    // The tiles share an object name, so the recipe is found by the name stored on the tile.
    for (QWidget* t : sheet->findChildren<QWidget*>(QStringLiteral("planRecipeTile")))
        if (t->isVisible() && t->property("recipeName").toString() == QStringLiteral("Insalata di lenticchie e rucola")) recipe = t;
    click(recipe);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("recipeDetailAdd")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kDayPlanAdd, 1, kDayWait));
    // The new meal takes its numbers from the recipe. The description is sent as an explicit null
    // and not left out.
    EXPECT_EQ(backend.requests(QStringLiteral("POST"), kDayPlanAdd).first().jsonObject(),
              (QJsonObject{{"day_of_week", 3}, {"meal_type", "pranzo"}, {"alternative_index", 2}, {"meal_name", "Insalata di lenticchie e rucola"},
                           {"description", QJsonValue()}, {"calories", 320}, {"protein", 18}, {"carbs", 40}, {"fat", 8}}));
    // The sheet closing and the third alternative showing up are separate events, and the test
    // needs both to have happened.
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("planAddSheet")) && slot(lunch) && slot(lunch)->alternativeCount() == 3 && settled(); },
                          kDayWait));
}

TEST_F(DietMobileDayViewTest, AMealsOptionsEditItOrDeleteIt) {
    ASSERT_TRUE(open());
    const QString snack = QStringLiteral("spuntino_pomeriggio");
    ASSERT_TRUE(expand(snack));
    // The meal is taken from the backend's store to learn its id. The same address serves the edit
    // and the deletion below.
    const QJsonObject skyr = storedMeals(3, snack).value(0);
    const QString path = kDayPlan + QLatin1Char('/') + QString::number(skyr.value("id").toInteger());

    // "Modifica pasto": refused first (the sheet keeps what was typed), then saved.
    rightClick(mealRow(slot(snack), QStringLiteral("Skyr con noci e miele")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietMealOption-edit")));
    QLineEdit* name = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (name = shown<QLineEdit>(QStringLiteral("editPlanName"))) != nullptr; }, kDayWait));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("editPlanKcal"))->text(), QStringLiteral("230"));
    // Selecting the text makes the typed name replace the one that was filled in.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Skyr con noci"));
    QLineEdit* kcal = shown<QLineEdit>(QStringLiteral("editPlanKcal"));
    kcal->selectAll();
    QTest::keyClicks(kcal, QStringLiteral("21.5"));
    EXPECT_EQ(kcal->text(), QStringLiteral("215")) << "digits only";
    // Refuses the first save alone. The second press on the same button sends the edit again and
    // gets through.
    backend.script(QStringLiteral("PATCH"), path, Reply::detail(500, QStringLiteral("Errore del server")), 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("editPlanSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Salvataggio non riuscito")));
    ASSERT_TRUE(shown(QStringLiteral("editPlanMealSheet")));
    // The typed name is still in the field after the refusal, so nothing has to be entered again.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("editPlanName"))->text(), QStringLiteral("Skyr con noci"));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("editPlanSave")));
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("PATCH"), path) == 2 && !shown(QStringLiteral("editPlanMealSheet")); }, kDayWait));
    // The whole meal is sent and not just the changes: description and macros go back as they
    // were, beside the new name and calories.
    EXPECT_EQ(backend.requests(QStringLiteral("PATCH"), path).last().jsonObject(),
              (QJsonObject{{"meal_name", "Skyr con noci"}, {"description", "skyr 150 g, noci 15 g, miele 5 g"}, {"calories", 215},
                           {"protein", 18}, {"carbs", 16}, {"fat", 10}}));
    ASSERT_TRUE(waitUntil([&] { return slot(snack) && mealRow(slot(snack), QStringLiteral("Skyr con noci")) && settled(); }, kDayWait));

    // "Elimina pasto": at once, and the slot has one alternative left.
    rightClick(mealRow(slot(snack), QStringLiteral("Skyr con noci")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietMealOption-delete")));
    // No confirmation is asked, so the request follows the tap directly. Of the slot's two
    // alternatives one remains.
    ASSERT_TRUE(waitUntil([&] {
        return backend.count(QStringLiteral("DELETE"), path) == 1 && slot(snack) && slot(snack)->alternativeCount() == 1 && settled();
    }, kDayWait));
    // With a single alternative there is nothing to count, so the badge is gone as well.
    EXPECT_FALSE(inSlot(snack, QStringLiteral("mealSlotBadge")));

    // A meal without an id opens nothing.
    platform::runDetached(view()->_showMealOptions(QJsonObject{{"meal_name", "Senza id"}}));
    // Gives a sheet the time to appear before its absence is checked.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_FALSE(shown(QStringLiteral("dietMealOptions")));
}

// --- the slot card alone ------------------------------------------------------------------------

TEST(MealSlotCardShows, WhatItsInputsSay) {
    // Neither breakfast meal states an alternative index, and both belong to index 0. They form
    // one alternative of two meals, 180 + 120 = 300 kcal.
    const QJsonObject yogurt{{"id", 1}, {"meal_type", "colazione"}, {"meal_name", "Yogurt greco"}, {"calories", 180}, {"description", "yogurt 170 g"}};
    const QJsonObject berries{{"id", 2}, {"meal_type", "colazione"}, {"meal_name", "Mirtilli"}, {"calories", 120}};
    const QJsonObject toast{{"id", 3}, {"meal_type", "colazione"}, {"alternative_index", 2}, {"meal_name", "Toast"}, {"calories", 250}};
    // The stored indexes are 0 and 2, while the card counts positions. Toast is therefore at
    // position 1, the last one.
    const QMap<int, QList<QJsonObject>> two{{0, {yogurt, berries}}, {2, {toast}}};
    // One set of inputs and what the card must show for it. The summary is left blank for open
    // cards, where the collapsed header's texts are not compared.
    struct Case {
        const char* what;
        MealSlotCard::Inputs in;
        bool withOptions;
        int position;
        QString summary;  // collapsed header: first meal and total
        bool badge, dots, addLink, registra, eaten;
    };
    // Builds the inputs of a row from the values that vary. A simplified card is one that cannot
    // be edited, so the two flags are set as opposites.
    const auto inputs = [&](int chosen, bool collapsed, bool simplified, QSet<QString> eaten, bool canTick = true) {
        MealSlotCard::Inputs in;
        in.mealType = QStringLiteral("colazione");
        in.alternatives = two;
        in.chosenIndex = chosen;
        in.collapsed = collapsed;
        in.simplified = simplified;
        in.canEdit = !simplified;
        in.eatenKeys = eaten;
        in.canTick = canTick;
        return in;
    };
    // Eaten meals reach the card as keys and not as objects, so the key is made with the same
    // function from the same meal.
    const QString yogurtKey = meal_plan::eatenKey(yogurt);
    MealSlotCard::Inputs one = inputs(0, false, false, {});
    one.alternatives = {{0, {toast}}};
    // A choice out of range is pulled to the nearest end: 7 becomes position 1 and -3 becomes 0.
    // One eaten meal hides the button. The simplified row passes the same eaten key and still does
    // not count as eaten.
    const QList<Case> cases{
        {"collapsed", inputs(0, true, false, {}), true, 0, QStringLiteral("Yogurt greco|300 kcal"), false, false, false, false, false},
        {"expanded", inputs(0, false, false, {}), true, 0, {}, true, true, true, true, false},
        {"chosen past the end", inputs(7, false, false, {}), true, 1, {}, true, true, true, true, false},
        {"chosen below 0", inputs(-3, false, false, {}), true, 0, {}, true, true, true, true, false},
        {"one meal eaten", inputs(0, false, false, {yogurtKey}), true, 0, {}, true, true, true, false, true},
        {"simplified", inputs(0, false, true, {yogurtKey}), false, 0, {}, true, true, false, false, false},
        {"another weekday", inputs(0, false, false, {}, false), true, 0, {}, true, true, true, false, false},
        {"one alternative", one, true, 0, {}, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MealSlotCard::Actions act;
        // The toggle action is present in every row, so a missing button comes from the inputs.
        // The link for a further alternative, in contrast, depends on its action being given.
        act.onToggleMeal = [](QString, QJsonObject) {};
        if (c.withOptions) act.onAddOption = [] {};
        // Lives on the stack without a parent, so each row starts with a new card and no state
        // passes from one to the next.
        MealSlotCard card(c.in, act);
        card.show();
        EXPECT_EQ(card.shownPosition(), c.position);
        if (!c.summary.isEmpty()) {
            const QString shownSummary = card.findChild<QLabel*>(QStringLiteral("mealSlotSummary"))->text() + QLatin1Char('|') +
                                         card.findChild<QLabel*>(QStringLiteral("mealSlotTotal"))->text();
            EXPECT_EQ(shownSummary, c.summary);
        }
        // Looks for visible widgets, so a part that was built but hidden counts as not shown.
        const auto visible = [&](const char* name) { return testsupport::visibleChild(&card, QString::fromLatin1(name)) != nullptr; };
        EXPECT_EQ(visible("mealSlotBadge"), c.badge);
        EXPECT_EQ(visible("mealSlotDot"), c.dots);
        EXPECT_EQ(visible("mealSlotAddOption"), c.addLink);
        EXPECT_EQ(visible("mealSlotRegister"), c.registra);
        EXPECT_EQ(card.slotEaten(), c.eaten);
    }
}

}  // namespace
