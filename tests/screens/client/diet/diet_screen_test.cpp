// The diet tab with the demo client on the fake backend: the wide day view
// of today (ticks, whole meals, alternatives, other days read-only), its
// failures taken back with a toast, a missing plan or log, switching to a
// saved plan, tomorrow's shopping list, the meal scan, the narrow hero and
// the width that picks the view.

#include "screens/client/diet/diet_screen.h"

#include "core/navigator_key.h"
#include "core/router.h"
#include "core/provider_container.h"
#include "models/diet_day.h"
#include "platform/camera_backend.h"
#include "providers/client_data_providers.h"
#include "providers/follow_providers.h"
#include "providers/intent_providers.h"
#include "screens/client/diet/diet_desktop_cards.h"
#include "screens/client/diet/diet_desktop_view.h"
#include "screens/client/diet/diet_mobile_day_view.h"
#include "widgets/diet/meal_slot_card.h"
#include "support/fake_camera.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/layout_checks.h"
#include "support/session_test.h"
#include "support/test_util.h"
#include "support/window_driver.h"
#include "widgets/app_anim.h"
#include "widgets/app_toast.h"
#include "widgets/media/camera_scanner.h"
#include "widgets/diet/diet_day_strip.h"
#include "widgets/diet/diet_goal_card.h"
#include "widgets/diet/diet_meal_detail.h"
#include "widgets/diet/diet_timeline.h"
#include "widgets/diet/diet_visuals.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <QTest>

#include <functional>

namespace {

using fake::Reply;
using testsupport::waitUntil;

constexpr int kWait = 20000;  // generous: the machine may be busy

// Writes to the log go to this path: a POST to add a food, and a DELETE to this path plus "/" and
// the entry's id to remove one. A day's log is read from another path, "/api/client/diet-log/" and
// the date, so counts and held answers set on this one concern the ticks and not the reload that
// follows them.
const QString kLog = QStringLiteral("/api/client/diet/log");
const QString kPlan = QStringLiteral("/api/client/weekly-meal-plan");
const QString kChoice = QStringLiteral("/api/client/diet/chosen-alternative");
const QString kClientBundle = QStringLiteral("/api/client/data");

// 2026-01-01 is a Thursday; the demo week is dated around the shown day.
const QDate kThursday(2026, 1, 1);

// The window owns the navigator, which holds the page, so destroying the window ends all three. A
// test that opens more than one window has to detach the navigator, null it and reset the window
// between two opens. The usual order in a test is startOn(), then scripts or held answers, then
// open() or one of its variants, so that the page's first reads already meet the prepared backend.
class DietScreenTest : public testsupport::SessionTest, public testsupport::WindowDriving {
protected:
    QWidget* driven() const override { return window.get(); }
    void SetUp() override {
        SessionTest::SetUp();
        // The entrance is static state of the page class and so outlives one test's page.
        // Resetting it here lets each test start as if the page had never been opened, whichever
        // tests ran before it in the same process.
        DietScreen::_resetEntranceForTests();
    }
    void TearDown() override {
        // The factories set by the camera tests capture local variables of the test body by
        // reference, and that body has ended by now. The empty factory replaces them first, before
        // anything else is torn down.
        platform::setCameraBackendFactoryForTesting({});
        // The global key must let go of the navigator while it still exists, since the next line
        // destroys it with the window. Tests that closed their window themselves have set the
        // pointer to null, which skips this step.
        if (navigator) globalNavigatorKey().detach(navigator);
        window.reset();
        // Objects handed to deleteLater() are normally destroyed by a running event loop. Sending
        // those events by hand destroys them now, while the session and the backend they may use
        // still exist; SessionTest::TearDown() comes after.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The motion switch is global and some tests turn it on, so it is put back for the next
        // one.
        AppAnim::setEnabled(false);
        SessionTest::TearDown();
    }

    // The program's clock at noon of that day, the backend's day with it,
    // then the demo client signed in.
    void startOn(const QDate& day) {
        // The jump is a distance and not a target: noon of the day minus the clock's present time.
        // Starting from Thursday noon, a second startOn() for Sunday 4 January therefore jumps
        // three days, 259,200,000 ms, less whatever the clock was moved in between. This is what
        // lets one test call startOn() several times.
        const QDateTime noon(day, QTime(12, 0));
        clock.jumpWallClock(noon.toMSecsSinceEpoch() - clock.nowMs());
        backend.gym().setToday(day);
        // A failed ASSERT leaves this helper and not the test that called it, so after a refused
        // sign-in the test runs on and fails further down. The message from here is then the first
        // one to read.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
    }
    // The tab as the root page of the window's navigator.
    DietScreen* open(int width = 1440, int height = 900) {
        // Assigning the new window destroys the one before it, with its navigator and page. A
        // caller opening a second time has to detach the old navigator beforehand, or the global
        // key would keep a pointer to a dead object.
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        navigator = new core::Navigator(nullptr, window.get());
        column->addWidget(navigator);
        // The page is stored before it is pushed, so an event filter that asks for it already
        // finds it during the push and the first paints.
        page = new DietScreen(session->container());
        navigator->pushPage(page);
        globalNavigatorKey().attach(navigator);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), testsupport::kWaitMs));
        return page;
    }
    // The order of the conditions matters: loaded() uses the view without checking it, so view()
    // is tested first. A wait that runs out is reported but does not stop the test, because a
    // function with a return value can't use ASSERT; the result may then be null, which is why
    // callers assert it. Not for days without meals, as loaded() never holds for them.
    DietDesktopView* openDesktop(int width = 1440) {
        open(width);
        EXPECT_TRUE(waitUntil([&] { return page->shownState() == QStringLiteral("desktop") && view() && loaded(); }, kWait));
        return view();
    }
    // Opens the wide view with `watch` (an event filter that reads the page
    // through its `page`) seeing every event of the application meanwhile.
    template <class Watch>
    DietDesktopView* openDesktopWatched(Watch& watch) {
        // The filter gets a function rather than the page itself, because the page doesn't exist
        // until openDesktop() has run. Until then the function returns null, and the filters have
        // to expect that.
        watch.page = [this] { return page.data(); };
        qApp->installEventFilter(&watch);
        DietDesktopView* v = openDesktop();
        // The filter sits on the application and so sees the events of every object. It is removed
        // once the day is loaded, so paints caused later by the test's own checks don't change
        // what it recorded.
        qApp->removeEventFilter(&watch);
        return v;
    }
    // The plan, the shown day's log and the saved plans have arrived, and the
    // view has drawn them.
    bool loaded() const {
        core::ProviderContainer& c = session->container();
        // The day must have meals, so tests with a missing plan wait on their own conditions
        // instead. The log is looked up for the date the view shows at this moment. The queued
        // redraw is checked last: the providers can hold their values a moment before the cards
        // do, and a test reading the cards in between would see old figures.
        return !view()->dayEmpty() && c.read(dietLogForDateProvider(view()->shownIso())).hasValue() &&
               c.read(savedDietsProvider).hasValue() && !view()->plansCard()->rows().isEmpty() &&
               !view()->redrawQueued();
    }
    // Null while the page shows something else than the wide view, such as the hero card, the
    // error or the set-up. Tests use that to check which view was built.
    DietDesktopView* view() const { return page ? page->desktopView() : nullptr; }
    DietMealCard* card() const { return view()->mealCard(); }

    // Closes the sheet or dialog on top, as the Escape key does.
    void dismissTop() {
        // Key events go to the widget with the focus, so Escape is sent there, and to the window
        // when nothing has the focus. Callers still wait for the sheet to disappear, since one
        // round of events need not finish its closing.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : window.get(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    // What the open scan result shows: its fields' texts by value name.
    QVariantMap scanShows() const {
        QVariantMap out;
        // A field that isn't shown is left out of the map instead of being entered as empty text.
        // Reading its key then gives an invalid QVariant, so a missing field can't pass for one
        // whose text is empty.
        const QList<std::pair<const char*, const char*>> fields{{"name", "scanName"},     {"calories", "scanCalories"},
                                                                {"protein", "scanProtein"}, {"carbs", "scanCarbs"},
                                                                {"fat", "scanFat"},       {"portion", "scanPortion"}};
        for (const auto& [key, name] : fields)
            if (auto* f = shown<QLineEdit>(QString::fromLatin1(name))) out.insert(QString::fromLatin1(key), f->text());
        if (auto* l = shown<QLabel>(QStringLiteral("scanSource"))) out.insert(QStringLiteral("source"), l->text());
        if (auto* badge = shown(QStringLiteral("scanConfidence"))) out.insert(QStringLiteral("confidence"), badge->property("label"));
        return out;
    }
    // Picks a meal of the timeline by its row.
    void pickSlot(const QString& key) {
        click(view()->timeline()->row(key));
        ASSERT_EQ(view()->selectedSlotKey(), key);
    }
    // Null when the meal has fewer foods than asked for, which tests also use to check that a meal
    // is empty. The row is looked up in the card on each call, so tests call this again after a
    // tick or a reload instead of keeping the pointer.
    DietFoodRow* foodRow(int i) const {
        const QList<DietFoodRow*> rows = card()->foodRows();
        return i < rows.size() ? rows.at(i) : nullptr;
    }
    // The figure the goal card shows, which moves as soon as a food is tapped. The tests for
    // refused ticks read it before, during and after the request to see it change and come back.
    int eatenKcal() const { return view()->goalCard()->values().eatenKcal; }
    // The names come in the order the requests were sent and include refused ones, because the
    // backend records a request whatever its answer. A name in this list means that the food was
    // sent, not that it was logged.
    QList<QString> loggedNames() const {
        QList<QString> names;
        for (const fake::RecordedRequest& r : backend.requests(QStringLiteral("POST"), kLog))
            names << r.jsonObject().value(QLatin1String("name")).toString();
        return names;
    }
    // A tick is pending from the tap until its answer has been handled. Idle doesn't mean that the
    // log has been read again, so tests that need the new entries also wait for the length of
    // dayLog().
    bool idle() const { return view()->pendingTicks().isEmpty(); }

    std::unique_ptr<QWidget> window;
    // Owned by the window. Whoever resets the window before TearDown() has to null this too, or
    // TearDown() would detach a deleted navigator.
    core::Navigator* navigator = nullptr;
    // A guarded pointer: it turns null when the window takes the page with it, so view() gives
    // null after that instead of reading a dead page.
    QPointer<DietScreen> page;
};

