// Adding to the weekly plan on the fake backend with the demo client: the
// five ways of the add-to-plan sheet, each ending in one stored plan meal
// with the sheet's day, slot and alternative; a refusal that keeps the sheet
// and what was chosen; the plan food picker's grams and pieces; and
// "Modifica pasto" correcting a plan meal.

#include "core/provider_container.h"
#include "models/diet_recipes.h"
#include "support/fake_diet_data.h"
#include "utils/barcode_reader.h"
#include "widgets/camera_scanner.h"
#include "widgets/diet/meal_slot_card.h"
#include "widgets/diet/plan_add_sheet.h"
#include "widgets/diet/plan_food_picker.h"

#include "meal_sheets_fixture.h"

#include <QJsonArray>
#include <QLabel>

namespace {

using fake::Reply;
using testsupport::waitUntil;

// Opens the add-to-plan sheet for a day, slot and alternative, picks a meal in one of its ways and
// follows it to the request body and on to the meals the fake backend stores. The sheet runs as a
// pending task whose end is read from closed, while a scan handed to the sheet has its own end in
// scanned. Both must be reset before they are used again. Refusals are scripted for one request,
// so the same button pressed again succeeds and shows that nothing had to be typed twice. The food
// picker and the edit sheet are also driven alone, where their answers can be read directly.
const QString kPlanAdd = QStringLiteral("/api/client/weekly-meal-plan/add");
const QString kPlanPost = QStringLiteral("POST");

// Gives the tests a sheet opener, lookups by property and a view into the backend's stored plan,
// on top of the shared window and demo client.
class PlanAddingTest : public testsupport::MealSheetsTest {
protected:
    PlanAddSheet* openSheet(int day, const QString& slot, int alternative) {
        // Tests open several sheets in turn. Without the reset, done from the sheet before would
        // end the next wait at once.
        closed.reset();
        testsupport::start(showPlanAddSheet(page(), container(), day, slot, alternative), closed);
        return waitShown<PlanAddSheet>(QStringLiteral("planAddSheet"));
    }
    // The tile of that property value among the shown ones.
    QWidget* tile(const QString& name, const char* property, const QString& value) const {
        // Tiles of one kind share their object name, so a property such as foodName tells them
        // apart. findChildren also returns hidden ones, hence the visibility check.
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible() && w->property(property).toString() == value) return w;
        // Null also means not there yet, so tests that wait for a tile call this again and again
        // inside waitUntil.
        return nullptr;
    }
    bool searchFor(PlanAddSheet* sheet, const QString& query) {
        if (!typeInto(QStringLiteral("planAddSearch"), query)) return false;
        // The pause before a search runs on the program clock, so it passes only when moved here,
        // after the typing.
        clock.advance(PlanAddSheet::kDebounceMs);
        // A query that finds nothing ends in false after kWait, as no results and no answer yet
        // look alike.
        return waitUntil([&] { return !sheet->isSearching() && !sheet->foodResults().isEmpty(); }, kWait);
    }
    // A reference into the backend's own data, so changes made by requests show at the next read.
    // It proves that a meal was stored, not just sent.
    fake::DietStore::Client& store() { return backend.gym().dietStore().of(*backend.gym().account(QStringLiteral("demo.client"))); }

    testsupport::Pending<std::monostate> closed;
    // The end of handleScan, kept apart from closed because a scan can end while the sheet stays
    // open, as with an unknown code.
    testsupport::Pending<std::monostate> scanned;
};

// Stands in for the camera: the sheet gets the same kind of result without any scanning.
ScanResult planBarcodeScan(const QString& code) {
    ScanResult r;
    r.type = QStringLiteral("barcode");
    r.barcode = code;
    return r;
}

