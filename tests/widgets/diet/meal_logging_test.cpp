// Logging meals on the fake backend with the demo client: the food search
// and its batch of portions (each food one log, in order; a partial failure
// keeps only the failed foods), the scan result (slot by the time of day,
// portions recalculated, the name required), the add-meals wizard (a second
// try sends only what failed) and the custom meals (the optional serving,
// the search finding a change at once).

#include "providers/client_service_provider.h"
#include "support/fake_diet_data.h"
#include "widgets/app_dropdown.h"
#include "widgets/diet/add_meals_wizard.h"
#include "widgets/diet/custom_meals_sheet.h"
#include "widgets/diet/diet_surfaces.h"
#include "widgets/diet/food_search_sheet.h"
#include "widgets/diet/scan_result_dialog.h"

#include "meal_sheets_fixture.h"

#include <QJsonArray>
#include <QLabel>

namespace {

using fake::Reply;
using testsupport::waitUntil;

// Drives the meal sheets and dialogs through their widgets, then checks both ends: what the person
// sees (toasts, field texts, sheets open or gone) and the JSON bodies the fake backend recorded. A
// sheet is started as a pending task, so the test goes on while it is open and reads its answer
// from closed later. The search pause runs on the program clock, so a query needs typing, then a
// clock advance, then a wait for results. Backend failures are set up before the click that meets
// them. The slot rule and the pending meal form are checked alone, with no window or backend.
const QString kLoggingLog = QStringLiteral("/api/client/diet/log");
const QString kLoggingCustom = QStringLiteral("/api/client/custom-meals");
const QString kLoggingSearch = QStringLiteral("/api/client/diet/food-search");
const QString kLoggingPost = QStringLiteral("POST");

// Adds the food search steps and a failure on demand to the shared fixture. The helpers answer
// false when a step does not come about, so callers wrap them in ASSERT_TRUE and stop at the step
// that broke.
class MealLoggingTest : public testsupport::MealSheetsTest {
protected:
    // The n-th log request of the run fails once; the others pass on.
    void failLogNumber(int n) {
        // The count lives on the heap because the handler outlives this call and must keep one
        // running number across requests. It starts at zero when the handler is installed, so logs
        // sent earlier do not count.
        auto seen = std::make_shared<int>(0);
        backend.setHandler([seen, n](const fake::RecordedRequest& r) -> std::optional<Reply> {
            // Answering nullopt leaves the request to the backend's normal reply, so searches and
            // other calls neither fail nor move the count. The path must stay equal to
            // kLoggingLog, or no log would be counted.
            if (r.method != QLatin1String("POST") || r.path != QLatin1String("/api/client/diet/log")) return std::nullopt;
            // The count goes on past n, so one request fails and a retry passes. With n = 2 and
            // three foods, the replies are stored, 500, stored; the retry is number 4 and is
            // stored.
            if (++*seen == n) return Reply::detail(500, QStringLiteral("boom"));
            return std::nullopt;
        });
    }
    // Returns once the sheet is visible, while its task is still pending; closed gets the answer
    // when the sheet goes away.
    FoodSearchSheet* openSearch() {
        testsupport::start(showDietSheet(page(), container(), QString::fromLatin1(diet_surface::foodSearch), QStringLiteral("Cerca")), closed);
        return waitShown<FoodSearchSheet>(QStringLiteral("foodSearchSheet"));
    }
    // Types a query, lets the pause pass on the program clock and waits for the results.
    bool searchFor(FoodSearchSheet* sheet, const QString& query) {
        if (!typeInto(QStringLiteral("foodSearchField"), query)) return false;
        // The pause starts at the last key typed, so the clock may move only after the typing.
        // Without this step the search would never be sent, however long the wait.
        clock.advance(FoodSearchSheet::kDebounceMs);
        // Needs a query that finds something: an empty result list looks the same as no answer
        // yet, and the wait then ends in false after kWait.
        return waitUntil([&] { return !sheet->isLoading() && !sheet->results().isEmpty(); }, kWait);
    }
    // Ticks the result of that name through its mark.
    bool tick(FoodSearchSheet* sheet, const QString& name) {
        // Looks the cards up anew on every call, because a new query replaces the results. Hidden
        // cards are skipped, since findChildren returns them too.
        for (QWidget* card : window->findChildren<QWidget*>(QStringLiteral("foodResultCard"))) {
            if (!card->isVisible() || card->property("foodName").toString() != name) continue;
            click(card->findChild<QWidget*>(QStringLiteral("foodResultMark")));
            // Waits for the sheet's own selection rather than the look of the mark, so the caller
            // can search again at once without losing the tick.
            return waitUntil([&] {
                for (const SelectedFoodEntry& e : sheet->selection())
                    if (e.food.name == name) return true;
                return false;
            }, kWait);
        }
        // No visible card has that name, for example because the query did not find the food.
        return false;
    }
    // Names in the order the requests arrived, refused ones included, so a food that was retried
    // appears twice. The retry tests rely on this.
    QStringList loggedNames() const {
        QStringList names;
        for (const QJsonObject& b : bodies(kLoggingPost, kLoggingLog)) names << b.value("name").toString();
        return names;
    }

