// bench: movara-facility-hours-bench
// The owner's turns of a day cut from weekly hours a backend got wrong, as
// the place page asks for them: a start of "35791395:00" (refused at once)
// and forty rows of 00:00-24:00 in one-minute turns (held at a turn a
// minute, 1,440 turns). Target: well under a 16 ms frame.

#include "screens/owner/spaces/facility_places.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

void BM_SpacesHostileHoursCut(benchmark::State& state) {
    const QJsonArray refused{QJsonObject{{"day_of_week", 0}, {"start_time", "35791395:00"}, {"end_time", "35791396:00"}}};
    QJsonArray fullDays;
    for (int i = 0; i < 40; ++i) fullDays.append(QJsonObject{{"day_of_week", 0}, {"start_time", "00:00"}, {"end_time", "24:00"}});
    bool wasRefused = false;
    qsizetype turns = 0;
    for (auto _ : state) {
        const std::optional<QList<QJsonObject>> none = facility_places::ownerSlots(refused, 0, 60);
        const std::optional<QList<QJsonObject>> held = facility_places::ownerSlots(fullDays, 0, 1);
        wasRefused = !none.has_value();
        turns = held ? held->size() : 0;
        benchmark::DoNotOptimize(turns);
    }
    state.counters["refused"] = wasRefused ? 1 : 0;
    state.counters["turns held"] = double(turns);
}
BENCHMARK(BM_SpacesHostileHoursCut)->Unit(benchmark::kMillisecond);

}  // namespace