TEST_F(PlanAddingTest, EachWayStoresOnePlanMealAndClosesTheSheet) {
    struct Case {
        const char* what;
        // An ASSERT inside drive leaves the lambda alone, not the test. The case then fails at the
        // wait for closed below, with the way's name in the trace.
        std::function<void(PlanAddSheet*)> drive;
        QString name;
        int cals, protein, carbs, fat;
    };
    const QList<Case> cases{
        {"a staple food in pieces",
         [this](PlanAddSheet* sheet) {
             ASSERT_TRUE(searchFor(sheet, QStringLiteral("uovo")));
             click(tile(QStringLiteral("planFoodTile"), "foodName", QStringLiteral("Uovo intero")));
             auto* picker = waitShown<PlanFoodPickerSheet>(QStringLiteral("planFoodPicker"));
             ASSERT_TRUE(picker);
             // A food with a countable unit opens in pieces. The stored name then carries the
             // count, "(2 uova)", where a food by weight carries its grams, "(170g)".
             EXPECT_TRUE(picker->piecesMode());
             EXPECT_EQ(picker->pieces(), 2);  // 100 g is nearest two eggs
             ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerConfirm")));
         },
         QStringLiteral("Uovo intero (2 uova)"), 172, 16, 1, 12},
        {"a suggested recipe",
         [this](PlanAddSheet* sheet) {
             ASSERT_TRUE(clickWhenShown(QStringLiteral("planAddRecipesSwitch")));
             // The filter chips and recipe tiles appear after the switch, so each later step waits
             // for what it needs before clicking.
             ASSERT_TRUE(waitUntil([&] { return sheet->includeRecipes(); }, kWait));
             QWidget* vegan = nullptr;
             // The assignment inside the condition keeps the tile that ended the wait, so the
             // click goes to that very widget.
             ASSERT_TRUE(waitUntil([&] { return (vegan = tile(QStringLiteral("dietFilterChip"), "label", QStringLiteral("Vegano"))); }, kWait));
             click(vegan);
             ASSERT_TRUE(waitUntil([&] { return sheet->activeFilters() == QStringList{QStringLiteral("Vegano")}; }, kWait));
             // The count comes from the recipe library, so adding or removing a vegan recipe
             // changes it.
             ASSERT_EQ(sheet->_filteredRecipes().size(), 14);
             QWidget* curry = nullptr;
             ASSERT_TRUE(waitUntil([&] {
                 return (curry = tile(QStringLiteral("planRecipeTile"), "recipeName", QStringLiteral("Curry di lenticchie e spinaci")));
             }, kWait));
             click(curry);
             ASSERT_TRUE(clickWhenShown(QStringLiteral("recipeDetailAdd")));
         },
         QStringLiteral("Curry di lenticchie e spinaci"), -1, -1, -1, -1},
        {"a product barcode at its serving",
         [this](PlanAddSheet* sheet) {
             // Started, not run to its end: the scan goes on only after the picker it opens is
             // confirmed below.
             testsupport::start(sheet->handleScan(planBarcodeScan(fake::DietStore::kYogurtBarcode)), scanned);
             auto* picker = waitShown<PlanFoodPickerSheet>(QStringLiteral("planFoodPicker"));
             ASSERT_TRUE(picker);
             // The picker proposes the product's own serving of 170 g, not a round 100 g, and the
             // stored name and values follow it.
             EXPECT_EQ(picker->grams(), 170);
             ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerConfirm")));
         },
         QStringLiteral("Yogurt greco 0% grassi (170g)"), 97, 17, 7, 0},
        {"a meal photo as analysed",
         [this](PlanAddSheet* sheet) {
             ScanResult photo;
             photo.type = QStringLiteral("photo");
             photo.imageBytes = QByteArray("\xFF\xD8\xFF\xE0 a plate", 13);
             // Nothing is clicked after this: a photo skips the picker, and the analysed meal goes
             // into the plan as it is.
             testsupport::start(sheet->handleScan(photo), scanned);
         },
         QStringLiteral("Pasta al pomodoro e basilico"), 540, 18, 92, 11},
        {"typed by hand",
         [this](PlanAddSheet*) {
             ASSERT_TRUE(clickWhenShown(QStringLiteral("planAddManual")));
             ASSERT_TRUE(typeInto(QStringLiteral("manualName"), QStringLiteral("Yogurt greco con frutta")));
             ASSERT_TRUE(typeInto(QStringLiteral("manualIngredients"), QStringLiteral("150g yogurt, 30g granola")));
             ASSERT_TRUE(typeInto(QStringLiteral("manualKcal"), QStringLiteral("260")));
             ASSERT_TRUE(typeInto(QStringLiteral("manualProtein"), QStringLiteral("18")));
             ASSERT_TRUE(typeInto(QStringLiteral("manualCarbs"), QStringLiteral("30")));
             ASSERT_TRUE(typeInto(QStringLiteral("manualFat"), QStringLiteral("6")));
             ASSERT_TRUE(clickWhenShown(QStringLiteral("manualAdd")));
         },
         QStringLiteral("Yogurt greco con frutta"), 260, 18, 30, 6},
    };
    // The recipe's numbers are taken from the library rather than written out, so a corrected
    // recipe does not break this test. The -1 values in its case mark that.
    const diet_recipes::Recipe* curry = nullptr;
    for (const auto& r : diet_recipes::recipes())
        if (r.name == QStringLiteral("Curry di lenticchie e spinaci")) curry = &r;
    ASSERT_TRUE(curry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.clearRequests();
        scanned.reset();
        // The cases share one backend and their meals pile up, so each compares with the count
        // just before it.
        const qsizetype before = store().plan.meals.size();
        // Day 3 and alternative 2 are not zero on purpose of the check: a key missing from the
        // body reads as 0 with toInt, and would pass unnoticed if 0 were expected.
        PlanAddSheet* sheet = openSheet(3, QStringLiteral("pranzo"), 2);
        ASSERT_TRUE(sheet);
        c.drive(sheet);
        ASSERT_TRUE(waitUntil([&] { return closed.done; }, kWait));
        ASSERT_TRUE(gone(QStringLiteral("planAddSheet")));
        // Exactly one, so a way that saved twice would fail here even though the sheet closed.
        ASSERT_EQ(backend.count(kPlanPost, kPlanAdd), 1);
        const QJsonObject sent = bodies(kPlanPost, kPlanAdd).first();
        EXPECT_EQ(sent.value("meal_name").toString(), c.name);
        EXPECT_EQ(sent.value("day_of_week").toInt(), 3);
        EXPECT_EQ(sent.value("meal_type").toString(), QStringLiteral("pranzo"));
        EXPECT_EQ(sent.value("alternative_index").toInt(), 2);
        const QList<int> want = c.cals < 0 ? QList<int>{curry->kcal, curry->protein, curry->carbs, curry->fat}
                                           : QList<int>{c.cals, c.protein, c.carbs, c.fat};
        EXPECT_EQ((QList<int>{sent.value("calories").toInt(), sent.value("protein").toInt(), sent.value("carbs").toInt(),
                              sent.value("fat").toInt()}),
                  want);
        EXPECT_EQ(store().plan.meals.size(), before + 1);
        EXPECT_EQ(backend.count(kPlanPost, QStringLiteral("/api/client/diet/log")), 0) << "the log is never touched";
    }
}

