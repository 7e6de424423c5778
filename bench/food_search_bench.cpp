// The meal sheets' local work on the UI thread: one keystroke of the food
// search over the staples plus 500 custom meals (what runs before any
// network; target under 2 ms, well inside a frame), and the recipe
// suggestions with all nine diet filters on (target under 1 ms).

#include "models/diet_recipes.h"
#include "providers/food_search.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

// 500 custom meals with believable names, about a third holding "pollo".
QList<food_search::OffFood> customMeals() {
    static const char* const dishes[] = {"Bowl di pollo e riso", "Insalata di farro", "Pasta al pesto", "Frittata di zucchine",
                                         "Pollo al curry", "Vellutata di zucca", "Toast integrale", "Riso e piselli",
                                         "Poke di salmone", "Spiedini di pollo"};
    QList<food_search::OffFood> out;
    out.reserve(500);
    for (int i = 0; i < 500; ++i) {
        const QJsonObject meal{{"name", QStringLiteral("%1 n. %2").arg(QString::fromUtf8(dishes[i % 10])).arg(i)},
                               {"calories", 300 + i % 400},
                               {"protein", 20 + i % 30},
                               {"carbs", 30 + i % 50},
                               {"fat", 8 + i % 20},
                               {"serving_grams", 200 + i % 250}};
        out.append(food_search::customMealToFood(meal));
    }
    return out;
}

void BM_SearchKeystrokeLocal(benchmark::State& state) {
    const QList<food_search::OffFood> customs = customMeals();
    (void)food_search::stapleFoodsLibrary();  // built once, before the first keystroke
    const QStringList queries{QStringLiteral("p"), QStringLiteral("po"), QStringLiteral("pol"), QStringLiteral("poll"),
                              QStringLiteral("pollo")};
    qsizetype found = 0;
    int i = 0;
    for (auto _ : state) {
        const QString q = queries.at(i++ % queries.size()).trimmed().toLower();
        QList<food_search::OffFood> local = food_search::localMatches(q, customs);
        if (local.size() > food_search::kLimit) local.resize(food_search::kLimit);
        found += local.size();
        benchmark::DoNotOptimize(local);
    }
    state.SetLabel("115 staples + 500 custom meals, target < 2 ms");
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_SearchKeystrokeLocal)->Unit(benchmark::kMicrosecond);

void BM_RecipesWithEveryFilter(benchmark::State& state) {
    QStringList all;
    for (const diet_recipes::DietFilter& f : diet_recipes::dietFilters()) all << f.label;
    (void)diet_recipes::recipes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(diet_recipes::filteredRecipes(QStringLiteral("avena"), true, all));
        benchmark::DoNotOptimize(diet_recipes::filteredRecipes(QString(), true, all));
    }
    state.SetLabel("52 recipes, nine filters, target < 1 ms");
}
BENCHMARK(BM_RecipesWithEveryFilter)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
