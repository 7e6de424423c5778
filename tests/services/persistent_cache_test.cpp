/*
 * Runs the response cache behind an ApiClient and a scripted backend, and checks what it keeps,
 * for whom, and when that reaches the disk. A GET reply goes to its caller first; two event loop
 * turns later its body is handed to the cache's writer thread, which stores it in a box of the
 * BoxStore that LocalDb shares. Reads answer a handed-over write from memory until it is on disk,
 * so a test about the disk has to turn the loop and wait for the writer before it looks into the
 * box. The cache's keys carry user and gym, and time comes from a test clock, so ages and stored
 * timestamps are exact.
 */
#include "services/persistent_cache.h"

#include "config/api_config.h"
#include "core/box_store.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/prefs.h"
#include "services/api_client.h"
#include "services/local_db.h"
#include "services/response_cache_interceptor.h"
#include "services/storage_service.h"
#include "support/backend_test.h"
#include "support/fake_backend.h"
#include "support/disk_commit_watch.h"
#include "support/memory_secure_store.h"
#include "support/test_util.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QJsonArray>
#include <QThread>
#include <QCoreApplication>
#include <gtest/gtest.h>

using testsupport::Pending;
using testsupport::run;

namespace {

constexpr qint64 kCacheHourMs = 3600 * 1000;

// The turns in which the writes of the replies already back are handed to
// the cache's writer (the second turn after a reply).
void runTheHandOver() {
    // One turn is not enough: the first belongs to the caller of the reply, and the entry is still
    // missing after it. After the second the write is with the writer thread, which does not yet
    // mean that it is on disk.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Puts an ApiClient, the cache and the LocalDb on one BoxStore, signed in as u1 in gym g7, which
// is why the stored keys in these tests begin with rc:u1:g7: or sync:u1:g7:. Tests reach the disk
// either through the cache or, to see what is really stored, through the box itself.
class PersistentCacheTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the set-up would go on with a backend that did not start.
        if (HasFatalFailure()) return;
        const QString dir = testsupport::freshDir(QStringLiteral("cache"));
        // Each box has a folder of its own below this one; the test with the damaged file relies
        // on that to hit the response cache and nothing else.
        folder = dir + QStringLiteral("/boxes");
        prefs = std::make_unique<core::Prefs>(dir + QStringLiteral("/p.ini"));
        storage = std::make_unique<StorageService>(secure, *prefs);
        // Has to come before the two calls below, since it creates the cache and the client they
        // use.
        openStore();
        cache->setCacheUserId(QStringLiteral("u1"));
        api->setActiveGymId(QStringLiteral("g7"));
    }
    // The client goes before the backend it talks to; the remaining members follow when the
    // fixture is destroyed.
    void TearDown() override {
        api.reset();
        BackendTest::TearDown();
    }
    // Builds everything that a run of the program would open over the folder, and nothing that
    // outlives it: prefs, storage and clock stay, so restart can call this again on the same
    // files. The store comes first because cache and LocalDb hold on to it, and the client comes
    // last because installResponseCache needs both.
    void openStore() {
        store = std::make_unique<core::BoxStore>(folder);
        cache = std::make_unique<PersistentCache>(*store, &clock);
        localDb = std::make_unique<LocalDb>(*store);
        run(localDb->init());
        api = std::make_unique<ApiClient>(*storage, &clock);
        api->installResponseCache(*cache, *localDb);
    }
    // A new run over the same files.
    void restart() {
        // Copied before the cache goes, because the new cache has to be told again whose entries
        // it serves.
        const CacheScope scope = cache->scope();
        // Takes things down in the reverse order of openStore. The client hands its waiting
        // replies to the cache when it goes, and the cache finishes its writes into the store, so
        // dropping the store earlier would pull the files away from under them. The store must be
        // closed before the same folder is opened again.
        api.reset();
        localDb.reset();
        cache.reset();
        store.reset();
        openStore();
        cache->setCacheUserId(scope.userId);
        api->setActiveGymId(scope.gymId);
    }
    // The turns of the hand-over, and the writer's work until it is on disk.
    void runTheDiskWork() {
        runTheHandOver();
        // A fatal assertion here leaves this helper and not the calling test, which then goes on
        // to its own checks.
        ASSERT_TRUE(cache->waitForWrites());
    }
    // What the box holds once the writes handed over are on disk.
    std::optional<QJsonValue> stored(const QString& key) {
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(cache->waitForWrites());
        // Asks the box and not the cache: cache->read would also answer from writes that are still
        // in memory, and would unwrap the body from its entry.
        return store->open(PersistentCache::kBoxName)->get(key);
    }
    // The stored bytes without parsing, for tests that compare entries byte for byte or search
    // them for a secret.
    std::optional<QByteArray> storedRaw(const QString& key) {
        EXPECT_TRUE(cache->waitForWrites());
        return store->open(PersistentCache::kBoxName)->getRaw(key);
    }
    QStringList storedKeys() {
        EXPECT_TRUE(cache->waitForWrites());
        return store->open(PersistentCache::kBoxName)->keys();
    }

    // Members are destroyed from the bottom up, so each one is declared after those it refers to:
    // storage after secure and prefs, cache and localDb after store, api after all of them.
    // Reordering them would leave references to destroyed objects at the end of a test.
    testsupport::MemorySecureStore secure;
    QString folder;
    std::unique_ptr<core::Prefs> prefs;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<core::BoxStore> store;
    std::unique_ptr<PersistentCache> cache;
    std::unique_ptr<LocalDb> localDb;
    std::unique_ptr<ApiClient> api;
};

}  // namespace

