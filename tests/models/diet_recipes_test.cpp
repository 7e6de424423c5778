// The recipe suggestions: the diet flags their rules read from tags and
// ingredient lines (quirks included), the nine filters alone and combined,
// the query over names and ingredients, and the switch that hides them all.

#include "models/diet_recipes.h"

#include <gtest/gtest.h>

namespace {

using diet_recipes::DietFlags;

// 1-based positions of the recipes in their fixed list.
QList<int> positionsOf(const QList<const diet_recipes::Recipe*>& shown) {
    // The list must be the one the filters point into, so it is taken by reference; a copy would
    // have its own storage and the subtraction below would mean nothing.
    const auto& all = diet_recipes::recipes();
    QList<int> out;
    // Pointer minus the start of the list gives a 0-based index, and adding 1 makes it a position:
    // the first recipe gives 1. This holds only while filteredRecipes returns pointers into the
    // list of recipes().
    for (const diet_recipes::Recipe* r : shown) out << int(r - all.data()) + 1;
    return out;
}

TEST(DietRecipes, FlagsFollowTheWordsOfTagsAndIngredients) {
    struct Case {
        const char* what;
        QStringList tags, ingredients;
        DietFlags expected;  // gluten free, lactose free, vegan, vegetarian
    };
    // In these rows the last two flags follow the tags and the first two follow the ingredient
    // lines. "Vegano" sets both vegan and vegetarian and "Vegetariano" sets just the latter, while
    // lentils with coconut milk and no tag stay false for both.
    const QList<Case> cases{
        {"plant milk is not dairy", {"Vegano"}, {"50g fiocchi di avena", "250ml latte vegetale (avena o mandorla)"},
         {false, true, true, true}},
        {"coconut milk is not dairy", {}, {"200ml latte di cocco", "120g lenticchie"}, {true, true, false, false}},
        {"cow's milk and yogurt are", {"Vegetariano"}, {"150ml latte parzialmente scremato", "200g yogurt greco"},
         {true, false, false, true}},
        {"peanut butter counts as butter", {}, {"20g burro d'arachidi"}, {true, false, false, false}},
        {"oat flakes with an apostrophe are not the oat pattern", {}, {"50g fiocchi d'avena"}, {true, true, false, false}},
        {"a corn tortilla is gluten free", {}, {"1 tortilla di mais"}, {true, true, false, false}},
        {"corn and rice flours are gluten free", {}, {"farina di riso", "farina di mais"}, {true, true, false, false}},
        {"oat flour is not", {}, {"40g farina di avena"}, {false, true, false, false}},
        {"bread is not", {}, {"pane integrale"}, {false, true, false, false}},
        {"soy sauce", {}, {"salsa di soia"}, {false, true, false, false}},
        {"couscous", {}, {"80g cous cous"}, {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four flags are compared at once, so a row fails when a single one differs.
        EXPECT_EQ(diet_recipes::dietFlags(c.tags, c.ingredients), c.expected);
    }
}

TEST(DietRecipes, EachFilterAloneAndCombined) {
    ASSERT_EQ(diet_recipes::recipes().size(), 52);
    // The sweet and savoury counts add up to the whole list, 11 + 41 = 52. With the empty
    // intersection checked at the end of this test, that means a recipe has exactly one of the
    // two.
    const QList<QPair<QString, int>> alone{
        {"Dolce", 11},          {"Salato", 41},        {"Proteico", 32},
        {"Low carb", 9},        {"Vegano", 14},        {"Vegetariano", 28},
        {"Senza lattosio", 36}, {"Senza glutine", 38}, {QString::fromUtf16(u"Veloce \u226415 min"), 26},
    };
    // Stops the test when a filter is added or removed without its count in the table.
    ASSERT_EQ(diet_recipes::dietFilters().size(), alone.size());
    for (const auto& [label, count] : alone) {
        SCOPED_TRACE(label.toStdString());
        EXPECT_EQ(diet_recipes::filteredRecipes(QString(), true, {label}).size(), count);
    }
    // Chosen filters narrow each other: of 14 vegan and 38 gluten free recipes, the 7 that are
    // both remain, still in list order.
    EXPECT_EQ(positionsOf(diet_recipes::filteredRecipes(QString(), true, {"Vegano", "Senza glutine"})),
              (QList<int>{6, 9, 26, 28, 38, 45, 48}));
    EXPECT_EQ(positionsOf(diet_recipes::filteredRecipes(QString(), true, {"Dolce", "Proteico"})),
              (QList<int>{1, 2, 19, 20, 24, 27}));
    // Every vegan recipe is vegetarian.
    EXPECT_EQ(diet_recipes::filteredRecipes(QString(), true, {"Vegano", "Vegetariano"}).size(), 14);
    EXPECT_TRUE(diet_recipes::filteredRecipes(QString(), true, {"Dolce", "Salato"}).isEmpty());
}

TEST(DietRecipes, TheQueryReadsNamesAndIngredientsAndTheSwitchHidesAll) {
    // Outer blanks and capitals in the query make no difference.
    EXPECT_EQ(positionsOf(diet_recipes::filteredRecipes(QStringLiteral("  AVENA "), true, {})), (QList<int>{2, 3, 16, 20}));
    // A filter narrows the query's result too: of the four oat matches, 2 and 3 drop out.
    EXPECT_EQ(positionsOf(diet_recipes::filteredRecipes(QStringLiteral("avena"), true, {"Senza glutine"})), (QList<int>{16, 20}));
    EXPECT_EQ(diet_recipes::filteredRecipes(QString(), true, {}).size(), 52);
    EXPECT_TRUE(diet_recipes::filteredRecipes(QString(), false, {}).isEmpty());
    // The switch wins even when a query and a filter are given.
    EXPECT_TRUE(diet_recipes::filteredRecipes(QStringLiteral("avena"), false, {"Dolce"}).isEmpty());
    // Here the index is 0-based, unlike positionsOf: at(16) is the recipe at position 17.
    const auto& r = diet_recipes::recipes();
    EXPECT_EQ(r.at(16).flags, (DietFlags{false, false, false, true}));  // toast with peanut butter
    EXPECT_EQ(r.at(8).flags, (DietFlags{true, true, true, true}));      // lentil curry with coconut milk
    EXPECT_EQ(r.at(9).flags, (DietFlags{false, true, false, false}));   // "tortillas di mais" are not "tortilla di mais"
}

}  // namespace