    // Answer of the sheet or dialog a test opened. A test that opens several in turn must clear it
    // in between, or the old done flag would end the next wait at once.
    testsupport::Pending<bool> closed;
};

// --- the food search and its batch ---------------------------------------------------

TEST_F(MealLoggingTest, TheSearchWaitsForThePauseAndTheBatchLogsEachFoodInOrder) {
    FoodSearchSheet* sheet = openSearch();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(typeInto(QStringLiteral("foodSearchField"), QStringLiteral("pollo")));
    // Stops 50 ms short of the pause. The events are then processed so that a search sent too
    // early would have its chance to show up in the count.
    clock.advance(FoodSearchSheet::kDebounceMs - 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kLoggingSearch), 0) << "no search before the pause";
    EXPECT_TRUE(sheet->results().isEmpty());
    // Completes the pause exactly: kDebounceMs - 50 + 50.
    clock.advance(50);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading() && !sheet->results().isEmpty(); }, kWait));
    EXPECT_EQ(sheet->results().first().name, QStringLiteral("Petto di pollo (crudo)"));
    ASSERT_TRUE(tick(sheet, QStringLiteral("Petto di pollo (crudo)")));
    ASSERT_TRUE(searchFor(sheet, QStringLiteral("riso")));
    ASSERT_TRUE(tick(sheet, QStringLiteral("Riso basmati (crudo)")));
    ASSERT_TRUE(searchFor(sheet, QStringLiteral("zucchine")));
    ASSERT_TRUE(tick(sheet, QStringLiteral("Zucchine")));
    // Three queries ran and each replaced the results, yet the earlier ticks must stay. Their
    // order matters too, as the batch below addresses the foods by index.
    ASSERT_EQ(sheet->selection().size(), 3) << "the selection outlives the query";

    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchContinue")));
    auto* batch = waitShown<BatchPortionSheet>(QStringLiteral("batchPortionSheet"));
    ASSERT_TRUE(batch);
    // The plan of the demo client offers five meal slots, and the batch lets a food go to any of
    // them.
    EXPECT_EQ(batch->types().size(), 5);
    // Rows follow the order of ticking: 0 is the chicken, 1 the rice, 2 the courgettes. The
    // courgettes keep the grams the sheet proposed.
    batch->setGrams(0, QStringLiteral("150"));
    batch->setGrams(1, QStringLiteral("70"));
    // Moves the third food alone; the other two stay in the slot proposed at the fixture's noon,
    // pranzo.
    batch->setMealType(2, QStringLiteral("cena"));
    // The total adds up the rounded calories of the rows, 427 here, so it agrees with the three
    // values logged below.
    EXPECT_EQ(batch->totalKcal(), 165 + 244 + 18);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("batchSaveAll")));
    ASSERT_TRUE(toastSays(QStringLiteral("3 pasti registrati")));
    // A full success closes the search underneath as well as the batch, unlike the partial failure
    // in the next test.
    ASSERT_TRUE(gone(QStringLiteral("foodSearchSheet")));
    EXPECT_FALSE(shown(QStringLiteral("batchPortionSheet")));

    const QList<QJsonObject> sent = bodies(kLoggingPost, kLoggingLog);
    // Must be an ASSERT: the loop below indexes sent[0] to sent[2].
    ASSERT_EQ(sent.size(), 3);
    struct Want {
        const char* name;
        const char* type;
        int cals, protein, carbs;
    };
    // The macros are whole numbers scaled to the chosen grams. The calories are the same three
    // figures that made up the total above.
    const QList<Want> wants{{"Petto di pollo (crudo)", "pranzo", 165, 35, 0},
                            {"Riso basmati (crudo)", "pranzo", 244, 6, 55},
                            {"Zucchine", "cena", 18, 1, 3}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(wants[i].name);
        EXPECT_EQ(sent[i].value("name").toString(), QString::fromUtf8(wants[i].name));
        EXPECT_EQ(sent[i].value("meal_type").toString(), QString::fromLatin1(wants[i].type));
        EXPECT_EQ(sent[i].value("cals").toInt(), wants[i].cals);
        EXPECT_EQ(sent[i].value("protein").toInt(), wants[i].protein);
        EXPECT_EQ(sent[i].value("carbs").toInt(), wants[i].carbs);
        EXPECT_EQ(sent[i].value("source").toString(), QStringLiteral("search"));
    }
}

