#include "services/sync_queue.h"

#include "config/api_config.h"
#include "core/box_store.h"
#include "core/clock.h"
#include "core/prefs.h"
#include "services/api_client.h"
#include "services/storage_service.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/fake_connectivity.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using testsupport::run;

namespace sync_queue_test {

const QString kPath = QStringLiteral("/api/x");

class SyncQueueTest : public testsupport::BackendTest {
public:  // the case tables drive the fixture
    void SetUp() override {
        BackendTest::SetUp();
        if (HasFatalFailure()) return;
        fresh();
    }
    // A new folder, session and program run; the backend keeps listening.
    void fresh() {
        endRun();
        backend.clearScripts();
        backend.clearRequests();
        connectivity.setOnline(true);
        reachable = true;
        currentUser.reset();
        delivered.clear();
        synced.clear();
        folder = testsupport::freshDir(QStringLiteral("syncqueue"));
        storage.reset();
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("prefs")) + QStringLiteral("/p.ini"));
        storage = std::make_unique<StorageService>(secure, *prefs);
        // The network: while unreachable every request's connection is dropped.
        backend.setHandler([this](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            if (!reachable) return fake::Reply::dropped();
            delivered.append(r);
            return fake::Reply::json(QJsonObject{{"ok", true}});
        });
        makeRun();
    }
    void TearDown() override {
        endRun();
        BackendTest::TearDown();
    }
    // One run of the program: a store over the folder, a REST client and a queue (not started).
    void endRun() {
        queue.reset();
        api.reset();
        store.reset();
    }
    void makeRun() {
        store = std::make_unique<core::BoxStore>(folder);
        api = std::make_unique<ApiClient>(*storage, &clock);
        queue = std::make_unique<SyncQueue>(*store, connectivity, &clock);
    }
    void startQueue() {
        run(queue->start(api->httpClient(), [this] { return currentUser; },
                         [this](const QJsonObject& item) { synced.append(item); }));
    }
    // The program ends (the queue idle) and starts again over the same folder.
    void restart() {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));
        endRun();
        makeRun();
    }
    void signIn(const QString& user) {
        run(storage->saveToken(QStringLiteral("tok_") + user));
        currentUser = user;
        queue->onAccountChanged(user);
    }
    void signedOutByServer() {
        run(storage->clearAll());
        currentUser.reset();
        queue->onAccountChanged(std::nullopt);
    }
    void goOffline() {
        reachable = false;
        connectivity.setOnline(false);
    }
    QString enqueueN(int n) { return run(queue->enqueue(QJsonObject{{"n", n}}, kPath)); }
    bool waitQuiet() { return testsupport::waitUntil([&] { return !queue->isDraining(); }); }
    QList<int> deliveredNumbers() const {
        QList<int> out;
        for (const auto& r : delivered) out.append(r.jsonObject().value(QLatin1String("n")).toInt(-1));
        return out;
    }
    QJsonObject storedItem(int index) {
        const auto entries = store->open(SyncQueue::kBoxName)->entries();
        return index < entries.size() ? entries.at(index).second.toObject() : QJsonObject{};
    }

    testsupport::FakeConnectivity connectivity;
    testsupport::MemorySecureStore secure;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    QString folder;
    std::unique_ptr<core::BoxStore> store;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<SyncQueue> queue;
    std::optional<QString> currentUser;
    bool reachable = true;
    QList<fake::RecordedRequest> delivered;
    QList<QJsonObject> synced;
};

}  // namespace sync_queue_test

using sync_queue_test::kPath;
using sync_queue_test::SyncQueueTest;

TEST_F(SyncQueueTest, ItemsOutliveARestartAndGoOutInTheOrderTheyWereQueued) {
    startQueue();
    signIn(QStringLiteral("a"));
    goOffline();
    QStringList ids;
    for (int i = 0; i < 20; ++i) ids.append(enqueueN(i));
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(queue->pendingCount(), 20);
    // A connection failure ends each pass at the first item and counts nothing.
    for (const auto& r : backend.requests()) EXPECT_EQ(r.jsonObject().value(QLatin1String("n")).toInt(), 0);
    const QJsonObject first = storedItem(0);
    EXPECT_EQ(first.value(QLatin1String("retries")).toInt(), 0);
    EXPECT_EQ(first.value(QLatin1String("id")).toString(), ids.first());
    EXPECT_EQ(first.value(QLatin1String("idempotencyKey")).toString(), ids.first());
    EXPECT_EQ(first.value(QLatin1String("userId")).toString(), QStringLiteral("a"));
    EXPECT_EQ(first.value(QLatin1String("createdAt")).toString(), QStringLiteral("2026-01-01T00:00:00.000Z"));

    restart();
    reachable = true;
    testsupport::LogCapture logs;
    startQueue();
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] 20 items from previous session — draining")).size(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); }));
    QList<int> expected;
    for (int i = 0; i < 20; ++i) expected.append(i);
    EXPECT_EQ(deliveredNumbers(), expected);
    EXPECT_EQ(queue->syncedTick(), 20);
    ASSERT_EQ(synced.size(), 20);
    EXPECT_EQ(synced.last().value(QLatin1String("id")).toString(), ids.last());
    for (const auto& r : delivered) EXPECT_EQ(r.header("authorization"), QByteArray("Bearer tok_a"));
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] Synced POST /api/x")).size(), 20);
}

