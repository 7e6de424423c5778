// Logging what was eaten, with the demo client on the fake backend: the
// food search sheet (the pause, two letters at least, ticks by the mark and
// from the nutrition facts), the batch portions (three foods are three logs
// in order; a partial failure keeps only what failed), the food detail's
// numbers, the scan result (the slot of the hour, the numbers following the
// portion, a name left empty), the add-meals wizard (recent meals, the food
// form, a second try sending only what failed) and the custom meals.

#include "widgets/diet/add_meals_wizard.h"
#include "widgets/diet/custom_meals_sheet.h"
#include "widgets/diet/diet_surfaces.h"
#include "widgets/diet/food_search_sheet.h"
#include "widgets/diet/meal_sheets_fixture.h"
#include "widgets/diet/scan_result_dialog.h"

#include "providers/client_service_provider.h"
#include "providers/food_search.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/search_field.h"

namespace {

using fake::Reply;
using testsupport::waitUntil;

const QString kLoggingLog = QStringLiteral("/api/client/diet/log");
const QString kLoggingFoodSearch = QStringLiteral("/api/client/diet/food-search");
const QString kLoggingCustom = QStringLiteral("/api/client/custom-meals");

// Adds the food search steps and the log request helpers to the shared meal sheets fixture, which
// supplies the page, the container, the fake backend, the virtual clock and the waiting helpers.
class MealLoggingSheetsTest : public testsupport::MealSheetsTest {
protected:
    // Starts the sheet's task and waits for its widget. The result may be null when the sheet does
    // not appear, so callers assert it before use.
    FoodSearchSheet* openSearch() {
        testsupport::start(showFoodSearchSheet(page, container()), closed);
        return waitShown<FoodSearchSheet>(QStringLiteral("foodSearchSheet"));
    }
    // Types into the search field and lets the pause run out.
    QLineEdit* searchInput() const {
        // Looks the sheet up on every call instead of keeping a pointer, and gives null when it is
        // not shown.
        auto* sheet = shown<FoodSearchSheet>(QStringLiteral("foodSearchSheet"));
        return sheet ? sheet->searchField()->input() : nullptr;
    }
    // A failed ASSERT leaves only this helper, not the calling test, so tests go on to check the
    // results themselves.
    void search(const QString& text) {
        ASSERT_TRUE(typeInto(searchInput(), text));
        // The pause runs on the virtual clock, so nothing is searched until this advance; the
        // quiet wait then lets the request and its answer pass.
        clock.advance(FoodSearchSheet::kDebounceMs);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    // Cards share one object name; the foodName property tells them apart.
    QWidget* resultCard(const QString& food) const { return shownWith(QStringLiteral("foodResultCard"), "foodName", food); }
    void tick(const QString& food) {
        QWidget* card = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (card = resultCard(food)) != nullptr; }, kWait)) << food.toStdString();
        QWidget* mark = inside(card, QStringLiteral("foodResultMark"));
        click(mark);
        // The card is looked up again after the click, so the check does not depend on the earlier
        // widget still being the one on screen.
        ASSERT_TRUE(waitUntil([&] { return (card = resultCard(food)) && card->property("selected").toBool(); }, kWait));
    }
    // Names in the order the backend recorded the requests, refused ones included; tests clear the
    // requests first when they want a single round.
    QStringList loggedNames() const {
        QStringList out;
        for (const QJsonObject& b : bodies(QStringLiteral("POST"), kLoggingLog)) out << b.value("name").toString();
        return out;
    }
    // The demo log's POSTs: the n-th (from 1) refused, every other one stored.
    void refuseLog(int n) {
        // The counter is shared with the handler, which is called long after this function has
        // returned.
        auto count = std::make_shared<int>(0);
        backend.setHandler([count, n](const fake::RecordedRequest& r) -> std::optional<Reply> {
            // Other requests leave before the counter moves, so searches and reloads in between do
            // not shift n. With n = 2 the first log passes, the second gets the 500 and the third
            // passes again.
            if (r.method != QStringLiteral("POST") || r.path != QStringLiteral("/api/client/diet/log")) return std::nullopt;
            if (++*count == n) return Reply::detail(500, QStringLiteral("Errore del server"));
            return std::nullopt;
        });
    }

    // Receives the end of the sheet's task. It belongs to the fixture so that it outlives the
    // helper that starts the task.
    testsupport::Pending<std::monostate> closed;
};