// A key is the prefix rc: or sync:, then user, gym and path joined by colons, with _ for a missing
// user or gym. The underscore keeps the number of parts the same, so an entry without a gym cannot
// be taken for one of a gym. Files already on disk hold these keys, so another scheme would no
// longer find their entries.
TEST(PersistentCacheKeys, KeySchemeAndPathLists) {
    struct Case {
        std::optional<QString> user, gym;
        const char* path;
        const char* entry;
        const char* sync;
    } cases[] = {
        {QStringLiteral("u1"), QStringLiteral("g7"), "/api/client/data", "rc:u1:g7:/api/client/data",
         "sync:u1:g7:/api/client/data"},
        {QStringLiteral("u1"), std::nullopt, "/api/client/data", "rc:u1:_:/api/client/data", "sync:u1:_:/api/client/data"},
        {std::nullopt, std::nullopt, "community_feed:all:1", "rc:_:_:community_feed:all:1", "sync:_:_:community_feed:all:1"},
        {std::nullopt, QStringLiteral("g2"), "/api/friends", "rc:_:g2:/api/friends", "sync:_:g2:/api/friends"},
    };
    for (const auto& c : cases) {
        const CacheScope scope{c.user, c.gym};
        EXPECT_EQ(PersistentCache::entryKey(scope, QString::fromLatin1(c.path)), QString::fromLatin1(c.entry));
        EXPECT_EQ(PersistentCache::syncKey(scope, QString::fromLatin1(c.path)), QString::fromLatin1(c.sync));
    }
    for (const char* p : {"/api/client/data", "/api/owner/crm/bundle", "/api/trainer/appointments/unpaid",
                          "/api/staff/trainers", "/api/nutritionist/appointments", "/api/community/pinned",
                          "community_feed:gym:g7"})
        EXPECT_TRUE(PersistentCache::_isCacheable(QString::fromLatin1(p))) << p;
    // Cacheable paths are matched exactly: a trailing slash, a missing leading slash or an
    // attached query is enough to miss. /api/community/feed is missing from this list and yet
    // supports incremental loading below, so the two lists are independent.
    for (const char* p : {"/api/client/diet-log/2026-01-01", "/api/community/feed", "/api/client/data/", "/api/client",
                          "api/client/data", "/api/client/data?x=1"})
        EXPECT_FALSE(PersistentCache::_isCacheable(QString::fromLatin1(p))) << p;
    for (const char* p : {"/api/notifications", "/api/messages/conversations", "/api/community/feed"})
        EXPECT_TRUE(PersistentCache::supportsIncremental(QString::fromLatin1(p))) << p;
    EXPECT_FALSE(PersistentCache::supportsIncremental(QStringLiteral("/api/client/data")));
    // The text is UTC with three digits of milliseconds: 1767225600000 is midnight of 2026-01-01,
    // and the 9 added to it has to appear as .009 and not as .9.
    EXPECT_EQ(PersistentCache::timestampText(1767225600000 + 9), QStringLiteral("2026-01-01T00:00:00.009Z"));
}

// Each row says which of three places a reply may reach: the entry, the sync stamp and a local
// box. The key holds no query, so a filtered or paged reply stored under it would take the place
// of the full list; that is why gym-members with an offset and pinned with a gym_id leave no
// entry. Conversations work the other way round and are kept when include_groups is sent. Any row
// may fill some places and not others, as the feed does with a stamp and posts but no entry.
TEST_F(PersistentCacheTest, SuccessfulGetsOfCacheablePathsAreStored) {
    struct Case {
        const char* what;
        const char* method;
        const char* path;
        http::QueryParameters query;
        int status;
        bool entry;  // "rc:" stored
        bool stamp;  // "sync:" stored
        const char* localBox;  // filled local box, or nullptr
    } cases[] = {
        {"client data", "GET", "/api/client/data", {}, 200, true, false, nullptr},
        {"owner bundle", "GET", "/api/owner/crm/bundle", {}, 200, true, false, nullptr},
        {"not in the list", "GET", "/api/client/diet-log/2026-01-01", {}, 200, false, false, nullptr},
        {"pinned of one gym", "GET", "/api/community/pinned", {{"gym_id", "g7"}}, 200, false, false, nullptr},
        {"pinned", "GET", "/api/community/pinned", {}, 200, true, false, nullptr},
        {"a page of the gym members", "GET", "/api/client/gym-members", {{"offset", "50"}, {"limit", "50"}}, 200, false, false, nullptr},
        {"gym members", "GET", "/api/client/gym-members", {}, 200, true, false, nullptr},
        {"conversations without groups", "GET", "/api/messages/conversations", {}, 200, false, false, nullptr},
        {"conversations", "GET", "/api/messages/conversations", {{"include_groups", "1"}}, 200, true, true, "db_conversations"},
        {"notifications", "GET", "/api/notifications", {}, 200, true, true, "db_notifications"},
        {"feed", "GET", "/api/community/feed", {{"page", "1"}}, 200, false, true, "db_posts"},
        {"feed of a gym", "GET", "/api/community/feed/gym", {}, 200, false, false, "db_posts"},
        {"not a GET", "POST", "/api/client/data", {}, 200, false, false, nullptr},
        {"created", "GET", "/api/friends", {}, 201, true, false, nullptr},
        {"failed", "GET", "/api/client/workouts", {}, 404, false, false, nullptr},
        {"server error", "GET", "/api/notifications", {}, 500, false, false, nullptr},
    };
    // One id is text and one is a number, because the local boxes use the id as key: the number 2
    // has to become the key "2", which sorts before "x1" in the comparison at the end of the loop.
    const QJsonArray list{QJsonObject{{"id", "x1"}}, QJsonObject{{"id", 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both stores are emptied for each row, or what an earlier row stored under the same path
        // would count for this one.
        run(cache->clearAll());
        run(localDb->clearAll());
        const QString path = QString::fromLatin1(c.path);
        const bool isFeed = path.startsWith(QLatin1String("/api/community/feed"));
        // The home bundle is kept only when it reads as a profile.
        const bool isBundle = path == QLatin1String("/api/client/data");
        const QJsonValue body = isFeed     ? QJsonValue(QJsonObject{{"posts", list}, {"has_more", false}})
                                : isBundle ? QJsonValue(QJsonObject{{"profile", QJsonObject{{"name", "Lia"}}}})
                                           : QJsonValue(list);
        backend.clearScripts();
        backend.script(QString::fromLatin1(c.method), path, fake::Reply::json(body, c.status));
        // Built by hand instead of with api->get, since the table also varies the method and the
        // query.
        auto o = api->httpClient().makeRequest(QString::fromLatin1(c.method), path);
        o.queryParameters = c.query;
        try {
            const auto r = run(api->httpClient().fetch(o));
            EXPECT_EQ(r.data, body);  // the reply reaches the caller unchanged
        } catch (const http::HttpError& e) {
            // The rows with 404 and 500 may end here, and no row with a lower status may. The
            // checks below run for them as well and expect that a failed reply left nothing
            // behind.
            EXPECT_GE(c.status, 300) << e.toString().toStdString();
        }
        // The disk work runs after the reply reached the caller.
        runTheDiskWork();
        const auto entry = stored(QStringLiteral("rc:u1:g7:") + path);
        EXPECT_EQ(entry.has_value(), c.entry);
        if (entry) {
            // The entry wraps the body in a map: __pc marks it as the cache's own form, ts is the
            // time of writing, and the body itself is under data. read gives back the body alone.
            EXPECT_EQ(entry->toObject().value(QLatin1String("__pc")), QJsonValue(1));
            EXPECT_EQ(entry->toObject().value(QLatin1String("ts")), QJsonValue("2026-01-01T00:00:00.000Z"));
            EXPECT_EQ(run(cache->read(path)), std::optional<QJsonValue>(body));
        }
        EXPECT_EQ(stored(QStringLiteral("sync:u1:g7:") + path).has_value(), c.stamp);
        // Counts all keys of the box, so that something stored under an unexpected key is noticed
        // too. Conversations give 1 + 1 = 2, the feed 0 + 1 = 1, a failed reply 0.
        EXPECT_EQ(storedKeys().size(), int(c.entry) + int(c.stamp));
        // All three local boxes are looked at in each row, so a reply filed in the wrong one fails
        // as well as one not filed.
        for (const QString& box : {LocalDb::kConversationsBox, LocalDb::kNotificationsBox, LocalDb::kPostsBox}) {
            const bool filled = c.localBox && box == QLatin1String(c.localBox);
            EXPECT_EQ(store->open(box)->keys(), filled ? QStringList({"2", "x1"}) : QStringList()) << box.toStdString();
        }
    }
}

TEST_F(PersistentCacheTest, EntriesBelongToOneUserAndGym) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                   fake::Reply::json(QJsonObject{{"who", "u1 in g7"}}), 1);
    run(api->get(QStringLiteral("/api/client/data")));
    runTheDiskWork();
    api->setActiveGymId(std::nullopt);
    // The cache learns the gym from the client and is not told separately; the second reply is
    // therefore stored under the key with _ in place of the gym.
    EXPECT_EQ(cache->cacheGymId(), std::nullopt);
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                   fake::Reply::json(QJsonObject{{"who", "u1 without gym"}}), 1);
    run(api->get(QStringLiteral("/api/client/data")));
    runTheDiskWork();

    // Two rows hit and three miss. The row for u1 in g8 shows that there is no fall-back to the
    // entry of another gym or to the one without a gym.
    struct Case {
        std::optional<QString> user, gym;
        std::optional<QJsonValue> expected;
    } cases[] = {
        {QStringLiteral("u1"), QStringLiteral("g7"), QJsonObject{{"who", "u1 in g7"}}},
        {QStringLiteral("u1"), std::nullopt, QJsonObject{{"who", "u1 without gym"}}},
        {QStringLiteral("u2"), QStringLiteral("g7"), std::nullopt},
        {QStringLiteral("u1"), QStringLiteral("g8"), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // The first round reads in the run that wrote, the second after a restart. Going to u2 and
    // back between the rows removes nothing: the second round still expects both entries of u1.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            cache->setCacheUserId(c.user);
            api->setActiveGymId(c.gym);
            EXPECT_EQ(run(cache->read(QStringLiteral("/api/client/data"))), c.expected)
                << c.user.value_or("-").toStdString() << " " << c.gym.value_or("-").toStdString();
        }
        restart();  // and the same after a restart
    }
}