TEST_F(PlanAddingTest, ARefusedSaveKeepsTheSheetAndTheChoice) {
    PlanAddSheet* sheet = openSheet(0, QStringLiteral("cena"), 0);
    ASSERT_TRUE(sheet);
    // The backend's own text has to reach the toast, after "Errore: ".
    backend.script(kPlanPost, kPlanAdd, Reply::detail(422, QStringLiteral("Piano pieno")), 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planAddManual")));
    ASSERT_TRUE(typeInto(QStringLiteral("manualName"), QStringLiteral("Orata al forno")));
    ASSERT_TRUE(typeInto(QStringLiteral("manualKcal"), QStringLiteral("310")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("manualAdd")));
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Piano pieno")));
    EXPECT_TRUE(shown(QStringLiteral("manualPlanMeal")));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("manualName"))->text(), QStringLiteral("Orata al forno"));
    // Pressed again with nothing retyped; the refusal was for one request, so this one is stored
    // and the sheet closes.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("manualAdd")));
    ASSERT_TRUE(waitUntil([&] { return closed.done; }, kWait));
    // The refused request counts too: one refused and one stored.
    EXPECT_EQ(backend.count(kPlanPost, kPlanAdd), 2);

    // The same for a food: the search and its results stay.
    sheet = openSheet(0, QStringLiteral("cena"), 1);
    ASSERT_TRUE(searchFor(sheet, QStringLiteral("merluzzo")));
    backend.script(kPlanPost, kPlanAdd, Reply::detail(500, QStringLiteral("Riprova più tardi")), 1);
    click(tile(QStringLiteral("planFoodTile"), "foodName", QStringLiteral("Merluzzo")));
    // Confirms the portion the picker proposes; the refusal comes after the choice is made, when
    // the plan is saved.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerConfirm")));
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Riprova più tardi")));
    EXPECT_TRUE(shown(QStringLiteral("planAddSheet")));
    EXPECT_FALSE(sheet->foodResults().isEmpty());
    // The opener reset closed, so false here speaks of this second sheet and not of the one that
    // closed before.
    EXPECT_FALSE(closed.done);
}

