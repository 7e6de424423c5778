// The trainer library's forms on large inputs: reading an Evolution Fit
// export close to the size limit, refusing a hostile one, and filtering the
// workout picker over a library of 2,000 workouts on a keystroke.

#include "utils/evolution_xml.h"
#include "widgets/library/library_form_fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

QByteArray bigExport(int cards) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EvolutionFit versione=\"7.4\"><Schede>";
    for (int c = 0; c < cards; ++c) {
        xml += "<Scheda codice=\"SCH-" + QByteArray::number(c) + "\" nome=\"IPERTROFIA " + QByteArray::number(c) +
               "\" obiettivo=\"Ipertrofia\" livello=\"Intermedio\" settimane=\"8\">";
        for (int s = 0; s < 3; ++s) {
            xml += "<Seduta nome=\"Seduta " + QByteArray::number(s) + "\" durata=\"60\">";
            for (int e = 0; e < 6; ++e)
                xml += "<Esercizio ordine=\"" + QByteArray::number(e) +
                       "\" nome=\"Panca piana bilanciere\" serie=\"4\" ripetizioni=\"8-10\" recupero=\"90\" note=\"Fermo al petto\"/>";
            xml += "</Seduta>";
        }
        xml += "</Scheda>";
    }
    return xml + "</Schede></EvolutionFit>";
}

void BM_ReadEvolutionExport(benchmark::State& state) {
    const QByteArray xml = bigExport(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(readEvolutionExport(xml).cards.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
    state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_ReadEvolutionExport)->Arg(100)->Arg(2500)->Unit(benchmark::kMillisecond);

void BM_RefuseEntityBomb(benchmark::State& state) {
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE EvolutionFit [<!ENTITY a \"aaaaaaaaaa\">";
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY e" + QByteArray::number(i) + " \"";
        const QByteArray ref = i == 1 ? QByteArray("&a;") : QByteArray("&e" + QByteArray::number(i - 1) + ";");
        for (int k = 0; k < 10; ++k) bomb += ref;
        bomb += "\">";
    }
    bomb += "]><EvolutionFit><Schede><Scheda nome=\"&e9;\"/></Schede></EvolutionFit>";
    for (auto _ : state) benchmark::DoNotOptimize(readEvolutionExport(bomb).error);
}
BENCHMARK(BM_RefuseEntityBomb)->Unit(benchmark::kMicrosecond);

void BM_PickerFilter(benchmark::State& state) {
    QList<QJsonObject> workouts;
    for (int i = 0; i < 2000; ++i)
        workouts.append(QJsonObject{{"id", QStringLiteral("tw-%1").arg(i)},
                                    {"title", QStringLiteral("Workout %1 – Forza gambe livello %2").arg(i).arg(i % 3)},
                                    {"exercises", QJsonArray{}}});
    for (auto _ : state) benchmark::DoNotOptimize(workoutsMatching(workouts, QStringLiteral("GAMBE LIVELLO 2")).size());
}
BENCHMARK(BM_PickerFilter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
