// bench: movara-trainer-requests-bench backend
// The requests and payments panel with 1,000 bookings to answer and 1,000
// sessions to collect, shown at 1440 x 900: the UI-thread work of one
// accept (the request marked busy and the lists rebuilt around it; the
// backend holds its answer, so nothing else runs). Target: under 16 ms.

#include "config/api_config.h"
#include "core/clock.h"
#include "providers/trainer_data_providers.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/lazy_row_list.h"
#include "widgets/pro/trainer_requests_panel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>

namespace {

// Row i gets the id "prefix-i", so prefix "p" with 1,000 rows yields p-0 to p-999, the ids that
// the scripted accept paths are built on. Client ids wrap after 90, so several bookings belong to
// the same client, as c-5 does in rows 5, 95 and 185.
QJsonArray requestsBenchRows(const char* prefix, int count, bool pending) {
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        QJsonObject row{{"id", QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(i)},
                        {"client_id", QStringLiteral("c-%1").arg(i % 90)},
                        {"client_name", QStringLiteral("Cliente %1").arg(i)},
                        {"date", "2026-03-12"},
                        {"time", "18:00"},
                        {"end_time", "19:00"},
                        {"session_type", "Personal training"},
                        {"price", 45},
                        {"payment_status", "pending"},
                        {"payment_method", i % 3 == 0 ? "card" : "cash"},
                        {"notes", i % 4 == 0 ? QStringLiteral("Portare il diario alimentare") : QString()}};
        // Rows to collect carry extra fields. The days overdue cycle from 0 to 19 and the payment
        // modes alternate, so the second list is a mix of rows.
        if (!pending) {
            row.insert("status", "confirmed");
            row.insert("days_overdue", i % 20);
            row.insert("payment_mode", i % 2 ? "manual" : "stripe");
        }
        out.append(row);
    }
    return out;
}

void BM_TrainerRequestsAcceptRebuild(benchmark::State& state) {
    core::VirtualClock clock;
    core::Clock::setInstance(&clock);
    AppAnim::setEnabled(false);
    {
        fake::FakeBackend backend;
        if (!backend.listen()) {
            state.SkipWithError("no backend");
            return;
        }
        ApiConfig::setBaseUrl(backend.baseUrl());
        backend.loadDemoData();
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/trainer/appointments/pending"),
                       fake::Reply::json(requestsBenchRows("p", 1000, true)));
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/trainer/appointments/unpaid"),
                       fake::Reply::json(requestsBenchRows("u", 1000, false)));
        // The scripted range has to cover each request the loop can pick: 500 + (next % 400) runs
        // from 500 to 899. With a silent reply the accept stays unanswered, and no answer triggers
        // a second rebuild inside the measurement.
        for (int i = 500; i < 900; ++i)
            backend.script(QStringLiteral("POST"), QStringLiteral("/api/trainer/appointments/p-%1/accept").arg(i), fake::Reply::silent());
        testsupport::SessionHarness session(backend, &clock);
        session.settled();
        if (!session.signIn(QStringLiteral("demo.trainer"))) {
            state.SkipWithError("no sign-in");
            return;
        }
        TrainerRequestsScreen panel(session.container(), false);
        panel.resize(1440, 900);
        panel.show();
        // Both lists must be in before timing starts, otherwise an accept would rebuild a shorter
        // panel or index past its end.
        testsupport::waitUntil([&] { return panel.pendingRows().size() == 1000 && panel.collectRows().size() == 1000; });
        if (panel.pendingRows().size() != 1000) {
            state.SkipWithError("lists not loaded");
            return;
        }
        // Work left over from loading is finished here, so the first iteration doesn't pay for it.
        QCoreApplication::processEvents();
        int next = 0;
        for (auto _ : state) {
            // An accept of a request in the middle of the list: marked busy, rebuilt.
            const QJsonObject request = panel.pendingRows().at(500 + (next++ % 400));
            // A QCoro task starts running at the call and goes on to its first suspension, so that
            // part of the accept is done before the height is read on the next line.
            QCoro::Task<void> accepting = panel.accept(request);
            benchmark::DoNotOptimize(panel.list()->contentHeight());
            // Events posted by the accept run with the timer stopped. They stay out of the figure
            // and don't pile up into the next iteration.
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        // Compares the row widgets that exist with the rows in the list, which shows how much of
        // it was really built.
        state.counters["built_rows"] = double(panel.list()->builtWidgets().size());
        state.counters["rows"] = double(panel.list()->rowCount());
        ApiConfig::setBaseUrl({});
    }
    // The inner block has ended by now, so panel, session and backend were destroyed while the
    // virtual clock was still installed.
    AppAnim::setEnabled(true);
    core::Clock::setInstance(nullptr);
}
// The fixed count keeps the picks at rows 500 to 559, so no row position comes up twice and the
// index doesn't wrap.
BENCHMARK(BM_TrainerRequestsAcceptRebuild)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
