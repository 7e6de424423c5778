/*
 * These tests run SyncQueue against a fake HTTP backend with virtual time and a box store in a
 * real folder, so that order, waits and restarts can be checked exactly. An item enqueued through
 * the queue is stored in the box, sent through the ApiClient's HTTP client with the stored session
 * token, and passed to the recordSynced callback once accepted. The fixture separates two kinds of
 * state: the store, client and queue make up one program run and are replaced by restart(), while
 * the folder, session storage and backend carry over until fresh() resets them. Replies scripted
 * on the backend come before its handler, and only the handler fills the delivered list, so a
 * scripted answer shows up among the requests but not among the deliveries.
 */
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
#include "support/disk_commit_watch.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QDir>
#include <QLocale>
#include <coroutine>
#include <QFile>
#include <gtest/gtest.h>

using testsupport::run;

namespace sync_queue_test {

const QString kPath = QStringLiteral("/api/x");

// Holds a task until released.
struct Gate {
    // Room for one suspended coroutine. The handle is empty while nobody waits, and a second
    // waiter would overwrite the first.
    std::coroutine_handle<> waiter;
    bool open = false;
    // Opens the gate before resuming, so code that awaits it again passes straight through. The
    // handle is taken out of the gate first and so can't be resumed twice. With nobody waiting,
    // the call only opens the gate.
    void release() {
        open = true;
        if (std::coroutine_handle<> h = std::exchange(waiter, {})) h.resume();
    }
};
// Awaits the gate it points to: an open gate doesn't suspend at all, a closed one keeps the
// coroutine's handle for release().
struct GateAwaiter {
    Gate* gate;
    bool await_ready() const noexcept { return gate->open; }
    void await_suspend(std::coroutine_handle<> h) noexcept { gate->waiter = h; }
    void await_resume() const noexcept {}
};

// Holds everything a run needs plus the switches that tests flip: who is signed in, whether the
// line works, and whether the delivery callback is held. The clock and the backend come from the
// base class.
class SyncQueueTest : public testsupport::BackendTest {
public:  // the case tables drive the fixture
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the backend is used.
        if (HasFatalFailure()) return;
        QObject::connect(&backend, &fake::FakeBackend::requestReceived, &context,
                         [this](const fake::RecordedRequest&) { arrivals.append(clock.monotonicMs()); });
        fresh();
    }
    // A new folder, session and program run; the backend keeps listening.
    void fresh() {
        // The running queue, client and store go first, because the storage and prefs they work
        // with are replaced further down. Tests with a case table call fresh() once per row. The
        // secure store is not emptied here; signIn overwrites the token in it.
        endRun();
        backend.clearScripts();
        clearRequests();
        connectivity.setOnline(true);
        // This switch is separate from the connectivity object. One decides whether requests get
        // through, the other what the queue is told about the network, and several tests set them
        // differently.
        reachable = true;
        currentUser.reset();
        delivered.clear();
        synced.clear();
        holdCallback = false;
        gate = Gate{};
        folder = testsupport::freshDir(QStringLiteral("syncqueue"));
        // The storage service is built on the Prefs, so it is destroyed before the Prefs is
        // replaced.
        storage.reset();
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("prefs")) + QStringLiteral("/p.ini"));
        storage = std::make_unique<StorageService>(secure, *prefs);
        // The network: while unreachable every request's connection is dropped.
        backend.setHandler([this](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            // A dropped request is answered before the append, so the delivered list holds only
            // requests that the backend really accepted.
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
        // The queue is built on the store and uses the client's HTTP object, so it is the first to
        // go. On the very first call all three are still null, and reset() then does nothing.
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
        // The queue gets a function for the current user and not a value, so a test changes the
        // account by assigning currentUser, without necessarily telling the queue.
        run(queue->start(api->httpClient(), [this] { return currentUser; },
                         [this](QJsonObject item) -> QCoro::Task<void> { return recordSynced(std::move(item)); }));
    }
    // Takes the item by value: the coroutine may be suspended at the gate for longer than the
    // caller's object lives.
    QCoro::Task<void> recordSynced(QJsonObject item) {
        // The callback may be held open (a kill while the item's outcome is being recorded).
        if (holdCallback) {
            GateAwaiter wait{&gate};
            co_await wait;
            if (!queue) co_return;  // that run is gone
        }
        synced.append(item);
    }
    // The program ends (the queue idle) and starts again over the same folder.
    void restart() {
        // Waits for the pass in progress to finish, which makes this an orderly end. A kill in the
        // middle of the work is played by calling endRun() directly.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));
        endRun();
        makeRun();
    }
    void signIn(const QString& user) {
        // The token and its account are stored before the queue hears of the user, since the
        // announcement can start a pass that needs them at once.
        run(storage->saveToken(QStringLiteral("tok_") + user, user));
        currentUser = user;
        queue->onAccountChanged(user);
    }
    void signedOutByServer() {
        // The stored session is cleared first, so that no token is left by the time the queue
        // learns that nobody is signed in. The queued items are not touched here.
        run(storage->clearAll());
        currentUser.reset();
        queue->onAccountChanged(std::nullopt);
    }
    void goOffline() {
        // The line goes down before the queue is told, so whatever it does in response already
        // meets dropped connections.
        reachable = false;
        connectivity.setOnline(false);
    }
    void clearRequests() {
        // Both lists are emptied together, because some tests match the request at an index with
        // the arrival time at the same index.
        backend.clearRequests();
        arrivals.clear();
    }
    // Account a queues items 1 and 2 while the line is down.
    void queueTwoWhileOffline() {
        startQueue();
        signIn(QStringLiteral("a"));
        goOffline();
        enqueueN(1);
        enqueueN(2);
        ASSERT_TRUE(waitQuiet());
    }
    // Tags the body with a number, by which the tests recognise items later, and returns the id
    // the queue gave the item. A refused enqueue comes out as an exception.
    QString enqueueN(int n) { return run(queue->enqueue(QJsonObject{{"n", n}}, kPath)); }
    bool waitQuiet() { return testsupport::waitUntil([&] { return !queue->isDraining(); }); }
    QList<int> deliveredNumbers() const {
        QList<int> out;
        // A body without a number counts as -1, which no test uses for an item, so a stray request
        // shows up in the comparison.
        for (const auto& r : delivered) out.append(r.jsonObject().value(QLatin1String("n")).toInt(-1));
        return out;
    }
    // Reads the item from the box and not through the queue. An index past the end gives an empty
    // object, so it can be polled while the item is still on its way.
    QJsonObject storedItem(int index) {
        const auto entries = store->open(SyncQueue::kBoxName)->entries();
        return index < entries.size() ? entries.at(index).second.toObject() : QJsonObject{};
    }
    // Moves virtual time in steps, letting each drain end.
    void advanceBy(qint64 ms, qint64 step = 1000) {
        // Moves in whole steps and can overshoot when ms is not a multiple of step: 12000 in steps
        // of 5000 takes three steps and moves 15000. Waiting after each step keeps virtual time
        // from passing while a request is on the wire.
        for (qint64 t = 0; t < ms; t += step) {
            clock.advance(step);
            waitQuiet();
        }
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
    // Requests answered by the handler, in order of arrival; refusals and drops are not in it.
    QList<fake::RecordedRequest> delivered;
    QList<QJsonObject> synced;
    bool holdCallback = false;
    Gate gate;
    QObject context;
    QList<qint64> arrivals;  // the virtual time at which each recorded request arrived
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
    // No key was passed to enqueue, so the item's own id serves as its idempotency key and stays
    // with it in the box.
    EXPECT_EQ(first.value(QLatin1String("idempotencyKey")).toString(), ids.first());
    EXPECT_EQ(first.value(QLatin1String("userId")).toString(), QStringLiteral("a"));
    // The virtual clock has not moved since the test began, so the stored time is its starting
    // moment.
    EXPECT_EQ(first.value(QLatin1String("createdAt")).toString(), QStringLiteral("2026-01-01T00:00:00.000Z"));

    restart();
    // Only the line is restored. The connectivity object still reports offline, so it is the start
    // of the queue that sends the leftover items.
    reachable = true;
    testsupport::LogCapture logs;
    startQueue();
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] 20 items from previous session — draining")).size(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); }));
    QList<int> expected;
    for (int i = 0; i < 20; ++i) expected.append(i);
    EXPECT_EQ(deliveredNumbers(), expected);
    // The counter belongs to the new queue object, which delivered all 20 items itself.
    EXPECT_EQ(queue->syncedTick(), 20);
    ASSERT_EQ(synced.size(), 20);
    EXPECT_EQ(synced.last().value(QLatin1String("id")).toString(), ids.last());
    // The restart kept the session storage, so the items go out with the token saved before it.
    for (const auto& r : delivered) EXPECT_EQ(r.header("authorization"), QByteArray("Bearer tok_a"));
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] Synced POST /api/x")).size(), 20);
}

