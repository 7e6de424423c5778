// bench: movara-rows-accessible-bench
// A screen reader walking the desk's register of a large gym (5,000
// members): the list's accessible interface asked for every row (child(i))
// and for the place of each row it gave (indexOfChild), as a reader that
// reads the whole list does. Once with the rows' interfaces already made (a
// second walk), once right after a search changed the rows (every row's
// interface made again).

#include "models/desk_register.h"
#include "widgets/desk/desk_client_table.h"

#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QListView>

namespace {

QList<QJsonObject> accessibleBenchMembers() {
    static const char* const first[] = {"Giulia", "Matteo", "Sara", "Davide", "Chiara", "Federico", "Elena", "Simone",
                                        "Martina", "Lorenzo", "Alice", "Riccardo", "Valentina", "Tommaso", "Beatrice", "Andrea"};
    static const char* const last[] = {"Rossi", "Colombo", "Esposito", "Russo", "Gallo", "Conti", "Marino", "Greco",
                                       "Bruno", "Fontana", "Caruso", "Moretti", "Barbieri", "Lombardi", "Giordano", "Rinaldi"};
    QList<QJsonObject> out;
    for (int i = 0; i < 5000; ++i) {
        const QString name = QStringLiteral("%1 %2").arg(QLatin1String(first[i % 16]), QLatin1String(last[(i / 16) % 16]));
        QJsonObject m;
        m.insert(QStringLiteral("id"), QStringLiteral("m-%1").arg(i));
        m.insert(QStringLiteral("name"), name);
        m.insert(QStringLiteral("email"), QStringLiteral("socio%1@example.com").arg(i));
        m.insert(QStringLiteral("checked_in_today"), i % 7 == 0);
        m.insert(QStringLiteral("subscription_status"), QStringLiteral("active"));
        out.append(m);
    }
    return out;
}

// Every row asked for, and the place of the row given: the sum of the places
// (n(n-1)/2 when each row is where it was asked for).
qint64 walkEveryRow(QAccessibleInterface* list) {
    qint64 places = 0;
    const int count = list->childCount();
    for (int i = 0; i < count; ++i) places += list->indexOfChild(list->child(i));
    return places;
}

void BM_RegisterAccessibleWalk(benchmark::State& state) {
    DeskClientTable table(nullptr);
    table.resize(1000, 760);
    table.show();
    table.setRows(desk_register::rowsOf(accessibleBenchMembers()));
    table.setFilter(std::nullopt, QString());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(table.view());
    const qint64 expected = qint64(list->childCount()) * (list->childCount() - 1) / 2;
    walkEveryRow(list);
    for (auto _ : state) {
        const qint64 places = walkEveryRow(list);
        if (places != expected) state.SkipWithError("a row was not where it was asked for");
        benchmark::DoNotOptimize(places);
    }
    state.counters["rows"] = double(list->childCount());
}
BENCHMARK(BM_RegisterAccessibleWalk)->Unit(benchmark::kMillisecond);

void BM_RegisterAccessibleWalkAfterSearch(benchmark::State& state) {
    DeskClientTable table(nullptr);
    table.resize(1000, 760);
    table.show();
    table.setRows(desk_register::rowsOf(accessibleBenchMembers()));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(table.view());
    const QStringList typed{QString(), QStringLiteral("r")};
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table.setFilter(std::nullopt, typed[i++ % typed.size()]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(walkEveryRow(list));
    }
    state.counters["rows"] = double(list->childCount());
}
BENCHMARK(BM_RegisterAccessibleWalkAfterSearch)->Unit(benchmark::kMillisecond);

}  // namespace