// --- the day of the demo client ---------------------------------------------------------

TEST_F(DietScreenTest, TodayShowsWhatWasEatenTheNextMealAndTheWeek) {
    startOn(kThursday);
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    // Days are counted from Monday as 0, so Thursday is 3. The same numbers appear in the widget
    // names "diet-day-N" and in the day_of_week sent to the backend.
    EXPECT_EQ(page->selectedDay(), 3);
    EXPECT_TRUE(v->canTick());
    EXPECT_TRUE(v->subtitle().endsWith(QStringLiteral("stai guardando oggi."))) << v->subtitle().toStdString();
    // Breakfast, the morning snack and lunch are in the log: 1310 of 2200 kcal.
    EXPECT_EQ(v->totals(), (diet_day::DayTotals{1310, 92, 148, 38}));
    EXPECT_EQ(v->goalCard()->values().targetKcal, 2200);
    // The headline is what is left to eat: 2200 - 1310 = 890. The ring shows the eaten share
    // instead, 1310 / 2200, about 0.595.
    EXPECT_EQ(v->goalCard()->headlineNumber(), 890);
    EXPECT_NEAR(v->goalCard()->ring()->fraction(), 1310.0 / 2200, 1e-9);
    // The next meal is the afternoon snack, and the card shows it.
    EXPECT_EQ(v->currentSlotKey(), std::optional<QString>(QStringLiteral("spuntino_pomeriggio")));
    EXPECT_EQ(v->selectedSlotKey(), QStringLiteral("spuntino_pomeriggio"));
    ASSERT_EQ(card()->foodRows().size(), 1);
    EXPECT_EQ(foodRow(0)->values().name, QStringLiteral("Skyr con noci e miele"));
    // The value has three states: true is eaten, false is a food that can be ticked but isn't yet,
    // and no value at all is a food without a tick, as in the simplified view. Comparing with an
    // optional that holds false keeps the last two apart.
    EXPECT_EQ(foodRow(0)->values().eaten, std::optional<bool>(false));
    EXPECT_TRUE(foodRow(0)->isTappable());
    // Its energy split reads as words and shares, never as markup (18, 16, 10 g: E = 226).
    EXPECT_EQ(card()->legend(), (QStringList{QString::fromUtf8("● Proteine 32%"), QString::fromUtf8("● Carboidrati 28%"),
                                             QString::fromUtf8("● Grassi 40%")}));
    // Lunch follows the chosen alternative (the rice), ticked from the log.
    const diet_day::Slot* lunch = v->slot(QStringLiteral("pranzo"));
    ASSERT_TRUE(lunch);
    // Alternatives are counted from 0, so 1 is the second one, the rice. Its button for a screen
    // reader would be numbered one higher, as "Opzione 1" is the alternative at 0.
    EXPECT_EQ(lunch->chosenAlternative, 1);
    EXPECT_TRUE(v->timeline()->row(QStringLiteral("pranzo"))->meal().eaten);
    // The week strip: the days so far carry their logged share (each day's
    // log arrives on its own), the free day is unplanned.
    EXPECT_TRUE(waitUntil([&] { return v->dayStrip()->days().size() == 7 && v->dayStrip()->days().at(0).ratio.has_value(); }, kWait));
    // The strip runs from Monday 29 December at index 0 to Sunday 4 January at index 6, so today
    // is 3 and tomorrow is 4. The list is read once the first day has its share.
    const QList<DietStripDay> days = v->dayStrip()->days();
    ASSERT_EQ(days.size(), 7);
    EXPECT_TRUE(days.at(3).today);
    // A day without a share would count as -1 here and fail the comparison, instead of reading an
    // empty optional.
    EXPECT_NEAR(days.at(3).ratio.value_or(-1), 1310.0 / 2200, 1e-9);
    EXPECT_TRUE(days.at(0).ratio.has_value());
    EXPECT_FALSE(days.at(4).ratio.has_value()) << "tomorrow has no share yet";
    EXPECT_FALSE(days.at(6).planned) << "Sunday is the free day";
    // The saved plans: the one followed first.
    const QList<DietPlanRow*> plans = v->plansCard()->rows();
    ASSERT_EQ(plans.size(), 3);
    EXPECT_TRUE(plans.first()->isActive());
    EXPECT_EQ(plans.first()->name(), QStringLiteral("Definizione estate"));
}

// The first wide view is made on the turn after a paint of the window that
// shows the page, not in the turn that opens the page (the page, the view's
// cards and their layout in one turn went over a frame at the large gym);
// then it comes, once, with the day.
TEST_F(DietScreenTest, TheFirstWideViewIsMadeAfterAPaintOfThePage) {
    startOn(kThursday);
    core::ProviderContainer& k = session->container();
    // The client's data already read, as when the page opens from the home.
    k.read(clientDataProvider);
    // The data has to be there before the page opens. Otherwise the page would spend its first
    // paints waiting for the answer, and the check below for a paint without the view would pass
    // even if the view were built in the opening turn.
    ASSERT_TRUE(waitUntil([&] { return k.read(clientDataProvider).hasValue(); }, kWait));
    // The window's paints while the page is up: without the view yet, and with it.
    struct Watch : QObject {
        std::function<DietScreen*()> page;
        int withoutView = 0;
        int withView = 0;
        // A set of the different views seen, so a view that was thrown away and built again shows
        // as two. The pointers are compared and not followed.
        QSet<QObject*> views;
        bool eventFilter(QObject* watched, QEvent* event) override {
            DietScreen* p = page();
            // Qt sends UpdateRequest to a top-level window when it is about to repaint. The filter
            // runs before the window handles the event, so the page's state here is the one this
            // paint will show. Returning false lets the event go on as usual.
            if (!p || event->type() != QEvent::UpdateRequest || watched != p->window()) return false;
            if (DietDesktopView* v = p->desktopView()) {
                ++withView;
                views.insert(v);
            } else {
                ++withoutView;
            }
            return false;
        }
    } watch;
    DietDesktopView* v = openDesktopWatched(watch);
    ASSERT_TRUE(v);
    // At least one paint has to come before the view exists; a view made in the opening turn would
    // leave this at 0. The next check makes sure that the view was then painted too.
    EXPECT_GE(watch.withoutView, 1) << "the view was made in the turn that opened the page";
    EXPECT_GE(watch.withView, 1);
    EXPECT_EQ(watch.views.size(), 1) << "the view was made more than once";
    EXPECT_EQ(v->totals(), (diet_day::DayTotals{1310, 92, 148, 38}));
    EXPECT_TRUE(v->isVisible());
}

// The wide view's first paint, and how often its cards had been filled by then.
struct FirstViewPaint : QObject {
    std::function<DietScreen*()> page;
    // -1 means that no paint of the view was seen. It fails both tests that use this, one
    // expecting 0 and the other at least 1, so neither can pass on a view that was never painted.
    int filledAtFirstPaint = -1;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once a count is stored, later paints are ignored, so the value stays that of the first
        // paint.
        if (event->type() != QEvent::Paint || filledAtFirstPaint >= 0) return false;
        DietScreen* p = page();
        DietDesktopView* v = p ? p->desktopView() : nullptr;
        // A widget is painted before its children, and the filter sees the event before the view
        // does. The count is therefore taken before a card can draw in that paint: 0 means that
        // the cards had no values yet.
        if (v && watched == v) filledAtFirstPaint = v->redraws();
        return false;
    }
};

// With the entrance to play the wide view's cards get their values in the
// turn after the view's first paint, not in the turn that made them (both in
// one went over a frame at the large gym): none of them shows in that paint.
// The day comes whole after it.
TEST_F(DietScreenTest, WithTheEntranceToPlayTheCardsAreFilledAfterTheViewsFirstPaint) {
    // Motion is turned on before the page is made, because the page treats its first view
    // differently when there is an entrance to play. SetUp() has reset the entrance, so it is
    // still due here.
    AppAnim::setEnabled(true);
    startOn(kThursday);
    FirstViewPaint watch;
    DietDesktopView* v = openDesktopWatched(watch);
    ASSERT_TRUE(v);
    // The count was taken during opening, while the checks after it read the view once
    // openDesktop() has waited for the whole day. Together they show that the values came late but
    // completely.
    EXPECT_EQ(watch.filledAtFirstPaint, 0) << "the cards were filled in the turn that made them";
    EXPECT_EQ(v->totals(), (diet_day::DayTotals{1310, 92, 148, 38}));
    EXPECT_EQ(v->selectedSlotKey(), QStringLiteral("spuntino_pomeriggio"));
    EXPECT_EQ(card()->foodRows().size(), 1);
    EXPECT_EQ(v->plansCard()->rows().size(), 3);
    EXPECT_TRUE(v->subtitle().endsWith(QStringLiteral("stai guardando oggi.")));
}

// With motion off nothing waits: the cards have their values in the view's
// first paint.
TEST_F(DietScreenTest, WithMotionOffTheCardsAreFilledBeforeTheViewsFirstPaint) {
    // TearDown() leaves motion off as well, but the test sets it itself so that its meaning
    // doesn't hang on what ran before.
    AppAnim::setEnabled(false);
    startOn(kThursday);
    FirstViewPaint watch;
    DietDesktopView* v = openDesktopWatched(watch);
    ASSERT_TRUE(v);
    EXPECT_GE(watch.filledAtFirstPaint, 1) << "with motion off the cards showed empty";
    EXPECT_EQ(v->totals(), (diet_day::DayTotals{1310, 92, 148, 38}));
}

