// bench: movara-trainer-plans-bench
// The trainer's plans page on the UI thread: the "Palestra" tab built from a
// loaded overview of 30 offers and 20 packs with 0, 100 or 300 clients
// holding a pack, laid out in a 560 px column (argument: the client count);
// and 100 pack-client rows alone (the figure per 100 rows).
// Target: under 16 ms of UI-thread work for the tab with 300 clients.
//
//   movara-trainer-plans-bench --benchmark_counters_tabular=true

#include "core/provider_container.h"
#include "screens/trainer/trainer_plans_section.h"

#include <QApplication>
#include <QJsonArray>
#include <QLayout>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

QJsonObject benchOverview() {
    QJsonArray offers, packs;
    for (int i = 0; i < 30; ++i)
        offers.append(QJsonObject{{"title", QStringLiteral("Offerta %1").arg(i + 1)},
                                  {"discount_type", i % 2 ? "percent" : "amount"},
                                  {"discount_value", 5 + i % 7 + 0.5 * (i % 2)},
                                  {"coupon_code", QStringLiteral("PT%1").arg(i)},
                                  {"expires_at", "2026-06-30T23:59:59Z"},
                                  {"trainer_offering_id", i % 3 ? QJsonValue::Null : QJsonValue("off-1")}});
    for (int i = 0; i < 20; ++i)
        packs.append(QJsonObject{{"name", QStringLiteral("Pacchetto %1 sessioni").arg(5 + i)},
                                 {"sessions", 5 + i},
                                 {"price", 180 + 35 * i},
                                 {"validity_days", i % 4 ? 90 : 0},
                                 {"trainer_ids", i % 2 ? QJsonValue(QJsonArray{"t1"}) : QJsonValue::Null}});
    return {{"personal", QJsonObject{{"offerings", QJsonArray()}, {"stripe_connected", true}}},
            {"gym", QJsonObject{{"id", "g1"}, {"name", "Movara Fitness Milano"}, {"payment_mode", "online"}, {"commission_rate", 70},
                                {"offers", offers}, {"packs", packs}}},
            {"session_rate", 45},
            {"rate_set_by_gym", false}};
}

QList<QJsonObject> benchClients(int n) {
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{{"client_name", QStringLiteral("Cliente numero %1").arg(i + 1)},
                               {"name", QStringLiteral("Pacchetto %1 sessioni").arg(5 + i % 20)},
                               {"sessions_left", i % 10},
                               {"sessions_total", 10},
                               {"expires_at", "2026-09-30"},
                               {"status", "active"}});
    return out;
}

struct PlansPage {
    core::ProviderContainer container;
    QWidget host;
    TrainerPlansSection* section;
    PlansPage() {
        host.resize(560, 900);
        auto* column = new QVBoxLayout(&host);
        section = new TrainerPlansSection(container, [] {});
        column->addWidget(section);
        column->addStretch(1);
        host.show();
        QCoreApplication::processEvents();
    }
    // The replaced rows go now, outside the measured part.
    void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

void BM_GymTabBuild(benchmark::State& state) {
    PlansPage page;
    const QJsonObject overview = benchOverview();
    const QList<QJsonObject> clients = benchClients(int(state.range(0)));
    for (auto _ : state) {
        page.section->_apply(overview, clients);
        page.host.layout()->activate();
        state.PauseTiming();
        page.flush();
        state.ResumeTiming();
    }
    state.counters["clients"] = double(clients.size());
}
BENCHMARK(BM_GymTabBuild)->Arg(0)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_HundredPackClientRows(benchmark::State& state) {
    const QList<QJsonObject> clients = benchClients(100);
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    for (auto _ : state) {
        for (const QJsonObject& c : clients) column->addWidget(trainer_plans_views::packClientRow(c));
        column->activate();
        state.PauseTiming();
        while (QLayoutItem* item = column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HundredPackClientRows)->Unit(benchmark::kMillisecond);

}  // namespace
