// bench: movara-facility-spaces-bench backend
// The spaces screen's owner workspace on the UI thread, signed in as the
// demo owner against the fake backend, with a large gym: 40 spaces, 30
// plans and 300 lessons of the week.
// - BM_SpacesWorkspaceListAndDetail: the list pane (40 rows with picture,
//   access line and lesson count) and the chosen space's header, overview
//   figures and rules, and its 30 plan rows, built again and laid out at
//   1440x900, with the posted work that follows (the new rows shown and
//   polished, the old ones deleted) but not the paint. Target: under 16 ms.
// - BM_SpacesWorkspacePaint: one paint of that window (list and plans tab).
// - BM_SpacesAccessAndLessons: the values behind those rows alone (owner
//   access and lessons of each space).

#include "config/api_config.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "screens/owner/spaces/facility_owner_workspace.h"
#include "screens/owner/spaces/facility_places.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"

#include <QApplication>
#include <QJsonArray>
#include <QLayout>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct SpacesFixture {
    QTemporaryDir home;
    fake::FakeBackend backend;
    core::VirtualClock clock;
    std::unique_ptr<testsupport::SessionHarness> session;

    SpacesFixture() {
        qputenv("HOME", home.path().toUtf8());
        backend.listen();
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
        AppAnim::setEnabled(false);
        backend.loadDemoData();
        session = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        session->settled();
        session->signIn(QStringLiteral("demo.owner"));
    }
};

SpacesFixture& spacesFixture() {
    static auto* f = new SpacesFixture();  // lives to the end of the run
    return *f;
}

QList<QJsonObject> benchPlans() {
    QList<QJsonObject> out;
    for (int i = 0; i < 30; ++i)
        out.append(QJsonObject{{"id", QStringLiteral("plan-%1").arg(i)},
                               {"name", QStringLiteral("Piano %1").arg(i)},
                               {"price", 29 + i * 5.5},
                               {"billing_type", i % 3 == 0 ? "annual" : "monthly"}});
    return out;
}

QList<QJsonObject> benchSpaces() {
    QList<QJsonObject> out;
    for (int i = 0; i < 40; ++i) {
        QJsonArray included;
        for (int p = 0; p < (i % 6); ++p) included.append(QStringLiteral("plan-%1").arg((i + p * 7) % 30));
        out.append(QJsonObject{{"id", QStringLiteral("space-%1").arg(i)},
                               {"name", QStringLiteral("Sala %1").arg(i)},
                               {"activity_type_name", i % 2 ? "Corsi" : "Padel"},
                               {"description", "Una sala luminosa con attrezzi nuovi e spogliatoi vicini."},
                               {"plan_restricted", i % 4 == 0},
                               {"price_per_slot", i % 3 == 0 ? 7.5 : 0},
                               {"slot_duration", 60},
                               {"max_participants", 12},
                               {"linked_calendar", i == 1 ? QJsonValue("corsi") : QJsonValue()},
                               {"included_plan_ids", included}});
    }
    return out;
}

QList<QJsonObject> benchLessons() {
    QList<QJsonObject> out;
    for (int i = 0; i < 300; ++i)
        out.append(QJsonObject{{"id", i},
                               {"facility_id", i % 9 == 0 ? QJsonValue() : QJsonValue(QStringLiteral("space-%1").arg(i % 40))},
                               {"date", QStringLiteral("2026-12-%1").arg(21 + i % 7)},
                               {"start_time", QStringLiteral("%1:00").arg(7 + i % 14, 2, 10, QLatin1Char('0'))},
                               {"course_name", "Yoga"}});
    return out;
}

// Runs the posted events (and the work they post) but the window's repaint.
void settleWithoutPaint(QWidget& window) {
    for (int pass = 0; pass < 3; ++pass) {
        QApplication::removePostedEvents(&window, QEvent::UpdateRequest);
        QApplication::sendPostedEvents();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::removePostedEvents(&window, QEvent::UpdateRequest);
}

// The workspace of the large gym in a 1440x900 window, a space chosen on its plans tab.
struct ShownWorkspace {
    QWidget window;
    FacilityOwnerWorkspace* ws = nullptr;
    ShownWorkspace() {
        SpacesFixture& f = spacesFixture();
        window.resize(1440, 900);
        ws = new FacilityOwnerWorkspace(f.session->container(), benchSpaces(), benchPlans(), benchLessons(), {}, &window);
        ws->setGeometry(0, 0, 1440, 900);
        window.show();
        ws->select(QStringLiteral("space-4"));
        ws->setTab(2);
        testsupport::waitUntilQuiet();
    }
};

void BM_SpacesWorkspaceListAndDetail(benchmark::State& state) {
    ShownWorkspace shown;
    QWidget& window = shown.window;
    FacilityOwnerWorkspace* ws = shown.ws;
    for (auto _ : state) {
        ws->rebuildList();
        ws->rebuildDetail();
        ws->layout()->activate();
        // What the event loop does next, but the paint (measured below): the
        // posted work of the new rows (shown, polished, laid out), then the
        // old rows go.
        settleWithoutPaint(window);
    }
    state.SetItemsProcessed(state.iterations() * 70);
}
BENCHMARK(BM_SpacesWorkspaceListAndDetail)->Unit(benchmark::kMillisecond);

// One paint of the window after that rebuild: the list and the plans tab as shown.
void BM_SpacesWorkspacePaint(benchmark::State& state) {
    ShownWorkspace shown;
    for (auto _ : state) shown.window.repaint();
}
BENCHMARK(BM_SpacesWorkspacePaint)->Unit(benchmark::kMillisecond);

void BM_SpacesAccessAndLessons(benchmark::State& state) {
    const QList<QJsonObject> spaces = benchSpaces(), plans = benchPlans(), lessons = benchLessons();
    qsizetype n = 0;
    for (auto _ : state) {
        for (const QJsonObject& s : spaces) {
            n += facility_places::ownerAccess(s, plans).label.size();
            n += facility_places::lessonsOf(s, lessons).size();
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * spaces.size());
}
BENCHMARK(BM_SpacesAccessAndLessons)->Unit(benchmark::kMicrosecond);

}  // namespace