TEST_F(DietScreenTest, LeftAloneTheGlowStandsStillAndThePointerComingOverThePagePlaysOneCycle) {
    AppAnim::setEnabled(true);
    startOn(kThursday);
    ASSERT_TRUE(openDesktop());
    // The test's clock moves on by one full cycle with no pointer event, so a glow begun at
    // opening has had its time and one still running would be an endless one.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, DietScreen::kAmbientMs));
    EXPECT_FALSE(page->ambientRunning()) << "the glow moves with nobody at the page";
    // The event is made by hand and sent directly, so the page has handled it when sendEvent()
    // returns and the running glow can be checked on the next line without waiting.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(page.data(), &enter);
    EXPECT_TRUE(page->ambientRunning());
    // The extra 100 ms carry the clock past the end of the cycle, so the check doesn't fall
    // exactly on its last moment.
    ASSERT_TRUE(testsupport::advanceQuietly(clock, DietScreen::kAmbientMs + 100));
    EXPECT_FALSE(page->ambientRunning()) << "the glow ran on after its cycle";
}

TEST_F(DietScreenTest, AnotherDayIsShownReadOnlyWithItsOwnLog) {
    startOn(kThursday);
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("diet-day-1")));
    // The page's choice and the view's inputs are both waited for. Until the view has been given
    // the new day, its totals could still be Thursday's 1310, and the next wait for a total above
    // zero would end at once on the wrong log.
    ASSERT_TRUE(waitUntil([&] { return page->selectedDay() == 1 && v->inputs().selectedDay == 1; }, kWait));
    ASSERT_TRUE(waitUntil([&] { return v->totals().kcal > 0; }, kWait)) << "Tuesday's own log";
    EXPECT_FALSE(v->canTick());
    // A next meal exists only for today; another day has none, whatever its log holds.
    EXPECT_FALSE(v->currentSlotKey());
    EXPECT_TRUE(v->subtitle().contains(QStringLiteral("martedì 30"))) << v->subtitle().toStdString();
    EXPECT_TRUE(card()->showsOtherDayHint());
    ASSERT_FALSE(card()->foodRows().isEmpty());
    for (DietFoodRow* row : card()->foodRows()) EXPECT_FALSE(row->isTappable());
    // The row is clicked although it says it can't be tapped, to check the effect as well as the
    // flag. No wait is needed for the first check, because an accepted tick would be pending by
    // the time the click returns.
    click(foodRow(0));
    // A tick would be pending at once, before its request leaves.
    EXPECT_TRUE(idle());
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kLog), 0) << "another day's meal is not logged today";
}

// --- ticks -------------------------------------------------------------------------------

TEST_F(DietScreenTest, ATickLogsTheFoodOnceWithAKeyAndAnUntickRemovesIt) {
    startOn(kThursday);
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    // The snack's answer is held: a second tap meanwhile sends nothing.
    pickSlot(QStringLiteral("spuntino_pomeriggio"));
    // Holding the answer keeps the tick in flight for as long as the test wants, so the figures
    // and the busy row can be read before the backend has confirmed anything.
    backend.setAnswersHeld(true, kLog);
    click(foodRow(0));
    EXPECT_EQ(eatenKcal(), 1310 + 230) << "shown at once";
    EXPECT_TRUE(foodRow(0)->values().busy);
    // The second tap is made only once the first request has reached the backend. It therefore
    // falls between request and answer, where a page without a guard would log the snack twice.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kLog, 1, kWait));
    click(foodRow(0));
    // Holding is switched off before the held answer is released, so a request sent right after
    // the release isn't held in turn.
    backend.setAnswersHeld(false, kLog);
    backend.releaseHeld(kLog);
    ASSERT_TRUE(waitUntil([&] { return idle(); }, kWait));
    const auto posts = backend.requests(QStringLiteral("POST"), kLog);
    ASSERT_EQ(posts.size(), 1);
    // The body carries a key of its own for the tap and the meal the food belongs to. The key's
    // text isn't fixed, so the test asks only that it isn't empty.
    const QJsonObject body = posts.first().jsonObject();
    EXPECT_FALSE(body.value(QLatin1String("idempotency_key")).toString().isEmpty());
    EXPECT_EQ(body.value(QLatin1String("name")).toString(), QStringLiteral("Skyr con noci e miele"));
    EXPECT_EQ(body.value(QLatin1String("meal_type")).toString(), QStringLiteral("spuntino_pomeriggio"));
    EXPECT_EQ(foodRow(0)->values().eaten, std::optional<bool>(true));
    ASSERT_TRUE(waitUntil([&] { return v->totals().kcal == 1540 && v->dayLog().size() == 4; }, kWait)) << "the log reloads";
    // The id comes from the reloaded log and is needed to build the path of the removal below. If
    // the food has no entry, the 0 fails the next line instead of leading to a wait for a path
    // that can't come.
    const qint64 logId = v->checkState(card()->model().foods.first().meal).logId.value_or(0);
    ASSERT_GT(logId, 0);
    // The next meal is dinner now.
    EXPECT_EQ(v->currentSlotKey(), std::optional<QString>(QStringLiteral("cena")));

    // Untick: the logged entry goes.
    click(foodRow(0));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("DELETE"), kLog + QStringLiteral("/") + QString::number(logId), 1, kWait));
    // The total returns from 1540 to 1310 and the log from four entries to three. Both are waited
    // for, since they follow from the reading of the log and not from the answer to the removal.
    ASSERT_TRUE(waitUntil([&] { return idle() && v->totals().kcal == 1310 && v->dayLog().size() == 3; }, kWait));
    EXPECT_EQ(foodRow(0)->values().eaten, std::optional<bool>(false));
    // Still the one POST from the tick: unticking removes the entry and logs nothing.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kLog), 1);
}

TEST_F(DietScreenTest, TheMealToggleTicksEveryFoodInOrderAndStopsAtAFailure) {
    // Monday's dinner has three foods.
    const QDate monday(2026, 1, 5);
    startOn(monday);
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    EXPECT_EQ(page->selectedDay(), 0);
    pickSlot(QStringLiteral("cena"));
    ASSERT_EQ(card()->foodRows().size(), 3);
    const QList<QString> dinner{QStringLiteral("Salmone al forno"), QStringLiteral("Patate al rosmarino"),
                                QStringLiteral("Insalata mista")};

    // The second food is refused: the first stays, the third is never sent.
    int posts = 0;
    // The counter goes up only when method and path match, because the conditions before it stop
    // the evaluation for other requests. The second logged food therefore gets the 500, however
    // many reads come in between. Returning no value leaves the request to the fake backend's own
    // answer.
    backend.setHandler([&](const fake::RecordedRequest& r) -> std::optional<Reply> {
        if (r.method == QStringLiteral("POST") && r.path == kLog && ++posts == 2) return Reply::detail(500, QStringLiteral("boom"));
        return std::nullopt;
    });
    click(card()->eatenToggle());
    ASSERT_TRUE(toastSays(QStringLiteral("Pasto non registrato. Riprova.")));
    ASSERT_TRUE(waitUntil([&] { return idle(); }, kWait));
    // The list holds the first food and the refused second one, since refused requests are
    // recorded too. The absence of the salad shows that the toggle stopped at the failure and
    // didn't send the rest.
    EXPECT_EQ(loggedNames(), dinner.mid(0, 2));
    EXPECT_EQ(foodRow(0)->values().eaten, std::optional<bool>(true));
    EXPECT_EQ(foodRow(1)->values().eaten, std::optional<bool>(false));
    // With one food of three eaten the meal doesn't count as eaten. That is also why the next
    // press logs what is missing instead of removing what is there.
    EXPECT_FALSE(card()->eatenToggle()->isEaten());

    // Again: the two foods not eaten go, in order, and the meal is done.
    backend.setHandler({});
    // The record is emptied so that the counts and names below belong to the second press alone;
    // the two requests of the first one would otherwise be among them.
    backend.clearRequests();
    click(card()->eatenToggle());
    ASSERT_TRUE(waitUntil([&] { return idle() && backend.count(QStringLiteral("POST"), kLog) == 2; }, kWait));
    // The salmon is already in the log and is skipped. The potatoes, refused before, and the salad
    // are sent in their order in the meal.
    EXPECT_EQ(loggedNames(), dinner.mid(1, 2));
    ASSERT_TRUE(waitUntil([&] { return card()->eatenToggle()->isEaten(); }, kWait));

    // Done: the toggle unticks all three.
    click(card()->eatenToggle());
    // The record still holds the POSTs of the second press, so the removals are picked out by
    // method. Their paths end in log ids the test doesn't know, so the start of the path is
    // compared. All three have to be sent and none may still be pending.
    ASSERT_TRUE(waitUntil([&] { return idle() && backend.requests().size() > 0 &&
                                       [&] {
                                           int deletes = 0;
                                           for (const auto& r : backend.requests())
                                               if (r.method == QStringLiteral("DELETE") && r.path.startsWith(kLog + QStringLiteral("/"))) ++deletes;
                                           return deletes == 3;
                                       }(); },
                          kWait));
    ASSERT_TRUE(waitUntil([&] { return !card()->eatenToggle()->isEaten(); }, kWait));
}

