// bench: movara-staff-roles-bench backend
// The owner's staff roles at a large chain's size: a bundle of 30 roles and
// 300 staff members, "Ruoli e permessi" shown at 1440 x 900 with the list
// and the editor of a role. One iteration is one role change answered with
// the whole bundle: the reply applied to the roles provider, the list and
// the editor redrawn from it, the window laid out and painted: the time from
// the bundle applied to the frame painted, plus the parse of one reply (the
// loopback round trip to the fake backend is left out). Target: under 16 ms,
// for a reply that changes a level (arg 0) and one that renames a role (arg 1).

#include "config/api_config.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "providers/staff_permissions_provider.h"
#include "screens/owner/team/staff_role_editor.h"
#include "screens/owner/team/staff_roles_screen.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"

#include "bench_profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <benchmark/benchmark.h>

namespace {

const char* const kRolesBenchAreas[] = {"clients", "documents", "sales", "payments", "checkin", "courses", "community", "gym_profile"};

// variant changes the level of one area of the first role; renamed also
// changes that role's name (the list shows it, so the list is rebuilt).
QJsonObject rolesBenchBundle(int variant, bool renamed = false) {
    QJsonArray roles;
    for (int r = 0; r < 30; ++r) {
        QJsonObject levels;
        for (int a = 0; a < 8; ++a) {
            const int pick = (r + a + (r == 0 && a == 0 ? variant : 0)) % 3;
            levels.insert(QLatin1String(kRolesBenchAreas[a]), pick == 0 ? "none" : pick == 1 ? "view" : "edit");
        }
        roles.append(QJsonObject{{"id", QStringLiteral("r-%1").arg(r)},
                                 {"name", r == 0 && renamed && variant % 2 == 1 ? QStringLiteral("Ruolo di sala 0 bis")
                                                                                 : QStringLiteral("Ruolo di sala %1").arg(r)},
                                 {"color", QStringLiteral("#%1").arg(0x3B82F6 + r * 0x0A0B0C, 6, 16, QLatin1Char('0')).left(7)},
                                 {"permissions", levels},
                                 {"is_default", r == 0},
                                 {"member_count", 10 + r % 7}});
    }
    QJsonArray members;
    for (int m = 0; m < 300; ++m) {
        QJsonArray ids{QStringLiteral("r-%1").arg(m % 30)};
        if (m % 4 == 0) ids.append(QStringLiteral("r-%1").arg((m + 7) % 30));
        if (m % 9 == 0) ids.append(QStringLiteral("r-0"));
        members.append(QJsonObject{{"id", QStringLiteral("st-%1").arg(m)},
                                   {"username", QStringLiteral("collaboratore.%1").arg(m)},
                                   {"profile_picture", QJsonValue()},
                                   {"is_approved", m % 17 != 0},
                                   {"role_ids", ids},
                                   {"permissions", QJsonObject{{"clients", "edit"}, {"checkin", "edit"}}}});
    }
    return {{"roles", roles}, {"members", members}};
}

// Arg 0: each reply changes a level (the editor follows it, the list stays);
// arg 1: each reply also renames a role (the list is rebuilt too).
void BM_StaffRolesReplyRedraw(benchmark::State& state) {
    const bool renamed = state.range(0) == 1;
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
        const QString roles = QStringLiteral("/api/owner/staff-roles");
        backend.script(QStringLiteral("GET"), roles, fake::Reply::json(rolesBenchBundle(0)));
        backend.script(QStringLiteral("PUT"), roles + QStringLiteral("/r-0"), fake::Reply::json(rolesBenchBundle(1, renamed)));
        backend.script(QStringLiteral("PUT"), roles + QStringLiteral("/r-1"), fake::Reply::json(rolesBenchBundle(2, renamed)));
        testsupport::SessionHarness session(backend, &clock);
        session.settled();
        if (!session.signIn(QStringLiteral("demo.owner"))) {
            state.SkipWithError("no sign-in");
            return;
        }
        // Watching before the screen does: called first when a reply is applied.
        QElapsedTimer sinceApplied;
        QObject firstWatcher;
        session.container().watch(staffRolesProvider, &firstWatcher, [&](const core::AsyncValue<StaffRolesData>&) { sinceApplied.start(); });
        StaffRolesScreen screen(session.container());
        screen.resize(1440, 900);
        screen.show();
        testsupport::waitUntil([&] { return screen.editor() != nullptr; });
        testsupport::waitUntilQuiet();
        if (!screen.editor() || screen.editor()->memberList()->rows().size() != 300) {
            state.SkipWithError("the roles never showed");
            return;
        }
        QImage frame(screen.size(), QImage::Format_ARGB32_Premultiplied);
        // The parse of one reply (done before the value is applied, so not inside the window above).
        const QJsonObject reply = rolesBenchBundle(1);
        QElapsedTimer parse;
        parse.start();
        for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(StaffRolesData::fromJson(reply));
        const double parseSeconds = double(parse.nsecsElapsed()) / 1e9 / 20;
        StaffRolesNotifier& notifier = session.container().notifier(staffRolesProvider);
        int n = 0;
        for (auto _ : state) {
            StaffRolesNotifier::RoleChange change;
            change.name = QStringLiteral("Ruolo di sala %1").arg(n % 2);
            testsupport::run(notifier.updateRole(QStringLiteral("r-%1").arg(n % 2), change));
            ++n;
            bench_profile::Section measured;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            screen.render(&frame);
            benchmark::DoNotOptimize(frame.constBits());
            // From the bundle applied to the frame painted, plus the reply's parse.
            state.SetIterationTime(double(sinceApplied.nsecsElapsed()) / 1e9 + parseSeconds);
        }
    }
    AppAnim::setEnabled(true);
    core::Clock::setInstance(nullptr);
}
BENCHMARK(BM_StaffRolesReplyRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_StaffRolesBundleParse(benchmark::State& state) {
    const QJsonObject reply = rolesBenchBundle(1);
    for (auto _ : state) benchmark::DoNotOptimize(StaffRolesData::fromJson(reply));
}
BENCHMARK(BM_StaffRolesBundleParse)->Unit(benchmark::kMillisecond);

}  // namespace