TEST_F(SyncQueueTest, TriggersAfterConnectivityReturnsOrOnTheTenSecondSweep) {
    struct Case {
        const char* what;
        std::function<void(SyncQueueTest&)> trigger;
    } cases[] = {
        {"connectivity", [](SyncQueueTest& t) { t.connectivity.setOnline(true); }},
        // Quietly: no time passes while a request is on the wire, so none
        // times out with its answer on the way and goes out a second time.
        {"sweep", [](SyncQueueTest& t) { ASSERT_TRUE(testsupport::advanceQuietly(t.clock, SyncQueue::kSweepIntervalMs, 250)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        startQueue();
        signIn(QStringLiteral("a"));
        // The connectivity object still says online here. The item stays queued only because its
        // request is dropped.
        reachable = false;
        enqueueN(1);
        ASSERT_TRUE(waitQuiet());
        reachable = true;
        // A change to only "none" is no reason to drain.
        testsupport::LogCapture logs;
        // The change is logged but starts nothing. It also puts the connectivity object into a
        // state from which setOnline(true) is a real change in the first row.
        connectivity.setConnectionKinds({QStringLiteral("none")});
        ASSERT_TRUE(waitQuiet());
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] Connectivity changed: [none] (pending: 1)")).size(), 1);
        EXPECT_TRUE(delivered.isEmpty());
        EXPECT_EQ(queue->pendingCount(), 1);
        // In the second row the kinds still read "none", so nothing but passing time can bring the
        // item out.
        c.trigger(*this);
        ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0; }));
        EXPECT_EQ(deliveredNumbers(), QList<int>{1});
    }
}

