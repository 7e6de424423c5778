// The diet planner's rules without widgets: the stored forms, the catalogue's
// visible list, the number format and nutrients, the custom food checks, the
// rows sent to the backend and their read-back, and the typed targets.

#include "screens/nutritionist/nutritionist_planner_models.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace nutritionist_planner_models_test {

namespace np = nutri_plan;

// Returns null for an unknown id; the tests dereference the result directly, so they pass ids
// known to be in the catalogue.
np::FoodPtr builtIn(const QString& id) {
    for (const np::FoodPtr& f : np::builtInFoods())
        if (f->id == id) return f;
    return nullptr;
}

// Builds a custom food whose nutrients are per 100 g. grams is the weight of one piece and matters
// only for amounts counted in pieces.
np::FoodPtr food(const char* id, const char* name, double kcal, double p, double c, double f, int grams = 100,
                 const char* category = "Altro") {
    np::FoodItem item;
    item.id = QString::fromUtf8(id);
    item.name = QString::fromUtf8(name);
    item.emoji = QStringLiteral("🍴");
    item.kcal = kcal;
    item.protein = p;
    item.carbs = c;
    item.fat = f;
    item.gramsPerUnit = grams;
    item.isCustom = true;
    item.category = QString::fromUtf8(category);
    return std::make_shared<const np::FoodItem>(item);
}

// Takes the first n names, or the whole list when n is negative. Tests of the ordering compare
// just the head, so they do not depend on the rest of the catalogue.
QStringList namesOf(const QList<np::FoodPtr>& list, int n = -1) {
    QStringList out;
    for (const np::FoodPtr& f : list) {
        if (n >= 0 && out.size() == n) break;
        out << f->name;
    }
    return out;
}