TEST_F(MealLoggingSheetsTest, TheSearchWaitsForThePauseAndNeedsTwoLetters) {
    FoodSearchSheet* sheet = openSearch();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == sheet->searchField()->input(); }, kWait)) << "the field takes the focus";
    search(QStringLiteral("p"));
    // The pause has fully run out here, so it is the length of the query that holds the search
    // back, and it does so without showing a message.
    EXPECT_TRUE(sheet->results().isEmpty());
    EXPECT_FALSE(sheet->message());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kLoggingFoodSearch), 0);

    // "pol" then "pollo" within the pause: only "pollo" is searched.
    ASSERT_TRUE(typeInto(searchInput(), QStringLiteral("pol")));
    // Stops 100 ms short of the pause. The second entry must restart the wait: if it did not, the
    // first timer would run out 100 ms into the next advance and the list would fill too early.
    clock.advance(FoodSearchSheet::kDebounceMs - 100);
    ASSERT_TRUE(typeInto(searchInput(), QStringLiteral("pollo")));
    clock.advance(FoodSearchSheet::kDebounceMs - 1);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(sheet->results().isEmpty()) << "not before the pause is over";
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return !sheet->results().isEmpty() && !sheet->isLoading(); }, kWait));
    // A single recorded request shows that the shorter query was dropped altogether, not merely
    // overwritten by a later answer.
    ASSERT_EQ(backend.requests(QStringLiteral("GET"), kLoggingFoodSearch).size(), 1);
    EXPECT_EQ(backend.requests(QStringLiteral("GET"), kLoggingFoodSearch).first().queryValue(QStringLiteral("q")), QStringLiteral("pollo"));
    EXPECT_EQ(sheet->results().value(0).name, QStringLiteral("Petto di pollo (crudo)"));
    EXPECT_EQ(sheet->results().value(1).name, QStringLiteral("Coscia di pollo"));
    EXPECT_TRUE(resultCard(QStringLiteral("Coscia di pollo")));

    // Nothing found says so with the query; Enter searches at once.
    ASSERT_TRUE(typeInto(searchInput(), QStringLiteral("zzqq")));
    // The clock is not advanced after typing, so the answer can only come from the Enter key.
    QTest::keyClick(sheet->searchField()->input(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sheet->message() == std::optional<QString>(QStringLiteral("Nessun risultato per \"zzqq\"")); }, kWait));
    EXPECT_EQ(labelText(QStringLiteral("foodSearchMessage")), QStringLiteral("Nessun risultato per \"zzqq\""));
    // The clear button empties the list after the pause.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchClear")));
    clock.advance(FoodSearchSheet::kDebounceMs);
    ASSERT_TRUE(waitUntil([&] { return !sheet->message() && !shown(QStringLiteral("foodSearchMessage")); }, kWait));
}

TEST_F(MealLoggingSheetsTest, ThreeTickedFoodsAreThreeLogsInOrderWithTheirPortionsAndSlots) {
    FoodSearchSheet* sheet = openSearch();
    ASSERT_TRUE(sheet);
    search(QStringLiteral("pasta"));
    ASSERT_TRUE(resultCard(QStringLiteral("Pasta di semola (cruda)")));
    // A custom meal comes first; two ticks by their marks, one more from its facts.
    EXPECT_EQ(sheet->results().value(0).name, QStringLiteral("Pasta al pomodoro della nonna"));
    tick(QStringLiteral("Pasta al pomodoro della nonna"));
    tick(QStringLiteral("Pasta di semola (cruda)"));
    // A click on the card itself opens the nutrition facts, while a click on its mark, as in
    // tick(), selects the food directly.
    click(resultCard(QStringLiteral("Pasta integrale (cruda)")));
    ASSERT_TRUE(waitShown(QStringLiteral("foodDetailSheet")));
    EXPECT_EQ(labelText(QStringLiteral("foodDetailName")), QStringLiteral("Pasta integrale (cruda)"));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodDetailToggle")));
    ASSERT_TRUE(gone(QStringLiteral("foodDetailSheet")));
    // Both ways of choosing feed the same selection, and its order is the order of the ticks; the
    // portions and the logs below follow it.
    ASSERT_EQ(sheet->selection().size(), 3);
    ASSERT_TRUE(waitUntil([&] { return shown<AppActionButton>(QStringLiteral("foodSearchContinue")) != nullptr; }, kWait));
    EXPECT_EQ(shown<AppActionButton>(QStringLiteral("foodSearchContinue"))->label(), QStringLiteral("Continua con 3 alimenti"));

    // The portions: 150 g of the first, the second for dinner.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchContinue")));
    BatchPortionSheet* batch = waitShown<BatchPortionSheet>(QStringLiteral("batchPortionSheet"));
    ASSERT_TRUE(batch);
    EXPECT_EQ(labelText(QStringLiteral("batchTotal")), QStringLiteral("881 kcal")) << "180 + 353 + 348, each rounded first";
    QList<QLineEdit*> grams = batch->findChildren<QLineEdit*>(QStringLiteral("batchGrams"));
    ASSERT_EQ(grams.size(), 3);
    grams.first()->selectAll();
    // The old text is selected first so that the typed digits replace it instead of being added to
    // it.
    QTest::keyClicks(grams.first(), QStringLiteral("150"));
    // 150 g of the first food raises it from 180 to 270 kcal, so the total grows by 90, from 881
    // to 971.
    EXPECT_EQ(labelText(QStringLiteral("batchTotal")), QStringLiteral("971 kcal"));
    QList<QWidget*> slots = batch->findChildren<QWidget*>(QStringLiteral("batchSlot"));
    ASSERT_EQ(slots.size(), 3);
    // Index 1 is the second food. Its slot changes alone: the first log below still says pranzo.
    click(slots.at(1));
    ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Cena")));
    // Drops the requests made so far, so the bodies read afterwards come from this save.
    backend.clearRequests();
    ASSERT_TRUE(clickWhenShown(QStringLiteral("batchSaveAll")));
    ASSERT_TRUE(gone(QStringLiteral("batchPortionSheet")));
    ASSERT_TRUE(gone(QStringLiteral("foodSearchSheet"))) << "both sheets close";
    ASSERT_TRUE(toastSays(QStringLiteral("3 pasti registrati")));
    const QList<QJsonObject> logs = bodies(QStringLiteral("POST"), kLoggingLog);
    ASSERT_EQ(logs.size(), 3);
    // The key's value cannot be predicted, so it is checked for being present and then taken out,
    // which lets the rest of the body be compared whole. An EXPECT is used because ASSERT does not
    // compile in a function that returns a value.
    const auto withoutKey = [](QJsonObject o) {
        EXPECT_FALSE(o.take(QStringLiteral("idempotency_key")).toString().isEmpty());
        return o;
    };
    // The whole object is compared, so an extra or missing field fails too. The numbers are
    // already scaled to the portion (180 kcal per 100 g gives 270 at 150 g), and the grams
    // themselves are not sent.
    EXPECT_EQ(withoutKey(logs.at(0)), (QJsonObject{{"name", "Pasta al pomodoro della nonna"}, {"meal_type", "pranzo"}, {"cals", 270},
                                                   {"protein", 9}, {"carbs", 48}, {"fat", 5}, {"source", "search"}}));
    EXPECT_EQ(withoutKey(logs.at(1)), (QJsonObject{{"name", "Pasta di semola (cruda)"}, {"meal_type", "cena"}, {"cals", 353},
                                                   {"protein", 11}, {"carbs", 75}, {"fat", 1}, {"source", "search"}}));
    EXPECT_EQ(logs.at(2).value("name").toString(), QStringLiteral("Pasta integrale (cruda)"));
}

