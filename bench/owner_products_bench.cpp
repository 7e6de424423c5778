// bench: movara-owner-products-bench
// The owner dashboard's products zone at a big gym's size: 60 plans, 80
// offers, 40 PT packs and 20 desk requests. What a rebuild costs the UI
// thread (the zone built and laid out, side by side at 1440 px and stacked
// at a narrow width), and what opening each editor costs (the sheet built
// and laid out on an existing plan or offer), and what a sheet opened over
// the zone costs. Everything is built and drawn
// with the program's style, palette and font.

#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "screens/owner/products/owner_products_zone.h"

#include "config/app_theme.h"
#include "config/client_colors.h"
#include "core/provider_container.h"
#include "models/user.h"
#include "providers/gym_providers.h"
#include "widgets/overlay_route.h"

#include "bench_profile.h"
#include "sheet_cover.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QLayout>
#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

OwnerDashboardBundle productsBundle() {
    OwnerDashboardBundle b;
    b.defaultIvaRate = 22;
    const int months[] = {1, 2, 3, 4, 6, 12};
    for (int i = 0; i < 60; ++i) {
        QJsonObject plan{{"id", QStringLiteral("pl-%1").arg(i)},
                         {"name", QStringLiteral("Piano %1 con un nome lungo abbastanza da andare a capo").arg(i)},
                         {"duration_months", months[i % 6]},
                         {"price", 29.9 + i},
                         {"annual_price", 399.0 + i},
                         {"installment_count", i % 2 ? 4 : 1},
                         {"is_active", i % 7 != 0},
                         {"active_subscriptions", i % 13},
                         {"iva_rate_percent", i % 3 == 0 ? QJsonValue(10) : QJsonValue(QJsonValue::Null)},
                         {"gym_ids", QJsonArray{"g1", "g2"}},
                         {"gym_names", i % 4 == 0 ? QJsonArray{"Milano", "Torino"} : QJsonArray{"Milano"}},
                         {"all_gyms", i % 8 == 0}};
        if (i % 5 == 0)
            plan.insert("access_windows", QJsonArray{QJsonObject{{"days", QJsonArray{0, 1, 2, 3, 4}}, {"start", "06:30"}, {"end", "13:00"}},
                                                     QJsonObject{{"days", QJsonArray{5, 6}}, {"start", "22:00"}, {"end", "02:00"}}});
        b.plans.append(plan);
    }
    const char* statuses[] = {"active", "scheduled", "paused", "expired", "ended", nullptr};
    for (int i = 0; i < 80; ++i) {
        QJsonObject offer{{"id", QStringLiteral("of-%1").arg(i)},
                          {"title", QStringLiteral("Offerta %1 per i nuovi iscritti di primavera").arg(i)},
                          {"discount_type", i % 2 ? "fixed" : "percent"},
                          {"discount_value", 5 + i % 30},
                          {"is_active", i % 3 != 0},
                          {"plan_id", QStringLiteral("pl-%1").arg(i % 60)},
                          {"offer_target", i % 3 == 0 ? "mixed" : "plan"},
                          {"trainers", QJsonArray{QJsonObject{{"trainer_id", "t-1"}, {"trainer_offering_id", QJsonValue::Null}}}},
                          {"coupon_code", QStringLiteral("CODE%1").arg(i)},
                          {"expires_at", "2027-06-30T23:59:59"},
                          {"gym_names", i % 5 == 0 ? QJsonArray{"Milano", "Torino"} : QJsonArray{"Milano"}}};
        if (statuses[i % 6]) offer.insert("status", QString::fromLatin1(statuses[i % 6]));
        b.offers.append(offer);
    }
    for (int i = 0; i < 8; ++i)
        b.trainers.append(QJsonObject{{"id", QStringLiteral("t-%1").arg(i)}, {"username", QStringLiteral("trainer.%1").arg(i)}, {"role", "trainer"}});
    return b;
}

// The program's look, as the zone is built and drawn there (once, before the
// first build); MOVARA_LOOK=light takes the light look, as the program does.
bool programLook() {
    static const bool applied = [] {
        if (qEnvironmentVariable("MOVARA_LOOK") == QLatin1String("light")) ClientColors::setLight(true);
        AppTheme::apply(*qApp);
        return true;
    }();
    return applied;
}

class BenchDashboard : public OwnerDashboardContext {
public:
    BenchDashboard()
        : m_themed(programLook()),
          m_container({core::override(ownerGymsProvider, QList<GymInfo>{GymInfo{QStringLiteral("g1"), QStringLiteral("Milano"), {}},
                                                                         GymInfo{QStringLiteral("g2"), QStringLiteral("Torino"), {}}})}),
          m_bundle(productsBundle()) {
        m_page.resize(1440, 900);
        products::ProductsZoneState& s = products::state(*this);
        for (int i = 0; i < 40; ++i)
            s.ptPacks.append(QJsonObject{{"id", QStringLiteral("pk-%1").arg(i)},
                                         {"name", QStringLiteral("Pacchetto %1 sessioni").arg(5 + i)},
                                         {"sessions", 5 + i},
                                         {"price", 150.0 + 10 * i},
                                         {"validity_days", i % 2 ? QJsonValue(90) : QJsonValue(QJsonValue::Null)},
                                         {"trainer_ids", QJsonArray{"t-1", "t-2"}},
                                         {"is_active", i % 6 != 0},
                                         {"sold_count", i % 9}});
        for (int i = 0; i < 20; ++i)
            s.ptPackRequests.append(QJsonObject{{"id", QStringLiteral("rq-%1").arg(i)},
                                                {"client_name", QStringLiteral("Cliente %1").arg(i)},
                                                {"name", "Pacchetto 10 sessioni"},
                                                {"sessions_total", 10},
                                                {"price_paid", 350}});
    }
    core::ProviderContainer& container() const override { return m_container; }
    QWidget* page() override { return &m_page; }
    const OwnerDashboardBundle& bundle() const override { return m_bundle; }
    bool isDesktop() const override { return m_page.width() > 1024; }
    QCoro::Task<void> _loadAll(bool) override { co_return; }
    std::optional<QString> _currentGymId() const override { return QStringLiteral("g1"); }
    OwnerZoneState& zoneState(OwnerZone) override { return m_zone; }
    void toggleZone(OwnerZone) override {}
    void coachCreatePressed(OwnerZone) override {}
    QVariantMap& zoneData() override { return m_data; }
    void refreshLayout() override {}
    void setWidth(int w) { m_page.resize(w, 900); }

private:
    bool m_themed;
    mutable core::ProviderContainer m_container;
    OwnerDashboardBundle m_bundle;
    QWidget m_page;
    OwnerZoneState m_zone;
    QVariantMap m_data;
};