// Text that is not valid JSON gives an empty object here, not an error, so a typing slip in a
// test's text would show up as missing fields.
QJsonObject parsed(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

TEST(NutritionistPlannerModels, TheCatalogueAndItsTables) {
    EXPECT_EQ(np::builtInFoods().size(), 59);
    EXPECT_EQ(np::builtInFoods().first()->name, QStringLiteral("Pasto Libero"));
    EXPECT_EQ(np::foodCategories().size(), 9);
    int emoji = 0;
    for (const auto& group : np::foodEmojiGroups()) emoji += int(group.second.size());
    EXPECT_EQ(emoji, 128);
    EXPECT_EQ(np::foodEmojiGroups().last().second.first(), QStringLiteral("🍽️"));
    // "Verdure", "Altro" and an unknown category share one glyph.
    EXPECT_EQ(np::categoryGlyph(QStringLiteral("Altro")).code, np::categoryGlyph(QStringLiteral("Verdure")).code);
    EXPECT_EQ(np::categoryGlyph(QStringLiteral("Dolci")).code, 0xF85B4u);
    EXPECT_EQ(np::categoryGlyph(QStringLiteral("Frutta")).family, std::string("IconsaxV3"));

    // Pairs a number of meals with its slot keys in the order of the day. A count of 0 falls back
    // to the five-meal day.
    const QList<QPair<int, QStringList>> slots{
        {1, {"pasto"}},
        {2, {"pranzo", "cena"}},
        {5, {"colazione", "spuntino", "pranzo", "merenda", "cena"}},
        {8, {"colazione", "spuntino", "pre_pranzo", "pranzo", "spuntino_pom", "merenda", "cena", "spuntino_ser"}},
        {0, {"colazione", "spuntino", "pranzo", "merenda", "cena"}},
    };
    for (const auto& [count, keys] : slots) {
        QStringList got;
        for (const np::MealSlot& s : np::mealSlots(count)) got << s.key;
        EXPECT_EQ(got, keys) << count;
    }
    // The same second slot is worded differently by count: with five meals the plain label is
    // enough, with six it names the morning.
    EXPECT_EQ(np::mealSlots(5).at(1).label, QStringLiteral("Spuntino"));
    EXPECT_EQ(np::mealSlots(6).at(1).label, QStringLiteral("Spuntino mattina"));

    // The answer is the smallest day that has a slot for each given key: "pranzo" alone fits two
    // meals, "colazione" with "cena" needs three. "pasto" exists only in the one-meal day, so
    // together with "cena" no day fits and the largest, 8, is used.
    const QList<QPair<QStringList, int>> covering{
        {{"pranzo"}, 2}, {{"pasto"}, 1}, {{"colazione", "cena"}, 3}, {{"merenda"}, 4},
        {{"spuntino"}, 5}, {{"spuntino_ser"}, 6}, {{"spuntino_pom"}, 7}, {{"pre_pranzo"}, 8}, {{"pasto", "cena"}, 8},
    };
    for (const auto& [keys, n] : covering) EXPECT_EQ(np::mealsCountCovering(keys), n) << keys.join(',').toStdString();
}

TEST(NutritionistPlannerModels, NumbersAndNutrients) {
    // One decimal with a comma, and none when the value itself is whole. Wholeness is judged
    // before rounding, so 12.96 becomes "13,0" and not "13".
    const QList<QPair<double, QString>> nums{{78.0, "78"}, {12.34, "12,3"}, {12.96, "13,0"}, {0, "0"}, {247.5, "247,5"}, {-2, "-2"}};
    for (const auto& [v, text] : nums) EXPECT_EQ(np::fmtNum(v), text) << v;

    // Nutrients scale with weight over 100: 165 kcal at 150 g is 165 * 150 / 100 = 247.5, and 3.6
    // g of fat becomes 5.4.
    const np::AssignedFood grams{food("x", "Petto", 165, 31, 0, 3.6), 150, QStringLiteral("g")};
    EXPECT_EQ(np::fmtNum(grams.actualKcal()), QStringLiteral("247,5"));
    EXPECT_EQ(np::fmtNum(grams.actualProtein()), QStringLiteral("46,5"));
    EXPECT_EQ(np::fmtNum(grams.actualCarbs()), QStringLiteral("0"));
    EXPECT_EQ(np::fmtNum(grams.actualFat()), QStringLiteral("5,4"));
    EXPECT_EQ(grams.amountLabel(), QStringLiteral("150g"));
    // Pieces are turned into grams first: 2 pieces of 120 g are 240 g, and 50 kcal per 100 g then
    // gives 120 kcal.
    const np::AssignedFood pieces{food("y", "Pera", 50, 0, 12, 0, 120), 2, QStringLiteral("qty")};
    EXPECT_EQ(pieces.effectiveGrams(), 240);
    EXPECT_EQ(pieces.amountLabel(), QStringLiteral("×2 (~240g)"));
    EXPECT_DOUBLE_EQ(pieces.actualKcal(), 120);
    EXPECT_EQ((np::AssignedFood{food("z", "Latte", 46, 3, 5, 2), 200, QStringLiteral("ml")}.amountLabel()), QStringLiteral("200ml"));

    np::FoodItem builtInPasta = *builtIn(QStringLiteral("pasta"));
    // The chip's second line, as Italian text: no ".0", a comma, a space before the unit.
    const struct {
        const char* what;
        np::FoodItem food;
        QString label;
    } kcal[] = {
        {"a built-in food", builtInPasta, QStringLiteral("350 kcal/100 g")},
        {"a whole custom value", *food("c", "Mio", 96, 0, 0, 0), QStringLiteral("96 kcal/100 g")},
        {"a custom value with a decimal", *food("c", "Mio", 120.5, 0, 0, 0), QStringLiteral("120,5 kcal/100 g")},
        {"a custom value rounded to one decimal", *food("c", "Mio", 57.04, 0, 0, 0), QStringLiteral("57 kcal/100 g")},
    };
    // The label drops a zero decimal after rounding, unlike fmtNum: 57.04 reads "57" here, where a
    // value such as 12.96 reads "13,0" there. plainKcal must give the same number without the
    // unit, so the two cannot drift apart.
    for (const auto& c : kcal) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(np::kcalLabel(c.food), c.label);
        EXPECT_EQ(np::plainKcal(c.food) + QStringLiteral(" kcal/100 g"), c.label);
    }
}

