// bench: movara-owner-team-bench
// The owner dashboard's Team zone at a big chain's size: a bundle of 200
// members (a fifth of them in several gyms) and 200 commission rows. What
// a new bundle costs the UI thread: the zone list by gym, every row's
// commission lookup and the zone laid out; and the commissions sheet with
// its 200 cards built and laid out.

#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "screens/owner/team/owner_team_zone.h"

#include "core/provider_container.h"
#include "models/user.h"
#include "providers/gym_providers.h"

#include "bench_profile.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// Derives all members and commission rows from i, so every run measures the same data. The role
// tests run in order: i = 70 divides by both 10 and 7 and becomes staff. That gives 20 staff, 26
// nutritionists and 154 trainers.
OwnerDashboardBundle teamBundle() {
    OwnerDashboardBundle b;
    for (int i = 0; i < 200; ++i) {
        const QString id = QStringLiteral("tm-%1").arg(i);
        const QString role = i % 10 == 0 ? QStringLiteral("staff") : i % 7 == 0 ? QStringLiteral("nutritionist") : QStringLiteral("trainer");
        // Staff carry a JSON null rate rather than a number. The others run from 20 to 34, so i =
        // 29 gives 20 + 14 = 34.
        b.trainers.append(QJsonObject{{"id", id},
                                      {"username", QStringLiteral("persona.%1").arg(i)},
                                      {"role", role},
                                      {"commission_rate", role == QLatin1String("staff") ? QJsonValue(QJsonValue::Null) : QJsonValue(20 + i % 15)},
                                      {"team_scope", i % 5 == 0 ? "multi" : "single"},
                                      {"can_manage_shifts", i % 3 == 0}});
        // The rows come in another order than the members.
        const int j = (i * 37) % 200;
        // 37 and 200 share no factor, so j takes every value from 0 to 199 once: i = 1 gives 37, i
        // = 6 gives 222 % 200 = 22. Each member, staff included, thus has exactly one row. The
        // rate is a fixed 25 here, whatever the member's own entry says.
        b.commissions.append(QJsonObject{{"trainer_id", QStringLiteral("tm-%1").arg(j)},
                                         {"trainer_name", QStringLiteral("Persona %1").arg(j)},
                                         {"commission_rate", 25},
                                         {"total_revenue", 1250.5 + j},
                                         {"commission_due", 312.63 + j},
                                         {"client_count", j % 40},
                                         {"appt_count", j % 25},
                                         {"appt_revenue", 800.0 + j},
                                         {"sub_count", j % 12},
                                         {"sub_revenue", 450.5 + j}});
    }
    return b;
}

// Stands in for the dashboard with fixed data, a bare page widget and empty actions, so the team
// code runs without loading anything. It holds a QWidget by value, so a QApplication must exist
// before one is constructed.
class BenchDashboard : public OwnerDashboardContext {
public:
    // The gym provider is overridden with two fixed gyms; the id g1 is also the one
    // _currentGymId() returns.
    BenchDashboard()
        : m_container({core::override(ownerGymsProvider, QList<GymInfo>{GymInfo{QStringLiteral("g1"), QStringLiteral("Milano"), {}},
                                                                         GymInfo{QStringLiteral("g2"), QStringLiteral("Torino"), {}}})}),
          m_bundle(teamBundle()) {
        m_page.resize(1440, 900);
    }
    core::ProviderContainer& container() const override { return m_container; }
    QWidget* page() override { return &m_page; }
    const OwnerDashboardBundle& bundle() const override { return m_bundle; }
    bool isDesktop() const override { return true; }
    // Finishes without touching the bundle, so a reload leaves the same rows in place.
    QCoro::Task<void> _loadAll(bool) override { co_return; }
    std::optional<QString> _currentGymId() const override { return QStringLiteral("g1"); }
    // Ignores the zone asked for: all zones share one state object, which lives as long as the
    // dashboard and so carries over between iterations.
    OwnerZoneState& zoneState(OwnerZone) override { return m_zone; }
    void toggleZone(OwnerZone) override {}
    void coachCreatePressed(OwnerZone) override {}
    QVariantMap& zoneData() override { return m_data; }
    void refreshLayout() override {}

private:
    // Mutable because container() is const yet hands out a non-const reference. Members are
    // destroyed in reverse order, so the page and any widgets still on it go before the bundle and
    // the container.
    mutable core::ProviderContainer m_container;
    OwnerDashboardBundle m_bundle;
    QWidget m_page;
    OwnerZoneState m_zone;
    QVariantMap m_data;
};

// Activating the layout does its work at once instead of waiting for a posted event. The first
// pass settles the children at the given width, the height is then taken from the size hint, and
// the second pass lays them out at that final size.
void layOut(QWidget* w, int width) {
    w->resize(width, 10);
    if (QLayout* l = w->layout()) l->activate();
    w->resize(width, w->sizeHint().height());
    if (QLayout* l = w->layout()) l->activate();
}

void BM_TeamZoneListLookupsAndLayout200(benchmark::State& state) {
    BenchDashboard dash;
    bool first = true;
    for (auto _ : state) {
        bench_profile::Section section(!first);
        first = false;
        QWidget* zone = team_zone::_buildTeamZone(dash, false);
        zone->setParent(dash.page());
        layOut(zone, 460);
        // The section ends before the delete, which keeps teardown out of it. The benchmark's own
        // clock is not paused and still counts the delete.
        section.end();
        delete zone;
    }
    state.counters["members"] = double(dash.bundle().trainers.size());
}
BENCHMARK(BM_TeamZoneListLookupsAndLayout200)->Unit(benchmark::kMillisecond);

// The part without views: the list by gym and every row's commission lookup.
void BM_TeamListAndLookups200(benchmark::State& state) {
    BenchDashboard dash;
    for (auto _ : state) {
        const QList<team_zone::TeamEntry> entries = team_zone::_buildTeamList(dash.bundle().trainers, true);
        int found = 0;
        // Built inside the loop on purpose of the measurement: a new bundle needs a new index, so
        // its cost belongs with the lookups. Entries of other kinds than member have no lookup and
        // are skipped.
        const team_zone::CommissionIndex index(dash.bundle().commissions);
        for (const team_zone::TeamEntry& e : entries)
            if (e.kind == team_zone::TeamEntry::Kind::member) found += index.find(e.member) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_TeamListAndLookups200)->Unit(benchmark::kMillisecond);

void BM_CommissionsSheet200Cards(benchmark::State& state) {
    BenchDashboard dash;
    // Called ahead of the loop so that this first call is not timed.
    team_zone::state(dash);  // the zone's copy of the rows
    bool first = true;
    for (auto _ : state) {
        bench_profile::Section section(!first);
        first = false;
        QWidget* sheet = team_zone::_buildCommissionsSheet(dash);
        sheet->setParent(dash.page());
        layOut(sheet, 560);
        section.end();
        delete sheet;
    }
    state.counters["cards"] = double(team_zone::state(dash).commissions.size());
}
BENCHMARK(BM_CommissionsSheet200Cards)->Unit(benchmark::kMillisecond);

}  // namespace
