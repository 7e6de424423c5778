/*
 * Runs chat sends, comments, workout completions and likes through OfflineMutations while the
 * connection to a fake backend is cut, restored or answered with errors. A call first goes out
 * through ApiClient; when the connection is dropped, it is stored in SyncQueue, whose boxes live
 * in a folder that outlasts a simulated restart. The REST client and the queue share one test
 * clock, so sweeps and retry delays pass when a test advances it. Tests make the backend reachable
 * before they trigger a delivery, and wait for the queue to stop draining before they check its
 * counts.
 */
#include "services/offline_mutations.h"

#include "config/api_config.h"
#include "core/box_store.h"
#include "core/clock.h"
#include "core/prefs.h"
#include "services/api_client.h"
#include "services/local_db.h"
#include "services/storage_service.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/fake_connectivity.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testsupport::run;

namespace offline_mutations_test {

// Holds one simulated installation. The folder, prefs and token storage last across restart(),
// while the objects from store to mutations belong to a single program run and are rebuilt by
// makeRun().
class OfflineMutationsTest : public testsupport::BackendTest {
public:  // the case tables drive the fixture
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the backend is used.
        if (HasFatalFailure()) return;
        fresh();
    }
    // A new folder, session and program run; the backend keeps listening.
    void fresh() {
        // The old run ends first, because its queue still uses the store, the clock and
        // connectivity that are about to change.
        endRun();
        backend.clearScripts();
        backend.clearRequests();
        connectivity.setOnline(true);
        reachable = true;
        // The backend remembers idempotency keys: each run makes other "pending-" ids.
        clock.advance(1000);
        currentUser = QStringLiteral("a");
        effects = 0;
        liked.clear();
        folder = testsupport::freshDir(QStringLiteral("offline"));
        // StorageService was built on *prefs, so it is released before prefs is replaced on the
        // next line.
        storage.reset();
        prefs = std::make_unique<core::Prefs>(testsupport::freshDir(QStringLiteral("prefs")) + QStringLiteral("/p.ini"));
        storage = std::make_unique<StorageService>(secure, *prefs);
        run(storage->saveToken(QStringLiteral("tok_a")));
        // While unreachable every connection is dropped; otherwise the backend
        // applies the request (effects counts them) and answers.
        backend.setHandler([this](const fake::RecordedRequest& r) -> std::optional<fake::Reply> {
            // A dropped request returns before the counter, so effects stays at 0 however often
            // the queue tries while unreachable.
            if (!reachable) return fake::Reply::dropped();
            ++effects;
            // Keeps the last value per path, so the order in which likes arrive decides the final
            // state.
            if (r.path.endsWith(QLatin1String("/like")))
                liked[r.path] = r.jsonObject().value(QLatin1String("liked")).toBool();
            return fake::Reply::json(QJsonObject{{"ok", true}, {"path", r.path}});
        });
        makeRun();
    }
    void TearDown() override {
        endRun();
        BackendTest::TearDown();
    }
    // One run of the program over the folder: boxes, REST client, started queue.
    void makeRun() {
        // Built in order of dependence: the boxes, the database on them, the client, then the
        // queue and the mutations that use both. The queue reads the user through a lambda, so a
        // change to currentUser takes effect without a restart. The callback from
        // markDeliveredMessages lets a delivery update the stored chat copy in db.
        store = std::make_unique<core::BoxStore>(folder);
        db = std::make_unique<LocalDb>(*store);
        run(db->init());
        api = std::make_unique<ApiClient>(*storage, &clock);
        queue = std::make_unique<SyncQueue>(*store, connectivity, &clock);
        run(queue->start(api->httpClient(), [this] { return currentUser; }, OfflineMutations::markDeliveredMessages(*db)));
        mutations = std::make_unique<OfflineMutations>(*api, *queue);
    }
    // Tears down in reverse order of makeRun(), so that nothing outlives what it refers to. It
    // also works when no run exists yet, as in the first fresh(), because resetting an empty
    // pointer does nothing.
    void endRun() {
        mutations.reset();
        queue.reset();
        api.reset();
        db.reset();
        store.reset();
    }
    // Waits for a running drain before the teardown, then opens the same folder again, so what the
    // new queue holds was read back from storage.
    void restart() {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));
        endRun();
        makeRun();
    }
    // Sets two separate things: the backend drops connections, and the connectivity source reports
    // offline. Tests that set reachable alone check that a failed connection is enough to queue a
    // call.
    void goOffline() {
        reachable = false;
        connectivity.setOnline(false);
    }
    // An empty queue is not enough by itself: the drain must have ended too, so that its last
    // updates are done before a test checks them.
    bool waitDelivered() {
        return testsupport::waitUntil([&] { return queue->pendingCount() == 0 && !queue->isDraining(); });
    }

    testsupport::FakeConnectivity connectivity;
    testsupport::MemorySecureStore secure;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    QString folder;
    std::unique_ptr<core::BoxStore> store;
    std::unique_ptr<LocalDb> db;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<SyncQueue> queue;
    std::unique_ptr<OfflineMutations> mutations;
    // Empty means nobody is signed in, and the queue then refuses to store anything.
    std::optional<QString> currentUser = QStringLiteral("a");
    bool reachable = true;
    // Counts the requests the handler applied. A repeated idempotency key does not raise it, so
    // two deliveries of one message leave it at 1.
    int effects = 0;
    QHash<QString, bool> liked;
};