TEST_F(MealLoggingTest, APartialFailureKeepsOnlyTheFailedFoodsForAnotherTry) {
    FoodSearchSheet* sheet = openSearch();
    ASSERT_TRUE(sheet);
    // One query gives two foods to tick, the next a third, so the batch holds Yogurt intero,
    // Yogurt greco 0% and Banana in that order.
    ASSERT_TRUE(searchFor(sheet, QStringLiteral("yogurt")));
    ASSERT_TRUE(tick(sheet, QStringLiteral("Yogurt intero")));
    ASSERT_TRUE(tick(sheet, QStringLiteral("Yogurt greco 0%")));
    ASSERT_TRUE(searchFor(sheet, QStringLiteral("banana")));
    ASSERT_TRUE(tick(sheet, QStringLiteral("Banana")));
    // Installed just before saving. The second log is Yogurt greco 0%, in the middle of the batch,
    // which also shows that a failure does not stop the foods after it.
    failLogNumber(2);

    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchContinue")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("batchSaveAll")));
    ASSERT_TRUE(toastSays(QStringLiteral("Registrati 2 di 3")));
    // The batch closes even after a partial failure, while the search stays open with what is left
    // to log.
    ASSERT_TRUE(gone(QStringLiteral("batchPortionSheet")));
    ASSERT_TRUE(shown(QStringLiteral("foodSearchSheet")));
    ASSERT_EQ(sheet->selection().size(), 1);
    EXPECT_EQ(sheet->selection().first().food.name, QStringLiteral("Yogurt greco 0%"));

    // The second try sends only the failed food.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchContinue")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("batchSaveAll")));
    ASSERT_TRUE(toastSays(QStringLiteral("1 pasto registrato")));
    // Four requests in all: three from the first try, the refused one among them, and one from the
    // second. A retry that sent the stored foods again would show here as duplicates.
    EXPECT_EQ(loggedNames(), (QStringList{"Yogurt intero", "Yogurt greco 0%", "Banana", "Yogurt greco 0%"}));
}

// --- the scan result ------------------------------------------------------------------