TEST_F(PlanAddingTest, AnUnknownOrInvalidCodeNeverAddsAnything) {
    struct Case {
        QString code;
        QString toast;
        int lookups;
    };
    // The first code is no product code and is turned down without asking the backend, hence 0
    // lookups. The second is a well-formed 13-digit code, so it costs one lookup, which finds
    // nothing.
    const QList<Case> cases{{QStringLiteral("https://movara.fit/p/1"), QStringLiteral("Codice non valido"), 0},
                            {QStringLiteral("4006381333931"), QStringLiteral("Prodotto non trovato per 4006381333931"), 1}};
    // One sheet serves both codes, so the second also shows that a failed scan leaves the sheet
    // working.
    PlanAddSheet* sheet = openSheet(1, QStringLiteral("colazione"), 0);
    ASSERT_TRUE(sheet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        backend.clearRequests();
        scanned.reset();
        testsupport::start(sheet->handleScan(planBarcodeScan(c.code)), scanned);
        // The scan must end by itself here, with no picker left waiting for an answer.
        ASSERT_TRUE(waitUntil([&] { return scanned.done; }, kWait));
        ASSERT_TRUE(toastSays(c.toast));
        int lookups = 0;
        // The code is part of the path, so lookups are counted by prefix rather than by one exact
        // path.
        for (const auto& r : backend.requests())
            if (r.path.startsWith(QStringLiteral("/api/client/diet/barcode/"))) ++lookups;
        EXPECT_EQ(lookups, c.lookups);
        EXPECT_EQ(backend.count(kPlanPost, kPlanAdd), 0);
        EXPECT_TRUE(shown(QStringLiteral("planAddSheet")));
    }
}

// --- the plan food picker ------------------------------------------------------------------

