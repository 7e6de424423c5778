// bench: movara-access-windows-bench
// The plan cards' access hours: formatAccessWindows over the plans of a large
// gym (1,000 plans, one to three windows each, some unreadable entries).

#include "utils/access_windows.h"

#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

// Builds the same plans on every run, so results can be compared. Every plan has the first window
// and the index adds others: plan 1 has one, plan 2 two, and plan 30 all four.
QList<QJsonValue> samplePlans(int count) {
    QList<QJsonValue> plans;
    plans.reserve(count);
    for (int i = 0; i < count; ++i) {
        QJsonArray windows;
        windows.append(QJsonObject{{"days", QJsonArray{0, 1, 2, 3, 4}}, {"start", "07:00"}, {"end", "13:00"}});
        // Days out of order and repeated, then below a fractional and an out-of-range day, then a
        // window without an end.
        if (i % 2 == 0)
            windows.append(QJsonObject{{"days", QJsonArray{6, 5, 5}}, {"start", "09:00"}, {"end", "12:30"}});
        if (i % 3 == 0)
            windows.append(QJsonObject{{"days", QJsonArray{0, 2, 4.5, 7}}, {"start", "20:00"}, {"end", "23:00"}});
        if (i % 10 == 0)
            windows.append(QJsonObject{{"days", QJsonArray{1}}, {"start", "08:00"}});
        plans.append(windows);
    }
    return plans;
}

void BM_FormatAccessWindows1000Plans(benchmark::State& state) {
    // Built before the loop, so only the formatting is timed.
    const QList<QJsonValue> plans = samplePlans(1000);
    qsizetype chars = 0;
    for (auto _ : state) {
        for (const QJsonValue& plan : plans)
            chars += formatAccessWindows(plan).size();
        // Using the summed lengths keeps the compiler from dropping the calls.
        benchmark::DoNotOptimize(chars);
    }
    // Counts plans, so the reported rate is plans per second.
    state.SetItemsProcessed(state.iterations() * plans.size());
}
BENCHMARK(BM_FormatAccessWindows1000Plans)->Unit(benchmark::kMillisecond);

}  // namespace