TEST_F(SyncQueueTest, AnOutageCostsNoItemAndTheItemsBehindAFailingOneWait) {
    struct Case {
        const char* what;
        fake::Reply reply;
    } cases[] = {
        {"503", fake::Reply::detail(503, QStringLiteral("maintenance"))},
        {"500", fake::Reply::detail(500, QStringLiteral("boom"))},
        {"429", fake::Reply::detail(429, QStringLiteral("slow down"))},
        {"408", fake::Reply::detail(408, QStringLiteral("timeout"))},
        {"401", fake::Reply::detail(401, QStringLiteral("expired"))},
        {"connection reset", fake::Reply::dropped()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        startQueue();
        signIn(QStringLiteral("a"));
        // Given without a count, this reply keeps answering until clearScripts() is called.
        backend.script(QStringLiteral("POST"), kPath, c.reply);
        testsupport::LogCapture logs;
        // Ten actions during a minute of failures: every enqueue asks for a drain.
        for (int i = 1; i <= 10; ++i) {
            enqueueN(i);
            advanceBy(6000);
        }
        EXPECT_EQ(queue->pendingCount(), 10) << "an item was dropped during the outage";
        EXPECT_TRUE(queue->failedItems().isEmpty());
        // Only the first item was tried, and ever less often (0.5, 1, 2, 4 … 32 s);
        // a dropped connection is tried twice each time, at once.
        const auto attempts = backend.requests(QStringLiteral("POST"), kPath);
        // Ten items are waiting, but each request carries number 1: a failing item blocks those
        // behind it, which keeps the order.
        for (const auto& r : attempts) EXPECT_EQ(r.jsonObject().value(QLatin1String("n")).toInt(), 1);
        // Tries are counted in the log, because one try can make two requests when the connection
        // drops.
        const qsizetype tries = logs.linesContaining(QStringLiteral("[SyncQueue] Draining: POST /api/x")).size();
        // With the waits doubling from 0.5 s, tries fall at about 0, 0.5, 1.5, 3.5, 7.5, 15.5 and
        // 31.5 s. That makes seven in the minute, and the next is due at 63.5 s. The bounds leave
        // a little room on both sides.
        EXPECT_GE(tries, 5);
        EXPECT_LE(tries, 8);
        EXPECT_EQ(attempts.size(), c.reply.mode == fake::Reply::Mode::drop ? 2 * tries : tries);
        EXPECT_TRUE(queue->isBackingOff());
        EXPECT_TRUE(logs.linesContaining(QStringLiteral("Giving up")).isEmpty());

        // The backend is back: everything goes out, in order, by the end of the wait.
        backend.clearScripts();
        // Moving on by the longest possible wait is enough to end whichever step the queue is in.
        advanceBy(SyncQueue::kBackoffMaxMs, 5000);
        ASSERT_TRUE(waitQuiet());
        EXPECT_EQ(queue->pendingCount(), 0);
        EXPECT_EQ(deliveredNumbers(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        EXPECT_FALSE(queue->isBackingOff());
    }
}

TEST_F(SyncQueueTest, TheWaitGrowsToFiveMinutesAndConnectivityRegainedEndsIt) {
    startQueue();
    signIn(QStringLiteral("a"));
    backend.script(QStringLiteral("POST"), kPath, fake::Reply::detail(503, QStringLiteral("down")));
    enqueueN(1);
    ASSERT_TRUE(waitQuiet());
    QList<qint64> waits;
    for (int i = 0; i < 12; ++i) {
        // The remaining time is read before the clock moves by just that much, so each entry is
        // one full wait.
        waits.append(queue->backoffRemainingMs());
        clock.advance(queue->backoffRemainingMs());
        // One request came from the enqueue and one follows each wait, so after the first round (i
        // = 0) there are 2.
        ASSERT_TRUE(testsupport::waitUntil([&] { return backend.count(QStringLiteral("POST"), kPath) == i + 2; }));
        ASSERT_TRUE(waitQuiet());
    }
    // The wait doubles until doubling would pass the limit: 256000 would become 512000 and is cut
    // to 300000, where it stays.
    EXPECT_EQ(waits, (QList<qint64>{500, 1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000, 300000,
                                    300000}));
    // Connectivity regained: at once.
    backend.clearScripts();
    connectivity.setOnline(false);
    // The object already said online, so it has to go offline first for this to be a change. No
    // clock step follows, which shows that the wait of five minutes was broken off.
    connectivity.setOnline(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0; }));
    EXPECT_EQ(deliveredNumbers(), QList<int>{1});
}

TEST_F(SyncQueueTest, ADroppedConnectionIsTriedAgainAtOnceOnceBeforeTheQueueWaits) {
    struct Case {
        int drops;               // the first requests whose connection the backend drops
        int requestsAtOnce;      // requests before any time passes
        bool waits;              // then the queue waits its first step
        int requestsAfterWait;
    } cases[] = {
        {1, 3, false, 3},  // the try at once gets item 1 through, item 2 follows
        {2, 2, true, 4},   // both tries dropped: the wait, then items 1 and 2
        {3, 2, true, 5},   // after the wait the first try drops again and its try at once gets through
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drops);
        fresh();
        // A fatal failure inside the helper would only end the helper; this macro ends the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(queueTwoWhileOffline());
        // Drops the failed attempts made while offline, so the counts and arrival times below
        // start with the first request after the line returns.
        clearRequests();
        const qint64 t0 = clock.monotonicMs();
        // The backend drops this many requests and then falls back to the handler, which accepts
        // the rest.
        backend.script(QStringLiteral("POST"), kPath, fake::Reply::dropped(), c.drops);
        reachable = true;
        testsupport::LogCapture logs;
        connectivity.setOnline(true);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));

        const auto attempts = backend.requests(QStringLiteral("POST"), kPath);
        ASSERT_EQ(attempts.size(), c.requestsAtOnce);
        EXPECT_EQ(attempts.at(0).jsonObject(), (QJsonObject{{"n", 1}}));
        EXPECT_EQ(attempts.at(1).jsonObject(), (QJsonObject{{"n", 1}}));
        // The second try is a request of its own with its own id, although its body is the same.
        EXPECT_NE(attempts.at(0).header("x-request-id"), attempts.at(1).header("x-request-id"));
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] Connection dropped — trying again at once (/api/x)"))
                      .size(),
                  1);
        EXPECT_EQ(queue->isBackingOff(), c.waits);
        if (c.waits) {
            // Attempts had already failed while offline, yet the wait is the first step again:
            // regained connectivity starts the waits over.
            EXPECT_EQ(queue->backoffRemainingMs(), SyncQueue::kBackoffFirstMs);
            EXPECT_EQ(storedItem(0).value(QLatin1String("retries")).toInt(), 0) << "a lost connection counted";
            clock.advance(SyncQueue::kBackoffFirstMs);
            ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); }));
        }
        // In the row with three drops, two requests go out at once, the third is dropped after the
        // wait, the fourth gets item 1 through and the fifth carries item 2, which makes 5.
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kPath), c.requestsAfterWait);
        EXPECT_EQ(deliveredNumbers(), (QList<int>{1, 2}));
        // Every try at once went out at the moment of the failure it follows.
        ASSERT_EQ(arrivals.size(), c.requestsAfterWait);
        EXPECT_EQ(arrivals.at(1), t0);
        if (c.waits) { EXPECT_EQ(arrivals.at(2), t0 + SyncQueue::kBackoffFirstMs); }
        // Once the wait has ended the remaining requests go out with no further time passing, so
        // the last one arrives at the same virtual moment as the first one after the wait.
        EXPECT_EQ(arrivals.last(), c.waits ? t0 + SyncQueue::kBackoffFirstMs : t0);
        EXPECT_FALSE(queue->isBackingOff());
    }
}