TEST_F(DietScreenTest, ARefusedOrLostTickIsTakenBackWithAToast) {
    struct Case {
        const char* what;
        bool untick;
        Reply reply;
        const char* toast;
    };
    // The table covers the ways a tick can fail: an error answer, a connection dropped without an
    // answer, and an error on removal. The toast differs by what was attempted, not by how it
    // failed.
    const QList<Case> cases{
        {"log refused", false, Reply::detail(500, QStringLiteral("boom")), "Pasto non registrato. Riprova."},
        {"log offline", false, Reply::dropped(), "Pasto non registrato. Riprova."},
        {"removal refused", true, Reply::detail(500, QStringLiteral("boom")), "Pasto non rimosso. Riprova."},
    };
    startOn(kThursday);
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lunch is in the log; the snack is not.
        pickSlot(QString::fromLatin1(c.untick ? "pranzo" : "spuntino_pomeriggio"));
        // Figure and ring are kept before the tap, so the test can ask for exactly the old values
        // afterwards, whatever the slot's calories are.
        const int before = eatenKcal();
        const double ring = v->goalCard()->ring()->fraction();
        if (c.untick) {
            // A removal's path ends in the entry's id, so it is matched by its beginning in a
            // handler. A tick has a fixed path, and a single scripted answer does for it.
            backend.setHandler([reply = c.reply](const fake::RecordedRequest& r) -> std::optional<Reply> {
                if (r.method == QStringLiteral("DELETE") && r.path.startsWith(QStringLiteral("/api/client/diet/log/"))) return reply;
                return std::nullopt;
            });
        } else {
            backend.script(QStringLiteral("POST"), kLog, c.reply, 1);
        }
        click(foodRow(0));
        EXPECT_NE(eatenKcal(), before) << "shown at once";
        ASSERT_TRUE(toastSays(QString::fromUtf8(c.toast)));
        ASSERT_TRUE(waitUntil([&] { return idle(); }, kWait));
        EXPECT_EQ(eatenKcal(), before);
        EXPECT_DOUBLE_EQ(v->goalCard()->ring()->fraction(), ring);
        // The expected state equals the case's own flag: the lunch was eaten before a removal and
        // must be so again, the snack was not eaten before a tick and must not be now.
        EXPECT_EQ(foodRow(0)->values().eaten, std::optional<bool>(c.untick));
        // Both ways of failing a request are cleared, so the next case meets a backend that
        // answers normally until its own failure is set.
        backend.setHandler({});
        backend.clearScripts();
    }
}

// --- alternatives ------------------------------------------------------------------------

TEST_F(DietScreenTest, APickedAlternativeIsStoredAndARefusedOneGoesBack) {
    startOn(kThursday);
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    pickSlot(QStringLiteral("pranzo"));
    ASSERT_EQ(card()->pills().size(), 2);
    EXPECT_TRUE(card()->pills().at(1)->isChosen());
    // Opening the page has already loaded the plan, so the count is kept and the reload is
    // recognised as one more than that. Later reload checks work the same way.
    const int planLoads = backend.count(QStringLiteral("GET"), kPlan);

    click(card()->pills().at(0));
    // Read directly after the click and without a wait: the choice has to show before the backend
    // has answered.
    EXPECT_EQ(v->slot(QStringLiteral("pranzo"))->chosenAlternative, 0) << "shown at once";
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("PUT"), kChoice, 1, kWait));
    EXPECT_EQ(backend.requests(QStringLiteral("PUT"), kChoice).first().jsonObject(),
              (QJsonObject{{"day_of_week", 3}, {"meal_type", "pranzo"}, {"alternative_index", 0}}));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), kPlan, planLoads + 1, kWait)) << "the plan reloads";
    // The row is checked for null on each poll because the card is drawn again when the plan
    // arrives. The first food's name shows that the foods changed too, not just the marked
    // alternative.
    ASSERT_TRUE(waitUntil([&] { return foodRow(0) && foodRow(0)->values().name == QStringLiteral("Pasta al pesto con fagiolini"); }, kWait));
    EXPECT_TRUE(card()->pills().at(0)->isChosen());

    backend.script(QStringLiteral("PUT"), kChoice, Reply::detail(500, QStringLiteral("boom")), 1);
    click(card()->pills().at(1));
    ASSERT_TRUE(toastSays(QStringLiteral("Scelta non salvata. Riprova.")));
    // The scripted error is answered once, and after its toast the choice is back at 0, the
    // alternative the backend accepted last. Without that the page would show a choice that is
    // gone at the next load.
    EXPECT_EQ(v->slot(QStringLiteral("pranzo"))->chosenAlternative, 0);
    EXPECT_TRUE(card()->pills().at(0)->isChosen());
}

// The meal card's foods and alternatives for a screen reader: a food with
// its tick is a check box (checked once eaten) and an alternative's press a
// radio button (checked while shown); the reader's press does what a click does.
TEST_F(DietScreenTest, TheMealCardsFoodsAndAlternativesAreCheckedAndPressedByAScreenReader) {
    startOn(kThursday);
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    // Checks what a screen reader is told about a widget and then presses it through the
    // accessibility interface, without a mouse event. A failed ASSERT leaves only this lambda, so
    // the press may not happen; the wait for the effect in the loop then fails as well.
    const auto pressed = [](QWidget* w, QAccessible::Role role, const QString& name, bool checked) {
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(a11y && a11y->actionInterface());
        EXPECT_EQ(a11y->role(), role);
        EXPECT_EQ(a11y->text(QAccessible::Name), name);
        EXPECT_TRUE(a11y->state().checkable);
        // The state is a bit field, so the cast makes a plain bool of it for the comparison.
        EXPECT_EQ(bool(a11y->state().checked), checked);
        EXPECT_FALSE(a11y->state().disabled);
        EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus);
        ASSERT_TRUE(a11y->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    struct Case {
        const char* what;
        const char* slot;
        std::function<void()> press;
        std::function<bool()> happened;
    };
    // The cases build on each other: the second removes the entry the first one logged, so they
    // can't be reordered or run alone. The lambdas look up row and button when they are called,
    // after the loop has picked the meal, since a row found earlier could belong to another meal.
    const std::vector<Case> cases{
        {"a food is ticked", "spuntino_pomeriggio",
         [&] { pressed(foodRow(0), QAccessible::CheckBox, QStringLiteral("Skyr con noci e miele"), false); },
         [&] {
             return backend.count(QStringLiteral("POST"), kLog) == 1 && idle() && v->dayLog().size() == 4 &&
                    foodRow(0)->values().eaten == std::optional<bool>(true);
         }},
        {"and unticked", "spuntino_pomeriggio",
         [&] { pressed(foodRow(0), QAccessible::CheckBox, QStringLiteral("Skyr con noci e miele"), true); },
         [&] { return idle() && v->dayLog().size() == 3 && foodRow(0)->values().eaten == std::optional<bool>(false); }},
        {"another alternative is shown", "pranzo",
         [&] { pressed(card()->pills().at(0)->parentWidget(), QAccessible::RadioButton, QStringLiteral("Opzione 1"), false); },
         [&] { return backend.count(QStringLiteral("PUT"), kChoice) == 1 && foodRow(0) &&
                      foodRow(0)->values().name == QStringLiteral("Pasta al pesto con fagiolini") && card()->pills().at(0)->isChosen(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pickSlot(QString::fromLatin1(c.slot));
        ASSERT_TRUE(waitUntil([&] { return foodRow(0) != nullptr && idle(); }, kWait));
        c.press();
        EXPECT_TRUE(waitUntil(c.happened, kWait));
    }
    // Now the first alternative reads as checked, the second not.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(card()->pills().at(0)->parentWidget())->state().checked);
    // Checkable but not checked is what tells a radio button that is off from a plain button,
    // which would report neither.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(card()->pills().at(1)->parentWidget())->state().checkable);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(card()->pills().at(1)->parentWidget())->state().checked);
}

// --- a missing plan or log ---------------------------------------------------------------

struct MissingData {
    // Becomes the end of the test's name, where GoogleTest accepts letters, digits and
    // underscores, so no spaces or hyphens here.
    const char* name;
    const char* path;
    int status;  // 200: an empty plan
    int day;     // the weekday shown, -1 for today
    // True when the day shows the prompt to create a plan, false when it shows meals from the plan
    // or from the client's own log.
    bool dayEmpty;
    int kcal;  // the day's total shown, -1 for the sum of that day's own log
};

// Builds on the existing fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second base of type ::testing::Test.
class DietMissingDataTest : public DietScreenTest, public ::testing::WithParamInterface<MissingData> {};

// Without plan meals, today shows the client's own log by meal and any other
// day the prompt to create a plan; a missing log leaves the plan unticked.
TEST_P(DietMissingDataTest, TheDayShowsItsOwnLogOrThePromptNeverBroken) {
    const MissingData& c = GetParam();
    startOn(kThursday);
    const QString path = QString::fromLatin1(c.path);
    backend.script(QStringLiteral("GET"), path,
                   c.status == 200 ? Reply::json(QJsonObject{{"plan", QJsonObject()}}) : Reply::detail(c.status, QStringLiteral("no")));
    // openDesktop() can't be used here: it waits for a day with meals and a log that has arrived,
    // and these cases take away one or the other.
    open();
    ASSERT_TRUE(waitUntil([&] { return page->shownState() == QStringLiteral("desktop") && view(); }, kWait));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), path, 1, kWait));
    if (c.day >= 0) {
        ASSERT_TRUE(clickWhenShown(QStringLiteral("diet-day-%1").arg(c.day)));
        ASSERT_TRUE(waitUntil([&] { return view()->inputs().selectedDay == c.day; }, kWait));
    }
    core::ProviderContainer& k = session->container();
    // Both reads have to be over before anything is checked. The log must also hold a value or an
    // error, because a provider that isn't loading may simply not have started. Without this, the
    // checks for an empty day could pass on a page that is still waiting.
    ASSERT_TRUE(waitUntil([&] {
        const core::AsyncValue<QJsonObject> shownLog = k.read(dietLogForDateProvider(view()->shownIso()));
        return !k.read(weeklyMealPlanProvider).isLoading() && !shownLog.isLoading() && (shownLog.hasValue() || shownLog.hasError()) &&
               !view()->redrawQueued();
    }, kWait));
    QCoreApplication::processEvents();
    DietDesktopView* v = view();
    const core::AsyncValue<QJsonObject> log = k.read(dietLogForDateProvider(v->shownIso()));
    // The expected total is added up from the log the provider holds, for the cases that give -1.
    // With a failed log the sum stays 0.
    int ownKcal = 0;
    if (log.hasValue())
        for (const QJsonValue& m : log.value().value("meals").toArray()) ownKcal += m.toObject().value("calories").toInt();
    EXPECT_EQ(v->dayEmpty(), c.dayEmpty);
    // When the plan is missing, today's total is the log's 1310. When the log fails it is 0,
    // although the plan's meals are shown, so planned calories are not counted as eaten.
    EXPECT_EQ(v->totals().kcal, c.kcal < 0 ? ownKcal : c.kcal);
    if (c.dayEmpty) {
        EXPECT_GT(ownKcal, 0) << "that day has a log, and still shows the prompt";
        EXPECT_TRUE(shown(QStringLiteral("dietEmptyCreatePlan")));
        for (const char* key : {"colazione", "pranzo"}) {
            ASSERT_TRUE(v->timeline()->row(QString::fromLatin1(key))) << key;
            // The rows are there and empty, although the day's log has entries. On a day other
            // than today the log does not stand in for the plan.
            EXPECT_EQ(v->timeline()->row(QString::fromLatin1(key))->meal().foods, 0) << key;
        }
    } else if (path == kPlan) {
        // Today's own log, each food in the meal it went to.
        EXPECT_FALSE(shown(QStringLiteral("dietEmptyCreatePlan")));
        // The foods of today's log sorted by meal, with dinner as the meal nothing was logged for;
        // its null name makes the loop expect no food row at all.
        const struct {
            const char* slot;
            int foods;
            const char* first;
        } meals[] = {{"colazione", 1, "Yogurt greco con avena e mirtilli"},
                     {"spuntino_mattina", 1, "Mela e mandorle"},
                     {"pranzo", 1, "Riso basmati con pollo e zucchine"},
                     {"cena", 0, nullptr}};
        for (const auto& m : meals) {
            SCOPED_TRACE(m.slot);
            const QString key = QString::fromLatin1(m.slot);
            ASSERT_TRUE(v->timeline()->row(key));
            EXPECT_EQ(v->timeline()->row(key)->meal().foods, m.foods);
            pickSlot(key);
            if (m.first) {
                ASSERT_TRUE(foodRow(0));
                EXPECT_EQ(foodRow(0)->values().name, QString::fromUtf8(m.first));
            } else {
                EXPECT_EQ(foodRow(0), nullptr);
            }
        }
    } else {
        // The foods come from the plan and keep their tick, which is why the value is false and
        // not absent.
        EXPECT_EQ(foodRow(0)->values().eaten, std::optional<bool>(false)) << "nothing ticked without a log";
    }
}

// The date in the log's path has to be the day the test starts on, kThursday, or the scripted
// failure would hit no request. Day 1 in the two cases for another day is Tuesday.
INSTANTIATE_TEST_SUITE_P(Cases, DietMissingDataTest,
                         ::testing::Values(MissingData{"PlanNotFound", "/api/client/weekly-meal-plan", 404, -1, false, 1310},
                                           MissingData{"PlanFailing", "/api/client/weekly-meal-plan", 500, -1, false, 1310},
                                           MissingData{"PlanEmpty", "/api/client/weekly-meal-plan", 200, -1, false, 1310},
                                           MissingData{"PlanNotFoundOnAnotherDay", "/api/client/weekly-meal-plan", 404, 1, true, -1},
                                           MissingData{"PlanEmptyOnAnotherDay", "/api/client/weekly-meal-plan", 200, 1, true, -1},
                                           MissingData{"LogFailing", "/api/client/diet-log/2026-01-01", 500, -1, false, 0}),
                         [](const ::testing::TestParamInfo<MissingData>& info) { return std::string(info.param.name); });

// --- before the day is read ------------------------------------------------------------

// Until the plan and the shown day's log have answered, the timeline shows
// skeleton rows, not a day of meals without foods; the meals come once the
// held answer is let go.
class DietDayUnreadTest : public DietScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DietDayUnreadTest, TheTimelineShowsSkeletonRowsUntilTheDaysMealsAreRead) {
    startOn(kThursday);
    const QString held = QString::fromLatin1(GetParam());
    backend.setAnswersHeld(true, held);
    open();
    ASSERT_TRUE(waitUntil([&] { return page->shownState() == QStringLiteral("desktop") && view(); }, kWait));
    // The request has to be waiting at the backend before the skeleton is checked; otherwise the
    // timeline might be empty only because nothing has been asked for yet.
    ASSERT_TRUE(waitUntil([&] { return backend.heldCount(held) >= 1; }, kWait));
    // The other read is in and drawn: only the held one is missing.
    core::ProviderContainer& c = session->container();
    // Picks the read that isn't held: the log when the plan is held, the plan when the log is
    // held. Once it is in, the skeleton can't be put down to both being missing, so each of the
    // two is shown to hold the meals back alone.
    const auto otherIn = [&] {
        return held == kPlan ? c.read(dietLogForDateProvider(view()->shownIso())).hasValue() : c.read(weeklyMealPlanProvider).hasValue();
    };
    ASSERT_TRUE(waitUntil([&] { return otherIn() && !view()->redrawQueued(); }, kWait));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view()->timeline()->rows().isEmpty()) << "no meal stands before it is read";
    EXPECT_NE(shown(QStringLiteral("diet-timeline-skeleton")), nullptr);
    EXPECT_EQ(view()->timeline()->eyebrow(), QStringLiteral("TIMELINE"));

    backend.setAnswersHeld(false, held);
    backend.releaseHeld(held);
    // loaded() doesn't look at the plan's provider, so the plan is waited for separately.
    ASSERT_TRUE(waitUntil([&] { return c.read(weeklyMealPlanProvider).hasValue() && loaded(); }, kWait));
    EXPECT_EQ(shown(QStringLiteral("diet-timeline-skeleton")), nullptr);
    ASSERT_TRUE(view()->timeline()->row(QStringLiteral("pranzo")));
    EXPECT_GT(view()->timeline()->row(QStringLiteral("pranzo"))->meal().foods, 0);
    EXPECT_TRUE(view()->timeline()->row(QStringLiteral("pranzo"))->meal().eaten) << "today's log read";
}