// What counts is the scope at the time of the request, not at the time of the reply. Both replies
// are held back until user and gym have changed and are then released together.
TEST_F(PersistentCacheTest, LateReplyOfAnotherAccountIsStoredNowhere) {
    const QJsonArray conversations{QJsonObject{{"id", "c-of-u1"}}};
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                   fake::Reply::json(QJsonObject{{"of", "u1"}}).heldBack());
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/messages/conversations"),
                   fake::Reply::json(conversations).heldBack());
    Pending<http::HttpResponse> data, convs;
    testsupport::start(api->get(QStringLiteral("/api/client/data")), data);
    testsupport::start(api->get(QStringLiteral("/api/messages/conversations"), {{"include_groups", "1"}}), convs);
    // The requests have to be at the server before the account changes; otherwise they could be
    // sent in the new scope and the test would prove nothing.
    ASSERT_TRUE(backend.waitForRequests(QStringLiteral("GET"), QStringLiteral("/api/messages/conversations")));
    ASSERT_FALSE(data.done);
    // The account changes while both replies are on their way.
    cache->setCacheUserId(QStringLiteral("u2"));
    api->setActiveGymId(QStringLiteral("g8"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend.heldCount() == 2; }));
    backend.releaseHeld();
    ASSERT_TRUE(testsupport::waitUntil([&] { return data.done && convs.done; }));
    ASSERT_FALSE(data.error);

    runTheDiskWork();  // the disk work of the replies
    // Neither under the new account nor under u1, whose data the account change removed.
    EXPECT_EQ(run(cache->read(QStringLiteral("/api/client/data"))), std::nullopt);
    EXPECT_EQ(storedKeys(), QStringList());
    // The local boxes use bare ids as keys, with no user in them, so a late conversation of u1
    // would show up among those of u2.
    EXPECT_TRUE(localDb->getConversations().isEmpty());  // the new account's boxes stay clean
}

// The device key is taken out on the way to the disk, not on the way to the caller, who needs the
// full reply.
TEST_F(PersistentCacheTest, SecretsAndRepliesForNobodyNeverReachTheDisk) {
    const QString settingsPath = QStringLiteral("/api/owner/settings-bundle");
    const QJsonObject bundle{
        {"settings", QJsonObject{{"gym_name", "Movara Milano"}, {"device_api_key", "dk_7f3a9c2e41b8"}, {"gate_duration", 5}}},
        {"gym_code", "G1"}};
    backend.script(QStringLiteral("GET"), settingsPath, fake::Reply::json(bundle));
    EXPECT_EQ(run(api->get(settingsPath)).data, QJsonValue(bundle));  // the caller gets the key
    runTheDiskWork();  // the disk work of the reply

    QJsonObject withoutKey = bundle;
    withoutKey.insert("settings", QJsonObject{{"gym_name", "Movara Milano"}, {"gate_duration", 5}});
    EXPECT_EQ(run(cache->read(settingsPath)), std::optional<QJsonValue>(withoutKey));
    // Searches the stored bytes, since a read could also have removed the field on its way back
    // and hidden that it is on disk.
    const auto rawEntry = store->open(PersistentCache::kBoxName)->getRaw(QStringLiteral("rc:u1:g7:") + settingsPath);
    ASSERT_TRUE(rawEntry);
    EXPECT_FALSE(rawEntry->contains("dk_7f3a9c2e41b8"));
    // A direct write is filtered the same way; a bundle without settings is stored as it is.
    run(cache->write(settingsPath, bundle));
    EXPECT_EQ(run(cache->read(settingsPath)), std::optional<QJsonValue>(withoutKey));
    // A body that is not an object has no settings to filter and passes unchanged.
    EXPECT_EQ(PersistentCache::storableBody(settingsPath, QJsonArray{1}), QJsonValue(QJsonArray{1}));

    // Nobody signed in: nothing is kept.
    run(cache->clearAll());
    // Without a user the key would read rc:_:..., shared by whoever is not signed in, so the reply
    // is not stored at all.
    cache->setCacheUserId(std::nullopt);
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"), fake::Reply::json(QJsonObject{{"a", 1}}));
    run(api->get(QStringLiteral("/api/client/data")));
    runTheDiskWork();
    EXPECT_EQ(storedKeys(), QStringList());
}