// The summary ("Modifica grammi e pasto") and a food's facts open over the
// search and cover it whole: nothing of it (its header, its "Continua")
// shows around them.
TEST_F(MealLoggingSheetsTest, TheSummaryAndTheFactsCoverTheSearchWhole) {
    FoodSearchSheet* sheet = openSearch();
    ASSERT_TRUE(sheet);
    search(QStringLiteral("pasta"));
    tick(QStringLiteral("Pasta di semola (cruda)"));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // The search's surface (the card that holds it), in the window.
    const auto surfaceOf = [this](QWidget* content) {
        QWidget* surface = content;
        while (surface && surface->objectName() != QLatin1String("appCenteredSheet") &&
               surface->objectName() != QLatin1String("appBottomSheet"))
            surface = surface->parentWidget();
        // Window coordinates make the sheets comparable although they may have different parents.
        return surface ? QRect(surface->mapTo(window.get(), QPoint(0, 0)), surface->size()) : QRect();
    };
    // Measured before anything opens above it and used for both comparisons. From here on the name
    // hides the fixture's search() helper in this test.
    const QRect search = surfaceOf(sheet);
    click(resultCard(QStringLiteral("Pasta integrale (cruda)")));
    ASSERT_TRUE(waitShown(QStringLiteral("foodDetailSheet")));
    // Waits for things to settle, so that the final geometry is measured and not a passing one.
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    const QRect facts = surfaceOf(shown<QWidget>(QStringLiteral("foodDetailSheet")));
    EXPECT_TRUE(facts.contains(search)) << "the facts cover the search";
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodDetailToggle")));
    ASSERT_TRUE(gone(QStringLiteral("foodDetailSheet")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchContinue")));
    BatchPortionSheet* batch = waitShown<BatchPortionSheet>(QStringLiteral("batchPortionSheet"));
    ASSERT_TRUE(batch);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_TRUE(surfaceOf(batch).contains(search)) << "the summary covers the search: its header does not show";
}

TEST_F(MealLoggingSheetsTest, APartialFailureKeepsOnlyTheFailedFoodsForTheNextTry) {
    FoodSearchSheet* sheet = openSearch();
    ASSERT_TRUE(sheet);
    search(QStringLiteral("mela"));
    tick(QStringLiteral("Mela"));
    tick(QStringLiteral("Melanzane"));
    // A new search replaces the results but must keep the earlier ticks, so the selection now
    // holds foods from two queries.
    search(QStringLiteral("banana"));
    tick(QStringLiteral("Banana"));
    // Foods are sent in the order they were ticked, so the second log, the refused one, is
    // Melanzane.
    refuseLog(2);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchContinue")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("batchSaveAll")));
    ASSERT_TRUE(toastSays(QStringLiteral("Registrati 2 di 3")));
    ASSERT_TRUE(gone(QStringLiteral("batchPortionSheet")));
    ASSERT_TRUE(shown(QStringLiteral("foodSearchSheet"))) << "the search stays open";
    EXPECT_EQ(loggedNames(), (QStringList{"Mela", "Melanzane", "Banana"})) << "the rest is still logged after a failure";
    // The foods that were logged have left the selection; what remains is what the next save will
    // send.
    ASSERT_EQ(sheet->selection().size(), 1);
    EXPECT_EQ(sheet->selection().first().food.name, QStringLiteral("Melanzane"));
    ASSERT_TRUE(waitUntil([&] {
        auto* next = shown<AppActionButton>(QStringLiteral("foodSearchContinue"));
        return next && next->label() == QStringLiteral("Continua con 1 alimento");
    }, kWait)) << "the sheet shows what is left";

    // An empty handler lets the backend answer normally again, and clearing the requests makes
    // loggedNames() report the second try alone.
    backend.setHandler({});
    backend.clearRequests();
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchContinue")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("batchSaveAll")));
    ASSERT_TRUE(toastSays(QStringLiteral("1 pasto registrato")));
    EXPECT_EQ(loggedNames(), QStringList{QStringLiteral("Melanzane")}) << "what was logged is never logged twice";
}

TEST_F(MealLoggingSheetsTest, RemovingFoodsKeepsTheLastAndTheSameNameAndBrandIsOneFood) {
    FoodSearchSheet* sheet = openSearch();
    ASSERT_TRUE(sheet);
    search(QStringLiteral("mela"));
    // A staple and a database product of the same name and brand are one selection.
    food_search::OffFood product;
    // The brand stays empty, like that of the staple, and the calories are set by hand. The
    // selection must match on name and brand and ignore where the food came from.
    product.name = QStringLiteral("Mela");
    product.kcal100 = 50;
    // Toggled directly, since this product is built here and has no card to click.
    sheet->_toggleSelect(product);
    // The first result is the staple: it reads as selected although another object was toggled.
    ASSERT_TRUE(sheet->isSelected(sheet->results().value(0)));
    ASSERT_TRUE(waitUntil([&] { return resultCard(QStringLiteral("Mela")) && resultCard(QStringLiteral("Mela"))->property("selected").toBool(); }, kWait));
    tick(QStringLiteral("Melanzane"));
    ASSERT_EQ(sheet->selection().size(), 2);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("foodSearchContinue")));
    BatchPortionSheet* batch = waitShown<BatchPortionSheet>(QStringLiteral("batchPortionSheet"));
    ASSERT_TRUE(batch);
    // The first button belongs to Mela, which was selected first, so Melanzane is the food that
    // stays.
    click(batch->findChildren<QWidget*>(QStringLiteral("batchRemove")).value(0));
    ASSERT_TRUE(waitUntil([&] { return batch->findChildren<QLineEdit*>(QStringLiteral("batchGrams")).size() == 1; }, kWait));
    QWidget* last = nullptr;
    // Fetched again after the removal, because the rows may have been rebuilt and an earlier
    // pointer may be gone.
    ASSERT_TRUE(waitUntil([&] { return (last = inside(batch, QStringLiteral("batchRemove"))) != nullptr; }, kWait));
    click(last);
    ASSERT_TRUE(gone(QStringLiteral("batchPortionSheet"))) << "the last food closes the sheet instead";
    // Removing the last food acts as a way back to the search, so the selection is never emptied
    // from the portions sheet.
    ASSERT_EQ(sheet->selection().size(), 1) << "and stays selected";
    EXPECT_EQ(sheet->selection().first().food.name, QStringLiteral("Melanzane"));
    // Leaving the portions sheet this way must not log anything.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kLoggingLog), 0);
}