TEST_F(PlanAddingTest, ThePickerAnswersGramsOrPieces) {
    // Finds a staple by its exact name. A wrong name gives an empty food, which shows up below as
    // calories that do not match.
    const auto staple = [](const QString& name) {
        for (const food_search::OffFood& f : food_search::stapleFoodsLibrary())
            if (f.name == name) return f;
        return food_search::OffFood{};
    };
    // Two layers of optional: the outer one says the picker has answered, the inner one whether a
    // food was picked. Both are checked before the value is read.
    testsupport::Pending<std::optional<PickedPlanFood>> picked;

    // Grams: a preset, then typed.
    testsupport::start(showPlanFoodPicker(page(), container(), staple(QStringLiteral("Petto di pollo (crudo)"))), picked);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerPreset-150")));
    auto* summary = waitShown<QLabel>(QStringLiteral("pickerSummaryKcal"));
    ASSERT_TRUE(summary);
    // 150 g giving 165 kcal means 110 per 100 g, the same figure the batch of the food search logs
    // for this food.
    EXPECT_TRUE(waitUntil([&] { return summary->text().contains(QStringLiteral("165")); }, kWait)) << summary->text().toStdString();
    // Typed grams replace the preset, so the answer is 220 and not 150.
    ASSERT_TRUE(typeInto(QStringLiteral("pickerGrams"), QStringLiteral("220")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerConfirm")));
    ASSERT_TRUE(waitUntil([&] { return picked.done; }, kWait));
    ASSERT_TRUE(picked.value && *picked.value);
    EXPECT_EQ((*picked.value)->grams, 220);
    // By weight, pieces stays empty; that is what makes the label read in grams.
    EXPECT_FALSE((*picked.value)->pieces);
    EXPECT_EQ((*picked.value)->portionLabel(), QStringLiteral("220g"));

    // Pieces of a custom meal: one more portion, then back to grams.
    const food_search::OffFood bowl = food_search::customMealToFood(
        {{"name", "Bowl proteica"}, {"calories", 610}, {"protein", 48}, {"carbs", 62}, {"fat", 16}, {"serving_grams", 420}});
    // Needed since the first picker has set done; the wait below would otherwise end before this
    // one answers.
    picked.reset();
    testsupport::start(showPlanFoodPicker(page(), container(), bowl), picked);
    auto* picker = waitShown<PlanFoodPickerSheet>(QStringLiteral("planFoodPicker"));
    ASSERT_TRUE(picker);
    // A custom meal with a serving opens at one portion, here 420 g.
    EXPECT_EQ(picker->pieces(), 1);
    ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerPlus")));
    // The grams follow the pieces: 2 x 420 = 840. Waiting for both keeps the confirm from catching
    // one of them out of step.
    ASSERT_TRUE(waitUntil([&] { return picker->pieces() == 2 && picker->grams() == 840; }, kWait));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerConfirm")));
    ASSERT_TRUE(waitUntil([&] { return picked.done; }, kWait));
    ASSERT_TRUE(picked.value && *picked.value);
    EXPECT_EQ((*picked.value)->pieces, 2);
    EXPECT_EQ((*picked.value)->grams, 840);
    EXPECT_EQ((*picked.value)->portionLabel(), QStringLiteral("2 porzioni"));

    // Without a food it opens on the search.
    picked.reset();
    testsupport::start(showPlanFoodPicker(page(), container(), std::nullopt), picked);
    picker = waitShown<PlanFoodPickerSheet>(QStringLiteral("planFoodPicker"));
    ASSERT_TRUE(picker);
    ASSERT_TRUE(typeInto(QStringLiteral("pickerSearch"), QStringLiteral("albume")));
    // This picker has its own pause, on the same program clock as the sheet's.
    clock.advance(PlanFoodPickerSheet::kDebounceMs);
    ASSERT_TRUE(waitUntil([&] { return !picker->results().isEmpty(); }, kWait));
    EXPECT_EQ(picker->results().first().name, QStringLiteral("Albume d'uovo"));
}

TEST(PickedPlanFoodTest, PortionLabels) {
    // Left as it is, with neither a unit nor a serving, for the label in plain grams.
    food_search::OffFood plain;
    food_search::OffFood egg;
    egg.unit = QStringLiteral("uovo");
    egg.unitPlural = QStringLiteral("uova");
    egg.servingGrams = 60;
    // Has a serving but no unit name, so its pieces fall back to "pezzo" and "pezzi".
    food_search::OffFood unnamed;
    unnamed.servingGrams = 30;
    struct Case {
        food_search::OffFood food;
        int grams;
        std::optional<int> pieces;
        const char* expected;
    };
    // The label depends on pieces first: when set, it gives the count and the grams do not appear,
    // so 180 g as 3 reads "3 uova". One piece takes the singular. Without pieces it gives the
    // grams.
    const QList<Case> cases{{plain, 125, std::nullopt, "125g"}, {egg, 60, 1, "1 uovo"}, {egg, 180, 3, "3 uova"},
                            {unnamed, 30, 1, "1 pezzo"},        {unnamed, 60, 2, "2 pezzi"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ((PickedPlanFood{c.food, c.grams, c.pieces}.portionLabel()), QString::fromUtf8(c.expected));
    }
}

// --- editing a plan meal --------------------------------------------------------------------

TEST_F(PlanAddingTest, EditingAPlanMealSendsOnePatchAndARefusalKeepsTheForm) {
    // A copy taken before the edit, so it still holds the old name when the store changes.
    const QJsonObject meal = store().plan.meals.first();
    // The id is a number in the stored meal and becomes the last part of the path, which both the
    // scripted refusal and the counts use.
    const QString path = QStringLiteral("/api/client/weekly-meal-plan/") + QString::number(meal.value("id").toInteger());
    backend.script(QStringLiteral("PATCH"), path, Reply::detail(500, QStringLiteral("boom")), 1);
    // Counts the calls of the callback given to the sheet, which must run once per successful save
    // and not on a refusal.
    int afterSaves = 0;
    testsupport::Pending<bool> saved;
    testsupport::start(showEditPlanMealSheet(page(), container(), meal, [&] { ++afterSaves; }), saved);
    ASSERT_TRUE(waitShown(QStringLiteral("editPlanMealSheet")));
    // The form starts from the meal's present values, so saving without typing a field keeps it.
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("editPlanName"))->text(), meal.value("meal_name").toString());
    ASSERT_TRUE(typeInto(QStringLiteral("editPlanName"), QStringLiteral("Porridge con mirtilli")));
    ASSERT_TRUE(typeInto(QStringLiteral("editPlanKcal"), QStringLiteral("385")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("editPlanSave")));
    ASSERT_TRUE(toastSays(QStringLiteral("Salvataggio non riuscito")));
    EXPECT_TRUE(shown(QStringLiteral("editPlanMealSheet")));
    EXPECT_EQ(shown<QLineEdit>(QStringLiteral("editPlanKcal"))->text(), QStringLiteral("385"));
    // Checked after the toast, when the refusal has been handled.
    EXPECT_EQ(afterSaves, 0);

    // No name: marked, nothing sent.
    ASSERT_TRUE(typeInto(QStringLiteral("editPlanName"), QString()));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("editPlanSave")));
    ASSERT_TRUE(waitShown(QStringLiteral("mealNameMissing")));
    // Still the one refused PATCH from before: the missing name stops the save before any request.
    EXPECT_EQ(backend.count(QStringLiteral("PATCH"), path), 1);

    ASSERT_TRUE(typeInto(QStringLiteral("editPlanName"), QStringLiteral("Porridge con mirtilli")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("editPlanSave")));
    ASSERT_TRUE(waitUntil([&] { return saved.done; }, kWait));
    EXPECT_TRUE(saved.value.value_or(false));
    EXPECT_EQ(afterSaves, 1);
    // The last PATCH is the accepted one; the first was refused. The 385 typed before the refusal
    // is still there, as it was not entered again.
    const QJsonObject sent = bodies(QStringLiteral("PATCH"), path).last();
    EXPECT_EQ(sent.value("meal_name").toString(), QStringLiteral("Porridge con mirtilli"));
    EXPECT_EQ(sent.value("calories").toInt(), 385);
    // The change has reached the stored plan, and the meal kept its place at the front.
    EXPECT_EQ(store().plan.meals.first().value("meal_name").toString(), QStringLiteral("Porridge con mirtilli"));
}

}  // namespace
