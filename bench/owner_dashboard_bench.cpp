// The owner dashboard on the UI thread: applying a bundle with 24 months of
// revenue history, 50 team members and 40 plans to the page on screen
// (parse, page state, the page changed in place) and laying it out at
// 1440x900; a payment alone, a payment with a change in the team, the page
// laid out afresh, and an update painted once into an image. The first
// counts the widgets the page holds, shows, and shows within its window.
//
// Signed in as the demo owner against the fake backend on 127.0.0.1, over
// real stores in a temporary folder; the page is the program's own.
//
//   movara-owner-dashboard-bench --benchmark_counters_tabular=true

#include "config/api_config.h"
#include "core/clock.h"
#include "screens/owner/dashboard/owner_dashboard_screen.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

// variant 0 and 1: two months' figures apart (a payment); 2 and 3 also give
// one trainer another client count (the team zone's data changes).
QJsonObject benchBundle(int variant) {
    QJsonArray history;
    for (int i = 0; i < 24; ++i) {
        const QString key = QStringLiteral("%1-%2").arg(2024 + i / 12).arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
        const double total = 9000 + 400 * (i % 7) + 37.5 * i + variant;
        history.append(QJsonObject{{"year_month", key},
                                   {"month", key},
                                   {"total", total},
                                   {"subscriptions_stripe", total * 0.55},
                                   {"subscriptions_cash_estimated", total * 0.3},
                                   {"appointments", total * 0.1},
                                   {"nutrition", total * 0.05}});
    }
    QJsonArray trainers;
    for (int i = 0; i < 50; ++i)
        trainers.append(QJsonObject{{"id", QStringLiteral("t-%1").arg(i)},
                                    {"name", QStringLiteral("Trainer %1").arg(i)},
                                    {"role", i % 5 == 0 ? "staff" : "trainer"},
                                    {"clients_count", i % 17 + (i == 0 && variant >= 2 ? variant : 0)}});
    QJsonArray plans;
    QJsonArray byPlan;
    for (int i = 0; i < 40; ++i) {
        plans.append(QJsonObject{{"id", QStringLiteral("p-%1").arg(i)},
                                 {"name", QStringLiteral("Piano %1").arg(i)},
                                 {"price", 29.9 + i},
                                 {"active_subscriptions", 3 + i % 11}});
        byPlan.append(QJsonObject{{"name", QStringLiteral("Piano %1").arg(i)}, {"revenue", 120.5 + i * 10}, {"count", 3 + i % 11}});
    }
    QJsonArray steps;
    for (const char* key : {"gym_identity", "plans", "fiscal", "payment_mode", "staff", "strutture", "crm_tour", "import_clients",
                            "welcome_msg", "community_banner", "automations"})
        steps.append(QJsonObject{{"key", key}, {"label", QString::fromLatin1(key)}, {"icon", "bolt"}, {"done", steps.size() % 3 == 0}});
    return QJsonObject{
        {"owner_data", QJsonObject{{"monthly_revenue", 18250.5 + variant},
                                   {"subscription_revenue", 12000},
                                   {"subscription_revenue_stripe", 7000},
                                   {"subscription_revenue_cash_estimated", 5000},
                                   {"appointment_revenue_online", 2100},
                                   {"appointment_revenue_cash", 900},
                                   {"active_members", 412},
                                   {"staff_active", 50},
                                   {"revenue_by_plan", byPlan}}},
        {"settings", QJsonObject{{"payment_mode", "stripe"}, {"gym_name", "Movara Fitness Milano"}}},
        {"revenue_history", history},
        {"plans", plans},
        {"trainers", trainers},
        {"commissions", QJsonArray{QJsonObject{{"commission_due", 320.4}}}},
        {"onboarding", QJsonObject{{"steps", steps}, {"completed", 4}, {"total", 11}}}};
}

struct Fixture {
    fake::FakeBackend backend;
    core::VirtualClock clock;
    std::unique_ptr<testsupport::SessionHarness> session;
    std::unique_ptr<OwnerDashboardScreen> page;
    QJsonObject bundles[4] = {benchBundle(0), benchBundle(1), benchBundle(2), benchBundle(3)};