TEST(ScanResultSlots, TheNearestSlotToTheTimeWithTiesToTheEarlier) {
    // The keys are the slots the client has. Only these compete, so the same hour can give another
    // slot with five keys than with three.
    const QStringList five{"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena"};
    const QStringList three{"colazione", "pranzo", "cena"};
    struct Case {
        QStringList keys;
        double hours;
        const char* expected;
    };
    // Hours are decimal, 11.75 being 11:45. The cases fit slots at 8, 10.5, 13, 17 and 20: 11.75
    // is 1.25 from both 10.5 and 13, so the earlier wins, while 11.8 is 1.2 from 13 and gives
    // pranzo. With three slots, 16.5 is 3.5 from both 13 and 20 and stays pranzo. Hours before the
    // first or after the last slot go to that end.
    const QList<Case> cases{
        {five, 6.0, "colazione"},      {five, 9.25, "colazione"},   {five, 11.75, "spuntino_mattina"},
        {five, 11.8, "pranzo"},        {five, 18.5, "spuntino_pomeriggio"}, {five, 23.9, "cena"},
        {three, 10.5, "colazione"},    {three, 16.5, "pranzo"},     {three, 16.6, "cena"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        EXPECT_EQ(ScanResultDialog::slotForTime(c.keys, c.hours), QString::fromLatin1(c.expected));
    }
}

TEST_F(MealLoggingTest, TheScanResultFollowsThePortionAndNeedsAName) {
    // Has to come before a dialog opens, since the dialog proposes its slot from the current time.
    // Noon less 900000 ms is the 11.75 tie of the slot test.
    clock.jumpWallClock(-15 * 60 * 1000);  // 11:45: between two slots, the earlier wins
    struct Case {
        const char* what;
        QVariantMap values;
        QString portion;
        QStringList expected;  // calories, protein, carbs, fat
    };
    // Two sources for the recalculation. First case, 30 g of values per 100 g: 420 gives 126, 5
    // gives 1.5 and shows 2, 12.5 gives 3.75 and shows 4; the meal's own 0 calories do not count.
    // Second case, the foods weigh 150 + 50 = 200 g, so 100 g is half: 400 gives 200, 45 gives
    // 22.5 and shows 23, 9 gives 4.5 and shows 5. One weight is text and the other a number, and
    // both must be read.
    const QList<Case> cases{
        {"from the values per 100 g",
         {{"name", "Crackers integrali"}, {"calories", 0}, {"portion", "100 g"},
          {"per_100g", QVariantMap{{"cals", 420}, {"protein", 5}, {"carbs", 70}, {"fat", 12.5}}}},
         QStringLiteral("30 g"), {"126", "2", "21", "4"}},
        {"from the grams of the recognised foods",
         {{"name", "Riso e pollo"}, {"calories", 400}, {"protein", 30}, {"carbs", 45}, {"fat", 9},
          {"items", QVariantList{QVariantMap{{"name", "riso"}, {"portion", "150 g"}},
                                 QVariantMap{{"name", "pollo"}, {"portion_grams", 50}}}}},
         QStringLiteral("100 g"), {"200", "15", "23", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts below are per case, so the log of the case before must go first.
        backend.clearRequests();
        testsupport::start(showDietDialog(page(), container(), QString::fromLatin1(diet_surface::scanResult),
                                          QStringLiteral("Pasto scansionato"), c.values),
                           closed);
        auto* dialog = waitShown<ScanResultDialog>(QStringLiteral("scanResultDialog"));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->selectedType(), QStringLiteral("spuntino_mattina"));
        ASSERT_TRUE(typeInto(QStringLiteral("scanPortion"), c.portion));
        // Reads the four fields as shown, in the order of expected, so the rounding the person
        // sees is what is compared.
        QStringList values;
        for (const char* f : {"scanCalories", "scanProtein", "scanCarbs", "scanFat"})
            values << shown<QLineEdit>(QString::fromLatin1(f))->text();
        EXPECT_EQ(values, c.expected);

        // Without a name nothing is sent and the field says why.
        ASSERT_TRUE(typeInto(QStringLiteral("scanName"), QString()));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("scanRegister")));
        // Waiting for the mark first makes the zero count meaningful: by then the click has been
        // handled.
        ASSERT_TRUE(waitShown(QStringLiteral("mealNameMissing")));
        EXPECT_EQ(backend.count(kLoggingPost, kLoggingLog), 0);
        ASSERT_TRUE(typeInto(QStringLiteral("scanName"), QStringLiteral("Spuntino")));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("scanRegister")));
        // The dialog closes first and the log request is awaited after it, because the dialog does
        // not wait for the backend's answer.
        ASSERT_TRUE(waitUntil([&] { return closed.done; }, kWait));
        EXPECT_TRUE(closed.value.value_or(false));
        ASSERT_TRUE(backend.waitForRequests(kLoggingPost, kLoggingLog, 1, kWait));
        const QJsonObject sent = bodies(kLoggingPost, kLoggingLog).first();
        EXPECT_EQ(sent.value("name").toString(), QStringLiteral("Spuntino"));
        EXPECT_EQ(sent.value("meal_type").toString(), QStringLiteral("spuntino_mattina"));
        // The recalculated calories are sent, 126 and 200, not those of the scan.
        EXPECT_EQ(sent.value("cals").toInt(), c.expected.first().toInt());
        // Clears done, or the next case would take this dialog's answer for its own.
        closed = testsupport::Pending<bool>();
    }
}