TEST(FoodDetailNumbers, GramsMilligramsAndDashes) {
    struct Case {
        std::optional<double> value;
        QString grams, milligrams;
    };
    // Below 10 g there is one decimal, from 10 g none. The choice is made on the value before
    // rounding, so 9.96 gives "10,0 g" while 10.0 gives "10 g". Milligrams are the grams times
    // 1000, so 0.012 is still readable as "12 mg" where the gram form shows "0,0 g". A missing
    // value is a dash, which keeps it apart from a real zero.
    const QList<Case> cases{{std::nullopt, "—", "—"}, {2.34, "2,3 g", "2340 mg"}, {9.96, "10,0 g", "9960 mg"},
                            {10.0, "10 g", "10000 mg"}, {12.6, "13 g", "12600 mg"}, {0.012, "0,0 g", "12 mg"}, {0.4, "0,4 g", "400 mg"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FoodDetailSheet::fmtG(c.value), c.grams);
        EXPECT_EQ(FoodDetailSheet::fmtMg(c.value), c.milligrams);
    }
}

TEST_F(MealLoggingSheetsTest, TheFoodDetailShowsWhatTheFoodHasAndItsButtonKeepsTheOpeningState) {
    food_search::OffFood product;
    // Saturated fat is left unset on purpose of the table below: one product then covers both
    // known values and a dash.
    product.name = QStringLiteral("Yogurt greco");
    product.brand = QStringLiteral("Latteria Alpina");
    product.kcal100 = 97;
    product.sugars100 = 2.34;
    product.fiber100 = 10.0;
    product.sodium100 = 0.012;
    struct Case {
        food_search::OffFood food;
        bool selected;
        QStringList values;  // sugars, saturated fat, fibre
        QString sodium;      // "" without the section
        QString button;
    };
    // The first row is a staple without sugars, saturated fat, fibre or sodium; the second opens
    // as already selected, which turns the button's label from adding to removing.
    const QList<Case> cases{{food_search::stapleFoodsLibrary().at(0), false, {"—", "—", "—"}, {}, QStringLiteral("Aggiungi")},
                            {product, true, {"2,3 g", "—", "10 g"}, QStringLiteral("12 mg"), QStringLiteral("Rimuovi")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.food.name.toStdString());
        int toggles = 0;
        // The callback counts its calls and captures a local by reference, so the sheet must not
        // outlive this loop body.
        FoodDetailSheet detail(c.food, c.selected, [&] { ++toggles; });
        detail.resize(420, 700);
        detail.show();
        QStringList values;
        QString sodium;
        for (QLabel* v : detail.findChildren<QLabel*>(QStringLiteral("foodDetailValue"))) {
            // Value labels share one object name, so the row is recognised by its rowLabel
            // property. The values are collected in the order of the rows, which the comparison
            // below relies on.
            const QString label = v->property("rowLabel").toString();
            if (label.contains(QStringLiteral("zuccheri")) || label.contains(QStringLiteral("saturi")) || label == QStringLiteral("Fibre"))
                values << v->text();
            if (label == QStringLiteral("Sodio")) sodium = v->text();
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(sodium, c.sodium);
        // Without sodium the whole section is left out, whereas a missing sugar or fibre value
        // keeps its row and shows a dash.
        EXPECT_EQ(detail.findChild<QWidget*>(QStringLiteral("foodDetailSalts")) != nullptr, !c.sodium.isEmpty());
        auto* button = detail.findChild<AppActionButton*>(QStringLiteral("foodDetailToggle"));
        EXPECT_EQ(button->label(), c.button);
        button->activate();
        // One press reports exactly one toggle; the sheet leaves the change of selection to its
        // caller.
        EXPECT_EQ(toggles, 1);
    }
}

// --- the scan result -----------------------------------------------------------------------------

TEST(ScanResultSlot, TheNearestSlotToTheHourTiesGoingToTheEarlier) {
    const QStringList five{"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena"};
    const QStringList three{"colazione", "pranzo", "cena"};
    struct Case {
        QStringList slots;
        double hours;
        QString slot;
    };
    // Hours are decimal, so 11.75 is a quarter to twelve. The available slots matter: with three
    // of them 16.5 is halfway between pranzo and cena and goes to pranzo, while 16.6 goes to cena.
    // With five, 16 already belongs to spuntino_pomeriggio, and the halfway hours 15 and 18.5
    // again fall to the earlier slot.
    const QList<Case> cases{{five, 11.75, "spuntino_mattina"}, {five, 3, "colazione"},  {five, 12, "pranzo"},
                            {five, 15, "pranzo"},              {five, 16, "spuntino_pomeriggio"},
                            {five, 18.5, "spuntino_pomeriggio"}, {five, 23.9, "cena"}, {three, 10.5, "colazione"},
                            {three, 16.5, "pranzo"},           {three, 16.6, "cena"}};
    for (const Case& c : cases) EXPECT_EQ(ScanResultDialog::slotForTime(c.slots, c.hours), c.slot) << c.hours;
}

TEST_F(MealLoggingSheetsTest, TheScanResultFollowsThePortionAndLogsTheCorrectedMeal) {
    struct Case {
        const char* what;
        QVariantMap values;
        QString typed;           // the portion typed ("" when there is no portion row)
        QStringList numbers;     // calories, protein, carbs, fat shown afterwards
    };
    // At 30 g these give 250 * 30 / 100 = 75 kcal and 10 * 30 / 100 = 3 g of protein; carbs and
    // fat are absent from the map and show as 0.
    const QVariantMap per100{{"cals", 250}, {"protein", 10}};
    // The portions add up to 120 + 80 = 200 g, so typing 100 halves the meal: 481 becomes 241, 41
    // becomes 21, 61 becomes 31 and 9 becomes 5, halves rounding up. It is the meal's own total
    // that is scaled, since the items' 300 + 180 = 480 kcal would give 240.
    const QVariantList items{QVariantMap{{"food", "Riso"}, {"portion", "120 g"}, {"portion_grams", 120}, {"kcal", 300}},
                             QVariantMap{{"name", "Pollo"}, {"portion", "80 g"}, {"portion_grams", 80}, {"kcal", 180}}};
    const QList<Case> cases{
        {"per 100 g", {{"name", "Crackers"}, {"calories", 125}, {"protein", 5}, {"per_100g", per100}, {"portion", "50 g"}, {"source", "Barcode"}, {"confidence", "high"}},
         "30", {"75", "3", "0", "0"}},
        {"the items' grams", {{"name", "Riso e pollo"}, {"calories", 481}, {"protein", 41}, {"carbs", 61}, {"fat", 9}, {"items", items}},
         "100", {"241", "21", "31", "5"}},
        {"by hand", {{"name", "Insalata"}, {"calories", 120}, {"protein", 3}, {"carbs", 9}, {"fat", 8}}, "", {"120", "3", "9", "8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so every case starts with an answer that is not done.
        testsupport::Pending<bool> answer;
        testsupport::start(showDietDialog(page, container(), QString::fromLatin1(diet_surface::scanResult), QStringLiteral("Pasto scansionato"), c.values), answer);
        ASSERT_TRUE(waitShown(QStringLiteral("scanResultDialog")));
        EXPECT_EQ(shown<AppDropdown>(QStringLiteral("scanMealType"))->value().toString(), QStringLiteral("pranzo")) << "noon";
        // The portion field exists when there are grams to scale from; a meal entered by hand has
        // none, and its numbers are shown as they came.
        EXPECT_EQ(shown(QStringLiteral("scanPortion")) != nullptr, !c.typed.isEmpty());
        if (!c.typed.isEmpty()) { ASSERT_TRUE(typeInto(QStringLiteral("scanPortion"), c.typed)); }
        EXPECT_EQ((QStringList{fieldText("scanCalories"), fieldText("scanProtein"), fieldText("scanCarbs"), fieldText("scanFat")}), c.numbers);
        // Dismissing the dialog answers false, not an empty value, so a caller can treat it as
        // "nothing was logged".
        dismissTop();
        ASSERT_TRUE(gone(QStringLiteral("scanResultDialog")));
        ASSERT_TRUE(waitUntil([&] { return answer.done; }, kWait));
        EXPECT_EQ(answer.value, std::optional<bool>(false));
    }
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kLoggingLog), 0);

    // A name of blanks: marked, nothing logged, the rest kept; then logged for dinner.
    testsupport::Pending<bool> answer;
    // Uses the values entered by hand, which have no portion row that could rescale the corrected
    // calories.
    testsupport::start(showDietDialog(page, container(), QString::fromLatin1(diet_surface::scanResult), QStringLiteral("Pasto scansionato"),
                                      cases.at(2).values),
                       answer);
    ASSERT_TRUE(typeInto(QStringLiteral("scanName"), QStringLiteral("   ")));
    ASSERT_TRUE(typeInto(QStringLiteral("scanCalories"), QStringLiteral("140")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("scanRegister")));
    ASSERT_TRUE(waitShown(QStringLiteral("mealNameMissing")));
    EXPECT_EQ(labelText(QStringLiteral("mealNameMissing")), QStringLiteral("Inserisci un nome"));
    // The correction made before the refused save is still in its field.
    EXPECT_EQ(fieldText(QStringLiteral("scanCalories")), QStringLiteral("140"));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kLoggingLog), 0);
    ASSERT_TRUE(typeInto(QStringLiteral("scanName"), QStringLiteral("Insalata di farro")));
    // The mark goes away as soon as a name is typed, without another press of the button.
    EXPECT_FALSE(shown(QStringLiteral("mealNameMissing")));
    click(shown(QStringLiteral("scanMealType")));
    ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Cena")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("scanRegister")));
    ASSERT_TRUE(waitUntil([&] { return answer.done; }, kWait));
    EXPECT_EQ(answer.value, std::optional<bool>(true));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kLoggingLog, 1, kWait));
    QJsonObject body = bodies(QStringLiteral("POST"), kLoggingLog).first();
    // The idempotency key differs from log to log, so it is removed before the exact comparison.
    // These values carry no source, and the body must not have one either, unlike the logs from
    // the search.
    body.remove(QStringLiteral("idempotency_key"));
    EXPECT_EQ(body, (QJsonObject{{"name", "Insalata di farro"}, {"meal_type", "cena"}, {"cals", 140}, {"protein", 3}, {"carbs", 9}, {"fat", 8}}));

    // A refused log keeps the dialog open with what was corrected in it; the
    // next try logs it.
    backend.script(QStringLiteral("POST"), kLoggingLog, Reply::detail(500, QStringLiteral("Errore del server")), 1);
    // Without the reset the answer would still be done from the dialog before, and the checks
    // below would read the old result.
    answer.reset();
    testsupport::start(showDietDialog(page, container(), QString::fromLatin1(diet_surface::scanResult), QStringLiteral("Pasto scansionato"),
                                      cases.at(2).values),
                       answer);
    ASSERT_TRUE(typeInto(QStringLiteral("scanName"), QStringLiteral("Insalata greca")));
    ASSERT_TRUE(typeInto(QStringLiteral("scanCalories"), QStringLiteral("210")));
    // The requests are not cleared here; the count marks where this dialog's logs begin, and mid()
    // skips the older ones.
    const int logs = backend.count(QStringLiteral("POST"), kLoggingLog);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("scanRegister")));
    ASSERT_TRUE(toastSays(QStringLiteral("Pasto non salvato. Riprova.")));
    EXPECT_TRUE(shown(QStringLiteral("scanResultDialog"))) << "the dialog stays";
    // The caller is not told anything yet: the task ends with the log that succeeds.
    EXPECT_FALSE(answer.done);
    EXPECT_EQ(fieldText(QStringLiteral("scanName")), QStringLiteral("Insalata greca"));
    EXPECT_EQ(fieldText(QStringLiteral("scanCalories")), QStringLiteral("210"));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("scanRegister")));
    ASSERT_TRUE(waitUntil([&] { return answer.done; }, kWait));
    EXPECT_EQ(answer.value, std::optional<bool>(true));
    ASSERT_TRUE(gone(QStringLiteral("scanResultDialog")));
    const QList<QJsonObject> tries = bodies(QStringLiteral("POST"), kLoggingLog).mid(logs);
    // Both the refused and the accepted request are recorded, so index 1 is the retry, and it
    // carries the corrected name and calories.
    ASSERT_EQ(tries.size(), 2);
    EXPECT_EQ(tries.at(1).value("name").toString(), QStringLiteral("Insalata greca"));
    EXPECT_EQ(tries.at(1).value("cals").toInt(), 210);
}

