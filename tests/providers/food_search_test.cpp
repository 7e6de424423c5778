// The food search against the fake backend: the order of the three sources
// (custom meals, staples, the food database) and their ranking, the 20-food
// limit that spares the backend for common words, a failing backend, the
// conversion of a custom meal to a per-100 g food, and the 60 s cache of
// custom meals with its emptying after a change and at an account change.

#include "providers/food_search.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include "core/provider_container.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "support/fake_diet_data.h"
#include "support/fake_gym.h"
#include "support/session_test.h"
#include "support/test_util.h"

namespace {

using fake::Reply;
using food_search::OffFood;

const QString kSearchPath = QStringLiteral("/api/client/diet/food-search");
const QString kSearchCustomPath = QStringLiteral("/api/client/custom-meals");
const QString kSearchGet = QStringLiteral("GET");

QStringList searchedNames(const QList<OffFood>& foods) {
    QStringList names;
    for (const OffFood& f : foods) names << f.name;
    return names;
}

// Sets only the name, which the ranking goes by, and the brand that customMealToFood gives a
// custom meal. The other fields keep their defaults.
OffFood searchCustom(const QString& name) {
    OffFood f;
    f.name = name;
    f.brand = QStringLiteral("I miei pasti");
    return f;
}

class FoodSearchTest : public testsupport::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The cache is reached through free functions and belongs to no fixture, so it could carry
        // one test's meals into the next.
        food_search::clearCustomMealCache();
        // A failed sign-in is fatal here, and GoogleTest then skips the test body. The log is
        // cleared afterwards, so request counts begin with the test's own calls.
        ASSERT_TRUE(session->signIn(QStringLiteral("demo.client")));
        backend.clearRequests();
    }
    void TearDown() override {
        food_search::clearCustomMealCache();
        SessionTest::TearDown();
    }
    ClientService& service() { return *session->container().read(clientServiceProvider); }
    QList<OffFood> search(const QString& query) { return testsupport::run(food_search::searchFoods(query, service())); }
    // The "limit" of the last food database request, or -1.
    int lastAskedLimit() const {
        // Zero is a third result: a request whose limit is absent or not a number gives 0 through
        // toInt, while -1 means that nothing was asked.
        const auto asked = backend.requests(kSearchGet, kSearchPath);
        if (asked.isEmpty()) return -1;
        return asked.last().queryValue(QStringLiteral("limit")).value_or(QString()).toInt();
    }
};