TEST(NutritionistPlannerModels, TheVisibleFoodList) {
    const QList<np::FoodPtr> custom{food("custom_1", "Ananas fresco", 50, 0, 12, 0, 100, "Frutta")};
    // Custom foods are added and the ids in the second argument are left out, so 59 built-in foods
    // plus one minus one is 59 again.
    const QList<np::FoodPtr> all = np::allFoods(custom, {QStringLiteral("albumi")});
    EXPECT_EQ(all.size(), 59);  // one added, one hidden
    // The free meal leads and the rest follow by name, with the custom food sorted among the
    // built-in ones.
    EXPECT_EQ(namesOf(np::visibleFoods(all, {}, {}, {}), 4),
              (QStringList{"Pasto Libero", "Ananas fresco", "Arancia", "Asparagi"}));
    // Pinned foods follow the free meal, by name among themselves.
    EXPECT_EQ(namesOf(np::visibleFoods(all, {}, {}, {"tonno", "mela", "libero"}), 4),
              (QStringList{"Pasto Libero", "Mela", "Tonno al naturale", "Ananas fresco"}));
    struct Case {
        QString search;
        QSet<QString> categories;
        QStringList names;
    };
    // The search ignores case and must be contained in the name exactly as typed, spaces included:
    // "o li" is found across the two words of "Pasto Libero". Search and categories both have to
    // match. The banana is pinned in each case but appears only where it passes both, so a pin
    // changes the order and does not get round the filter.
    const QList<Case> cases{
        {"RISO", {}, {"Riso bianco (secco)", "Riso integrale"}},
        {" riso", {}, {}},  // a leading space must be contained too
        {"frutta", {}, {}},  // never the category
        {"o li", {}, {"Pasto Libero"}},
        {"", {"Grassi buoni"}, {"Avocado", "Burro di arachidi", "Noci / Mandorle", "Olio EVO"}},
        {"an", {"Frutta", "Speciale"}, {"Banana", "Ananas fresco", "Arancia"}},  // the pinned first
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesOf(np::visibleFoods(all, c.search, c.categories, {"banana"})), c.names) << c.search.toStdString();

    // No choice reads as the general label, a single category as its own name, and several as
    // their number.
    EXPECT_EQ(np::categoryFilterLabel({}), QStringLiteral("Tutte le categorie"));
    EXPECT_EQ(np::categoryFilterLabel({"Verdure"}), QStringLiteral("Verdure"));
    EXPECT_EQ(np::categoryFilterLabel({"Verdure", "Frutta", "Altro"}), QStringLiteral("3 categorie"));
}

TEST(NutritionistPlannerModels, CustomFoodChecks) {
    const QList<np::FoodPtr> all = np::allFoods({}, {});
    const auto check = [&](np::CustomFoodInput in, const QList<np::FoodPtr>& foods) { return np::checkCustomFood(in, foods); };
    using Kind = np::CustomFoodCheck::Kind;
    struct Case {
        np::CustomFoodInput input;
        Kind kind;
    };
    const QString e = QStringLiteral("🍐");
    // The input's order is name, grams per piece, kcal, protein, carbs, fat, emoji. Grams may be
    // left empty, but once typed they must be a positive whole number, so "12.5" is refused while
    // "0,4" is fine as a nutrient. The duplicate check trims the name and ignores case.
    const QList<Case> cases{
        {{"Pera", "", "50", "0,4", "12", "0", e}, Kind::ok},
        {{"", "", "50", "0", "12", "0", e}, Kind::incomplete},
        {{"Pera", "", "50", "", "12", "0", e}, Kind::incomplete},
        {{"Pera", "", "cinquanta", "0", "12", "0", e}, Kind::incomplete},
        {{"Pera", "", "50", "0", "12", "0", ""}, Kind::incomplete},
        {{"  pasta (secca) ", "", "50", "0", "12", "0", e}, Kind::duplicate},
        {{"Pera", "0", "50", "0", "12", "0", e}, Kind::badGrams},
        {{"Pera", "-5", "50", "0", "12", "0", e}, Kind::badGrams},
        {{"Pera", "12.5", "50", "0", "12", "0", e}, Kind::badGrams},
        // No range check: a negative kcal or fat above 100 is kept as typed.
        {{"Strano", "", "-10", "0", "0", "120", e}, Kind::ok},
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.input, all).kind, c.kind) << c.input.name.toStdString() << c.input.grams.toStdString();

    const np::CustomFoodCheck dup = check({"pasta (secca)", "", "1", "1", "1", "1", e}, all);
    // The check also hands back the food that already has the name, with its catalogue spelling;
    // it is asserted before being dereferenced.
    ASSERT_TRUE(dup.duplicate);
    EXPECT_EQ(dup.duplicate->name, QStringLiteral("Pasta (secca)"));
    // Once the built-in food is hidden, its name is free again.
    EXPECT_EQ(check({"pasta (secca)", "", "1", "1", "1", "1", e}, np::allFoods({}, {"pasta"})).kind, Kind::ok);

    // The accepted input yields the food itself: the name trimmed, "3,5" read as 3.5, and the
    // empty grams field filled with 100.
    const np::CustomFoodCheck ok = check({" Pera ", "", "50", "3,5", "12", "0", e, "Frutta"}, all);
    EXPECT_EQ(ok.food.name, QStringLiteral("Pera"));
    EXPECT_DOUBLE_EQ(ok.food.protein, 3.5);
    EXPECT_EQ(ok.food.gramsPerUnit, 100);
    EXPECT_EQ(ok.food.category, QStringLiteral("Frutta"));
    EXPECT_TRUE(ok.food.isCustom);
}