INSTANTIATE_TEST_SUITE_P(Reads, DietDayUnreadTest, ::testing::Values("/api/client/weekly-meal-plan", "/api/client/diet-log/2026-01-01"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The log's path doesn't contain "plan", so the two cases are named
                             // Plan and TodaysLog. The paths themselves have slashes and can't be
                             // used as test names.
                             return std::string(QString::fromLatin1(info.param).contains(QStringLiteral("plan")) ? "Plan" : "TodaysLog");
                         });

// --- saved plans ------------------------------------------------------------------------

TEST_F(DietScreenTest, ASavedPlanIsFollowedOnlyAfterTheConfirmationThenThePlanReloads) {
    startOn(kThursday);
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    const QString activate = QStringLiteral("/api/client/saved-diets/sd-2/activate");

    // Cancelled: nothing is sent.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("diet-plan-row-sd-2")));
    ASSERT_TRUE(waitUntil([&] { return shown<QLabel>(QStringLiteral("appDialogTitle")) != nullptr; }, kWait));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("appDialogTitle"))->text(), QStringLiteral("Passare a \"Mantenimento inverno\"?"));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("appDialogCancel")));
    // The dialog has to be gone before the requests are counted, so that a request sent on closing
    // would be seen.
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("appDialogConfirm")); }, kWait));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), activate), 0);

    // Refused: it says so and the plan stays.
    backend.script(QStringLiteral("POST"), activate, Reply::detail(500, QStringLiteral("boom")), 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("diet-plan-row-sd-2")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("appDialogConfirm")));
    ASSERT_TRUE(toastSays(QStringLiteral("Attivazione non riuscita")));
    // The page still names the old plan as active: a refused activation doesn't move the mark to
    // the plan that was tapped.
    EXPECT_EQ(v->activePlanId(), std::optional<QString>(QStringLiteral("sd-1")));

    // Confirmed: activated, then the plan and the client's data reload.
    const int planLoads = backend.count(QStringLiteral("GET"), kPlan);
    const int bundleLoads = backend.count(QStringLiteral("GET"), kClientBundle);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("diet-plan-row-sd-2")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("appDialogConfirm")));
    // The second request in all: the refused attempt was recorded as the first. Waiting for one
    // would end at once, before the confirmed activation has been sent.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), activate, 2, kWait));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), kPlan, planLoads + 1, kWait));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), kClientBundle, bundleLoads + 1, kWait));
    // The view is fetched again on each poll and checked, since the reload of the client's data
    // may pass through a state without it.
    ASSERT_TRUE(waitUntil([&] { return view() && view()->activePlanId() == std::optional<QString>(QStringLiteral("sd-2")); }, kWait));
    ASSERT_TRUE(waitUntil([&] { return view()->goalCard()->values().targetKcal == 2400; }, kWait)) << "the winter plan's target";
    // value(0) gives null for an empty list, where first() would be invalid, so the list may be
    // empty for a moment while it is filled again. The plan just activated has to move to the top.
    ASSERT_TRUE(waitUntil([&] { return view()->plansCard()->rows().value(0) && view()->plansCard()->rows().first()->name() == QStringLiteral("Mantenimento inverno"); }, kWait));
}

// --- the shopping list -------------------------------------------------------------------

TEST_F(DietScreenTest, TheShoppingListIsTomorrowsAndIsCopied) {
    struct Case {
        QDate today;
        QStringList contains;
        QStringList lacks;
    };
    const QList<Case> cases{
        // Friday: its lunch follows the rice (not the first alternative), dinner the cod.
        {kThursday, {"Colazione:", "• Riso basmati con pollo e zucchine", "   - riso basmati 80 g", "• Merluzzo in umido"}, {"Poke di salmone"}},
        // Sunday: Monday's plan.
        {QDate(2026, 1, 4), {"• Salmone al forno", "   - patate 200 g", "Cena:"}, {"Merluzzo"}},
    };
    // Each round has its own day and its own window. startOn() moves clock and backend to that day
    // before the window opens, so "tomorrow" is Friday in the first round and Monday in the
    // second, across the end of the week.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        startOn(c.today);
        DietDesktopView* v = openDesktop();
        ASSERT_TRUE(v);
        // Emptied first, so the text compared below comes from this round's copy and not from the
        // round before.
        QGuiApplication::clipboard()->clear();
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietShoppingButton")));
        QLabel* list = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (list = shown<QLabel>(QStringLiteral("diet-shopping-text"))) != nullptr; }, kWait));
        // The plain text is read from a property of the label and compared with the clipboard, so
        // the label's own text may be formatted.
        const QString text = list->property("plainText").toString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Colazione:"))) << text.toStdString();
        for (const QString& line : c.contains) EXPECT_TRUE(text.contains(line)) << line.toStdString();
        for (const QString& missing : c.lacks) EXPECT_FALSE(text.contains(missing)) << missing.toStdString();
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietShoppingCopy")));
        ASSERT_TRUE(toastSays(QStringLiteral("Lista copiata")));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
        // The order counts: the key lets go of the navigator, the pointer is nulled so that
        // TearDown() doesn't detach it again, and then the window destroys it.
        globalNavigatorKey().detach(navigator);
        navigator = nullptr;
        window.reset();
    }
}