const QString kSend = QStringLiteral("/api/messages/send");

}  // namespace offline_mutations_test

using offline_mutations_test::kSend;
using offline_mutations_test::OfflineMutationsTest;

TEST_F(OfflineMutationsTest, AnOfflineChatSendIsQueuedSurvivesARestartAndIsDelivered) {
    // Each trigger must deliver the message by itself. The sweep case leaves connectivity offline,
    // so the delivery there comes from the clock alone.
    struct Case {
        const char* trigger;
        std::function<void(OfflineMutationsTest&)> fire;
    } cases[] = {
        {"connectivity returns", [](OfflineMutationsTest& t) { t.connectivity.setOnline(true); }},
        {"10 s sweep", [](OfflineMutationsTest& t) { t.clock.advance(SyncQueue::kSweepIntervalMs); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trigger);
        fresh();
        goOffline();
        testsupport::LogCapture logs;
        // What the chat screen does: a local copy, the send, then keeping the copy as queued.
        const QJsonObject copy = OfflineMutations::localMessageCopy(QStringLiteral("ciao"), {}, clock);
        const QString pendingId = copy.value(QLatin1String("id")).toString();
        EXPECT_TRUE(pendingId.startsWith(QStringLiteral("pending-") + QString::number(clock.nowMs()) + QLatin1Char('-')))
            << pendingId.toStdString();
        // The copy's id doubles as the idempotency key, which is how the delivered message can be
        // matched to its local copy.
        OfflineMutations::MessageOptions options;
        options.pendingId = pendingId;
        const auto reply = run(mutations->sendMessage(QStringLiteral("ciao"), QStringLiteral("u2"), options));
        EXPECT_FALSE(reply);
        EXPECT_EQ(logs.linesContaining(QStringLiteral("[Offline] Message queued for later delivery")).size(), 1);
        run(OfflineMutations::keepQueuedCopy(*db, copy, QStringLiteral("c1"), clock.nowMs()));
        ASSERT_EQ(db->getMessages(QStringLiteral("c1")).size(), 1);
        EXPECT_TRUE(db->getMessages(QStringLiteral("c1")).first().value(QLatin1String("_queued")).toBool());

        restart();  // still offline: the start's own drain cannot deliver it
        ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));
        EXPECT_EQ(queue->pendingCount(), 1);
        EXPECT_EQ(effects, 0);

        // Has to come before the trigger, or the attempt it starts would be dropped again.
        reachable = true;
        c.fire(*this);
        ASSERT_TRUE(waitDelivered());
        EXPECT_EQ(effects, 1);
        // Takes the last request, since the earlier dropped attempts may be recorded as well.
        const auto sent = backend.requests(QStringLiteral("POST"), kSend).last().jsonObject();
        EXPECT_EQ(sent, (QJsonObject{{"receiver_id", "u2"}, {"content", "ciao"}, {"idempotency_key", pendingId}}));
        const auto messages = db->getMessages(QStringLiteral("c1"));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.first().value(QLatin1String("id")).toString(), pendingId);
        // The default of true makes a missing key fail: delivery has to write false into the copy.
        EXPECT_FALSE(messages.first().value(QLatin1String("_queued")).toBool(true));
        EXPECT_FALSE(messages.first().value(QLatin1String("_sending")).toBool(true));
        EXPECT_EQ(queue->syncedTick(), 1);
    }
}