// A server that answers with a refusal is treated differently from a lost connection: there is no
// second try at once, the retry is counted, and a Retry-After header can lengthen the wait but not
// shorten it.
TEST_F(SyncQueueTest, ARefusingServerIsNotTriedAtOnceAndItsRetryAfterIsHonoured) {
    struct Case {
        const char* what;
        int status;
        QByteArray retryAfter;  // empty: none
        qint64 wait;
        std::optional<qint64> dateIn = std::nullopt;  // Retry-After as the date this far on
    } cases[] = {
        {"503", 503, {}, SyncQueue::kBackoffFirstMs},
        {"429", 429, {}, SyncQueue::kBackoffFirstMs},
        {"500", 500, {}, SyncQueue::kBackoffFirstMs},
        {"502", 502, {}, SyncQueue::kBackoffFirstMs},
        {"503 after 30 s", 503, "30", 30000},
        {"429 at a date 45 s on", 429, {}, 45000, 45000},
        {"429 at a date gone by", 429, {}, SyncQueue::kBackoffFirstMs, -60000},
        {"503 at once: never sooner than the queue's own wait", 503, "0", SyncQueue::kBackoffFirstMs},
        {"503 in a year: at most an hour", 503, "31536000", SyncQueue::kRetryAfterMaxMs},
        {"503 with a number too long to read", 503, "99999999999999999999999", SyncQueue::kRetryAfterMaxMs},
        {"503 with nonsense", 503, "soon", SyncQueue::kBackoffFirstMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        startQueue();
        signIn(QStringLiteral("a"));
        fake::Reply refusal = fake::Reply::detail(c.status, QStringLiteral("busy"));
        if (!c.retryAfter.isEmpty()) refusal.withHeader("Retry-After", c.retryAfter);
        if (c.dateIn) {
            // A date has whole seconds: start on one.
            if (clock.nowMs() % 1000 != 0) clock.advance(1000 - clock.nowMs() % 1000);
            // The date is worked out from the virtual clock. An offset of 45000 must give a wait
            // of exactly 45000, while one of -60000 names a moment already past and leaves the
            // queue's own first wait. The C locale keeps day and month names in English, as the
            // header's format requires.
            const QDateTime at = clock.now().toUTC().addMSecs(*c.dateIn);
            refusal.withHeader("Retry-After",
                               QLocale::c().toString(at, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1());
        }
        backend.script(QStringLiteral("POST"), kPath, refusal, 1);
        testsupport::LogCapture logs;
        enqueueN(1);
        ASSERT_TRUE(waitQuiet());
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kPath), 1) << "a refusal was tried again at once";
        EXPECT_TRUE(logs.linesContaining(QStringLiteral("trying again at once")).isEmpty());
        // A refusal adds one to the stored retries, where a dropped connection leaves them at 0.
        EXPECT_EQ(storedItem(0).value(QLatin1String("retries")).toInt(), 1);
        // A header of "30" counts seconds and gives 30000 ms, "0" is raised to the queue's first
        // wait, and a year is cut to the upper limit. Text that is no number or date is treated as
        // if no header had come.
        EXPECT_EQ(queue->backoffRemainingMs(), c.wait);
        // Nothing goes out before the wait ends, not even on the 10 s sweep.
        clock.advance(c.wait - 1);
        ASSERT_TRUE(waitQuiet());
        EXPECT_EQ(backend.count(QStringLiteral("POST"), kPath), 1);
        // The final millisecond. Nothing was sent one earlier, so the wait is honoured to its
        // exact end.
        clock.advance(1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); }));
        EXPECT_EQ(deliveredNumbers(), QList<int>{1});
    }
}