    Fixture() {
        backend.listen();
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
        AppAnim::setEnabled(false);
        backend.loadDemoData();
        session = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        session->settled();
        session->signIn(QStringLiteral("demo.owner"));
        page = std::make_unique<OwnerDashboardScreen>(session->container());
        page->resize(1200, 900);  // the page beside the 240 px sidebar of a 1440 window
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get())) qFatal("the window was not shown");
        testsupport::waitUntilAdvancing(clock, [this] { return !page->loading(); });
        testsupport::waitUntilQuiet();
    }
    ~Fixture() {
        page.reset();
        session.reset();
        core::Clock::setInstance(nullptr);
        ApiConfig::setBaseUrl({});
    }
    // One new bundle applied and the page laid out: every event the change
    // posted is handled (polish, show, layout), the views it replaced are
    // deleted, as the event loop's next turn would.
    void applyAndLayOut(int i, int first = 0) {
        page->applyBundleJson(bundles[first + i % 2]);
        settle();
    }
    void settle() {
        QCoreApplication::sendPostedEvents();
        page->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

std::unique_ptr<Fixture> g_fixture;
Fixture& fixture() { return *g_fixture; }

void BM_OwnerDashboardApplyAndLayout(benchmark::State& state) {
    Fixture& f = fixture();
    int i = 0;
    for (auto _ : state) f.applyAndLayOut(i++);
    state.counters["applied"] = f.page->appliedBundles();
    // What the page holds against what shows: widgets built, those shown,
    // and those shown within the 1200 x 900 the window gives it.
    int built = 0, shown = 0, inView = 0;
    for (QWidget* w : f.page->findChildren<QWidget*>()) {
        ++built;
        if (!w->isVisibleTo(f.page.get())) continue;
        ++shown;
        if (QRect(w->mapTo(f.page.get(), QPoint(0, 0)), w->size()).intersects(f.page->rect())) ++inView;
    }
    state.counters["widgets"] = built;
    state.counters["shown"] = shown;
    state.counters["in_view"] = inView;
}
BENCHMARK(BM_OwnerDashboardApplyAndLayout)->Unit(benchmark::kMillisecond);

// A payment: the figures change in place, no part is built again. Counts
// the page's full layouts during the run (0: every update stayed in place).
void BM_OwnerDashboardPaymentInPlace(benchmark::State& state) {
    Fixture& f = fixture();
    const int builds = f.page->fullBuilds();
    int i = 0;
    for (auto _ : state) f.applyAndLayOut(i++);
    state.counters["full_builds"] = f.page->fullBuilds() - builds;
}
BENCHMARK(BM_OwnerDashboardPaymentInPlace)->Unit(benchmark::kMillisecond);

// A payment and one trainer's new client count: the team zone (50 members)
// and the products zone (whose packs name the trainers) take the change in
// the widgets they have, as the rest of the page does.
void BM_OwnerDashboardTeamChangeInPlace(benchmark::State& state) {
    Fixture& f = fixture();
    const int builds = f.page->fullBuilds();
    int i = 0;
    for (auto _ : state) f.applyAndLayOut(i++, 2);
    state.counters["full_builds"] = f.page->fullBuilds() - builds;
}
BENCHMARK(BM_OwnerDashboardTeamChangeInPlace)->Unit(benchmark::kMillisecond);

// The page laid out afresh from the same bundle (a zone's own change, a
// switch between the wide and the compact layout): what every update cost
// before updates changed the page in place.
void BM_OwnerDashboardLayOutAfresh(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.page->refreshLayout();
        f.settle();
    }
}
BENCHMARK(BM_OwnerDashboardLayOutAfresh)->Unit(benchmark::kMillisecond);

void BM_OwnerDashboardApplyLayoutAndPaint(benchmark::State& state) {
    Fixture& f = fixture();
    QImage frame(f.page->size(), QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        f.applyAndLayOut(i++);
        f.page->render(&frame);
    }
    if (const QByteArray keep = qgetenv("MOVARA_BENCH_FRAME"); !keep.isEmpty()) frame.save(QString::fromLocal8Bit(keep));
}
BENCHMARK(BM_OwnerDashboardApplyLayoutAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    g_fixture = std::make_unique<Fixture>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