// --- the add-meals wizard -------------------------------------------------------------------------

TEST_F(MealLoggingSheetsTest, TheWizardLogsEachFoodAndASecondTrySendsOnlyWhatFailed) {
    testsupport::Pending<bool> answer;
    testsupport::start(presentDietWizard(page, container(), QString::fromLatin1(diet_surface::addMealsWizard)), answer);
    AddMealsWizardSheet* wizard = waitShown<AddMealsWizardSheet>(QStringLiteral("addMealsWizard"));
    ASSERT_TRUE(wizard);
    // recents() has no value until the request is answered, which keeps "still loading" apart from
    // "no recent meals".
    ASSERT_TRUE(waitUntil([&] { return wizard->recents().has_value(); }, kWait));
    EXPECT_FALSE(wizard->_canGoNext()) << "no food yet";
    EXPECT_FALSE(shown(QStringLiteral("dietWizardBack"))) << "no way back from the first step";

    // A recent meal twice, then a typed one: the name is trimmed, empty numbers
    // fall back, and a name left empty is marked without closing the form.
    // The recent rows show on the layout pass after the answer.
    QWidget* recent = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (recent = shownWith(QStringLiteral("addMealsRecent"), "mealName", QStringLiteral("Mela e mandorle"))); }, kWait));
    click(recent);
    // The same meal may be added twice on purpose: every click appends an entry, with no check for
    // duplicates. The row is looked up again because the first click may have rebuilt the list.
    click(shownWith(QStringLiteral("addMealsRecent"), "mealName", QStringLiteral("Mela e mandorle")));
    ASSERT_TRUE(waitUntil([&] { return wizard->pending().size() == 2; }, kWait));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("addMealsAddFood")));
    ASSERT_TRUE(waitShown(QStringLiteral("pendingMealForm")));
    ASSERT_TRUE(typeInto(QStringLiteral("pendingGrams"), QStringLiteral("12.5")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("pendingSave")));
    ASSERT_TRUE(waitShown(QStringLiteral("mealNameMissing")));
    EXPECT_EQ(fieldText(QStringLiteral("pendingGrams")), QStringLiteral("12.5")) << "what was typed stays";
    ASSERT_TRUE(typeInto(QStringLiteral("pendingName"), QStringLiteral("  Caffelatte  ")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("pendingSave")));
    ASSERT_TRUE(gone(QStringLiteral("pendingMealForm")));
    ASSERT_EQ(wizard->pending().size(), 3);
    // The same recent meal gives two equal entries, which matters for the failed log further down.
    EXPECT_EQ(wizard->pending().at(0), (PendingMeal{"Mela e mandorle", 100, 210, 6, 24, 11}));
    EXPECT_EQ(wizard->pending().at(1), wizard->pending().at(0));
    // The name has lost its blanks and the empty numbers are 0. The typed "12.5" is not accepted
    // as an amount either: the entry has the fallback of 100, not 12 or 125.
    EXPECT_EQ(wizard->pending().at(2), (PendingMeal{"Caffelatte", 100, 0, 0, 0, 0}));

    // The slot, then the summary.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietWizardNext")));
    ASSERT_TRUE(waitUntil([&] { return wizard->step() == 1; }, kWait));
    // The two recent meals bring 210 kcal each and Caffelatte brings 0, which makes 420.
    EXPECT_EQ(labelText(QStringLiteral("addMealsCount")), QStringLiteral("3 alimenti · 420 kcal totali"));
    EXPECT_EQ(wizard->visibleMealTypes(), (QStringList{"colazione", "spuntino_mattina", "pranzo", "spuntino_pomeriggio", "cena"}))
        << "no meal frequency in the profile: five meals";
    EXPECT_EQ(AddMealsWizardSheet::labelFor(QStringLiteral("spuntino_pomeriggio")), QStringLiteral("Merenda"));
    // A slot without a label of its own is returned unchanged, so an unfamiliar value from the
    // backend still shows something.
    EXPECT_EQ(AddMealsWizardSheet::labelFor(QStringLiteral("brunch")), QStringLiteral("brunch"));
    // The condition for going on depends on the step: the first needs at least one food, this one
    // a chosen slot.
    EXPECT_FALSE(wizard->_canGoNext()) << "no slot chosen yet";
    ASSERT_TRUE(clickWhenShown(QStringLiteral("addMealsType-spuntino_mattina")));
    ASSERT_TRUE(waitUntil([&] { return wizard->chosenType() == std::optional<QString>(QStringLiteral("spuntino_mattina")); }, kWait));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietWizardNext")));
    ASSERT_TRUE(waitUntil([&] { return wizard->step() == 2; }, kWait));

    // The second log refused: the others leave the list, one more try sends it alone.
    refuseLog(2);
    backend.clearRequests();
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietWizardNext")));
    ASSERT_TRUE(toastSays(QStringLiteral("Pasto non salvato. Riprova.")));
    // The list is read when the whole run is over, since the third meal is still sent after the
    // refusal.
    ASSERT_TRUE(waitUntil([&] { return !wizard->isBusy(); }, kWait));
    EXPECT_EQ(loggedNames(), (QStringList{"Mela e mandorle", "Mela e mandorle", "Caffelatte"}));
    ASSERT_EQ(wizard->pending().size(), 1);
    // A partial failure keeps the wizard on the summary, where the same button serves as the
    // retry.
    EXPECT_EQ(wizard->step(), 2);
    backend.setHandler({});
    backend.clearRequests();
    ASSERT_TRUE(clickWhenShown(QStringLiteral("dietWizardNext")));
    ASSERT_TRUE(waitUntil([&] { return answer.done; }, kWait));
    // An answer without a value counts as false, so the test fails here instead of reading an
    // empty optional.
    EXPECT_TRUE(answer.value.value_or(false));
    EXPECT_EQ(loggedNames(), QStringList{QStringLiteral("Mela e mandorle")});
    // The slot chosen before the failure is kept for the retry.
    EXPECT_EQ(bodies(QStringLiteral("POST"), kLoggingLog).first().value("meal_type").toString(), QStringLiteral("spuntino_mattina"));
}

