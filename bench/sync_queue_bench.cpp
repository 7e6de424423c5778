// The request queue catching up after an outage, against the fake backend
// on 127.0.0.1: items queued while offline, then the line comes back, clean
// or with a share of its requests failing at random (dropped connections
// before and after the backend handled them, 503 answers), drawn from a
// fixed seed. Real clock, real queue file on disk. Each run checks that the
// backend applied every item exactly once and in the order queued.
//
//   movara-sync-queue-bench --benchmark_counters_tabular=true

#include "config/api_config.h"
#include "core/box_store.h"
#include "core/log.h"
#include "core/prefs.h"
#include "services/api_client.h"
#include "services/storage_service.h"
#include "services/sync_queue.h"
#include "support/fake_backend.h"
#include "support/fake_connectivity.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

const QString kPath = QStringLiteral("/api/messages/send");
const QString kUser = QStringLiteral("bench-user");

// Runs the event loop until done, sleeping while nothing happens (a timer
// wakes it at least every 10 ms to look again).
void pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(10);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// One run of the program over a fresh folder.
struct Run {
    QTemporaryDir dir;
    testsupport::MemorySecureStore secure;
    testsupport::FakeConnectivity connectivity;
    core::Prefs prefs{dir.filePath(QStringLiteral("p.ini"))};
    StorageService storage{secure, prefs};
    core::BoxStore store{dir.filePath(QStringLiteral("boxes"))};
    ApiClient api{storage};
    SyncQueue queue{store, connectivity};
    bool signedIn = false;

    Run() {
        testsupport::run(storage.saveToken(QStringLiteral("tok_bench"), kUser));
        testsupport::run(queue.start(api.httpClient(), [this]() -> std::optional<QString> {
            return signedIn ? std::optional<QString>(kUser) : std::nullopt;
        }));
        signedIn = true;
        queue.onAccountChanged(kUser);
    }
    bool idle() const { return !queue.isDraining(); }
};

struct Backend {
    fake::FakeBackend server;
    bool reachable = true;
    QList<int> applied;  // the numbers of the items the backend handled, in order

    Backend() {
        server.listen();
        ApiConfig::setBaseUrl(server.baseUrl());
        server.setHandler([this](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (!reachable) return fake::Reply::dropped();
            applied.append(r.jsonObject().value(QLatin1String("n")).toInt(-1));
            return fake::Reply::json(QJsonObject{{"ok", true}});
        });
    }
};

Backend* g_backend = nullptr;

void BM_QueueCatchUp(benchmark::State& state) {
    Backend& backend = *g_backend;
    const int items = int(state.range(0));
    const double faultRate = double(state.range(1)) / 100.0;
    double requests = 0;
    double faults = 0;
    for (auto _ : state) {
        auto run = std::make_unique<Run>();
        // The outage: every action of the user is queued.
        backend.reachable = false;
        run->connectivity.setOnline(false);
        for (int i = 0; i < items; ++i) {
            const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
            testsupport::run(run->queue.enqueue(QJsonObject{{"n", i}, {"content", QStringLiteral("Messaggio %1").arg(i)},
                                                 {"idempotency_key", key}},
                                     kPath, key));
        }
        pumpUntil([&] { return run->idle(); }, 30000);
        backend.server.clearRequests();
        backend.applied.clear();
        fake::FaultMix mix;
        mix.rate = faultRate;
        mix.seed = 20260101;
        mix.path = kPath;
        backend.server.setRandomFaults(mix);
        backend.reachable = true;

        QElapsedTimer elapsed;
        elapsed.start();
        run->connectivity.setOnline(true);
        pumpUntil([&] { return run->queue.pendingCount() == 0 && run->idle(); }, 30 * 60 * 1000);
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);

        QList<int> expected;
        for (int i = 0; i < items; ++i) expected.append(i);
        if (run->queue.pendingCount() != 0) {
            state.SkipWithError("the queue did not catch up within 30 minutes");
        } else if (backend.applied != expected) {
            state.SkipWithError("the backend did not apply every item once, in order");
        }
        requests += backend.server.requests(QStringLiteral("POST"), kPath).size();
        faults += backend.server.injectedFaults().total();
        backend.server.clearRandomFaults();
        run.reset();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * items);
    state.counters["requests_per_item"] = requests / (double(state.iterations()) * items);
    state.counters["faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

// Items, then the share of failing requests in percent.
BENCHMARK(BM_QueueCatchUp)
    ->ArgNames({"items", "faults_pct"})
    ->Args({200, 0})
    ->Args({200, 20})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    core::setLogToStderr(false);
    Backend backend;
    g_backend = &backend;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_backend = nullptr;
    return 0;
}
