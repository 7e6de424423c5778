// The workout player on the UI thread: opening a 60-exercise workout (state,
// cards, layout) and the tick path of one set (the session change, the
// touched card's redraw, the header and the main action).

#include "config/api_config.h"
#include "core/box_store.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "models/workout_session.h"
#include "platform/secure_store.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "providers/workout_session_providers.h"
#include "screens/client/workout/workout_view.h"
#include "services/api_client.h"
#include "services/client_service.h"
#include "services/storage_service.h"
#include "services/workout_session_store.h"

#include <QApplication>
#include <QJsonArray>
#include <QLayout>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A secure store that holds nothing: reads find no value, writes and removals are dropped. The
// benchmarks thus leave the platform's real store alone.
class NoSecrets final : public platform::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString&) override { co_return std::nullopt; }
    QCoro::Task<void> write(const QString&, const QString&) override { co_return; }
    QCoro::Task<void> remove(const QString&) override { co_return; }
};

// Names repeat after ten, but the number added to each keeps them distinct, as in "Panca piana 1"
// and "Panca piana 11". With count 60 the workout has 240 sets.
QJsonObject longWorkout(int count) {
    static const char* const names[] = {"Panca piana", "Squat", "Rematore", "Lento avanti", "Curl manubri",
                                        "Affondi", "Lat machine", "Croci ai cavi", "Stacco rumeno", "Leg press"};
    QJsonArray blocks;
    for (int i = 0; i < count; ++i)
        blocks.append(QJsonObject{{"name", QStringLiteral("%1 %2").arg(QLatin1String(names[i % 10])).arg(i + 1)},
                                  {"muscle_group", "Petto"}, {"sets", 4}, {"reps", "10"}, {"rest", 90}});
    return {{"id", "w-bench"}, {"title", "Scheda lunga"}, {"exercises", blocks}};
}

// The order of the members matters. Each is built from those above it: the directory gives the
// path for the preferences, secrets and preferences go into the storage, the storage into the
// client, and so on to the container. Destruction runs the other way, so the container goes first
// and the directory last.
struct Fixture {
    QTemporaryDir dir;
    NoSecrets secrets;
    core::Prefs prefs{dir.filePath("p.ini")};
    StorageService storage{secrets, prefs};
    ApiClient api{storage};
    std::shared_ptr<ClientService> service = std::make_shared<ClientService>(api);
    std::shared_ptr<WorkoutSessionStore> store =
        std::make_shared<WorkoutSessionStore>(core::Box::inMemory(QStringLiteral("workout_sessions")));
    // The overrides give the screens no current user, the fixture's own service and a session
    // store held in memory, so no session is left over from an earlier run.
    core::ProviderContainer container{{core::override(currentUserProvider, std::optional<User>()),
                                       core::override(clientServiceProvider, service),
                                       core::override(workoutSessionStoreProvider, store)}};
};

// Made in main once the application exists, gone before it.
std::unique_ptr<Fixture> g_fixture;
// Valid between the make_unique and the reset in main; outside that span it would dereference a
// null pointer.
Fixture& fixture() { return *g_fixture; }

// The caller owns the returned view and has to delete it before the fixture goes, because the view
// was given the fixture's container.
WorkoutView* openView(const QJsonObject& workout) {
    WorkoutSessionOptions options;
    options.workout = workout;
    auto* view = new WorkoutView(fixture().container, options);
    view->resize(1440, 900);
    view->ensurePolished();
    // The view is not shown, so its layout is forced here. Otherwise that cost would wait for a
    // later event and be missing from the opening time.
    if (view->layout()) view->layout()->activate();
    return view;
}

void BM_OpenWorkout60(benchmark::State& state) {
    const QJsonObject workout = longWorkout(60);
    for (auto _ : state) {
        WorkoutView* view = openView(workout);
        benchmark::DoNotOptimize(view);
        state.PauseTiming();
        delete view;
        // Deferred deletions are delivered explicitly, because processEvents leaves them queued.
        // Without this, objects released by each closed view would pile up over the iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWorkout60)->Unit(benchmark::kMillisecond);

void BM_TickSet60(benchmark::State& state) {
    WorkoutView* view = openView(longWorkout(60));
    // The session belongs to the view's controller, so this reference holds until the view is
    // deleted.
    workout::WorkoutSession& s = view->controller().session();
    for (auto _ : state) {
        // Two toggles of the same row bring the set back to where it was, so each iteration starts
        // from an open set and the cost doesn't drift.
        view->act(s.toggleSetRow(0, 0));  // tick (starts the rest)
        view->act(s.toggleSetRow(0, 0));  // and reopen
        if (view->layout()) view->layout()->activate();
    }
    state.SetLabel("two toggles per iteration");
    delete view;
}
BENCHMARK(BM_TickSet60)->Unit(benchmark::kMicrosecond);

void BM_SessionInit60(benchmark::State& state) {
    const QJsonObject workout = longWorkout(60);
    for (auto _ : state) {
        workout::WorkoutSession s;
        // A new session object with the same arguments in each iteration keeps the runs comparable
        // and free of state from the one before.
        s.init(workout, false, 1767258000000);
        benchmark::DoNotOptimize(s.exercises.size());
    }
}
BENCHMARK(BM_SessionInit60)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object is made, as Qt picks its platform plugin there.
    // With "offscreen" the program runs on machines without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApiConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:9"));
    g_fixture = std::make_unique<Fixture>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The fixture is released while the application still exists. No event loop runs after this,
    // so the next line delivers the deletions still queued.
    g_fixture.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