TEST_F(SyncQueueTest, UnderASeededMixOfFaultsEveryItemIsAppliedOnceAndInOrder) {
    constexpr int kItems = 60;
    startQueue();
    signIn(QStringLiteral("a"));
    goOffline();
    for (int i = 0; i < kItems; ++i) {
        // The same key goes into the body and to enqueue, so each repeat of an item's request
        // carries it and can be told from a new item.
        const QString key = QStringLiteral("key-%1").arg(i);
        run(queue->enqueue(QJsonObject{{"n", i}, {"idempotency_key", key}}, kPath, key));
    }
    ASSERT_TRUE(waitQuiet());
    // The offline attempts are removed so that requests and arrivals line up index by index in the
    // walk at the end.
    clearRequests();
    fake::FaultMix mix;
    mix.rate = 0.3;
    // A fixed seed. The checks further down need each kind of fault to turn up at least once, so a
    // change to the rate, the seed or the number of items can make them fail with the queue
    // unchanged.
    mix.seed = 38;
    mix.path = kPath;
    mix.tooManyWeight = 1;
    backend.setRandomFaults(mix);
    reachable = true;
    connectivity.setOnline(true);
    // Virtual time moves only while the queue waits.
    for (int step = 0; step < 1000 && queue->pendingCount() > 0; ++step) {
        ASSERT_TRUE(waitQuiet());
        // Jumps to the end of the current wait and no further. The limit of 1000 rounds keeps a
        // queue that never empties from hanging the test.
        if (queue->isBackingOff()) clock.advance(queue->backoffRemainingMs());
    }
    ASSERT_TRUE(waitQuiet());
    ASSERT_EQ(queue->pendingCount(), 0);

    const fake::FaultCounts faults = backend.injectedFaults();
    EXPECT_GT(faults.dropBeforeHandling, 0);
    // The important kind: the backend has already applied the item when the reply is lost, so the
    // repeat must not apply it again.
    EXPECT_GT(faults.dropAfterHandling, 0);
    EXPECT_GT(faults.unavailable, 0);
    EXPECT_GT(faults.tooManyRequests, 0);
    QList<int> expected;
    for (int i = 0; i < kItems; ++i) expected.append(i);
    EXPECT_EQ(deliveredNumbers(), expected) << "applied twice, lost or out of order";
    EXPECT_EQ(synced.size(), kItems);
    EXPECT_EQ(queue->syncedTick(), kItems);
    EXPECT_TRUE(queue->failedItems().isEmpty());

    // Request by request: a success moves to the next item; a dropped
    // connection is followed by the same item at once (its try at once), a
    // refusal, or a drop on the try at once, by the same item after a wait.
    const auto requests = backend.requests(QStringLiteral("POST"), kPath);
    ASSERT_EQ(arrivals.size(), requests.size());
    const auto numberOf = [](const fake::RecordedRequest& r) { return r.jsonObject().value(QLatin1String("n")).toInt(-1); };
    int duplicates = 0;
    // True while the request being looked at is itself the immediate second try. For an item that
    // is dropped twice and then accepted, the first drop sets it and expects the same arrival
    // time, the second drop finds it set, expects a wait and clears it, and the success expects
    // the next number.
    bool tryAtOnce = false;
    // Stops one short of the end, because each request is judged by the one that follows it.
    for (qsizetype i = 0; i + 1 < requests.size(); ++i) {
        SCOPED_TRACE(i);
        const fake::RecordedRequest& r = requests.at(i);
        const int n = numberOf(r);
        const int next = numberOf(requests.at(i + 1));
        if (r.duplicate) ++duplicates;
        const bool dropped = r.fault == fake::InjectedFault::dropBeforeHandling ||
                             r.fault == fake::InjectedFault::dropAfterHandling;
        if (r.fault == fake::InjectedFault::none) {
            EXPECT_EQ(next, n + 1);
            tryAtOnce = false;
        } else if (dropped && !tryAtOnce) {
            EXPECT_EQ(next, n);
            EXPECT_EQ(arrivals.at(i + 1), arrivals.at(i)) << "a dropped connection waited";
            tryAtOnce = true;
        } else {
            EXPECT_EQ(next, n);
            // A lower bound only, since the wait grows with repeated failures.
            EXPECT_GE(arrivals.at(i + 1) - arrivals.at(i), SyncQueue::kBackoffFirstMs) << "tried again without a wait";
            tryAtOnce = false;
        }
    }
    // Makes sure the mix really contained a repeat of an item already handled; otherwise the check
    // for single application would have had nothing to catch.
    EXPECT_GT(duplicates, 0) << "no reply lost after handling was tried again";
}

