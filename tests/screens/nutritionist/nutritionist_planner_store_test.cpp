// The planner's store on a real preferences file: keys per user, the move
// of unscoped entries, entries that do not read, and each account seeing
// only its own values after a restart; the demo nutritionist's foods as the
// demo writes them, read back.

#include "screens/nutritionist/nutritionist_planner_store.h"

#include "core/prefs.h"
#include "support/demo_planner_foods.h"
#include "support/test_util.h"

#include <QSet>

#include <gtest/gtest.h>

namespace nutritionist_planner_store_test {

namespace np = nutri_plan;

// Gives each test its own preferences file in a directory made by freshDir. Opening a second Prefs
// on the returned path stands for a restart: nothing but the path links the two objects, so a
// value seen through the second one has gone through the stored form.
QString freshPath() { return testsupport::freshDir(QStringLiteral("planner_store")) + QStringLiteral("/prefs.ini"); }

// A custom food with only the fields the tests look at; the rest keep the defaults of FoodItem. It
// is copied into a shared pointer to const, so the food list and a draft entry can hold it without
// either changing it.
np::FoodPtr pera() {
    np::FoodItem f;
    f.id = QStringLiteral("custom_1");
    f.name = QStringLiteral("Pera");
    f.emoji = QStringLiteral("🍐");
    f.kcal = 57;
    f.isCustom = true;
    return std::make_shared<const np::FoodItem>(f);
}

TEST(NutritionistPlannerStore, KeysPerUserAndOneAccountNeverSeesAnother) {
    // A stored key is the entry's name, two colons and the user id. Signed out, the id is empty
    // but the colons stay, so the key still differs from the bare name that the move of unscoped
    // entries looks for.
    EXPECT_EQ(np::scopedKey(np::kClientDraftsKey, QStringLiteral("42")), QStringLiteral("nutritionist_client_drafts::42"));
    EXPECT_EQ(np::scopedKey(np::kHiddenFoodsKey, QString()), QStringLiteral("nutritionist_hidden_foods::"));
    const QString path = freshPath();
    {
        // The first store lives only in this block, so it is destroyed before the next one opens
        // the same path.
        np::PlannerStore store(std::make_shared<core::Prefs>(path));
        np::PlannerData data = store.load(QStringLiteral("7"));
        EXPECT_TRUE(data.customFoods.isEmpty());
        data.customFoods.append(pera());
        data.hiddenFoods = {QStringLiteral("pasta")};
        data.pinnedFoods[QStringLiteral("client:m-102")] = {QStringLiteral("tonno")};
        // A key with an empty set is not the same as no key. The test reads it back with
        // contains(), because value() would return an empty set in both cases.
        data.pinnedFoods[QStringLiteral("template:tpl_1")] = {};
        data.mealsPerDay.insert(QStringLiteral("m-102|0"), 3);
        data.clientDrafts[QStringLiteral("m-102")][0].slot(QStringLiteral("pranzo")).append({pera(), 150, QStringLiteral("g")});
        // Nothing is appended here: asking for the slot is enough to create day 3. The day has to
        // survive saving although it holds no food, which is why the keys read back are 0 and 3.
        data.clientDrafts[QStringLiteral("m-102")][3].slot(QStringLiteral("cena"));
        // The last braces hold one pair, 2 to 4, read back below as mealsPerDay.value(2). Its
        // integer keys have to survive JSON, where the keys of an object are text.
        data.dietTemplates.append({QStringLiteral("tpl_1"), QStringLiteral("Ipocalorica"), {}, {{2, 4}}});
        data.templateAssignments[QStringLiteral("tpl_1")] = {QStringLiteral("m-102")};
        data.committedClients = {QStringLiteral("m-102")};
        // Each save writes one field of the data to its own entry, so a field whose save is left
        // out would come back empty after the restart.
        store.saveCustomFoods(data);
        store.saveHiddenFoods(data);
        store.savePinnedFoods(data);
        store.saveMealsPerDay(data);
        store.saveClientDrafts(data);
        store.saveDietTemplates(data);
        store.saveTemplateAssignments(data);
        store.saveCommittedClients(data);
        // Saves are written with a delay. Without this call the next store could open the path
        // before the values are there.
        store.flush();
    }
    // A restart: the same account reads everything back.
    np::PlannerStore again(std::make_shared<core::Prefs>(path));
    const np::PlannerData back = again.load(QStringLiteral("7"));
    // An assertion that stops the test, since first() on an empty list is not allowed.
    ASSERT_EQ(back.customFoods.size(), 1);
    EXPECT_EQ(back.customFoods.first()->name, QStringLiteral("Pera"));
    EXPECT_EQ(back.hiddenFoods, QStringList{QStringLiteral("pasta")});
    EXPECT_EQ(back.pinnedFoods.value(QStringLiteral("client:m-102")), QSet<QString>{QStringLiteral("tonno")});
    EXPECT_TRUE(back.pinnedFoods.contains(QStringLiteral("template:tpl_1")));
    EXPECT_EQ(back.mealsPerDay.value(QStringLiteral("m-102|0")), 3);
    const np::WeeklyPlan draft = back.clientDrafts.value(QStringLiteral("m-102"));
    EXPECT_EQ(draft.keys(), (QList<int>{0, 3}));
    EXPECT_EQ(draft[0].entries(QStringLiteral("pranzo")).first().amount, 150);
    ASSERT_EQ(back.dietTemplates.size(), 1);
    EXPECT_EQ(back.dietTemplates.first().mealsPerDay.value(2), 4);
    EXPECT_EQ(back.templateAssignments.value(QStringLiteral("tpl_1")), QSet<QString>{QStringLiteral("m-102")});
    EXPECT_EQ(back.committedClients, QStringList{QStringLiteral("m-102")});
    // Another account on the same computer sees none of it, signed-out too.
    for (const QString& other : {QStringLiteral("8"), QString()}) {
        // Account 8 and the signed-out user each get a new store on the file that holds the
        // entries of user 7, so the key suffix is all that keeps them apart.
        np::PlannerStore store(std::make_shared<core::Prefs>(path));
        const np::PlannerData data = store.load(other);
        EXPECT_TRUE(data.customFoods.isEmpty() && data.hiddenFoods.isEmpty() && data.clientDrafts.isEmpty() &&
                    data.committedClients.isEmpty() && data.pinnedFoods.isEmpty())
            << other.toStdString();
    }
}

TEST(NutritionistPlannerStore, UnscopedEntriesMoveToTheUserOnce) {
    const QString path = freshPath();
    {
        core::Prefs prefs(path);
        // The bare names carry no user suffix. Meals and custom foods are JSON kept as text, while
        // the hidden foods are a string list, so the move has to carry both kinds of value.
        prefs.setString(QStringLiteral("nutritionist_meals_per_day"), QStringLiteral(R"({"c1|0":2})"));
        prefs.setStringList(QStringLiteral("nutritionist_hidden_foods"), {QStringLiteral("riso")});
        // The bare list is empty and the scoped one below holds Fico. If the move overwrote an
        // existing scoped entry, Fico would be lost and the size check would find 0 instead of 1.
        prefs.setString(QStringLiteral("nutritionist_custom_foods"), QStringLiteral("[]"));
        prefs.setString(QStringLiteral("nutritionist_custom_foods::7"), QStringLiteral(R"([{"id":"custom_2","name":"Fico","emoji":"🍈","kcal":74,"protein":1,"carbs":19,"fat":0}])"));
    }
    np::PlannerStore store(std::make_shared<core::Prefs>(path));
    // Loading does the move by itself: no save and no flush follow, yet the checks below already
    // find the new keys in place.
    const np::PlannerData data = store.load(QStringLiteral("7"));
    EXPECT_EQ(data.mealsPerDay.value(QStringLiteral("c1|0")), 2);
    EXPECT_EQ(data.hiddenFoods, QStringList{QStringLiteral("riso")});
    // The scoped entry that already existed wins; the bare ones are gone.
    ASSERT_EQ(data.customFoods.size(), 1);
    EXPECT_EQ(data.customFoods.first()->name, QStringLiteral("Fico"));
    // A separate Prefs on the same path looks at the stored keys, not at what the store holds in
    // memory.
    core::Prefs prefs(path);
    for (const char* bare : {"nutritionist_meals_per_day", "nutritionist_hidden_foods", "nutritionist_custom_foods"})
        EXPECT_FALSE(prefs.contains(QString::fromLatin1(bare))) << bare;
    // The moved entry is still a string list under the scoped key, so the next load reads it like
    // one the store wrote.
    EXPECT_EQ(prefs.getStringList(QStringLiteral("nutritionist_hidden_foods::7")), QStringList{QStringLiteral("riso")});
}

// Entries are read independently: a broken one leaves its own field empty, and the others still
// load. Nothing is repaired or deleted while loading.
TEST(NutritionistPlannerStore, AnEntryThatDoesNotReadIsIgnoredWhole) {
    const QString path = freshPath();
    // One well-formed food, put into both drafts through %1, which arg() replaces wherever it
    // occurs. The drafts of a and b therefore differ in slot and in how the amount is written, not
    // in the food.
    const QString food = QStringLiteral(R"({"id":"custom_2","name":"Fico","emoji":"🍈","kcal":74,"protein":1,"carbs":19,"fat":0})");
    {
        core::Prefs prefs(path);
        // An amount written 150.0 voids every draft.
        prefs.setString(QStringLiteral("nutritionist_client_drafts::7"),
                        QStringLiteral(R"({"a":{"0":{"pranzo":[{"food":%1,"amount":150,"unit":"g"}]}},"b":{"0":{"cena":[{"food":%1,"amount":150.0,"unit":"g"}]}}})").arg(food));
        prefs.setString(QStringLiteral("nutritionist_custom_foods::7"), QStringLiteral(R"({"id":"x"})"));  // a map, not a list
        prefs.setString(QStringLiteral("nutritionist_pinned_foods::7"), QStringLiteral("not json"));
        prefs.setString(QStringLiteral("nutritionist_meals_per_day::7"), QString());
        prefs.setString(QStringLiteral("nutritionist_hidden_foods::7"), QStringLiteral("pasta"));  // a text, not a list
        // The keys of mealsPerDay have to be numbers, like the 2 in the first test. The key "lun"
        // is not one, and the whole template list is dropped with it.
        prefs.setString(QStringLiteral("nutritionist_diet_templates::7"), QStringLiteral(R"([{"id":"t","name":"A","mealsPerDay":{"lun":3}}])"));
        // The one well-formed entry here. It has to load, which shows that the failures around it
        // do not spread.
        prefs.setString(QStringLiteral("nutritionist_template_assignments::7"), QStringLiteral(R"({"t":["a"]})"));
    }
    np::PlannerStore store(std::make_shared<core::Prefs>(path));
    np::PlannerData data = store.load(QStringLiteral("7"));
    // The draft of client a is well formed but goes as well: one bad amount under b empties the
    // whole map.
    EXPECT_TRUE(data.clientDrafts.isEmpty());
    EXPECT_TRUE(data.customFoods.isEmpty());
    EXPECT_TRUE(data.pinnedFoods.isEmpty());
    EXPECT_TRUE(data.mealsPerDay.isEmpty());
    EXPECT_TRUE(data.hiddenFoods.isEmpty());
    EXPECT_TRUE(data.dietTemplates.isEmpty());
    EXPECT_EQ(data.templateAssignments.value(QStringLiteral("t")), QSet<QString>{QStringLiteral("a")});
    // The broken entry stays until the next write replaces it.
    core::Prefs prefs(path);
    EXPECT_TRUE(prefs.getString(QStringLiteral("nutritionist_client_drafts::7"))->contains(QStringLiteral("150.0")));
    data.customFoods.append(pera());
    // The first character tells old from new: the broken value is a map and starts with a brace, a
    // saved list starts with a square bracket. Before the flush the brace is still stored, after
    // it the bracket.
    store.saveCustomFoods(data);
    // Written a moment later (or when asked), not at once.
    EXPECT_TRUE(core::Prefs(path).getString(QStringLiteral("nutritionist_custom_foods::7"))->startsWith(QLatin1Char('{')));
    store.flush();
    core::Prefs reread(path);
    EXPECT_TRUE(reread.getString(QStringLiteral("nutritionist_custom_foods::7"))->startsWith(QLatin1Char('[')));
}

// The demo's own foods go through the stored form and come back whole: more
// than 500, each name once, in the planner's categories, with values per
// 100 g that add up (4 kcal per gram of protein and carbs, 9 per gram of fat,
// within a fifth: fibre and rounding), cooked forms not lighter than oil adds.
TEST(NutritionistPlannerStore, TheDemoNutritionistsFoodsReadBackPlausible) {
    const QString path = freshPath();
    {
        core::Prefs prefs(path);
        fake::seedDemoPlannerFoods(prefs, QStringLiteral("n1"));
    }
    np::PlannerStore store(std::make_shared<core::Prefs>(path));
    const np::PlannerData data = store.load(QStringLiteral("n1"));
    ASSERT_GE(data.customFoods.size(), 500);
    // Compared with the demo's own list, so a food that the reader refuses shows up as a missing
    // one even when more than 500 remain.
    EXPECT_EQ(data.customFoods.size(), fake::demoPlannerFoods().size()) << "every food reads back";
    QSet<QString> names, ids;
    for (const np::FoodPtr& f : data.customFoods) {
        SCOPED_TRACE(f->name.toStdString());
        EXPECT_FALSE(names.contains(f->name));
        EXPECT_FALSE(ids.contains(f->id));
        names.insert(f->name);
        ids.insert(f->id);
        EXPECT_TRUE(f->isCustom);
        EXPECT_TRUE(np::foodCategories().contains(f->category));
        EXPECT_FALSE(f->emoji.isEmpty());
        EXPECT_GT(f->gramsPerUnit, 0);
        EXPECT_GE(f->protein, 0);
        EXPECT_GE(f->carbs, 0);
        EXPECT_GE(f->fat, 0);
        // Three parts of 100 g cannot weigh more than 100 g; the extra half gram leaves room for
        // rounded values.
        EXPECT_LE(f->protein + f->carbs + f->fat, 100.5) << "grams per 100 g";
        const double fromMacros = 4 * f->protein + 4 * f->carbs + 9 * f->fat;
        // The tolerance is 25 kcal up to 125 kcal and a fifth of the value above that. With
        // protein 1, carbs 19 and fat 0 the sum is 80, so a stated 74 passes; a food of 400 kcal
        // may differ by 80. The fixed minimum keeps very light foods from failing on rounding.
        EXPECT_NEAR(f->kcal, fromMacros, std::max(25.0, f->kcal * 0.2));
    }
    // A cooked weight of pasta takes up water; grilled chicken loses it.
    const auto find = [&](const QString& name) -> np::FoodPtr {
        // Names match exactly, and a missing one gives null. The assertion on all four pointers
        // therefore has to come before the comparisons that read through them.
        for (const np::FoodPtr& f : data.customFoods)
            if (f->name == name) return f;
        return nullptr;
    };
    const np::FoodPtr dry = find(QStringLiteral("Spaghetti")), cooked = find(QStringLiteral("Spaghetti (peso cotto)"));
    const np::FoodPtr raw = find(QStringLiteral("Petto di pollo")), grilled = find(QStringLiteral("Petto di pollo alla piastra"));
    ASSERT_TRUE(dry && cooked && raw && grilled);
    // Values are per 100 g, so absorbed water lowers them: with 350 kcal dry, the cooked entry has
    // to stay below 175. Lost water works the other way and raises the protein of the grilled
    // chicken.
    EXPECT_LT(cooked->kcal, dry->kcal / 2);
    EXPECT_GT(grilled->protein, raw->protein);
}

}  // namespace nutritionist_planner_store_test