// A retry belongs to the request that started it. If the scope were taken again for the second
// attempt, the data asked for by u1 would be filed under u2.
TEST_F(PersistentCacheTest, RetryKeepsTheScopeOfTheFirstAttempt) {
    // Same account: the retried reply is stored; account changed during the retry: stored nowhere.
    for (const bool accountChanges : {false, true}) {
        SCOPED_TRACE(accountChanges ? "account changes" : "same account");
        run(cache->clearAll());
        backend.clearScripts();
        // The count of two requests checked further down needs a record that starts empty in each
        // round.
        backend.clearRequests();
        cache->setCacheUserId(QStringLiteral("u1"));
        testsupport::LogCapture logs;
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"), fake::Reply::dropped(), 1);
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/client/data"),
                       fake::Reply::json(QJsonObject{{"of", "u1"}}));
        Pending<http::HttpResponse> p;
        testsupport::start(api->get(QStringLiteral("/api/client/data")), p);
        // This log line shows that the first attempt has failed. The retry waits on the test
        // clock, so the account can be changed here without a race against real time.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !logs.linesContaining(QStringLiteral("type=connectionError")).isEmpty(); }));
        if (accountChanges) cache->setCacheUserId(QStringLiteral("u2"));  // during the 500 ms before the retry
        clock.advance(500);
        ASSERT_TRUE(testsupport::waitUntil([&] { return p.done; }));
        ASSERT_FALSE(p.error);
        // Two requests prove that the stored reply came from the retry and that the dropped first
        // attempt was really made.
        EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/api/client/data")), 2);
        runTheDiskWork();
        EXPECT_EQ(storedKeys(), accountChanges ? QStringList() : QStringList{"rc:u1:g7:/api/client/data"});
    }
}

// The limit is inclusive: an entry exactly 24 hours old is still fresh and one millisecond more is
// too old. A read that finds an entry too old also removes it, so the read without a limit that
// follows gets nothing either. Each row writes a new entry before the clock jumps, so the ages do
// not add up.
TEST_F(PersistentCacheTest, ReadWithMaximumAge) {
    constexpr auto day = std::chrono::hours(24);
    struct Case {
        qint64 ageMs;
        bool fresh;
    } cases[] = {{0, true}, {24 * kCacheHourMs, true}, {24 * kCacheHourMs + 1, false}, {25 * kCacheHourMs, false}};
    for (const auto& c : cases) {
        run(cache->write(QStringLiteral("/api/client/data"), QJsonObject{{"v", 1}}));
        clock.jumpWallClock(c.ageMs);
        EXPECT_EQ(run(cache->read(QStringLiteral("/api/client/data"), day)).has_value(), c.fresh) << c.ageMs;
        EXPECT_EQ(run(cache->read(QStringLiteral("/api/client/data"))).has_value(), c.fresh) << "kept only when fresh";
    }

    // Entries that are not the cache's own map, or whose time is unreadable.
    const QString key = QStringLiteral("rc:u1:g7:/api/friends");
    auto box = store->open(PersistentCache::kBoxName);
    // The four fields are the stored value, what a read without a limit gives, whether a read with
    // one gives anything, and whether the entry is still there afterwards.
    struct Stored {
        QJsonValue value;
        std::optional<QJsonValue> withoutAge;
        bool withAge;
        bool keptAfterAgedRead;
    } entries[] = {
        {QJsonArray{1, 2}, QJsonArray{1, 2}, false, true},                          // a bare body
        {QJsonObject{{"__pc", 2}, {"data", 1}}, QJsonObject{{"__pc", 2}, {"data", 1}}, false, true},
        {QJsonObject{{"__pc", 1}, {"data", 5}}, QJsonValue(5), false, false},       // no "ts"
        {QJsonObject{{"__pc", 1}, {"ts", "soon"}, {"data", 5}}, QJsonValue(5), false, false},
        {QJsonObject{{"__pc", 1}, {"ts", PersistentCache::timestampText(clock.nowMs())}}, std::nullopt, false, true},
    };
    for (const auto& e : entries) {
        // Goes straight to the box, because the cache itself would wrap the value and add a valid
        // time.
        box->put(key, e.value);
        EXPECT_EQ(run(cache->read(QStringLiteral("/api/friends"))), e.withoutAge);
        EXPECT_EQ(run(cache->read(QStringLiteral("/api/friends"), day)).has_value(), e.withAge);
        // A value that is not the cache's own map has no known age: a read with a limit refuses it
        // but leaves it in place, and __pc with 2 counts as such a foreign value. With __pc 1 and
        // a missing or unreadable ts, the entry is refused and removed. The last row has a good
        // time but no data, and stays although both reads give nothing.
        EXPECT_EQ(box->contains(key), e.keptAfterAgedRead);
    }
}

TEST_F(PersistentCacheTest, BodyThatNoLongerParsesIsLoggedAndAbsent) {
    // An entry cut off in the middle. The read has to treat it as absent, log it once and remove
    // it, so that later reads do not stumble over it again.
    store->open(PersistentCache::kBoxName)->putRaw(QStringLiteral("rc:u1:g7:/api/client/data"), "{\"__pc\":1,\"da");
    testsupport::LogCapture logs;
    EXPECT_EQ(run(cache->read(QStringLiteral("/api/client/data"))), std::nullopt);
    EXPECT_EQ(logs.linesContaining(QStringLiteral("[LocalDb] cached body of /api/client/data is not JSON")).size(), 1);
    EXPECT_TRUE(storedKeys().isEmpty());
}