TEST_F(DietScreenTest, WithNothingPlannedTomorrowTheListSaysSo) {
    startOn(kThursday);
    // Only today has a meal.
    const QJsonObject meal{{"id", 1}, {"day_of_week", 3}, {"meal_type", "cena"}, {"meal_name", "Zuppa"}, {"calories", 300}};
    // The plan's days are keyed by their number as text, so "3" is Thursday and there is no "4"
    // for tomorrow. The meal today is needed as well: without it the day would be empty and
    // openDesktop() would wait in vain.
    backend.script(QStringLiteral("GET"), kPlan,
                   Reply::json(QJsonObject{{"plan", QJsonObject{{"3", QJsonArray{meal}}}}, {"plan_mode", "fixed"}}));
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->shoppingText().isEmpty());
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietShoppingButton")));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("diet-shopping-empty")) != nullptr; }, kWait));
    EXPECT_FALSE(shown(QStringLiteral("dietShoppingCopy")));
}

// --- the day menu and the add-meal menu ----------------------------------------------------

TEST_F(DietScreenTest, TheDayMenuShowsTheWeekAndPickingADayStartsItAfresh) {
    startOn(kThursday);
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    // A meal picked by hand, then today chosen again: the automatic meal comes back.
    pickSlot(QStringLiteral("cena"));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietChangeDay")));
    QWidget* thursday = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (thursday = shown(QStringLiteral("diet-day-menu-3"))) != nullptr; }, kWait));
    QStringList labels;
    // Each entry's labels are joined with "|", so the mark for today shows up as a second part,
    // "Giovedì 1|Oggi". The expected list then checks text, order and that no other day has the
    // mark. The week starts in December, so the numbers run 29, 30, 31 and then from 1.
    for (int i = 0; i < 7; ++i) {
        QWidget* entry = shown(QStringLiteral("diet-day-menu-%1").arg(i));
        ASSERT_TRUE(entry) << i;
        QStringList texts;
        for (QLabel* l : entry->findChildren<QLabel*>()) texts << l->text();
        labels << texts.join(QLatin1Char('|'));
    }
    EXPECT_EQ(labels, (QStringList{"Lunedì 29", "Martedì 30", "Mercoledì 31", "Giovedì 1|Oggi", "Venerdì 2", "Sabato 3", "Domenica 4"}));
    click(thursday);
    ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("diet-day-menu-3")); }, kWait));
    EXPECT_EQ(page->selectedDay(), 3);
    // Dinner had been picked by hand. Choosing the day again drops that choice, even though the
    // day itself hasn't changed, and the next meal is shown as on opening.
    EXPECT_EQ(v->selectedSlotKey(), QStringLiteral("spuntino_pomeriggio"));

    // Another day from the menu: the page shows it, read-only.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietChangeDay")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("diet-day-menu-5")));
    ASSERT_TRUE(waitUntil([&] { return page->selectedDay() == 5 && v->inputs().selectedDay == 5; }, kWait));
    EXPECT_FALSE(v->canTick());
    EXPECT_TRUE(v->subtitle().contains(QStringLiteral("sabato 3 gennaio"))) << v->subtitle().toStdString();
}

TEST_F(DietScreenTest, TheAddMealMenuOpensEachWayOfAddingAMeal) {
    startOn(kThursday);
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    struct Case {
        QString entry;
        QString sheet;
        bool reloadsPlan;
    };
    // Only the wizard is expected to reload the plan, and it does so even when it is closed with
    // Escape and nothing was added. For the other two the test makes no claim about a reload.
    const QList<Case> cases{{QStringLiteral("Cerca alimento"), QStringLiteral("foodSearchSheet"), false},
                            {QStringLiteral("Aggiungi manualmente"), QStringLiteral("addMealsWizard"), true},
                            {QStringLiteral("I miei pasti"), QStringLiteral("myCustomMealsSheet"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        const int planLoads = backend.count(QStringLiteral("GET"), kPlan);
        ASSERT_TRUE(clickWhenShown(QStringLiteral("dietTimelineAdd")));
        QWidget* entry = nullptr;
        // The menu opens some turns after the click, so the entry is searched for by its text
        // until it appears.
        ASSERT_TRUE(waitUntil([&] { return (entry = testsupport::menuEntryLabelled(window.get(), c.entry)) != nullptr; }, kWait));
        click(entry);
        ASSERT_TRUE(waitUntil([&] { return shown(c.sheet) != nullptr; }, kWait));
        dismissTop();
        ASSERT_TRUE(waitUntil([&] { return !shown(c.sheet); }, kWait));
        if (c.reloadsPlan) { EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), kPlan, planLoads + 1, kWait)); }
    }
}

TEST_F(DietScreenTest, APullPastTheTopReloadsTheBundleThePlanAndTheCounts) {
    startOn(kThursday);
    ASSERT_TRUE(openDesktop());
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("client-diet-scroll"));
    ASSERT_TRUE(scroll);
    // The page has already read these sources on opening. With an empty record, a single request
    // to each is enough to prove the reload.
    backend.clearRequests();
    const QStringList sources{kClientBundle, kPlan, QStringLiteral("/api/messages/unread-count"),
                              QStringLiteral("/api/notifications/unread-count")};
    // Each event is one notch of the wheel upwards, 120 units. The page is already at its top, so
    // the four of them pull past it, 480 units in all. They are sent to the viewport, the part of
    // a scroll area that receives wheel events.
    for (int i = 0; i < 4; ++i) {
        const QPointF at(200, 200);
        QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    }
    for (const QString& path : sources) EXPECT_TRUE(backend.waitForRequests(QStringLiteral("GET"), path, 1, kWait)) << path.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !page->isRefreshing(); }, kWait));
}
// --- the meal scan -----------------------------------------------------------------------

TEST_F(DietScreenTest, AScanLooksUpProductCodesOnlyAndOpensTheResult) {
    struct Case {
        const char* what;
        ScanResult scan;
        QString request;  // "" for none
        QString toast;    // "" when the result opens
        QVariantMap values;
    };
    // Gives a scan that has a code and no picture. The photo below has a picture and no code, and
    // the check of the request's method at the end of the loop tells them apart by that.
    const auto barcode = [](const QString& code) {
        ScanResult r;
        r.type = QStringLiteral("barcode");
        r.barcode = code;
        return r;
    };
    ScanResult photo;
    photo.type = QStringLiteral("photo");
    // The length is given explicitly: 4 bytes and 20 characters of text make 24, so the
    // terminating zero isn't part of the picture.
    photo.imageBytes = QByteArray("\xFF\xD8\xFF\xE0 not much of a photo", 24);
    // The first two codes are turned away before a request is made, a link and a number of 7
    // digits. The third is a valid code the backend doesn't know, so its toast comes after a
    // lookup. The others open the result, with its figures compared as the text in the fields.
    const QList<Case> cases{
        {"a link in a QR code", barcode(QStringLiteral("https://movara.fit/p/42")), {}, QStringLiteral("Codice non valido"), {}},
        {"too short", barcode(QStringLiteral("1234567")), {}, QStringLiteral("Codice non valido"), {}},
        {"unknown product", barcode(QStringLiteral("4006381333931")), QStringLiteral("/api/client/diet/barcode/4006381333931"),
         QStringLiteral("Prodotto non trovato per codice 4006381333931"), {}},
        {"numbers as numbers", barcode(fake::DietStore::kYogurtBarcode),
         QStringLiteral("/api/client/diet/barcode/") + fake::DietStore::kYogurtBarcode, {},
         {{"name", "Yogurt greco 0% grassi"}, {"calories", "97"}, {"protein", "17"}, {"carbs", "7"}, {"fat", "0"},
          {"source", "Analizzato via Open Food Facts"}, {"portion", "170 g"}}},
        {"numbers as text with commas", barcode(fake::DietStore::kRiceCakesBarcode),
         QStringLiteral("/api/client/diet/barcode/") + fake::DietStore::kRiceCakesBarcode, {},
         {{"name", "Gallette di riso integrale"}, {"calories", "116"}, {"protein", "2"}, {"carbs", "24"}, {"fat", "1"},
          {"source", "Analizzato via Open Food Facts"}, {"portion", "4 gallette (30 g)"}}},
        {"a photo", photo, QStringLiteral("/api/client/diet/scan"), {},
         {{"name", "Pasta al pomodoro e basilico"}, {"calories", "540"}, {"protein", "18"}, {"carbs", "92"}, {"fat", "11"},
          {"source", "Analizzato via AI Vision"}, {"confidence", "Affidabile"}}},
    };
    startOn(kThursday);
    ASSERT_TRUE(openDesktop());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.clearRequests();
        testsupport::Pending<std::monostate> done;
        // The handling of a scan ends only after its result has been closed, so it is started
        // without waiting for it. Waiting here would block the test before it could close the
        // dialog.
        testsupport::start(page->handleScan(c.scan), done);
        if (c.toast.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("scanResultDialog")) != nullptr; }, kWait));
            const QVariantMap values = scanShows();
            // Just the values named by the case are compared; other fields shown are left alone.
            for (auto it = c.values.cbegin(); it != c.values.cend(); ++it)
                EXPECT_EQ(values.value(it.key()), it.value()) << it.key().toStdString();
            // Closed by the client.
            dismissTop();
            ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("scanResultDialog")); }, kWait));
        } else {
            ASSERT_TRUE(toastSays(c.toast));
        }
        // After the toast or the closed dialog the handling has to come to its end, or a scan from
        // one case would run on into the next.
        ASSERT_TRUE(waitUntil([&] { return done.done; }, kWait));
        int lookups = 0;
        for (const auto& r : backend.requests())
            if (r.path.startsWith(QStringLiteral("/api/client/diet/barcode/")) || r.path == QStringLiteral("/api/client/diet/scan")) ++lookups;
        // Barcode lookups and photo scans are counted together, so a second request of the other
        // kind would fail the case too. Rejected codes must cause none.
        EXPECT_EQ(lookups, c.request.isEmpty() ? 0 : 1);
        if (!c.request.isEmpty()) { EXPECT_EQ(backend.count(c.scan.imageBytes ? QStringLiteral("POST") : QStringLiteral("GET"), c.request), 1); }
    }
}