// --- the custom meals -----------------------------------------------------------------------------

TEST_F(MealLoggingSheetsTest, CustomMealsAreListedCreatedEditedAndDeleted) {
    testsupport::start(showMyCustomMealsSheet(page, container()), closed);
    MyCustomMealsSheet* sheet = waitShown<MyCustomMealsSheet>(QStringLiteral("myCustomMealsSheet"));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); }, kWait));
    ASSERT_EQ(sheet->meals().size(), 3);
    QWidget* bowl = nullptr;
    // Rows are found by meal id, because names can change during this test. The wait covers the
    // time between the data arriving and the rows being laid out.
    ASSERT_TRUE(waitUntil([&] { return (bowl = shownWith(QStringLiteral("customMealRow"), "mealId", QStringLiteral("cm-1"))); }, kWait));
    QStringList texts;
    for (QLabel* l : bowl->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("610 kcal")));
    EXPECT_TRUE(texts.contains(QStringLiteral("porzione 420g")));
    for (QLabel* l : shownWith(QStringLiteral("customMealRow"), "mealId", QStringLiteral("cm-3"))->findChildren<QLabel*>())
        EXPECT_FALSE(l->text().startsWith(QStringLiteral("porzione"))) << "no portion, no portion line";

    // A new meal: blank name marked, then saved with no portion (null).
    ASSERT_TRUE(clickWhenShown(QStringLiteral("customMealsNew")));
    ASSERT_TRUE(waitShown(QStringLiteral("customMealForm")));
    ASSERT_TRUE(typeInto(QStringLiteral("customKcal"), QStringLiteral("4,5")));
    // The comma is dropped and the digits around it are kept, so "4,5" reads as 45 and not as 4 or
    // 5.
    EXPECT_EQ(fieldText(QStringLiteral("customKcal")), QStringLiteral("45")) << "digits only";
    ASSERT_TRUE(typeInto(QStringLiteral("customKcal"), QStringLiteral("520")));
    ASSERT_TRUE(typeInto(QStringLiteral("customProtein"), QStringLiteral("32")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("customSave")));
    ASSERT_TRUE(waitShown(QStringLiteral("mealNameMissing")));
    EXPECT_EQ(fieldText(QStringLiteral("customKcal")), QStringLiteral("520"));
    ASSERT_TRUE(typeInto(QStringLiteral("customName"), QStringLiteral("Poke al salmone")));
    ASSERT_TRUE(typeInto(QStringLiteral("customDescription"), QStringLiteral("  riso, salmone  ")));
    // Refused once: the form stays with what was typed.
    backend.script(QStringLiteral("POST"), kLoggingCustom, Reply::detail(500, QStringLiteral("Errore del server")), 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("customSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Salvataggio non riuscito")));
    EXPECT_EQ(fieldText(QStringLiteral("customName")), QStringLiteral("Poke al salmone"));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("customSave")));
    ASSERT_TRUE(gone(QStringLiteral("customMealForm")));
    // last() skips the refused request, which is recorded as well. The description is trimmed, the
    // untouched carbs and fat are sent as 0, and the portion is an explicit null, because no
    // portion is not the same as a portion of 0 g.
    EXPECT_EQ(bodies(QStringLiteral("POST"), kLoggingCustom).last(),
              (QJsonObject{{"name", "Poke al salmone"}, {"description", "riso, salmone"}, {"calories", 520}, {"protein", 32}, {"carbs", 0},
                           {"fat", 0}, {"serving_grams", QJsonValue()}}));
    // The list grows after a reload from the backend, so its size is waited for.
    ASSERT_TRUE(waitUntil([&] { return sheet->meals().size() == 4; }, kWait));

    // Edited: the portion cleared is sent as null.
    click(shownWith(QStringLiteral("customMealRow"), "mealId", QStringLiteral("cm-2")));
    ASSERT_TRUE(waitShown(QStringLiteral("customMealForm")));
    EXPECT_EQ(fieldText(QStringLiteral("customServing")), QStringLiteral("250"));
    // Typing an empty text clears the field that held 250.
    ASSERT_TRUE(typeInto(QStringLiteral("customServing"), QString()));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("customSave")));
    ASSERT_TRUE(gone(QStringLiteral("customMealForm")));
    ASSERT_EQ(backend.requests(QStringLiteral("PATCH"), kLoggingCustom + QStringLiteral("/cm-2")).size(), 1);
    // A key left out of the body would read as an undefined value, which differs from null, so
    // this proves that the null was really sent and can erase the stored portion.
    EXPECT_EQ(bodies(QStringLiteral("PATCH"), kLoggingCustom + QStringLiteral("/cm-2")).first().value("serving_grams"), QJsonValue());

    // The food search finds the change at once (its cache was emptied).
    ASSERT_TRUE(testsupport::waitUntilQuiet());  // the list's own reload
    // Counted after the list has settled, otherwise its own reload could be mistaken for the
    // request made by the search.
    const int loads = backend.count(QStringLiteral("GET"), kLoggingCustom);
    const QList<food_search::OffFood> found =
        testsupport::run(food_search::searchFoods(QStringLiteral("poke"), *container().read(clientServiceProvider)));
    // One more load shows that the search asked the backend again; an answer from the cache would
    // leave the count unchanged.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), kLoggingCustom), loads + 1);
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first().name, QStringLiteral("Poke al salmone"));
    // Results hold calories per 100 g, so a meal without a portion keeps its 520 unscaled.
    EXPECT_EQ(found.first().kcal100, 520) << "no portion: one of 100 g";

    // Deleted from its menu at once; a refused delete keeps the meal.
    backend.script(QStringLiteral("DELETE"), kLoggingCustom + QStringLiteral("/cm-1"), Reply::detail(500, QStringLiteral("Errore del server")), 1);
    click(inside(shownWith(QStringLiteral("customMealRow"), "mealId", QStringLiteral("cm-1")), QStringLiteral("customMealMenu")));
    ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Elimina")));
    ASSERT_TRUE(toastSays(QStringLiteral("Eliminazione non riuscita")));
    EXPECT_EQ(sheet->meals().size(), 4);
    click(inside(shownWith(QStringLiteral("customMealRow"), "mealId", QStringLiteral("cm-1")), QStringLiteral("customMealMenu")));
    ASSERT_TRUE(chooseMenuEntry(QStringLiteral("Elimina")));
    // Both the data and the row on screen are checked, since the row may disappear a moment after
    // the list has changed.
    ASSERT_TRUE(waitUntil([&] { return sheet->meals().size() == 3 && !shownWith(QStringLiteral("customMealRow"), "mealId", QStringLiteral("cm-1")); }, kWait));
    // The refused attempt and the accepted one; the sheet does not retry a delete by itself.
    EXPECT_EQ(backend.count(QStringLiteral("DELETE"), kLoggingCustom + QStringLiteral("/cm-1")), 2);
}

}  // namespace