// Crosses three operations with three outcomes. A dropped connection leaves one queued item and an
// empty result, while a 400 or 500 reaches the caller as HttpError and leaves the queue empty.
TEST_F(OfflineMutationsTest, OnlyTheThreeConnectionFailuresAreQueued) {
    using Op = std::function<QCoro::Task<std::optional<QJsonObject>>(OfflineMutations&)>;
    const struct Op3 {
        const char* name;
        QString path;
        Op call;
    } ops[] = {
        {"sendMessage", kSend, [](OfflineMutations& m) { return m.sendMessage(QStringLiteral("hi"), QStringLiteral("u2")); }},
        {"addComment", QStringLiteral("/api/community/posts/p1/comments"),
         [](OfflineMutations& m) {
             return m.addComment(QStringLiteral("bello"), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("p1"), 42);
         }},
        {"completeWorkout", QStringLiteral("/api/client/schedule/complete"),
         [](OfflineMutations& m) {
             return m.completeWorkout(QStringLiteral("2026-01-01"), 0, QJsonArray{QJsonObject{{"id", 1}}}, QString());
         }},
    };
    struct Failure {
        const char* what;
        std::optional<fake::Reply> reply;  // none: the connection is dropped
        std::optional<int> wantStatus;     // none: queued
    } failures[] = {
        {"dropped connection", std::nullopt, std::nullopt},
        {"400", fake::Reply::detail(400, QStringLiteral("bad")), 400},
        {"500", fake::Reply::detail(500, QStringLiteral("boom")), 500},
    };
    for (const auto& op : ops) {
        for (const auto& f : failures) {
            SCOPED_TRACE(std::string(op.name) + " / " + f.what);
            backend.clearScripts();
            backend.clearRequests();
            run(queue->clearAll());
            // Connectivity stays online throughout, so what separates the cases is whether the
            // request gets an answer.
            reachable = f.reply.has_value();
            if (f.reply) backend.script(QStringLiteral("POST"), op.path, *f.reply, 1);
            std::optional<int> status;
            // Two levels tell the outcomes apart: the outer one is empty if the call threw, the
            // inner one if the call was queued.
            std::optional<std::optional<QJsonObject>> result;
            try {
                result = run(op.call(*mutations));
            } catch (const http::HttpError& e) {
                status = e.statusCode();
            }
            EXPECT_EQ(status, f.wantStatus);
            ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));
            if (f.wantStatus) {
                EXPECT_EQ(queue->pendingCount(), 0);
                continue;
            }
            ASSERT_TRUE(result);
            EXPECT_FALSE(*result);
            ASSERT_EQ(queue->pendingCount(), 1);
            // Reads the stored item straight from the box, to compare it with the body of the
            // first attempt. Both must carry the same key, or the backend could not recognise a
            // resend.
            const QJsonObject item = store->open(SyncQueue::kBoxName)->entries().first().second.toObject();
            const QJsonObject firstBody = backend.requests().first().jsonObject();
            EXPECT_EQ(item.value(QLatin1String("body")).toObject(), firstBody);
            EXPECT_EQ(item.value(QLatin1String("idempotencyKey")).toString(),
                      firstBody.value(QLatin1String("idempotency_key")).toString());
            // No pendingId was given, so the key is a generated random UUID: the 4 marks the
            // version, and 8, 9, a or b the variant.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                            .match(firstBody.value(QLatin1String("idempotency_key")).toString())
                            .hasMatch());
            // A resend carries the same body.
            reachable = true;
            // Connectivity did not change in this test, so the sweep is what prompts the resend.
            clock.advance(SyncQueue::kSweepIntervalMs);
            ASSERT_TRUE(waitDelivered());
            EXPECT_EQ(backend.requests().last().jsonObject(), firstBody);
        }
    }
}

