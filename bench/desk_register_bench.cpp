// bench: movara-desk-bench
// The desk's register of clients at a large gym: 5,000 members. One search
// keystroke (filtering the rows, the model reset, the layout of the list and
// the repaint of the visible lines at 1440x900) and one step of a column
// drag (the new weights, the header and the visible lines repainted).

#include "models/desk_register.h"
#include "widgets/desk/desk_client_table.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QListView>

namespace {

// The data depends on the index alone, so each run measures the same 5,000 members. There are 16 x
// 16 = 256 distinct full names, which repeat from member 256 on; the index inside id, username and
// email keeps those unique.
QList<QJsonObject> deskBenchMembers() {
    static const char* const first[] = {"Giulia", "Matteo", "Sara", "Davide", "Chiara", "Federico", "Elena", "Simone",
                                        "Martina", "Lorenzo", "Alice", "Riccardo", "Valentina", "Tommaso", "Beatrice", "Andrea"};
    static const char* const last[] = {"Rossi", "Colombo", "Esposito", "Russo", "Gallo", "Conti", "Marino", "Greco",
                                       "Bruno", "Fontana", "Caruso", "Moretti", "Barbieri", "Lombardi", "Giordano", "Rinaldi"};
    // The moduli 7 and 6 below are the lengths of these two arrays and must change with them. A
    // nullptr entry means the member has no such key at all, and "active" is listed twice to give
    // it two members in seven.
    static const char* const statuses[] = {"active", "active", "trialing", "manual", "past_due", "expired", nullptr};
    static const char* const certs[] = {"valid", "valid", "expiring", "expired", "pending", nullptr};
    QList<QJsonObject> out;
    for (int i = 0; i < 5000; ++i) {
        // Member 17 takes first[1] and last[1]: "Matteo Colombo", username "matteo.colombo17".
        const QString name = QStringLiteral("%1 %2").arg(QLatin1String(first[i % 16]), QLatin1String(last[(i / 16) % 16]));
        const QString handle = name.toLower().replace(QLatin1Char(' '), QLatin1Char('.'));
        QJsonObject m;
        m.insert(QStringLiteral("id"), QStringLiteral("m-%1").arg(i));
        m.insert(QStringLiteral("name"), name);
        m.insert(QStringLiteral("username"), QString(handle + QString::number(i)));
        m.insert(QStringLiteral("email"), QString(handle + QStringLiteral("%1@example.com").arg(i)));
        m.insert(QStringLiteral("checked_in_today"), i % 7 == 0);
        if (statuses[i % 7]) m.insert("subscription_status", QLatin1String(statuses[i % 7]));
        if (certs[i % 6]) m.insert("cert_state", QLatin1String(certs[i % 6]));
        out.append(m);
    }
    return out;
}

void BM_DeskRegisterSearchKeystroke(benchmark::State& state) {
    DeskClientTable table(nullptr);
    table.resize(1000, 760);
    table.show();
    table.setRows(desk_register::rowsOf(deskBenchMembers()));
    QImage frame(table.view()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // The queries narrow, then "r" widens the list again before the cycle restarts. "rossi."
    // occurs in no generated name, username or email, since a digit follows the surname there, as
    // in "giulia.rossi0".
    const QStringList typed{QStringLiteral("ro"), QStringLiteral("ros"), QStringLiteral("ross"), QStringLiteral("rossi"),
                            QStringLiteral("rossi."), QStringLiteral("r")};
    int i = 0;
    for (auto _ : state) {
        table.setFilter(std::nullopt, typed[i++ % typed.size()]);
        // No event loop runs between iterations, so the layout is requested here to fall inside
        // the timed step.
        table.view()->doItemsLayout();
        frame.fill(Qt::transparent);
        table.view()->viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    // Reflects only the last query typed, so it varies with the iteration count: 13 iterations end
    // on "ro".
    state.counters["shown"] = double(table.shownCount());
}
BENCHMARK(BM_DeskRegisterSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_DeskRegisterColumnDragStep(benchmark::State& state) {
    DeskClientTable table(nullptr);
    table.resize(1000, 760);
    table.show();
    table.setRows(desk_register::rowsOf(deskBenchMembers()));
    table.setFilter(std::nullopt, QString());
    table.view()->doItemsLayout();
    // Sized to the whole table, not just the viewport, because a drag changes the header too.
    QImage frame(table.size(), QImage::Format_ARGB32_Premultiplied);
    double dx = 3;
    int steps = 0;
    for (auto _ : state) {
        // The direction flips when dragBorder returns false, and also after every 40th step, so
        // the border swings to and fro (at most 40 x 3 = 120 one way) however many iterations run.
        if (!table.dragBorder(1, dx)) dx = -dx;
        if (++steps % 40 == 0) dx = -dx;
        frame.fill(Qt::transparent);
        table.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_DeskRegisterColumnDragStep)->Unit(benchmark::kMillisecond);

}  // namespace
