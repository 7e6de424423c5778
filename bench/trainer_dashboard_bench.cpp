// bench: movara-trainer-dashboard-bench
// The trainer's client page at gym size: one search keystroke over 2,000
// clients (the filter, the list model's reset, the view's layout and one
// painted frame of the visible rows, 380 × 700 px), and one paint of the
// strength chart with three lines of 365 points (900 × 220 px).

#include "screens/trainer/trainer_client_list_view.h"
#include "utils/trainer_client_rules.h"
#include "widgets/progress/client_progress_charts.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>

namespace {

QList<TrainerClient> dashboardClients() {
    static const char* const first[] = {"Giulia", "Luca", "Sara", "Marco", "Chiara", "Matteo", "Elena", "Andrea", "Martina", "Davide",
                                        "Federica", "Simone", "Valentina", "Lorenzo", "Alessia", "Riccardo", "Beatrice", "Tommaso"};
    static const char* const last[] = {"Rossi", "Conti", "Moretti", "Galli", "Esposito", "Colombo", "Marino", "Greco", "Bruno",
                                       "Gallo", "Costa", "Fontana", "Caruso", "Mancini", "Lombardi", "Barbieri", "Rinaldi"};
    static const char* const statuses[] = {"active", "active", "active", "at_risk", "inactive"};
    QList<TrainerClient> out;
    for (int i = 0; i < 2000; ++i) {
        TrainerClient c;
        c.id = QStringLiteral("bc-%1").arg(i);
        c.name = QStringLiteral("%1 %2").arg(QLatin1String(first[i % 18]), QLatin1String(last[(i / 18) % 17]));
        c.status = QLatin1String(statuses[i % 5]);
        c.plan = i % 7 == 0 ? QStringLiteral("Nessuna scheda") : QStringLiteral("Ipertrofia %1 giorni").arg(3 + i % 3);
        c.planExpiry = QStringLiteral("2026-%1-15").arg(1 + i % 12, 2, 10, QLatin1Char('0'));
        c.viaLink = i % 6 == 0;
        c.isPrivate = i % 9 == 0;
        c.gymName = QStringLiteral("Movara Fitness Milano");
        out.append(c);
    }
    return out;
}

void BM_ClientSearchKeystroke(benchmark::State& state) {
    const QList<TrainerClient> clients = dashboardClients();
    TrainerClientListView view(false);
    view.resize(380, 700);
    view.show();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // The keystrokes of typing "marco" and deleting it again.
    const QStringList typed{"m", "ma", "mar", "marc", "marco", "marc", "mar", "ma", "m", ""};
    int k = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        const QString search = typed.at(k++ % typed.size());
        const QList<TrainerClient> rows = trainer_clients::filterClients(clients, search, QStringLiteral("all"));
        QList<trainer_clients::ClientEntry> entries;
        entries.reserve(rows.size());
        for (const TrainerClient& c : rows) entries.append({c, false});
        view.clientModel()->setEntries(std::move(entries));
        view.doItemsLayout();
        frame.fill(Qt::transparent);
        view.viewport()->render(&frame);
        shown = rows.size();
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["rows"] = double(shown);
}
BENCHMARK(BM_ClientSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_StrengthChartPaint(benchmark::State& state) {
    QList<ClientChartSeries> series;
    QStringList labels;
    const QDate start(2025, 1, 1);
    for (int d = 0; d < 365; ++d) labels << start.addDays(d).toString(QStringLiteral("MM-dd"));
    const QColor colors[] = {QColor::fromRgba(0xFFFF3700), QColor::fromRgba(0xFFFACC15), QColor::fromRgba(0xFF22C55E)};
    for (int s = 0; s < 3; ++s) {
        ClientChartSeries line{QStringLiteral("S%1").arg(s), colors[s], {}};
        for (int d = 0; d < 365; ++d)
            line.data << (d % 29 == 13 ? std::nullopt : std::optional<double>(50 + 10 * s + 8 * std::sin(d / 20.0 + s)));
        series << line;
    }
    QImage frame(900, 220, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        client_charts::paintStrengthChart(p, QSizeF(900, 220), series, labels);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_StrengthChartPaint)->Unit(benchmark::kMillisecond);

}  // namespace