// Both calls stay in the queue as separate items, and the unlike does not replace the like. They
// must arrive in the order they were made, since the last one decides the state.
TEST_F(OfflineMutationsTest, LikeThenUnlikeOfflineEndsUnlikedOnTheServer) {
    goOffline();
    testsupport::LogCapture logs;
    run(mutations->toggleLike(true, QStringLiteral("p1")));
    run(mutations->toggleLike(false, QStringLiteral("p1")));
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[Offline] Like queued")).size(), 2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));
    EXPECT_EQ(queue->pendingCount(), 2);

    reachable = true;
    connectivity.setOnline(true);
    ASSERT_TRUE(waitDelivered());
    const QString path = QStringLiteral("/api/community/posts/p1/like");
    EXPECT_EQ(effects, 2);
    // With true as the default, a like that never reached the handler fails here as well.
    EXPECT_EQ(liked.value(path, true), false);
    for (const auto& r : backend.requests(QStringLiteral("POST"), path))
        EXPECT_FALSE(r.jsonObject().contains(QLatin1String("idempotency_key")));
}

TEST_F(OfflineMutationsTest, ALikeAnswered429IsSentOnceMoreAfter650ms) {
    const QString path = QStringLiteral("/api/community/posts/p1/like");
    for (bool secondFails : {false, true}) {
        SCOPED_TRACE(secondFails);
        backend.clearRequests();
        // The count sets how many 429 replies are given: with 1 the retry succeeds, with 2 it is
        // refused too and the error goes to the caller.
        backend.script(QStringLiteral("POST"), path, fake::Reply::detail(429, QStringLiteral("slow down")), secondFails ? 2 : 1);
        testsupport::Pending<bool> p;
        // The pointer is a parameter rather than a capture, because a coroutine keeps its
        // parameters in its own frame while the captures would go away with the temporary lambda.
        // The call is started without waiting, as the test itself has to advance the clock it
        // sleeps on.
        testsupport::start([](OfflineMutations* m) -> QCoro::Task<bool> {
            co_await m->toggleLike(true, QStringLiteral("p1"));
            co_return true;
        }(mutations.get()), p);
        // The delay must be pending before the clock moves; advancing earlier would shift the
        // moment at which it falls due.
        ASSERT_TRUE(testsupport::waitUntil([&] { return clock.nextDueIn() == OfflineMutations::kLikeRetryDelayMs; }));
        // One millisecond short of the delay there is still one request, and the next millisecond
        // brings the second.
        clock.advance(OfflineMutations::kLikeRetryDelayMs - 1);
        EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 1);
        clock.advance(1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; }));
        EXPECT_EQ(backend.count(QStringLiteral("POST"), path), 2);
        EXPECT_EQ(bool(p.error), secondFails);
        // Even after the second 429 nothing is queued, since the server did answer.
        EXPECT_EQ(queue->pendingCount(), 0);
    }
}

TEST_F(OfflineMutationsTest, ARepeatedDeliveryOfTheSameKeyTakesEffectOnce) {
    goOffline();
    OfflineMutations::MessageOptions options;
    options.pendingId = QStringLiteral("pending-1767225600000");
    // The same message handed over twice (a second tap while offline).
    EXPECT_FALSE(run(mutations->sendMessage(QStringLiteral("ciao"), QStringLiteral("u2"), options)));
    EXPECT_FALSE(run(mutations->sendMessage(QStringLiteral("ciao"), QStringLiteral("u2"), options)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !queue->isDraining(); }));
    // The queue keeps both items although their keys are equal; the backend is what tells them
    // apart by key.
    EXPECT_EQ(queue->pendingCount(), 2);

    reachable = true;
    connectivity.setOnline(true);
    ASSERT_TRUE(waitDelivered());
    const auto sends = backend.requests(QStringLiteral("POST"), kSend);
    // Dropped attempts may be logged too, so the count is a lower bound and the checks below look
    // at the last two requests.
    ASSERT_GE(sends.size(), 2);
    EXPECT_FALSE(sends.at(sends.size() - 2).duplicate);
    EXPECT_TRUE(sends.last().duplicate);
    EXPECT_EQ(effects, 1);
    // Both deliveries count as synced, including the one the backend recognised as a duplicate, so
    // the tick is 2 while effects is 1.
    EXPECT_EQ(queue->syncedTick(), 2);
}

