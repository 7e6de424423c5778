// bench: movara-gym-challenges-bench backend
// The gym challenges screen on the UI thread, signed in as the demo owner
// against the fake backend, docked at the side panel's width (440 × 820):
// - BM_Challenges200Listed: the "Le mie sfide" list of 200 challenges built
//   from the loaded answer, laid out and painted. Target: under 16 ms.
// - BM_Completions300Listed: the "Da confermare" list of 300 completions,
//   the same way. Target: under 16 ms.

#include "config/api_config.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "screens/owner/challenges/owner_gym_challenges_screen.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"

#include <QApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct GymChallengesFixture {
    QTemporaryDir home;
    fake::FakeBackend backend;
    core::VirtualClock clock;
    std::unique_ptr<testsupport::SessionHarness> session;
    std::unique_ptr<QWidget> host;
    OwnerGymChallengesScreen* screen = nullptr;

    GymChallengesFixture() {
        qputenv("HOME", home.path().toUtf8());
        backend.listen();
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
        AppAnim::setEnabled(false);
        backend.loadDemoData();
        session = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        session->settled();
        session->signIn(QStringLiteral("demo.owner"));
        QJsonArray challenges;
        for (int i = 0; i < 200; ++i) {
            const bool manual = i % 3 == 0;
            challenges.append(QJsonObject{{"id", 1000 + i},
                                          {"title", QStringLiteral("Sfida numero %1 del mese").arg(i + 1)},
                                          {"active", i % 7 != 0},
                                          {"verification", manual ? "manual" : "auto"},
                                          {"target", 10 + i % 5},
                                          {"reward", 20 + i % 40},
                                          {"max_winners", i % 4 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(10 + i % 20)},
                                          {"winners_count", i % 9},
                                          {"ends_at", i % 2 ? QJsonValue(QStringLiteral("2027-03-%1T23:59:00+01:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')))
                                                            : QJsonValue(QJsonValue::Null)}});
        }
        QJsonArray requests;
        for (int i = 0; i < 300; ++i)
            requests.append(QJsonObject{{"id", QStringLiteral("cc-%1").arg(i)},
                                        {"challenge_title", QStringLiteral("Sfida numero %1 del mese").arg(1 + i % 200)},
                                        {"client_name", QStringLiteral("Cliente %1 Rossi").arg(i)},
                                        {"reward", 20 + i % 40}});
        backend.script("GET", "/api/gym-challenges/admin", fake::Reply::json(QJsonObject{{"challenges", challenges}}));
        backend.script("GET", "/api/gym-challenges/admin/pending", fake::Reply::json(QJsonObject{{"requests", requests}}));
        host = std::make_unique<QWidget>();
        host->resize(440, 820);
        screen = new OwnerGymChallengesScreen(session->container(), true, host.get());
        screen->resize(host->size());
        host->show();
        testsupport::waitUntil([&] { return !screen->challenges().loading && !screen->pending().loading; });
        QCoreApplication::processEvents();
    }
};

GymChallengesFixture& fixture() {
    static auto* f = new GymChallengesFixture();  // lives to the end of the run
    return *f;
}

// Shows a segment from the other one: its rows built from the loaded list, laid out and painted.
void listSegment(benchmark::State& state, int segment, qsizetype expected) {
    GymChallengesFixture& f = fixture();
    const auto& list = segment == 0 ? f.screen->challenges() : f.screen->pending();
    if (!list.rows || list.rows->size() != expected) {
        state.SkipWithError("the lists did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        f.screen->setSegment(1 - segment);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        f.screen->setSegment(segment);
        f.host->repaint();
    }
}

void BM_Challenges200Listed(benchmark::State& state) { listSegment(state, 0, 200); }
void BM_Completions300Listed(benchmark::State& state) { listSegment(state, 1, 300); }

}  // namespace

BENCHMARK(BM_Challenges200Listed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Completions300Listed)->Unit(benchmark::kMillisecond);
