// Decoding the client's home bundle: a year of calendar events and a long
// diet log (about 1 MB of JSON) read into a ClientProfile, from the bytes as
// they arrive and from the already parsed map. Both halves run off the UI
// thread (the HTTP client parses a body of this size on a worker, the
// service reads the model on core::inOrderOffThread): the UI thread's share
// is the hand-off (BM_ClientBundleModelHandOffOnUiThread, its CPU time).

#include "core/ordered_worker.h"
#include "models/client_profile.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

QJsonObject benchCalendar() {
    static const char* types[] = {"workout", "course", "appointment", "event"};
    QJsonArray events;
    const QDate start(2026, 1, 1);
    int id = 1;
    for (int day = 0; day < 365; ++day) {
        const QString date = start.addDays(day).toString(Qt::ISODate);
        for (int k = 0; k < 8; ++k) {
            QJsonObject e{{"id", id++},
                          {"date", date},
                          {"title", QStringLiteral("Allenamento %1 — sessione %2").arg(day).arg(k)},
                          {"type", types[k % 4]},
                          {"completed", day % 3 == 0},
                          {"details", QStringLiteral("Sala %1, portare asciugamano").arg(k + 1)},
                          {"reminders_muted", k % 2 == 0}};
            if (k % 4 == 1) e.insert("course_id", QString::number(100 + k));
            if (k % 4 == 2) {
                e.insert("appointment_id", QStringLiteral("apt-%1").arg(id));
                e.insert("with_user", QJsonObject{{"id", 42}, {"username", "coach.sara"}, {"profile_picture", "https://cdn.example/p/sara.jpg"}});
            }
            events.append(e);
        }
    }
    return QJsonObject{{"events", events}};
}

QJsonObject benchProgress() {
    static const char* meals[] = {"colazione", "spuntino", "pranzo", "merenda", "cena", "dopo_cena"};
    QJsonObject log;
    for (const char* meal : meals) {
        QJsonArray entries;
        for (int i = 0; i < 900; ++i)
            entries.append(QJsonObject{{"meal", QStringLiteral("Pasto %1 con riso e verdure").arg(i)},
                                       {"cals", 320 + i % 90},
                                       {"time", QStringLiteral("%1:%2").arg(7 + i % 14, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))}});
        log.insert(QString::fromLatin1(meal), entries);
    }
    auto macro = [](double cur, double target) { return QJsonObject{{"current", cur}, {"target", target}}; };
    QJsonArray photos;
    for (int i = 0; i < 200; ++i) photos.append(QStringLiteral("https://cdn.example/diet/photo_%1.jpg").arg(i));
    return QJsonObject{{"macros", QJsonObject{{"calories", macro(1450, 2200)}, {"protein", macro(90, 150)},
                                              {"carbs", macro(160, 250)}, {"fat", macro(40, 70)}}},
                       {"hydration", macro(1.2, 2.5)},
                       {"weekly_health_scores", QJsonArray{71, 80, 77, 90, 65, 88, 79}},
                       {"consistency_target", 80},
                       {"diet_log", log},
                       {"photos", photos},
                       {"plan_mode", "fixed"},
                       {"diet_structure", "per_day"}};
}

QByteArray benchBundle() {
    QJsonArray hours;
    for (int d = 0; d < 7; ++d)
        hours.append(QJsonObject{{"day", d}, {"closed", d == 6}, {"open", "07:00"}, {"close", "22:00"}});
    const QJsonObject root{
        {"profile", QJsonObject{{"name", "Giulia Rossi"}, {"email", "giulia@example.com"}, {"streak", 12},
                                {"gems", 340}, {"health_score", 78.5}, {"weight", 62.3}, {"height_cm", 168},
                                {"fitness_goal", "tonificare"}, {"bio", "Corro la mattina"}}},
        {"gym", QJsonObject{{"id", 7}, {"name", "Movara Centro"}, {"opening_hours", hours}}},
        {"trainer", QJsonObject{{"id", "t-9"}, {"name", "Sara"}, {"profile_picture", "https://cdn.example/t.jpg"}}},
        {"nutritionist", QJsonObject{{"id", 31}}},
        {"has_active_gym_subscription", true},
        {"can_book_courses", true},
        {"todays_workout", QJsonObject{{"name", "Gambe"}, {"exercises", QJsonArray{}}}},
        {"calendar", benchCalendar()},
        {"progress", benchProgress()},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

const QByteArray& benchBundleBytes() {
    static const QByteArray bytes = benchBundle();
    return bytes;
}

void reportSizes(benchmark::State& state, qint64 bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["bundle_MB"] = double(bytes) / 1e6;
    // Seconds per MB of JSON (shown in the time unit of the counter: s).
    state.counters["s_per_MB"] =
        benchmark::Counter(double(state.iterations()) * double(bytes) / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// From the bytes as the backend sends them to the model: both halves, each
// on a worker thread in the program (the parse from 256 KB on).
void BM_DecodeClientBundleOnWorkers(benchmark::State& state) {
    const QByteArray& bytes = benchBundleBytes();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        ClientProfile profile = ClientProfile::fromJson(doc.object());
        benchmark::DoNotOptimize(profile);
    }
    reportSizes(state, bytes.size());
}
BENCHMARK(BM_DecodeClientBundleOnWorkers)->Unit(benchmark::kMillisecond);

// Qt's JSON parser alone (the HTTP client does this for every JSON reply, on
// a worker thread for a body of this size).
void BM_ParseBundleJsonOnWorker(benchmark::State& state) {
    const QByteArray& bytes = benchBundleBytes();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    reportSizes(state, bytes.size());
}
BENCHMARK(BM_ParseBundleJsonOnWorker)->Unit(benchmark::kMillisecond);

// The model alone, from the parsed map (on the in-order worker in the program).
void BM_ClientProfileFromJsonOnWorker(benchmark::State& state) {
    const QByteArray& bytes = benchBundleBytes();
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    for (auto _ : state) {
        ClientProfile profile = ClientProfile::fromJson(root);
        benchmark::DoNotOptimize(profile);
    }
    reportSizes(state, bytes.size());
}
BENCHMARK(BM_ClientProfileFromJsonOnWorker)->Unit(benchmark::kMillisecond);

// What the UI thread does for a bundle's model: hands the parsed map to the
// in-order worker and takes the ready ClientProfile back from its event loop,
// as ClientService::getClientData does. Its CPU time is the UI thread's share
// (the benchmark thread's own); the wall time includes the wait for the worker.
void BM_ClientBundleModelHandOffOnUiThread(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "movara-bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    const QJsonObject root = QJsonDocument::fromJson(benchBundleBytes()).object();
    for (auto _ : state) {
        std::optional<ClientProfile> received;
        auto handOff = [](QJsonObject map, std::optional<ClientProfile>* out) -> QCoro::Task<void> {
            auto decode = [map] { return ClientProfile::fromJson(map); };
            ClientProfile profile = co_await core::inOrderOffThread(std::move(decode));
            out->emplace(std::move(profile));
        };
        QCoro::Task<void> task = handOff(root, &received);
        while (!received) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(received);
    }
    reportSizes(state, benchBundleBytes().size());
}
BENCHMARK(BM_ClientBundleModelHandOffOnUiThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