void layOut(QWidget* w, int width) {
    w->resize(width, 10);
    if (QLayout* l = w->layout()) l->activate();
    w->resize(width, w->sizeHint().height());
    if (QLayout* l = w->layout()) l->activate();
}

void zoneRebuild(benchmark::State& state, int pageWidth, int zoneWidth) {
    BenchDashboard dash;
    dash.setWidth(pageWidth);
    bool first = true;
    for (auto _ : state) {
        bench_profile::Section section(!first);
        first = false;
        QWidget* zone = products::_buildProductsZone(dash);
        zone->setParent(dash.page());
        layOut(zone, zoneWidth);
        section.end();
        delete zone;
    }
    state.counters["plans"] = double(dash.bundle().plans.size());
    state.counters["offers"] = double(dash.bundle().offers.size());
}

void BM_ProductsZoneRebuildWide(benchmark::State& state) { zoneRebuild(state, 1440, 1100); }
BENCHMARK(BM_ProductsZoneRebuildWide)->Unit(benchmark::kMillisecond);

void BM_ProductsZoneRebuildStacked(benchmark::State& state) { zoneRebuild(state, 560, 520); }
BENCHMARK(BM_ProductsZoneRebuildStacked)->Unit(benchmark::kMillisecond);

// The rebuilt zone painted once (only the cards in sight are drawn);
// MOVARA_BENCH_FRAME=x.png keeps the last frame.
void BM_ProductsZonePaint(benchmark::State& state) {
    BenchDashboard dash;
    QWidget* zone = products::_buildProductsZone(dash);
    zone->setParent(dash.page());
    layOut(zone, 1100);
    QPixmap target(zone->size());
    for (auto _ : state) {
        zone->render(&target);
        benchmark::DoNotOptimize(target);
    }
    if (const QString frame = qEnvironmentVariable("MOVARA_BENCH_FRAME"); !frame.isEmpty()) target.save(frame);
    delete zone;
}
BENCHMARK(BM_ProductsZonePaint)->Unit(benchmark::kMillisecond);

// What one frame draws of the built zone: the part a 900 px high window
// shows of it, at its top (0) and from its middle (1), as the dashboard's
// scroll area exposes it. Qt hands large fills to its own pooled threads and
// waits for them: on one core the wall time is the whole cost of the frame.
void BM_ProductsZoneFramePaint(benchmark::State& state) {
    BenchDashboard dash;
    QWidget* zone = products::_buildProductsZone(dash);
    zone->setParent(dash.page());
    layOut(zone, 1100);
    const int top = state.range(0) ? zone->height() / 2 : 0;
    QPixmap target(1100, 900);
    for (auto _ : state) {
        zone->render(&target, QPoint(), QRegion(0, top, 1100, 900));
        benchmark::DoNotOptimize(target);
    }
    state.counters["zone_height"] = zone->height();
    if (const QString frame = qEnvironmentVariable("MOVARA_BENCH_FRAME"); !frame.isEmpty())
        target.save(QString(frame).replace(QStringLiteral(".png"), QStringLiteral("-frame%1.png").arg(state.range(0))));
    delete zone;
}
BENCHMARK(BM_ProductsZoneFramePaint)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

// A sheet opened and closed over the built zone on its shown page (sheet_cover.h).
void BM_ProductsZoneSheet(benchmark::State& state) {
    BenchDashboard dash;
    QWidget* zone = products::_buildProductsZone(dash);
    zone->setParent(dash.page());
    layOut(zone, 1100);
    dash.page()->show();
    QCoreApplication::sendPostedEvents();
    sheet_cover::openAndClose(state, dash.page());
    delete zone;
}
BENCHMARK(BM_ProductsZoneSheet)->ArgsProduct({{1, 0}, {0, 1}})->ArgNames({"dims", "closing"})->Unit(benchmark::kMillisecond);

void editorOpen(benchmark::State& state, bool offer) {
    BenchDashboard dash;
    bool first = true;
    for (auto _ : state) {
        bench_profile::Section section(!first);
        first = false;
        const DialogRoute<bool> route;
        QWidget* sheet = offer ? products::_buildOfferSheet(dash, QStringLiteral("of-3"), route)
                               : products::_buildPlanSheet(dash, QStringLiteral("pl-5"), route);
        sheet->setParent(dash.page());
        layOut(sheet, 560);
        section.end();
        delete sheet;
    }
}

void BM_PlanEditorOpen(benchmark::State& state) { editorOpen(state, false); }
BENCHMARK(BM_PlanEditorOpen)->Unit(benchmark::kMillisecond);

void BM_OfferEditorOpen(benchmark::State& state) { editorOpen(state, true); }
BENCHMARK(BM_OfferEditorOpen)->Unit(benchmark::kMillisecond);

}  // namespace
