// The chat on the UI thread:
// - opening a conversation whose local store holds 5,000 messages in a
//   window on screen, up to its first frame: the view built, the newest
//   stored rows read, the posted layout work done, the rows in view built
//   and the window painted into its backing store (MOVARA_BENCH_FRAME=x.png
//   keeps that frame); the server's answer is not waited for;
// - merging a refresh of the latest 50 messages (five of them new) into a
//   list of 2,000 rows held in memory;
// - reloading an inbox of 1,000 conversations: the local previews laid over
//   the fetched list, its change signature, the tab and the rows of the model.
//
// Signed in as the demo client against the fake backend on 127.0.0.1, over
// real stores in a temporary folder.
//
//   movara-chat-bench --benchmark_counters_tabular=true

#include "config/api_config.h"
#include "core/clock.h"
#include "models/chat_thread.h"
#include "models/conversation_list.h"
#include "providers/session_providers.h"
#include "services/local_db.h"
#include "support/fake_backend.h"
#include "support/session_harness.h"
#include "support/test_util.h"
#include "widgets/app_anim.h"
#include "widgets/chat/chat_conversation.h"
#include "widgets/chat/chat_inbox.h"
#include "widgets/chat/chat_list_view.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

const QString kGiulia = QStringLiteral("3f6c1d2a-8b4e-4c7a-9e21-5a0d7b9c1e01");
const QString kMarco = QStringLiteral("7a2e9c4b-1d3f-4e8a-b612-0c9d4e7f2a02");
const QString kLongChat = QStringLiteral("c-bench");
constexpr qint64 kStartMs = 1767225600000;  // 2026-01-01T00:00:00Z

QString isoAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

QJsonObject message(int i) {
    static const char* const lines[] = {"Com'è andato l'allenamento?", "Bene! Squat 4x6 a 60 kg 💪",
                                        "Domani scarico, mi raccomando lo stretching",
                                        "Ok, ci vediamo giovedì alle 18", "👍"};
    const bool mine = i % 3 == 0;
    return {{"id", 100000 + i},
            {"conversation_id", kLongChat},
            {"sender_id", mine ? kGiulia : kMarco},
            {"content", QString::fromUtf8(lines[i % 5])},
            {"created_at", isoAt(kStartMs + qint64(i) * 90000)},
            {"is_read", true}};
}

struct Fixture {
    fake::FakeBackend backend;
    core::VirtualClock clock{kStartMs + 5000LL * 90000};
    std::unique_ptr<testsupport::SessionHarness> session;

    Fixture() {
        backend.listen();
        ApiConfig::setBaseUrl(backend.baseUrl());
        core::Clock::setInstance(&clock);
        backend.loadDemoData();
        session = std::make_unique<testsupport::SessionHarness>(backend, &clock);
        session->settled();
        session->signIn(QStringLiteral("demo.client"));
        QJsonArray stored;
        for (int i = 0; i < 5000; ++i) stored.append(message(i));
        LocalDb* db = session->container().read(localDbProvider);
        testsupport::run(db->saveMessages(kLongChat, stored));
    }
    ~Fixture() {
        session.reset();
        core::Clock::setInstance(nullptr);
    }
};

std::unique_ptr<Fixture> g_fixture;

void BM_OpenConversationOf5000StoredMessages(benchmark::State& state) {
    Fixture& f = *g_fixture;
    // The window a user opens the chat in is on screen already.
    QWidget window;
    window.resize(560, 900);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    const QJsonObject conversation{{"id", kLongChat}, {"other_user_id", kMarco}, {"other_user_name", "Marco Bianchi"}};
    const QString framePath = qEnvironmentVariable("MOVARA_BENCH_FRAME");
    std::size_t rows = 0, shown = 0;
    for (auto _ : state) {
        auto* view = new ChatConversationView(f.session->container(), conversation, false, &window);
        view->setGeometry(window.rect());
        view->show();
        // What the event loop does before the first frame (layouts, polish,
        // queued calls; the server cannot answer: its socket is not read),
        // then the frame itself, into the window's backing store.
        QCoreApplication::sendPostedEvents();
        window.repaint();
        state.PauseTiming();
        rows = std::size_t(view->messages().size());
        shown = std::size_t(view->list()->visiblePositions().size());
        if (!framePath.isEmpty()) window.grab().save(framePath);
        delete view;
        // The refresh started by each open finds the view gone.
        testsupport::waitUntil([] { return false; }, 30);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["in_view"] = double(shown);
}
BENCHMARK(BM_OpenConversationOf5000StoredMessages)->Unit(benchmark::kMillisecond)->Iterations(20);

// The part of the opening that reads the store: the 5,000 rows decoded and sorted.
void BM_ReadTheStoredConversation(benchmark::State& state) {
    LocalDb* db = g_fixture->session->container().read(localDbProvider);
    std::size_t rows = 0;
    for (auto _ : state) rows = std::size_t(db->getMessages(kLongChat).size());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReadTheStoredConversation)->Unit(benchmark::kMillisecond);

void BM_MergeRefreshOf50Into2000Rows(benchmark::State& state) {
    chat_thread::Messages current;
    for (int i = 0; i < 2000; ++i) current.append(message(i));
    QJsonArray server;
    for (int i = 1955; i < 2005; ++i) server.append(message(i));
    const chat_thread::Viewer viewer{kGiulia, kMarco};
    std::size_t size = 0;
    for (auto _ : state) {
        const chat_thread::Merged merged = chat_thread::mergeRefresh(current, server, {}, {}, viewer);
        size = std::size_t(merged.list.size());
        benchmark::DoNotOptimize(merged.list.data());
    }
    state.counters["rows"] = double(size);
}
BENCHMARK(BM_MergeRefreshOf50Into2000Rows)->Unit(benchmark::kMicrosecond);

void BM_ReloadAnInboxOf1000Conversations(benchmark::State& state) {
    QJsonArray fetched;
    QList<QJsonObject> local;
    for (int i = 0; i < 1000; ++i) {
        const QJsonObject c{{"id", QStringLiteral("c-%1").arg(i)},
                            {"other_user_name", QStringLiteral("Socio %1").arg(i)},
                            {"last_message_preview", QStringLiteral("Ci vediamo in sala alle %1").arg(7 + i % 12)},
                            {"last_message_at", isoAt(kStartMs - qint64(i) * 60000)},
                            {"unread_count", i % 4},
                            {"is_request", i % 50 == 0}};
        fetched.append(c);
        QJsonObject twin = c;
        if (i % 10 == 0) twin.insert(QStringLiteral("last_message_at"), isoAt(kStartMs + 1000));
        if (i % 7 == 0) twin.insert(QStringLiteral("unread_count"), 0);
        local.append(twin);
    }
    ConversationListModel model;
    for (auto _ : state) {
        const QJsonArray shown = conversation_list::withLocalOverrides(fetched, local);
        benchmark::DoNotOptimize(conversation_list::signatureOf(fetched));
        model.setRows(conversation_list::filtered(shown, false, QString()));
    }
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(BM_ReloadAnInboxOf1000Conversations)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    AppAnim::setEnabled(false);
    g_fixture = std::make_unique<Fixture>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