TEST_F(OfflineMutationsTest, AQueueThatCannotStoreTheSendReachesTheCaller) {
    goOffline();
    // The user is read at the time of the call, so clearing it here affects the queue that is
    // already running.
    currentUser.reset();  // nobody signed in: the queue refuses
    testsupport::LogCapture logs;
    EXPECT_THROW(run(mutations->sendMessage(QStringLiteral("ciao"), QStringLiteral("u2"))), SyncQueueError);
    EXPECT_THROW(run(mutations->toggleLike(true, QStringLiteral("p1"))), SyncQueueError);
    // The log line about queueing must not appear when storing failed, or it would report a
    // message that was not kept.
    EXPECT_TRUE(logs.linesContaining(QStringLiteral("[Offline]")).isEmpty());
    EXPECT_EQ(queue->pendingCount(), 0);
}

TEST_F(OfflineMutationsTest, BodiesCarryOnlyWhatIsGiven) {
    // Fills the optional fields that the media row expects; the text row passes empty options, and
    // its body has none of these keys.
    OfflineMutations::MessageOptions group;
    group.groupConversationId = QStringLiteral("g1");
    group.forwarded = true;
    group.mediaType = QStringLiteral("image");
    group.fileUrl = QStringLiteral("https://x/y.jpg");
    group.fileSize = 2048;
    group.duration = 3.5;
    struct Case {
        const char* what;
        QJsonObject body;
        QJsonObject want;
    } cases[] = {
        {"text message",
         OfflineMutations::messageBody(QStringLiteral("hi"), QStringLiteral("u2"), {}, QStringLiteral("k")),
         {{"receiver_id", "u2"}, {"content", "hi"}, {"idempotency_key", "k"}}},
        {"forwarded group media",
         OfflineMutations::messageBody(QString(), std::nullopt, group, QStringLiteral("k")),
         {{"conversation_id", "g1"}, {"content", ""}, {"idempotency_key", "k"}, {"media_type", "image"},
          {"file_url", "https://x/y.jpg"}, {"file_size", 2048}, {"duration", 3.5}, {"forwarded", true}}},
        {"reply comment",
         OfflineMutations::commentBody(QStringLiteral("c"), std::nullopt, QStringLiteral("o/p"), std::nullopt, 7,
                                       QStringLiteral("k")),
         {{"content", "c"}, {"idempotency_key", "k"}, {"parent_comment_id", 7}, {"image_object_path", "o/p"}}},
        {"workout without duration or id",
         OfflineMutations::completionBody(QStringLiteral("2026-01-01"), 0, {}, QString(), QStringLiteral("k")),
         {{"date", "2026-01-01"}, {"exercises", QJsonArray{}}, {"idempotency_key", "k"}}},
        {"workout with both",
         OfflineMutations::completionBody(QStringLiteral("2026-01-01"), 90, {}, QStringLiteral("w1"), QStringLiteral("k")),
         {{"date", "2026-01-01"}, {"exercises", QJsonArray{}}, {"duration_seconds", 90}, {"workout_id", "w1"},
          {"idempotency_key", "k"}}},
    };
    // Comparing whole objects makes an extra key fail as well as a missing one. A duration of 0
    // and an empty workout id are left out, while an empty text is still sent as "" and an empty
    // exercise list as an empty array.
    for (const auto& c : cases) EXPECT_EQ(c.body, c.want) << c.what;
}
