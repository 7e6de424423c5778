// bench: movara-gym-invites-bench backend
// The desk's invitations at 1440 x 900, UI-thread work only (target: each
// under 16 ms): the list of 300 outgoing invitations shown from the
// provider's value; one "gym_invite.status_changed" frame applied to that
// list; one frame applied to an open waiting sheet.

#include "config/api_config.h"
#include "core/clock.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/gym/gym_invite_sheets.h"
#include "widgets/lazy_row_list.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Feeds made-up invitations to a signed-in desk and times how the sheets on it show and update
// them. Each benchmark starts its own desk, and the two list benchmarks also script the rows the
// desk answers, then wait until the sheet holds all 300 before timing. The desk changes
// process-wide settings (clock, base URL, animations), so it puts them back when it goes, and
// sheets must be gone before it. Of every six rows two are accepted, and the first of those also
// has signed paperwork: inv-0 has it, inv-3 does not.
QList<QJsonObject> outgoingBenchRows(int count) {
    QList<QJsonObject> out;
    for (int i = 0; i < count; ++i) {
        QJsonObject row{{"id", QStringLiteral("inv-%1").arg(i)},
                        {"status", i % 3 == 0 ? "accepted" : "pending"},
                        {"invitee_username", QStringLiteral("socio.%1").arg(i)},
                        {"invitee_name", QStringLiteral("Socio Numero %1").arg(i)},
                        {"invitee_profile_picture", QJsonValue()}};
        if (i % 6 == 0) row.insert("paperwork_signed_at", "2026-12-20T06:00:00Z");
        out.append(row);
    }
    return out;
}

// A signed-in desk on the fake backend for the benchmark's life.
struct InviteBenchDesk {
    core::VirtualClock clock;
    fake::FakeBackend backend;
    std::unique_ptr<testsupport::SessionHarness> session;

    // False means the backend could not listen or the sign-in failed; callers then skip the
    // benchmark. The base URL is read only after listening and set before the session is created.
    bool start() {
        core::Clock::setInstance(&clock);
        AppAnim::setEnabled(false);
        if (!backend.listen()) return false;
        ApiConfig::setBaseUrl(backend.baseUrl());
        backend.loadDemoData();
        session = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        session->settled();
        return session->signIn(QStringLiteral("demo.staff"));
    }
    // The desk's list of invitations in progress answers these rows.
    void serve(const QList<QJsonObject>& rows) {
        // Call this before creating the sheet, whose wait for 300 rows depends on this answer.
        QJsonArray list;
        for (const QJsonObject& r : rows) list.append(r);
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/staff/gym-invites"), fake::Reply::json(QJsonObject{{"invites", list}}));
    }
    ~InviteBenchDesk() {
        // The session goes first, while the backend and clock it was given still exist. After a
        // failed listen it is still null and the reset does nothing.
        session.reset();
        ApiConfig::setBaseUrl({});
        AppAnim::setEnabled(true);
        // The global clock points at this object's member, so it must be cleared before that
        // member is destroyed.
        core::Clock::setInstance(nullptr);
    }
};

void BM_OutgoingInvitesBuild300(benchmark::State& state) {
    InviteBenchDesk desk;
    if (!desk.start()) {
        state.SkipWithError("no desk");
        return;
    }
    const QList<QJsonObject> rows = outgoingBenchRows(300);
    desk.serve(rows);
    OutgoingInvitesSheet sheet(desk.session->container(), nullptr);
    sheet.resize(520, 760);
    sheet.show();
    testsupport::waitUntil([&] { return sheet.rowCount() == 300; });
    // Read before the loop, because each pass ends with an empty list.
    state.counters["rows"] = double(sheet.rowCount());
    for (auto _ : state) {
        sheet.showInvites(rows);
        QCoreApplication::processEvents();
        state.PauseTiming();
        // Emptying the list outside the timing makes the next pass build all 300 rows again.
        sheet.showInvites({});
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OutgoingInvitesBuild300)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_OutgoingInvitesFrame(benchmark::State& state) {
    InviteBenchDesk desk;
    if (!desk.start()) {
        state.SkipWithError("no desk");
        return;
    }
    desk.serve(outgoingBenchRows(300));
    OutgoingInvitesSheet sheet(desk.session->container(), nullptr);
    sheet.resize(520, 760);
    sheet.show();
    testsupport::waitUntil([&] { return sheet.rowCount() == 300; });
    QCoreApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        // A row in view moves between "accepted" and "accepted with paperwork".
        const bool signedNow = (n++ % 2) == 0;
        // inv-3 starts accepted without paperwork, so the first frame (n = 0, signed) already
        // changes it. The next one sends null and takes the signature back, so no frame repeats
        // the state before it.
        sheet.applyFrame(QJsonObject{{"invite_id", "inv-3"},
                                     {"status", "accepted"},
                                     {"paperwork_signed_at", signedNow ? QJsonValue("2026-12-20T07:00:00Z") : QJsonValue()}});
        QCoreApplication::processEvents();
    }
    // Read after the loop, so the counter shows the row count the frames left behind.
    state.counters["rows"] = double(sheet.rowCount());
}
BENCHMARK(BM_OutgoingInvitesFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_WaitingSheetFrame(benchmark::State& state) {
    InviteBenchDesk desk;
    if (!desk.start()) {
        state.SkipWithError("no desk");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // A new sheet for each pass, since the update leaves the old one accepted. Building and
        // first showing it stay untimed.
        auto sheet = std::make_unique<StaffInviteWaitingSheet>(desk.session->container(), nullptr, QStringLiteral("inv-7"),
                                                               QStringLiteral("socio.7"));
        sheet->resize(460, 420);
        sheet->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        sheet->applyStatusUpdate(QStringLiteral("accepted"), QString(), std::nullopt);
        QCoreApplication::processEvents();
        state.PauseTiming();
        // Destroyed with the timer paused, so teardown is not counted in the update's time.
        sheet.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WaitingSheetFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