TEST_F(SyncQueueTest, TriggersAfterConnectivityReturnsOrOnTheTenSecondSweep) {
    struct Case {
        const char* what;
        std::function<void(SyncQueueTest&)> trigger;
    } cases[] = {
        {"connectivity", [](SyncQueueTest& t) { t.connectivity.setOnline(true); }},
        {"sweep", [](SyncQueueTest& t) { t.clock.advance(SyncQueue::kSweepIntervalMs); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        startQueue();
        signIn(QStringLiteral("a"));
        reachable = false;
        enqueueN(1);
        ASSERT_TRUE(waitQuiet());
        reachable = true;
        // A change to only "none" is no reason to drain.
        testsupport::LogCapture logs;
        connectivity.setConnectionKinds({QStringLiteral("none")});
        ASSERT_TRUE(waitQuiet());
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] Connectivity changed: [none] (pending: 1)")).size(), 1);
        EXPECT_TRUE(delivered.isEmpty());
        EXPECT_EQ(queue->pendingCount(), 1);
        c.trigger(*this);
        ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0; }));
        EXPECT_EQ(deliveredNumbers(), QList<int>{1});
    }
}

TEST_F(SyncQueueTest, ServerErrorsAreRetriedFiveTimesInAllWhileLaterItemsGoOn) {
    for (int status : {400, 500}) {
        SCOPED_TRACE(status);
        fresh();
        startQueue();
        signIn(QStringLiteral("a"));
        testsupport::LogCapture logs;
        backend.script(QStringLiteral("POST"), kPath, fake::Reply::detail(status, QStringLiteral("bad")));
        enqueueN(1);
        ASSERT_TRUE(waitQuiet());
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] Retry 1/5 for /api/x")).size(), 1);
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] Server error: /api/x — ")).size(), 1);
        for (int n = 2; n <= 4; ++n) {
            clock.advance(SyncQueue::kSweepIntervalMs);
            ASSERT_TRUE(testsupport::waitUntil([&] {
                return logs.linesContaining(QStringLiteral("[SyncQueue] Retry %1/5").arg(n)).size() == 1;
            }));
        }
        ASSERT_TRUE(waitQuiet());
        EXPECT_EQ(storedItem(0).value(QLatin1String("retries")).toInt(), 4);
        EXPECT_EQ(storedItem(0).value(QLatin1String("body")).toObject(), (QJsonObject{{"n", 1}}));

        // The fifth failure deletes it; the item behind it is still sent in that pass.
        backend.clearScripts();
        backend.script(QStringLiteral("POST"), kPath, fake::Reply::detail(status, QStringLiteral("bad")), 1);
        const QString second = run(queue->enqueue(QJsonObject{{"n", 2}}, QStringLiteral("/api/y")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); }));
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] Giving up on /api/x after 5 retries")).size(), 1);
        EXPECT_EQ(deliveredNumbers(), QList<int>{2});
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kPath), 5);
        EXPECT_EQ(queue->syncedTick(), 1);
    }
}

TEST_F(SyncQueueTest, AnItemIsOnlySentWithTheSessionOfTheAccountThatQueuedIt) {
    struct Case {
        const char* nextAccount;
        QList<int> wantDelivered;
    } cases[] = {
        {"b", {}},       // another account signing in drops a's items
        {"a", {1, 2}},   // the same account again keeps them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nextAccount);
        fresh();
        startQueue();
        signIn(QStringLiteral("a"));
        goOffline();
        enqueueN(1);
        enqueueN(2);
        ASSERT_TRUE(waitQuiet());
        signedOutByServer();
        reachable = true;
        connectivity.setOnline(true);
        clock.advance(SyncQueue::kSweepIntervalMs);
        ASSERT_TRUE(waitQuiet());
        EXPECT_TRUE(delivered.isEmpty()) << "sent while nobody was signed in";

        const QString next = QString::fromLatin1(c.nextAccount);
        // The session of the next account exists before the queue is told of it.
        run(storage->saveToken(QStringLiteral("tok_") + next));
        currentUser = next;
        if (next != QLatin1String("a")) {
            clock.advance(SyncQueue::kSweepIntervalMs);
            ASSERT_TRUE(waitQuiet());
            EXPECT_TRUE(delivered.isEmpty()) << "sent with another account's session";
            EXPECT_EQ(queue->pendingCount(), 2);
        }
        queue->onAccountChanged(next);
        ASSERT_TRUE(testsupport::waitUntil([&] { return deliveredNumbers() == c.wantDelivered; }));
        ASSERT_TRUE(waitQuiet());
        EXPECT_EQ(queue->pendingCount(), 0);
        for (const auto& r : delivered) EXPECT_EQ(r.header("authorization"), QByteArray("Bearer tok_a"));
        restart();
        startQueue();
        EXPECT_EQ(queue->pendingCount(), 0);
    }
}

