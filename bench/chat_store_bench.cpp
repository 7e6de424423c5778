// What the chat reads from its local store on a timer, with 500 and with
// 50,000 stored messages (the open conversation's 500 among them, three of
// them still queued; the others spread over conversations of 500 each):
// - the store reads of a server refresh of the open conversation (every 12 s
//   and on every reconnect): the rows still queued and the hidden ids;
// - a tick of the request queue with the conversation open in a window: the
//   listed rows still queued looked up in the store;
// - for comparison, reading the whole stored conversation as the refresh
//   once did (it decodes every stored message to find the conversation's).
// The figures of the first two must not grow with the store.
//
// Signed in as the demo client against the fake backend on 127.0.0.1, over
// real stores in a temporary folder.
//
//   movara-chat-store-bench --benchmark_counters_tabular=true

#include "support/chat_bench_fixture.h"
#include "providers/session_providers.h"
#include "services/sync_queue.h"

namespace {

using chat_bench::isoAt;
using chat_bench::kGiulia;
using chat_bench::kMarco;
using chat_bench::kStartMs;
const QString kOpenChat = QStringLiteral("c-bench");
constexpr int kPerConversation = 500;

QJsonObject storedMessage(const QString& conversation, int i, bool queued) {
    QJsonObject m{{"id", QStringLiteral("%1-%2").arg(conversation).arg(i)},
                  {"conversation_id", conversation},
                  {"sender_id", i % 3 == 0 ? kGiulia : kMarco},
                  {"content", QStringLiteral("Messaggio %1: ci vediamo giovedì alle 18 in sala pesi").arg(i)},
                  {"created_at", isoAt(kStartMs + qint64(i) * 90000)},
                  {"is_read", true}};
    if (queued) m.insert(QStringLiteral("_queued"), true);
    return m;
}

std::unique_ptr<chat_bench::Fixture> g_fixture;

// The store holding `total` messages: the open conversation's 500 (the newest three queued) and the others'.
void fillStore(int total) {
    LocalDb* db = g_fixture->session->container().read(localDbProvider);
    testsupport::run(db->clearAll());
    for (int c = 0; c * kPerConversation < total; ++c) {
        const QString id = c == 0 ? kOpenChat : QStringLiteral("c-other-%1").arg(c);
        QJsonArray batch;
        for (int i = 0; i < kPerConversation; ++i) batch.append(storedMessage(id, i, c == 0 && i >= kPerConversation - 3));
        if (c == 0) {
            // Queued rows are written one by one, as a send made offline writes them.
            for (const QJsonValue& v : batch) {
                QJsonObject m = v.toObject();
                m.insert(QStringLiteral("_conv_id"), id);
                testsupport::run(db->addMessage(m));
            }
        } else {
            testsupport::run(db->saveMessages(id, batch));
        }
    }
}

void BM_RefreshReadsTheStore(benchmark::State& state) {
    fillStore(int(state.range(0)));
    LocalDb* db = g_fixture->session->container().read(localDbProvider);
    std::size_t queued = 0;
    for (auto _ : state) {
        const QList<QJsonObject> rows = db->getQueuedMessages(kOpenChat);
        const QSet<QString> hidden = db->hiddenMessageIds();
        queued = std::size_t(rows.size());
        benchmark::DoNotOptimize(hidden.size());
    }
    state.counters["stored"] = double(state.range(0));
    state.counters["queued"] = double(queued);
}
BENCHMARK(BM_RefreshReadsTheStore)->Arg(500)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_QueueTickWithTheChatOpen(benchmark::State& state) {
    fillStore(int(state.range(0)));
    QWidget window;
    window.resize(560, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    const QJsonObject conversation{{"id", kOpenChat}, {"other_user_id", kMarco}, {"other_user_name", "Marco Bianchi"}};
    auto* view = new ChatConversationView(g_fixture->session->container(), conversation, false, &window);
    view->setGeometry(window.rect());
    view->show();
    testsupport::waitUntil([&] { return !view->messages().isEmpty(); }, 5000);
    const std::shared_ptr<SyncQueue> queue = g_fixture->session->container().read(syncQueueProvider);
    int tick = 0;
    for (auto _ : state) Q_EMIT queue->syncedTickChanged(++tick);
    state.counters["stored"] = double(state.range(0));
    state.counters["listed"] = double(view->messages().size());
    delete view;
    testsupport::waitUntil([] { return false; }, 30);
}
BENCHMARK(BM_QueueTickWithTheChatOpen)->Arg(500)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_ReadTheWholeStoredConversation(benchmark::State& state) {
    fillStore(int(state.range(0)));
    LocalDb* db = g_fixture->session->container().read(localDbProvider);
    std::size_t rows = 0;
    for (auto _ : state) rows = std::size_t(db->getMessages(kOpenChat).size());
    state.counters["stored"] = double(state.range(0));
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReadTheWholeStoredConversation)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return chat_bench::run<chat_bench::Fixture>(argc, argv, g_fixture, [] {
        return std::make_unique<chat_bench::Fixture>(kOpenChat, 0, [](int) { return QJsonObject(); });
    });
}