TEST(NutritionistPlannerModels, StoredFormsReadBackOrFailWhole) {
    // A stored food without grams per unit and category reads 100 and "Altro", custom.
    const np::FoodItem f = np::FoodItem::fromJson(parsed(R"({"id":"custom_1","name":"Pera","emoji":"🍐","kcal":50,"protein":0.4,"carbs":12,"fat":0})"));
    EXPECT_EQ(f.gramsPerUnit, 100);
    EXPECT_EQ(f.category, QStringLiteral("Altro"));
    EXPECT_TRUE(f.isCustom);
    EXPECT_EQ(QStringList(f.toJson().keys()).size(), 9);
    // A number stored as text is refused, not converted, so "50" makes the reading of the whole
    // food fail.
    EXPECT_THROW(np::FoodItem::fromJson(parsed(R"({"id":"x","name":"Pera","emoji":"🍐","kcal":"50","protein":0,"carbs":0,"fat":0})")),
                 np::PlanParseError);
    // Amounts are whole numbers, so 150.5 throws where rounding would silently change the plan.
    EXPECT_THROW(np::AssignedFood::fromJson(parsed(R"({"food":{"id":"x","name":"P","emoji":"e","kcal":1,"protein":0,"carbs":0,"fat":0},"amount":150.5,"unit":"g"})")),
                 np::PlanParseError);

    np::WeeklyPlan plan;
    plan[0].slot("pranzo").append({builtIn("pasta"), 80, "g"});
    plan[3].slot("cena").append({builtIn("uova"), 2, "qty"});
    // Asking for a slot creates it, even with nothing put in. The empty "colazione" must survive
    // storing, which the check of the order further down shows.
    plan[3].slot("colazione");
    const QJsonObject json = np::planToJson(plan);
    EXPECT_EQ(json.keys(), (QStringList{"0", "3"}));
    // The plan goes through JSON text and not just through the object, so the trip includes
    // writing and parsing. Days are numbers in memory and strings such as "3" in JSON.
    const np::WeeklyPlan back = np::planFromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
    EXPECT_EQ(back.keys(), (QList<int>{0, 3}));
    EXPECT_EQ(back[3].order, (QStringList{"cena", "colazione"}));
    EXPECT_EQ(back[3].entries("cena").first().amountLabel(), QStringLiteral("×2 (~120g)"));
    // Day keys must be numbers; a day name makes the whole plan fail.
    EXPECT_THROW(np::planFromJson(parsed(R"({"lun":{}})")), np::PlanParseError);

    np::DietTemplate t{"tpl_1", "Ipocalorica", plan, {{0, 3}}};
    const np::DietTemplate t2 = np::DietTemplate::fromJson(t.toJson());
    EXPECT_EQ(t2.mealsPerDay.value(0), 3);
    // Foods are counted, not slots: one on day 0 and one on day 3 give 2, and the empty slot adds
    // nothing.
    EXPECT_EQ(np::entryCount(t2.weeklyPlan), 2);
    EXPECT_THROW(np::DietTemplate::fromJson(parsed(R"({"id":"t","name":"n","mealsPerDay":{"0":3.5}})")), np::PlanParseError);
    // A null plan and an absent meal count are both accepted and read as empty, while a value of
    // the wrong kind, such as 3.5 meals, throws.
    EXPECT_EQ(np::DietTemplate::fromJson(parsed(R"({"id":"t","name":"n","weeklyPlan":null})")).weeklyPlan.size(), 0);
    // Whole numbers written with a fraction are told apart in the stored text itself.
    EXPECT_FALSE(np::storedWholeNumbers(R"({"a":{"0":{"cena":[{"amount":150.0,"unit":"g"}]}}})"));
    EXPECT_FALSE(np::storedWholeNumbers(R"([{"mealsPerDay":{"0":3.0}}])"));
    // The flag is passed when the text is a flat map whose values are themselves the meal counts.
    // Notation decides, not value: 2e0 equals 2 but is refused.
    EXPECT_FALSE(np::storedWholeNumbers(R"({"c|0":2e0})", true));
    // Only fields meant to be whole are looked at; a food's kcal of 120.5 does not count against
    // the text.
    EXPECT_TRUE(np::storedWholeNumbers(R"({"a":{"0":{"cena":[{"food":{"kcal":120.5},"amount":150,"unit":"g"}]}}})"));
    EXPECT_TRUE(np::storedWholeNumbers(R"({"c|0":2,"c|1":8})", true));
}