// Since the dialog is already gone when the answer comes, a toast on the page is the one way left
// to tell the person.
TEST_F(MealLoggingTest, AScanLogThatFailsSaysSoAfterTheDialogClosed) {
    backend.script(kLoggingPost, kLoggingLog, Reply::detail(500, QStringLiteral("boom")));
    testsupport::start(showDietDialog(page(), container(), QString::fromLatin1(diet_surface::scanResult), QStringLiteral("Pasto"),
                                      {{"name", "Pizza margherita"}, {"calories", 800}}),
                       closed);
    // The name comes from the scan values, so registering passes without any typing.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("scanRegister")));
    ASSERT_TRUE(gone(QStringLiteral("scanResultDialog")));
    ASSERT_TRUE(toastSays(QStringLiteral("Pasto non salvato. Riprova.")));
}

// --- the add-meals wizard ---------------------------------------------------------------

TEST_F(MealLoggingTest, TheWizardLogsEveryFoodAndRetriesOnlyTheFailedOnes) {
    testsupport::start(showDietSheet(page(), container(), QString::fromLatin1(diet_surface::addMealsWizard), QStringLiteral("Aggiungi")),
                       closed);
    auto* wizard = waitShown<AddMealsWizardSheet>(QStringLiteral("addMealsWizard"));
    ASSERT_TRUE(wizard);
    // The recent meals of the log are offered as chips.
    ASSERT_TRUE(waitUntil([&] { return wizard->recents().has_value(); }, kWait));
    // With no food chosen the first step cannot be left.
    EXPECT_FALSE(wizard->_canGoNext());
    // The numbers are grams, kcal, protein, carbs and fat. The foods are handed over directly; the
    // form that would produce them has its own test below.
    wizard->addPending(PendingMeal{QStringLiteral("Pane integrale"), 60, 144, 5, 29, 1});
    wizard->addPending(PendingMeal{QStringLiteral("Bresaola"), 80, 120, 26, 0, 2});
    wizard->addPending(PendingMeal{QStringLiteral("Rucola"), 30, 8, 1, 1, 0});
    ASSERT_TRUE(wizard->_canGoNext());
    // Step 1 chooses the meal type and step 2 is the last one, where the button that moved on
    // before now saves.
    wizard->goTo(1);
    wizard->chooseType(QStringLiteral("cena"));
    wizard->goTo(2);
    // Counts from here, so the third food, Rucola, is refused after the first two were stored.
    failLogNumber(3);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietWizardNext")));
    // Stored foods leave the pending list, so one left over means two went through. The busy check
    // makes sure the round has ended before the next click.
    ASSERT_TRUE(waitUntil([&] { return !wizard->isBusy() && wizard->pending().size() == 1; }, kWait));
    EXPECT_EQ(wizard->pending().first().name, QStringLiteral("Rucola"));
    ASSERT_TRUE(toastSays(QStringLiteral("Pasto non salvato. Riprova.")));
    // The wizard stays open as long as a food is left to log.
    EXPECT_FALSE(closed.done);

    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietWizardNext")));
    ASSERT_TRUE(waitUntil([&] { return closed.done; }, kWait));
    EXPECT_TRUE(closed.value.value_or(false));
    EXPECT_EQ(loggedNames(), (QStringList{"Pane integrale", "Bresaola", "Rucola", "Rucola"}));
    // Covers the retry too: the chosen type must survive the failed round.
    for (const QJsonObject& b : bodies(kLoggingPost, kLoggingLog)) EXPECT_EQ(b.value("meal_type").toString(), QStringLiteral("cena"));
}