// localMatches gets the custom meals as an argument, so the ranking is checked with no session,
// backend or cache.
TEST(FoodSearchRanking, CustomMealsShortestFirstThenStaplesByHowTheyMatch) {
    struct Case {
        const char* query;
        QList<OffFood> customs;
        QStringList expected;
    };
    // For "mela" the staple Mela is equal once case is ignored, and Melanzane only starts with it.
    // Both "pollo" staples merely contain the word, so they tie, and Petto di pollo (crudo) stays
    // first although its name is longer: length ranks the custom meals only. There the 14
    // characters of Pollo al curry must overtake the 27 of Insalata di pollo e avocado, which is
    // passed in first.
    const QList<Case> cases{
        // Equal, then starts with, then contains; ties keep the table order.
        {"mela", {}, {QStringLiteral("Mela"), QStringLiteral("Melanzane")}},
        {"pollo", {}, {QStringLiteral("Petto di pollo (crudo)"), QStringLiteral("Coscia di pollo")}},
        {"riso", {}, {QStringLiteral("Riso bianco (crudo)"), QStringLiteral("Riso integrale (crudo)"),
                      QStringLiteral("Riso basmati (crudo)")}},
        // The customs come first, shortest name first, whatever the staples.
        {"pollo",
         {searchCustom(QStringLiteral("Insalata di pollo e avocado")), searchCustom(QStringLiteral("Pollo al curry"))},
         {QStringLiteral("Pollo al curry"), QStringLiteral("Insalata di pollo e avocado"), QStringLiteral("Petto di pollo (crudo)"),
          QStringLiteral("Coscia di pollo")}},
        // No accent folding and no word split: "pollo petto" is one piece of text.
        {"pollo petto", {}, {}},
        {"fragolé", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(searchedNames(food_search::localMatches(QString::fromUtf8(c.query), c.customs)), c.expected);
    }
}

// The meal's values are for the whole serving and are converted as value x 100 / serving: 450 kcal
// in 250 g give 180, and 15 g of protein give 6. The serving is cut to whole grams before the
// division: 40.9 becomes 40, so 100 kcal give 250, where 40.9 would give about 244. One gram of
// protein gives 2.5 there, rounded to 3.
TEST(FoodSearchConversion, ACustomMealBecomesAPer100GramFood) {
    struct Case {
        const char* what;
        QJsonObject meal;
        int serving, kcal, protein;
    };
    const QList<Case> cases{
        {"a 250 g serving", {{"name", "Pasta"}, {"calories", 450}, {"protein", 15}, {"serving_grams", 250}}, 250, 180, 6},
        {"no serving counts 100 g", {{"name", "Frullato"}, {"calories", 340}, {"protein", 14}}, 100, 340, 14},
        {"a serving below 1 counts 100 g", {{"name", "X"}, {"calories", 90}, {"protein", 3}, {"serving_grams", 0.5}}, 100, 90, 3},
        {"a decimal serving is cut", {{"name", "X"}, {"calories", 100}, {"protein", 1}, {"serving_grams", 40.9}}, 40, 250, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OffFood f = food_search::customMealToFood(c.meal);
        EXPECT_EQ(f.brand, QStringLiteral("I miei pasti"));
        EXPECT_EQ(f.servingGrams, c.serving);
        EXPECT_EQ(f.kcal100, c.kcal);
        EXPECT_EQ(f.protein100, c.protein);
        EXPECT_EQ(f.unit, QStringLiteral("porzione"));
    }
    EXPECT_EQ(food_search::stapleFoodsLibrary().size(), 115);
}

TEST(FoodSearchPortions, APortionsAmountsRoundHalvesAwayFromZero) {
    struct Case {
        int per100, grams, amount;
    };
    const QList<Case> cases{{110, 150, 165}, {1, 150, 2},  {23, 150, 35},  {165, 250, 413}, {3, 50, 2},
                            {3, 49, 1},      {353, 0, 0},  {0, 500, 0},    {7, 1000, 70},   {-3, 50, -2}};
    for (const Case& c : cases) EXPECT_EQ(food_search::scaled(c.per100, c.grams), c.amount) << c.per100 << " x " << c.grams;
    // A value beyond the range of int ends at its maximum: 1e12 does not fit, and converting such
    // a double directly is undefined in C++.
    const QList<std::pair<double, int>> rounds{{2.5, 3}, {-2.5, -3}, {0.49, 0}, {-0.5, -1}, {1e12, std::numeric_limits<int>::max()}};
    for (const auto& [value, rounded] : rounds) EXPECT_EQ(food_search::roundHalfAway(value), rounded) << value;
}

TEST_F(FoodSearchTest, LocalFoodsComeFirstAndTheBackendFillsOnlyTheFreePlaces) {
    const QList<OffFood> foods = search(QStringLiteral("  Avena "));
    // The demo client's "Frullato banana e avena", the staple, then the database.
    ASSERT_GE(foods.size(), 3);
    EXPECT_EQ(foods.at(0).name, QStringLiteral("Frullato banana e avena"));
    EXPECT_EQ(foods.at(0).kcal100, 340);  // no serving: the meal is 100 g
    EXPECT_EQ(foods.at(1).name, QStringLiteral("Fiocchi d'avena"));
    EXPECT_TRUE(foods.at(1).brand.isEmpty());
    for (int i = 2; i < foods.size(); ++i) EXPECT_FALSE(foods.at(i).brand.isEmpty()) << foods.at(i).name.toStdString();
    EXPECT_LE(foods.size(), food_search::kLimit);
    // Two local foods take two of the 20 places, so the database is asked for 18.
    EXPECT_EQ(lastAskedLimit(), food_search::kLimit - 2);
    const auto asked = backend.requests(kSearchGet, kSearchPath);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().queryValue(QStringLiteral("q")), QStringLiteral("avena"));
}

TEST_F(FoodSearchTest, ACommonWordOrABlankQueryAsksTheBackendNothing) {
    const QList<OffFood> foods = search(QStringLiteral("a"));
    // Enough local names contain the letter to fill all 20 places, which leaves nothing to ask the
    // database for.
    EXPECT_EQ(foods.size(), food_search::kLimit);
    for (const OffFood& f : foods) EXPECT_TRUE(f.name.toLower().contains(QLatin1Char('a')));
    EXPECT_TRUE(search(QStringLiteral("   ")).isEmpty());
    EXPECT_EQ(backend.count(kSearchGet, kSearchPath), 0);
}

TEST_F(FoodSearchTest, AFailingBackendLeavesTheLocalFoods) {
    backend.script(kSearchGet, kSearchPath, Reply::detail(503, QStringLiteral("down")));
    backend.script(kSearchGet, kSearchCustomPath, Reply::detail(500, QStringLiteral("boom")));
    const QList<OffFood> foods = search(QStringLiteral("yogurt"));
    EXPECT_EQ(searchedNames(foods), (QStringList{QStringLiteral("Yogurt intero"), QStringLiteral("Yogurt greco 0%")}));
    // An answered 503 is not asked again, unlike a lost GET, which is repeated after a pause.
    EXPECT_EQ(backend.count(kSearchGet, kSearchPath), 1);
}

TEST_F(FoodSearchTest, OfflineTheLastCustomMealsAndTheStaplesStillAnswer) {
    ASSERT_EQ(search(QStringLiteral("pasta")).first().name, QStringLiteral("Pasta al pomodoro della nonna"));
    // A minute later, with no line to the backend: the custom meals last
    // loaded and the staples, and the next search tries to load again.
    clock.advance(food_search::kCustomMealCacheMs + 1000);
    // The cache has expired by now, so the search has to try a load. With a fresh cache the
    // dropped reply for the custom meals would never be met.
    backend.script(QStringLiteral("*"), kSearchCustomPath, Reply::dropped());
    backend.script(QStringLiteral("*"), kSearchPath, Reply::dropped());
    // (A lost GET is asked once more after a pause on the program clock.)
    const auto searchOffline = [&] {
        // The search is started without waiting for it, because the repeat of a lost GET comes
        // only as the clock moves; the clock is then advanced until the search ends. A search
        // without a value counts as an empty list.
        testsupport::Pending<QList<OffFood>> found;
        testsupport::start(food_search::searchFoods(QStringLiteral("pasta"), service()), found);
        EXPECT_TRUE(testsupport::waitUntilAdvancing(clock, [&] { return found.done; }));
        return found.value.value_or(QList<OffFood>());
    };
    EXPECT_EQ(searchedNames(searchOffline()),
              (QStringList{"Pasta al pomodoro della nonna", "Pasta di semola (cruda)", "Pasta integrale (cruda)"}));
    // Taken after the first offline search, so only the second can raise it. The check asks for
    // more, not for exactly one more, as a lost GET is itself repeated.
    const int loads = backend.count(kSearchGet, kSearchCustomPath);
    searchOffline();
    EXPECT_GT(backend.count(kSearchGet, kSearchCustomPath), loads) << "a failed load keeps no time: the next search asks again";
}

TEST_F(FoodSearchTest, AnotherClientNeverSeesTheseMeals) {
    ASSERT_EQ(search(QStringLiteral("bowl")).first().name, QStringLiteral("Bowl proteica post allenamento"));
    fake::GymAccount marta;
    marta.userId = QStringLiteral("5c1e7a90-3b2d-4f6a-9e81-7d2c4b6a8f13");
    marta.username = QStringLiteral("marta.conti");
    marta.password = QStringLiteral("demo1234");
    marta.role = QStringLiteral("client");
    marta.firstName = QStringLiteral("Marta");
    marta.lastName = QStringLiteral("Conti");
    marta.gymIds = {QStringLiteral("g1")};
    backend.gym().addAccount(marta);
    testsupport::run(session->container().notifier(authProvider).logout());
    ASSERT_TRUE(session->signIn(QStringLiteral("marta.conti")));
    // The test does not advance the clock, so a new load after this sign-in comes from the change
    // of account and not from the age of the cache.
    const int loads = backend.count(kSearchGet, kSearchCustomPath);
    for (const OffFood& f : search(QStringLiteral("bowl"))) EXPECT_NE(f.brand, QStringLiteral("I miei pasti")) << f.name.toStdString();
    EXPECT_EQ(backend.count(kSearchGet, kSearchCustomPath), loads + 1) << "her own meals are asked for";
}

TEST_F(FoodSearchTest, CustomMealsAreCachedForAMinuteAndDroppedAfterAChange) {
    // Two different queries cost one load: the cache holds the client's meals, not the results of
    // a query.
    search(QStringLiteral("bowl"));
    search(QStringLiteral("pasta"));
    EXPECT_EQ(backend.count(kSearchGet, kSearchCustomPath), 1);
    EXPECT_TRUE(food_search::customMealCacheFilled());

    // At 59 s the first load still serves; 2 s more make 61 s and bring a second one. The search
    // at 59 s does not renew the time, or the meals would count as only 2 s old at the last
    // search.
    clock.advance(food_search::kCustomMealCacheMs - 1000);
    search(QStringLiteral("bowl"));
    EXPECT_EQ(backend.count(kSearchGet, kSearchCustomPath), 1);
    clock.advance(2000);
    search(QStringLiteral("bowl"));
    EXPECT_EQ(backend.count(kSearchGet, kSearchCustomPath), 2);

    // A meal created elsewhere shows only once the cache is emptied.
    testsupport::run(service().createCustomMeal(500, 60, QString(), 15, QStringLiteral("Bowl di quinoa"), 20, std::nullopt));
    // The service call alone does not empty the cache, so the new meal is on the backend but not
    // yet in the results.
    EXPECT_EQ(searchedNames(search(QStringLiteral("bowl"))).count(QStringLiteral("Bowl di quinoa")), 0);
    food_search::clearCustomMealCache();
    EXPECT_EQ(search(QStringLiteral("bowl")).first().name, QStringLiteral("Bowl di quinoa"));
}

TEST_F(FoodSearchTest, SigningOutDropsTheCachedMeals) {
    EXPECT_EQ(search(QStringLiteral("bowl")).first().name, QStringLiteral("Bowl proteica post allenamento"));
    // Without a filled cache before the logout, the last check would pass even if signing out
    // dropped nothing.
    ASSERT_TRUE(food_search::customMealCacheFilled());
    testsupport::run(session->container().notifier(authProvider).logout());
    EXPECT_FALSE(food_search::customMealCacheFilled());
}

}  // namespace
