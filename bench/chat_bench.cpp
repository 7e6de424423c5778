// The chat on the UI thread:
// - opening a conversation whose local store holds 5,000 messages in a
//   window on screen, up to its first frame: the view built, the newest
//   stored rows read, the posted layout work done, the rows in view built
//   and the window painted into its backing store (MOVARA_BENCH_FRAME=x.png
//   keeps that frame); the server's answer is not waited for; the store's
//   reads alone (the newest window, a page back, a queued row by id);
// - merging a refresh of the latest 50 messages (five of them new) into a
//   list of 2,000 rows held in memory;
// - reloading an inbox of 1,000 conversations: the local previews laid over
//   the fetched list, its change signature, the tab and the rows of the model.
//
// Signed in as the demo client against the fake backend on 127.0.0.1, over
// real stores in a temporary folder.
//
//   movara-chat-bench --benchmark_counters_tabular=true

#include "support/chat_bench_fixture.h"
#include "models/chat_thread.h"
#include "models/conversation_list.h"
#include "providers/chat_memory.h"
#include "widgets/chat/chat_inbox.h"
#include "widgets/chat/chat_list_view.h"

namespace {

using chat_bench::isoAt;
using chat_bench::kGiulia;
using chat_bench::kMarco;
using chat_bench::kStartMs;
const QString kLongChat = QStringLiteral("c-bench");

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

std::unique_ptr<chat_bench::Fixture> g_fixture;

void BM_OpenConversationOf5000StoredMessages(benchmark::State& state) {
    std::size_t rows = 0, shown = 0;
    g_fixture->openToFirstFrame(state, {}, [&](ChatConversationView* view) {
        rows = std::size_t(view->messages().size());
        shown = std::size_t(view->list()->visiblePositions().size());
    });
    state.counters["rows"] = double(rows);
    state.counters["in_view"] = double(shown);
}
BENCHMARK(BM_OpenConversationOf5000StoredMessages)->Unit(benchmark::kMillisecond)->Iterations(20);

// The reads of the opening, as ChatConversationView::load makes them: the
// newest window of the 5,000 stored rows, and the copy kept in memory for
// the run (the older rows are read a page at a time as the person scrolls
// back, never all at once).
void BM_ReadTheStoredConversation(benchmark::State& state) {
    LocalDb* db = g_fixture->session->container().read(localDbProvider);
    const auto memory = g_fixture->session->container().read(chatMemoryProvider);
    std::size_t rows = 0;
    for (auto _ : state) {
        LocalDb::MessagePage local = db->getMessagePage(kLongChat, ChatConversationView::kStoreWindow);
        const chat_thread::Messages cached = memory ? memory->cachedMessages(kLongChat) : chat_thread::Messages();
        rows = std::size_t(local.messages.size());
        benchmark::DoNotOptimize(cached.size());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReadTheStoredConversation)->Unit(benchmark::kMillisecond);

// The sync tick while messages are queued: the five listed rows still
// marked as queued looked up in the store one by one.
void BM_SyncTickLooksUpTheQueuedRows(benchmark::State& state) {
    LocalDb* db = g_fixture->session->container().read(localDbProvider);
    const LocalDb::MessagePage window = db->getMessagePage(kLongChat, ChatConversationView::kStoreWindow);
    QStringList ids;
    for (int i = 0; i < 5 && i < window.messages.size(); ++i) ids.append(chat_thread::idOf(window.messages.at(window.messages.size() - 1 - i)));
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QString& id : ids)
            if (db->getMessage(id)) ++found;
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_SyncTickLooksUpTheQueuedRows)->Unit(benchmark::kMicrosecond);

// What opening the conversation reads from its store: the newest window of
// rows (the rest is read a page at a time as the person scrolls back).
void BM_ReadTheStoredConversationsNewestWindow(benchmark::State& state) {
    LocalDb* db = g_fixture->session->container().read(localDbProvider);
    std::size_t rows = 0;
    for (auto _ : state) rows = std::size_t(db->getMessagePage(kLongChat, ChatConversationView::kStoreWindow).messages.size());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReadTheStoredConversationsNewestWindow)->Unit(benchmark::kMillisecond);

// Scrolling back: one more page of the store from where the window ends.
void BM_ReadTheStoredConversationsNextPage(benchmark::State& state) {
    LocalDb* db = g_fixture->session->container().read(localDbProvider);
    const LocalDb::MessagePage window = db->getMessagePage(kLongChat, ChatConversationView::kStoreWindow);
    std::size_t rows = 0;
    for (auto _ : state)
        rows = std::size_t(db->getMessagePage(kLongChat, ChatConversationView::kStorePage, window.older).messages.size());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReadTheStoredConversationsNextPage)->Unit(benchmark::kMillisecond);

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
    return chat_bench::run<chat_bench::Fixture>(argc, argv, g_fixture, [] {
        return std::make_unique<chat_bench::Fixture>(kLongChat, 5000, [](int i) { return message(i); });
    });
}