TEST_F(SyncQueueTest, AnAccountChangeWhileTheRequestIsPreparedHoldsTheItem) {
    // The account is a's when the drain picks the item, b's once the session header is on the request.
    int calls = 0;
    run(queue->start(api->httpClient(), [&]() -> std::optional<QString> {
        return ++calls <= 2 ? QStringLiteral("a") : QStringLiteral("b");  // enqueue, drain check, then the send
    }));
    run(storage->saveToken(QStringLiteral("tok_b")));
    enqueueN(1);
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_EQ(queue->pendingCount(), 1);
    EXPECT_EQ(storedItem(0).value(QLatin1String("retries")).toInt(), 0);
}

TEST_F(SyncQueueTest, AnItemThatCannotBeStoredIsReportedToTheCaller) {
    struct Case {
        const char* what;
        std::function<void(SyncQueueTest&)> setUp;
        SyncQueueError::Reason reason;
    } cases[] = {
        {"not started", [](SyncQueueTest& t) { t.currentUser = QStringLiteral("a"); }, SyncQueueError::Reason::notStarted},
        {"nobody signed in", [](SyncQueueTest& t) { t.startQueue(); }, SyncQueueError::Reason::noAccount},
        {"storage failure",
         [](SyncQueueTest& t) {
             t.startQueue();
             t.signIn(QStringLiteral("a"));
             t.store->close(SyncQueue::kBoxName);
         },
         SyncQueueError::Reason::storageFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.setUp(*this);
        testsupport::LogCapture logs;
        try {
            enqueueN(1);
            ADD_FAILURE() << "enqueue reported success";
        } catch (const SyncQueueError& e) {
            EXPECT_EQ(e.reason(), c.reason);
        }
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] NOT saved: POST /api/x — ")).size(), 1);
        EXPECT_TRUE(logs.linesContaining(QStringLiteral("[SyncQueue] Enqueued")).isEmpty());
        restart();
        EXPECT_EQ(store->open(SyncQueue::kBoxName)->count(), 0);
    }
}

TEST_F(SyncQueueTest, ADamagedQueueFileIsMovedAsideAndTheQueueStartsEmpty) {
    startQueue();
    signIn(QStringLiteral("a"));
    goOffline();
    for (int i = 0; i < 50; ++i) enqueueN(i);
    ASSERT_TRUE(waitQuiet());
    restart();
    {
        QFile f(store->boxPath(SyncQueue::kBoxName) + QStringLiteral("/data.mdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(4096, 'x'));
    }
    testsupport::LogCapture logs;
    startQueue();
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] queue file damaged (")).size(), 1) << logs.joined().toStdString();
    EXPECT_EQ(logs.linesContaining(QStringLiteral("moved aside to ")).size(), 1);
    EXPECT_TRUE(queue->isDurable());
    EXPECT_EQ(queue->pendingCount(), 0);
    EXPECT_TRUE(QFile::exists(store->boxPath(SyncQueue::kBrokenBoxName) + QStringLiteral("/data.mdb")));

    enqueueN(7);
    ASSERT_TRUE(waitQuiet());
    restart();
    startQueue();
    EXPECT_EQ(queue->pendingCount(), 1);
}

TEST_F(SyncQueueTest, AnUnopenableBoxFallsBackToMemoryAndIsCarriedOverOnReopen) {
    // A plain file where the box's folder belongs: opening fails (not as damage).
    const QString boxPath = store->boxPath(SyncQueue::kBoxName);
    QDir().mkpath(folder);
    {
        QFile f(boxPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    testsupport::LogCapture logs;
    testsupport::Pending<bool> started;
    testsupport::start([](SyncQueueTest* t) -> QCoro::Task<bool> {
        co_await t->queue->start(t->api->httpClient(), [t] { return t->currentUser; });
        co_return true;
    }(this), started);
    EXPECT_EQ(logs.linesContaining(QStringLiteral("— retrying once")).size(), 1);
    clock.advance(SyncQueue::kReopenDelayMs);
    ASSERT_TRUE(testsupport::waitUntil([&] { return started.done; }));
    EXPECT_EQ(logs.linesContaining(QStringLiteral("— in-memory")).size(), 1);
    EXPECT_FALSE(queue->isDurable());

    signIn(QStringLiteral("a"));
    goOffline();
    enqueueN(1);
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] Enqueued POST /api/x (1 pending, NOT durable)")).size(), 1);
    ASSERT_TRUE(waitQuiet());

    ASSERT_TRUE(QFile::remove(boxPath));
    clock.advance(SyncQueue::kSweepIntervalMs);
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] durable box reopened (1 items carried over)")).size(), 1);
    EXPECT_TRUE(queue->isDurable());
    enqueueN(2);
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] Enqueued POST /api/x (2 pending)")).size(), 1);
    ASSERT_TRUE(waitQuiet());

    restart();
    reachable = true;
    startQueue();
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); }));
    EXPECT_EQ(deliveredNumbers(), (QList<int>{1, 2}));
}