TEST(PendingMealFormTest, EmptyOrBrokenNumbersFallBackAndANameIsRequired) {
    struct Case {
        const char* what;
        QStringList texts;  // name, grams, kcal, protein, carbs, fat
        std::optional<PendingMeal> expected;
    };
    // The name is trimmed. Blank grams fall back to 100, the other numbers to 0. Numbers are read
    // as whole ones, so "7.5" and "x" both count as broken and give 0, and a name of blanks counts
    // as none.
    const QList<Case> cases{
        {"all typed", {" Mela ", "150", "78", "0", "21", "0"}, PendingMeal{"Mela", 150, 78, 0, 21, 0}},
        {"blanks and decimals", {"Mela", "", "7.5", "x", "", "1"}, PendingMeal{"Mela", 100, 0, 0, 0, 1}},
        {"no name", {"  ", "100", "50", "1", "1", "1"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No meal to edit, so the form starts as a new one.
        PendingMealForm form(std::nullopt);
        const QStringList names{"pendingName", "pendingGrams", "pendingKcal", "pendingProtein", "pendingCarbs", "pendingFat"};
        // names and texts run in parallel: field i gets text i.
        for (int i = 0; i < 6; ++i) form.findChild<QLineEdit*>(names[i])->setText(c.texts[i]);
        EXPECT_EQ(form._save(), c.expected);
        // The form is never shown, so isVisible would be false whatever it does; isVisibleTo asks
        // whether the mark would appear along with the form.
        if (!c.expected) EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("mealNameMissing"))->isVisibleTo(&form));
    }
}

// --- custom meals ----------------------------------------------------------------------

