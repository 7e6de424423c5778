// The notifications list on the UI thread, with 1,000 entries:
// - the first paint after the reply: the reply applied to the list (the live
//   rows merged in, the model reset), the posted layout work done and the
//   window painted into its backing store; only the rows in view are drawn;
// - a live insert from the hosted database: the row put on top, the unread
//   counter bumped and the window painted again.
//
// Signed in as the demo client against the fake backend on 127.0.0.1, over
// real stores in a temporary folder.
//
//   movara-notifications-bench --benchmark_counters_tabular=true

#include "config/api_config.h"
#include "core/clock.h"
#include "support/demo_client_run.h"
#include "support/fake_backend.h"
#include "support/fake_hosted_db.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/community/notifications_list.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

// Base time of the whole run: it is passed to the demo client's setup and is the creation time of
// entry 0, so the dates in the rows don't depend on the day the bench is run.
constexpr qint64 kStartMs = 1767225600000;  // 2026-01-01T00:00:00Z

// Builds entry i from i alone, so every run gets the same rows. Type and text are picked by the
// same i % 8, which means the two arrays must keep the same length and order: i = 9 gives
// "community_like" with the text about the liked post.
QJsonObject benchNotification(int i) {
    static const char* const types[] = {"friend_request", "community_like", "appointment_confirmed", "lesson_moved",
                                        "chat_message", "gate_denied", "course_pending", "welcome"};
    static const char* const texts[] = {"Chiara Esposito vuole aggiungerti agli amici",
                                        "A Luca Moretti piace il tuo post sul circuito del martedì",
                                        "Sessione con Marco Bianchi confermata per giovedì alle 18:30",
                                        "Functional 45 del 12/01 è stata spostata alle 19:00: confermi la presenza?",
                                        "Sara Conti: Domani alle 6:30 ci sei?", "Ingresso negato al tornello 1",
                                        "Nuovo corso da approvare: «Yoga al tramonto»", "Benvenuta in palestra!"};
    // Each entry is ten minutes older than the one before, so ascending i is newest first: entry
    // 999 lies 9,990 minutes back, at 2025-12-25T01:30Z. Entries whose i divides by 3 are unread,
    // 334 of the first 1,000.
    return {{"id", QStringLiteral("n-%1").arg(i)},
            {"type", QString::fromLatin1(types[i % 8])},
            {"message", QString::fromUtf8(texts[i % 8])},
            {"read", i % 3 != 0},
            {"created_at", QDateTime::fromMSecsSinceEpoch(kStartMs - qint64(i) * 600000, Qt::UTC).toString(Qt::ISODateWithMs)},
            {"gym_id", i % 11 == 0 ? QStringLiteral("g2") : QString()},
            {"gym_name", "Movara Fitness Torino"}};
}

// The signed-in demo run plus the 1,000 rows, built once so that making the JSON isn't part of
// either timing.
struct Fixture : testsupport::DemoClientRun {
    QList<QJsonObject> rows;

    Fixture() : DemoClientRun(kStartMs) {
        for (int i = 0; i < 1000; ++i) rows.append(benchNotification(i));
    }
};

// Filled in main once the QApplication exists, and shared by both benchmarks, which dereference it
// without a check. It is a pointer so that main also decides when it is torn down.
std::unique_ptr<Fixture> g_fixture;

void BM_FirstPaintOf1000Notifications(benchmark::State& state) {
    Fixture& f = *g_fixture;
    QWidget window;
    window.resize(440, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    std::size_t shown = 0;
    for (auto _ : state) {
        // Each round needs a list that hasn't shown the rows yet, so a new one is built with the
        // clock stopped. Its own load is waited for and its first layout and paint are finished
        // here; otherwise that work would run into the timed part.
        state.PauseTiming();
        auto* list = new NotificationsContent(f.session->container(), true, &window);
        list->setGeometry(window.rect());
        list->show();
        testsupport::waitUntil([list] { return !list->isLoading(); });
        QCoreApplication::sendPostedEvents();
        window.repaint();
        state.ResumeTiming();
        // The timed part: the rows are applied, the layout events this posts are delivered by hand
        // because no event loop is running, and repaint() paints at once instead of queueing an
        // update.
        list->applyReply(f.rows, 0);
        QCoreApplication::sendPostedEvents();
        window.repaint();
        state.PauseTiming();
        // The count has to be read before the list is deleted. The delete is explicit because the
        // window, which is the parent, outlives the loop and would otherwise collect 30 lists.
        shown = std::size_t(list->notifications().size());
        delete list;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(shown);
}
BENCHMARK(BM_FirstPaintOf1000Notifications)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_LiveInsertInto1000Notifications(benchmark::State& state) {
    Fixture& f = *g_fixture;
    QWidget window;
    window.resize(440, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    auto* list = new NotificationsContent(f.session->container(), true, &window);
    list->setGeometry(window.rect());
    list->show();
    testsupport::waitUntil([list] { return !list->isLoading(); });
    // The list is filled and painted once before the loop, so the rounds time inserts into a list
    // that is already on show.
    list->applyReply(f.rows, 0);
    QCoreApplication::sendPostedEvents();
    window.repaint();
    testsupport::FakeHostedDbClient* hosted = f.session->hostedDb->fakeClient();
    // Starts well above the 0 to 999 of the seeded rows. The number also picks the type, text and
    // read flag, so these vary from one insert to the next.
    int next = 5000;
    for (auto _ : state) {
        QJsonObject row = benchNotification(next);
        // Replaces the id that came with the row, for example "n-5000" with "n-live-5000". The
        // increment happens here, after the row was built, so both use the same number.
        row.insert(QStringLiteral("id"), QStringLiteral("n-live-%1").arg(next++));
        // Without a hosted client nothing is delivered and the loop times only an idle repaint.
        // The "live" counter is then 0, so check that it is 1 before trusting the figure.
        if (hosted) hosted->deliver(QStringLiteral("sheet-notifications"), QStringLiteral("INSERT"), QStringLiteral("notifications"), row);
        QCoreApplication::sendPostedEvents();
        window.repaint();
    }
    state.counters["rows"] = double(list->notifications().size());
    state.counters["live"] = hosted && list->isLive() ? 1 : 0;
    delete list;
}
// All 200 inserts go to the same list, so the fixed count keeps its growth, and with it the
// figure, comparable between runs.
BENCHMARK(BM_LiveInsertInto1000Notifications)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this when the application object is constructed, so it must be set first. It
    // replaces any value from the caller's environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    // Must come before the fixture is made, so that paths worked out from HOME while it is set up
    // lead into the temporary folder.
    qputenv("HOME", home.path().toUtf8());
    AppAnim::setEnabled(false);
    g_fixture = std::make_unique<Fixture>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The fixture goes while the application and the temporary folder still exist. Objects it
    // handed to deleteLater() are then destroyed by the next call, since no event loop will run
    // again to do it.
    g_fixture.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