TEST_F(DietScreenTest, AScanAskedForElsewhereOpensTheCameraAndItsCodeIsLookedUp) {
    startOn(kThursday);
    auto log = std::make_shared<testsupport::FakeCamera::Log>();
    // Points at the camera the factory made last; the scanner owns it. It stays null until the
    // scanner asks for a camera, which is why the wait below checks it before frames are fed.
    testsupport::FakeCamera* camera = nullptr;
    const QList<platform::CameraInfo> cameras{{QStringLiteral("back"), QStringLiteral("Posteriore"), false}};
    platform::setCameraBackendFactoryForTesting([&] {
        auto cam = std::make_unique<testsupport::FakeCamera>(cameras, log);
        camera = cam.get();
        return cam;
    });
    // The request is set before the page exists, as when the scan is asked for on another page.
    // The next test sets it with the page already open, so both ways of noticing it are covered.
    session->container().notifier(pendingMealScanProvider).set(true);
    open();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LiveScannerPage*>(navigator->topPage()) != nullptr && camera; }, kWait));
    EXPECT_FALSE(session->container().read(pendingMealScanProvider)) << "taken once";
    // Each poll moves the test's clock by 200 ms and feeds one picture of the barcode, until the
    // confirm button shows. The test doesn't need to know how many frames the scanner wants.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(200);
        camera->feed(testsupport::linearBarcodeImage(fake::DietStore::kYogurtBarcode));
        return shown(QStringLiteral("scannerConfirmButton")) != nullptr;
    }, kWait));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("scannerConfirmButton")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/client/diet/barcode/") + fake::DietStore::kYogurtBarcode, 1, kWait));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("scanResultDialog")) && scanShows().value("calories") == QVariant("97"); }, kWait));
}

TEST_F(DietScreenTest, APhotoFromTheCameraIsSentForAnalysisAndItsMealOpens) {
    startOn(kThursday);
    testsupport::FakeCamera* camera = nullptr;
    const QList<platform::CameraInfo> cameras{{QStringLiteral("back"), QStringLiteral("Posteriore"), false}};
    platform::setCameraBackendFactoryForTesting([&] {
        auto cam = std::make_unique<testsupport::FakeCamera>(cameras, std::make_shared<testsupport::FakeCamera::Log>());
        camera = cam.get();
        return cam;
    });
    ASSERT_TRUE(openDesktop());
    session->container().notifier(pendingMealScanProvider).set(true);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<LiveScannerPage*>(navigator->topPage()) != nullptr && camera; }, kWait));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("scannerModePhoto")));
    QImage plate(640, 480, QImage::Format_RGB32);
    plate.fill(QColor(0xC8, 0x3A, 0x2A));
    // Each poll feeds a frame first and then asks whether the camera is open, so a frame has been
    // offered before the shutter is pressed.
    ASSERT_TRUE(waitUntil([&] {
        camera->feed(plate);
        return camera->isOpen();
    }, kWait));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("scannerShutter")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), QStringLiteral("/api/client/diet/scan"), 1, kWait));
    // The raw body is searched because the picture goes out as a multipart form, where file name
    // and type stand in the text between the parts.
    const QByteArray body = backend.requests(QStringLiteral("POST"), QStringLiteral("/api/client/diet/scan")).first().body;
    EXPECT_TRUE(body.contains("filename=\"meal.jpg\"")) << "a multipart upload of the picture";
    EXPECT_TRUE(body.contains("image/jpeg"));
    ASSERT_TRUE(waitUntil([&] {
        return shown(QStringLiteral("scanResultDialog")) && scanShows().value("name") == QVariant(QStringLiteral("Pasta al pomodoro e basilico"));
    }, kWait));
    EXPECT_FALSE(shown(QStringLiteral("dietAnalysingOverlay"))) << "the overlay closes before the result opens";
}

// --- the narrow page and the width -------------------------------------------------------

TEST_F(DietScreenTest, TheWidthPicksTheWideViewOrTheHeroCard) {
    startOn(kThursday);
    struct Case {
        int width;
        QString state;
        const char* hero;
    };
    // 1025 and 1024 are the two sides of the limit: the narrow page goes up to and including 1024
    // pixels, and the wide view starts one pixel above. 1000 is a width well inside the narrow
    // range.
    for (const Case& c : QList<Case>{{1025, QStringLiteral("desktop"), nullptr},
                                     {1024, QStringLiteral("mobile"), "dietHeroGoal"},
                                     {1000, QStringLiteral("mobile"), "dietHeroGoal"}}) {
        SCOPED_TRACE(c.width);
        open(c.width, 760);
        ASSERT_TRUE(waitUntil([&] { return page->shownState() == c.state; }, kWait));
        if (c.hero) {
            EXPECT_TRUE(shown(QString::fromLatin1(c.hero)));
            EXPECT_TRUE(shown(QStringLiteral("dietMyPlans")));
            // The wide view must not exist at all on the narrow page, not just be hidden; view()
            // would return a hidden one.
            EXPECT_FALSE(view());
        } else {
            EXPECT_TRUE(view());
        }
        globalNavigatorKey().detach(navigator);
        navigator = nullptr;
        window.reset();
    }
}

// The compact day's meal rows stand at their full height in a window too
// low for the whole day: the page scrolls instead of squeezing the rows (no
// letter of a row cut).
TEST_F(DietScreenTest, TheCompactDaysMealRowsAreWholeFromTheFirstDrawing) {
    startOn(kThursday);
    // A window too low for the whole day: the page scrolls, the rows keep their height.
    open(1000, 520);
    // Looked up again on each poll until the page is narrow, its day shows the plan and the rows
    // are made. Stopping earlier could leave an empty list of rows, and the checks below would
    // pass without looking at one.
    DietMobileDayView* day = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        day = page->findChild<DietMobileDayView*>();
        return page->shownState() == QStringLiteral("mobile") && day && day->shownBody() == QStringLiteral("plan") &&
               !day->slotCards().isEmpty();
    }, kWait));
    // The rows may be found in the turn that makes them, before their
    // layout: every paint of a row from then on is of the whole row, and
    // the rows end whole.
    struct CutAtPaint : QObject {
        QStringList cut;
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* card = qobject_cast<MealSlotCard*>(watched);
            // A row lower than its own smallest height would cut its text. The filter sees the
            // height at the moment of the paint, so a row squeezed for a single frame is caught
            // even if the next layout corrects it.
            if (card && event->type() == QEvent::Paint && card->height() < card->minimumSizeHint().height())
                cut << card->inputs().mealType + QStringLiteral(" painted ") + QString::number(card->height()) + QStringLiteral(" px high");
            return false;
        }
    } watch;
    const QList<MealSlotCard*> cards = day->slotCards();
    for (MealSlotCard* card : cards) card->installEventFilter(&watch);
    // Both height and labels are checked, since a row can be high enough while one of its labels
    // is still cut. The result is kept instead of asserted here, so the filters are removed and
    // bad paints are reported in either case.
    const bool whole = waitUntil([&] {
        for (MealSlotCard* card : cards)
            if (card->height() < card->minimumSizeHint().height() || !testsupport::labelsCut(card).isEmpty()) return false;
        return true;
    }, kWait);
    for (MealSlotCard* card : cards) card->removeEventFilter(&watch);
    EXPECT_TRUE(watch.cut.isEmpty()) << watch.cut.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(whole);
    // The same conditions once more, row by row, so that a failure names the meal and the label.
    for (MealSlotCard* card : cards) {
        SCOPED_TRACE(card->inputs().mealType.toStdString());
        EXPECT_GE(card->height(), card->minimumSizeHint().height());
        EXPECT_EQ(testsupport::labelsCut(card), QString());
    }
}