TEST_F(SyncQueueTest, ADefiniteRejectionMovesTheItemToTheFailedListAndLaterItemsGoOn) {
    for (int status : {400, 403, 404, 409, 422}) {
        SCOPED_TRACE(status);
        fresh();
        startQueue();
        signIn(QStringLiteral("a"));
        QList<QJsonObject> told;
        // Hides the fixture's member of the same name on purpose of scope: it dies at the end of
        // the loop body, which ends the connection before the list that the lambda writes to is
        // gone.
        QObject context;
        QObject::connect(queue.get(), &SyncQueue::itemRejected, &context,
                         [&told](const QJsonObject& item) { told.append(item); });
        goOffline();
        const QString rejectedId = enqueueN(1);
        enqueueN(2);
        ASSERT_TRUE(waitQuiet());
        // Answers one request only, so item 1 is refused and item 2 reaches the handler.
        backend.script(QStringLiteral("POST"), kPath, fake::Reply::detail(status, QStringLiteral("Post eliminato")), 1);
        reachable = true;
        connectivity.setOnline(true);
        ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); }));
        EXPECT_EQ(deliveredNumbers(), QList<int>{2});
        ASSERT_EQ(told.size(), 1);
        const QList<QJsonObject> failed = queue->failedItems();
        ASSERT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.first().value(QLatin1String("id")).toString(), rejectedId);
        EXPECT_EQ(failed.first().value(QLatin1String("status")).toInt(), status);
        // The text the server sent as detail is kept with the item, along with the status and the
        // original body.
        EXPECT_EQ(failed.first().value(QLatin1String("error")).toString(), QStringLiteral("Post eliminato"));
        EXPECT_EQ(failed.first().value(QLatin1String("body")).toObject(), (QJsonObject{{"n", 1}}));
        // The user is told once; the list survives a restart.
        EXPECT_EQ(queue->takeUnnotifiedFailures().size(), 1);
        // The first call marked the failure as told. The item itself stays on the failed list
        // until it is dismissed.
        EXPECT_TRUE(queue->takeUnnotifiedFailures().isEmpty());
        restart();
        startQueue();
        EXPECT_EQ(queue->failedCount(), 1);
        queue->dismissFailed(rejectedId);
        EXPECT_EQ(queue->failedCount(), 0);
    }
}

TEST_F(SyncQueueTest, AnAcceptedItemsOutcomeSurvivesAKillBeforeItsCallbackEnds) {
    startQueue();
    signIn(QStringLiteral("a"));
    // Parks the callback at the gate, which holds the item between being accepted by the server
    // and being finished locally.
    holdCallback = true;
    enqueueN(1);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kPath));
    // The delivery mark is already in the box while the callback is still open. The next run
    // relies on this mark to know that the item must not be sent again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedItem(0).contains(QLatin1String("deliveredAt")); }));
    EXPECT_TRUE(synced.isEmpty());
    // The program is killed while the outcome is being recorded.
    endRun();
    // Resumes the callback of the ended run. It finds the queue pointer null and returns without
    // recording anything, so the gate has to be released before makeRun() creates a new queue.
    gate.release();  // the old run's task ends without touching anything
    EXPECT_TRUE(synced.isEmpty());

    holdCallback = false;
    makeRun();
    startQueue();
    // The new run finds the marked item, makes up for the missing callback and only then removes
    // the item.
    ASSERT_TRUE(testsupport::waitUntil([&] { return synced.size() == 1 && queue->pendingCount() == 0; }));
    EXPECT_EQ(synced.first().value(QLatin1String("body")).toObject(), (QJsonObject{{"n", 1}}));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kPath), 1) << "sent again after the restart";
    EXPECT_EQ(queue->syncedTick(), 1);
}

TEST_F(SyncQueueTest, ItemsQueuedDuringAPassGoOutRightAfterIt) {
    startQueue();
    signIn(QStringLiteral("a"));
    // The reply to the first request is held back until releaseHeld(), which keeps the pass open
    // for as long as the test needs.
    backend.script(QStringLiteral("POST"), kPath, fake::Reply::json(QJsonObject{{"ok", true}}).heldBack(), 1);
    enqueueN(1);
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("POST"), kPath));
    ASSERT_TRUE(queue->isDraining());
    enqueueN(2);  // while the first one is on the wire
    backend.releaseHeld();
    // No virtual time passes: the 10 s sweep never runs.
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); }));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), kPath), 2);
    EXPECT_EQ(deliveredNumbers(), QList<int>{2});  // the first was answered by the script
}

