// Adding to the weekly plan, with the demo client on the fake backend: each
// of the five ways (food search and portion, recipe, barcode and photo from
// the camera, by hand) is one POST "/api/client/weekly-meal-plan/add" with
// its body; a refused add keeps the sheet and what was chosen; the scan
// takes product codes only; the list follows the query, the switch and the
// diet filters; the food picker counts pieces or grams; the manual form.

#include "widgets/diet/meal_sheets_fixture.h"
#include "widgets/diet/plan_add_sheet.h"
#include "widgets/diet/plan_food_picker.h"

#include "platform/camera_backend.h"
#include "providers/food_search.h"
#include "support/fake_camera.h"
#include "support/fake_diet_data.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/media/camera_scanner.h"

#include <QImage>

namespace {

using fake::Reply;
using testsupport::waitUntil;

// The same path scripts the refusals, counts the requests and picks out the bodies, so the checks
// below all look at one endpoint.
const QString kPlanSheetPlanAdd = QStringLiteral("/api/client/weekly-meal-plan/add");

// Fixture for both sheets: openAdd() starts the plan sheet and ties its end to closed, and the
// camera helpers drive the scanner that this sheet opens. The helpers report through ASSERT, which
// leaves only the helper itself, so a test carries on after a failed one and stops at its own next
// ASSERT.
class PlanSheetsTest : public testsupport::MealSheetsTest {
protected:
    // The factory set by useCamera() captures this fixture, so it is replaced with an empty one
    // before the base class takes the rest down.
    void TearDown() override {
        platform::setCameraBackendFactoryForTesting({});
        MealSheetsTest::TearDown();
    }
    // The sheet of Thursday's lunch, its third alternative.
    PlanAddSheet* openAdd() {
        // A test may open the sheet several times. Without the reset, done would still be true
        // from the last round and the wait for closing would pass at once.
        closed.reset();
        // Day 3, slot "pranzo" and index 2 are the values that added() expects back in the body.
        // The index counts from 0, so 2 is the third alternative.
        testsupport::start(showPlanAddSheet(page, container(), 3, QStringLiteral("pranzo"), 2), closed);
        return waitShown<PlanAddSheet>(QStringLiteral("planAddSheet"));
    }
    // findChildren also returns hidden tiles, hence the visibility check. The names keep the order
    // of the children, and the "avena" check compares that order too.
    QStringList recipeNames(PlanAddSheet* sheet) const {
        QStringList out;
        for (QWidget* t : sheet->findChildren<QWidget*>(QStringLiteral("planRecipeTile")))
            if (t->isVisible()) out << t->property("recipeName").toString();
        return out;
    }
    // The search waits for a pause in typing, so the fake clock is moved by exactly that pause and
    // the requests it sets off are left to finish.
    void searchFor(const QString& text) {
        ASSERT_TRUE(typeInto(QStringLiteral("planAddSearch"), text));
        clock.advance(PlanAddSheet::kDebounceMs);
        ASSERT_TRUE(testsupport::waitUntilQuiet());
    }
    // The camera of the scanner: a fake one fed frames.
    void useCamera() {
        const QList<platform::CameraInfo> cameras{{QStringLiteral("back"), QStringLiteral("Posteriore"), false}};
        // The list is captured by value because the factory runs later, when the scanner asks for
        // a camera and this function has returned. The caller owns the camera; the fixture keeps a
        // bare pointer to feed it frames.
        platform::setCameraBackendFactoryForTesting([this, cameras] {
            auto cam = std::make_unique<testsupport::FakeCamera>(cameras, std::make_shared<testsupport::FakeCamera::Log>());
            camera = cam.get();
            return cam;
        });
    }
    void scanBarcode(const QString& code) {
        // The pointer may still name the camera of an earlier scan, which its owner can have
        // destroyed. Cleared here, it is set again only when the factory makes a new camera.
        camera = nullptr;
        ASSERT_TRUE(clickWhenShown(QStringLiteral("planAddScan")));
        // The camera may not exist in the first rounds, so it is checked each time. Every round
        // moves the clock by 200 and feeds the same barcode again, until the scanner offers its
        // confirm button.
        ASSERT_TRUE(waitUntil([&] {
            clock.advance(200);
            if (camera) camera->feed(testsupport::linearBarcodeImage(code));
            return shown(QStringLiteral("scannerConfirmButton")) != nullptr;
        }, kWait));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("scannerConfirmButton")));
    }
    // The shutter is the last step: no picker or confirmation follows, and the sheet is expected
    // to save the analysed meal and close by itself.
    void takePhoto() {
        camera = nullptr;
        ASSERT_TRUE(clickWhenShown(QStringLiteral("planAddScan")));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("scannerModePhoto")));
        QImage plate(640, 480, QImage::Format_RGB32);
        plate.fill(QColor(0xC8, 0x3A, 0x2A));
        // The frame is fed before isOpen() is asked, so the round that ends the wait has already
        // handed a picture to the camera that the shutter will use.
        ASSERT_TRUE(waitUntil([&] {
            if (camera) camera->feed(plate);
            return camera && camera->isOpen();
        }, kWait));
        ASSERT_TRUE(clickWhenShown(QStringLiteral("scannerShutter")));
    }
    // The expected body for the slot that openAdd() uses. The default QJsonValue is null, so
    // foods, recipes and photos must send "description": null, while the manual form sends a text.
    // Whole objects are compared, so a missing or extra key fails as well.
    static QJsonObject added(const QString& name, int kcal, int protein, int carbs, int fat, QJsonValue description = QJsonValue()) {
        return {{"day_of_week", 3}, {"meal_type", "pranzo"}, {"alternative_index", 2}, {"meal_name", name}, {"description", description},
                {"calories", kcal}, {"protein", protein}, {"carbs", carbs}, {"fat", fat}};
    }

    // Its done flag turns true when the task of the plan sheet ends, which is how the tests tell
    // that the sheet has closed.
    testsupport::Pending<std::monostate> closed;
    // Not owned, and null until the factory has run for the current scan.
    testsupport::FakeCamera* camera = nullptr;
};