// Registra in the compact day, with the page scrolled down to the meal:
// the page stays where it was (the meal stays in sight) once the log is in.
TEST_F(DietScreenTest, RegistraInTheCompactDayKeepsThePageWhereItWas) {
    startOn(kThursday);
    open(1000, 520);
    DietMobileDayView* day = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        day = page->findChild<DietMobileDayView*>();
        // The card made, and its header shown: a widget added to a shown
        // page shows a turn after it is made.
        return page->shownState() == QStringLiteral("mobile") && day && day->shownBody() == QStringLiteral("plan") && day->slotCard(QStringLiteral("cena")) &&
               testsupport::visibleChild<QWidget>(day->slotCard(QStringLiteral("cena")), QStringLiteral("mealSlotHeader"));
    }, kWait));
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("client-diet-scroll"));
    ASSERT_TRUE(scroll);
    const QString dinner = QStringLiteral("cena");
    click(testsupport::visibleChild<QWidget>(day->slotCard(dinner), QStringLiteral("mealSlotHeader")));
    ASSERT_TRUE(waitUntil([&] { return day->slotCard(dinner) && !day->slotCard(dinner)->inputs().collapsed && testsupport::visibleChild<QWidget>(day->slotCard(dinner), QStringLiteral("mealSlotRegister")); }, kWait));
    // The opened meal makes the page longer. The events are handled first, so the scroll bar's
    // maximum is the one for the new height when the next line uses it.
    QCoreApplication::processEvents();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const int before = scroll->verticalScrollBar()->value();
    // At 0 there would be nothing to lose, and a page that jumps to the top would pass unnoticed.
    ASSERT_GT(before, 0) << "the window is too low for the whole day";
    click(testsupport::visibleChild<QWidget>(day->slotCard(dinner), QStringLiteral("mealSlotRegister")));
    // This dinner is logged with two requests, one after the other. The card is looked up again on
    // each poll because the day is rebuilt when the log arrives.
    ASSERT_TRUE(waitUntil([&] { return backend.count(QStringLiteral("POST"), kLog) == 2 && day->slotCard(dinner) && day->slotCard(dinner)->slotEaten(); }, kWait));
    // Every rebuild the log brings (the day is read again) has been laid out.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const int after = scroll->verticalScrollBar()->value();
    // The position may shift a little, as the card can change its height once the meal is eaten,
    // but it must stay in the lower half of what it was. From 400, a stop at 201 passes, while 200
    // or a jump to 0 fails.
    EXPECT_GT(after, before / 2) << "the page went back towards the top: " << before << " -> " << after;
    MealSlotCard* card = day->slotCard(dinner);
    // The card's corner is converted to the viewport's coordinates, so the rectangle can be
    // compared with the visible part. Any overlap counts as in sight.
    const QRect inView(card->mapTo(scroll->viewport(), QPoint(0, 0)), card->size());
    EXPECT_TRUE(scroll->viewport()->rect().intersects(inView)) << "the meal left the view";
}

TEST_F(DietScreenTest, TheTabShowsTheSetUpOnlyWithoutOnboardingAndTargets) {
    startOn(kThursday);
    struct Case {
        const char* what;
        bool onboarded;
        double target;
        QString state;
    };
    // The set-up appears only when both are missing. A target of 0.7 is above zero and still leads
    // to the set-up, so it doesn't count as a target, while 1800 does.
    const QList<Case> cases{{"neither", false, 0.7, QStringLiteral("setup")},
                            {"onboarded, no target", true, 0, QStringLiteral("desktop")},
                            {"a target without onboarding", false, 1800, QStringLiteral("desktop")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject profile{{"name", "Giulia Romano"}};
        if (c.onboarded) profile.insert("onboarding_completed_at", "2026-01-12T18:20:00Z");
        const auto macro = [](double target) { return QJsonObject{{"current", 0}, {"target", target}}; };
        const QJsonObject progress{{"macros", QJsonObject{{"calories", macro(c.target)}, {"protein", macro(0)}, {"carbs", macro(0)},
                                                          {"fat", macro(0)}}}};
        // The order matters: the old answer is removed, the new one is set, and only then is the
        // provider told to read again. Without that last step it could go on showing the data of
        // the case before.
        backend.clearScripts();
        backend.script(QStringLiteral("GET"), kClientBundle, Reply::json(QJsonObject{{"profile", profile}, {"progress", progress}}));
        session->container().invalidate(clientDataProvider);
        open(1400, 900);
        ASSERT_TRUE(waitUntil([&] { return page->shownState() == c.state; }, kWait)) << page->shownState().toStdString();
        EXPECT_EQ(shown(QStringLiteral("dietCreateCta")) != nullptr, c.state == QStringLiteral("setup"));
        globalNavigatorKey().detach(navigator);
        navigator = nullptr;
        window.reset();
    }
}

TEST_F(DietScreenTest, AFailedLoadShowsTheErrorUntilRiprovaBringsTheDay) {
    startOn(kThursday);
    // The error is answered once, so the retry further down gets the backend's normal answer with
    // no change in between. The provider is then invalidated so that it reads again and meets the
    // error.
    backend.script(QStringLiteral("GET"), kClientBundle, Reply::detail(500, QStringLiteral("boom")), 1);
    session->container().invalidate(clientDataProvider);
    open();
    ASSERT_TRUE(waitUntil([&] { return page->shownState() == QStringLiteral("error"); }, kWait));
    EXPECT_FALSE(view());
    const int loads = backend.count(QStringLiteral("GET"), kClientBundle);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietRetry")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), kClientBundle, loads + 1, kWait));
    ASSERT_TRUE(waitUntil([&] { return page->shownState() == QStringLiteral("desktop") && view(); }, kWait));
}

TEST_F(DietScreenTest, TheSimplifiedViewShowsTheTargetsWithoutTicksOrEatenFigures) {
    startOn(kThursday);
    // Storing the setting is asynchronous; run() waits for its end, so the page opens with the
    // simplified view already on.
    testsupport::run(session->container().notifier(dietSimplifiedProvider).set(true));
    DietDesktopView* v = openDesktop();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->goalCard()->values().targetsOnly);
    EXPECT_EQ(v->goalCard()->values().targetKcal, 2200);
    EXPECT_EQ(v->totals(), (diet_day::DayTotals{0, 0, 0, 0})) << "no eaten figures";
    EXPECT_FALSE(v->canTick());
    EXPECT_FALSE(v->currentSlotKey());
    for (const DietStripDay& day : v->dayStrip()->days()) EXPECT_FALSE(day.ratio.has_value());
    // The card may have no toggle or a hidden one; both are accepted.
    EXPECT_FALSE(card()->eatenToggle() && card()->eatenToggle()->isVisible());
    ASSERT_FALSE(card()->foodRows().isEmpty());
    for (DietFoodRow* row : card()->foodRows()) {
        // No value at all, unlike the false of a food that can still be ticked: the simplified
        // view has no ticks to show.
        EXPECT_FALSE(row->values().eaten.has_value());
        EXPECT_FALSE(row->isTappable());
    }
    for (const QString& key : {QStringLiteral("colazione"), QStringLiteral("pranzo")})
        EXPECT_FALSE(v->timeline()->row(key)->meal().eaten) << key.toStdString();

    // Narrow: the targets' donut instead of the goal card.
    globalNavigatorKey().detach(navigator);
    navigator = nullptr;
    window.reset();
    open(1000, 760);
    DietMacroDonut* donut = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (donut = shown<DietMacroDonut>(QStringLiteral("dietMacroDonut"))) != nullptr; }, kWait));
    EXPECT_TRUE(shown(QStringLiteral("dietHeroSimple")));
    EXPECT_FALSE(shown(QStringLiteral("dietHeroGoal")));
    // 150 g protein, 250 g carbohydrates, 70 g fat: 600, 1000 and 630 of 2230 kcal.
    ASSERT_EQ(donut->segments().size(), 3);
    // The shares are of the energy in the three targets together, 600 + 1000 + 630 = 2230 kcal,
    // and not of the calorie target of 2200. So they add up to a full ring even when the two
    // figures differ.
    EXPECT_NEAR(donut->segments().at(0).fraction, 600.0 / 2230, 1e-9);
    EXPECT_NEAR(donut->segments().at(1).fraction, 1000.0 / 2230, 1e-9);
    EXPECT_NEAR(donut->segments().at(2).fraction, 630.0 / 2230, 1e-9);
}

// Both functions are static and need no page, so this runs without the fixture. segmentsFor()
// turns grams into shares of the energy at 4, 4 and 9 kcal per gram, and arcsFor() turns shares
// into angles.
TEST(DietMacroDonutTest, SegmentsAreDrawnClockwiseWithGapsAndTinyOnesDropped) {
    // 150 g protein, 200 g carbohydrates, 60 g fat: 600, 800 and 540 kcal.
    const QList<DietMacroDonut::Segment> three = DietMacroDonut::segmentsFor(150, 200, 60);
    ASSERT_EQ(three.size(), 3);
    EXPECT_NEAR(three[0].fraction, 600.0 / 1940, 1e-9);
    EXPECT_NEAR(three[1].fraction, 800.0 / 1940, 1e-9);
    EXPECT_NEAR(three[2].fraction, 540.0 / 1940, 1e-9);
    const QList<DietMacroDonut::Arc> arcs = DietMacroDonut::arcsFor(three);
    ASSERT_EQ(arcs.size(), 3);
    constexpr double kTurn = 2 * M_PI;
    constexpr double kGap = 0.14;
    // Angles are in radians and -π/2 points straight up. Half a gap of 0.14 puts the first arc at
    // about -1.501; the other half is left at the end of the last arc, so the gap at the top is
    // centred on twelve o'clock.
    EXPECT_NEAR(arcs[0].start, -M_PI / 2 + kGap / 2, 1e-9) << "from twelve o'clock, half a gap on";
    double sweeps = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(arcs[i].sweep, 0);
        sweeps += arcs[i].sweep;
        if (i > 0) { EXPECT_NEAR(arcs[i].start, arcs[i - 1].start + arcs[i - 1].sweep + kGap, 1e-9) << "a gap between"; }
    }
    // The gaps are taken out of the ring and not added to it: 2π - 3 × 0.14, about 5.863, is left
    // for the three arcs.
    EXPECT_NEAR(sweeps, kTurn - 3 * kGap, 1e-9);

    struct Case {
        const char* what;
        QList<double> fractions;
        int arcs;
        double firstSweep;
    };
    // A lone arc has no neighbour and so gets no gap. In the second case the dropped sliver's
    // share isn't handed to the rest: the arc stays at 0.9995 of a turn, about 6.280 instead of
    // 6.283. An empty list gives no arcs, and the loop then skips the look at the first one.
    const QList<Case> cases{
        {"one segment: a full ring, no gap", {1.0}, 1, kTurn},
        {"a sliver below 0.001 is dropped, the rest keeps its share", {0.9995, 0.0005}, 1, 0.9995 * kTurn},
        {"nothing: no arcs", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<DietMacroDonut::Segment> segments;
        for (double f : c.fractions) segments.append({f, QColor(Qt::red)});
        const QList<DietMacroDonut::Arc> out = DietMacroDonut::arcsFor(segments);
        ASSERT_EQ(out.size(), c.arcs);
        if (c.arcs) { EXPECT_NEAR(out[0].sweep, c.firstSweep, 1e-6); }
    }
}

}  // namespace