TEST_F(SyncQueueTest, ASignInThatStoredTheNextAccountsTokenHoldsThePreviousAccountsItems) {
    startQueue();
    signIn(QStringLiteral("a"));
    goOffline();
    enqueueN(1);
    ASSERT_TRUE(waitQuiet());
    // A one-time link signs b in: b's token is stored, the session still shows a.
    reachable = true;
    // The stored token now belongs to b while currentUser still says a. The queue has to compare
    // the item's account with the token's account as well, since the signed-in user alone would
    // let the item through.
    run(storage->saveToken(QStringLiteral("tok_b"), QStringLiteral("b")));
    connectivity.setOnline(true);
    advanceBy(SyncQueue::kSweepIntervalMs * 2);
    ASSERT_TRUE(waitQuiet());
    EXPECT_TRUE(delivered.isEmpty()) << "a's item went out with b's session";
    EXPECT_EQ(queue->pendingCount(), 1);
    // Holding an item back is not a failed attempt, so nothing is counted against it.
    EXPECT_EQ(storedItem(0).value(QLatin1String("retries")).toInt(), 0);
    // The state follows: a's item is dropped unsent.
    currentUser = QStringLiteral("b");
    // Being told of the new account is what removes a's item. Up to this point it was only held.
    queue->onAccountChanged(currentUser);
    ASSERT_TRUE(waitQuiet());
    EXPECT_EQ(queue->pendingCount(), 0);
    EXPECT_TRUE(delivered.isEmpty());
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
        ASSERT_NO_FATAL_FAILURE(queueTwoWhileOffline());
        // Signing out leaves the queued items in place; whether they are kept or dropped depends
        // on who signs in next.
        signedOutByServer();
        reachable = true;
        connectivity.setOnline(true);
        clock.advance(SyncQueue::kSweepIntervalMs);
        ASSERT_TRUE(waitQuiet());
        EXPECT_TRUE(delivered.isEmpty()) << "sent while nobody was signed in";

        const QString next = QString::fromLatin1(c.nextAccount);
        // The session of the next account exists before the queue is told of it.
        run(storage->saveToken(QStringLiteral("tok_") + next, next));
        currentUser = next;
        // Checked for another account only. For "a" the items may go out as soon as the session is
        // back, even before the queue is told.
        if (next != QLatin1String("a")) {
            clock.advance(SyncQueue::kSweepIntervalMs);
            ASSERT_TRUE(waitQuiet());
            EXPECT_TRUE(delivered.isEmpty()) << "sent with another account's session";
            EXPECT_EQ(queue->pendingCount(), 2);
        }
        queue->onAccountChanged(next);
        // For "b" the expected list is empty and this is true at once, so the quiet wait and the
        // pending count after it do the real checking in that row.
        ASSERT_TRUE(testsupport::waitUntil([&] { return deliveredNumbers() == c.wantDelivered; }));
        ASSERT_TRUE(waitQuiet());
        EXPECT_EQ(queue->pendingCount(), 0);
        for (const auto& r : delivered) EXPECT_EQ(r.header("authorization"), QByteArray("Bearer tok_a"));
        // Shows that the items were removed from the box on disk too and don't come back with the
        // next run.
        restart();
        startQueue();
        EXPECT_EQ(queue->pendingCount(), 0);
    }
}

TEST_F(SyncQueueTest, AnAccountChangeWhileTheRequestIsPreparedHoldsTheItem) {
    // The account is a's when the drain picks the item, b's once the session header is on the request.
    int calls = 0;
    run(queue->start(api->httpClient(), [&]() -> std::optional<QString> {
        // The answer depends on the number of the call: the first two, from the enqueue and the
        // check at the start of the pass, say a, and the third, made just before sending, says b.
        // Another lookup added to the queue would shift this count.
        return ++calls <= 2 ? QStringLiteral("a") : QStringLiteral("b");  // enqueue, drain check, then the send
    }));
    run(storage->saveToken(QStringLiteral("tok_b")));  // whose token is not known: the signed-in account decides
    enqueueN(1);
    ASSERT_TRUE(waitQuiet());
    // Confirms that the change fell where it was meant to, between picking the item and sending
    // it.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_EQ(queue->pendingCount(), 1);
    EXPECT_EQ(storedItem(0).value(QLatin1String("retries")).toInt(), 0);
}

TEST_F(SyncQueueTest, AnItemThatCannotBeStoredIsReportedToTheCaller) {
    struct Case {
        const char* what;
        // Brings the fixture into the failing state for the row. It runs after fresh(), when the
        // queue exists but has not been started.
        std::function<void(SyncQueueTest&)> setUp;
        SyncQueueError::Reason reason;
    } cases[] = {
        {"not started", [](SyncQueueTest& t) { t.currentUser = QStringLiteral("a"); }, SyncQueueError::Reason::notStarted},
        {"nobody signed in", [](SyncQueueTest& t) { t.startQueue(); }, SyncQueueError::Reason::noAccount},
        {"storage failure",
         [](SyncQueueTest& t) {
             t.startQueue();
             t.signIn(QStringLiteral("a"));
             // The box is closed beneath a running queue, so the write of the item itself fails.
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
            // Reached only when enqueue did not throw, which would mean that the caller was told
            // of a success that never happened.
            ADD_FAILURE() << "enqueue reported success";
        } catch (const SyncQueueError& e) {
            EXPECT_EQ(e.reason(), c.reason);
        }
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] NOT saved: POST /api/x — ")).size(), 1);
        EXPECT_TRUE(logs.linesContaining(QStringLiteral("[SyncQueue] Enqueued")).isEmpty());
        restart();
        // The box is opened directly, without starting the queue, to see that the refused item
        // left nothing behind on disk.
        EXPECT_EQ(store->open(SyncQueue::kBoxName)->count(), 0);
    }
}