TEST_F(PlanSheetsTest, EachWayOfAddingIsOnePostWithItsBody) {
    // The factory has to be in place before the barcode and photo cases open the scanner. The
    // other cases never ask for a camera.
    useCamera();
    // drive runs with the sheet already open and must bring it to a save; body is the one POST
    // that should come out of it.
    struct Case {
        const char* what;
        std::function<void()> drive;
        QJsonObject body;
    };
    const QList<Case> cases{
        {"a searched food at 250 g",
         [&] {
             searchFor(QStringLiteral("pollo"));
             click(shownWith(QStringLiteral("planFoodTile"), "foodName", QStringLiteral("Petto di pollo (crudo)")));
             // The portion ends up in the meal name, "(250g)", and the values are scaled to it:
             // 275 kcal for 250 g is 110 per 100 g.
             ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerPreset-250")));
             ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerConfirm")));
         },
         added(QStringLiteral("Petto di pollo (crudo) (250g)"), 275, 58, 0, 3)},
        {"a recipe",
         [&] {
             // A recipe has no portion step, so its name goes out without grams.
             click(shownWith(QStringLiteral("planRecipeTile"), "recipeName", QStringLiteral("Yogurt greco con miele e mandorle")));
             ASSERT_TRUE(clickWhenShown(QStringLiteral("recipeDetailAdd")));
         },
         added(QStringLiteral("Yogurt greco con miele e mandorle"), 280, 18, 28, 10)},
        {"a barcode at its serving",
         [&] {
             scanBarcode(fake::DietStore::kYogurtBarcode);
             ASSERT_TRUE(waitShown(QStringLiteral("pickerGrams")));
             // The grams field already holds the serving of the product, 170, and is confirmed
             // untouched; the same 170 must show in the name that is sent.
             EXPECT_EQ(fieldText(QStringLiteral("pickerGrams")), QStringLiteral("170"));
             ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerConfirm")));
         },
         added(QStringLiteral("Yogurt greco 0% grassi (170g)"), 97, 17, 7, 0)},
        {"a photo as it was analysed",
         [&] { takePhoto(); },
         added(QStringLiteral("Pasta al pomodoro e basilico"), 540, 18, 92, 11)},
        {"by hand",
         [&] {
             ASSERT_TRUE(clickWhenShown(QStringLiteral("planAddManual")));
             ASSERT_TRUE(waitShown(QStringLiteral("manualPlanMeal")));
             // The title is looked up inside the manual form, because the plan sheet lies open
             // beneath it and other sheets may use the same object name.
             auto* title = qobject_cast<QLabel*>(inside(shown(QStringLiteral("manualPlanMeal")), QStringLiteral("mealSheetTitle")));
             ASSERT_TRUE(title);
             EXPECT_EQ(title->text(), QStringLiteral("Aggiungi alternativa — Pranzo"));
             // The blanks around the name are typed on purpose: the body must carry it trimmed, as
             // it must carry " 12 " as 12.
             ASSERT_TRUE(typeInto(QStringLiteral("manualName"), QStringLiteral(" Yogurt e fragole ")));
             ASSERT_TRUE(typeInto(QStringLiteral("manualIngredients"), QStringLiteral("yogurt 150 g, fragole")));
             ASSERT_TRUE(typeInto(QStringLiteral("manualKcal"), QStringLiteral("210")));
             ASSERT_TRUE(typeInto(QStringLiteral("manualProtein"), QStringLiteral(" 12 ")));
             // The number fields take whole numbers: "25,5" is not one and goes out as 0, the same
             // as the fat field, which is left empty.
             ASSERT_TRUE(typeInto(QStringLiteral("manualCarbs"), QStringLiteral("25,5")));
             ASSERT_TRUE(clickWhenShown(QStringLiteral("manualAdd")));
             // A successful save closes the form first; the loop below then waits for the plan
             // sheet to close too.
             ASSERT_TRUE(gone(QStringLiteral("manualPlanMeal")));
         },
         added(QStringLiteral("Yogurt e fragole"), 210, 12, 0, 0, QStringLiteral("yogurt 150 g, fragole"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests of the earlier cases are dropped, so the count of 1 below belongs to this case
        // alone.
        backend.clearRequests();
        ASSERT_TRUE(openAdd());
        c.drive();
        // An ASSERT inside drive() leaves only that lambda, so a step that failed there also tends
        // to show up here, as a sheet that never closes.
        ASSERT_TRUE(waitUntil([&] { return closed.done; }, kWait)) << "the sheet closes after the save";
        // Everything pending is left to finish before counting, so that a second POST sent late
        // would be seen.
        ASSERT_TRUE(testsupport::waitUntilQuiet());
        const QList<QJsonObject> posts = bodies(QStringLiteral("POST"), kPlanSheetPlanAdd);
        // This has to be an ASSERT: first() on an empty list is not allowed.
        ASSERT_EQ(posts.size(), 1);
        EXPECT_EQ(posts.first(), c.body);
    }
}

TEST_F(PlanSheetsTest, ARefusedAddKeepsTheSheetAndWhatWasChosen) {
    PlanAddSheet* sheet = openAdd();
    ASSERT_TRUE(sheet);
    // A filter is chosen before the failure so that there is a choice whose survival can be
    // checked afterwards.
    click(shownWith(QStringLiteral("dietFilterChip"), "label", QStringLiteral("Vegano")));
    // Two refusals are scripted: the first is used up by the recipe, the second by the manual
    // form.
    backend.script(QStringLiteral("POST"), kPlanSheetPlanAdd, Reply::detail(500, QStringLiteral("Servizio non disponibile")), 2);
    click(shownWith(QStringLiteral("planRecipeTile"), "recipeName", QStringLiteral("Mela e mandorle")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("recipeDetailAdd")));
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Servizio non disponibile")));
    ASSERT_TRUE(shown(QStringLiteral("planAddSheet")));
    EXPECT_EQ(sheet->activeFilters(), QStringList{QStringLiteral("Vegano")});
    // The task of the sheet must still be running: a refused add may not end it.
    EXPECT_FALSE(closed.done);

    // By hand: the form stays open with what was typed.
    ASSERT_TRUE(clickWhenShown(QStringLiteral("planAddManual")));
    ASSERT_TRUE(typeInto(QStringLiteral("manualName"), QStringLiteral("Pane e olio")));
    ASSERT_TRUE(typeInto(QStringLiteral("manualKcal"), QStringLiteral("260")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("manualAdd")));
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kPlanSheetPlanAdd, 2, kWait));
    // The button is not active while the save is under way. Its return marks the end of the
    // refused save, so the form is examined only after that.
    ASSERT_TRUE(waitUntil([&] { return shown<AppActionButton>(QStringLiteral("manualAdd"))->isActive(); }, kWait)) << "ready again";
    ASSERT_TRUE(toastSays(QStringLiteral("Errore: Servizio non disponibile")));
    ASSERT_TRUE(shown(QStringLiteral("manualPlanMeal")));
    EXPECT_EQ(fieldText(QStringLiteral("manualName")), QStringLiteral("Pane e olio"));
    EXPECT_EQ(fieldText(QStringLiteral("manualKcal")), QStringLiteral("260"));
    // A name of blanks is marked; nothing is sent.
    ASSERT_TRUE(typeInto(QStringLiteral("manualName"), QStringLiteral("  ")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("manualAdd")));
    ASSERT_TRUE(waitShown(QStringLiteral("mealNameMissing")));
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    // Still the two refused posts, the recipe and "Pane e olio". The blank name added none, and
    // the other fields keep their text.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kPlanSheetPlanAdd), 2);
    EXPECT_EQ(fieldText(QStringLiteral("manualKcal")), QStringLiteral("260"));
}

// The scans are handed straight to handleScan(), so no camera is needed, and one sheet serves all
// the cases because none of them may close it.
TEST_F(PlanSheetsTest, TheScanLooksUpProductCodesOnlyAndStartsThePickerAtTheProductsGrams) {
    struct Case {
        const char* what;
        QString code;
        QString toast;  // "" when the picker opens
        QString grams;
    };
    const QList<Case> cases{
        {"a link in a QR code", QStringLiteral("https://movara.fit/p/../../admin"), QStringLiteral("Codice non valido"), {}},
        {"an unknown product", QStringLiteral("4006381333931"), QStringLiteral("Prodotto non trovato per 4006381333931"), {}},
        {"the package weight without a serving", fake::DietStore::kRiceCakesBarcode, {}, QStringLiteral("130")},
    };
    PlanAddSheet* sheet = openAdd();
    ASSERT_TRUE(sheet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.clearRequests();
        ScanResult scan;
        scan.type = QStringLiteral("barcode");
        scan.barcode = c.code;
        testsupport::Pending<std::monostate> done;
        // handleScan() ends only when its picker has been closed or its toast given, so done is
        // waited for in each round before the next scan starts.
        testsupport::start(sheet->handleScan(scan), done);
        if (c.toast.isEmpty()) {
            ASSERT_TRUE(waitShown(QStringLiteral("pickerGrams")));
            EXPECT_EQ(fieldText(QStringLiteral("pickerGrams")), c.grams);
            EXPECT_EQ(labelText(QStringLiteral("pickerFoodName")), QStringLiteral("Gallette di riso integrale"));
            // Closing the picker without confirming counts as no choice: the scan ends and nothing
            // may be added.
            dismissTop();
        } else {
            ASSERT_TRUE(toastSays(c.toast));
        }
        ASSERT_TRUE(waitUntil([&] { return done.done; }, kWait));
        int lookups = 0;
        for (const fake::RecordedRequest& r : backend.requests())
            if (r.path.startsWith(QStringLiteral("/api/client/diet/barcode/"))) ++lookups;
        // The link must be turned down before any request is made. The two numeric codes are each
        // looked up once, whether the product is found or not.
        EXPECT_EQ(lookups, c.code.startsWith(QStringLiteral("http")) ? 0 : 1);
    }
    // The log was last cleared at the start of the third case, so this speaks for the picker that
    // was dismissed.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kPlanSheetPlanAdd), 0);
    ASSERT_TRUE(shown(QStringLiteral("planAddSheet")));
}

TEST_F(PlanSheetsTest, TheListFollowsTheQueryTheSwitchAndTheFilters) {
    PlanAddSheet* sheet = openAdd();
    ASSERT_TRUE(sheet);
    // With no query and no filter the whole set of recipes is listed, and the caption shows the
    // same number.
    EXPECT_EQ(recipeNames(sheet).size(), 52);
    EXPECT_EQ(labelText(QStringLiteral("planAddCaption")), QStringLiteral("PASTI CONSIGLIATI · 52"));

    // One letter filters the recipes at once and asks the database nothing.
    ASSERT_TRUE(typeInto(QStringLiteral("planAddSearch"), QStringLiteral("z")));
    const int withZ = int(recipeNames(sheet).size());
    EXPECT_GT(withZ, 0);
    EXPECT_LT(withZ, 52);
    // The pause is now over as well, so the missing request is due to the length of the query and
    // not to the timer.
    clock.advance(PlanAddSheet::kDebounceMs);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/client/diet/food-search")), 0);
    EXPECT_TRUE(sheet->foodResults().isEmpty());

    // "avena": recipes by their ingredients, then foods after the pause.
    searchFor(QStringLiteral("avena"));
    EXPECT_EQ(recipeNames(sheet), (QStringList{"Pancakes proteici alla banana", "Porridge avena e frutti di bosco",
                                               "Overnight oats con banana e cacao", "Crepes proteiche alla nutella"}));
    ASSERT_FALSE(sheet->foodResults().isEmpty());
    EXPECT_TRUE(shownWith(QStringLiteral("planFoodTile"), "foodName", QStringLiteral("Fiocchi d'avena")));

    // Filters combine; the switch hides them and keeps them.
    searchFor(QString());
    click(shownWith(QStringLiteral("dietFilterChip"), "label", QStringLiteral("Vegano")));
    click(shownWith(QStringLiteral("dietFilterChip"), "label", QString::fromUtf8("Veloce ≤15 min")));
    // A recipe must pass both filters, vegan and quick, to be among the 6.
    ASSERT_TRUE(waitUntil([&] { return recipeNames(sheet).size() == 6; }, kWait));
    auto* toggle = shown<AppSwitch>(QStringLiteral("planAddRecipesSwitch"));
    click(toggle);
    ASSERT_TRUE(waitUntil([&] { return recipeNames(sheet).isEmpty() && !shown(QStringLiteral("dietFilterChip")); }, kWait));
    EXPECT_EQ(labelText(QStringLiteral("planAddEmpty")),
              QStringLiteral("Cerca per nome o brand. Attiva \"pasti consigliati\" per vedere le ricette suggerite."));
    // Back to 6 without touching a chip: switching off only hid the filters and did not clear
    // them.
    click(toggle);
    ASSERT_TRUE(waitUntil([&] { return recipeNames(sheet).size() == 6; }, kWait)) << "the filters apply again";
    // Sweet and savoury are added to the two filters already active. No recipe passes all four,
    // which brings up the message about filters.
    click(shownWith(QStringLiteral("dietFilterChip"), "label", QStringLiteral("Dolce")));
    click(shownWith(QStringLiteral("dietFilterChip"), "label", QStringLiteral("Salato")));
    ASSERT_TRUE(waitUntil([&] { return recipeNames(sheet).isEmpty(); }, kWait));
    EXPECT_EQ(labelText(QStringLiteral("planAddEmpty")), QStringLiteral("Nessuna ricetta corrisponde ai filtri attivi."));
    // The filters are still on, but with a query typed the message names the query instead.
    searchFor(QStringLiteral("zzqq"));
    EXPECT_EQ(labelText(QStringLiteral("planAddEmpty")), QStringLiteral("Nessun risultato per \"zzqq\"."));
}

TEST_F(PlanSheetsTest, ThePickerCountsPiecesOrGrams) {
    // Found by name, so its place in the library does not matter. The piece cases below all rest
    // on the 60 g per egg that is asserted further down.
    const food_search::OffFood egg = [] {
        for (const food_search::OffFood& f : food_search::stapleFoodsLibrary())
            if (f.name == QStringLiteral("Uovo intero")) return f;
        return food_search::OffFood{};
    }();
    // Taken by position: adding or moving entries before index 40 puts another food here and
    // breaks the rice cases.
    const food_search::OffFood rice = food_search::stapleFoodsLibrary().at(40);  // "Riso bianco (crudo)", no pieces
    ASSERT_EQ(egg.servingGrams, std::optional<int>(60));
    // act may be empty, for a picker left as it opens. count is compared only in pieces mode, so
    // in the gram rows it is just a filler.
    struct Case {
        const char* what;
        food_search::OffFood food;
        int startGrams;
        std::function<void(PlanFoodPickerSheet&)> act;
        bool pieces;
        int count, grams;
        QString label, summary;
    };
    // Grams become the nearest number of pieces, from 1 to 99, and the grams are then counted back
    // from the pieces. At 60 g an egg, 100 g is 1.67, so 2 eggs and 120 g; 10 g is lifted to 1 egg
    // and 60 g; 6000 g would be 100 eggs, held at 99 and 5940 g.
    const QList<Case> cases{
        {"an egg at 100 g", egg, 100, {}, true, 2, 120, "2 uova", "2 uova (120g) →"},
        {"an egg at 10 g", egg, 10, {}, true, 1, 60, "1 uovo", "1 uovo (60g) →"},
        {"an egg at 6000 g", egg, 6000, {}, true, 99, 5940, "99 uova", "99 uova (5940g) →"},
        {"one more egg", egg, 100, [](PlanFoodPickerSheet& p) { p.step(1); }, true, 3, 180, "3 uova", "3 uova (180g) →"},
        {"below one egg", egg, 60, [](PlanFoodPickerSheet& p) { p.step(-1); }, true, 1, 60, "1 uovo", "1 uovo (60g) →"},
        {"eggs by grams", egg, 100, [](PlanFoodPickerSheet& p) { p.setPiecesMode(false); }, false, 2, 120, "120g", "120g →"},
        {"grams then pieces", egg, 100,
         [](PlanFoodPickerSheet& p) {
             // The order matters: the 200 g are typed in grams mode, and going back to pieces
             // rounds 3.33 to 3 eggs, which makes 180 g.
             p.setPiecesMode(false);
             p.setGramsText(QStringLiteral("200"));
             p.setPiecesMode(true);
         },
         true, 3, 180, "3 uova", "3 uova (180g) →"},
        {"rice at 35 g", rice, 100, [](PlanFoodPickerSheet& p) { p.setGramsText(QStringLiteral("35")); }, false, 1, 35, "35g", "35g →"},
        {"rice with 0 or letters", rice, 80,
         [](PlanFoodPickerSheet& p) {
             // Neither zero nor text that is no number replaces the portion, so the 80 g it opened
             // with stay.
             p.setGramsText(QStringLiteral("0"));
             p.setGramsText(QStringLiteral("tanto"));
         },
         false, 1, 80, "80g", "80g →"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shared with the picker, which writes the choice into it on confirm(). It stays empty
        // until then.
        auto answer = std::make_shared<std::optional<PickedPlanFood>>();
        PlanFoodPickerSheet picker(container(), c.food, c.startGrams, answer);
        picker.resize(480, 640);
        picker.show();
        // Calling an empty std::function throws, so the rows without an action skip this.
        if (c.act) c.act(picker);
        QCoreApplication::processEvents();  // what was built again shows
        EXPECT_EQ(picker.piecesMode(), c.pieces);
        if (c.pieces) { EXPECT_EQ(picker.pieces(), c.count); }
        EXPECT_EQ(picker.grams(), c.grams);
        EXPECT_EQ(testsupport::visibleChild<QLabel>(&picker, QStringLiteral("pickerSummaryPortion"))->text(), c.summary);
        if (c.pieces) {
            // The buttons stop at the ends of the range: minus is inactive at 1 piece, plus at 99.
            EXPECT_EQ(testsupport::visibleChild<AppActionButton>(&picker, QStringLiteral("pickerMinus"))->isActive(), c.count >= 2);
            EXPECT_EQ(testsupport::visibleChild<AppActionButton>(&picker, QStringLiteral("pickerPlus"))->isActive(), c.count < 99);
        }
        // The switch to pieces depends on the food and not on the current mode: the egg keeps it
        // while counted in grams, rice never has it.
        EXPECT_EQ(testsupport::visibleChild(&picker, QStringLiteral("pickerModePieces")) != nullptr, PlanFoodPickerSheet::comesInPieces(c.food));
        picker.confirm();
        ASSERT_TRUE(answer->has_value());
        EXPECT_EQ((*answer)->grams, c.grams);
        // A choice made in grams carries no piece count at all, even for a food that comes in
        // pieces.
        EXPECT_EQ((*answer)->pieces, c.pieces ? std::optional<int>(c.count) : std::nullopt);
        EXPECT_EQ((*answer)->portionLabel(), c.label);
    }
}

TEST_F(PlanSheetsTest, ThePickersSearchNeedsTwoLettersAndGoesBackToAnotherFood) {
    testsupport::Pending<std::optional<PickedPlanFood>> picked;
    // With no food given, the picker opens on its search and not on a portion.
    testsupport::start(showPlanFoodPicker(page, container(), std::nullopt), picked);
    ASSERT_TRUE(waitShown(QStringLiteral("pickerSearch")));
    EXPECT_TRUE(shown(QStringLiteral("pickerHint")));
    // Three characters but one letter: the blanks do not count towards the two that a search
    // needs.
    ASSERT_TRUE(typeInto(QStringLiteral("pickerSearch"), QStringLiteral(" u ")));
    clock.advance(PlanFoodPickerSheet::kDebounceMs);
    ASSERT_TRUE(testsupport::waitUntilQuiet());
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/client/diet/food-search")), 0);
    ASSERT_TRUE(typeInto(QStringLiteral("pickerSearch"), QStringLiteral("uovo")));
    clock.advance(PlanFoodPickerSheet::kDebounceMs);
    QWidget* row = nullptr;
    // The results arrive later, so the row is looked up again in each round and the one that ends
    // the wait is kept for the click.
    ASSERT_TRUE(waitUntil([&] { return (row = shownWith(QStringLiteral("pickerFoodRow"), "foodName", QStringLiteral("Uovo intero"))) != nullptr; }, kWait));
    click(row);
    ASSERT_TRUE(waitShown(QStringLiteral("pickerPieces")));
    // The same 2 pieces that 100 g of egg gives in the test above.
    EXPECT_EQ(labelText(QStringLiteral("pickerPieces")), QStringLiteral("2"));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerBack")));
    ASSERT_TRUE(waitShown(QStringLiteral("pickerSearch")));
    EXPECT_EQ(fieldText(QStringLiteral("pickerSearch")), QStringLiteral("uovo")) << "the search is still there";
    click(shownWith(QStringLiteral("pickerFoodRow"), "foodName", QStringLiteral("Albume d'uovo")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerPlus")));
    // One step up from the 3 it opened with. An egg white counts 33 g here, so 4 of them make the
    // 132 g checked at the end.
    ASSERT_TRUE(waitUntil([&] { return labelText(QStringLiteral("pickerPieces")) == QStringLiteral("4"); }, kWait));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("pickerConfirm")));
    ASSERT_TRUE(waitUntil([&] { return picked.done; }, kWait));
    // Two levels: the outer value is there once the task has given its result, the inner one only
    // if a food was confirmed.
    ASSERT_TRUE(picked.value && picked.value->has_value());
    EXPECT_EQ((*picked.value)->food.name, QStringLiteral("Albume d'uovo"));
    EXPECT_EQ((*picked.value)->portionLabel(), QStringLiteral("4 albumi"));
    EXPECT_EQ((*picked.value)->grams, 132);
}

// Alternative 0 is the main meal and is titled by its day, where 4 is Friday; a higher index is
// titled by its slot.
TEST_F(PlanSheetsTest, TheManualFormTitlesItsDayOrItsSlot) {
    struct Case {
        int alternative;
        QString title;
    };
    for (const Case& c : QList<Case>{{0, QStringLiteral("Aggiungi pasto — Venerdì")}, {1, QStringLiteral("Aggiungi alternativa — Cena")}}) {
        ManualPlanMealSheet form(container(), 4, c.alternative, QStringLiteral("cena"), {});
        EXPECT_EQ(form.title(), c.title);
    }
    // An empty ingredients field is sent as an empty text, the numbers as zeros.
    bool saved = false;
    std::function<void()> onSaved = [&] { saved = true; };
    testsupport::Pending<std::monostate> done;
    testsupport::start(showAddMealToPlanSheet(page, container(), 4, onSaved, 0, QStringLiteral("cena")), done);
    ASSERT_TRUE(typeInto(QStringLiteral("manualName"), QStringLiteral("Minestrone")));
    ASSERT_TRUE(clickWhenShown(QStringLiteral("manualAdd")));
    // Both are needed: saved shows that the callback ran, done that the task of the sheet has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return saved && done.done; }, kWait));
    // Comparing the whole list also proves that there was exactly one POST. The description is ""
    // here, not the null that a food or recipe sends.
    EXPECT_EQ(bodies(QStringLiteral("POST"), kPlanSheetPlanAdd),
              QList<QJsonObject>{(QJsonObject{{"day_of_week", 4}, {"meal_type", "cena"}, {"alternative_index", 0}, {"meal_name", "Minestrone"},
                                              {"description", ""}, {"calories", 0}, {"protein", 0}, {"carbs", 0}, {"fat", 0}})});
}

}  // namespace
