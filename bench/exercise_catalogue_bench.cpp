// The exercise catalogue column with 3,000 exercises: indexing a new list,
// one keystroke of the search (with and without a muscle filter), the list
// model's reset after it, and the video picker's ranking by match score.
// The client builder's typo-tolerant search over the same catalogue: its
// index (built once per load) and one query of each kind.

#include "models/exercise_catalogue.h"
#include "models/exercise_search.h"
#include "utils/exercise_media.h"
#include "widgets/builder/exercise_catalogue_list.h"
#include "widgets/library/catalog_video_picker.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

QList<QJsonObject> catalogue3000() {
    static const char* moves[] = {"Panca piana", "Panca inclinata", "Croci", "Lat machine", "Rematore", "Trazioni",
                                  "Squat", "Affondi", "Leg press", "Stacco rumeno", "Curl", "French press",
                                  "Alzate laterali", "Lento avanti", "Crunch", "Plank", "Calf raise", "Hip thrust"};
    static const char* ways[] = {"con bilanciere", "con manubri", "ai cavi", "alla macchina", "unilaterale",
                                 "presa stretta", "presa larga", "su panca", "in piedi", "seduto"};
    static const char* muscles[] = {"Petto", "chest", "Schiena", "dorso", "Gambe", "quadricipiti", "Glutei", "Bicipiti",
                                    "Tricipiti", "Spalle", "Addominali", "Polpacci", "yoga", "pilates", "", "mobilità"};
    QList<QJsonObject> out;
    out.reserve(3000);
    for (int i = 0; i < 3000; ++i) {
        QJsonObject e{{"id", QStringLiteral("ex-%1").arg(i)},
                      {"name", QStringLiteral("%1 %2 %3").arg(moves[i % 18], ways[(i / 18) % 10]).arg(i / 180 + 1)},
                      {"muscle_group", muscles[(i * 7) % 16]},
                      {"type", i % 5 == 0 ? "cardio" : "Compound"}};
        if (i % 3 == 0) e.insert("video_url", QStringLiteral("/storage/v1/object/public/videos/%1.mp4").arg(i));
        out.append(e);
    }
    return out;
}

void BM_CatalogueIndex(benchmark::State& state) {
    const QList<QJsonObject> list = catalogue3000();
    for (auto _ : state) benchmark::DoNotOptimize(ExerciseCatalogue(list));
}
BENCHMARK(BM_CatalogueIndex)->Unit(benchmark::kMillisecond);

// Typing "panca in" one key at a time: each iteration is one keystroke.
void BM_SearchKeystroke(benchmark::State& state) {
    const ExerciseCatalogue c(catalogue3000());
    const QString typed = QStringLiteral("panca in");
    const QString filter = state.range(0) ? QStringLiteral("petto") : QString();
    int k = 0;
    for (auto _ : state) {
        const QString search = typed.left(k % typed.size() + 1);
        benchmark::DoNotOptimize(c.shown(search, filter));
        ++k;
    }
}
BENCHMARK(BM_SearchKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The keystroke as the column does it: the model's filter and reset.
void BM_ModelFilterKeystroke(benchmark::State& state) {
    ExerciseCatalogueModel model;
    model.setCatalogue(catalogue3000());
    const QString typed = QStringLiteral("curl con");
    int k = 0;
    for (auto _ : state) {
        model.setFilter(typed.left(k % typed.size() + 1), QString());
        benchmark::DoNotOptimize(model.rowCount());
        ++k;
    }
}
BENCHMARK(BM_ModelFilterKeystroke)->Unit(benchmark::kMicrosecond);

void BM_PickerRanking(benchmark::State& state) {
    const QList<QJsonObject> list = catalogue3000();
    for (auto _ : state) benchmark::DoNotOptimize(catalog_picker::ranked(list, QStringLiteral("Panca piana con manubri"), QString()));
}
BENCHMARK(BM_PickerRanking)->Unit(benchmark::kMillisecond);

void BM_PickerFilterKeystroke(benchmark::State& state) {
    const QList<QJsonObject> ranked = catalog_picker::ranked(catalogue3000(), QStringLiteral("Squat"), QString());
    for (auto _ : state) benchmark::DoNotOptimize(catalog_picker::filtered(ranked, QStringLiteral("squ"), QString(), QString()));
}
BENCHMARK(BM_PickerFilterKeystroke)->Unit(benchmark::kMicrosecond);

void BM_ClientSearchIndex(benchmark::State& state) {
    const QList<QJsonObject> list = catalogue3000();
    for (auto _ : state) benchmark::DoNotOptimize(ExerciseSearchIndex(list));
}
BENCHMARK(BM_ClientSearchIndex)->Unit(benchmark::kMillisecond);

// One query over the 3,000 exercises: 0 a prefix, 1 two words, 2 two typos
// (near matches for every word), 3 a token found nowhere, 4 a typo with
// the muscle and type filters, 5 typing "panca inclinata" key by key.
void BM_ClientSearchQuery(benchmark::State& state) {
    const ExerciseSearchIndex index(catalogue3000());
    const QString typed = QStringLiteral("panca inclinata");
    int k = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(index.search(QStringLiteral("panca"))); break;
        case 1: benchmark::DoNotOptimize(index.search(QStringLiteral("curl manubri"))); break;
        case 2: benchmark::DoNotOptimize(index.search(QStringLiteral("pamca inclinatta"))); break;
        case 3: benchmark::DoNotOptimize(index.search(QStringLiteral("xyzzy"))); break;
        case 4:
            benchmark::DoNotOptimize(index.search(QStringLiteral("sqaut"), QStringLiteral("gambe"), QStringLiteral("Compound")));
            break;
        default: benchmark::DoNotOptimize(index.search(typed.left(k % typed.size() + 1))); break;
        }
        ++k;
    }
}
BENCHMARK(BM_ClientSearchQuery)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