TEST_F(SyncQueueTest, ADamagedQueueFileIsMovedAsideAndTheQueueStartsEmpty) {
    startQueue();
    signIn(QStringLiteral("a"));
    goOffline();
    for (int i = 0; i < 50; ++i) enqueueN(i);
    ASSERT_TRUE(waitQuiet());
    // Ends the run so that the box file is closed before it is overwritten. The new run has not
    // started its queue yet.
    restart();
    {
        QFile f(store->boxPath(SyncQueue::kBoxName) + QStringLiteral("/data.mdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Writes over the first 4096 bytes and leaves the rest, so the file keeps its place but
        // its beginning is no longer readable as a database.
        f.write(QByteArray(4096, 'x'));
    }
    testsupport::LogCapture logs;
    startQueue();
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] queue file damaged (")).size(), 1) << logs.joined().toStdString();
    EXPECT_EQ(logs.linesContaining(QStringLiteral("moved aside to ")).size(), 1);
    // The replacement is a new box on disk and not the in-memory fallback, which the restart at
    // the end confirms with item 7.
    EXPECT_TRUE(queue->isDurable());
    EXPECT_EQ(queue->pendingCount(), 0);
    EXPECT_TRUE(QFile::exists(store->boxPath(SyncQueue::kBrokenBoxName) + QStringLiteral("/data.mdb")));

    enqueueN(7);
    ASSERT_TRUE(waitQuiet());
    restart();
    startQueue();
    EXPECT_EQ(queue->pendingCount(), 1);
}

TEST_F(SyncQueueTest, AnItemThatCouldOnlyBeKeptInMemoryIsRefusedUntilTheDiskIsBack) {
    // A plain file where the box's folder belongs: opening fails (not as damage).
    const QString boxPath = store->boxPath(SyncQueue::kBoxName);
    QDir().mkpath(folder);
    {
        QFile f(boxPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    testsupport::LogCapture logs;
    testsupport::Pending<bool> started;
    // The fixture is passed as a parameter and not captured: a coroutine keeps its parameters in
    // its own frame, while captures stay in the lambda object, which is gone at the end of this
    // statement. The task is started without waiting, because start() pauses until the clock is
    // moved.
    testsupport::start([](SyncQueueTest* t) -> QCoro::Task<bool> {
        co_await t->queue->start(t->api->httpClient(), [t] { return t->currentUser; });
        co_return true;
    }(this), started);
    EXPECT_EQ(logs.linesContaining(QStringLiteral("— retrying once")).size(), 1);
    // Ends the pause before the second attempt to open the box. The plain file is still in the
    // way, so that attempt fails too and the queue falls back to memory.
    clock.advance(SyncQueue::kReopenDelayMs);
    ASSERT_TRUE(testsupport::waitUntil([&] { return started.done; }));
    EXPECT_EQ(logs.linesContaining(QStringLiteral("— in-memory")).size(), 1);
    EXPECT_FALSE(queue->isDurable());

    signIn(QStringLiteral("a"));
    goOffline();
    try {
        enqueueN(1);
        ADD_FAILURE() << "an item kept only in memory was reported as queued";
    } catch (const SyncQueueError& e) {
        // An item that would be lost when the program ends is refused, so the caller can't mistake
        // it for one that is safely queued.
        EXPECT_EQ(e.reason(), SyncQueueError::Reason::notDurable);
        EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
    }
    EXPECT_EQ(queue->pendingCount(), 0);
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] NOT saved: POST /api/x — ")).size(), 1);

    // The disk is back: the next enqueue (or sweep) reopens the durable box.
    ASSERT_TRUE(QFile::remove(boxPath));
    // No restart is needed: this enqueue tries the box on disk again first, and item 2 is then
    // stored durably.
    enqueueN(2);
    EXPECT_TRUE(queue->isDurable());
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[SyncQueue] Enqueued POST /api/x (1 pending)")).size(), 1);
    ASSERT_TRUE(waitQuiet());

    restart();
    reachable = true;
    startQueue();
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); }));
    // Item 1 was refused and the caller was told so; it must not appear later.
    EXPECT_EQ(deliveredNumbers(), (QList<int>{2}));
}

TEST_F(SyncQueueTest, ClearAllIsReadAtOnceAndCommittedOffThisThread) {
    queueTwoWhileOffline();
    ASSERT_EQ(queue->pendingCount(), 2);
    testsupport::DiskCommitWatch watch;
    {
        testsupport::DiskWritesHeld held;
        // The task starts running when it is called, so the in-memory part of the clear has
        // happened by the time the call returns. What remains open is the write, which is being
        // held.
        QCoro::Task<void> clearing = queue->clearAll();
        EXPECT_FALSE(clearing.isReady()) << "the clear ends once the disk has it";
        // Gone here before the disk has it.
        EXPECT_EQ(queue->pendingCount(), 0);
        // The box opened from the store already reads as empty although the disk has not been
        // written, so readers don't have to wait for the commit.
        EXPECT_EQ(store->open(SyncQueue::kBoxName)->count(), 0);
        EXPECT_FALSE(watch.onThisThread().contains(SyncQueue::kBoxName)) << watch.onThisThread().join(' ').toStdString();
        // Has to come before the run below, which would otherwise wait for a write that is still
        // held back.
        held.release();
        run(std::move(clearing));
    }
    // Waits for the writes made in the background, so the watch has seen all of them before the
    // two checks on which thread committed.
    ASSERT_TRUE(core::BoxStore::waitForLaterWrites());
    EXPECT_FALSE(watch.onThisThread().contains(SyncQueue::kBoxName)) << watch.onThisThread().join(' ').toStdString();
    EXPECT_TRUE(watch.elsewhere().contains(SyncQueue::kBoxName)) << watch.elsewhere().join(' ').toStdString();

    restart();
    // The queue has not been started in this run, so the count comes from the box that the new
    // store read from the folder.
    EXPECT_EQ(queue->pendingCount(), 0) << "read back from disk";
    startQueue();
    signIn(QStringLiteral("a"));
    enqueueN(3);
    reachable = true;
    connectivity.setOnline(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); }));
    EXPECT_EQ(deliveredNumbers(), QList<int>{3}) << "only what was queued after the clear";
}