// storedText hands out the entry unparsed and the static bodyOfStoredText turns it into the body,
// so the parsing can be done apart from the cache object. Both steps together must agree with
// read.
TEST_F(PersistentCacheTest, TheStoredTextOfAnEntryGivesTheBodyAReadGives) {
    const QString path = QStringLiteral("/api/owner/crm/bundle");
    EXPECT_EQ(cache->storedText(path), std::nullopt) << "nothing stored yet";
    const QJsonObject body{{"pipeline", QJsonObject{{"active", 3}}}, {"at_risk", QJsonArray{QJsonObject{{"id", "m1"}}}}};
    run(cache->write(path, body));
    const std::optional<QByteArray> text = cache->storedText(path);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(PersistentCache::bodyOfStoredText(*text), run(cache->read(path)));
    EXPECT_EQ(PersistentCache::bodyOfStoredText(*text), std::optional<QJsonValue>(body));
    // Another user's scope has no such entry.
    cache->setCacheUserId(QStringLiteral("u2"));
    EXPECT_EQ(cache->storedText(path), std::nullopt);

    // A null body and a missing one both count as no body. An object without __pc is taken as the
    // body itself, and text that does not parse gives nothing instead of failing.
    struct Case {
        const char* text;
        std::optional<QJsonValue> body;
    } cases[] = {{"{\"__pc\":1,\"ts\":\"2026-01-01T09:30:00.000Z\",\"data\":[1,2]}", QJsonValue(QJsonArray{1, 2})},
                 {"{\"__pc\":1,\"ts\":\"2026-01-01T09:30:00.000Z\",\"data\":null}", std::nullopt},
                 {"{\"__pc\":1,\"ts\":\"2026-01-01T09:30:00.000Z\"}", std::nullopt},
                 {"{\"bare\":true}", QJsonValue(QJsonObject{{"bare", true}})},
                 {"{\"__pc\":1,\"da", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(PersistentCache::bodyOfStoredText(QByteArray(c.text)), c.body) << c.text;
}

// Two users with an entry and a stamp each make 4 keys, and the foreign key makes 5. The clear
// goes by the rc: and sync: keys for all users, not just the current one, and leaves the rest of
// the box alone.
TEST_F(PersistentCacheTest, ClearAllRemovesEveryScopeAndKeepsOtherData) {
    storage->saveLastUsername(QStringLiteral("mario"));
    for (const char* user : {"u1", "u2"}) {
        cache->setCacheUserId(QString::fromLatin1(user));
        run(cache->write(QStringLiteral("/api/client/data"), 1));
        run(cache->markSynced(QStringLiteral("/api/notifications")));
    }
    store->open(PersistentCache::kBoxName)->put(QStringLiteral("other"), 1);
    EXPECT_EQ(storedKeys().size(), 5);
    run(cache->clearAll());
    EXPECT_EQ(storedKeys(), QStringList{"other"});
    EXPECT_EQ(storage->getLastUsername(), QStringLiteral("mario"));
}

TEST_F(PersistentCacheTest, EntriesSurviveARestartAndADamagedFileStartsAfresh) {
    run(cache->write(QStringLiteral("/api/trainer/data"), QJsonObject{{"clients", 3}}));
    restart();
    EXPECT_EQ(run(cache->read(QStringLiteral("/api/trainer/data"))), std::optional<QJsonValue>(QJsonObject{{"clients", 3}}));

    run(localDb->saveConversations(QJsonArray{QJsonObject{{"id", "c1"}}}));
    // A new run begins before the file is overwritten, so the damage is met by the first read
    // after it.
    restart();
    {
        // Opening with WriteOnly cuts the file to nothing first. The inner block closes the file,
        // so the bytes are written out before the cache reads.
        QFile f(folder + QStringLiteral("/response_cache/data.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, '\x01'));
    }
    testsupport::LogCapture logs;
    EXPECT_EQ(run(cache->read(QStringLiteral("/api/trainer/data"))), std::nullopt);
    EXPECT_EQ(logs.linesContaining(QStringLiteral("response cache unreadable, starting it afresh")).size(), 1);
    // After the fresh start the box has to be usable in the same run, without another restart.
    run(cache->write(QStringLiteral("/api/trainer/data"), 4));
    EXPECT_EQ(run(cache->read(QStringLiteral("/api/trainer/data"))), std::optional<QJsonValue>(QJsonValue(4)));
    EXPECT_EQ(localDb->getConversations().size(), 1);  // other boxes untouched
}

namespace {

// What the caller can see the moment its GET returns.
QCoro::Task<bool> storedWhenTheReplyArrives(ApiClient* api, core::BoxStore* store, QString path) {
    // The check follows the co_await directly, so no turn of the event loop lies between the reply
    // and the look into the box. path is a parameter by value because a coroutine copies it into
    // its frame; a reference could outlive the caller's string.
    co_await api->get(path);
    co_return store->open(PersistentCache::kBoxName)->get(QStringLiteral("rc:u1:g7:") + path).has_value();
}

}  // namespace

TEST_F(PersistentCacheTest, TheDiskWorkRunsAfterTheReplyReachedTheCallerAndAClearDropsIt) {
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/friends"), fake::Reply::json(QJsonArray{1, 2}));
    EXPECT_FALSE(run(storedWhenTheReplyArrives(api.get(), store.get(), QStringLiteral("/api/friends"))));
    // The next turn is the caller's (it builds and paints what the reply
    // brought): the write is not in it but in a turn of its own after it.
    QCoreApplication::processEvents();
    // stored waits for the writer, so a missing entry here means that the write has not been
    // handed over yet, not that the disk is slow.
    EXPECT_FALSE(stored(QStringLiteral("rc:u1:g7:/api/friends")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(stored(QStringLiteral("rc:u1:g7:/api/friends")));

    // A write still waiting when the cache is cleared (a sign-out) is dropped.
    run(cache->clearAll());
    EXPECT_FALSE(run(storedWhenTheReplyArrives(api.get(), store.get(), QStringLiteral("/api/friends"))));
    // The clear comes before the two turns in which the write would be handed over. If the write
    // survived it, data of the account that signed out would be back on disk.
    run(cache->clearAll());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(storedKeys().isEmpty());
}

// The token can change before the cache hears of the new user. A reply is filed when the account
// of the token matches the cache's user or is not known; a known account that differs, here u2
// against u1, keeps it out of the cache and of the local box.
TEST_F(PersistentCacheTest, AReplyFetchedWithAnotherAccountsSessionIsNotFiled) {
    struct Case {
        const char* what;
        std::optional<QString> tokenAccount;
        bool filed;
    } cases[] = {
        {"the session of the account shown", QStringLiteral("u1"), true},
        {"the next account's token, stored before the state changed", QStringLiteral("u2"), false},
        {"a token whose account is not known", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run(cache->clearAll());
        run(localDb->clearAll());
        run(storage->saveToken(QStringLiteral("tok"), c.tokenAccount));
        backend.script(QStringLiteral("GET"), QStringLiteral("/api/notifications"),
                       fake::Reply::json(QJsonArray{QJsonObject{{"id", "n1"}}}), 1);
        run(api->get(QStringLiteral("/api/notifications")));
        runTheDiskWork();
        EXPECT_EQ(stored(QStringLiteral("rc:u1:g7:/api/notifications")).has_value(), c.filed);
        EXPECT_EQ(store->open(LocalDb::kNotificationsBox)->keys().isEmpty(), !c.filed);
    }
}

// The check decides about storing, not about delivering: the caller gets the broken reply while
// the earlier good copy stays readable. A check that passes needs ok to be a boolean; its value
// does not matter.
TEST_F(PersistentCacheTest, AReplyThatFailsItsEntryCheckKeepsTheStoredCopy) {
    PersistentCache::setEntryCheck(QStringLiteral("/api/owner/crm/bundle"), [](const QJsonValue& body) {
        return body.toObject().value(QLatin1String("ok")).isBool();
    });
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/crm/bundle"),
                   fake::Reply::json(QJsonObject{{"ok", true}}), 1);
    backend.script(QStringLiteral("GET"), QStringLiteral("/api/owner/crm/bundle"),
                   fake::Reply::json(QJsonObject{{"ok", "broken"}}), 1);
    run(api->get(QStringLiteral("/api/owner/crm/bundle")));
    runTheDiskWork();
    const auto reply = run(api->get(QStringLiteral("/api/owner/crm/bundle")));
    EXPECT_EQ(reply.data, QJsonValue(QJsonObject{{"ok", "broken"}}));  // the caller still gets it
    runTheDiskWork();
    EXPECT_EQ(run(cache->read(QStringLiteral("/api/owner/crm/bundle"))), std::optional<QJsonValue>(QJsonObject{{"ok", true}}));
    // The checks are static and outlive the fixture, so an empty function takes this one away
    // again before other tests use the path.
    PersistentCache::setEntryCheck(QStringLiteral("/api/owner/crm/bundle"), {});
}

// A check reads the whole body into its model (the home bundle's takes
// milliseconds): it runs off the UI thread, and its verdict still decides,
// by the time the reply has reached its caller and the loop turned once.
TEST_F(PersistentCacheTest, EntryChecksRunOffTheUiThreadAndTheirVerdictDecides) {
    const QString path = QStringLiteral("/api/owner/crm/bundle");
    // The check runs on another thread while the test reads the list at the end, hence the lock.
    // The struct is held by a shared_ptr because the registered function keeps its own copy of the
    // capture.
    struct Seen {
        QMutex lock;
        QList<QThread*> threads;
    };
    auto seen = std::make_shared<Seen>();
    PersistentCache::setEntryCheck(path, [seen](const QJsonValue& body) {
        {
            QMutexLocker hold(&seen->lock);
            seen->threads.append(QThread::currentThread());
        }
        return body.toObject().value(QLatin1String("ok")).isBool();
    });
    // The second reply has ok set to false and still passes, since the check asks for the type and
    // not for the value. The third fails, so the second one's body stays.
    const struct {
        const char* name;
        QJsonObject reply;
        QJsonObject stored;
    } cases[] = {
        {"a reply that passes replaces the copy", QJsonObject{{"ok", true}, {"n", 1}}, QJsonObject{{"ok", true}, {"n", 1}}},
        {"the next one that passes replaces it", QJsonObject{{"ok", false}, {"n", 2}}, QJsonObject{{"ok", false}, {"n", 2}}},
        {"one that fails leaves it", QJsonObject{{"ok", "broken"}, {"n", 3}}, QJsonObject{{"ok", false}, {"n", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script(QStringLiteral("GET"), path, fake::Reply::json(c.reply), 1);
        const auto reply = run(api->get(path));
        EXPECT_EQ(reply.data, QJsonValue(c.reply));
        runTheDiskWork();
        EXPECT_EQ(run(cache->read(path)), std::optional<QJsonValue>(c.stored));
    }
    PersistentCache::setEntryCheck(path, {});
    QMutexLocker hold(&seen->lock);
    // One call for each reply: neither the reads in between nor the writes run the check again.
    ASSERT_EQ(seen->threads.size(), 3);
    // The pointers are compared and not followed, so it does not matter whether a worker thread
    // still exists.
    for (QThread* t : seen->threads) EXPECT_NE(t, QThread::currentThread());
}

TEST_F(PersistentCacheTest, AReplyIsStoredAsItsOwnTextAndReadsBackAfterARestart) {
    // The reply's text goes to the store as it came (not written anew from
    // its decoded value: a large gym's bundle would be held a third time),
    // inside the same entry; it reads back as the body, in this run and the
    // next. A body with a field never kept is still written without it.
    const QString path = QStringLiteral("/api/staff/members");
    // Uneven spaces, a line break and name before id: a text that no rewriting from the decoded
    // value would reproduce.
    const QByteArray text = QByteArray(R"([ {"name": "Giulia Bianchi", "id": "m1"},)") + "\n" +
                            QByteArray(R"(  {"id": "m2", "name": "Niccolò", "cert_state": null} ])");
    const QJsonValue body = *json::parse(text);
    // Guards the test itself. If the writer gave the same text, the comparison of bytes below
    // could not tell a copied reply from one written anew.
    ASSERT_NE(json::compact(body), text) << "the JSON writer would write it otherwise";
    backend.script(QStringLiteral("GET"), path, fake::Reply::text(text, 200, "application/json; charset=utf-8"));
    EXPECT_EQ(run(api->get(path)).data, body);
    runTheDiskWork();
    const QString key = PersistentCache::entryKey(cache->scope(), path);
    const std::optional<QByteArray> entry = store->open(PersistentCache::kBoxName)->getRaw(key);
    ASSERT_TRUE(entry);
    // The entry is put together around the text with its keys in the order __pc, data, ts. That is
    // the sorted order in which Qt writes an object, so such an entry looks like one written as a
    // whole.
    EXPECT_EQ(*entry, QByteArray("{\"__pc\":1,\"data\":") + text + ",\"ts\":\"" +
                          PersistentCache::timestampText(clock.nowMs()).toUtf8() + "\"}");
    EXPECT_EQ(run(cache->read(path)), std::optional<QJsonValue>(body));
    EXPECT_EQ(PersistentCache::bodyOfStoredText(*entry), std::optional<QJsonValue>(body));
    restart();
    // The clock has not moved, so the age is zero; the read with a limit shows that ts can still
    // be read after the restart.
    EXPECT_EQ(run(cache->read(path, std::chrono::milliseconds(kCacheHourMs))), std::optional<QJsonValue>(body));

    const QString settingsPath = QStringLiteral("/api/owner/settings-bundle");
    // Here the text cannot be copied as it came: the key has to go, so the body is written again
    // without it.
    backend.script(QStringLiteral("GET"), settingsPath,
                   fake::Reply::text(R"({"settings": {"device_api_key": "dk_9", "gym_name": "Movara"}})", 200, "application/json"));
    run(api->get(settingsPath));
    runTheDiskWork();
    const std::optional<QByteArray> settings =
        store->open(PersistentCache::kBoxName)->getRaw(PersistentCache::entryKey(cache->scope(), settingsPath));
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->contains("dk_9"));
    EXPECT_EQ(run(cache->read(settingsPath)), std::optional<QJsonValue>(QJsonObject{{"settings", QJsonObject{{"gym_name", "Movara"}}}}));
}

TEST_F(PersistentCacheTest, AReplysStoredEntryIsTheEntryADirectWriteStores) {
    // The reply's text is made on the worker and put around the entry's
    // other fields: the stored bytes are a direct write's, byte for byte, and
    // the JSON writer's own for the whole entry (what stored files hold).
    const struct {
        const char* name;
        QString path;
        QJsonValue body;
    } cases[] = {
        {"a member list", QStringLiteral("/api/staff/members"),
         QJsonArray{QJsonObject{{"id", "m1"}, {"name", "Giulia Bianchi"}, {"email", "giulia@example.it"}},
                    QJsonObject{{"id", "m2"}, {"name", QString::fromUtf8("Niccolò \"Nico\" D'Ascenzo")}, {"cert_state", QJsonValue::Null}}}},
        {"a bundle with a field never kept", QStringLiteral("/api/owner/settings-bundle"),
         QJsonObject{{"settings", QJsonObject{{"gym_name", "Movara Milano"}, {"device_api_key", "dk_1"}}}, {"gym_code", "G1"}}},
        {"an empty list", QStringLiteral("/api/client/workouts"), QJsonArray{}},
    };
    core::Box& box = *store->open(PersistentCache::kBoxName);
    // Three ways lead to the same bytes: the reply, the JSON writer's object for the whole entry,
    // and writeNow. The timestamps agree because the test clock stands still between them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = PersistentCache::entryKey(cache->scope(), c.path);
        if (c.body.isArray()) backend.script(QStringLiteral("GET"), c.path, fake::Reply::json(c.body.toArray()), 1);
        else backend.script(QStringLiteral("GET"), c.path, fake::Reply::json(c.body.toObject()), 1);
        EXPECT_EQ(run(api->get(c.path)).data, c.body);
        runTheDiskWork();  // the disk work of the reply
        const std::optional<QByteArray> fromReply = box.getRaw(key);
        ASSERT_TRUE(fromReply);
        // The entry as stored files hold it: the JSON writer's object.
        const QJsonObject entry{{QStringLiteral("__pc"), 1},
                                {QStringLiteral("ts"), PersistentCache::timestampText(clock.nowMs())},
                                {QStringLiteral("data"), PersistentCache::storableBody(c.path, c.body)}};
        EXPECT_EQ(*fromReply, QJsonDocument(entry).toJson(QJsonDocument::Compact));
        // Removed first, so that the next comparison sees what writeNow stored and not what the
        // reply left.
        box.remove(key);
        cache->writeNow(cache->scope(), c.path, c.body);
        EXPECT_EQ(fromReply, box.getRaw(key));
        EXPECT_EQ(run(cache->read(c.path)), std::optional<QJsonValue>(PersistentCache::storableBody(c.path, c.body)));
    }
}

// The replies' stores run on the cache's writer thread; until one is on disk
// the cache answers it from memory, and a later write of the entry wins.
TEST_F(PersistentCacheTest, AWriteHandedToTheWriterIsReadAtOnceAndReachesTheDiskInOrder) {
    const QString path = QStringLiteral("/api/owner/crm/bundle");
    const QString other = QStringLiteral("/api/notifications");
    const QString key = PersistentCache::entryKey(cache->scope(), path);
    cache->writeNow(cache->scope(), path, QJsonObject{{"n", 0}});
    const std::optional<QByteArray> before = storedRaw(key);
    ASSERT_TRUE(before);

    // While writes are held, this test must not use stored or storedRaw, which wait for the
    // writer.
    cache->holdWrites(true);  // a slow disk: nothing is written yet
    // The last argument says whether to set the sync stamp as well. It is true just for the
    // notifications, whose stamp is checked below.
    cache->writeLater(cache->scope(), path, QByteArray(R"({"n":1})"), false);
    cache->writeLater(cache->scope(), other, QByteArray(R"([{"id":"a"}])"), true);
    // A second write of the same entry while the first still waits; both reads and the disk must
    // end up with n = 2.
    cache->writeLater(cache->scope(), path, QByteArray(R"({"n":2})"), false);
    EXPECT_TRUE(cache->hasWritesUnderWay());
    EXPECT_EQ(store->open(PersistentCache::kBoxName)->getRaw(key), before) << "not written on this thread";
    // Reads answer the latest write handed over.
    EXPECT_EQ(run(cache->read(path)), std::optional<QJsonValue>(QJsonObject{{"n", 2}}));
    EXPECT_EQ(run(cache->read(path, std::chrono::milliseconds(kCacheHourMs))),
              std::optional<QJsonValue>(QJsonObject{{"n", 2}}));
    const std::optional<QByteArray> text = cache->storedText(path);
    ASSERT_TRUE(text);
    EXPECT_EQ(PersistentCache::bodyOfStoredText(*text), std::optional<QJsonValue>(QJsonObject{{"n", 2}}));
    EXPECT_EQ(run(cache->read(other)), std::optional<QJsonValue>(QJsonArray{QJsonObject{{"id", "a"}}}));

    cache->holdWrites(false);
    ASSERT_TRUE(cache->waitForWrites());
    EXPECT_FALSE(cache->hasWritesUnderWay());
    // The text given out from memory has to be the entry that is stored later, timestamp included,
    // or a reader that compares the two would see a change where there is none.
    EXPECT_EQ(storedRaw(key), text) << "the entry read before is the entry on disk";
    EXPECT_EQ(stored(PersistentCache::syncKey(cache->scope(), other)), std::optional<QJsonValue>("2026-01-01T00:00:00.000Z"));
    restart();
    EXPECT_EQ(run(cache->read(path)), std::optional<QJsonValue>(QJsonObject{{"n", 2}}));
    EXPECT_EQ(run(cache->read(other)), std::optional<QJsonValue>(QJsonArray{QJsonObject{{"id", "a"}}}));
}

// A write waiting behind a slow disk never lands over what the UI thread did
// to the entry after it was handed over.
TEST_F(PersistentCacheTest, AWaitingWriteNeverReplacesWhatCameAfterIt) {
    const QString path = QStringLiteral("/api/client/data");
    const QString other = QStringLiteral("/api/friends");
    // The lambdas capture by reference and run inside this test, so each works on the fixture's
    // present cache.
    const struct {
        const char* name;
        std::function<void()> after;  // what the UI thread does after the hand-over
        std::optional<QJsonValue> stored;
        QStringList keys;
    } cases[] = {
        {"a direct write of the entry", [&] { cache->writeNow(cache->scope(), path, QJsonObject{{"n", 9}}); },
         QJsonObject{{"n", 9}}, {"rc:u1:g7:/api/client/data", "rc:u1:g7:/api/friends"}},
        {"its removal", [&] { run(cache->remove(path)); }, std::nullopt, {"rc:u1:g7:/api/friends"}},
        {"a clear (a sign-out)", [&] { run(cache->clearAll()); }, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(cache->clearAll());
        cache->holdWrites(true);
        // Asks for the stamp too, so that the rows can tell removing an entry from clearing
        // everything.
        cache->writeLater(cache->scope(), path, QByteArray(R"({"n":1})"), true);
        cache->writeLater(cache->scope(), other, QByteArray(R"([1])"), false);
        c.after();
        // Checked twice: now, while the old write is still held, and again when the writer has
        // run. A write that landed late would pass the first check and fail the second.
        EXPECT_EQ(run(cache->read(path)), c.stored) << "read at once";
        cache->holdWrites(false);
        ASSERT_TRUE(cache->waitForWrites());
        EXPECT_EQ(run(cache->read(path)), c.stored) << "read once on disk";
        EXPECT_EQ(stored(PersistentCache::entryKey(cache->scope(), path)), c.stored.has_value()
                      ? std::optional<QJsonValue>(QJsonObject{{"__pc", 1}, {"data", *c.stored}, {"ts", "2026-01-01T00:00:00.000Z"}})
                      : std::nullopt);
        QStringList keys = c.keys;
        // A direct write and a removal touch the entry and not the stamp, so it is added to the
        // expected keys: 2 + 1 for the direct write, 1 + 1 for the removal. After a clear nothing
        // is left, hence the test for an empty list.
        if (!keys.isEmpty()) keys.append(PersistentCache::syncKey(cache->scope(), path));  // the stamp stays
        keys.sort();
        EXPECT_EQ(storedKeys(), keys);
    }
}

// Writes still waiting when the client goes are on disk once it has gone,
// and those the cache still holds when it goes are on disk when it has.
TEST_F(PersistentCacheTest, TheWritesStillWaitingAreDoneWhenTheClientAndTheCacheGo) {
    const QString path = QStringLiteral("/api/staff/members");
    backend.script(QStringLiteral("GET"), path, fake::Reply::json(QJsonArray{QJsonObject{{"id", "m1"}}}));
    run(api->get(path));  // the reply is back; its write waits for the event loop's turns
    // No turn of the event loop has run since the reply, so the hand-over is still outstanding.
    // The client's end has to do it, and the write has to be finished by then as well.
    api.reset();
    EXPECT_FALSE(cache->hasWritesUnderWay());
    EXPECT_TRUE(store->open(PersistentCache::kBoxName)->getRaw(PersistentCache::entryKey(cache->scope(), path)))
        << "on disk when the client has gone";

    const QString later = QStringLiteral("/api/staff/trainers");
    cache->holdWrites(true);
    cache->writeLater(cache->scope(), later, QByteArray(R"([{"id":"t1"}])"), false);
    // The hold is still on when the cache is destroyed, and the write must reach the disk all the
    // same. restart closes the store after the cache, which gives the write a store to go to.
    restart();  // the cache goes with its write waiting; the store is opened again
    EXPECT_EQ(run(cache->read(later)), std::optional<QJsonValue>(QJsonArray{QJsonObject{{"id", "t1"}}}));
    EXPECT_EQ(run(cache->read(path)), std::optional<QJsonValue>(QJsonArray{QJsonObject{{"id", "m1"}}}));
}

// Signing out must hide the old data at once without making the UI thread wait for the disk. The
// writes are held, so whatever the reads inside the block see cannot come from a finished commit.
TEST_F(PersistentCacheTest, ClearAllIsReadAtOnceAndCommittedOffTheUiThread) {
    const QString data = QStringLiteral("/api/client/data");
    const QString friends = QStringLiteral("/api/friends");
    run(cache->write(data, 1));
    run(cache->write(friends, 1));
    run(cache->markSynced(QStringLiteral("/api/notifications")));
    store->open(PersistentCache::kBoxName)->put(QStringLiteral("other"), 1);
    ASSERT_EQ(storedKeys().size(), 4);
    testsupport::DiskCommitWatch watch;
    {
        testsupport::DiskWritesHeld held;
        // A QCoro task starts to run when it is called, so the entries are already gone for
        // readers here although the task has not been awaited.
        QCoro::Task<void> clearing = cache->clearAll();
        EXPECT_FALSE(clearing.isReady()) << "the clear ends once the disk has it";
        // The previous account's entries are gone for every read at once, the disk still holding them.
        EXPECT_EQ(run(cache->read(data)), std::nullopt);
        EXPECT_EQ(cache->storedText(friends), std::nullopt);
        // The box itself no longer lists them either, while the key that does not belong to the
        // cache remains.
        EXPECT_EQ(store->open(PersistentCache::kBoxName)->keys(), QStringList{QStringLiteral("other")});
        // A write after the clear is read at once too, and goes to disk after it.
        cache->writeSoon(cache->scope(), friends, 2);
        EXPECT_EQ(run(cache->read(friends)), std::optional<QJsonValue>(2));
        EXPECT_EQ(watch.onThisThread(), QStringList());
        // Has to come before the task is waited for: the clear ends when the disk has it, and with
        // writes still held it would not end.
        held.release();
        run(std::move(clearing));
    }
    ASSERT_TRUE(core::BoxStore::waitForLaterWrites());
    ASSERT_TRUE(cache->waitForWrites());
    EXPECT_EQ(watch.onThisThread(), QStringList());
    // Two commits of the box, both away from this thread. Their order matters: if the new write
    // went first, the removal after it would delete it, and the read after the restart would not
    // find the 2.
    EXPECT_EQ(watch.elsewhere().count(PersistentCache::kBoxName), 2) << "the removal, then the write after it";

    restart();
    EXPECT_EQ(run(cache->read(data)), std::nullopt);
    EXPECT_EQ(run(cache->read(friends)), std::optional<QJsonValue>(2));
    EXPECT_EQ(storedKeys(), (QStringList{QStringLiteral("other"), PersistentCache::entryKey(cache->scope(), friends)}));
}