TEST_F(MealLoggingTest, CustomMealsAreCreatedEditedAndDeletedAndTheSearchSeesItAtOnce) {
    // The search has cached the demo meals.
    testsupport::run(food_search::customMealFoods(*container().read(clientServiceProvider)));
    // A precondition for what follows: unless the cache is full now, finding it empty after the
    // save would prove nothing.
    ASSERT_TRUE(food_search::customMealCacheFilled());

    testsupport::Pending<std::monostate> listClosed;
    testsupport::start(showMyCustomMealsSheet(page(), container()), listClosed);
    auto* list = waitShown<MyCustomMealsSheet>(QStringLiteral("myCustomMealsSheet"));
    ASSERT_TRUE(list);
    // The demo client starts with three custom meals; the later sizes 4 and 3 count from here.
    ASSERT_TRUE(waitUntil([&] { return !list->isLoading() && list->meals().size() == 3; }, kWait));

    // New, without a serving: sent as null.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("customMealsNew")));
    ASSERT_TRUE(waitShown(QStringLiteral("customMealForm")));
    ASSERT_TRUE(typeInto(QStringLiteral("customName"), QStringLiteral("Toast prosciutto e formaggio")));
    ASSERT_TRUE(typeInto(QStringLiteral("customKcal"), QStringLiteral("320")));
    ASSERT_TRUE(typeInto(QStringLiteral("customProtein"), QStringLiteral("18")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("customSave")));
    ASSERT_TRUE(gone(QStringLiteral("customMealForm")));
    // The open list takes in the new meal by itself, without being opened again.
    ASSERT_TRUE(waitUntil([&] { return list->meals().size() == 4; }, kWait));
    const QJsonObject created = bodies(kLoggingPost, kLoggingCustom).first();
    EXPECT_EQ(created.value("name").toString(), QStringLiteral("Toast prosciutto e formaggio"));
    EXPECT_EQ(created.value("calories").toDouble(), 320);
    // A key left out reads as undefined in Qt, not null, so this asks for the key to be sent with
    // an explicit null.
    EXPECT_TRUE(created.contains("serving_grams") && created.value("serving_grams").isNull());
    EXPECT_FALSE(food_search::customMealCacheFilled()) << "the search finds the new meal at once";

    // A refused edit keeps the form open with what was typed.
    const QString path = kLoggingCustom + QStringLiteral("/cm-1");
    // Refuses one PATCH only, so the second save of the same form goes through.
    backend.script(QStringLiteral("PATCH"), path, Reply::detail(500, QStringLiteral("boom")), 1);
    // The refusal is tied to the path of cm-1, so the meal edited next has to be that one.
    ASSERT_TRUE(list->meals().first().value("id").toString() == QStringLiteral("cm-1"));
    testsupport::Pending<std::monostate> formClosed;
    testsupport::start(list->_openForm(list->meals().first()), formClosed);
    ASSERT_TRUE(waitShown(QStringLiteral("customMealForm")));
    // Empty text makes typeInto clear the field, which is how a serving is removed.
    ASSERT_TRUE(typeInto(QStringLiteral("customServing"), QString()));
    ASSERT_TRUE(typeInto(QStringLiteral("customKcal"), QStringLiteral("590")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("customSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Salvataggio non riuscito")));
    ASSERT_TRUE(shown(QStringLiteral("customMealForm")));
    // The form was not rebuilt from the stored meal after the refusal; the second save below
    // relies on that and types nothing again.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("customKcal"))->text(), QStringLiteral("590"));
    // Then it passes: the serving cleared goes as null.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("customSave")));
    ASSERT_TRUE(waitUntil([&] { return formClosed.done; }, kWait));
    // Takes the last PATCH, because the refused one was recorded as well.
    const QJsonObject edited = bodies(QStringLiteral("PATCH"), path).last();
    EXPECT_EQ(edited.value("calories").toDouble(), 590);
    EXPECT_TRUE(edited.contains("serving_grams") && edited.value("serving_grams").isNull());
    ASSERT_TRUE(waitUntil([&] { return list->meals().first().value("calories").toDouble() == 590; }, kWait));

    // Delete: gone from the list and from the search.
    testsupport::run(food_search::customMealFoods(*container().read(clientServiceProvider)));
    // The cache has just been filled again, so finding it empty after the delete is the delete's
    // own doing.
    testsupport::Pending<std::monostate> deleted;
    testsupport::start(list->_delete(list->meals().first()), deleted);
    ASSERT_TRUE(waitUntil([&] { return deleted.done; }, kWait));
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), path), 1);
    ASSERT_TRUE(waitUntil([&] { return list->meals().size() == 3; }, kWait));
    EXPECT_FALSE(food_search::customMealCacheFilled());
    // This search has to fetch the custom meals anew, as the cache is empty, and the deleted one
    // must not come back. The loop also holds if nothing is found.
    const QList<food_search::OffFood> found =
        testsupport::run(food_search::searchFoods(QStringLiteral("bowl proteica"), *container().read(clientServiceProvider)));
    for (const auto& f : found) EXPECT_NE(f.brand, QStringLiteral("I miei pasti"));
}

}  // namespace