TEST(NutritionistPlannerModels, RowsSentAndReadBack) {
    const np::AssignedFood chicken{builtIn("pollo"), 150, "g"};
    const QJsonObject row = np::planRow("pasto", chicken);
    // The meal type sent is not the slot key: the single "pasto" of a one-meal day goes out as
    // "pranzo".
    EXPECT_EQ(row.keys().size(), 8);
    EXPECT_EQ(row.value("meal_type").toString(), QStringLiteral("pranzo"));
    EXPECT_EQ(row.value("meal_name").toString(), QStringLiteral("🍗 Pollo (petto) (150g)"));
    // The key has to be present with a null value; an absent key would read as undefined and fail
    // this check.
    EXPECT_TRUE(row.value("description").isNull());
    // Nutrients are sent as whole numbers. toInt gives 0 for a value with a fraction, so an
    // unrounded number would fail here.
    EXPECT_EQ(row.value("calories").toInt(), 248);
    EXPECT_EQ(row.value("protein").toInt(), 47);
    EXPECT_EQ(row.value("carbs").toInt(), 0);
    EXPECT_EQ(row.value("fat").toInt(), 6);
    EXPECT_EQ(row.value("alternative_index").toInt(), 0);
    const QJsonObject eggs = np::planRow("colazione", {builtIn("uova"), 2, "qty"});
    EXPECT_TRUE(eggs.value("meal_name").toString().endsWith(QStringLiteral(" (×2 (~120g))")));
    EXPECT_EQ(eggs.value("calories").toInt(), 186);
    const QList<QPair<QString, QString>> types{{"pasto", "pranzo"}, {"spuntino", "spuntino_mattina"}, {"spuntino_pom", "pre_merenda"},
                                              {"merenda", "spuntino_pomeriggio"}, {"spuntino_ser", "spuntino_sera"}, {"cena", "cena"}};
    for (const auto& [slot, type] : types) {
        EXPECT_EQ(np::planRow(slot, chicken).value("meal_type").toString(), type);
        // The mapping runs both ways except for "pasto", which shares its type with "pranzo" and
        // comes back as that slot.
        EXPECT_EQ(np::slotKeyForMealType(type), slot == "pasto" ? QStringLiteral("pranzo") : slot);
    }
    // A row without a meal type is kept and put under lunch.
    EXPECT_EQ(np::slotKeyForMealType(QJsonValue()), QStringLiteral("pranzo"));

    const QList<np::FoodPtr> custom{food("custom_9", "Bresaola", 151, 32, 0, 2, 20)};  // a custom food wins over the built-in one
    // Rows carry names and no food ids, so this index from name to food is what links a row back
    // to the catalogue.
    const QHash<QString, np::FoodPtr> index = np::nameIndex(custom);
    struct Case {
        QString mealName;
        QString id;
        int amount;
        QString unit;
    };
    // The amount is the last bracket, so the brackets of "Pollo (petto)" stay in the name. Pieces
    // are restored only for a known food; the unknown "Biscotti" takes the 30 g from the inner
    // bracket. "Uova (2)" has no readable amount: the word before the space is dropped in the
    // emoji's place, "(2)" is left as the name and 100 g is assumed. Unmatched foods get an id
    // made of "srv:" and the name.
    const QList<Case> cases{
        {"🍗 Pollo (petto) (150g)", "pollo", 150, "g"},
        {"🥚 Uova intere (×2 (~120g))", "uova", 2, "qty"},
        {"Bresaola (80g)", "custom_9", 80, "g"},
        {"🥛 Latte parzialmente scremato (200ml)", "latte", 200, "ml"},
        {"Uova (2)", "srv:(2)", 100, "g"},
        {"Merendina (45g)", "srv:Merendina", 45, "g"},
        {"🍪 Biscotti (×3 (~30g))", "srv:Biscotti", 30, "g"},
    };
    for (const Case& c : cases) {
        const np::AssignedFood a = np::assignedFromServerRow({{"meal_name", c.mealName}, {"calories", 100}}, index);
        EXPECT_EQ(a.food->id, c.id) << c.mealName.toStdString();
        EXPECT_EQ(a.amount, c.amount) << c.mealName.toStdString();
        EXPECT_EQ(a.unit, c.unit) << c.mealName.toStdString();
    }
    EXPECT_EQ(np::assignedFromServerRow({{"meal_name", "Merendina (45g)"}}, index).food->emoji, QStringLiteral("🍽️"));
    const np::AssignedFood croissant =
        np::assignedFromServerRow({{"meal_name", "🥐 Cornetto (70g)"}, {"calories", 290}, {"protein", 5}}, index);
    EXPECT_EQ(croissant.food->id, QStringLiteral("srv:Cornetto"));
    EXPECT_EQ(croissant.food->emoji, QStringLiteral("🥐"));
    // The row holds the nutrients of the portion while a food holds them per 100 g, so they are
    // scaled up: 290 * 100 / 70 is about 414.3. Taking 70 g of that gives 290 again, so the
    // portion's value is not changed by the reading.
    EXPECT_DOUBLE_EQ(croissant.food->kcal, 290.0 * 100 / 70);
    EXPECT_DOUBLE_EQ(croissant.actualKcal(), 290);
    // Missing nutrients are tolerated, as carbs and fat are in the row above, but text in place of
    // a number throws.
    EXPECT_THROW(np::assignedFromServerRow({{"meal_name", "🥐 Cornetto (70g)"}, {"calories", "tante"}}, index), np::PlanParseError);

    // A whole week back: the other alternative skipped, empty days left out, the counts covering each day.
    QMap<int, QList<QJsonObject>> days;
    // Day 0 holds two rows, but only the one with alternative 0 is read, hence a count of 1. Its
    // "pasto" returns as "pranzo", whose smallest day has 2 meals. On day 2 the evening snack
    // needs 6, and on day 4 the snack before lunch needs 8.
    days[0] = {np::planRow("pasto", chicken), {{"meal_type", "cena"}, {"meal_name", "🍝 Pasta (secca) (80g)"}, {"alternative_index", 1}}};
    days[1] = {};
    days[2] = {np::planRow("colazione", chicken), np::planRow("spuntino_ser", chicken)};
    days[4] = {np::planRow("pre_pranzo", chicken)};
    const np::ReadBack back = np::readBack(days, index);
    EXPECT_EQ(back.plan.keys(), (QList<int>{0, 2, 4}));
    EXPECT_EQ(back.plan[0].order, QStringList{"pranzo"});
    EXPECT_EQ(back.plan[0].count(), 1);
    EXPECT_EQ(back.mealsPerDay.value(0), 2);
    EXPECT_EQ(back.mealsPerDay.value(2), 6);
    EXPECT_EQ(back.mealsPerDay.value(4), 8);
    // What is sent again reads back the same.
    EXPECT_EQ(np::dayRows(back.plan[2]), (QJsonArray{np::planRow("colazione", chicken), np::planRow("spuntino_ser", chicken)}));
}

TEST(NutritionistPlannerModels, TypedTargets) {
    struct Case {
        QString text;
        std::optional<int> value;
        bool bad;
    };
    // Blanks around the number are trimmed, a comma works as the decimal sign and the result is
    // rounded, so "1750,5" gives 1751. The number must be the whole text, so "2000 kcal" is not
    // read as 2000.
    const QList<Case> cases{{"1800", 1800, false},   {" 1800 ", 1800, false}, {"1800.0", 1800, false},
                            {"1750,5", 1751, false}, {"", std::nullopt, false}, {"  ", std::nullopt, false},
                            {"2000 kcal", std::nullopt, true}, {"molte", std::nullopt, true}};
    for (const Case& c : cases) {
        // Two results are needed because an empty value has two meanings: with bad unset the field
        // was blank and there is no target, with bad set the text could not be read.
        const np::TargetRead r = np::readTarget(c.text);
        EXPECT_EQ(r.value, c.value) << c.text.toStdString();
        EXPECT_EQ(r.bad, c.bad) << c.text.toStdString();
    }
}

}  // namespace nutritionist_planner_models_test
